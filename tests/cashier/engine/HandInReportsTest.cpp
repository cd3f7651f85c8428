// The hand-in reports: a reprint takes one number of the hand-in sheet book, the statistics and the
// provisional daily report leave nothing behind and add up to the sheets, confirmation locks a
// sheet, and the cash advance lowers the cash still to hand in.
#include "cashier/engine/HandIn.h"
#include "cashier/engine/HandInAudits.h"
#include "cashier/engine/HandInReports.h"
#include "cashier/engine/RegistrationReport.h"
#include "platform/core/Text.h"
#include "support/EngineFixtures.h"

#include <gtest/gtest.h>

namespace his::cashier::reportstest {

// The parse result is dereferenced without a check, so the text must be a well-formed amount such
// as "-12.00".
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// These numbers are the YGBH00 keys of the seeded employees. Some SQL below spells them out as
// text ('2101' as owner of the sheet book, 1101 in the CASE and in SFY000), so a change here has
// to be made there too.
constexpr qint64 Zhang = 1101, Li = 1102, Office = 2101;
// Expected strings below repeat this day as 20261214, and one test counts on it being a Monday. A
// different day or clock would move the cut-offs and the confirmation time out of the periods used
// here.
const QDate Day(2026, 12, 14);   // the fixed clock: 09:30:00

// One payment row for pay(). The expectations below read mode 1 as cash, 2 as transfer and 8 as
// bank card, account class 0 as a charge and 1 as a deposit, and flag "1" goes with the negative
// refund amount.
struct Payment {
    qint64 djh, cashier;
    int accountClass;
    const char* amount;
    int mode;
    const char* time;
    const char* flag;
};
// Zhang's morning: charges in cash, card and transfer, a cash refund and a deposit; Li's cash.
const Payment Morning[] = {
    {21, Zhang, 0, "60.00", 1, "08:00:00", "0"}, {22, Zhang, 0, "45.50", 8, "08:05:00", "0"},
    {23, Zhang, 0, "30.00", 2, "08:10:00", "0"}, {24, Zhang, 0, "-12.00", 1, "08:15:00", "1"},
    {25, Zhang, 1, "200.00", 1, "08:20:00", "0"}, {26, Li, 0, "18.00", 1, "08:30:00", "0"},
};

// Every test starts from the rows SetUp() commits. Of the helpers, setParameter() opens and
// commits its own save, while pay() writes into whatever save the caller has open, so a test wraps
// it in a SaveScope and commits before it hands in.
class HandInReportsTest : public test::EngineDbTest {
protected:
    // The base fixture is set up first because everything after it works through db(). All seed
    // rows go into one save that is committed at the end, so the code under test starts from
    // committed data.
    void SetUp() override
    {
        EngineDbTest::SetUp();
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (11, '收费处', '000001')"));
        // Name and badge matter beyond this insert: the daily report and the cash journal pick a
        // cashier by the two joined with an underscore, as in "张收费_zsf".
        for (const auto& [id, name, badge] : {std::tuple{Zhang, "张收费", "zsf"}, {Li, "李收费", "lsf"}, {Office, "王财务", "wcw"}})
            db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (:id, :xm, :xkh, 11, '3')"),
                      {{S("id"), id}, {S("xm"), S(name)}, {S("xkh"), S(badge)}});
        // The codes tie the other rows together: '5' is the kind of the sheet book below, and '1'
        // and '7' are the kinds under which invoices and deposit receipts appear on a sheet.
        for (const auto& [code, name] : {std::pair{"1", "门诊发票"}, {"5", "缴款单"}, {"7", "预交金收据"}})
            db().exec(S("INSERT INTO BM_PJLXB0 (PLBH00, PLMC00) VALUES (:bh, :mc)"), {{S("bh"), S(code)}, {S("mc"), S(name)}});
        // Zhang's five rows come to 60 - 12 + 200 = 248.00 cash, 45.50 card and 30.00 transfer,
        // 323.50 in all; Li has 18.00 cash. Most expected amounts below are derived from these
        // sums.
        for (const Payment& p : Morning)
            pay(p.djh, p.cashier, p.accountClass, yuan(p.amount), p.mode, Day, p.time, p.flag);
        // The office's book of paper hand-in sheets.
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
                    "VALUES (71, '2101', 'Y', '5', '0000501', '0000501', '0000600')"));
        save.commit();
    }
    // Writes one payment without a receipt (PJH000 is not set) and without the name of its payment
    // mode (ZFFSMC); the operator's name is just 'x'. Tests that need any of these update the row
    // afterwards. JKBID0 is not set either, and the row counts as open until a hand-in marks it.
    void pay(qint64 djh, qint64 cashier, int accountClass, Money amount, int mode, const QDate& day, const char* time, const char* flag)
    {
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00, JFRQ00, JFSJ00, ZFFS00, JZDH00, JFCZY0, CZYXM0, JFBZ00) "
                    "VALUES (:djh, 1, :lb, :je, :rq, :sj, :zffs, 0, :czy, 'x', :bz)"),
                  {{S("djh"), djh}, {S("lb"), accountClass}, {S("je"), amount}, {S("rq"), day.toString(S("yyyyMMdd"))},
                   {S("sj"), S(time)}, {S("zffs"), mode}, {S("czy"), cashier}, {S("bz"), S(flag)}});
    }
    // Commits at once, so the parameter is in place for the next call that reads it; use it before
    // the hand-in it is meant to influence.
    void setParameter(const char* name, const char* value)
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (:n, :v, '999')"), {{S("n"), S(name)}, {S("v"), S(value)}});
        save.commit();
    }
    // The office operator hands in for the given cashier, up to the given time on Day. A refusal
    // is reported with EXPECT because ASSERT cannot be used in a function that returns a value;
    // the test then goes on with whatever number the sheet text converts to, 0 if it is not a
    // number.
    qint64 handIn(qint64 cashier, const char* time, const QString& serial = S("J1"))
    {
        const Registered r = commitHandIn(db(), HandInSettings{}, Office, S("王财务"), cashierById(db(), cashier), Day, S(time), serial);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.sheet.toLongLong();
    }
    // Reads a single value as text and trims it, so that a blank-padded column still equals the
    // plain string it is compared with.
    QString text(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toString().trimmed(); }
    Money sum(const QString& sql, const db::Params& p = {}) { return db().queryValue(sql, p).toMoney(); }
    // Ends at 09:25, so it covers all cut-offs used in these tests, but not a confirmation, which
    // is stamped by the clock at 09:30. Tests that select by confirmation time therefore use a
    // longer period.
    ReportPeriod morning() const { return {Day, Day, S("07:00:00"), S("09:25:00")}; }
};

// Follows the book seeded in SetUp(): the hand-in uses 0000501, the reprint 0000502, and 0000503
// is still next after the refused attempt.
TEST_F(HandInReportsTest, AReprintTakesTheNextHandInSheetNumberOnceAndARefusedOneNone)
{
    setParameter("SF_PJHSC0", "1");
    // With the parameter set to "1" the sheet number comes from the office's book, so the text
    // passed here must not turn up on the sheet; the check for 0000501 shows that.
    const qint64 sheet = handIn(Zhang, "09:00:00", S("ignored"));
    const qint64 receipt = text(S("SELECT PJH000 FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), sheet}}).toLongLong();
    ASSERT_EQ(text(S("SELECT PJXH00 FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), sheet}}), S("0000501")) << "the hand-in took the first";
    // Asking for the serial does not use it up: the two later calls both return 0000503 although
    // the second follows another request.
    const SerialField serial = handInSerial(db(), true, Office);
    EXPECT_TRUE(serial.readOnly);
    EXPECT_EQ(serial.text, S("0000502"));

    const Confirmed done = reprintSheet(db(), receipt, serial.text, Office, S("王财务"));
    ASSERT_TRUE(done.ok()) << done.message.toStdString();
    EXPECT_EQ(handInSerial(db(), true, Office).text, S("0000503")) << "one number taken";
    EXPECT_EQ(text(S("SELECT PJZT00 FROM SF_PJSYQK WHERE PJH000 = :p"), {{S("p"), receipt}}), S("1")) << "the old paper voided";
    // The sheet has a row for each receipt kind, here invoices and deposits. DISTINCT folds them
    // into one value, the new number the reprint wrote to the sheet.
    EXPECT_EQ(text(S("SELECT DISTINCT PJXH00 FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), sheet}}), S("0000502"));

    // The old receipt again: refused, and no number taken; no transaction stays open.
    const Confirmed again = reprintSheet(db(), receipt, S("0000503"), Office, S("王财务"));
    EXPECT_EQ(again.message, S("您所要补打的缴款单票据已作废,系统不能再进行票据补打!"));
    EXPECT_EQ(handInSerial(db(), true, Office).text, S("0000503"));
    // Guards the refusal path: a reprint that gives up after opening a save has to close it again,
    // or the following work on this connection would run inside it.
    EXPECT_FALSE(db().inSave());
}

// Hands in twice, so that both ways of finding the start of the period are seen: the first sheet
// has no predecessor and starts at its earliest payment, the second starts at the cut-off of the
// first.
TEST_F(HandInReportsTest, TheTemplateShowsThePeriodTheVoidedReceiptsAndTheAmountsInWords)
{
    // A voided invoice and registration slip of the morning, covered by the sheet.
    {
        // The voided receipts are attached before the hand-in, since the sheet covers the receipts
        // of the payments it takes. Three kinds are used, '1', '0' and '7', to show which line of
        // the template each reaches.
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, PJXH00, PJZT00, PLBH00, XJJE00, ZZJE00) VALUES "
                    "(801, '0000123', '1', '1', 20, 5), (802, '0000009', '1', '0', 8, 0), (803, '0000124', '1', '7', 3, 0)"));
        db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 801 WHERE DJH000 = 21"));
        db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 802 WHERE DJH000 = 23"));
        db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 803 WHERE DJH000 = 25"));
        save.commit();
    }
    // The cut-off lies after Zhang's last seeded payment at 08:20, so this sheet takes all five of
    // them.
    const qint64 first = handIn(Zhang, "08:40:00");
    const SheetTemplateData d1 = sheetTemplateData(db(), first, S("岚舟医院"), false);
    EXPECT_EQ(d1.texts.at(S("qrlbCZRQ00")), S("20261214 08:00:00 至 20261214 08:40:00")) << "from the first payment";
    // The amount is cash plus transfer of the voided invoice, 20 + 5 = 25, shown as negative. The
    // voided deposit receipt 0000124 is not part of this line.
    EXPECT_EQ(d1.addedLines.at(S("qrlbZFFPD0")), S("作废的发票:   票据序号:0000123(-25元);"));
    EXPECT_EQ(d1.addedLines.at(S("qrlbZFGHD0")), S("作废的挂号单：票据序号:0000009(-8元);"));
    const Money due = sum(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), first}});
    EXPECT_EQ(due, yuan("248.00")) << "60 - 12 + 200";
    // The cash amount stands in words with the figures on a second line, while the card amount
    // below has both on one line; the line break belongs to the expected text.
    EXPECT_EQ(d1.texts.at(S("qrlbXJJE00")), S("贰佰肆拾捌元整\n(￥248.00)"));
    EXPECT_EQ(d1.texts.at(S("qrlbYHKJE00")), S("肆拾伍元伍角整(￥45.50)"));
    EXPECT_EQ(d1.texts.at(S("qrlbSFY000")), S("张收费"));
    EXPECT_EQ(d1.sums.first().money(u"HJ"), sum(S("SELECT SUM(PJHJJE) FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), first}}));
    {
        db::SaveScope save(db());
        // pay() leaves the settlement at 0 and the mode name unset. The breakdown needs both: the
        // settlement leads to the items, 40 + 20 = 60, which is exactly the amount of payment 21,
        // and the name appears in the line of modes.
        db().exec(S("UPDATE SF_BRJFB0 SET JZDH00 = 555, ZFFSMC = '现金' WHERE DJH000 = 21"));
        db().exec(S("INSERT INTO SF_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00) VALUES (555, 1, '西药费', 40), (555, 2, '检查费', 20)"));
        save.commit();
    }
    const ItemBreakdown items = receiptItemBreakdown(db(), morning(), S("门诊发票"));
    ASSERT_EQ(items.rows.size(), 2);
    EXPECT_EQ(items.rows[0].money(u"XMJE00") + items.rows[1].money(u"XMJE00"), yuan("60.00"));
    EXPECT_EQ(items.modes, S("其中:现金:60.00; "));
    EXPECT_EQ(receiptItemBreakdown(db(), morning(), S("门诊发票' OR '1' = '1")).rows.size(), 0) << "a value, never SQL";
    // Filtered by receipt kind '1': payment 23 hangs on a receipt of kind '0' and 25 on one of
    // kind '7', and 22 and 24 have no receipt, which leaves payment 21.
    const db::ResultSet invoices = sheetPayments(db(), first, S("1"));
    ASSERT_EQ(invoices.size(), 1) << "the payment on the voided invoice";
    EXPECT_EQ(invoices[0].str(u"PLMC00"), S("门诊发票"));

    {
        db::SaveScope save(db());
        // At 09:10 the payment lies after the first cut-off and before the second, so it is the
        // one payment of the second sheet. Its amount also exercises the thousands separator and
        // the jiao in the words.
        pay(31, Zhang, 0, yuan("1234.50"), 1, Day, "09:10:00", "0");
        save.commit();
    }
    const qint64 second = handIn(Zhang, "09:20:00");
    const SheetTemplateData d2 = sheetTemplateData(db(), second, S("岚舟医院"), false);
    EXPECT_EQ(d2.texts.at(S("qrlbCZRQ00")), S("20261214 08:40:00 至 20261214 09:20:00")) << "from the previous sheet";
    EXPECT_EQ(d2.texts.at(S("qrlbXJJE00")), S("壹仟贰佰叁拾肆元伍角整\n(￥1,234.50)"));
    // Payment 31 has no voided receipt, and those of the first sheet must not show up again on the
    // second.
    EXPECT_TRUE(d2.addedLines.empty());
}

// Three sheets are made, 248.00 and 40.00 from Zhang and 18.00 from Li. The statistics are then
// run again after each change, since a batch is rolled back and the rows of an earlier run do not
// follow later edits.
TEST_F(HandInReportsTest, ConfirmationStatisticsAddUpToTheSheetsAndAConfirmedSheetIsLocked)
{
    const qint64 first = handIn(Zhang, "08:40:00");
    {
        db::SaveScope save(db());
        pay(32, Zhang, 0, yuan("40.00"), 1, Day, "09:00:00", "0");
        save.commit();
    }
    const qint64 second = handIn(Zhang, "09:20:00");
    const qint64 third = handIn(Li, "09:20:00");
    // Counted after the hand-ins and before the statistics, so that any difference later can come
    // from the statistics alone.
    const int batchesBefore = text(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt();

    BatchRun run = confirmationStatistics(db(), morning(), false);
    ASSERT_TRUE(run.ok()) << run.message.toStdString();
    ASSERT_EQ(run.rows.size(), 3);
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_GHKSTJ")).toInt(), batchesBefore) << "the batch is rolled back";
    Money shownDue, sheetsDue;
    // On each row GHKS08 is what is left of GHKS06 once the amount handed in, GHKS07, is taken
    // off; BEIZHU "0" marks a sheet not yet confirmed.
    for (const db::Row& r : run.rows) {
        shownDue += r.money(u"GHKS05");
        EXPECT_EQ(r.str(u"BEIZHU"), S("0"));
        EXPECT_EQ(r.money(u"GHKS08"), r.money(u"GHKS06") - r.money(u"GHKS07"));
    }
    sheetsDue = sum(S("SELECT SUM(JKJE00) FROM BM_JKB000"));
    // Both sides come to 248 + 40 + 18 = 306.00.
    EXPECT_EQ(shownDue, sheetsDue);
    EXPECT_EQ(run.rows[0].money(u"GHKS02"), yuan("200.00")) << "deposit cash";
    // 60 - 12 = 48; together with the 200.00 of deposits that is the 248.00 of the first sheet.
    EXPECT_EQ(run.rows[0].money(u"GHKS04"), yuan("48.00")) << "cash settlements net of the refund";

    // The amount handed in: typed, zero refused, then changed; the difference is carried over.
    EXPECT_FALSE(handedInAmount(S("0")));
    EXPECT_FALSE(handedInAmount(S("abc")));
    EXPECT_FALSE(handedInAmount(S("-3")));
    // Money() is zero. The edit itself refuses it, so the rule holds even for a caller that did
    // not go through handedInAmount().
    const Confirmed zero = editConfirmation(db(), first, Money(), Office);
    EXPECT_EQ(zero.message, S("今日上交金额不能为零！"));
    // 240.00 is entered against 248.00 due, so 8.00 stays open. It shows as GHKS08 on this sheet
    // and as GHKS01 on the cashier's following one.
    ASSERT_TRUE(editConfirmation(db(), first, yuan("240.00"), Office).ok());
    run = confirmationStatistics(db(), morning(), false);
    EXPECT_EQ(run.rows[0].money(u"GHKS07"), yuan("240.00"));
    EXPECT_EQ(run.rows[0].money(u"GHKS08"), yuan("8.00"));
    EXPECT_EQ(run.rows[1].money(u"GHKS01"), yuan("8.00")) << "carried to the next sheet";

    // Confirmed: never confirmed or changed again.
    ASSERT_TRUE(editConfirmation(db(), first, std::nullopt, Office).ok());
    EXPECT_EQ(editConfirmation(db(), first, std::nullopt, Office).message, QStringLiteral("缴款单[%1]已确认,不能再修改!").arg(first));
    EXPECT_FALSE(editConfirmation(db(), first, yuan("1.00"), Office).ok());
    // The refused change to 1.00 must not have reached the stored item '07'.
    EXPECT_EQ(sum(S("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 = :jk"), {{S("jk"), first}}), yuan("240.00"));
    run = confirmationStatistics(db(), morning(), false);
    EXPECT_EQ(run.rows[0].str(u"BEIZHU"), S("1"));
    // The confirmation carries the clock's 09:30, which morning() would miss. Selected by
    // confirmation time, just the one confirmed sheet is found.
    const ReportPeriod confirmedBy{Day, Day, S("07:00:00"), S("10:00:00")};   // confirmed at 09:30
    EXPECT_EQ(confirmationStatistics(db(), confirmedBy, true).rows.size(), 1) << "by confirmation time";

    // Page two: Zhang's two sheets on one row, summed; Li's; the total.
    const db::ResultSet page = amountsPerCashier(db(), morning(), false);
    ASSERT_EQ(page.size(), 3);
    // The expected sum is read back from the stored item '07' of both sheets, so it follows the
    // 240.00 entered above instead of the amount first due.
    const Money zhang = sum(S("SELECT SUM(XMJE00) FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 IN (:a, :b)"),
                            {{S("a"), first}, {S("b"), second}});
    EXPECT_EQ(page[0].str(u"ZWXM00"), S("张收费"));
    EXPECT_EQ(page[0].money(u"XMJE00"), zhang);
    EXPECT_EQ(page[1].money(u"XMJE00"), sum(S("SELECT XMJE00 FROM BM_JKKJMX WHERE XMBH00 = '07' AND JKDH00 = :c"), {{S("c"), third}}));
    EXPECT_EQ(page[2].str(u"ZWXM00"), S("合计"));
    // The total row has to equal the rows above it, not a sum worked out separately.
    EXPECT_EQ(page[2].money(u"XMJE00"), page[0].money(u"XMJE00") + page[1].money(u"XMJE00"));
    EXPECT_EQ(amountsPerCashier(db(), confirmedBy, true).size(), 2) << "only the confirmed sheet and the total";
}

// The report shows what a hand-in would take without leaving one behind. The test therefore runs
// it, looks for traces, and then makes the real sheet to compare the amounts.
TEST_F(HandInReportsTest, TheDailyReportLeavesNoSheetAndShowsWhatAHandInThenTakes)
{
    const int sheets = text(S("SELECT COUNT(*) FROM BM_JKB000")).toInt();
    BatchRun report;
    // Run twice on purpose: had the first run left the payments marked, the second would no longer
    // find them open.
    for (int run = 0; run < 2; ++run) {
        report = dailyReport(db(), morning(), S("张收费_zsf"), false, Office, S("王财务"));
        ASSERT_TRUE(report.ok()) << report.message.toStdString();
        EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_JKB000")).toInt(), sheets);
        // JKBID0 holds the sheet a payment is on, and 0 means open, so this shows that no payment
        // stayed marked.
        EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JKBID0 <> 0")), S("0"));
        EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_SFYJKB")), S("0"));
    }
    ASSERT_EQ(report.rows.size(), 2) << "invoices and deposits";
    // The cut-off equals the end of morning(), so sheet and report cover the same payments.
    const qint64 sheet = handIn(Zhang, "09:25:00");
    for (const db::Row& r : report.rows) {
        // Report rows and sheet rows are matched by receipt kind, PJBH00, and then compared column
        // by column. The order of the rows plays no part.
        const db::Row kind = db().query(S("SELECT * FROM BM_JKB000 WHERE JKDH00 = :jk AND PJBH00 = :bh"),
                                        {{S("jk"), sheet}, {S("bh"), r.str(u"PJBH00")}})
                                 .first();
        for (const char* column : {"PJHJJE", "XJJE00", "ZZJE00", "YHKJE0", "HSZFJE", "JKJE00"})
            EXPECT_EQ(r.money(QString::fromLatin1(column)), kind.money(QString::fromLatin1(column))) << column;
    }
    // Every cashier, one row each.
    const BatchRun all = dailyReport(db(), morning(), QString(), true, Office, S("王财务"));
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.rows.size(), 1) << "Zhang has nothing open any more";
    EXPECT_EQ(all.rows[0].money(u"JKJE00"), yuan("18.00"));
}

// Follows the typed text through both steps, advanceAmount() for the input and recordAdvance() for
// the accepted amounts, and then checks the effect on the sheet.
TEST_F(HandInReportsTest, CashAdvancesAreRecordedAndLowerTheCashToHandIn)
{
    struct Case {
        const char* typed;
        const char* refusal;
    };
    // Empty text is accepted and recorded as 0, like 12.50. A null refusal in the table means the
    // input must pass; the two refused texts skip the recording through continue.
    for (const Case& c : {Case{"", nullptr}, {"12.50", nullptr}, {"-1", "现金预交金额应该不能是负值!"}, {"1x", "请输入正确的数值!"}}) {
        const AdvanceAmount a = advanceAmount(S(c.typed));
        ASSERT_EQ(bool(a.refusal), c.refusal != nullptr) << c.typed;
        if (a.refusal) {
            EXPECT_EQ(a.refusal->text, S(c.refusal));
            continue;
        }
        ASSERT_TRUE(recordAdvance(db(), Zhang, S("张收费"), a.amount).ok());
    }
    EXPECT_FALSE(recordAdvance(db(), Zhang, S("张收费"), yuan("-5")).ok()) << "the procedure refuses it too";
    // The day's advances are 0 + 12.50; the refused -1 and -5 left nothing.
    EXPECT_EQ(advancesOfDay(db(), Zhang, Day), yuan("12.50"));
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM SF_BRJFB0 WHERE JFLBID = 5")), S("2")) << "0 recorded like any other";
    {
        // Made at the clock's 09:30: moved before the cut-off, as if the hand-in came later.
        db::SaveScope save(db());
        db().exec(S("UPDATE SF_BRJFB0 SET JFSJ00 = '09:00:00' WHERE JFLBID = 5"));
        save.commit();
    }
    const qint64 sheet = handIn(Zhang, "09:25:00");
    EXPECT_EQ(sum(S("SELECT SUM(JKJE00) FROM BM_JKB000 WHERE JKDH00 = :jk"), {{S("jk"), sheet}}), yuan("235.50")) << "248 - 12.50";
}

// Payments in and out are shown apart: Zhang's refund of 12.00 does not reduce the 335.50 received
// but stands as a positive amount in FKJE00.
TEST_F(HandInReportsTest, TheSummaryShowsWhatTheSheetsReceivedAndPaidOut)
{
    handIn(Zhang, "09:25:00");
    handIn(Li, "09:25:00");
    // The last argument selects the branch. "0" applies no such limit here, as both cashiers are
    // listed, while an unknown branch lists nobody.
    const BatchRun run = handInSummary(db(), morning(), QString(), S("0"));
    ASSERT_TRUE(run.ok());
    ASSERT_EQ(run.rows.size(), 2);
    EXPECT_EQ(run.rows[0].str(u"GHRQ00"), S("张收费"));
    EXPECT_EQ(run.rows[0].money(u"SKJE00"), yuan("335.50")) << "60 + 45.50 + 30 + 200";
    EXPECT_EQ(run.rows[0].money(u"FKJE00"), yuan("12.00"));
    EXPECT_EQ(run.rows[0].money(u"YE0000"), sum(S("SELECT SUM(ZJJE00) FROM BM_JKB000 WHERE SFY000 = '1101'")));
    EXPECT_EQ(handInSummary(db(), morning(), S("李收费"), S("0")).rows.size(), 1);
    EXPECT_EQ(handInSummary(db(), morning(), QString(), S("000009")).rows.size(), 0) << "another branch";

    const BatchRun accounts = accountingStatistics(db(), morning(), 0, false);
    ASSERT_TRUE(accounts.ok());
    // The columns are numbered, and the captions say which cashier each belongs to; the row total
    // XMHJ00 must be the sum of the two cashier columns.
    EXPECT_EQ(accounts.captions.at(S("GHKS01")), S("张收费"));
    EXPECT_EQ(accounts.captions.at(S("GHKS02")), S("李收费"));
    for (const db::Row& r : accounts.rows)
        EXPECT_EQ(r.money(u"XMHJ00"), r.money(u"GHKS01") + r.money(u"GHKS02")) << r.str(u"GHRQ00").toStdString();
    EXPECT_EQ(accounts.rows[0].str(u"GHRQ00"), S("现金"));
    // The assignment of cashiers to columns is working data of the run and must be gone
    // afterwards.
    EXPECT_EQ(text(S("SELECT COUNT(*) FROM BM_GHKSTJ_KSDY00")), S("0"));
}

TEST_F(HandInReportsTest, TheHandInAuditListsOnlyHandedInPaymentsAndItsModeSumsAreTheSheets)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金'), (2, '转账'), (8, '银行卡')"));
        // pay() stored 'x' as the operator and no mode name. The audit filters by the name and
        // labels its sums with the modes, so both are filled in; the seeded modes are 1, 2 and 8,
        // so ELSE means bank card.
        db().exec(S("UPDATE SF_BRJFB0 SET ZFFSMC = CASE ZFFS00 WHEN 1 THEN '现金' WHEN 2 THEN '转账' ELSE '银行卡' END, "
                    "CZYXM0 = CASE JFCZY0 WHEN 1101 THEN '张收费' ELSE '李收费' END"));
        save.commit();
    }
    const qint64 sheet = handIn(Zhang, "09:25:00");
    {
        db::SaveScope save(db());
        // Written after the hand-in, so it stays open although its time lies before the cut-off.
        pay(41, Zhang, 0, yuan("7.00"), 1, Day, "08:45:00", "0");   // open: never listed
        save.commit();
    }
    const AuditList audit = handInAudit(db(), morning(), QString());
    int zhang = 0;
    for (const db::Row& r : audit.rows) {
        EXPECT_NE(r.integer(u"JKBID0"), 0);
        // The comparison adds 1 for each of Zhang's rows. The five are payments 21 to 25, without
        // the open payment 41.
        zhang += r.integer(u"JFCZY0") == Zhang;
    }
    EXPECT_EQ(zhang, 5);
    // Refunds are stored as negative amounts in their own column HSZFJE. They are added to XJJE00
    // because the audit lists them among the cash payments: 260 - 12 = 248.
    const db::Row s = db().query(S("SELECT SUM(XJJE00 + HSZFJE) AS XJ, SUM(ZZJE00) AS ZZ, SUM(YHKJE0) AS YHK FROM BM_JKB000 WHERE JKDH00 = :jk"),
                                 {{S("jk"), sheet}})
                          .first();
    EXPECT_TRUE(audit.totals.startsWith(S("合计: "))) << audit.totals.toStdString();
    for (const auto& [mode, column] : {std::pair{"现金", "XJ"}, {"转账", "ZZ"}, {"银行卡", "YHK"}})
        EXPECT_TRUE(audit.totals.contains(S(mode) + u':' + s.money(S(column)).plainText() + S("元  "))) << audit.totals.toStdString();
    EXPECT_EQ(handInAudit(db(), morning(), S("张收费")).rows.size(), 5);
    EXPECT_EQ(handInAudit(db(), morning(), S("张收费 ")).rows.size(), 0) << "the name as typed, untrimmed";
    EXPECT_EQ(handInSheetRows(db(), sheet).size(), 2);
    // This audit also counts open payments: the six of the morning and payment 41.
    EXPECT_EQ(cashIncomeAudit(db(), morning(), QString()).size(), 7);
}

// A cashier is chosen by name and badge in one string. The second badge starts with the first, so
// a comparison by prefix would mix the two cashiers' rows and the totals would show it.
TEST_F(HandInReportsTest, TheJournalMatchesTheBadgeExactlyAndTotalsWhatItLists)
{
    {
        db::SaveScope save(db());
        // 黄收费's badge "zsf1" begins with 张收费's "zsf".
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00, YGXZ00) VALUES (1103, '黄收费', 'zsf1', 11, '3')"));
        db().exec(S("INSERT INTO SF_PJSYQK (PJH000, FZPJH0, PJXH00, PJZT00, PLBH00, XM0000) VALUES (901, 901, '0000777', '0', '1', '病人甲'), "
                    "(902, 902, '0000778', '0', '1', '病人乙')"));
        pay(51, 1103, 0, yuan("9.90"), 8, Day, "08:50:00", "0");
        // A row of 0.00 that must not be listed; with it Zhang would have six rows instead of
        // five.
        pay(52, Zhang, 0, yuan("0.00"), 1, Day, "08:55:00", "0");
        db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 901 WHERE DJH000 = 22"));
        db().exec(S("UPDATE SF_BRJFB0 SET PJH000 = 902 WHERE DJH000 = 51"));
        save.commit();
    }
    const std::vector<JournalCashier> cashiers = journalCashiers(db(), morning(), false);
    ASSERT_EQ(cashiers.size(), 3u);
    EXPECT_EQ(cashiers[0].text, S("张收费_zsf"));
    struct Case {
        const char* node;
        bool cashOnly;
        int rows;
        const char* total;
    };
    // Zhang's rows are 60 + 45.50 + 30 - 12 + 200 = 323.50, the cash among them 248.00. For all
    // cashiers, Li's 18.00 and the 9.90 by card bring it to 351.40.
    for (const Case& c : {Case{"张收费_zsf", false, 5, "323.50"}, {"张收费_zsf", true, 3, "248.00"}, {"黄收费_zsf1", false, 1, "9.90"},
                          {"所有收费员", false, 7, "351.40"}}) {
        const Journal j = cashJournal(db(), morning(), S(c.node), c.cashOnly);
        EXPECT_EQ(j.rows.size(), c.rows) << c.node;
        EXPECT_EQ(j.total, yuan(c.total)) << c.node;
    }
    const Journal card = bankCardJournal(db(), morning(), S("张收费_zsf"));
    ASSERT_EQ(card.rows.size(), 1) << "the badge that begins the other's lists only its own";
    EXPECT_EQ(card.rows[0].str(u"XM0000"), S("病人甲"));
    EXPECT_EQ(card.total, yuan("45.50"));
    // With the flag set, cashiers without card payments drop out; Li took cash alone.
    EXPECT_EQ(journalCashiers(db(), morning(), true).size(), 2u);
}

// Works through the filter fields one after another on the same four registrations, then checks
// the rules of the grouping set-up, which need no database.
TEST_F(HandInReportsTest, TheRegistrationReportNetsCancellationsPerClassAndFiltersByStructuredFields)
{
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00, FLAG00) VALUES (12, '内科', '000001', '1'), (13, '外科', '000001', '1')"));
        db().exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通门诊'), (2, '专家门诊')"));
        db().exec(S("INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB) VALUES ('1', 1, '市医保', 'A'), ('2', 1, '区医保', 'A'), "
                    "('3', 1, '自费', 'B')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, YBLB00) VALUES (61, '甲', '男', '1'), (62, '乙', '女', '2'), "
                    "(63, '丙', '男', '3')"));
        // Registration 72 is cancelled on the same day and yields a second, negative row. 74
        // belongs to the day before and must stay out.
        const char* const rows[] = {
            "(71, 'G71', 61, 1, '20261214', '08:10:00', 1, 12, 5, 'clerk', '1', NULL, NULL, NULL)",
            "(72, 'G72', 62, 1, '20261214', '08:20:00', 1, 12, 5, 'clerk', '0', '20261214', '09:00:00', 'clerk')",
            "(73, 'G73', 63, 2, '20261214', '08:30:00', 1, 13, 20, 'clerk', '1', NULL, NULL, NULL)",
            "(74, 'G74', 63, 2, '20261213', '08:30:00', 1, 13, 20, 'clerk', '1', NULL, NULL, NULL)"};
        for (const char* r : rows)
            db().exec(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHLB00, GHRQ00, GHSJ00, FBBH00, GHKS00, GHJE00, GHYXM0, THBZ00, "
                        "THRQ00, THSJ00, THYXM0) VALUES ") + S(r));
        save.commit();
    }
    RegistrationFilter f;
    f.period = morning();
    // Worked out: fees 5 + 5 - 5 + 20 = 25.00, and registrations 1 + 1 - 1 + 1 = 2.
    RegistrationList all = registrations(db(), f);
    ASSERT_EQ(all.rows.size(), 4) << "three registrations and one cancellation of the day";
    Money shown;
    int count = 0;
    for (const db::Row& r : all.rows) {
        shown += r.money(u"GHF000");
        count += int(r.integer(u"GHCS00"));
    }
    EXPECT_EQ(all.total, shown);
    EXPECT_EQ(all.total, yuan("25.00"));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(all.status.startsWith(S("[挂号次数:] "))) << all.status.toStdString();
    EXPECT_TRUE(all.status.contains(S("普通门诊: 1 人、")));
    EXPECT_TRUE(all.status.contains(S("专家门诊: 1 人、")));
    EXPECT_TRUE(all.status.endsWith(S("[合计:] 25.00元")));

    // First one insurance kind, which leaves registration 71. With sameCentre the kinds sharing
    // its centre 'A' count too, adding 72 and its cancellation.
    f.insuranceKind = S("市医保");
    EXPECT_EQ(registrations(db(), f).rows.size(), 1);
    f.sameCentre = true;
    EXPECT_EQ(registrations(db(), f).rows.size(), 3) << "every kind of the centre";
    f = RegistrationFilter{};
    f.period = morning();
    f.department = S("外科");
    EXPECT_EQ(registrations(db(), f, true).status, S("[挂号次数:] 专家门诊: 1 人、[金额合计:] 20.00元"));
    f.department = S("' OR 1 = 1 --");
    EXPECT_EQ(registrations(db(), f).rows.size(), 0) << "a value, never SQL";
    // The end lies before the start, so nothing matches; the status line keeps its frame and shows
    // a plain 0.
    f.period = {Day, Day, S("09:00:00"), S("08:00:00")};
    f.department.clear();
    EXPECT_EQ(registrations(db(), f).status, S("[挂号次数:] [合计:] 0元"));

    // The grouping set-up.
    std::vector<SetupItem> items{{S("挂号科室"), false, true}, {S("就诊医生"), true, false}, {S("挂号类别"), false, true}};
    EXPECT_EQ(checkRegistrationSetup(items, {}), S("您所输入的数据不完整,至少必须有一项统计内容!"));
    items[0].ticked = true;
    // Pairs may be filled or empty as a whole; a pair with one side filled is refused.
    EXPECT_FALSE(checkRegistrationSetup(items, {{S("a"), S("b")}, {QString(), QString()}}));
    EXPECT_EQ(checkRegistrationSetup(items, {{S("a"), S("b")}, {S("2026121408:00:00"), QString()}}), S("您所输入的数据不完整,请重新输入!"));
    EXPECT_EQ(moveSetupItem(items, 0, -1), 0) << "the first does not move up";
    EXPECT_EQ(moveSetupItem(items, 1, 1), 1) << "a disabled item stays";
    // The return value is the item's new position. Moving up swaps it with the disabled item,
    // which cannot be moved itself but gives way.
    EXPECT_EQ(moveSetupItem(items, 2, -1), 1);
    EXPECT_EQ(items[1].name, S("挂号类别"));
}

// Starts without cut-off times, where the given start and end apply on the day itself, and then
// adds one for Monday to reach the other cases.
TEST_F(HandInReportsTest, TheWorkloadPeriodRunsFromYesterdaysCutOffOnlyWhenTheKindHasCutOffs)
{
    const QString start = S("08:00:00"), end = S("17:00:00");
    // Joins both ends into one string for comparison; inside this test it hides the fixture's
    // text().
    const auto text = [](const ReportPeriod& p) { return p.period().fromDate + p.fromTime + u'-' + p.period().toDate + p.toTime; };
    EXPECT_EQ(text(cutOffPeriod(db(), Day, S("0"), start, end)), S("2026121408:00:00-2026121417:00:00")) << "no cut-off times";
    {
        db::SaveScope save(db());
        // Monday the 14th at 18:30; Sunday the 13th has none; an inpatient time on Monday.
        db().exec(S("INSERT INTO XT_MRJKSJ (XQXH00, XQMC00, MRJKSJ, MZZYBZ) VALUES (1, '星期一', '18:30:00', '0'), "
                    "(1, '星期一', '20:00:00', '1')"));
        save.commit();
    }
    // Sunday has no cut-off, which counts as midnight, and the period starts a second later. That
    // extra second keeps a payment made exactly at a cut-off from falling into two periods.
    EXPECT_EQ(text(cutOffPeriod(db(), Day, S("0"), start, end)), S("2026121300:00:01-2026121418:30:00"));
    EXPECT_EQ(text(cutOffPeriod(db(), Day, S("1"), start, end)), S("2026121300:00:01-2026121418:30:00"))
        << "counted by kind, times always the outpatient ones";
    // For Tuesday it is the other way round: the start is a second after Monday's 18:30:00, and
    // the end, having no cut-off, falls to midnight.
    EXPECT_EQ(text(cutOffPeriod(db(), Day.addDays(1), S("0"), start, end)), S("2026121418:30:01-2026121500:00:00"));
    // The flag asks for the start of a following period, one second after the cut-off; without it
    // the cut-off itself is returned.
    EXPECT_EQ(cutOffTimeOf(Day, true), S("18:30:01"));
    EXPECT_EQ(cutOffTimeOf(Day, false), S("18:30:00"));
    EXPECT_FALSE(cutOffTimeOf(Day.addDays(-1), true)) << "a day without one leaves the picker";
}

} // namespace his::cashier::reportstest
