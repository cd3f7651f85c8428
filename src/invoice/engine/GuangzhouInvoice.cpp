/*
 * Loads one invoice's figures from the database into two process-wide records and turns those
 * records into the texts handed to the receipt printer and the template. The loaders that spread
 * amounts over columns first fill a map from item ids to printed positions and then add up the
 * detail lines through it, so the map has to be filled before the summing. Line ratios are
 * compared as integers in ten-thousandths, and amounts are rounded to two decimals when they
 * become text. The records are shared state: loading a second invoice replaces the first, so the
 * texts must be taken in between. Loading the new invoice also writes two fields of the receipt
 * record, and the template texts read one of them back.
 */
#include "GuangzhouInvoice.h"

#include "InvoiceValues.h"
#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"

namespace his::invoice {

namespace {

// A zero amount still prints as 0.00 here; gzColumn is the variant that leaves the place blank.
QString gzFmt(Money m) { return m.rounded(2).toString(2); }

// A column's text: empty when it reads as 0.
QString gzColumn(Money m) { return m.rounded(2).isZero() ? QString() : gzFmt(m); }

// A ratio in ten-thousandths times 100, as a number prints ("20", "12.5").
QString gzPercentText(qint64 ratio) { return QString::number(double(ratio) / 100.0, 'g', 15); }

// Turns a stored fraction into whole ten-thousandths, 0.2 into 2000 and 1 into 10000. Rounding to
// an integer lets the loaders compare ratios with == and != without floating-point noise.
qint64 gzRatioOf(const db::Row& r, QStringView column) { return qRound64(r.number(column) * 10000.0); }

// The item's name alone decides between the drug sums and the other sums; no item number or
// category is consulted, so renaming an item can move its amount to another column.
bool gzIsDrug(const QString& name) { return name.contains(u"药"); }

// An amount that has no capitals text yields an empty string, so the record is still filled and
// the place stays blank.
QString gzCapitals(Money m) { return common::MoneyToChinese(m).value_or(QString()); }

// Text that does not parse, an empty string included, counts as zero. The template's tests for a
// zero amount rely on this for fields that were not filled.
Money gzMoneyText(const QString& text) { return Money::parse(text.trimmed()).value_or(Money()); }

// The payments of mode 8 over a settlement and the settlements it reverses, followed along CXJZDH.
const char* const GzBankCardSql =
    "WITH RECURSIVE CHAIN (JZDH00, CXJZDH) AS ("
    " SELECT JZDH00, CXJZDH FROM SF_JZB000 WHERE JZDH00 = :jz"
    " UNION SELECT j.JZDH00, j.CXJZDH FROM SF_JZB000 j JOIN CHAIN c ON j.JZDH00 = c.CXJZDH WHERE c.CXJZDH <> 0) "
    "SELECT COALESCE(SUM(t.JFJE00), 0) AS JFJE00 FROM SF_BRJFB0 t WHERE t.ZFFS00 = 8 AND t.PJH000 IN ("
    " SELECT j.PJH000 FROM SF_JZB000 j JOIN CHAIN c ON c.JZDH00 = j.JZDH00 WHERE j.BRID00 = :brid)";

} // namespace

// The instance is created at the first call and shared by the whole process, so a reference kept
// by a caller sees later changes.
InvoiceValues& invoiceValues()
{
    static InvoiceValues values;
    return values;
}

// Assigns a fresh value to the same object, which keeps references taken earlier valid.
void resetInvoiceValues() { invoiceValues() = InvoiceValues{}; }

// One receipt record for the process; the loaders write it and PrintMzfpTexts is given it by the
// caller. It holds a single invoice, so loads cannot be interleaved.
GuangzhouReceipt& gRatioInv()
{
    static GuangzhouReceipt r;
    return r;
}

GuangzhouNewInvoice& gInv()
{
    static GuangzhouNewInvoice r;
    return r;
}

// Empties both records together. The loaders clear just the one they fill, so this is the way to
// drop leftovers in the other.
void resetGuangzhouRecords()
{
    gRatioInv() = GuangzhouReceipt{};
    gInv() = GuangzhouNewInvoice{};
}

// Builds the map from printed position to invoice item. With byOrder false an item keeps its own
// MZDYXH; with byOrder true the items are packed by rank. Items numbered 2, 5 and 9 thus land in
// positions 2, 5 and 9, or in 1, 2 and 3.
void GuangzhouInvoiceData::fillInvoiceColumns(bool byOrder)
{
    // Slots left over from an earlier fill would still match in FindInvoiceItemColumn, so they are
    // zeroed first; 0 marks a free slot.
    m_invoiceColumns.fill(0);
    const db::ResultSet rows =
        m_db.query(S("SELECT FPXMID, MZDYXH FROM BM_FPXM00 WHERE MZDYXH > 0 ORDER BY MZDYXH, FPXMID"));
    int next = 1;
    for (const db::Row& r : rows) {
        // The rank goes on counting past twenty and the range test below drops the surplus. When
        // two items share an MZDYXH and byOrder is false, the one with the higher FPXMID comes
        // later in the query and takes the position.
        const qint64 position = byOrder ? next++ : r.integer(u"MZDYXH");
        // The receipt has twenty positions; an item numbered beyond them prints in none.
        if (position >= 1 && position <= 20)
            m_invoiceColumns[size_t(position)] = r.integer(u"FPXMID");
    }
}

// Maps the account items onto slots 31 to 34 for the four fee lines of the new invoice. Rows
// arrive in ascending id, so with each of the four ids present once, id 31 sits in slot 31 and so
// on up to 34.
void GuangzhouInvoiceData::fillAccountColumns()
{
    m_accountColumns.fill(0);
    const db::ResultSet rows =
        m_db.query(S("SELECT CWKMID FROM BM_CWKM00 WHERE CWKMID IN (31, 32, 33, 34) ORDER BY CWKMID"));
    size_t position = 31;
    for (const db::Row& r : rows)
        m_accountColumns[position++] = r.integer(u"CWKMID");
}

// Reverse lookup in the map, so fillInvoiceColumns must have run; before that every slot is 0 and
// the answer is 0. The search runs downward, which gives the higher position for an item listed
// twice. The test against 0 keeps an item id of 0 from matching a free slot.
int GuangzhouInvoiceData::FindInvoiceItemColumn(qint64 itemId) const
{
    for (int i = 20; i >= 1; --i)
        if (m_invoiceColumns[size_t(i)] == itemId && itemId != 0)
            return i;
    return 0;
}

// Works like FindInvoiceItemColumn over slots 31 to 34 and needs fillAccountColumns first. Callers
// test the result against 31 before using it as an index, because 0 means not found.
int GuangzhouInvoiceData::FindAccountItemColumn(qint64 accountItemId) const
{
    for (int i = 34; i >= 31; --i)
        if (m_accountColumns[size_t(i)] == accountItemId && accountItemId != 0)
            return i;
    return 0;
}

// The recursive query starts at the settlement and steps to the one named in CXJZDH until that is
// 0. If 30 reverses 20 and 20 reverses 10, the payments of all three are summed, so a payment and
// its return offset each other when they carry opposite signs. UNION drops settlements already
// found, which also ends a circular chain. The patient id restricts the settlements whose payments
// count.
Money GuangzhouInvoiceData::bankCardAmount(qint64 patientId, qint64 settlementNo)
{
    return m_db.queryValue(S(GzBankCardSql), {{S("jz"), settlementNo}, {S("brid"), patientId}}).toMoney().rounded(2);
}

// Walks from the invoice to its settlement through FZPJH0, from there to the settlement it
// reverses through CXJZDH, and on to that one's invoice serial. The caller takes an empty text as
// meaning that this invoice reverses nothing.
QString GuangzhouInvoiceData::reversedReceiptSerial(qint64 invoiceId)
{
    return m_db
        .queryValue(S("SELECT q.PJXH00 FROM SF_PJSYQK i JOIN SF_JZB000 a ON a.PJH000 = i.FZPJH0 "
                      "JOIN SF_JZB000 r ON r.JZDH00 = a.CXJZDH JOIN SF_PJSYQK q ON q.PJH000 = r.PJH000 "
                      "WHERE i.PJH000 = :pjh AND a.CXJZDH <> 0"),
                    {{S("pjh"), invoiceId}})
        .toString()
        .trimmed();
}

// Fills the receipt with the self-pay split. It finds the one partial ratio the receipt can state,
// then sends each grouped line to its item column and its self-paid parts to columns 13 (drugs),
// 14 (share at the stated ratio) and 15 (other items). Some fee classes drop that split and take
// the personal payment from the settlement instead.
void GuangzhouInvoiceData::LoadGuangzhouInvoiceData(qint64 invoiceId, qint64 settlementNo)
{
    // Without a settlement there is no fee class and no insurance data to read, so the simpler
    // loader takes over and resets the record itself.
    if (settlementNo == 0) {
        LoadGuangzhouInvoiceDataById(invoiceId);
        return;
    }
    GuangzhouReceipt& g = gRatioInv();
    g = GuangzhouReceipt{};
    g.ratioLabel = S("自付比例:");
    std::array<Money, 19> col{};   // 1..18
    Money selfPaid;

    g.refundInvoiceNo = reversedReceiptSerial(invoiceId);
    // A reversal is marked first; the visit number further down may use the same remark just when
    // this one left it free.
    if (!g.refundInvoiceNo.isEmpty())
        g.remark = S("退发票号:") + g.refundInvoiceNo;
    fillInvoiceColumns(false);
    const db::Params byInvoice{{S("pjh"), invoiceId}};
    // Counts the lines with an amount that are not consultations. Together with the consultation
    // rows it decides which lines the ratio is taken from.
    const qint64 otherLines = m_db.queryValue(S("SELECT COUNT(1) FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pjh "
                                                "AND XMMC00 NOT LIKE '%诊察%'"), byInvoice).toInt();
    const db::ResultSet settlement =
        m_db.query(S("SELECT FBBH00, BRID00, ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :jz"), {{S("jz"), settlementNo}});
    // The settlement may not be found; the ids then fall back to 0 and the later queries run with
    // that instead of reading a first row that does not exist.
    const qint64 feeClass = settlement.empty() ? 0 : settlement.first().integer(u"FBBH00");
    const qint64 patientId = settlement.empty() ? 0 : settlement.first().integer(u"BRID00");
    const QString feeClassName =
        m_db.queryValue(S("SELECT FBMC00 FROM BM_BRFBB0 WHERE FBBH00 = :fb"), {{S("fb"), feeClass}}).toString();

    QString visitNo = m_db.queryValue(S("SELECT PJZJLH FROM SF_PYYBDJ WHERE JZDH00 = :jz AND CXZT00 = '1'"),
                                      {{S("jz"), settlementNo}}).toString().trimmed();
    // "0" stands for no visit number, so an empty result and a stored 0 are treated alike in the
    // test below.
    if (visitNo.isEmpty())
        visitNo = S("0");
    // The visit number takes the remark place and is also put in refundInvoiceNo, so after this a
    // filled refundInvoiceNo does not by itself mean a refund.
    if (feeClassName.trimmed() == u"番禺医保" && visitNo != u"0" && g.refundInvoiceNo.isEmpty()) {
        g.remark = S("就医号:") + visitNo;
        g.refundInvoiceNo = visitNo;
    }
    QString railwayBalance;
    if (feeClassName.trimmed() == u"广铁医保") {
        const db::ResultSet rb = m_db.query(S("SELECT ZHYE00 FROM SF_GTYBDJ WHERE BRID00 = :brid AND JZDH00 = :jz "
                                              "AND CXZT00 = '1'"), {{S("brid"), patientId}, {S("jz"), settlementNo}});
        // The text stays empty when no row was found, and the patient line uses that to tell a
        // missing balance from a balance of 0.00.
        if (!rb.empty())
            railwayBalance = gzFmt(rb.first().money(u"ZHYE00"));
    }
    const Money bankCard = bankCardAmount(patientId, settlementNo);

    const db::ResultSet consults = m_db.query(
        S("SELECT XMMC00, XMJE00 FROM SF_PJSYMX WHERE XMJE00 <> 0 AND PJH000 = :pjh AND XMMC00 LIKE '%诊察%'"),
        byInvoice);
    QString consultText;
    // Consultation lines are spelled out one after another for the summary with a fixed self-pay
    // of 0% and their full amount as billed; the ratio stored on the line is not consulted.
    for (const db::Row& r : consults) {
        const Money amount = r.money(u"XMJE00");
        consultText += r.str(u"XMMC00").trimmed() + u':' + amount.plainText() + S("元 自付率: 0% 自付: 0.00元 ") +
                       S("记账:") + gzFmt(amount) + S("元 ");
    }
    // With both kinds on the invoice the ratio is taken from the other lines alone, so a
    // consultation's ratio cannot become the stated one. An invoice of consultations alone has
    // nothing else to go by and uses all its lines.
    const bool bothKinds = !consults.empty() && otherLines > 0;
    const db::Row bounds = m_db.query(
        bothKinds ? S("SELECT COALESCE(MAX(ZFBL00), 0) AS ZFBL00, COALESCE(MIN(ZFBL00), 0) AS ZFBL01 FROM SF_PJSYMX "
                      "WHERE XMJE00 <> 0 AND PJH000 = :pjh AND XMMC00 NOT LIKE '%诊察%'")
                  : S("SELECT COALESCE(MAX(ZFBL00), 0) AS ZFBL00, COALESCE(MIN(ZFBL00), 0) AS ZFBL01 FROM SF_PJSYMX "
                      "WHERE XMJE00 <> 0 AND PJH000 = :pjh"),
        byInvoice).first();
    // The highest ratio is the stated one unless it is 100% and lower ones exist; then the lowest
    // is stated and the 100% lines are shown apart. Lines at 1 and 0.2 give 10000 and 2000, so the
    // receipt states 20%.
    qint64 ratio = gzRatioOf(bounds, u"ZFBL00");
    const qint64 minimum = gzRatioOf(bounds, u"ZFBL01");
    if (ratio == 10000 && minimum != ratio)
        ratio = minimum;
    g.selfPayRatio = ratio;

    // The amount is split in SQL into QZFJE0, the part paid wholly by the patient, and the rest,
    // to which the ratio applies. Patient and insurance class are left joins, so a missing one
    // does not lose the lines. Grouping includes the ratio, so one item can come back as several
    // rows.
    const db::ResultSet rows = m_db.query(
        S("SELECT D.BRGFZH, E.YBMC00, A.FBBH00 AS JSFBBH, D.FBBH00 AS BRFBBH, C.XM0000, C.CZYXM0, C.DYRQ00 AS XSRQ00, "
          "C.PJXH00, A.ZFJE00, B.XMBH00, B.XMMC00, B.ZFBL00, "
          "SUM(B.XMJE00 - COALESCE(B.QZFJE0, 0)) AS XMJE00, SUM(COALESCE(B.QZFJE0, 0)) AS QZFJE0 "
          "FROM SF_JZB000 A JOIN SF_PJSYQK C ON A.PJH000 = C.FZPJH0 JOIN SF_PJSYMX B ON C.PJH000 = B.PJH000 "
          "LEFT JOIN BM_BRXXB0 D ON A.BRID00 = D.BRID00 "
          "LEFT JOIN IC_YBBRLB E ON A.YBLB00 = E.YBLB00 AND A.FBBH00 = E.FBBH00 "
          "WHERE A.JZDH00 = :jz AND C.PJH000 = :pjh "
          "GROUP BY D.BRGFZH, E.YBMC00, A.FBBH00, D.FBBH00, C.XM0000, C.CZYXM0, C.DYRQ00, C.PJXH00, A.ZFJE00, "
          "B.XMBH00, B.XMMC00, B.ZFBL00 ORDER BY B.XMBH00, B.ZFBL00"),
        {{S("jz"), settlementNo}, {S("pjh"), invoiceId}});
    // False just when the highest and the lowest ratio are both 100%, in which case a split by
    // ratio would say nothing.
    const bool ratioApplies = ratio != 10000 || minimum != 10000;
    Money selfPayTotal;
    if (!rows.empty()) {
        const db::Row& h = rows.first();
        const QString insName = h.str(u"YBMC00").trimmed();
        if (ratioApplies && feeClass != 3 && insName != u"广铁医保" && insName != u"番禺居民医保")
            g.insuranceName = insName + S("(自付:") + gzPercentText(ratio) + S("%)");
        else
            g.insuranceName = insName;
        // The patient's present fee class differs from the one the settlement was made under, so
        // the place shows the settlement's class name without a percentage, and its label changes
        // to match.
        if (h.integer(u"JSFBBH") != h.integer(u"BRFBBH")) {
            g.ratioLabel = S("结算类别:");
            g.insuranceName = insName;
        }
        g.serialNo = h.str(u"PJXH00").trimmed();
        g.date = h.str(u"XSRQ00");
        g.operatorName = h.str(u"CZYXM0");
        // Both an empty number and "0" mean that the patient has no public-fee certificate.
        const QString publicFee = h.str(u"BRGFZH").trimmed();
        if (!publicFee.isEmpty() && publicFee != u"0")
            g.publicFeeNo = publicFee;
        g.patientLine = h.str(u"XM0000");
        // The patient line has room for one addition; the account balance comes before the
        // certificate number.
        if (!railwayBalance.isEmpty())
            g.patientLine += S("     (医保帐户余额:") + railwayBalance + u')';
        else if (!g.publicFeeNo.isEmpty())
            g.patientLine += S("        (公费证号:") + g.publicFeeNo + u')';
    }
    // One line traced: 100.00 with 10.00 wholly self-paid at ratio 0.2 gives net 90 and whole 10.
    // The invoice total grows by 100, selfPaid by 90 × 0.2 + 10 = 28, column 14 by 18 when 20% is
    // the stated ratio, and column 13 or 15 by 10.
    for (const db::Row& r : rows) {
        const Money net = r.money(u"XMJE00");
        const Money whole = r.money(u"QZFJE0");
        const qint64 lineRatio = gzRatioOf(r, u"ZFBL00");
        const bool drug = gzIsDrug(r.str(u"XMMC00"));
        selfPayTotal += net + whole;
        if (ratioApplies || !consults.empty())
            col[drug ? 13 : 15] += whole;
        selfPaid += net.timesRatio(lineRatio) + whole;
        if (lineRatio == ratio && ratio != 10000)
            col[14] += net.timesRatio(lineRatio);
        // A line at 100% beside a lower stated ratio is paid in full by the patient, so its net
        // joins the wholly self-paid column for its kind.
        if (lineRatio == 10000 && ratio != 10000)
            col[drug ? 13 : 15] += net;
        const int n = FindInvoiceItemColumn(r.integer(u"XMBH00"));
        // The map has twenty positions but the receipt prints eighteen columns. An item at
        // position 19 or 20, or one without a position, counts in the totals and shows in no
        // column.
        if (n >= 1 && n <= 18)
            col[size_t(n)] += net + whole;
    }
    // The names come from the last grouped row; the serial and the patient are the same on every
    // row of one invoice, so which row is used does not matter for them.
    if (!consultText.isEmpty() && !rows.empty()) {
        const db::Row& last = rows[rows.size() - 1];
        g.summary = S(" 姓名:") + last.str(u"XM0000").trimmed() + S(" 发票号:") + last.str(u"PJXH00").trimmed() +
                    S(" 公医号:") + last.str(u"BRGFZH").trimmed() + consultText;
    }
    if (ratio != 0 && ratio != 10000)
        g.text1 = S("自付") + gzPercentText(ratio) + u'%';
    g.selfPayTotal = gzFmt(selfPayTotal);
    Money personal = selfPaid;
    // For these classes the settlement states the personal payment itself, so the split computed
    // from the lines is cleared together with its caption. This has to happen before the columns
    // are turned into text.
    if (feeClass == 3 || feeClassName == u"番禺医保" || feeClassName == u"广铁医保" || feeClassName == u"番禺居民医保") {
        col[13] = col[14] = col[15] = Money();
        g.text1.clear();
        personal = settlement.empty() ? Money() : settlement.first().money(u"ZFJE00");
    }
    g.total = gzFmt(personal);
    // The personal payment is rounded before it is subtracted, so the difference is taken from the
    // figure that is printed and not from a hidden fraction.
    g.difference = gzFmt(selfPayTotal - personal.rounded(2));
    g.text3 = gzCapitals(selfPayTotal.rounded(2));
    // Column 6 also carries the amounts of 7 and 8, and column 5 those of 17 and 18. The four
    // source columns keep their own values, so the printed columns do not add up to the total.
    col[6] += col[7] + col[8];
    col[5] += col[17] + col[18];
    // The working array counts from 1 like the printed columns, while the record's array counts
    // from 0.
    for (size_t i = 1; i <= 18; ++i)
        g.columns[i - 1] = gzColumn(col[i]);
    g.paidAmount = bankCard.isZero() ? QString() : S("(其中银行卡") + gzFmt(bankCard) + u')';
}

// The load by invoice alone applies no ratio: every line goes in at its full amount, the personal
// payment equals the total and the difference is 0.00. Columns are assigned by rank here, not by
// the items' own numbers.
void GuangzhouInvoiceData::LoadGuangzhouInvoiceDataById(qint64 invoiceId)
{
    GuangzhouReceipt& g = gRatioInv();
    g = GuangzhouReceipt{};
    g.ratioLabel = S("自付比例:");
    std::array<Money, 19> col{};
    fillInvoiceColumns(true);
    const db::ResultSet s = m_db.query(S("SELECT BRID00, JZDH00 FROM SF_JZB000 WHERE PJH000 = "
                                         "(SELECT FZPJH0 FROM SF_PJSYQK WHERE PJH000 = :pjh)"),
                                       {{S("pjh"), invoiceId}});
    // An invoice that belongs to no settlement has no payments to look up, so the bank-card text
    // stays empty.
    const Money bankCard =
        s.empty() ? Money() : bankCardAmount(s.first().integer(u"BRID00"), s.first().integer(u"JZDH00"));
    const db::ResultSet q = m_db.query(S("SELECT PJXH00, DYRQ00, XM0000, CZYXM0 FROM SF_PJSYQK WHERE PJH000 = :pjh"),
                                       {{S("pjh"), invoiceId}});
    if (!q.empty()) {
        g.serialNo = q.first().str(u"PJXH00").trimmed();
        g.date = q.first().str(u"DYRQ00");
        g.patientLine = q.first().str(u"XM0000");
        g.operatorName = q.first().str(u"CZYXM0");
    }
    Money total;
    const db::ResultSet rows = m_db.query(S("SELECT ZFBL00, XMBH00, SUM(XMJE00) AS XMJE00, XMMC00 FROM SF_PJSYMX "
                                            "WHERE PJH000 = :pjh GROUP BY ZFBL00, XMBH00, XMMC00 ORDER BY XMBH00"),
                                          {{S("pjh"), invoiceId}});
    for (const db::Row& r : rows) {
        const Money amount = r.money(u"XMJE00");
        total += amount;
        const int n = FindInvoiceItemColumn(r.integer(u"XMBH00"));
        if (n >= 1 && n <= 18)
            col[size_t(n)] += amount;
    }
    g.selfPayTotal = gzFmt(total);
    g.total = gzFmt(total);
    g.difference = gzFmt(Money());
    g.text3 = gzCapitals(total.rounded(2));
    col[6] += col[7] + col[8];
    col[5] += col[17] + col[18];
    for (size_t i = 1; i <= 18; ++i)
        g.columns[i - 1] = gzColumn(col[i]);
    g.paidAmount = bankCard.isZero() ? QString() : S(" (其中银行卡") + gzFmt(bankCard) + u')';
}

// Clears the new-invoice record; the receipt record with the ratio is left as it is.
void GuangzhouInvoiceData::ClearRatioInvoiceFields() { gInv() = GuangzhouNewInvoice{}; }

// Fills the new invoice from the invoice's own detail lines. Of the receipt record it sets just
// selfPayRatio and paidAmount, so the other fields there keep what an earlier load put in.
void GuangzhouInvoiceData::LoadGuangzhouNewInvoiceData(qint64 invoiceId)
{
    ClearRatioInvoiceFields();
    GuangzhouNewInvoice& v = gInv();
    gRatioInv().selfPayRatio = 10000;
    fillAccountColumns();
    const db::ResultSet s = m_db.query(S("SELECT BRID00, JZDH00 FROM SF_JZB000 WHERE PJH000 = "
                                         "(SELECT FZPJH0 FROM SF_PJSYQK WHERE PJH000 = :pjh)"),
                                       {{S("pjh"), invoiceId}});
    const Money bankCard =
        s.empty() ? Money() : bankCardAmount(s.first().integer(u"BRID00"), s.first().integer(u"JZDH00"));
    const db::ResultSet q = m_db.query(S("SELECT PJXH00, DYRQ00, XM0000, CZY000 FROM SF_PJSYQK WHERE PJH000 = :pjh"),
                                       {{S("pjh"), invoiceId}});
    if (!q.empty()) {
        v.serialNo = q.first().str(u"PJXH00").trimmed();
        v.date = q.first().str(u"DYRQ00");
        v.patientName = q.first().str(u"XM0000");
        v.cashierBadgeNo = q.first().str(u"CZY000");
    }
    Money cash, self, billed, drugs, items;
    std::array<Money, 35> lines{};
    const db::ResultSet rows = m_db.query(
        S("SELECT a.ZFBL00, b.GZFPID, a.XMMC00, SUM(a.XMJE00) AS XMJE00, SUM(COALESCE(a.QZFJE0, 0)) AS QZFJE0 "
          "FROM SF_PJSYMX a JOIN BM_FPXM00 b ON b.FPXMID = a.XMBH00 WHERE a.PJH000 = :pjh "
          "GROUP BY a.ZFBL00, b.GZFPID, a.XMMC00 ORDER BY b.GZFPID, a.XMMC00"),
        {{S("pjh"), invoiceId}});
    // A line of 100.00 at ratio 0.2 adds 100 to cash, 20 to self and 80 to billed, so cash is the
    // full amount and self plus billed gives it back. The own share of 20 is also booked under
    // drugs or items.
    for (const db::Row& r : rows) {
        const Money amount = r.money(u"XMJE00");
        const qint64 ratio = gzRatioOf(r, u"ZFBL00");
        cash += amount;
        const Money own = amount.timesRatio(ratio);
        self += own;
        billed += amount - own;
        const int line = FindAccountItemColumn(r.integer(u"GZFPID"));
        // An item tied to none of the four account items returns 0; it counts in the totals but
        // appears in no fee line.
        if (line >= 31)
            lines[size_t(line)] += amount;
        v.itemTotal += amount;
        (gzIsDrug(r.str(u"XMMC00")) ? drugs : items) += own;
    }
    v.selfPaid = gzFmt(self);
    v.billedAmount = gzFmt(billed);
    v.cashPaid = gzFmt(cash);
    v.medicineFee = gzFmt(lines[31]);
    v.consultFee = gzFmt(lines[32]);
    v.treatmentFee = gzFmt(lines[33]);
    v.otherFee = gzFmt(lines[34]);
    v.selfPayDrugs = gzFmt(drugs);
    v.selfPayItems = gzFmt(items);
    v.selfPayTotal = gzFmt(drugs + items);
    // The printed ratio is weighted over the whole invoice: 20 of 100 prints as 0.20. A zero
    // total, as when the lines cancel out, is caught first because it would be the divisor.
    v.selfPayRatioText = v.itemTotal.isZero()
                             ? S("自付比率(0)")
                             : S("自付比率(") +
                                   QString::number((drugs + items).toDouble() / v.itemTotal.toDouble(), 'f', 2) + u')';
    // The bank-card text goes into the receipt record, since that is where GuangzhouTemplateMemos
    // picks it up for a merged invoice.
    gRatioInv().paidAmount = bankCard.isZero() ? QString() : S(" (其中银行卡") + gzFmt(bankCard) + u')';
    v.amountInWords = gzCapitals(cash.rounded(2));
    v.settlementNo = QString::number(invoiceId);
}

// Takes the heading and the four fees from a prepared view row and computes just the self-pay
// figures from the detail lines. When the view has no row the heading fields stay empty and the
// loader still fills the sums.
void GuangzhouInvoiceData::LoadGuangzhouNewInvoiceView(const QString& settlementText, const QString& invoiceText,
                                                       const QString& patientText, const QString& reprintText,
                                                       const QString& serialText)
{
    // The callers pass the record's own fields; they are kept before the record is cleared.
    const QString settlementNo = settlementText, invoiceId = invoiceText, patientId = patientText;
    const QString reprintFlag = reprintText, serial = serialText;
    ClearRatioInvoiceFields();
    GuangzhouNewInvoice& v = gInv();
    const qint64 jz = common::SafeStrToId(settlementNo);
    const db::ResultSet rows = m_db.query(S("SELECT * FROM VW_SF_FP0000_GZ WHERE JZDH00 = :jz AND PJH000 = :pjh"),
                                          {{S("jz"), jz}, {S("pjh"), common::SafeStrToId(invoiceId)}});
    if (!rows.empty()) {
        const db::Row& r = rows.first();
        v.patientName = r.str(u"BRXM00");
        const QString publicFee = r.str(u"BRGFZH").trimmed();
        if (!publicFee.isEmpty() && publicFee != u"0")
            v.patientName += S("    (公费证号:") + r.str(u"BRGFZH") + u')';
        v.patientId = r.str(u"BRID00");
        v.recordNo = r.str(u"BRBLH0");
        v.invoiceNo = r.str(u"PJH000");
        v.settlementNo = r.str(u"JZDH00");
        // A first print takes the serial stored in the view; a reprint shows the serial handed in
        // by the caller.
        v.serialNo = reprintFlag == u"N" ? r.str(u"FPBH00") : serial;
        v.date = r.str(u"FPDYRQ");
        v.cashierBadgeNo = r.str(u"XKH000");
        v.cashierName = r.str(u"CZYXM0");
        v.medicineFee = gzFmt(r.money(u"YYF000"));
        v.consultFee = gzFmt(r.money(u"ZCF000"));
        v.treatmentFee = gzFmt(r.money(u"ZLF000"));
        v.otherFee = gzFmt(r.money(u"QTF000"));
        v.cashPaid = gzFmt(r.money(u"XJFKJE"));
        v.billedAmount = gzFmt(r.money(u"JZJE00"));
        v.selfPaid = gzFmt(r.money(u"ZFJE00"));
        v.payCategoryName = r.str(u"JFLBMC");
        v.payMethod = r.str(u"FKFS00");
    }
    v.selfPayDrugs = v.selfPayItems = S("0.00");
    // This is a bare amount without caption, because the template texts parse it to see whether it
    // is zero and add the caption themselves.
    v.paidAmount = gzFmt(bankCardAmount(common::SafeStrToId(patientId), jz));
    Money drugs, items;
    const db::ResultSet lines = m_db.query(
        S("SELECT ZFBL00, XMBH00, SUM(COALESCE(XMJE00, 0)) AS XMJE00, SUM(COALESCE(QZFJE0, 0)) AS QZFJE0, XMMC00 "
          "FROM SF_PJSYMX WHERE PJH000 = :pjh GROUP BY ZFBL00, XMBH00, XMMC00 ORDER BY XMBH00"),
        {{S("pjh"), common::SafeStrToId(invoiceId)}});
    for (const db::Row& r : lines) {
        const Money amount = r.money(u"XMJE00");
        v.itemTotal += amount;
        (gzIsDrug(r.str(u"XMMC00")) ? drugs : items) += amount.timesRatio(gzRatioOf(r, u"ZFBL00"));
    }
    v.selfPayDrugs = gzFmt(drugs);
    v.selfPayItems = gzFmt(items);
    v.selfPayTotal = gzFmt(drugs + items);
    v.selfPayRatioText = v.itemTotal.isZero()
                             ? S("自付比率(0)")
                             : S("自付比率(") +
                                   QString::number((drugs + items).toDouble() / v.itemTotal.toDouble(), 'f', 2) + u')';
}

// The printer tells these texts apart by position alone, so the order is part of the interface.
// Indexes 5 to 22 are the eighteen fee columns; a field inserted elsewhere would shift everything
// behind it.
std::array<QString, 31> PrintMzfpTexts(const GuangzhouReceipt& r, bool direct)
{
    std::array<QString, 31> t;
    t[0] = r.text1;
    t[1] = r.text2;
    t[2] = r.serialNo + r.remark;
    t[3] = r.patientLine;
    t[4] = r.insuranceName;
    for (size_t i = 0; i < 18; ++i)
        t[5 + i] = r.columns[i];
    t[23] = r.date;
    t[24] = r.text3;
    // The bank-card text follows the amount directly with no separator of its own.
    t[25] = (direct ? S("   ") : QString()) + r.total + r.paidAmount;
    t[26] = r.publicFeeNo;
    t[27] = r.operatorName;
    t[28] = r.summary;
    t[29] = r.selfPayTotal;
    t[30] = r.difference;
    return t;
}

// Builds the template's texts by memo name. The shared ones come first, then the branch for the
// invoice's own record or for a merged one, and last the self-pay lines, which are blank when
// their amount is zero. Memo names differ in case, and the map keeps them apart by it.
QMap<QString, QString> GuangzhouTemplateMemos(const GuangzhouNewInvoice& inv, const GuangzhouReceipt& receipt,
                                              const QString& source, int copyCount, const QString& settlementText)
{
    QMap<QString, QString> m;
    const auto nonZero = [](const QString& text) { return !gzMoneyText(text).isZero(); };
    const bool merged = source != u"N";
    // The date is read as yyyyMMdd, so 20240315 gives 2024, 03 and 15; a shorter text leaves the
    // later parts empty.
    const auto dateParts = [&] {
        m[S("M_YEAR")] = inv.date.mid(0, 4);
        m[S("M_MONTH")] = inv.date.mid(4, 2);
        m[S("M_DAY")] = inv.date.mid(6, 2);
    };
    const auto feeLines = [&] {
        m[S("M_YYF000")] = inv.medicineFee;
        m[S("M_ZCF000")] = inv.consultFee;
        m[S("M_ZLF000")] = inv.treatmentFee;
        m[S("M_QTF000")] = inv.otherFee;
    };
    m[S("M_BRXM00")] = inv.patientName;
    m[S("M_FPBH00")] = S("NO:") + inv.serialNo;
    m[S("M_YBJZ00")] = inv.billedAmount;
    feeLines();
    if (!merged) {
        dateParts();
        m[S("M_GRJF00")] = inv.selfPaid;
        // A single copy derives both figure and capitals from the cash amount. Copies of a split
        // take the two amount fields of the record instead, and those must already be filled for
        // the copy at hand.
        if (copyCount <= 1) {
            m[S("M_JEXX00")] = inv.cashPaid;
            m[S("M_JEDX00")] = gzCapitals(gzMoneyText(inv.cashPaid));
        } else {
            m[S("M_JEDX00")] = inv.amountInWords;
            m[S("M_JEXX00")] = inv.amountText;
        }
        m[S("M_YHKJS")] = nonZero(inv.paidAmount) ? S("其中银行卡: ") + inv.paidAmount : QString();
    } else {
        m[S("M_FPH000")] = settlementText;
        // A merged invoice names no single date or payment kind, and the keys are still set, to an
        // empty text.
        m[S("M_YEAR")] = m[S("M_MONTH")] = m[S("M_DAY")] = m[S("M_JSFS00")] = QString();
        m[S("M_SFYKH0")] = inv.cashierBadgeNo;
        // The bank-card text comes from the receipt record, so that record must belong to the same
        // invoice.
        m[S("M_GRJF00")] = inv.selfPaid + u' ' + receipt.paidAmount;
        m[S("M_YBZHYE")] = m[S("M_XSBFB0")] = m[S("M_YHKJS")] = QString();
        m[S("M_jzkh00")] = inv.recordNo;
        m[S("M_JEDX00")] = gzCapitals(gzMoneyText(inv.cashPaid));
        m[S("M_JEXX00")] = inv.cashPaid;
    }
    m[S("M_ZFYJE0")] = nonZero(inv.selfPayDrugs) ? S("其中自费药: ") + inv.selfPayDrugs : QString();
    m[S("M_zfxmje")] = nonZero(inv.selfPayItems) ? S("其中自费项目: ") + inv.selfPayItems : QString();
    m[S("M_zfblje")] = nonZero(inv.selfPayTotal) ? inv.selfPayRatioText + u' ' + inv.selfPayTotal : QString();
    return m;
}

} // namespace his::invoice
