// The closing statistics over the report month, each cell against the test's own sums of the
// stored lines and payments: the charge distribution per cashier (by charge date and by hand-in
// confirmation), the fees unsettled at a moment, the income by cashier and category and by
// patient class; and the department split's column groups.
#include "closing/engine/ChargeSpread.h"
#include "closing/engine/DeptItemIncome.h"
#include "closing/engine/IncomeClasses.h"
#include "closing/engine/UnsettledFees.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/LoginValues.h"
#include "ClosingMonthTest.h"
#include "support/ClosingMonth.h"
#include "support/EngineFixtures.h"
#include "CellDiff.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace his::closing {
namespace {

using test::ClosingMonth;
using test::ReportMonth;
using Cells = std::map<std::string, std::string>;

Cells cellsOf(const std::map<QString, Money>& sums)
{
    Cells out;
    for (const auto& [k, m] : sums)
        if (!m.isZero())
            out[k.toStdString()] = m.toString().toStdString();
    return out;
}

class ClosingReportsTest : public ClosingMonthTest {
protected:
    void SetUp() override
    {
        ClosingMonthTest::SetUp();
        lines = ReportMonth::lines(db());
        for (const db::Row& r : db().query(S("SELECT b.DJH000, b.JZDH00, b.BRID00, j.JZRQ00 || j.JZSJ00 AS JS FROM SF_BRFY00 b "
                                             "LEFT JOIN SF_JZB000 j ON j.JZDH00 = b.JZDH00")))
            bills[r.integer(u"DJH000")] = {r.integer(u"JZDH00"), r.integer(u"BRID00"), r.str(u"JS").trimmed()};
        for (const db::Row& r : db().query(S("SELECT YGBH00, ZWXM00 FROM BM_YGBM00")))
            staff[r.str(u"ZWXM00").trimmed()] = r.integer(u"YGBH00");
    }
    static reports::ReportInputs period(QDate from, QDate to, QTime fromTime = QTime(0, 0), QTime toTime = QTime(23, 59, 59))
    {
        reports::ReportInputs in;
        in.fromDate = from;
        in.toDate = to;
        in.fromTime = fromTime;
        in.toTime = toTime;
        return in;
    }
    static reports::ReportInputs november() { return period(QDate(2026, 11, 1), QDate(2026, 11, 30)); }
    reports::ReportInputs spreadInputs(const char* mode, const char* display = "0", const char* payClass = "0") const
    {
        reports::ReportInputs in = november();
        in.values = {{S("ckSFRQ00"), S(mode)}, {S("ckFPXM"), S(display)}, {S("edZFLBMC"), S(payClass)}, {S("EC_BRFB"), S("-1")},
                     {S("edZXKSMC"), S("所有科室")}, {S("edYYJC00"), S("%")}};
        in.texts = {{S("edZXKSMC"), S("所有科室")}};
        return in;
    }
    // The statistic's cells: row label | column caption -> amount, by the description's columns.
    static Cells resultCells(const reports::ReportDescription& d, const reports::StatisticResult& r, const QString& labelField,
                             const QStringList& amountFields)
    {
        std::map<QString, Money> sums;
        const std::vector<reports::ResultColumn> columns = reports::resultColumns(d, r);
        for (const db::Row& row : r.rows)
            for (size_t i = 0; i < columns.size(); ++i) {
                const bool numbered = !d.numberedPrefix.isEmpty() && columns[i].field.startsWith(d.numberedPrefix, Qt::CaseInsensitive)
                                      && !columns[i].caption.isEmpty() && columns[i].caption != columns[i].field;
                if (numbered || amountFields.contains(columns[i].field, Qt::CaseInsensitive))
                    if (!row.at(int(i)).isNull())
                        sums[row.str(labelField).trimmed() + u'|' + columns[i].caption] += row.at(int(i)).toMoney();
            }
        return cellsOf(sums);
    }
    // Payments of patient 1 in cash class, each at 10:00 of its day: number, amount, day, mode, cashier.
    struct Payment {
        qint64 document;
        const char *amount, *day;
        int mode;
        qint64 cashier;
    };
    void addPayments(const std::vector<Payment>& payments)
    {
        db::SaveScope save(db());
        for (const Payment& p : payments)
            db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JFCZY0, JFBZ00) VALUES "
                        "(:djh, 1, 0, :je, :rq, '10:00:00', :mode, :czy, '0')"),
                      {{S("djh"), p.document}, {S("je"), S(p.amount)}, {S("rq"), S(p.day)}, {S("mode"), p.mode}, {S("czy"), p.cashier}});
        save.commit();
    }
    // The payments of a cashier by mode, by their own read.
    struct Bill {
        qint64 settlement = 0, patient = 0;
        QString settledAt;
    };

    std::vector<ReportMonth::Line> lines;
    std::map<qint64, Bill> bills;
    std::map<QString, qint64> staff;
};

// By charge date each cashier's row holds, item by item, the lines he charged in the period, and
// the payments he took split by cash, bank card and transfer; the bills of no staff cashier (the
// insurer's settlements) have a row of their own; the total row is the sum of every line.
TEST_F(ClosingReportsTest, EachCashiersRowByChargeDateIsTheSumOfHisLinesAndPayments)
{
    addPayments({{990001, "12.50", "20261103", 8, ReportMonth::CashierA}, {990002, "7.00", "20261104", 2, ReportMonth::CashierB},
                 {990003, "99.00", "20261201", 8, ReportMonth::CashierA}, {990004, "3.00", "20261105", 3, ReportMonth::CashierB}});
    Money noStaff;
    for (const char* display : {"0", "1"}) {
        std::map<QString, Money> want;
        std::map<QString, QString> accountingNames;
        for (const db::Row& r : db().query(S("SELECT BH0000, XMMC00 FROM BM_PARAMS")))
            accountingNames[r.str(u"BH0000").trimmed()] = r.str(u"XMMC00").trimmed();
        for (const ReportMonth::Line& l : lines) {
            if (l.date < u"20261101" || l.date > u"20261130")
                continue;
            if (!staff.count(l.cashierName) && *display == '0')
                noStaff += l.total;
            const QString item = *display == '0' ? l.invoiceName : accountingNames[l.accountingCode];
            for (const QString& who : {staff.count(l.cashierName) ? l.cashierName : QString(), S("合计")}) {
                want[who + S("|合计")] += l.total;
                if (!item.isEmpty())
                    want[who + u'|' + item] += l.total;
            }
        }
        const std::map<qint64, QString> modes{{1, S("现金")}, {8, S("银行卡")}, {2, S("转帐")}, {3, S("转帐")}, {4, S("转帐")}};
        for (const db::Row& r : db().query(S("SELECT e.ZWXM00, j.ZFFS00, j.JFJE00 FROM SF_BRJFB0 j JOIN BM_YGBM00 e ON e.YGBH00 = j.JFCZY0 "
                                             "WHERE j.JFRQ00 BETWEEN '20261101' AND '20261130'"))) {
            if (const auto mode = modes.find(r.integer(u"ZFFS00")); mode != modes.end())
                for (const QString& who : {r.str(u"ZWXM00").trimmed(), S("合计")})
                    want[who + u'|' + mode->second] += r.money(u"JFJE00");
        }
        const reports::StatisticResult r = reports::StatisticRun(db(), chargeSpreadReport()).run(spreadInputs("0", display));
        ASSERT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
        EXPECT_EQ(cellDiff(resultCells(chargeSpreadReport(), r, S("ZWXM00"), {S("XMHJ00"), S("SFXM97"), S("SFXM98"), S("SFXM99")}),
                         cellsOf(want)),
                  "")
            << "display " << display;
        ASSERT_GE(r.rows.size(), 3);
        EXPECT_EQ(r.rows[0].str(u"ZWXM00"), S(" 合计 ")) << "the total row first";
    }
    EXPECT_GT(noStaff, Money()) << "the month has bills of no staff cashier";
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_YYSFTJ")).toInt(), 0) << "the batch is scratch";
}

// By hand-in, a cashier's row holds the payments marked on his sheets confirmed in the period and
// the lines of the settlements they paid; the unconfirmed sheet and sheets confirmed outside the
// period count nothing.
TEST_F(ClosingReportsTest, EachCashiersRowByHandInIsWhatHisConfirmedSheetsMarked)
{
    const auto expected = [&](const QString& fromStamp, const QString& toStamp) {
        std::map<QString, Money> want;
        std::map<qint64, QString> payerOf;   // settlement -> cashier
        for (const db::Row& r : db().query(S("SELECT e.ZWXM00, j.ZFFS00, j.JFJE00, j.JZDH00, q.QRRQ00 || ' ' || q.QRSJ00 AS QR "
                                             "FROM SF_BRJFB0 j JOIN BM_YGBM00 e ON e.YGBH00 = j.JFCZY0 JOIN BM_JKQR00 q ON q.JKDH00 = j.JKBID0"))) {
            const QString at = r.str(u"QR").trimmed();
            if (at < fromStamp || at > toStamp)
                continue;
            const QString who = r.str(u"ZWXM00").trimmed();
            if (r.integer(u"ZFFS00") == 1)
                for (const QString& w : {who, S("合计")})
                    want[w + S("|现金")] += r.money(u"JFJE00");
            if (r.integer(u"JZDH00") != 0)
                payerOf[r.integer(u"JZDH00")] = who;
        }
        for (const ReportMonth::Line& l : lines) {
            const auto payer = payerOf.find(bills[l.bill].settlement);
            if (bills[l.bill].settlement == 0 || payer == payerOf.end())
                continue;
            for (const QString& who : {payer->second, S("合计")}) {
                want[who + S("|合计")] += l.total;
                if (!l.invoiceName.isEmpty())
                    want[who + u'|' + l.invoiceName] += l.total;
            }
        }
        return cellsOf(want);
    };
    const Cells whole = expected(S("20261101 00:00:00"), S("20261130 23:59:59"));
    ASSERT_TRUE(whole.count(std::string("李收费|合计")) && whole.count(std::string("王收费|合计"))) << "both cashiers have confirmed sheets";
    struct Case {
        QDate from, to;
        QString fromStamp, toStamp;
    };
    // The first sheets are confirmed on the 6th just after midnight, cashier A's second on the 11th.
    const Case cases[] = {{QDate(2026, 11, 1), QDate(2026, 11, 30), S("20261101 00:00:00"), S("20261130 23:59:59")},
                          {QDate(2026, 11, 6), QDate(2026, 11, 6), S("20261106 00:00:00"), S("20261106 23:59:59")},
                          {QDate(2026, 11, 7), QDate(2026, 11, 30), S("20261107 00:00:00"), S("20261130 23:59:59")}};
    const auto checkCases = [&](const char* sheets) {
        for (const Case& c : cases) {
            reports::ReportInputs in = spreadInputs("1");
            in.fromDate = c.from;
            in.toDate = c.to;
            const reports::StatisticResult r = reports::StatisticRun(db(), chargeSpreadReport()).run(in);
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            const Cells want = expected(c.fromStamp, c.toStamp);
            EXPECT_FALSE(want.empty()) << c.fromStamp.toStdString();
            EXPECT_EQ(cellDiff(resultCells(chargeSpreadReport(), r, S("ZWXM00"), {S("XMHJ00"), S("SFXM97"), S("SFXM98"), S("SFXM99")}), want), "")
                << c.fromStamp.toStdString() << ' ' << sheets;
        }
    };
    checkCases("one receipt kind");
    // A sheet that also took deposit receipts has a row for that kind too: its payments still
    // count once.
    {
        db::SaveScope save(db());
        ASSERT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_JKB000 WHERE PJBH00 = '7'")).toInt(), 0);
        db().exec(S("INSERT INTO BM_JKB000 (JKDH00, CZY000, JKSJ00, JKRQ00, SFY000, MZBZ00, PJH000, PJBH00, YYID00, XJJE00) "
                    "SELECT JKDH00, CZY000, JKSJ00, JKRQ00, SFY000, MZBZ00, PJH000, '7', YYID00, 0 FROM BM_JKB000"));
        save.commit();
    }
    checkCases("two receipt kinds");
    // Cashier B's second sheet is not confirmed: none of its payments count.
    const Money unconfirmed = db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JKBID0 = :jk"), {{S("jk"), month.sheets[3]}}).toMoney();
    EXPECT_GT(unconfirmed, Money());
    const Money all = db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0 WHERE JKBID0 = :jk AND ZFFS00 = 1"), {{S("jk"), month.sheets[1]}}).toMoney();
    EXPECT_EQ(whole.at("李收费|现金"), all.toString().toStdString());
}

// The rounding column holds what the payment dialog dropped from each payment's change, once a
// payment however many mode rows it has: by charge date the payments taken in the period, by
// hand-in those marked on sheets confirmed in it.
TEST_F(ClosingReportsTest, TheRoundingColumnIsEachPaymentsDroppedChangeOnce)
{
    const auto rounding = [&](const char* mode) {
        const reports::StatisticResult r = reports::StatisticRun(db(), chargeSpreadReport()).run(spreadInputs(mode));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        std::map<QString, Money> out;
        for (const db::Row& row : r.rows)
            out[row.str(u"ZWXM00").trimmed()] = row.money(u"YPHJ00");
        return out;
    };
    const auto addRows = [&](qint64 document, const char* amount, int rows) {
        db::SaveScope save(db());
        db().exec(S("DELETE FROM SF_BRZFMX WHERE DJH000 = :djh"), {{S("djh"), document}});
        for (int n = 1; n <= rows; ++n)
            db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00, SSWRJE) VALUES (:djh, :n, '现金', 1, :sw)"),
                      {{S("djh"), document}, {S("n"), n}, {S("sw"), S(amount)}});
        save.commit();
    };
    const QString a = ReportMonth::cashierName(ReportMonth::CashierA), b = ReportMonth::cashierName(ReportMonth::CashierB);
    const QString total = S("合计");
    // By charge date: a card payment of two rows, a transfer, a payment of another mode, and one
    // taken in December.
    addPayments({{990001, "12.50", "20261103", 8, ReportMonth::CashierA}, {990002, "7.00", "20261104", 2, ReportMonth::CashierB},
                 {990003, "9.00", "20261105", 5, ReportMonth::CashierA}, {990004, "99.00", "20261201", 1, ReportMonth::CashierA}});
    const std::map<QString, Money> before = rounding("0");
    addRows(990001, "-0.03", 2);
    addRows(990002, "0.02", 1);
    addRows(990003, "0.01", 1);
    addRows(990004, "0.04", 1);
    std::map<QString, Money> after = rounding("0");
    EXPECT_EQ(after[a] - before.at(a), Money::fromFen(-2)) << "-0.03 once and 0.01";
    EXPECT_EQ(after[b] - before.at(b), Money::fromFen(2));
    EXPECT_EQ(after[total] - before.at(total), Money::fromFen(0));
    // By hand-in: a payment on a confirmed sheet counts, one on the unconfirmed sheet does not.
    const auto paymentOn = [&](qint64 sheet) {
        return db().queryValue(S("SELECT MIN(DJH000) FROM SF_BRJFB0 WHERE JKBID0 = :jk"), {{S("jk"), sheet}}).toInt();
    };
    ASSERT_TRUE(month.handIns[0].confirmed && !month.handIns[3].confirmed);
    const qint64 confirmed = paymentOn(month.sheets[0]), unconfirmed = paymentOn(month.sheets[3]);
    const QString payer = ReportMonth::cashierName(month.handIns[0].cashier);
    addRows(confirmed, "0", 1);
    const std::map<QString, Money> handedBefore = rounding("1");
    addRows(confirmed, "0.05", 3);
    addRows(unconfirmed, "0.07", 1);
    after = rounding("1");
    EXPECT_EQ(after[payer] - handedBefore.at(payer), Money::fromFen(5));
    EXPECT_EQ(after[total] - handedBefore.at(total), Money::fromFen(5));
}

// The cash, card and rounding columns show at lettered sites only; the transfer column besides
// only by hand-in; an item column without an item is hidden.
TEST_F(ClosingReportsTest, TheSpreadsPaymentColumnsFollowTheSiteAndTheMode)
{
    struct Case {
        const char* hospital;
        bool shown;
    };
    for (const Case c : {Case{"A001", true}, Case{"Z", true}, Case{"440100", false}, Case{"", false}})
        EXPECT_EQ(spreadPaymentColumnsShown(S(c.hospital)), c.shown) << c.hospital;
    const QString saved = session::gHospitalId;
    session::gHospitalId = S("A001");
    for (const char* mode : {"0", "1"}) {
        const reports::StatisticResult r = reports::StatisticRun(db(), chargeSpreadReport()).run(spreadInputs(mode));
        ASSERT_TRUE(r.ok);
        std::map<QString, bool> shown;
        for (const reports::ResultColumn& col : reports::resultColumns(chargeSpreadReport(), r))
            shown[col.field.toUpper()] = col.visible;
        EXPECT_TRUE(shown[S("SFXM97")] && shown[S("SFXM98")] && shown[S("YPHJ00")]) << mode;
        EXPECT_EQ(shown[S("SFXM99")], *mode == '1') << mode;
        EXPECT_FALSE(shown[S("SFXM95")]) << "no invoice item 95";
        EXPECT_FALSE(shown[S("BMBH00")]);
    }
    session::gHospitalId = saved;
    EXPECT_EQ(spreadClassTexts(true).value(2), S("记账"));
    EXPECT_EQ(spreadClassTexts(false).value(2), S("预交金"));
    // A chosen accounting item names its own column and those under it only.
    const db::Row first = db().query(S("SELECT BH0000, XMMC00, XLH000 FROM BM_PARAMS ORDER BY BH0000")).first();
    const QHash<QString, QString> one =
        spreadCaptions(db(), true, first.str(u"XMMC00").trimmed() + u'(' + first.str(u"BH0000").trimmed() + u')');
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one.value(first.str(u"XLH000").trimmed()), first.str(u"XMMC00").trimmed());
}

// At a moment between a charge and its settlement the bill is listed, a bill settled by then is
// not; the query per patient and date, the summary per fee class with the totals row first.
TEST_F(ClosingReportsTest, TheFeesUnsettledAtAMomentAreTheLinesChargedAndNotYetSettled)
{
    std::map<qint64, QString> names;
    for (const db::Row& r : db().query(S("SELECT BRID00, BRXM00 FROM BM_BRXXB0")))
        names[r.integer(u"BRID00")] = r.str(u"BRXM00").trimmed();
    const auto unsettledAt = [&](const QString& stamp) {
        std::vector<const ReportMonth::Line*> out;
        for (const ReportMonth::Line& l : lines) {
            const Bill& b = bills[l.bill];
            if (l.stamp() <= stamp && (b.settlement == 0 || b.settledAt > stamp))
                out.push_back(&l);
        }
        return out;
    };
    // The 7th at noon: the account bills charged so far wait for the hand-in of the 10th.
    const QString moment = S("2026110712:00:00");
    const std::vector<const ReportMonth::Line*> open = unsettledAt(moment);
    ASSERT_FALSE(open.empty());
    bool settledLater = false;
    for (const ReportMonth::Line* l : open)
        settledLater = settledLater || bills[l->bill].settlement != 0;
    EXPECT_TRUE(settledLater) << "a bill settled after the moment is listed";

    std::map<QString, Money> want;
    for (const ReportMonth::Line* l : open)
        for (const QString& row : {l->date + u'|' + names[bills[l->bill].patient], S("合计|")}) {
            want[row + S("|合 计")] += l->total;
            if (!l->invoiceName.isEmpty())
                want[row + u'|' + l->invoiceName] += l->total;
        }
    reports::ReportInputs in = period(QDate(2026, 11, 7), QDate(2026, 11, 7), QTime(12, 0));
    in.values = {{S("edJBMC00"), S("0")}};
    EXPECT_EQ(reports::StatisticRun::procedureInputs(unsettledFeeQuery(), in).value(S("AS_TJRQ00")), S("20261107"));
    const reports::StatisticResult q = reports::StatisticRun(db(), unsettledFeeQuery()).run(in);
    ASSERT_TRUE(q.ok) << q.message.toStdString() << q.detail.toStdString();
    Cells got;
    {
        std::map<QString, Money> sums;
        const std::vector<reports::ResultColumn> columns = reports::resultColumns(unsettledFeeQuery(), q);
        for (const db::Row& row : q.rows)
            for (size_t i = 0; i < columns.size(); ++i)
                if ((columns[i].visible && columns[i].field.startsWith(u"GHKS")) || columns[i].field == u"XMHJ00")
                    if (!row.at(int(i)).isNull())
                        sums[row.str(u"GHRQ00").trimmed() + u'|' + row.str(u"BRXM00").trimmed() + u'|' + columns[i].caption] +=
                            row.at(int(i)).toMoney();
        got = cellsOf(sums);
    }
    EXPECT_EQ(cellDiff(got, cellsOf(want)), "");
    EXPECT_EQ(q.rows[q.rows.size() - 1].str(u"GHRQ00"), S("合计"));

    // The summary: one row per fee class and the totals row first, equal to the query's total.
    const reports::StatisticResult s = reports::StatisticRun(db(), unsettledFeeSummary()).run(in);
    ASSERT_TRUE(s.ok);
    ASSERT_GE(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].str(u"YBMC00"), S("合计"));
    EXPECT_EQ(s.rows[0].money(u"XMHJ00").toString().toStdString(), cellsOf(want).at("合计||合 计"));
    Money classes;
    for (int i = 1; i < s.rows.size(); ++i)
        classes += s.rows[i].money(u"XMHJ00");
    EXPECT_EQ(classes, s.rows[0].money(u"XMHJ00"));

    // After the 10th's hand-in settled them, those bills are gone.
    reports::ReportInputs later = in;
    later.fromDate = QDate(2026, 11, 11);
    const reports::StatisticResult after = reports::StatisticRun(db(), unsettledFeeSummary()).run(later);
    ASSERT_TRUE(after.ok);
    Money left;
    for (const ReportMonth::Line* l : unsettledAt(S("2026111112:00:00")))
        left += l->total;
    EXPECT_EQ(after.rows[0].money(u"XMHJ00"), left);
}

// The captions by spread: invoice items by code, first-level items by code, second-level by id.
TEST_F(ClosingReportsTest, TheUnsettledCaptionsFollowTheSpread)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YYHSXM (BH0000, HXXMMC, HSXMID, HSXMMC) VALUES ('0901', '二级九一', 7, '二级九一')"));
        save.commit();
    }
    EXPECT_EQ(unsettledCaptions(db(), S("0")).value(S("01")), db().queryValue(S("SELECT XMMC00 FROM BM_FPXM00 WHERE BH0000 = '01'")).toString());
    EXPECT_EQ(unsettledCaptions(db(), S("1")).value(S("05")), S("其它收入"));
    EXPECT_EQ(unsettledCaptions(db(), S("2")).value(S("07")), S("二级九一")) << "by id, not by code";
    EXPECT_FALSE(unsettledCaptions(db(), S("2")).contains(S("0901")));
    reports::ReportInputs in = period(QDate(2026, 11, 7), QDate(2026, 11, 7), QTime(12, 0));
    in.values = {{S("edJBMC00"), S("3")}};
    const reports::StatisticResult refused = reports::StatisticRun(db(), unsettledFeeSummary()).run(in);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, S("财务项目不正确!"));
}

// The classification summary: per cashier and invoice item the lines of the bills settled in the
// period, by category: account bills, cash bills paid by bank card, the other cash bills.
TEST_F(ClosingReportsTest, TheClassificationSummaryIsTheSettledLinesPerCashierAndCategory)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JFCZY0, JZDH00) "
                    "VALUES (990101, 1, 0, 30.00, '20261113', '09:00:00', 8, 11, 900012)"));
        save.commit();
    }
    std::set<qint64> card;
    for (const db::Row& r : db().query(S("SELECT JZDH00 FROM SF_BRJFB0 WHERE ZFFS00 = 8")))
        card.insert(r.integer(u"JZDH00"));
    for (const char* category : {"现金", "银行卡", "记账单"}) {
        std::map<QString, Money> want;
        for (const ReportMonth::Line& l : lines) {
            const Bill& b = bills[l.bill];
            if (b.settlement == 0 || b.settledAt < u"2026110100:00:00" || b.settledAt > u"2026113023:59:59")
                continue;
            const QString kind = l.accountClass != 0 ? S("记账单") : card.count(b.settlement) ? S("银行卡") : S("现金");
            if (kind != S(category))
                continue;
            want[l.cashierName + S("|合计")] += l.total;
            if (!l.invoiceName.isEmpty())
                want[l.cashierName + u'|' + l.invoiceName] += l.total;
        }
        reports::ReportInputs in = november();
        in.values = {{S("edTJLBMC"), S(category)}};
        in.texts = {{S("edTJLBMC"), S(category)}};
        const reports::StatisticResult r = reports::StatisticRun(db(), incomeClassSummary()).run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_FALSE(want.empty()) << category;
        EXPECT_EQ(cellDiff(resultCells(incomeClassSummary(), r, S("GHRQ00"), {S("XMHJ00")}), cellsOf(want)), "") << category;
        for (const reports::ResultColumn& c : reports::resultColumns(incomeClassSummary(), r)) {
            if (c.field.startsWith(u"BEIZH") || c.field.startsWith(u"DYID") || c.field == u"ID0000") {
                EXPECT_FALSE(c.visible) << c.field.toStdString();
            }
        }
    }
    reports::ReportInputs blank = november();
    blank.values = {{S("edTJLBMC"), QString()}};
    EXPECT_EQ(reports::StatisticRun(db(), incomeClassSummary()).run(blank).message, S("统计类别不正确!"));
}

// The income by patient class: each class's total, self-paid and charged parts of the lines
// charged in the period, by settled state, and the grand total in the row "99".
TEST_F(ClosingReportsTest, TheIncomeByPatientClassSplitsEachClassAndState)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_YBBRLB (YBZXLB, YBBRLB, FBBH00, BRLBJC) VALUES ('1', '31', 1, '普通甲'), ('1', '32', 1, '普通乙'), "
                    "('2', '41', 2, '公费甲')"));
        db().exec(S("UPDATE BM_BRXXB0 SET YBBRLB = CASE WHEN BRID00 % 3 = 0 THEN '31' WHEN BRID00 % 3 = 1 THEN '32' ELSE '41' END"));
        save.commit();
    }
    std::map<qint64, QString> classOf;
    for (const db::Row& r : db().query(S("SELECT BRID00, YBBRLB FROM BM_BRXXB0")))
        classOf[r.integer(u"BRID00")] = r.str(u"YBBRLB").trimmed();
    for (const char* state : {"0", "1", "2"}) {
        std::map<QString, Money> want;
        for (const ReportMonth::Line& l : lines) {
            const Bill& b = bills[l.bill];
            if (l.date < u"20261101" || l.date > u"20261130" || (*state == '1' && b.settlement != 0) || (*state == '2' && b.settlement == 0))
                continue;
            for (const QString& cls : {classOf[b.patient], S("99")}) {
                want[cls + S("|XMHJ00")] += l.total;
                want[cls + S("|GHKS01")] += l.selfPaid;
                want[cls + S("|GHKS02")] += l.charged;
            }
        }
        reports::ReportInputs in = november();
        in.values = {{S("exbBRFB"), S("-1")}, {S("exbBRLB"), S("-1")}, {S("exbSFY"), S("-1")}, {S("ckYJS"), S(state)}};
        const reports::StatisticResult r = reports::StatisticRun(db(), incomeByPatientClass()).run(in);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(cellDiff(resultCells(incomeByPatientClass(), r, S("GHRQ00"), {S("XMHJ00"), S("GHKS01"), S("GHKS02")}), cellsOf(want)), "")
            << "state " << state;
        EXPECT_EQ(patientClassTotal(r), want[S("99|XMHJ00")]) << state;
    }
    // One class through its centre: only its rows.
    EXPECT_EQ(patientCentreClass(db(), S("-1"), S("41"), S("公费甲")), S("2"));
    EXPECT_EQ(patientCentreClass(db(), S("1"), S("41"), S("公费甲")), S("-1")) << "not under that fee class";
    EXPECT_EQ(patientClassesOf(db(), S("1")).size(), 3u);
    reports::ReportInputs one = november();
    one.values = {{S("exbBRFB"), S("2")}, {S("exbBRLB"), S("41")}, {S("exbSFY"), S("-1")}, {S("ckYJS"), S("0")}};
    one.texts = {{S("exbBRLB"), S("公费甲")}};
    const reports::StatisticResult r = reports::StatisticRun(db(), incomeByPatientClass()).run(one);
    ASSERT_TRUE(r.ok);
    for (const db::Row& row : r.rows)
        EXPECT_TRUE(row.str(u"GHRQ00") == u"41" || row.str(u"GHRQ00") == u"99") << row.str(u"GHRQ00").toStdString();
    EXPECT_EQ(patientClassStateSuffix(1), S("--未结算"));
    EXPECT_EQ(patientClassStateText(2), S(" (已结算) "));
    EXPECT_EQ(patientClassTotal(reports::StatisticResult{}), Money()) << "no row 99: zero";
}

// The department split's column groups: the full window leaves its label column out, the reduced
// one counts every column; both round up.
TEST(DeptSplitColumnGroups, CountTheShownColumnsOverTheColumnsAPage)
{
    struct Case {
        int shown, perPage;
        bool reduced;
        int groups;
    };
    const Case cases[] = {{17, 8, false, 2}, {17, 8, true, 3}, {16, 8, true, 2}, {9, 8, false, 1}, {10, 8, false, 2}, {1, 8, false, 1}, {5, 0, true, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(deptSplitColumnGroups(c.shown, c.perPage, c.reduced), c.groups) << c.shown << "/" << c.perPage << " reduced " << c.reduced;
}

} // namespace
} // namespace his::closing
