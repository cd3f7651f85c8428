// The deposit balance between cut-off moments, the stored daily balances, receipts and refunds by
// mode, daily takings, statistics by payment mode and the receipt numbers per cashier.
#include "accounts/engine/DepositBalanceReports.h"
#include "accounts/engine/DepositReports.h"

#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::accounts {
namespace {

// Checks the deposit reports against figures worked out independently of them. One fixture scripts
// a month of payments and bills and keeps a copy in memory, from which the tests roll the balance
// forward themselves. A second stores ready-made daily balance rows, and a third stores receipts
// and payments of two cashiers in two hospitals. Each SetUp commits its rows first; the tests then
// call a report function and compare its rows, often joined into one text per row. dm() and
// between() build the amounts and periods, and dm() needs a valid amount because it dereferences
// the parse result unchecked.
Money dm(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Dates are yyyyMMdd and times HH:mm:ss, as in the stored rows. Both ends belong to the period, so
// a period that follows one ending at 17:00:00 starts at 17:00:01. A date in another format gives
// an invalid QDate without an error.
ReportPeriod between(const char* fromDate, const char* fromTime, const char* toDate, const char* toTime)
{
    ReportPeriod p;
    p.fromDate = QDate::fromString(S(fromDate), S("yyyyMMdd"));
    p.toDate = QDate::fromString(S(toDate), S("yyyyMMdd"));
    p.fromTime = S(fromTime);
    p.toTime = S(toTime);
    return p;
}

// A scripted month of December 2026: three patients (6703 of insurance class "Z") pay in, are paid
// back and settle from their deposit accounts every day at three times, in every mode the balance
// rule tells apart; 6704 pays into another account class. The test keeps its own copy of every row
// to roll the balance forward itself.
class DepositMonthTest : public test::EngineDbTest {
protected:
    // The amount carries its sign, negative for a refund, so a balance is a plain sum.
    struct Payment {
        qint64 patient;
        int account, mode;
        QString day, time;
        Money amount;
    };
    // Has no patient because every bill is stored for 6701. The paid amount is positive and is
    // subtracted from the balance.
    struct Bill {
        int account;
        QString day, time;
        Money paid;
    };
    // These lists must match the inserted rows one for one. A row added to the database alone
    // would make the test's own balance differ from the report's.
    std::vector<Payment> payments;
    std::vector<Bill> bills;

    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRBLH0, YBLB00) VALUES (6701, '甲月', 'M6701', '1'), "
                    "(6702, '乙月', 'M6702', NULL), (6703, '丙月', 'M6703', 'Z'), (6704, '丁月', 'M6704', '1')"));
        const int modes[] = {1, 2, 8, 18, 3, 10, 11, 14, 15};
        // 17:00:00 falls exactly on the cut-offs the tests use, so a wrong comparison at a
        // period's edge shows up.
        const char* times[] = {"08:15:00", "17:00:00", "21:30:05"};
        // One counter numbers both payments and bills, so no number occurs twice across the two
        // tables.
        qint64 djh = 67000;
        for (int d = 1; d <= 31; ++d) {
            const QString day = QDate(2026, 12, d).toString(S("yyyyMMdd"));
            for (int t = 0; t < 3; ++t) {
                for (qint64 patient : {6701, 6702, 6703, 6704}) {
                    // For one patient d * 3 + t grows by one from slot to slot, so each patient
                    // goes through all nine modes every three days. Day 1, first time, patient
                    // 6701: 3 + 0 + 6701 = 6704, remainder 8, mode 15.
                    const int mode = modes[(d * 3 + t + int(patient)) % 9];
                    // Mostly receipts, every fifth a refund.
                    const bool refund = (d + t + int(patient)) % 5 == 0;
                    // The + 1 keeps an amount from being 0; the range is 1 to 50000 fen. Day 1,
                    // first time, patient 6701: 3701 + 0 + 6701 + 1 = 10403 fen, that is 104.03.
                    const Money amount = Money::fromFen((d * 3701 + t * 1103 + patient) % 50000 + 1) * (refund ? -1 : 1);
                    const Payment p{patient, patient == 6704 ? 2 : 1, mode, day, S(times[t]), amount};
                    payments.push_back(p);
                    db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JFBZ00, CZYXM0) "
                                "VALUES (:djh, :brid, :lb, :je, :rq, :sj, :fs, :bz, '月收费')"),
                              {{S("djh"), ++djh}, {S("brid"), p.patient}, {S("lb"), p.account}, {S("je"), p.amount},
                               {S("rq"), p.day}, {S("sj"), p.time}, {S("fs"), p.mode}, {S("bz"), refund ? S("1") : S("0")}});
                }
                // Where d + t divides by 4 the bill goes to account class 2, for example on day 3
                // at 17:00:00. Those bills must leave the deposit balance alone.
                const Bill b{(d + t) % 4 == 0 ? 2 : 1, day, S(times[t]), Money::fromFen((d * 1301 + t * 707) % 9000 + 1)};
                bills.push_back(b);
                db().exec(S("INSERT INTO SF_BRFY00 (DJH000, BRID00, JFLBID, ZFJE00, CZRQ00, CZSJ00) VALUES (:djh, 6701, :lb, :je, :rq, :sj)"),
                          {{S("djh"), ++djh}, {S("lb"), b.account}, {S("je"), b.paid}, {S("rq"), b.day}, {S("sj"), b.time}});
            }
        }
        save.commit();
    }

    // The test's own rule: deposit-account payments, modes 14 and 15 never, class "Z" modes 10 and
    // 11 as nothing; settlements of deposit-account bills.
    Money ownBalanceThrough(const QString& moment, bool inclusive) const
    {
        Money balance;
        // Moments are compared as text, which works because yyyyMMddHH:mm:ss has a fixed width. A
        // bare day such as 20261211 sorts before every time on that day, so it stands for the
        // balance before the day begins.
        const auto counts = [&](const QString& at) { return inclusive ? at <= moment : at < moment; };
        for (const Payment& p : payments)
            if (p.account == 1 && p.mode != 14 && p.mode != 15 && !(p.patient == 6703 && (p.mode == 10 || p.mode == 11))
                && counts(p.day + p.time))
                balance += p.amount;
        for (const Bill& b : bills)
            if (b.account == 1 && counts(b.day + b.time))
                balance -= b.paid;
        return balance;
    }
};

TEST_F(DepositMonthTest, TheCheckTableRollsTheMonthForwardFromPaymentsAndBills)
{
    // Three periods between cut-offs; each closes where the next opens.
    const ReportPeriod periods[] = {between("20261201", "00:00:00", "20261210", "17:00:00"),
                                    between("20261210", "17:00:01", "20261220", "17:00:00"),
                                    between("20261220", "17:00:01", "20261231", "23:59:59")};
    Money previousClosing;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ReportPeriod& p = periods[i];
        const QString from = p.fromDate.toString(S("yyyyMMdd")) + p.fromTime, to = p.toDate.toString(S("yyyyMMdd")) + p.toTime;
        const DepositCheckFigures f = DepositCheckFiguresOf(db(), p, false);
        // The opening leaves out the start moment and the closing takes in the end moment. A
        // payment on 20261210 at 17:00:00 therefore belongs to the first period's closing and is
        // already in the second period's opening.
        const Money before = ownBalanceThrough(from, false), after = ownBalanceThrough(to, true);
        EXPECT_EQ(f.before, before);
        EXPECT_EQ(f.after, after);
        EXPECT_EQ(f.increase - f.decrease, after - before);
        EXPECT_EQ(f.difference(), f.increase - f.decrease);
        // Shows that the period really has movement both ways; with 0 on either side the equations
        // above would prove little.
        EXPECT_NE(f.increase, Money());
        EXPECT_NE(f.decrease, Money());
        // The first period has no predecessor to continue from.
        if (i > 0) {
            EXPECT_EQ(f.before, previousClosing);
        }
        previousClosing = f.after;
    }
    EXPECT_EQ(ComputedDepositBalanceBefore(db(), S("20261211")), ownBalanceThrough(S("20261211"), false));

    // The middle period is used because it has an opening balance from earlier days as well as its
    // own movement.
    const DepositCheckFigures f = DepositCheckFiguresOf(db(), periods[1], false);
    const db::ResultSet check = DepositCheckRows(f, true);
    ASSERT_EQ(check.size(), 1);
    EXPECT_EQ(check.first().str(u"XMMC00"), S(" 现  金 "));
    // BQYE00 carries the net movement of the period; the closing balance is in BQJC00.
    EXPECT_EQ(check.first().money(u"BQYE00"), f.increase - f.decrease);
    EXPECT_EQ(check.first().money(u"BQJC00"), f.after);
    // With false the same figures give four rows without the BQYE00 column, and only the first row
    // carries an opening and a closing.
    const db::ResultSet summary = DepositCheckRows(f, false);
    ASSERT_EQ(summary.size(), 4);
    EXPECT_FALSE(summary.first().has(u"BQYE00"));
    EXPECT_EQ(summary.first().str(u"QQJC00"), f.before.toString(2));
    for (int r = 1; r < 4; ++r)
        EXPECT_TRUE(summary[r].isNull(u"QQJC00") && summary[r].isNull(u"BQJC00")) << r;
    EXPECT_EQ(summary[3].str(u"XMMC00"), S("财务科调整数"));
    EXPECT_TRUE(DepositCheckSwapsLastColumns(S("970263")));
    EXPECT_FALSE(DepositCheckSwapsLastColumns(S("970264")));
}

// Stored: the closing of the latest hospital-wide day before the start moment, a day without a
// time counting as its last second; the test stores its own day-end balances.
TEST_F(DepositMonthTest, StoredDailyBalancesOpenThePeriodWhereTheLastStoredDayClosed)
{
    {
        db::SaveScope save(db());
        for (int d = 1; d <= 31; ++d) {
            const QString day = QDate(2026, 12, d).toString(S("yyyyMMdd"));
            // BRID00 0 marks the hospital-wide row. CZSJ00 stays NULL on purpose, so the rule for
            // a day without a time is the one tested.
            db().exec(S("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, CZSJ00, SQJC00, BQJC00) VALUES (0, :rq, NULL, :sq, :bq)"),
                      {{S("rq"), day}, {S("sq"), ownBalanceThrough(day, false)}, {S("bq"), ownBalanceThrough(day + S("23:59:59"), true)}});
        }
        save.commit();
    }
    // A day-boundary period: the stored opening is the computed one, and the previous closing.
    const DepositCheckFigures first = DepositCheckFiguresOf(db(), between("20261201", "00:00:00", "20261210", "23:59:59"), false);
    // The latest stored day before 20261211 00:00:00 is 20261210, taken as closed at 23:59:59. Its
    // closing must equal the one computed for the period before.
    const DepositCheckFigures stored = DepositCheckFiguresOf(db(), between("20261211", "00:00:00", "20261220", "23:59:59"), true);
    EXPECT_TRUE(stored.beforeStored);
    EXPECT_EQ(stored.before, first.after);
    EXPECT_EQ(stored.after, ownBalanceThrough(S("2026122023:59:59"), true));
    // Mid-day: the day of the start has not closed yet, so the day before it opens the period.
    const DepositCheckFigures midDay = DepositCheckFiguresOf(db(), between("20261210", "17:00:01", "20261220", "17:00:00"), true);
    // The row of 20261210 counts as closed at 23:59:59, later than the start at 17:00:01, so the
    // row of 20261209 is the latest one usable.
    EXPECT_EQ(midDay.before, ownBalanceThrough(S("2026120923:59:59"), true));
    // The computed opening also holds the movements of 20261210 at 08:15:00 and 17:00:00, which
    // the stored one lacks. This proves that the flag changes the source.
    EXPECT_NE(midDay.before, DepositCheckFiguresOf(db(), between("20261210", "17:00:01", "20261220", "17:00:00"), false).before);
    // Nothing stored before the start: 0.
    EXPECT_EQ(DepositCheckFiguresOf(db(), between("20261201", "00:00:00", "20261201", "23:59:59"), true).before, Money());
}

// The stored daily rows by day and by patient: 6701 moves in the period, 6702 was last stored
// before it, 6713's figures net to 0 over the period though it moved on two days; the hospital-wide
// row of the start date is missing.
class DepositDetailsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRBLH0) VALUES (6711, '甲明', 'D6711'), (6712, '乙明', 'D6712'), "
                    "(6713, '丙明', 'D6713'), (6714, '丁明', 'D6714')"));
        // 6711 has a second account row of class 2. Joining on the patient alone would list or add
        // its figures twice.
        db().exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID) VALUES (6711, 1), (6712, 1), (6713, 1), (6714, 1), (6711, 2)"));
        // The rows of patient 0 are not the sum of the patients' rows: on 20261203 they close at
        // 170, while 6711 and 6712 together hold 135. A total built by adding patients would
        // therefore be noticed.
        db().exec(S("INSERT INTO SF_YJJYE0 (BRID00, CZRQ00, SQJC00, BQJC00, BRZJ00, BRJS00, YJJSR0, GRZHZF, TCJJZF, DZQBSR, DZQBTC) VALUES "
                    "(0, '20261202', 100, 150, 80, 30, 60, 5, 5, 20, -10), (0, '20261203', 150, 170, 30, 10, 40, 0, 0, 0, 0), "
                    "(6711, '20261130', 0, 40, 40, 0, 40, 0, 0, 0, 0), (6711, '20261202', 40, 90, 80, 30, 60, 5, 5, 20, -10), "
                    "(6711, '20261203', 90, 110, 30, 10, 40, 0, 0, 0, 0), (6712, '20261125', 0, 25, 25, 0, 25, 0, 0, 0, 0), "
                    "(6713, '20261202', 0, 0, 15, 15, 15, 0, 0, 0, 0), (6713, '20261203', 0, 0, -15, -15, -15, 0, 0, 0, 0)"));
        save.commit();
    }
};

TEST_F(DepositDetailsTest, ByDayListsTheHospitalRowsWithTheirDerivedFigures)
{
    const db::ResultSet rows = DepositBalanceDetails(db(), S("20261201"), S("20261203"), BalanceDetail::ByDay);
    ASSERT_EQ(rows.size(), 2) << "a day without a hospital-wide row is missing";
    EXPECT_EQ(rows[0].str(u"JFRQ00"), S("20261202"));
    // The increase less its known parts: 80 - 60 - 5 - 5 - 20 + 10 = 0. The last part is stored as
    // -10, so taking it away adds 10.
    EXPECT_EQ(rows[0].money(u"YJJTC0"), dm("80") - dm("60") - dm("5") - dm("5") - dm("20") + dm("10"));
    EXPECT_EQ(rows[0].money(u"YBZR00"), dm("10"));
    EXPECT_EQ(rows[1].money(u"BQJC00"), dm("170"));
}

TEST_F(DepositDetailsTest, ByPatientPutsTheTotalFirstAndLeavesOutPatientsWithoutFigures)
{
    // Each text below reads opening/increase/decrease/closing. For 6711 that is 40, 80 + 30 = 110,
    // 30 + 10 = 40, and the closing 110 of its last row.
    const db::ResultSet rows = DepositBalanceDetails(db(), S("20261201"), S("20261203"), BalanceDetail::ByPatient);
    QStringList listed;
    for (const db::Row& r : rows)
        listed << r.str(u"BRBLH0") + u':' + r.money(u"SQJC00").plainText() + u'/' + r.money(u"BQZJ00").plainText() + u'/'
                      + r.money(u"BQJS00").plainText() + u'/' + r.money(u"BQJC00").plainText();
    // 6713 nets to 0 everywhere and 6714 has no row: both left out. 6712 keeps its old balance.
    EXPECT_EQ(listed, (QStringList{S("合计:0/110/40/170"), S("D6711:40/110/40/110"), S("D6712:25/0/0/25")}));
    // money() gives 0 for a NULL, so the text above cannot tell a missing opening from a real 0;
    // this check can.
    EXPECT_TRUE(rows[0].isNull(u"SQJC00")) << "no hospital-wide row for the start date";
    // Taken from the hospital-wide rows of the two days: 60 + 40.
    EXPECT_EQ(rows[0].money(u"YJJSR0"), dm("100"));
    EXPECT_EQ(rows[1].money(u"DZQBTC"), dm("-10"));

    // The settled patients: 6711 and 6713 moved in the period; 6712 did not.
    const db::ResultSet settled = DepositBalanceDetails(db(), S("20261201"), S("20261203"), BalanceDetail::SettledPatients);
    QStringList names;
    for (const db::Row& r : settled)
        names << r.str(u"BRBLH0");
    // 6713 is left out of the balance list but belongs here, because this list goes by movement
    // and not by net figures.
    EXPECT_EQ(names, (QStringList{S("合计"), S("D6711"), S("D6713")}));
}

// Receipts and refunds by mode, daily takings, statistics by payment mode and receipt numbers.
class DepositTakingsTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES ('01', '一院', '一院', '1'), ('02', '二院', '二院', '0')"));
        // Each cashier sits in a department of a different hospital. This gives the hospital
        // filter something to separate, also for payments stored with department 0.
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (6711, '一院收费', '01'), (6721, '二院收费', '02')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (6731, '6731', '赵收', 6711), (6732, '6732', '钱收', 6721)"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRBLH0) VALUES (6741, '孙病', 'T6741')"));
        // Receipts of type 7 (deposit), 2 (refund slip) and 1 (invoice), some voided.
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, DYRQ00, DYSJ00, CZYXM0, BRID00) VALUES "
                    "(67801, '0000100', '0', '7', '20261214', '09:00:00', '赵收', 6741), "
                    "(67802, '0000101', '0', '7', '20261214', '09:10:00', '赵收', 6741), "
                    "(67803, '0000102', '1', '7', '20261214', '09:20:00', '赵收', 6741), "
                    "(67804, '-0000102', '2', '7', '20261214', '09:21:00', '赵收', 6741), "
                    "(67805, '99', '0', '1', '20261214', '10:00:00', '赵收', 6741), "
                    "(67806, '100', '0', '1', '20261214', '10:01:00', '赵收', 6741), "
                    "(67807, 'A17', '0', '1', '20261214', '10:02:00', '赵收', 6741), "
                    "(67808, '0000200', '0', '2', '20261214', '11:00:00', '钱收', 6741), "
                    "(67809, '5000', '1', '1', '20261214', '11:30:00', '钱收', 6741), "
                    "(67810, '0000103', '0', '7', '20261215', '09:00:00', '赵收', 6741)"));
        // Payments: cashier 赵收 in department 0 (his own, hospital 01), 钱收 in 6721 (hospital 02).
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFBZ00, JFCZY0, CZYXM0, CZYKS0, PJH000) VALUES "
                    "(67901, 6741, 1, 100, '20261214', '09:00:00', 1, '现金', '0', 6731, '赵收', 0, 67801), "
                    "(67902, 6741, 1, 50, '20261214', '09:10:00', 8, '银行卡', '0', 6731, '赵收', 0, 67802), "
                    "(67903, 6741, 1, 30, '20261214', '09:20:00', 1, '现金', '2', 6731, '赵收', 0, 67803), "
                    "(67904, 6741, 1, -30, '20261214', '09:21:00', 1, '现金', '2', 6731, '赵收', 0, 67804), "
                    "(67905, 6741, 1, -20, '20261214', '11:00:00', 1, '现金', '1', 6732, '钱收', 6721, 67808), "
                    "(67906, 6741, 1, 40, '20261214', '11:05:00', 2, '转账', '0', 6732, '钱收', 6721, 67802), "
                    "(67907, 6741, 1, 60, '20261214', '12:00:00', 3, '医保', '0', 6732, '钱收', 6721, NULL), "
                    "(67908, 6741, 1, -15, '20261214', '12:10:00', 4, '医保', '1', 6732, '钱收', 6721, NULL), "
                    "(67909, 6741, 1, -5, '20261214', '12:20:00', 3, '医保', '1', 6732, '钱收', 6721, NULL), "
                    "(67910, 6741, 1, 70, '20261214', '12:30:00', 10, '记账', '0', 6732, '钱收', 6721, NULL), "
                    "(67911, 6741, 1, 25, '20261214', '13:00:00', 18, '电子钱包', '0', 6731, '赵收', 0, 67801), "
                    "(67912, 6741, 2, 999, '20261214', '13:00:00', 1, '现金', '0', 6731, '赵收', 0, NULL), "
                    "(67913, 6741, 1, 10, '20261215', '09:00:00', 1, '现金', '0', 6731, '赵收', 0, 67810)"));
        save.commit();
    }
    // Covers the whole of 20261214, so payment 67913 and receipt 0000103 of the next day must stay
    // out of every result.
    static ReportPeriod day14() { return between("20261214", "00:00:00", "20261214", "23:59:59"); }
};

TEST_F(DepositTakingsTest, ReceiptsAndRefundsGoByModeIntoTwoRows)
{
    // An empty cashier name means all cashiers.
    const db::ResultSet rows = DepositInOutSummary(db(), day14(), QString());
    ASSERT_EQ(rows.size(), 2);
    const db::Row& in = rows[0];
    const db::Row& out = rows[1];
    EXPECT_EQ(in.str(u"XM"), S("收入"));
    EXPECT_EQ(in.money(u"XJJE"), dm("100"));   // the void and its counter row net to 0
    // Payments 67901, 67903 and 67904. The void and its counter row cancel in the amount but are
    // both counted; 67912 belongs to account class 2 and is not.
    EXPECT_EQ(in.integer(u"XJZS"), 3);
    EXPECT_EQ(in.money(u"YHJE"), dm("40"));
    EXPECT_EQ(in.money(u"YBJE"), dm("60"));
    EXPECT_EQ(in.integer(u"YBZS"), 1);
    EXPECT_EQ(in.money(u"KJE"), dm("50"));
    EXPECT_EQ(in.money(u"DZQBJE"), dm("25"));
    // 100 + 40 + 60 + 50 + 25 = 275. The 70 paid in mode 10 appears in no column and not in the
    // total either.
    EXPECT_EQ(in.money(u"HJ"), dm("275")) << "mode 10 fills nothing";
    EXPECT_EQ(out.str(u"XM"), S("退出"));
    EXPECT_EQ(out.money(u"XJJE"), dm("-20"));
    // Mode 4's refund adds to the insurance amount, not to its count.
    EXPECT_EQ(out.money(u"YBJE"), dm("-20"));
    // The amount is -15 from mode 4 and -5 from mode 3, and only the mode 3 row is counted.
    EXPECT_EQ(out.integer(u"YBZS"), 1);
    EXPECT_EQ(out.money(u"HJ"), dm("-40"));
    EXPECT_EQ(out.money(u"KJE"), Money());
    // The footer nets the two rows: received plus refunded.
    EXPECT_EQ(in.money(u"HJ") + out.money(u"HJ"), dm("235"));

    const db::ResultSet one = DepositInOutSummary(db(), day14(), S("赵收"));
    // 100 + 50 + 25, all from this cashier. The refund row is still returned when nothing was
    // refunded, so callers can index both rows.
    EXPECT_EQ(one[0].money(u"HJ"), dm("175"));
    EXPECT_EQ(one[1].money(u"HJ"), Money()) << "no refunds of this cashier: 0 everywhere";
}

TEST_F(DepositTakingsTest, DailyTakingsHaveDaySubtotalsAndAGrandTotal)
{
    // Only modes 1, 2, 8 and 18 add up here: 钱收 shows 40 received and 20 refunded, without the
    // payments in modes 3, 4 and 10. Refunds appear as positive figures, so the last column is
    // received less refunded. Subtotals and the grand total have an empty date.
    const db::ResultSet rows = DailyDepositTakings(db(), S("20261214"), S("20261215"));
    QStringList listed;
    for (const db::Row& r : rows)
        listed << r.str(u"CZRQ00") + u'|' + r.str(u"CZYXM0") + u'|' + r.money(u"JFJE00").plainText() + u'|'
                      + r.money(u"TFJE00").plainText() + u'|' + r.money(u"YE0000").plainText();
    EXPECT_EQ(listed, (QStringList{S("20261214|赵收|175|0|175"), S("20261214|钱收|40|20|20"), S("|小 计|215|20|195"),
                                   S("20261215|赵收|10|0|10"), S("|小 计|10|0|10"), S("|合 计|225|20|205")}));
    const db::ResultSet none = DailyDepositTakings(db(), S("20261201"), S("20261201"));
    // A period without payments still gives the grand total row, with its amounts NULL and not 0.
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].str(u"CZYXM0"), S("合 计"));
    EXPECT_TRUE(none[0].isNull(u"JFJE00"));
}

TEST_F(DepositTakingsTest, StatisticsByModeFollowTheBoxesAndTheHospital)
{
    // The cases fill this by position, so the order of the seven flags must stay as it is;
    // swapping two would compile and test something else.
    struct Case {
        const char* name;
        bool received, refunded, voided, cash, transfer, card, wallet;
        const char* hospital;
        const char* cashier;
        QList<int> djh;
    };
    // Ticking no mode gives the same list as ticking all four, and not every payment: 67907 in
    // mode 3 and 67910 in mode 10 stay out both times. Hospital "0" and an empty cashier mean no
    // restriction. Payment 67901 has department 0 and is found under hospital 01 through its
    // cashier's department 6711.
    const Case cases[] = {
        {"as they start: cash receipts, voids included", true, false, false, true, false, false, false, "0", "", {67901, 67903, 67904}},
        {"every mode ticked", true, false, false, true, true, true, true, "0", "", {67901, 67902, 67903, 67904, 67906, 67911}},
        {"no mode ticked", true, false, false, false, false, false, false, "0", "", {67901, 67902, 67903, 67904, 67906, 67911}},
        {"refunds", false, true, false, false, false, false, false, "0", "", {67905}},
        {"voids only", false, false, true, false, false, false, false, "0", "", {67903, 67904}},
        {"all three flags", true, true, true, true, false, false, false, "0", "", {67901, 67903, 67904, 67905}},
        {"department 0 goes by the cashier's", true, true, true, false, false, false, false, "01", "", {67901, 67902, 67903, 67904, 67911}},
        {"hospital 02", true, true, true, false, false, false, false, "02", "", {67905, 67906}},
        {"a cashier", true, true, true, false, false, false, false, "0", "钱收", {67905, 67906}},
        {"a name bound as text", true, true, true, false, false, false, false, "0", "' OR '1'='1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so no setting carries over from the one before.
        DepositModeFilter f;
        f.period = day14();
        f.received = c.received;
        f.refunded = c.refunded;
        f.voided = c.voided;
        f.cash = c.cash;
        f.transfer = c.transfer;
        f.bankCard = c.card;
        f.wallet = c.wallet;
        f.hospital = S(c.hospital);
        f.cashierName = S(c.cashier);
        QList<int> djh;
        for (const db::Row& r : DepositModeStatistics(db(), f))
            djh << int(r.integer(u"DJH000"));
        // The expected numbers are in ascending order; the order in which the report returns its
        // rows is not tested here.
        std::sort(djh.begin(), djh.end());
        EXPECT_EQ(djh, c.djh);
    }
}

// Each cashier's numbers in order, runs joined, "99" before "100", a non-numeric number listed
// last; the void's counter row is no number; a second run finds the scratch table empty again.
TEST_F(DepositTakingsTest, ReceiptNumbersPerCashierAreReadAndRolledBack)
{
    // The second run would pick up whatever the first had left in the scratch table and show the
    // numbers twice.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const db::ResultSet rows = DepositInvoiceUsage(db(), day14());
        ASSERT_EQ(rows.size(), 2);
        QStringList listed;
        // BMMC00 carries the cashier's name here. The five columns after it hold the valid numbers
        // of types 7, 2 and 1, then the voided ones of type 7 and type 1; 0000102 and 5000 are the
        // voided ones.
        for (const db::Row& r : rows)
            listed << r.str(u"BMMC00") + u'|' + r.str(u"TEMP01") + u'|' + r.str(u"TEMP02") + u'|' + r.str(u"TEMP03") + u'|'
                          + r.str(u"TEMP04") + u'|' + r.str(u"TEMP05");
        // Sorted because the order of the cashiers is not part of what is checked.
        listed.sort();
        EXPECT_EQ(listed, (QStringList{S("赵收|0000100-0000101||99-100,A17|0000102|"), S("钱收||0000200|||5000")}));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_ZHTJ00_TEMP00")).toInt(), 0);
    }
    // Without receipts there is no row at all, unlike the daily takings with their lone total row.
    EXPECT_TRUE(DepositInvoiceUsage(db(), between("20261201", "00:00:00", "20261201", "23:59:59")).empty());
}

} // namespace
} // namespace his::accounts
