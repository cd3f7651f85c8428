/*
 * Builds the receipt of a settlement and, separately, the data of its certificate. The receipt
 * starts from blank labels and one invoice row, then adds insurance amounts, visit details,
 * account balances, fee columns and the item memo; later steps replace or extend labels set
 * earlier, so their order matters. The helpers cut and pad the memo cells to fixed widths and pair
 * them into lines. Both readers tell the user and return nothing when the rows they need are not
 * found.
 */
#include "XiamenInvoice.h"

#include "InvoiceContent.h"
#include "common/engine/Lookups.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"

namespace his::invoice {

namespace {

QString xmFmt(Money m) { return m.rounded(2).toString(2); }

// Only the format "0.0" rounds to one decimal; every other format rounds to two.
Money xmRoundTo(Money m, const QString& unitFormat) { return m.rounded(unitFormat.trimmed() == u"0.0" ? 1 : 2); }

// The longest start of a text within a number of GBK bytes, whole characters only.
QString xmGbkLeft(const QString& text, int bytes)
{
    QString out;
    for (const QChar c : text) {
        // Tested before the character is added, so a two-byte character is never split: with nine
        // bytes taken and a limit of ten, a Chinese character is left out and the result stays at
        // nine.
        if (text::gbkLength(out + c) > bytes)
            break;
        out += c;
    }
    return out;
}

// The fee column of an item class; the rest go to "其  他".
QString xmFeeColumn(qint64 itemClass)
{
    // Class numbers do not match column numbers: class 2 goes to column 4 and class 6 to column 2.
    // Classes without a case, such as 10, 12 and 14, share column 12.
    switch (itemClass) {
    case 1: return S("qrlbFeeMoney_1");
    case 2: return S("qrlbFeeMoney_4");
    case 3: return S("qrlbFeeMoney_7");
    case 4: return S("xmghf0");
    case 5: return S("qrlbFeeMoney_10");
    case 6: return S("qrlbFeeMoney_2");
    case 7: return S("qrlbFeeMoney_5");
    case 8: return S("qrlbFeeMoney_8");
    case 9: return S("qrlbFeeMoney_11");
    case 11: return S("qrlbFeeMoney_3");
    case 13: return S("qrlbFeeMoney_6");
    case 15: return S("qrlbFeeMoney_9");
    default: return S("qrlbFeeMoney_12");
    }
}

// Used for insurance numbers, where "0" means none just as a blank does.
bool xmBlankOrZero(const QString& s) { return s.trimmed().isEmpty() || s.trimmed() == u"0"; }

} // namespace

QString XiamenItemCell(const QString& name, const QString& price, const QString& quantity, Money amount,
                       const QString& ratio)
{
    // Price and amount are cut one character short of their width, which keeps a blank before
    // them. The price is cut, not rounded: 123.4567 prints as 123.456.
    return common::PadRight(xmGbkLeft(name.trimmed(), 10), 22, u' ') + common::PadLeft(price.left(7), 8, u' ') +
           common::PadLeft(quantity, 6, u' ') + common::PadLeft(xmFmt(amount).trimmed().left(8), 9, u' ') +
           common::PadLeft(ratio, 4, u' ');
}

QStringList XiamenMemoLines(const QStringList& cells)
{
    QStringList lines;
    QString line;
    for (int i = 0; i < cells.size(); ++i) {
        // An even index starts a line and an odd one completes it, so three cells give two lines,
        // the second holding the third cell alone.
        if (i % 2 == 0) {
            line = cells[i];
        } else {
            lines << line + S("  ") + cells[i];
            line.clear();
        }
    }
    // Added without a test, so even an empty cell list gives one line, an empty one.
    lines << line;
    return lines;
}

std::optional<XiamenSheet> XiamenInvoice::fill(bool preview, qint64 settlementNo, const QString& mode)
{
    using namespace session;
    XiamenSheet sheet;
    sheet.preview = preview;
    sheet.mode = mode;
    sheet.widthMm = chargeParameters.invoicePaper.invoicePageWidth;
    sheet.lengthMm = chargeParameters.invoicePaper.invoicePageHeight;
    auto set = [&](const char* label, const QString& text) { sheet.labels[QString::fromLatin1(label)] = text; };
    if (preview)
        set("QRLabel29", gInvoicePeriod.trimmed().isEmpty() ? S(" ") : gInvoicePeriod);
    for (const char* l : {"qrlbName", "qrlbZYH", "qrlbFPH", "qrlbFPXH00", "qrlbYear", "qrlbY", "qrlbR", "qrlbHJDXJE",
                          "qrlbHJJE", "qrlbSFY", "xmghf0", "qrlbylzfje", "qrlbcfdxje", "qrlbgwybz0", "qrlbbckbcs",
                          "qrlbGRXJZF", "QRFYCK00"})
        set(l, {});
    // A column whose item class does not occur on the receipt stays blank instead of showing 0.00.
    for (int i = 1; i <= 12; ++i)
        sheet.labels[S("qrlbFeeMoney_") + QString::number(i)] = QString();

    // A settlement can have several invoice rows; the one with the lowest PJH000 is used.
    const db::ResultSet rows = m_db.query(S("SELECT * FROM VW_SF_FP0000 WHERE JZDH00 = :jz ORDER BY PJH000 LIMIT 1"),
                                          {{S("jz"), settlementNo}});
    // A missing row and a zero total are refused with the same message.
    if (rows.empty() || rows.first().money(u"BRZJE0").isZero()) {
        m_ask.message(S("系统提示"), S("发票的合计金额为零,系统自动不打印该发票!"), Icon::Question);
        return std::nullopt;
    }
    const db::Row& r = rows.first();
    const qint64 jz = r.integer(u"JZDH00");
    sheet.settlementNo = jz;
    // Two invoice numbers are kept apart: this one finds the visit, while invoiceId finds the item
    // lines.
    const qint64 mainInvoice = r.integer(u"FZPJH0");
    const qint64 invoiceId = r.integer(u"PJH000");
    const QString serial = r.str(u"FPBH00");
    const qint64 patientId = r.integer(u"BRID00");
    const QString invoiceDate = r.str(u"FPDYRQ");
    set("qrlbName", r.str(u"BRXM00"));
    set("qrlbSFY", r.str(u"CZYXM0"));
    set("qrlbxjhj", xmFmt(r.money(u"ZFJE00")));
    // The preview shows the number stored with the invoice, the overprint form the one now in the
    // patient's record. This value also decides below whether the insured rules apply.
    const QString insuranceNo =
        preview ? r.str(u"YBID00")
                : m_db.queryValue(S("SELECT YBID00 FROM BM_BRXXB0 WHERE BRID00 = :brid"), {{S("brid"), patientId}})
                      .toString();
    set("qrlbBD", insuranceNo);

    // The procedure supplies the text for QRFYCK00, and the query gathers the matching queue rows.
    // They are only collected here, to be marked after printing.
    if (chargeParameters.invoicePaper.paramMzfpsfxsqyxx == u"Y") {
        db::StoredProc q(m_db, S("SF_SF_FPXSPDXH"));
        q.set(S("AD_JZDH00"), jz);
        q.execProc();
        set("QRFYCK00", q.str(S("PDXLMC")));
        const db::ResultSet queue = m_db.query(
            S("SELECT C.DLXH00 FROM SF_BRFY00 A, YF_MZCF00 B, YF_CFDL00 C WHERE A.DJH000 = B.DJH000 "
              "AND B.CFLSH0 = C.CFLSH0 AND C.PHBZ00 IN ('0', '2', '3') AND A.JZDH00 = :jz"),
            {{S("jz"), jz}});
        for (const db::Row& q2 : queue)
            sheet.queueRows << q2.str(u"DLXH00");
    }

    set("qrlbfybfy", xmFmt(r.money(u"JJZFE0")));
    set("qrlbGRXJZF", xmFmt(r.money(u"YBXJZF")));
    set("qrlbylzfje", xmFmt(r.money(u"YLZFJE")));
    set("qrlbcfdxje", xmFmt(r.money(u"CFDXJE")));
    set("qrlbgwybz0", xmFmt(r.money(u"GWYBZ0")));
    set("qrlbGGZHZF", xmFmt(r.money(u"GRZHZF") + r.money(u"SBGRZH")));
    set("qrlbTCJJZF", xmFmt(r.money(u"TCJJZF")));
    // This rounding holds for uninsured patients; the insured branch works the total out again
    // from the same amount with its own format.
    Money total = xmRoundTo(r.money(u"BRZJE0"), chargeParameters.rounding.moneyRoundFormat);

    // Fee class 3 counts as insured even without an insurance number.
    if (!xmBlankOrZero(insuranceNo) || r.str(u"FBBH00").trimmed() == u"3") {
        set("qrlbbckbcs", S("就诊次数:") + QString::number(r.integer(u"BCKBCS")));
        set("qrlbSBTCJJ", GetInsuranceInvoiceAmount(m_db, S("5"), jz));
        // The balance line needs a real insurance number as well as a reported balance, so class 3
        // without a number prints none.
        if (!xmBlankOrZero(insuranceNo) && m_insAccountBalance)
            set("qrlbYBZHYE", S("医保账户余额:") + m_insAccountBalance->toString(2));
        total = xmRoundTo(r.money(u"BRZJE0"), chargeParameters.insurance.moneyRoundFormat);
        // One rule on both paths: the commercial line only when commercial insurance paid.
        if (!r.money(u"SYBXZF").isZero()) {
            set("qrlbSYBX", S("商业保险:"));
            set("qrlbSYBXZF", xmFmt(r.money(u"SYBXZF")) + S("元"));
        }
    }
    set("qrlbHJJE", xmFmt(total));
    // The words are made from the amount without its sign. If none can be made, the label keeps
    // the blank it was given at the start.
    if (const std::optional<QString> words = common::MoneyToChinese(total < Money() ? -total : total))
        set("qrlbHJDXJE", *words + (total < Money::fromUnits(-1) ? S("(退款)") : QString()));

    const db::ResultSet visit = m_db.query(
        S("SELECT c.BRBLH0, B.GHH000, c.YBID00 FROM SF_JZB000 A JOIN SF_BRXXB0 B ON A.MZID00 = B.GHID00 "
          "JOIN BM_BRXXB0 c ON A.BRID00 = c.BRID00 WHERE A.PJH000 = :pjh"),
        {{S("pjh"), mainInvoice}});
    // The visit's values win over the insurance number set above. Without a visit row that number
    // stays, and qrlbFPH and qrlbZYH remain blank.
    if (!visit.empty()) {
        set("qrlbBD", visit.first().str(u"YBID00"));
        set("qrlbFPH", visit.first().str(u"GHH000"));
        set("qrlbZYH", visit.first().str(u"BRBLH0"));
    }
    set("qrlbFPXH00", serial);
    set("qrlbYear", invoiceDate.mid(0, 4));
    set("qrlbY", invoiceDate.mid(4, 2));
    set("qrlbR", invoiceDate.mid(6, 2));

    // The two forms name the caption label differently, but the amount label is the same on both.
    const char* caption = preview ? "QRLabel31" : "QRLabel10";
    if (chargeParameters.invoice.mzfpsfxsfybf == u"Y") {
        set(caption, S("非医保费:"));
        set("qrlbfybf00", xmFmt(r.money(u"FYBJE0")));
    } else {
        set(caption, {});
        set("qrlbfybf00", {});
    }

    // A settlement without payment rows counts as class 1 and so shows the balance lines.
    const qint64 accountClass = m_db.queryValue(S("SELECT COALESCE(MAX(JFLBID), 1) FROM SF_BRJFB0 WHERE JZDH00 = :jz"),
                                                {{S("jz"), jz}}).toInt();
    const QString pid = QString::number(patientId);
    // Class 0 is marked as a cash settlement behind the text of qrlbZYH, so this must come after
    // the visit lookup that sets it.
    if (accountClass != 0) {
        set("qrlbZHYE00", S("预交金余额:") + common::GetAccountBalance(pid));
        set("qrlbYJJZE", chargeParameters.invoice.xmfpsfxsyjjze == u"Y"
                             ? S("预交金总额:") + common::GetDepositTotalUntil(pid, r.str(u"JZRQ00") + r.str(u"JZSJ00"))
                             : QString());
    } else {
        set("qrlbZYH", sheet.text(S("qrlbZYH")).trimmed() + S("(现金结算)"));
    }

    db::ResultSet lines = m_db.query(S("SELECT XMBH00, XMJE00 FROM SF_PJSYMX WHERE PJH000 = :pjh"), {{S("pjh"), invoiceId}});
    // When the invoice has no item lines of its own, the settlement's lines are used instead.
    if (lines.empty())
        lines = m_db.query(S("SELECT XMBH00, XMJE00 FROM SF_JZMX00 WHERE JZDH00 = :jz"), {{S("jz"), jz}});
    if (lines.empty()) {
        m_ask.message(S("系统提示"), S("应用程序查找不到打印的收费项目，发票打印失败！"), Icon::None);
        return std::nullopt;
    }
    // Every column sums the lines of its class.
    QMap<QString, Money> columns;
    // A column starts at zero on first use. With 5.00 in class 10 and 3.00 in class 12, column 12
    // comes to 8.00.
    for (const db::Row& l : lines)
        columns[xmFeeColumn(l.integer(u"XMBH00"))] += l.money(u"XMJE00");
    // The registration fee has no printed column heading to rely on here, so its caption goes into
    // the label with the amount.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        sheet.labels[it.key()] = it.key() == u"xmghf0" ? S("挂号费:") + xmFmt(it.value()) : xmFmt(it.value());
    // Column 12 is blanked when its sum rounds to zero, while the other columns then show 0.00.
    if (columns.value(S("qrlbFeeMoney_12")).rounded(2).isZero())
        set("qrlbFeeMoney_12", {});

    // Any value but "N" picks the first view, an empty one included.
    const QString view = chargeParameters.invoice.xmfpqdsfxszlxm != u"N" ? S("VW_SF_RQDMX4") : S("VW_SF_RQDMX3");
    // The memo is read by settlement, not from the lines summed above, so it does not depend on
    // which of the two sources filled the fee columns.
    const db::ResultSet items = m_db.query(S("SELECT XMMC00, XMDJ00, XMSL00, HJJE00, ZFBL00 FROM ") + view +
                                               S(" WHERE HJJE00 <> 0 AND JZDH00 = :jz ORDER BY XMBH00, XMMC00"),
                                           {{S("jz"), jz}});
    QStringList cells;
    // Format 'g' drops trailing zeros from quantity and ratio: 2.50 prints as 2.5.
    for (const db::Row& i : items)
        cells << XiamenItemCell(i.str(u"XMMC00"), i.money(u"XMDJ00").plainText(),
                                QString::number(i.number(u"XMSL00"), 'g', 15), i.money(u"HJJE00"),
                                QString::number(i.number(u"ZFBL00"), 'g', 15));
    sheet.memoLines = XiamenMemoLines(cells);
    // Replaces the default margins of the sheet with the configured ones.
    sheet.topMm = chargeParameters.invoice.mzFpgs00A;
    sheet.leftMm = chargeParameters.invoice.mzFpgs00B;
    return sheet;
}

std::optional<XiamenCertificate> ReadXiamenCertificate(db::Connection& db, Ask& ask, qint64 settlementNo)
{
    XiamenCertificate c;
    c.header = db.query(S("SELECT * FROM VW_SF_FPZM00 WHERE JZDH00 = :jz"), {{S("jz"), settlementNo}});
    if (c.header.empty()) {
        ask.message({}, S("未找到需要打印的发票详细信息！"), Icon::None);
        return std::nullopt;
    }
    // The total and the patient come from the first header row, and the patient number also
    // narrows the item query.
    const Money total = c.header.first().money(u"HJJE00");
    const qint64 patientId = c.header.first().integer(u"BRID00");
    // Sorted by item code before the first sixteen are taken.
    const db::ResultSet rows = db.query(
        S("SELECT XMBH00, XMMC00, XMGG00, XMDW00, ZFBL00, XMDJ00, XMSL00, HJJE00 FROM VW_SF_RQDMX8 "
          "WHERE JZDH00 = :jz AND MZID00 = :brid ORDER BY XMBH00, XMMC00 LIMIT 16"),
        {{S("jz"), settlementNo}, {S("brid"), patientId}});
    if (rows.empty()) {
        ask.message({}, S("未找到需要打印的发票详细信息！"), Icon::None);
        return std::nullopt;
    }
    // The items are rebuilt as a result set of ready texts. The values appended below must keep
    // the order of these columns.
    c.items = db::ResultSet(QStringList{S("XMBH00"), S("XMMC00"), S("XMGG00"), S("XMDW00"), S("ZFBL00"), S("XMDJ00"),
                                        S("XMSL00"), S("HJJE00")});
    // Prices get four decimals, quantities and amounts two: a quantity of 2 prints as 2.00.
    for (const db::Row& r : rows)
        c.items.append({r.str(u"XMBH00").trimmed(), r.str(u"XMMC00").trimmed(), r.str(u"XMGG00").trimmed(),
                        r.str(u"XMDW00").trimmed(), QString::number(r.number(u"ZFBL00"), 'g', 15),
                        r.money(u"XMDJ00").toString(4), QString::number(r.number(u"XMSL00"), 'f', 2),
                        r.money(u"HJJE00").rounded(2).toString(2)});
    c.memos[S("M_Title")] = session::parameterValue(S("SF_FPZMBTMC"), S("门诊收费证明"));
    // A negative total loses its sign in the words but keeps it in the figures of the next memo.
    // If no words can be made, the caption stands alone.
    c.memos[S("M_DXJE00")] = S("合计人民币(大写): ") + common::MoneyToChinese(total < Money() ? -total : total).value_or(QString());
    c.memos[S("M_HJJE00")] = S("￥:") + total.plainText();
    c.memos[S("M_QTJE00")] = S("其中:") + GetInsuranceInvoiceAmount(db, S("5"), settlementNo);
    c.memos[S("M_YYMC00")] = S("开票单位:") + session::gHospitalFullName;
    return c;
}

} // namespace his::invoice
