/*
 * Turns a stored prescription, order or earlier bill into fee lines on the current bill.
 * FeeImporter::import picks the path by kind; each path reads its rows into a list of pending
 * lines, adjusts them for insurance, and hands the list to place, which adds all of them or none.
 * Nothing is written to the database on the way: a placed prescription leaves marks in the shared
 * state, and DocumentMarks::apply writes them later, inside the save of the charge.
 */
#include "FeeImport.h"

#include "platform/core/MoneyRounding.h"
#include "platform/db/Connection.h"

#include <cmath>

namespace his::charge {

namespace {

QString zeroIfBlank(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

Fixed4 ratioOf(const db::Row& r, QStringView column)
{
    return Fixed4::parseOrZero(r.str(column));
}

Fixed4 quantityOf(const db::Row& r, QStringView column)
{
    return Fixed4::parseOrZero(r.str(column));
}

// Reads through a double and cuts the fraction, so "12.9" gives 12. Blank, unreadable and infinite
// values give 0, which callers treat as no item or no class.
qint64 numberOrZero(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? qint64(v) : 0;
}

// Tells a real "0" from text that cannot be read, which numberOrZero turns into the same 0.
bool isNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// Stands before the invoice item code when a mapping has no insurance code: invoice item "01"
// gives "99000000000001".
const QString NoInsCodePrefix = QStringLiteral("990000000000");

} // namespace

// Both a blank id and "0" mean the patient has no insurance.
bool ImportContext::insured() const
{
    const QString id = insId.trimmed();
    return !id.isEmpty() && id != QLatin1String("0");
}

// A byte comparison: "970114" starts below A and is not lettered, and neither is a blank id.
bool ImportContext::letteredSite() const
{
    return siteHospitalId.trimmed().toUtf8() >= QByteArray("A");
}

// apply leaves both lists as they are, so they must be emptied here before marks for another
// charge are gathered, or the old ones would be written again.
void DocumentMarks::clear()
{
    cashFlags.clear();
    decoctionsCleared.clear();
}

// Refuses to write outside a save, before the first update, so the prescription flags change
// together with the charge they belong to.
void DocumentMarks::apply(db::Connection& db) const
{
    if (!db.inSave())
        throw db::DbError(20001, QStringLiteral("单据标记只能在收费保存中写入!"), QStringLiteral("DocumentMarks"));
    // The update looks for the opposite flag: to set "1" it matches rows holding "0". Rows that
    // already have the wanted flag are not touched, so applying a mark twice does no more than
    // applying it once. Rows with BCCFH0 filled or a CFZT00 other than "0" are left alone.
    for (const auto& [rx, flag] : cashFlags)
        db.exec(QStringLiteral("UPDATE YF_MZCF00 SET SFXJJZ = :flag WHERE SFXJJZ = :other AND BCCFH0 IS NULL "
                               "AND CFZT00 = '0' AND CFLSH0 = :rx"),
                {{QStringLiteral("flag"), flag},
                 {QStringLiteral("other"), flag == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1")},
                 {QStringLiteral("rx"), rx}});
    for (const QString& rx : decoctionsCleared)
        db.exec(QStringLiteral("UPDATE YF_MZCF00 SET ZYDJS0 = 0 WHERE CFLSH0 = :rx AND ZYDJS0 <> 0"),
                {{QStringLiteral("rx"), rx}});
}

// The document number is remembered before the outcome is known, so a refused import leaves it set
// too. currentRow is moved by place as lines go in. An unknown kind returns an untouched result.
ImportResult FeeImporter::import(int& currentRow, const ImportContext& context, const QString& docNo, const QString& kind)
{
    m_state.LastImportedDocNo = docNo;
    m_state.ImportMark = QStringLiteral("0");
    if (kind == ImportKindRx)
        return importRx(currentRow, context, docNo);
    if (kind == ImportKindOrder)
        return importOrder(currentRow, context, docNo);
    if (kind == ImportKindBill)
        return importBill(currentRow, context, docNo);
    return {};
}

// Room is counted for the whole list before the first line is written, so a refusal leaves the
// bill as it was. On success row stands on the last line placed.
bool FeeImporter::place(int& row, std::vector<Pending>& lines, ImportResult& result)
{
    // The bill must have at least one line, even an empty one, because clamp needs an upper bound
    // that is not below 0.
    row = std::clamp(row, 0, m_bill.lineCount() - 1);
    // The empty lines from the current one on are filled before lines are appended.
    int free = MaxLines - m_bill.lineCount();
    // Only the unbroken run of empty lines at or just after the current one adds room. With
    // MaxLines 20, 18 lines on the bill and the last of them empty and current, 2 + 1 = 3 lines
    // fit; an empty line above a filled one does not count.
    for (int q = m_bill.line(row).hasItem() ? row + 1 : row; q < m_bill.lineCount() && !m_bill.line(q).hasItem(); ++q)
        ++free;
    if (int(lines.size()) > free) {
        result.status = ImportStatus::LineLimit;
        result.caption = QStringLiteral("提示");
        result.text = QStringLiteral("费用明细不能超过%1行,该单据不能添加!").arg(MaxLines);
        return false;
    }
    for (Pending& p : lines) {
        // After a line is placed the current row holds an item, so this steps down the empty run
        // one row at a time. When the next row is filled or missing, row stays and placeLine takes
        // it from there.
        if (m_bill.line(row).hasItem() && row + 1 < m_bill.lineCount() && !m_bill.line(row + 1).hasItem())
            ++row;
        m_bill.placeLine(row, p.line);
        FeeLine& l = m_bill.line(row);
        // Decoction fees have no doctor or department of their own. Each copies the line above it,
        // so several in a row hand on the values of the last drug. In row 0 there is nothing to
        // copy and the fields keep what they have.
        if (p.inheritAbove && row > 0) {
            const FeeLine& above = m_bill.line(row - 1);
            l.execDeptName = above.execDeptName;
            l.doctorName = above.doctorName;
            l.execDeptId = above.execDeptId;
            l.doctorId = above.doctorId;
        }
        // Has to follow placement, since priceLine works on a row of the bill. The amounts copied
        // from the document were worked out with the old ratio.
        if (p.reprice)
            m_bill.priceLine(row);
        ++result.linesAdded;
    }
    return true;
}

// Decides how a line's amount is divided between cash, account, other and self-paid. The caller
// must have set l.amount already, because the second branch builds on it.
void FeeImporter::amountRuleA(const ImportContext& c, const db::Row& r, FeeLine& l, bool orderLine) const
{
    // Class "3" never takes the document's split. Another class whose name contains 医保 takes it at
    // site "970745" but not at a lettered site such as "B01"; a class without that word takes it
    // at both.
    const bool fromDocument = c.feeClassNo.trimmed() != QLatin1String("3") &&
                              (!c.feeClassName.contains(QStringLiteral("医保")) || !c.letteredSite());
    if (fromDocument) {
        l.cash = r.money(u"ZFJE00");
        l.account = r.money(u"JZJE00");
        l.other = r.money(u"GFJE00");
        l.selfPaid = r.money(u"QZFJE0");
        return;
    }
    l.cash = l.amount;
    l.account = his::Money();
    l.other = his::Money();
    l.selfPaid = l.amount;
    // For an order of 100.00 with GFJE00 20.00, other becomes 20.00 and self-paid 80.00, while
    // cash stays at 100.00. Prescriptions skip this step.
    if (orderLine && c.orderReduction == QLatin1String("N")) {
        l.other = r.money(u"GFJE00");
        l.selfPaid = l.amount - l.other;
    }
}

// Looks the ratio up again for the patient's present fee class. An item with no row for that
// class, centre and patient class gets ratio 1, so the patient pays all of it. Amounts are left
// alone here; the caller sets reprice so that place recalculates them.
void FeeImporter::remapRatio(const ImportContext& c, bool drug, const QString& itemId, FeeLine& l)
{
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_BM_YBSFDY WHERE SFYP00 = :drug AND FBBH00 = :fee AND YBZXLB = :centre "
                       "AND YBBRLB = :patient AND SFXMID = :item ORDER BY SFXMID LIMIT 1"),
        {{QStringLiteral("drug"), drug ? QStringLiteral("Y") : QStringLiteral("N")},
         {QStringLiteral("fee"), numberOrZero(c.feeClassNo)},
         {QStringLiteral("centre"), zeroIfBlank(c.centreClass)},
         {QStringLiteral("patient"), zeroIfBlank(c.patientClass)},
         {QStringLiteral("item"), numberOrZero(itemId)}});
    const Fixed4 ratio = rows.empty() ? Fixed4::whole(1) : ratioOf(rows.first(), u"ZFBL00");
    l.shownRatio = ratio;
    l.selfPayRatio = ratio;
}

// The lookup goes by drug and centre only; where several fee or patient classes match, the lowest
// in sort order is taken. otherRatio is cleared even when no mapping is found, while the remaining
// fields then keep the prescription's values.
void FeeImporter::mapDrug(const ImportContext& c, const QString& drugCode, FeeLine& l)
{
    l.otherRatio = Fixed4();
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_SF_YBSFDY WHERE SFXMID = :item AND YBZXLB = :centre AND SFYP00 = 'Y' "
                       "ORDER BY FBBH00, YBBRLB LIMIT 1"),
        {{QStringLiteral("item"), numberOrZero(drugCode)}, {QStringLiteral("centre"), zeroIfBlank(c.centreClass)}});
    if (rows.empty())
        return;
    const db::Row& m = rows.first();
    l.itemId = m.str(u"SFXMID");
    l.insItemCode = m.str(u"YBXMBH");
    if (l.itemId.trimmed().isEmpty())
        l.itemId = l.insItemCode = drugCode;
    l.insChargeAttr = m.str(u"SFSX00");
    l.invoiceItemName = m.str(u"YBFPMC");
    l.insItemFlag = m.str(u"SFYBXM");
    l.registerFlag = QStringLiteral("0");
    l.insItemName = m.str(u"YBXMMC");
    l.invoiceItemCode = m.str(u"YBFPXM");
}

// An order line is looked up by its drugCode and has its itemId replaced by the insurance code; a
// line of an earlier bill is looked up by itemId and keeps it. After this call an order's hospital
// item is therefore found in drugCode, which is why remapRatio is given that field.
void FeeImporter::mapItem(const ImportContext& c, FeeLine& l, bool order)
{
    l.otherRatio = Fixed4();
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_SF_YBSFDY WHERE SFXMID = :item AND YBZXLB = :centre AND SFYP00 = 'N' "
                       "ORDER BY FBBH00, YBBRLB LIMIT 1"),
        {{QStringLiteral("item"), numberOrZero(order ? l.drugCode : l.itemId)},
         {QStringLiteral("centre"), zeroIfBlank(c.centreClass)}});
    if (rows.empty())
        return;
    const db::Row& m = rows.first();
    const QString code = m.str(u"YBXMBH").trimmed();
    l.insItemCode = code.isEmpty() ? NoInsCodePrefix + m.str(u"YBFPXM") : code;
    if (order)
        l.itemId = l.insItemCode;
    l.insChargeAttr = m.str(u"SFSX00");
    l.invoiceItemName = m.str(u"YBFPMC");
    l.insItemFlag = m.str(u"SFYBXM");
    l.registerFlag = order ? QStringLiteral("0") : QStringLiteral("1");
    l.invoiceItemCode = m.str(u"YBFPXM");
}

// Builds a line of quantity 1 for a fee that is on no document row, priced for the patient's
// classes. Returns false and leaves l alone when the item has no price there, and the caller then
// adds no line. docNo is not filled in.
bool FeeImporter::feeItemLine(const ImportContext& c, qint64 itemId, FeeLine& l)
{
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM VW_SF_YYSFXM WHERE SFXMID = :item AND FBBH00 = :fee AND YBZXLB = :centre "
                       "AND YBBRLB = :patient LIMIT 1"),
        {{QStringLiteral("item"), itemId}, {QStringLiteral("fee"), numberOrZero(c.feeClassNo)},
         {QStringLiteral("centre"), zeroIfBlank(c.centreClass)}, {QStringLiteral("patient"), zeroIfBlank(c.patientClass)}});
    if (rows.empty())
        return false;
    const db::Row& r = rows.first();
    l = FeeLine();
    l.name = r.str(u"XMMC00");
    l.unit = r.str(u"DW0000");
    const his::Money price = r.money(u"SFJE00");
    l.price = price;
    l.quantity = Fixed4::whole(1);
    l.amount = price;
    l.itemId = r.str(u"SFXMID");
    l.invoiceItemName = r.str(u"MZFPMC");
    l.insItemFlag = QStringLiteral("N");
    l.registerFlag = QStringLiteral("1");
    l.rowKind = RowKindRx;
    l.invoiceItemCode = r.str(u"BH0000");
    l.selfPayRatio = ratioOf(r, u"ZFBL00");
    l.shownRatio = l.selfPayRatio;
    l.otherRatio = ratioOf(r, u"JMBL00");
    l.selfPaidAmount = r.money(u"SCZFJE");
    l.otherAmount = r.money(u"JMJE00");
    l.detailId = QStringLiteral("0");
    // An insured patient's fee is put down wholly as cash and self-paid, and the split by ratio
    // further down is not reached.
    if (c.mapsInsured()) {
        l.cash = l.amount;
        l.selfPaid = l.amount;
        // The mapping reads the item row's insurance code and attribute.
        l.insItemCode = r.str(u"YBXMBH");
        l.insChargeAttr = r.str(u"SFSX00");
        const QString itemInsCode = l.insItemCode, itemAttr = l.insChargeAttr;
        l.otherRatio = Fixed4();
        const db::ResultSet map = m_db.query(
            QStringLiteral("SELECT * FROM VW_SF_YBSFDY WHERE SFXMID = :item AND YBZXLB = :centre AND SFYP00 = 'N' "
                           "ORDER BY FBBH00, YBBRLB LIMIT 1"),
            {{QStringLiteral("item"), itemId}, {QStringLiteral("centre"), zeroIfBlank(c.centreClass)}});
        if (!map.empty()) {
            const db::Row& m = map.first();
            l.insItemCode = itemInsCode;
            l.insChargeAttr = itemAttr;
            l.invoiceItemName = m.str(u"YBFPMC");
            l.insItemFlag = m.str(u"SFYBXM");
            l.registerFlag = QStringLiteral("1");
            l.insItemName = m.str(u"YBXMMC");
            l.invoiceItemCode = m.str(u"YBFPXM");
        }
        return true;
    }
    const int mode = m_bill.context.roundingMode;
    l.cash = roundByMode(times(price, l.selfPayRatio), mode, 2);
    // The account takes what the two ratios leave of 1, counted in ten-thousandths. For a price of
    // 10.00 with self-pay 0.3 and other 0.1 that is 10000 - 3000 - 1000 = 6000, so before rounding
    // cash is 3.00, account 6.00 and other 1.00. With quantity 1 the price is also the amount.
    l.account = roundByMode(times(price, Fixed4::fromUnits(10000 - l.selfPayRatio.units() - l.otherRatio.units())), mode, 2);
    l.other = roundByMode(times(price, l.otherRatio), mode, 2);
    l.selfPaid = r.money(u"SCZFJE");
    return true;
}

// Runs its refusals before any line is built, then adds the drugs, the decoction fees and the
// surcharge as one list, so the line limit is judged on their total. Marks are recorded last, once
// the lines are on the bill.
ImportResult FeeImporter::importRx(int& row, const ImportContext& c, const QString& docNo)
{
    ImportResult result;
    const QString no = docNo.trimmed();
    // The row kind is compared too, so an order that happens to carry the same number does not
    // block the prescription.
    for (const FeeLine& l : m_bill.lines())
        if (l.docNo.trimmed() == no && l.rowKind == RowKindRx) {
            result.status = ImportStatus::AlreadyOnBill;
            return result;
        }

    // The check runs for exactly "N"; any other value, blank included, skips it, as does a missing
    // registration number.
    if (!c.registrationNo.trimmed().isEmpty() && c.skinTestNotChecked == QLatin1String("N")) {
        // Allergic before not done: an allergy refuses the prescription whatever else is open.
        const db::ResultSet tests = m_db.query(
            QStringLiteral("SELECT COUNT(CASE WHEN PSJG00 = '1' THEN 1 END) AS ALLERGIC, "
                           "COUNT(CASE WHEN PSJG00 = '9' THEN 1 END) AS MISSING FROM YF_MZCFMX WHERE CFLSH0 = :rx"),
            {{QStringLiteral("rx"), no}});
        const qint64 allergic = tests.empty() ? 0 : tests.first().integer(u"ALLERGIC");
        const qint64 missing = tests.empty() ? 0 : tests.first().integer(u"MISSING");
        if (allergic > 0 || missing > 0) {
            result.status = allergic > 0 ? ImportStatus::SkinTestAllergic : ImportStatus::SkinTestMissing;
            result.caption = QStringLiteral("系统提示");
            result.text = QStringLiteral("处方流水号:") + docNo +
                          (allergic > 0 ? QStringLiteral("皮试过敏,不可收费!") : QStringLiteral("未做皮试,不可收费!"));
            return result;
        }
    }

    const db::ResultSet rows =
        m_db.query(QStringLiteral("SELECT * FROM VW_SF_CFMX00 WHERE CFLSH0 = :rx ORDER BY CFID00"), {{QStringLiteral("rx"), no}});
    // Both counts are read from the first row alone. Without rows they are 0, which also rules out
    // every fee line below.
    const qint64 decoctions = rows.empty() ? 0 : rows.first().integer(u"ZYDJS0");
    const qint64 dailyTimes = rows.empty() ? 0 : rows.first().integer(u"ZYMRCS");

    std::vector<Pending> lines;
    for (const db::Row& r : rows) {
        Pending p;
        FeeLine& l = p.line;
        l.docNo = docNo;
        l.name = r.str(u"YPMC00");
        l.spec = r.str(u"YPGG00");
        l.unit = r.str(u"CFDW00");
        l.price = r.money(u"LSDJ00");
        l.quantity = quantityOf(r, u"YPZSL0");
        l.amount = r.money(u"AMOUNT");
        amountRuleA(c, r, l, false);
        l.execDeptName = r.str(u"BMMC00");
        l.doctorName = r.str(u"YSXM00");
        l.selfPayRatio = l.shownRatio = ratioOf(r, u"ZFBL00");
        l.itemId = r.str(u"SFDM00");
        l.execDeptId = r.str(u"YFBMBH");
        l.doctorId = r.str(u"YSGZH0");
        l.invoiceItemName = r.str(u"FPXMMC");
        l.insItemFlag = QStringLiteral("N");
        l.registerFlag = QStringLiteral("0");
        l.rowKind = RowKindRx;
        l.invoiceItemCode = r.str(u"BH0000");
        l.otherRatio = Fixed4();
        l.selfPaidAmount = r.money(u"QZFJE0");
        l.otherAmount = r.money(u"GFJE00");
        l.detailId = r.str(u"CFID00");
        l.drugCode = r.str(u"YPNM00");
        if (c.mapsInsured())
            mapDrug(c, l.drugCode, l);
        // Comes after the mapping and uses drugCode, since mapDrug may have replaced itemId.
        if (c.feeClassChanged) {
            remapRatio(c, true, l.drugCode, l);
            p.reprice = true;
        }
        lines.push_back(p);
    }

    bool clearDecoctions = false;
    // units counts the fee lines still to add and can be set to 0 below, while decoctions keeps
    // the prescription's own number, which the surcharge step tests.
    qint64 units = decoctions;
    if (c.feeClassNo.trimmed() == QLatin1String("3") && decoctions > 0 && c.insuredNoDecoction == QLatin1String("Y")) {
        clearDecoctions = true;
        units = 0;
    }

    bool itemError = false;
    if (units > 0) {
        const qint64 firstItem = numberOrZero(c.firstDecoctionItem);
        // Three doses a day select the _SC parameter and others the plain one. At 970114 a count
        // other than 3 switches to the EH parameter if the prescription's pharmacy belongs to
        // YYID00 'B'. plainDecoction overrules both and keeps the plain name.
        QString name = dailyTimes == 3 && !c.plainDecoction ? QStringLiteral("YF_ZYJYF_SFDM_SC") : QStringLiteral("YF_ZYJYF_SFDM");
        if (dailyTimes != 3 && !c.plainDecoction && c.siteHospitalId.trimmed() == QLatin1String("970114")) {
            const db::Value n = m_db.queryValue(
                QStringLiteral("SELECT COUNT(*) FROM BM_BMBM00 WHERE YYID00 = 'B' AND BMBH00 IN "
                               "(SELECT YFBMBH FROM YF_MZCF00 WHERE CFLSH0 = :rx)"),
                {{QStringLiteral("rx"), no}});
            if (n.toInt() >= 1)
                name = QStringLiteral("YF_ZYJYF_SFDMEH");
        }
        const db::ResultSet values = m_db.query(
            QStringLiteral("SELECT VALUE0 FROM XT_XTCS00 WHERE NAME00 = :name LIMIT 1"), {{QStringLiteral("name"), name}});
        const QString value = values.empty() ? QString() : values.first().str(u"VALUE0").trimmed();
        // Text that is not a number is reported as an error, whereas a missing or blank value
        // counts as item 0. The drugs are still placed in either case.
        if (!value.isEmpty() && !isNumber(value)) {
            itemError = true;
        } else {
            const qint64 regularItem = value.isEmpty() ? 0 : numberOrZero(value);
            bool firstUsed = false;
            // One line per decoction, with the special first item used once. For 3 decoctions,
            // first item 500 and regular item 400, the lines are 500, 400, 400. An item without a
            // price adds no line but still uses up its turn.
            while (units > 0) {
                qint64 item = regularItem;
                if (firstItem != 0 && !firstUsed) {
                    item = firstItem;
                    firstUsed = true;
                }
                Pending p;
                p.inheritAbove = true;
                if (feeItemLine(c, item, p.line))
                    lines.push_back(p);
                --units;
            }
        }
    }
    // At most one surcharge line is added per prescription, whatever the number of decoctions, and
    // none if the item parameter was unreadable.
    if (!itemError && decoctions > 0) {
        const qint64 surcharge = numberOrZero(c.decoctionSurcharge);
        Pending p;
        p.inheritAbove = true;
        if (surcharge != 0 && feeItemLine(c, surcharge, p.line))
            lines.push_back(p);
    }

    // Leaves before the marks, so a prescription that did not fit on the bill is not flagged when
    // the charge is saved.
    if (!place(row, lines, result))
        return result;
    m_state.marks.cashFlags.emplace_back(no, c.cashAccountClass ? QStringLiteral("1") : QStringLiteral("0"));
    if (clearDecoctions)
        m_state.marks.decoctionsCleared.append(no);
    // The lines are already on the bill at this point; the status tells the user that the
    // decoction fees are missing from them.
    if (itemError) {
        result.status = ImportStatus::DecoctionItemError;
        result.caption = QStringLiteral("非法参数");
        result.text = QStringLiteral("请核对系统参数对应的中药代煎费的代码！");
    }
    return result;
}

// Brings in an order together with its group. A number that is not a whole integer returns an
// empty result without a query.
ImportResult FeeImporter::importOrder(int& row, const ImportContext& c, const QString& docNo)
{
    ImportResult result;
    bool ok = false;
    const qint64 no = docNo.trimmed().toLongLong(&ok);
    if (!ok)
        return result;
    const db::Params params{{QStringLiteral("brid"), numberOrZero(c.patientId)}, {QStringLiteral("no"), no}};
    // An ungrouped order selects just itself; a grouped one selects every order of the same
    // patient with that group number. If 11 and 12 share a group, asking for 11 finds both, and is
    // refused when 12 is already on the bill.
    const db::ResultSet group = m_db.query(
        QStringLiteral("SELECT YJDJH0 FROM YJ_YW0000 WHERE YJFZH0 IS NULL AND BRID00 = :brid AND YJDJH0 = :no "
                       "UNION ALL SELECT YJDJH0 FROM YJ_YW0000 WHERE YJFZH0 IS NOT NULL AND BRID00 = :brid "
                       "AND YJFZH0 IN (SELECT YJFZH0 FROM YJ_YW0000 WHERE BRID00 = :brid AND YJDJH0 = :no)"),
        params);
    for (const db::Row& g : group) {
        const QString order = g.str(u"YJDJH0").trimmed();
        for (const FeeLine& l : m_bill.lines())
            if (l.docNo.trimmed() == order && l.rowKind == RowKindOrder) {
                result.status = ImportStatus::AlreadyOnBill;
                return result;
            }
    }
    // Must select the same orders as the group query above, or a line could arrive whose order was
    // not checked for being on the bill. The sort keeps each order's lines together.
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT * FROM (SELECT * FROM VW_SF_YJYWMX WHERE YJFZH0 IS NULL AND BRID00 = :brid AND YJDJH0 = :no "
                       "UNION ALL SELECT * FROM VW_SF_YJYWMX WHERE YJFZH0 IS NOT NULL AND BRID00 = :brid "
                       "AND YJFZH0 IN (SELECT YJFZH0 FROM YJ_YW0000 WHERE BRID00 = :brid AND YJDJH0 = :no)) t "
                       "ORDER BY YJDJH0, ID0000"),
        params);
    std::vector<Pending> lines;
    for (const db::Row& r : rows) {
        Pending p;
        FeeLine& l = p.line;
        // The order's own number, not the one asked for, because the duplicate check compares
        // order by order.
        l.docNo = r.str(u"YJDJH0");
        l.name = r.str(u"SFXMMC");
        l.spec = r.str(u"XMGG00");
        l.unit = r.str(u"XMDW00");
        l.price = r.money(u"XMDJ00");
        l.quantity = quantityOf(r, u"XMSL00");
        l.amount = r.money(u"AMOUNT");
        amountRuleA(c, r, l, true);
        l.execDeptName = r.str(u"YJKSMC");
        l.doctorName = r.str(u"KDYSXM");
        l.selfPayRatio = l.shownRatio = ratioOf(r, u"ZFBL00");
        l.itemId = r.str(u"SFDM00");
        l.execDeptId = r.str(u"YJKS00");
        l.doctorId = r.str(u"KDYSBH");
        l.invoiceItemName = r.str(u"FPXMMC");
        l.insItemFlag = QStringLiteral("N");
        l.registerFlag = QStringLiteral("0");
        l.rowKind = RowKindOrder;
        l.invoiceItemCode = r.str(u"BH0000");
        l.orderGroupNo = r.str(u"YJFZH0");
        const his::Money amount = r.money(u"AMOUNT"), other = r.money(u"GFJE00");
        // Derives the ratio from the amounts: other 10.00 of 50.00 gives 2000 ten-thousandths, or
        // 0.2. A zero amount gives ratio 0 instead of a division by zero. For insured patients
        // mapItem clears it again.
        l.otherRatio = amount.isZero() ? Fixed4() : Fixed4::fromUnits(other.units() * 10000 / amount.units());
        l.selfPaidAmount = r.money(u"QZFJE0");
        l.otherAmount = other;
        l.detailId = r.str(u"ID0000");
        l.linkedRxNo = r.str(u"ZLDCCF").trimmed();
        l.drugCode = r.str(u"SFDM00");
        l.rowDoctorName = r.str(u"KDYSXM");
        // Has to follow the drugCode assignment, which is the key of the lookup.
        if (c.mapsInsured())
            mapItem(c, l, true);
        if (c.feeClassChanged) {
            remapRatio(c, false, l.drugCode, l);
            p.reprice = true;
        }
        lines.push_back(p);
    }
    // A refusal for lack of room is already written into result, so the return value is not
    // needed. Orders leave no marks.
    place(row, lines, result);
    return result;
}

// Copies the lines of an earlier charge by its bill number. The joins are inner, so a line whose
// department, item, invoice item or doctor is no longer on file is left out.
ImportResult FeeImporter::importBill(int& row, const ImportContext& c, const QString& docNo)
{
    ImportResult result;
    bool ok = false;
    const qint64 no = docNo.trimmed().toLongLong(&ok);
    if (!ok)
        return result;
    const db::ResultSet rows = m_db.query(
        QStringLiteral("SELECT e.BH0000 AS FPBH00, e.XMMC00 AS FPXMMC, c.QZFJE0, c.GFJE00, c.XMBH00, c.XMMC00, c.XMGG00, "
                       "c.XMDW00, c.XMSL00, c.XMDJ00, c.HJJE00, c.KDKS00, b.BMMC00 AS KDKSMC, c.KDYS00, f.ZWXM00 AS KDYSXM "
                       "FROM SF_BRFY00 a JOIN SF_FYMX00 c ON a.DJH000 = c.DJH000 JOIN BM_BMBM00 b ON c.KDKS00 = b.BMBH00 "
                       "JOIN BM_YYSFXM d ON c.XMBH00 = d.SFXMID JOIN BM_FPXM00 e ON d.MZFPID = e.FPXMID "
                       "JOIN BM_YGBM00 f ON c.KDYS00 = f.YGBH00 WHERE c.DJH000 = :no ORDER BY c.MXID00"),
        {{QStringLiteral("no"), no}});
    std::vector<Pending> lines;
    for (const db::Row& r : rows) {
        Pending p;
        FeeLine& l = p.line;
        l.name = r.str(u"XMMC00");
        l.spec = r.str(u"XMGG00");
        l.unit = r.str(u"XMDW00");
        l.price = r.money(u"XMDJ00");
        l.quantity = quantityOf(r, u"XMSL00");
        l.amount = r.money(u"HJJE00");
        // The earlier split is not carried over: the whole amount becomes cash and self-paid at
        // ratio 1, and a changed fee class does not alter that.
        l.cash = l.amount;
        l.selfPaid = l.amount;
        l.execDeptName = r.str(u"KDKSMC");
        l.doctorName = r.str(u"KDYSXM");
        l.selfPayRatio = l.shownRatio = Fixed4::whole(1);
        l.itemId = r.str(u"XMBH00");
        l.execDeptId = r.str(u"KDKS00");
        l.doctorId = r.str(u"KDYS00");
        l.invoiceItemName = r.str(u"FPXMMC");
        l.insItemFlag = QStringLiteral("N");
        l.registerFlag = QStringLiteral("1");
        l.rowKind = RowKindRegAccount;
        l.invoiceItemCode = r.str(u"FPBH00");
        l.selfPaidAmount = r.money(u"QZFJE0");
        l.otherAmount = r.money(u"GFJE00");
        l.drugCode = r.str(u"XMBH00");
        // With order false the lookup uses itemId, which must be set by now and stays as it is.
        if (c.mapsInsured())
            mapItem(c, l, false);
        lines.push_back(p);
    }
    place(row, lines, result);
    return result;
}

} // namespace his::charge
