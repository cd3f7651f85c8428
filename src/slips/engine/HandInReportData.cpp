/*
 * Reads the database rows of one cashier hand-in sheet and turns them into the figures and texts
 * that hand-in reports print. The sheet number is bound into each query, and no state is kept
 * between calls, so the functions depend on no call order. The period texts share helpers that
 * find the sheet's end, its cashier, the previous sheet and the first payment. Both totals queries
 * feed one row mapper through common column aliases. The income grid is first summed from payments
 * and then turned into named label texts by a function that needs no database.
 */
#include "slips/engine/HandInReportData.h"

#include "common/engine/MoneyConversions.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "server/tables/PaymentModes.h"

#include <cmath>

namespace his::slips {

namespace {

// The name here must match the :jk placeholder; queries that use another placeholder or more
// values build their own list.
db::Params sheetParam(qint64 sheet) { return {{S("jk"), sheet}}; }

// The end is date, blank and time joined as text. Such texts are compared by MAX and MIN, which
// follows real time only while the stored parts have a fixed width with the larger units first.
struct SheetEnd {
    QString end;
    QString cashier;
};

// The sheet's own hand-in time and its cashier.
SheetEnd sheetEnd(db::Connection& db, qint64 sheet)
{
    // An aggregate without GROUP BY gives one row even for an unknown sheet. COALESCE keeps a
    // missing date or time from wiping out the other part; with both missing the joined text is a
    // single blank, not an empty one.
    const db::ResultSet r = db.query(S("SELECT MAX(COALESCE(JKRQ00, '') || ' ' || COALESCE(JKSJ00, '')) AS JSSJ, MAX(SFY000) AS SFY000 "
                                       "FROM BM_JKB000 WHERE JKDH00 = :jk"),
                                     sheetParam(sheet));
    if (r.empty())
        return {};
    return {r.first().str(u"JSSJ"), r.first().str(u"SFY000")};
}

// Gives the start of a period when the cashier has no earlier sheet. The minimum is taken over
// date and time joined, not over each alone, so both parts come from the same payment.
QString firstPayment(db::Connection& db, qint64 sheet)
{
    return db.queryValue(S("SELECT MIN(COALESCE(JFRQ00, '') || ' ' || COALESCE(JFSJ00, '')) FROM SF_BRJFB0 WHERE JKBID0 = :jk"),
                         sheetParam(sheet))
        .toString();
}

// The latest earlier sheet of the cashier: kind "0" only, or kinds "0" and "9" with a receipt book.
QString previousSheetTime(db::Connection& db, qint64 sheet, const QString& cashier, bool withBookedNine)
{
    // Only these constant fragments are joined into the SQL; the sheet and the cashier stay bound.
    const QString kinds = withBookedNine ? S("MZBZ00 IN ('0', '9') AND PJH000 <> 0") : S("MZBZ00 = '0'");
    // Earlier means a lower sheet number, not an earlier time; MAX then picks the latest hand-in
    // time among those sheets. Trimming matters because a sheet without date and time yields a
    // single blank, which the callers' isEmpty test would otherwise take for a start.
    return db
        .queryValue(S("SELECT MAX(COALESCE(JKRQ00, '') || ' ' || COALESCE(JKSJ00, '')) FROM BM_JKB000 WHERE ") + kinds
                        + S(" AND JKDH00 < :jk AND SFY000 = :sfy"),
                    {{S("jk"), sheet}, {S("sfy"), cashier}})
        .toString()
        .trimmed();
}

// From the cashier's previous sheet (his first payment on this one when there is none) to this sheet's end.
QString periodSincePreviousSheet(db::Connection& db, qint64 sheet, bool withBookedNine, const QString& separator)
{
    // One read supplies both the end of the period and the cashier by whom the previous sheet is
    // looked up, so it has to come first.
    const SheetEnd e = sheetEnd(db, sheet);
    QString start = previousSheetTime(db, sheet, e.cashier, withBookedNine);
    if (start.isEmpty())
        start = firstPayment(db, sheet);
    // The callers pass the separator because their texts differ: one has a blank after "至", the
    // other has none.
    return start + separator + e.end;
}

// The sign is taken off before grouping, as it would count as a digit: "-123456.00" would become
// "-,123,456.00" instead of "-123,456.00".
QString grouped(Money amount)
{
    // Two decimals are requested so that there is a point to count back from.
    QString digits = amount.toString(2);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    qsizetype point = digits.indexOf(u'.');
    // Inserting from right to left keeps the remaining positions valid. For "1234567.00" the point
    // is at 7, so commas go in at 4 and 1, giving "1,234,567.00"; for "123456.00" the loop stops
    // at 0 and adds no leading comma.
    for (qsizetype i = point - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? S("-") + digits : digits;
}

} // namespace

// The integer conversion is tried first so that long numbers do not lose digits in a double. Text
// that neither conversion accepts, including blank text, gives nothing.
std::optional<qint64> HandInSheetNo(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    // A sheet number written as a floating-point number ("501.0") is the same sheet.
    const double d = text.trimmed().toDouble(&ok);
    // "501.5" is refused because cutting it to 501 changes the value. The limit of 1e15 stays
    // within the range where a double holds whole numbers exactly.
    if (!ok || d != double(qint64(d)) || std::abs(d) > 1e15)
        return std::nullopt;
    return qint64(d);
}

QString AmountText(Money amount, AmountMask mask) { return mask == AmountMask::Grouped ? grouped(amount) : amount.toString(2); }

QString AmountInWords(Money amount, AmountMask mask)
{
    // When the amount cannot be put into words, the overflow text takes their place, while the
    // digits in brackets still show the amount. With grouping, 1234.5 ends in "(￥1,234.50)".
    return common::MoneyToChinese(amount).value_or(S(common::MoneyOverflowText)) + S("(￥") + AmountText(amount, mask) + S(")");
}

std::pair<QString, QString> HandInPaymentBounds(db::Connection& db, qint64 sheet)
{
    // Both ends come from one query, so they describe the same set of payments.
    const db::ResultSet r =
        db.query(S("SELECT MIN(COALESCE(JFRQ00, '') || ' ' || COALESCE(JFSJ00, '')) AS KSSJ, "
                   "MAX(COALESCE(JFRQ00, '') || ' ' || COALESCE(JFSJ00, '')) AS JSSJ FROM SF_BRJFB0 WHERE JKBID0 = :jk"),
                 sheetParam(sheet));
    if (r.empty())
        return {};
    return {r.first().str(u"KSSJ"), r.first().str(u"JSSJ")};
}

QString HandInPaymentSpan(db::Connection& db, qint64 sheet)
{
    const auto [start, end] = HandInPaymentBounds(db, sheet);
    return start + S("至") + end;
}

QString GetHandInPeriodText(db::Connection& db, qint64 sheet)
{
    // False limits the previous sheet to kind "0"; HandInPeriodSincePrevious passes true and may
    // therefore find a later start for the same sheet.
    return periodSincePreviousSheet(db, sheet, false, S("至"));
}

QString HandInPeriodSincePrevious(db::Connection& db, qint64 sheet)
{
    return periodSincePreviousSheet(db, sheet, true, S("至 "));
}

QString VoidedListPeriod(db::Connection& db, qint64 sheet)
{
    const SheetEnd e = sheetEnd(db, sheet);
    QString start = previousSheetTime(db, sheet, e.cashier, true);
    // The fallback differs from periodSincePreviousSheet: the sheet's own end is used rather than
    // its first payment, so a first sheet shows the same time on both sides.
    if (start.isEmpty())
        start = e.end;
    return S("交款日期:") + start + S("至 ") + e.end;
}

// The trimmed number is for callers; previousSheetTime compares with the cashier text as stored.
QString HandInCashierNo(db::Connection& db, qint64 sheet) { return sheetEnd(db, sheet).cashier.trimmed(); }

db::ResultSet HandInSheetLines(db::Connection& db, qint64 sheet, bool ordered)
{
    // Name order comes from the dialect's GBK sorting, with the receipt kind number deciding
    // between equal names. Without it the number alone sets the order.
    return db.query(S("SELECT * FROM VW_SF_JKB000 WHERE JKDH00 = :jk ORDER BY ")
                        + (ordered ? db.dialect().gbkOrder(S("PJMC00")) + S(", PJBH00") : S("PJBH00")),
                    sheetParam(sheet));
}

namespace {

// Both callers must select every alias read here. They use aggregates without GROUP BY, so there
// is a first row even when no line matches.
HandInTotals totalsOf(const db::ResultSet& r)
{
    HandInTotals t;
    const db::Row& row = r.first();
    // The line count tells a sheet without lines from one whose sums are all zero.
    t.any = row.integer(u"N") > 0;
    t.received = row.money(u"HJ");
    t.receivedAlt = row.money(u"HJ2");
    t.cash = row.money(u"XJ");
    t.transfer = row.money(u"ZZ");
    t.card = row.money(u"YHK");
    t.account = row.money(u"JZJE");
    t.receivedAccount = row.money(u"SKJZ");
    t.other = row.money(u"GFJE");
    t.insurance = row.money(u"YB");
    t.voidedCount = row.integer(u"ZFH");
    t.voidedAmount = row.money(u"ZFJE");
    t.refundCount = row.integer(u"HSH");
    t.refundCash = row.money(u"HSJE");
    t.dueCash = row.money(u"JKE");
    t.refundCard = row.money(u"HSYHK0");
    t.wallet = row.money(u"DZQB");
    t.refundSubtotal = row.money(u"TKXJ");
    t.dueCard = row.money(u"YJYHK");
    t.refundAccount = row.money(u"TKJZJE");
    return t;
}

} // namespace

HandInTotals HandInSheetTotals(db::Connection& db, qint64 sheet)
{
    // HJ and HJ2 sum two separate columns, PJHJJE and PJHJ00, so received and receivedAlt may
    // differ.
    return totalsOf(db.query(
        S("SELECT COUNT(*) AS N, SUM(PJHJJE) AS HJ, SUM(PJHJ00) AS HJ2, SUM(XJJE00) AS XJ, SUM(ZZJE00) AS ZZ, SUM(YHKJE0) AS YHK, "
          "SUM(JZJE00) AS JZJE, SUM(SKJZJE) AS SKJZ, SUM(GFJE00) AS GFJE, SUM(YBZF00) AS YB, SUM(PJZFH0) AS ZFH, "
          "SUM(PJZFJE) AS ZFJE, SUM(HSZFH0) AS HSH, SUM(HSZFJE) AS HSJE, SUM(JKJE00) AS JKE, SUM(HSYHK0) AS HSYHK0, "
          "SUM(DZQBJE) AS DZQB, SUM(TKXJ00) AS TKXJ, SUM(YJYKH0) AS YJYHK, SUM(TKJZJE) AS TKJZJE "
          "FROM VW_SF_JKB000 WHERE JKDH00 = :jk"),
        sheetParam(sheet)));
}

db::ResultSet LowIncomeBatchLines(db::Connection& db, qint64 batch)
{
    // The NULL columns keep the names that HandInSheetLines-style readers expect where this view
    // supplies no figure. The batch number is matched against JKDH00.
    return db.query(S("SELECT JKDH00, PJMC00, NULL AS PJQYH0, PJHJJE, XJJE00, ZZJE00, YHKJE0, JZJE00, GFJE00, NULL AS DZQBJE, "
                      "YBZF00, PJZFH0, PJZFJE, HSZFH0, HSZFJE, NULL AS HSYHK0, JKJE00 FROM VW_SF_SFYJKB WHERE JKDH00 = :pc ORDER BY ")
                        + db.dialect().gbkOrder(S("PJMC00")),
                    {{S("pc"), batch}});
}

HandInTotals LowIncomeBatchTotals(db::Connection& db, qint64 batch)
{
    // Constant zeros fill the aliases that totalsOf reads but this query has no figure for. HJ2
    // repeats PJHJJE, so received and receivedAlt are equal here.
    return totalsOf(db.query(
        S("SELECT COUNT(*) AS N, SUM(PJHJJE) AS HJ, SUM(PJHJJE) AS HJ2, SUM(XJJE00) AS XJ, SUM(ZZJE00) AS ZZ, SUM(YHKJE0) AS YHK, "
          "SUM(JZJE00) AS JZJE, 0 AS SKJZ, SUM(GFJE00) AS GFJE, SUM(YBZF00) AS YB, SUM(PJZFH0) AS ZFH, SUM(PJZFJE) AS ZFJE, "
          "SUM(HSZFH0) AS HSH, SUM(HSZFJE) AS HSJE, SUM(JKJE00) AS JKE, 0 AS HSYHK0, 0 AS DZQB, 0 AS TKXJ, 0 AS YJYHK, "
          "0 AS TKJZJE FROM VW_SF_SFYJKB WHERE JKDH00 = :pc"),
        {{S("pc"), batch}}));
}

VoidedReceiptTexts HandInVoidedReceipts(db::Connection& db, qint64 sheet, VoidedListing listing)
{
    VoidedReceiptTexts t;
    const bool asTaken = listing == VoidedListing::AsTaken;
    // Outside AsTaken the sum is negated: cash 20 and transfer 5 give -25, while AsTaken gives 25.
    // NonNegativeCash tests the cash alone, and missing cash counts as 0 and stays in the list.
    const db::ResultSet rows = db.query(
        S("SELECT PLBH00, PJXH00, ") + (asTaken ? QString() : S("-"))
            + S("(COALESCE(XJJE00, 0) + COALESCE(ZZJE00, 0)) AS JE0000 FROM SF_PJSYQK WHERE PJZT00 = '1' AND JKDID0 = :jk")
            + (listing == VoidedListing::NonNegativeCash ? S(" AND COALESCE(XJJE00, 0) >= 0") : QString()) + S(" ORDER BY PJH000"),
        sheetParam(sheet));
    for (const db::Row& r : rows) {
        QString serial = r.str(u"PJXH00");
        // The loop removes all leading minus signs, so "--12" becomes "12"; AsTaken keeps the
        // serial as stored.
        while (!asTaken && serial.startsWith(u'-'))
            serial.remove(0, 1);
        const QString entry = S("票据序号:") + serial.trimmed() + S("(") + r.money(u"JE0000").plainText() + S("元);");
        const QString kind = r.str(u"PLBH00").trimmed();
        // Receipts of class "0" and "1" go to separate texts, and other classes appear in neither.
        // Entries need no separator, since each ends in ";".
        if (kind == u"0")
            t.registration = t.registration.trimmed() + entry;
        else if (kind == u"1")
            t.invoice = t.invoice.trimmed() + entry;
    }
    return t;
}

QString HandInCategoryNote(db::Connection& db, qint64 sheet)
{
    struct Label {
        const char* code;
        const char* people;
        const char* amount;
    };
    // A category code not in this table adds nothing to the note. Code "2" with 3 visits and 120.5
    // gives "医保病人次:3人/次 实收金额:120.50元;".
    static const Label labels[] = {{"1", "公医病人次:", " 记账金额:"},
                                   {"2", "医保病人次:", " 实收金额:"},
                                   {"3", "低保病人次:", " 实收金额:"},
                                   {"4", "特殊医保病人次:", " 记账金额:"}};
    QString note;
    for (const db::Row& r :
         db.query(S("SELECT BRLB00, BRRC00, JE0000 FROM VW_SF_JKBBBZ WHERE JKBID0 = :jk ORDER BY BRLB00"), sheetParam(sheet))) {
        const QString code = r.str(u"BRLB00").trimmed();
        for (const Label& l : labels)
            if (code == QLatin1String(l.code))
                note = note.trimmed() + S(l.people) + r.str(u"BRRC00").trimmed() + S("人/次") + S(l.amount)
                       + AmountText(r.money(u"JE0000"), AmountMask::Plain) + S("元;");
    }
    return note;
}

QString HandInInvoiceRange(db::Connection& db, qint64 sheet)
{
    // This check comes first, so the procedure does not run for a sheet whose kind is "1".
    if (db.queryValue(S("SELECT COUNT(*) FROM BM_JKB000 WHERE TRIM(PJBH00) = '1' AND JKDH00 = :jk"), sheetParam(sheet)).toInt() > 0)
        return {};
    db::StoredProc f(db, S("SF_SF_GETJKDYPJXH"));
    f.set(S("AD_JKDH00"), sheet);
    f.set(S("AD_LX0000"), 2);
    f.execProc();
    // The result is readable only after execProc, and the heading is added only to a range that is
    // not blank.
    const QString range = f.str(S("RESULT")).trimmed();
    return range.isEmpty() ? QString() : S("发票起止号：") + range;
}

QString HandInTakenBackLine(db::Connection& db, qint64 sheet)
{
    const db::Row r = db.query(S("SELECT COUNT(*) AS NUM, COALESCE(SUM(XJJE00), 0) AS AMOUNT FROM SF_PJSYQK "
                                 "WHERE JKDID0 = :jk AND PJZT00 = '1'"),
                               sheetParam(sheet))
                          .first();
    // The test is on the count, not the amount, so receipts that add up to zero still print a
    // line.
    if (r.integer(u"NUM") == 0)
        return {};
    return S("回收的挂号单票据总额:") + r.money(u"AMOUNT").plainText() + S("元,票据数:") + QString::number(r.integer(u"NUM"));
}

std::vector<HandInItem> HandInIncomeItems(db::Connection& db, qint64 sheet)
{
    std::vector<HandInItem> items;
    // Only items marked "0" are taken. The query sets no order, so callers must not rely on one.
    for (const db::Row& r :
         db.query(S("SELECT XMMC00, XMJE00 FROM BM_JKMXB0 WHERE JKDH00 = :jk AND BZ0000 = '0'"), sheetParam(sheet)))
        items.push_back({r.str(u"XMMC00").trimmed(), r.money(u"XMJE00")});
    return items;
}

// SQL sums the payments per account class, mode and refund mark, and the loop adds these subtotals
// to the grid cells. Amounts are added with the sign they are stored with, and the nets are plain
// sums: 100 taken and -30 refunded leave 70.
HandInGrid HandInIncomeGrid(db::Connection& db, qint64 sheet, bool byReceiptClass)
{
    HandInGrid g;
    // The left join keeps payments without a receipt row; their cash refunds then fall under the
    // other refunds. It relies on at most one receipt row per PJH000, as a second would count the
    // payment twice.
    const QString sql =
        byReceiptClass
            ? S("SELECT a.JFLBID, a.ZFFS00, a.JFBZ00, b.PLBH00, SUM(a.JFJE00) AS JFJE00 FROM SF_BRJFB0 a "
                "LEFT JOIN SF_PJSYQK b ON b.PJH000 = a.PJH000 WHERE a.JKBID0 = :jk GROUP BY a.JFLBID, a.ZFFS00, a.JFBZ00, b.PLBH00")
            : S("SELECT JFLBID, ZFFS00, JFBZ00, SUM(JFJE00) AS JFJE00 FROM SF_BRJFB0 WHERE JKBID0 = :jk "
                "GROUP BY JFLBID, ZFFS00, JFBZ00");
    for (const db::Row& r : db.query(sql, sheetParam(sheet))) {
        const qint64 account = r.integer(u"JFLBID");
        const qint64 mode = r.integer(u"ZFFS00");
        // This filter stands before the card branch, so card takings of other account classes are
        // left out as well.
        if (account != 0 && account != 1)
            continue;
        // Bank cards must be picked out before the mode range check below, which would drop them.
        if (tables::PayMode::category(int(mode)) == tables::PayMode::Category::BankCard) {
            g.card += r.money(u"JFJE00");
            continue;
        }
        if (mode < 1 || mode > 4)
            continue;
        // The order is turned round: account class 1 fills row 0 and class 0 fills row 1.
        HandInGrid::Row& row = g.rows[account == 1 ? 0 : 1];
        // Any mark other than "0" makes the payment a refund, a blank one included.
        const bool refund = r.str(u"JFBZ00").trimmed() != u"0";
        const Money amount = r.money(u"JFJE00");
        // byReceiptClass is tested first because PLBH00 is selected only by the query with the
        // join.
        if (mode == 1 && refund) {
            (byReceiptClass && r.str(u"PLBH00").trimmed() == u"0" ? row.cashBackRegistration : row.cashBackOther) += amount;
            row.cashBackSeen = true;
        } else if (mode == 1) {
            row.cashIn += amount;
            row.cashInSeen = true;
        } else if (refund) {
            row.transferBack += amount;
            row.transferBackSeen = true;
        } else {
            row.transferIn += amount;
            row.transferInSeen = true;
        }
    }
    return g;
}

// There are three layouts for cash refunds: blankZeros merges them into one cell,
// registrationColumn splits them over two, and otherwise they are merged while the registration
// cell is set to empty text. blankZeros wins when both flags are set.
std::map<QString, QString> HandInGridLabels(const HandInGrid& grid, bool registrationColumn, bool blankZeros)
{
    struct Names {
        const char *cashIn, *transferIn, *cashBack, *transferBack, *registrationBack, *cashNet, *transferNet;
    };
    // The index matches the grid's row index. The prefixes do not follow one pattern, so each key
    // is written out and must match its label exactly.
    static const Names names[2] = {{"qbXJ_YS", "qbZZ_YS", "qrXJ_YT", "qrZZ_YT", "qrXJ_YT01", "qbXJ_YH", "qrZZ_YH"},
                                   {"qbXJ_XS", "qbZZ_XS", "qrXJ_XT", "qrZZ_XT", "qrXJ_XT01", "qrXJ_XH", "qrZZ_XH"}};
    // A receipt or refund cell starts at "0" and shows the amount once a row adds to it.
    const auto cell = [](bool seen, Money amount) { return seen ? amount.toString(2) : S("0"); };
    std::map<QString, QString> labels;
    Money cashTotal, transferTotal;
    for (int i = 0; i < 2; ++i) {
        const HandInGrid::Row& r = grid.rows[i];
        const Names& n = names[i];
        labels[S(n.cashIn)] = cell(r.cashInSeen, r.cashIn);
        labels[S(n.transferIn)] = cell(r.transferInSeen, r.transferIn);
        labels[S(n.transferBack)] = cell(r.transferBackSeen, r.transferBack);
        if (blankZeros) {
            // The overlay has no registration column: cash refunds go straight into their cell.
            labels[S(n.cashBack)] = cell(r.cashBackSeen, r.cashBackRegistration + r.cashBackOther);
        } else if (registrationColumn) {
            // These cells skip the seen test, so without refunds they show "0.00" where the others
            // show "0".
            labels[S(n.registrationBack)] = r.cashBackRegistration.toString(2);
            labels[S(n.cashBack)] = r.cashBackOther.toString(2);
        } else {
            labels[S(n.registrationBack)] = QString();
            labels[S(n.cashBack)] = (r.cashBackRegistration + r.cashBackOther).toString(2);
        }
        labels[S(n.cashNet)] = r.cashNet().isZero() ? QString() : r.cashNet().toString(2);
        labels[S(n.transferNet)] = r.transferNet().isZero() ? QString() : r.transferNet().toString(2);
        cashTotal += r.cashNet();
        transferTotal += r.transferNet();
    }
    if (!blankZeros)
        labels[S("LBXJ_XT01")] = registrationColumn ? S("挂号") : QString();
    labels[S("qrlbXJJE00")] = cashTotal.isZero() ? QString() : AmountInWords(cashTotal, AmountMask::Plain);
    labels[S("qrlbZZJE00")] = transferTotal.isZero() ? QString() : AmountInWords(transferTotal, AmountMask::Plain);
    labels[S("qrlbYHKJE00")] = grid.card.isZero() ? QString() : AmountInWords(grid.card, AmountMask::Plain);
    // This runs after all labels are set. Only the text "0" is cleared; a cell whose payments add
    // up to zero reads "0.00" and stays.
    if (blankZeros)
        for (auto& [name, text] : labels)
            if (text.trimmed() == u"0")
                text.clear();
    return labels;
}

db::ResultSet VoidedInvoiceRows(db::Connection& db, qint64 sheet)
{
    // The column order matters, because the total row below is filled by position: three texts,
    // six amounts and four closing columns, thirteen in all.
    db::ResultSet rows = db.query(S("SELECT PLMC00, PJXH00, XM0000, XJJE00, ZZJE00, YHKJE0, TCZFJE, TCJZJE, TCYHK0, DYRQ00, "
                                    "CZYXM0, HSRQ00, HSCZXM FROM VW_SF_ZFFPQD WHERE JKID00 = :jk ORDER BY DYRQ00 DESC NULLS LAST, PJXH00"),
                                  sheetParam(sheet));
    // The last row "合计" sums the six amounts; without voided receipts its sums stay empty.
    std::vector<db::Value> total{S("合计"), QString(), QString()};
    for (const char* column : {"XJJE00", "ZZJE00", "YHKJE0", "TCZFJE", "TCJZJE", "TCYHK0"}) {
        Money sum;
        for (const db::Row& r : rows)
            sum += r.money(QString::fromLatin1(column));
        // The test still sees only the fetched rows, as the total row is appended after the loop.
        total.push_back(rows.empty() ? db::Value() : db::Value(sum));
    }
    for (int i = 0; i < 4; ++i)
        total.push_back(QString());
    rows.append(std::move(total));
    return rows;
}

// The total is printed above the lines it sums, so the lines are collected first and the text is
// put together at the end.
QString AccountDetailText(db::Connection& db, qint64 sheet, const QString& cashierNo, const QString& kind)
{
    // Mode 4 payments marked "1" count as zero. The same expression is used in HAVING, so a group
    // that comes to zero gets no line.
    const QString amount = S("CASE WHEN b.ZFFS00 = 4 AND TRIM(b.JFBZ00) = '1' THEN 0 ELSE b.JFJE00 END");
    bool ok = false;
    const qint64 cashier = cashierNo.trimmed().toLongLong(&ok);
    QStringList lines;
    Money total;
    // A cashier number that is not a whole number skips the query and leaves the heading with a
    // zero total.
    if (ok) {
        // The inner query gives one row per FZPJH0, so several receipts sharing it do not multiply
        // the payments joined to it. Alias c means the receipts inside and SF_JZB000 outside.
        const db::ResultSet rows = db.query(
            S("SELECT b.ZFFS00, d.YBLB00, d.YBMC00, d.PXH000, SUM(") + amount
                + S(") AS JFJE00 FROM (SELECT c.FZPJH0, MAX(c.PLBH00) AS PLBH00 FROM SF_PJSYQK c "
                    "JOIN SF_BRJFB0 e ON c.FZPJH0 = e.PJH000 WHERE e.JKBID0 = :jk GROUP BY c.FZPJH0) a "
                    "JOIN SF_BRJFB0 b ON a.FZPJH0 = b.PJH000 "
                    "JOIN SF_JZB000 c ON b.BRID00 = c.BRID00 AND b.PJH000 = c.PJH000 "
                    "JOIN IC_YBBRLB d ON c.YBLB00 = d.YBLB00 AND c.FBBH00 = d.FBBH00 "
                    "WHERE b.ZFFS00 IN (4, 7) AND d.GYYB00 = :kind AND d.PXH000 <> 0 AND b.JFCZY0 = :czy AND b.JKBID0 = :jk "
                    "GROUP BY b.ZFFS00, d.YBLB00, d.YBMC00, d.PXH000 HAVING SUM(")
                + amount + S(") <> 0 ORDER BY d.PXH000, d.YBLB00, b.ZFFS00"),
            {{S("jk"), sheet}, {S("kind"), kind}, {S("czy"), cashier}});
        // Number 1 belongs to the total line, so the first detail line becomes "2.".
        int position = 1;
        for (const db::Row& r : rows) {
            const Money m = r.money(u"JFJE00");
            total += m;
            // Widths of 3, 18 and 10 line up with the total line, whose "1. " is also three
            // characters.
            lines << common::PadRight(QString::number(++position) + S("."), 3, u' ')
                         + common::PadRight(r.str(u"YBMC00").trimmed() + S(":"), 18, u' ')
                         + common::PadLeft(m.toString(2), 10, u' ');
        }
    }
    // Any kind but "0" gets the insurance heading, while the query uses the kind as passed.
    const QString head = kind == u"0" ? S("公医记账明细(单位:元)") : S("医保记账明细(单位:元)");
    QString text = head + S("\n1. ") + common::PadRight(S("合计:"), 18, u' ') + common::PadLeft(total.toString(2), 10, u' ');
    if (!lines.isEmpty())
        text += S("\n") + lines.join(u'\n');
    return text;
}

db::ResultSet CityPublicMedicalRows(db::Connection& db, qint64 sheet)
{
    // Three columns are renamed, so readers must use the aliases JZJE00, GYZFJE and GYJZJE. The
    // placeholder has its own name here, which is why sheetParam is not used.
    return db.query(S("SELECT YYBH00, SXH000, RQ0000, XM0000, YLZH00, JZDM00, JKDH00, ZYF000, XYF000, ZLF000, JCF000, CWF000, "
                      "HLF000, SSF000, SXF000, GJF000, HYF000, ZCF000, ZD0000, JZHJ00 AS JZJE00, GRZFJE, GFZFJE AS GYZFJE, "
                      "GFJZJE AS GYJZJE, HJJE00, ZFBL00 FROM SF_GYBB00 WHERE JKDH00 = :lvJKDH00 ORDER BY RQ0000, SXH000"),
                    {{S("lvJKDH00"), sheet}});
}

Fr3DailyFigures Fr3DailyFiguresOf(const db::ResultSet& lines)
{
    Fr3DailyFigures f;
    for (const db::Row& r : lines) {
        // The cash is added before the kind is checked, so lines of every kind count towards it.
        f.paidCash += r.money(u"XJJE00") + r.money(u"HSZFJE");
        const QString kind = r.str(u"PJBH00").trimmed();
        const int slot = kind == u"1" ? 0 : kind == u"7" ? 1 : kind == u"2" ? 2 : -1;
        if (slot < 0)
            continue;
        QString range = r.str(u"PJQYH0");
        // The range is cut at the first bracket: "1001-1050(50)" becomes "1001-1050".
        if (const qsizetype bracket = range.indexOf(u'('); bracket >= 0)
            range = range.left(bracket);
        f.notes[slot] = r.str(u"PJMC00") + S(" ") + range;
    }
    return f;
}

} // namespace his::slips
