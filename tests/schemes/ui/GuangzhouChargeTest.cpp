// A Guangzhou charge saved with the insurer's settlement: the patient pays the insurer's self-paid
// part, the figures are kept exactly, a settled bill that is not the insurer's rolls back, and the
// residents' record is written for a resident of fee class 3.
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "schemes/engine/GuangzhouExchange.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "SchemeCharge.h"
#include "support/Fixtures.h"
#include "support/PayingDesk.h"
#include "support/ScriptedAnswers.h"
#include "session/ChargeParameters.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// Both numbers must match the rows SetUp inserts: 8501 is the BRID00 of the patient and of the
// registration, and 7 is the PJSYR0 of the receipt range. Changing one here without its rows
// leaves the charge with no patient or no receipts.
constexpr qint64 Patient = 8501;
constexpr qint64 Cashier = 7;

// Each test builds a keyed visit with entry(), makes the insurer's figures with settlement(), and
// passes both to save(), which runs the real charge save with the Guangzhou step and a recording
// desk. The checks then read the tables and desk.payments. The price keyed and the total claimed
// are given separately, so a test can make them agree or differ.
class GuangzhouChargeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base goes first because everything below works through db().
        DbTest::SetUp();
        test::setUpCashDesk(Cashier);
        db::SaveScope save(db());
        // The rows hang together by id: item 500 points to invoice item 5, registration 8601 to
        // patient 8501, and both patient and registration to fee class 3. BM_BRJFLB holds two
        // classes, 0 for cash and 1 for the prepaid account that one test switches to.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (3, '医保')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000, WBSM00) VALUES (500, '心电图', 100, 5, '次', 'X500')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00, BRZJBH) VALUES (8501, 'B8501', '陈广州', '男', 3, '440100')",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00, YBGHH0) VALUES (8601, 'G8601', 8501, '20261214', 3, 'GZ001')",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
    }
    void TearDown() override
    {
        // The charge entry values are held outside the fixture, so they are reset here to keep one
        // test's charge from reaching the next.
        charge::resetChargeEntryValues();
        DbTest::TearDown();
    }
    // Gives a visit of the seeded patient under the window's policy. A price keys one line of item
    // 500 and prices it; a null price leaves the bill empty for tests that key their own lines or
    // need none. The category separates the cases: "3" in the ordinary charges, "2" where a
    // residents' record is expected.
    std::unique_ptr<charge::FeeEntry> entry(const char* price, const char* category)
    {
        auto e = std::make_unique<charge::FeeEntry>(db());
        // The policy is set before any line is placed, so the pricing further down already runs
        // under it.
        e->setSchemePolicy(schemeWindowPolicy(SchemeWindow::gdyb), S("广州医保"));
        charge::FeeVisit& v = e->visit();
        v.PatientId = Patient;
        v.RegistrationId = 8601;
        v.RegistrationNo = S("G8601");
        v.InsuranceRegNo = S("GZ001");
        v.FeeClassNo = 3;
        v.AccountClassName = S("现金结算");
        v.current.feeClassNo = S("3");
        v.current.feeClassName = S("医保");
        v.current.category = QString::fromLatin1(category);
        // The saved class starts equal to the current one, so the visit opens with no change of
        // class in it.
        v.saved = v.current;
        if (!price)
            return e;
        int row = 0;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(e->bill().placeLine(row, test::examinationLine("500", "心电图", price)));
        e->bill().priceLine(row);
        e->bill().recalcTotals();
        return e;
    }
    // Runs one charge under the given bill number. The form's account class name follows the
    // visit's AccountClassId, so a test selects the prepaid account by setting that id before
    // calling. Failures the save reports as forms collect in desk.forms, while an exception from
    // the scheme's step passes through to the caller.
    charge::ChargeOutcome save(charge::FeeEntry& e, const GuangzhouSettlement& s, qint64 billNo, test::PayingDesk& desk,
                               std::optional<ResidentChargeRecord> residents = std::nullopt,
                               GuangzhouScheme scheme = GuangzhouScheme::Outpatient)
    {
        charge::ChargeForm form = test::schemeChargeForm("陈广州", "男", "B8501", "G8601",
                                                         e.visit().AccountClassId == 0 ? S("现金结算") : S("门诊预交金"), "医保", Cashier);
        form.accountBalance = Money::fromYuan(500);
        desk.cashier = test::Cashier::at(Cashier);
        charge::ChargeSave save(e, form, desk.ask, desk, session::chargeParameters);
        // The step has to be attached before confirm(), which carries out the whole save.
        save.setSchemeStep(guangzhouSaveStep(scheme, s, billNo, residents));
        return save.confirm();
    }
    // The fund's 60.01 and the hospital's 9.97 are fixed and the patient's part is what remains,
    // so the parts always add up to the total. A total of 100.03 gives 100.03 - 60.01 - 9.97 =
    // 30.05. A total under 69.98 would make the patient's part negative.
    GuangzhouSettlement settlement(qint64 totalFen) const
    {
        return {2, Money::fromFen(totalFen), Money::fromFen(6001), Money::fromFen(totalFen - 6001 - 997), Money::fromFen(997), S("20261214")};
    }
    // Counts the stored bills with this number: 1 after a save, 0 after a rollback.
    int bills(qint64 billNo)
    {
        return int(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE DJH000 = :b"), {{S("b"), billNo}}).toInt());
    }
};

TEST_F(GuangzhouChargeTest, ThePatientPaysTheInsurersSelfPaidPartAndItsFiguresAreKept)
{
    test::PayingDesk desk;
    const auto e = entry("100", "3");
    // The insurer's total is 100.03 against a bill of 100.00, and the save still accepts it. A gap
    // of 0.10 is refused in the rollback test below.
    const charge::ChargeOutcome out = save(*e, settlement(10003), 9101, desk);
    for (const charge::FailureForm& f : desk.forms)
        ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(bills(9101), 1);
    ASSERT_EQ(desk.payments.size(), 1u);
    // The due amount comes from the insurer's figures, 30.05, and not from the hospital's own
    // pricing of the bill.
    EXPECT_EQ(desk.payments[0].due, Money::fromFen(3005));
    const db::Row r = db().query(S("SELECT * FROM SF_GDYBJS WHERE JZDH00 = :j"), {{S("j"), out.settlementNo}}).first();
    EXPECT_EQ(r.integer(u"YBDJH0"), 2);
    EXPECT_EQ(r.money(u"ZFJE00"), Money::fromFen(3005));
    EXPECT_EQ(r.money(u"TCJJZF"), Money::fromFen(6001));
    EXPECT_EQ(r.money(u"YYFDJE"), Money::fromFen(997));
    // Not a resident: no residents' record.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_JMYBB0")).toInt(), 0);
}

// The insurer leaves the patient 30.06 of 100.04 (the fund 60.01, the hospital 9.97) on a bill of
// 60.02 and 40.02 that the hospital's ratios priced at 35.01 and 27.51 cash (10.00 and 15.00 of it
// wholly self-paid): the lines keep 30.06 as their self-paid part, each its share to the fen (the
// fen the rounding leaves to the line that lost most), a wholly self-paid part never above it,
// and the rest as charged, as the settlement holds it; the income summary then counts 30.06
// self-paid and 69.98 charged.
TEST_F(GuangzhouChargeTest, TheLinesKeepOnlyTheInsurersSelfPaidPart)
{
    {
        // The inner block ends this save scope before the charge opens its own save.
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (501, '血常规', 60.02, 5, '次')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (502, '尿常规', 40.02, 5, '次')"));
        save.commit();
    }
    const auto e = entry(nullptr, "3");
    const struct {
        const char *id, *name, *price;
        qint64 wholeSelfFen;
    } keyed[] = {{"501", "血常规", "60.02", 1000}, {"502", "尿常规", "40.02", 1500}};
    // The loop never advances row itself: it relies on placeLine to leave there the index of the
    // line just placed, which priceLine then uses.
    int row = 0;
    for (const auto& k : keyed) {
        charge::FeeLine l = test::examinationLine(k.id, k.name, k.price);
        // 5000 units are a ratio of 0.5, applied to what is left after the wholly self-paid part:
        // 10.00 + 50.02 × 0.5 = 35.01 and 15.00 + 25.02 × 0.5 = 27.51, together the 62.52 asserted
        // below.
        l.selfPayRatio = charge::Fixed4::fromUnits(5000);
        l.selfPaid = Money::fromFen(k.wholeSelfFen);
        ASSERT_TRUE(e->bill().placeLine(row, l));
        e->bill().priceLine(row);
    }
    e->bill().recalcTotals();
    ASSERT_EQ(e->bill().totals().cash, Money::fromFen(6252)) << "priced by the hospital's ratios";
    test::PayingDesk desk;
    const charge::ChargeOutcome out = save(*e, settlement(10004), 9107, desk);
    for (const charge::FailureForm& f : desk.forms)
        ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
    ASSERT_TRUE(out.saved);
    ASSERT_EQ(desk.payments.size(), 1u);
    EXPECT_EQ(desk.payments[0].due, Money::fromFen(3006));

    // The 30.06 is shared by each line's cash: 30.06 × 35.01 / 62.52 = 16.833 and 30.06 × 27.51 /
    // 62.52 = 13.227. Cut to the fen these give 16.83 and 13.22, one fen short, and it goes to the
    // second line, which lost more. The last figure is the wholly self-paid part: 10.00 fits under
    // 16.83 and stays, 15.00 is cut to 13.23.
    test::expectLineSplits(db(), 9107, {{501, 6002, 1683, 4319, 1000}, {502, 4002, 1323, 2679, 1323}});
    // The join reads bill and settlement in one row, so it also needs the bill to carry its
    // settlement's number.
    const db::Row head = db().query(S("SELECT b.ZFJE00 AS BZF, b.JZJE00 AS BJZ, z.ZFJE00 AS ZZF, z.JZJE00 AS ZJZ FROM SF_BRFY00 b "
                                      "JOIN SF_JZB000 z ON z.JZDH00 = b.JZDH00 WHERE b.DJH000 = 9107"))
                            .first();
    EXPECT_EQ(head.money(u"BZF"), Money::fromFen(3006));
    EXPECT_EQ(head.money(u"BJZ"), Money::fromFen(6998));
    EXPECT_EQ(head.money(u"ZZF"), Money::fromFen(3006));
    EXPECT_EQ(head.money(u"ZJZ"), Money::fromFen(6998));

    // The day is taken from the stored bill, not from a fixed date, so the summary is looked up
    // where this bill was counted.
    const QString day = test::billDay(db(), 9107);
    const struct {
        const char* kind;
        qint64 fen;
    } kinds[] = {{"0", 10004}, {"1", 3006}, {"2", 6998}, {"3", 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(test::incomeSummaryTotal(db(), day, "1", k.kind), Money::fromFen(k.fen));
    }
}

TEST_F(GuangzhouChargeTest, ASettledBillThatIsNotTheInsurersRollsBack)
{
    test::PayingDesk desk;
    const auto e = entry("100", "3");
    // The insurer's 100.10 is 0.10 away from the bill's 100.00. The mismatch leaves save() as an
    // exception, and the checks below show that the open save, the bill, the figures and the
    // payment request are all gone or never made.
    EXPECT_THROW(save(*e, settlement(10010), 9102, desk), SettledBillMismatch);
    EXPECT_FALSE(db().inSave());
    EXPECT_EQ(bills(9102), 0);
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_GDYBJS")).toInt(), 0);
    EXPECT_TRUE(desk.payments.empty());
}

// The special outpatient has no recheck against the settled bill: the insurer's figures are recorded.
TEST_F(GuangzhouChargeTest, TheSpecialOutpatientRecordsTheSettlementWithoutTheSettledBillRecheck)
{
    test::PayingDesk desk;
    const auto e = entry("100", "3");
    // The same 100.10 against 100.00 that the outpatient scheme refuses; only the scheme argument
    // differs.
    const charge::ChargeOutcome out = save(*e, settlement(10010), 9106, desk, std::nullopt, GuangzhouScheme::Special);
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(bills(9106), 1);
    const db::ResultSet r = db().query(S("SELECT TCJJZF, DJH000 FROM SF_GDYBJS WHERE JZDH00 = :j"), {{S("j"), out.settlementNo}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.first().money(u"TCJJZF"), Money::fromFen(6001));
    EXPECT_EQ(r.first().integer(u"DJH000"), 9106);
}

TEST_F(GuangzhouChargeTest, AResidentOfFeeClassThreeGetsTheResidentsRecord)
{
    test::PayingDesk desk;
    const auto e = entry("100", "2");
    const charge::ChargeOutcome out =
        save(*e, settlement(10000), 9103, desk, ResidentChargeRecord{Patient, Cashier, S("陈广州"), S("GZ001"), S("C1"), S("收费员甲"), S("11"),
                                                                      Money::fromYuan(100)});
    ASSERT_TRUE(out.saved);
    const db::Row r = db().query(S("SELECT * FROM SF_JMYBB0")).first();
    // The record passed in has no such number: 440100 is the BRZJBH of the patient's row in SetUp.
    EXPECT_EQ(r.str(u"BRSFBH"), S("440100"));
    EXPECT_EQ(r.str(u"JZLB00"), S("11"));
    EXPECT_EQ(r.money(u"ZJE000"), Money::fromYuan(100));
    EXPECT_EQ(r.money(u"YBZFJE"), Money::fromFen(6001));
    EXPECT_EQ(r.integer(u"JZDH00"), out.settlementNo);
}

// An account bill has no settlement, but its claimed one is the insurer's all the same: the figures
// and the residents' record are written under the bill, one such bill after another.
TEST_F(GuangzhouChargeTest, AnAccountBillRecordsTheInsurersFiguresAndTheResidentsRecordUnderItsBill)
{
    {
        db::SaveScope deposit(db());
        // The deposit of 500 equals the balance save() puts on the form and covers both bills of
        // 100.
        deposit.exec(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (8501, 1, 500, 500, 0, 0)"));
        deposit.commit();
    }
    // Two rounds matter because both bills store settlement number 0. Only the bill number tells
    // their rows apart, so the queries below go by DJH000 and expect exactly one row each.
    for (const qint64 bill : {9104, 9105}) {
        SCOPED_TRACE(bill);
        test::PayingDesk desk;
        const auto e = entry("100", "2");
        // Must be set before save(), which picks the form's account class name from it.
        e->visit().AccountClassId = 1;
        const charge::ChargeOutcome out =
            save(*e, settlement(10003), bill, desk,
                 ResidentChargeRecord{Patient, Cashier, S("陈广州"), S("GZ001"), S("C1"), S("收费员甲"), S("11"), Money::fromYuan(100)});
        for (const charge::FailureForm& f : desk.forms)
            ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
        ASSERT_TRUE(out.saved);
        EXPECT_EQ(out.settlementNo, 0);
        EXPECT_TRUE(desk.payments.empty());
        EXPECT_EQ(bills(bill), 1);
        const db::ResultSet figures = db().query(S("SELECT * FROM SF_GDYBJS WHERE DJH000 = :b"), {{S("b"), bill}});
        ASSERT_EQ(figures.size(), 1u);
        const db::Row& r = figures.first();
        EXPECT_EQ(r.integer(u"JZDH00"), 0);
        EXPECT_EQ(r.integer(u"YBDJH0"), 2);
        EXPECT_EQ(r.money(u"ZFJE00"), Money::fromFen(3005));
        EXPECT_EQ(r.money(u"TCJJZF"), Money::fromFen(6001));
        EXPECT_EQ(r.money(u"YYFDJE"), Money::fromFen(997));
        const db::ResultSet residents = db().query(S("SELECT * FROM SF_JMYBB0 WHERE DJH000 = :b"), {{S("b"), bill}});
        ASSERT_EQ(residents.size(), 1u);
        EXPECT_EQ(residents.first().money(u"YBZFJE"), Money::fromFen(6001));
        EXPECT_EQ(residents.first().money(u"ZJE000"), Money::fromYuan(100));
        EXPECT_EQ(residents.first().str(u"JZLB00"), S("11"));
    }
}

// The save records the fee-class change with its reason: Esc in the reason dialog leaves the
// patient's class as it was; a reason given changes it.
TEST_F(GuangzhouChargeTest, EscInTheCategoryChangeReasonDialogCancelsTheChange)
{
    const charge::InsClassChoice resident{S("居民"), S("城乡居民"), S("医保"), S("3"), S("2"), S("2"), S("1")};
    struct Case {
        const char* what;
        const char* reason; // nullptr: Esc
        const char* category;
        charge::ClassChangeResult result;
    };
    const Case cases[] = {
        {"Esc", nullptr, "3", charge::ClassChangeResult::Restored},
        {"a reason", "转诊", "2", charge::ClassChangeResult::Applied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = entry(nullptr, "3");
        test::ScriptedAnswers ask;
        // Only the Esc case shows a message, so only there is an answer queued; the pending()
        // check at the end proves it was used.
        if (!c.reason)
            ask.answer(Answer::Ok);
        // The callback stands in for the reason dialog: an empty optional means Esc, a string is
        // the reason chosen.
        const charge::ClassChangeResult result = e->changeInsClass(resident, ask, [&](const QString&, const QStringList&) {
            return c.reason ? std::optional<QString>(S(c.reason)) : std::nullopt;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(e->visit().current.category, S(c.category));
        EXPECT_EQ(e->InsClassChangeReason, c.reason ? S(c.reason) : QString());
        if (!c.reason) {
            EXPECT_EQ(ask.last().text, S("未选择修改病人投保类别的原因！"));
        }
        EXPECT_EQ(ask.pending(), 0);
    }
}

} // namespace
