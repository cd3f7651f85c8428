// A railway charge after the centre settled it, through the fee window's save: in every account
// class the settlement is written and the railway record joins it, so a refund can reverse it.
#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "charge/engine/FeeEntry.h"
#include "interfaces/engine/RailwayBridge.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "schemes/engine/RailwaySettlement.h"
#include "schemes/engine/RailwayVisit.h"
#include "schemes/engine/SchemeWindowPolicies.h"
#include "session/RailwayInsurance.h"
#include "SchemeCharge.h"
#include "support/Fixtures.h"
#include "support/PayingDesk.h"
#include "support/CentreLedgers.h"
#include "support/RailwayBridgeStandIn.h"
#include "session/ChargeParameters.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::schemes;

namespace {

// Takes a 120.00 bill through the settlement exchange and then through the fee window's save, once
// for each of two account classes, and reads the outcome back from the database. The fixture seeds
// the catalogue, the patient and an invoice range and connects a scripted bridge; railwayEntry
// then builds the priced bill, and settleAndSave settles it, hands the join to the save and
// returns the outcome with the bill number. That number is drawn before the exchange and ties
// together the rows sent, the saved bill and the railway record. Bridge and session state is
// global, so it is reset around each test.
constexpr qint64 RailPatient = 8501;
constexpr qint64 RailCashierId = 7;

// A test may fill `lines` before it calls settleAndSave. The script below answers with fixed
// amounts, so replacement lines should still add up to 120.00.
class RailwayChargeTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        test::setUpCashDesk(RailCashierId);
        db::SaveScope save(db());
        // The ids here are repeated as literals elsewhere: 8501 is RailPatient, 7 is
        // RailCashierId, and 8601, 85 and 30 come back in railwayEntry and settleAndSave. Change
        // them together. The 500 on account class 1 is also the balance the charge form states for
        // that class.
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (85, '广铁医保')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (500, '心电图', 120, 5, '次')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (8501, 'B8501', '李铁', '男', 85)",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00) VALUES (8601, 'G8601', 8501, '20261214', 85)",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (8501, 1, 500, 500, 0, 0)",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
        // Cleared before the script is installed, so that values left in the session by an earlier
        // test do not enter this one.
        session::resetRailwayInsurance();
        // The centre pays 60.00 from the pooled fund, 36.00 from the account, 24.00 in cash.
        ASSERT_TRUE(test::installRailwayBridge(
            S("[FUNC:130201]\nAnswer=1\nfundinfo.Rows=3\n"
              "fundinfo.Row1=fund_id=001|fund_name=统筹|real_pay=60.00|serial_no=GT-ACC-1\n"
              "fundinfo.Row2=fund_id=003|fund_name=个人帐户|real_pay=36.00|serial_no=\n"
              "fundinfo.Row3=fund_id=999|fund_name=现金|real_pay=24.00|serial_no=\n"
              "acctinfo.Rows=1\nacctinfo.Row1=last_balance=820.40|acct_pay=36.00|cash_pay=24.00|total_pay=120\n")));
        ASSERT_TRUE(ConnectRailwayBridge(dialogs));
    }
    void TearDown() override
    {
        // Compared first, while the database and the bridge state still exist. It is an EXPECT
        // because an ASSERT would return on failure and skip the resets below, leaking global
        // state into the next test.
        EXPECT_TRUE(test::centreAgreesWithHospital(db(), test::BridgeCentre::Railway));
        interfaces::resetRailwayBridge();
        session::resetRailwayInsurance();
        charge::resetChargeEntryValues();
        DbTest::TearDown();
    }
    // The window's lines (the examination of 120.00 when none are given).
    std::vector<charge::FeeLine> lines;
    // Builds the entry as the window would hold it once the visit is chosen and the lines are
    // priced. Each call makes a new entry, so two account classes in one test give two separate
    // bills for the same registration.
    std::unique_ptr<charge::FeeEntry> railwayEntry(qint64 accountClass)
    {
        auto entry = std::make_unique<charge::FeeEntry>(db());
        entry->setSchemePolicy(schemeWindowPolicy(SchemeWindow::gtyb), S("广铁医保"));
        charge::FeeVisit& v = entry->visit();
        v.PatientId = RailPatient;
        v.RegistrationId = 8601;
        v.RegistrationNo = S("G8601");
        v.FeeClassNo = 85;
        v.AccountClassId = accountClass;
        v.AccountClassName = accountClass == 0 ? S("现金结算") : S("门诊预交金");
        v.current.feeClassNo = S("85");
        v.current.feeClassName = S("广铁医保");
        // Copied after `current` is filled, so both start with fee class 85; copied earlier,
        // `saved` would lack it.
        v.saved = v.current;
        // The default goes into the member, so the second call within a test finds it there and
        // charges the same single line again instead of adding another.
        if (lines.empty())
            lines.push_back(test::examinationLine("500", "心电图", "120.00"));
        // The loop does not advance `row` itself; where each line lands is left to placeLine, and
        // priceLine works on the row as it stands afterwards.
        int row = 0;
        for (const charge::FeeLine& l : lines) {
            EXPECT_TRUE(entry->bill().placeLine(row, l));
            entry->bill().priceLine(row);
        }
        // Totals are taken once the lines are priced, because settleAndSave sends this amount to
        // the centre as the window's total.
        entry->bill().recalcTotals();
        return entry;
    }
    // The ordinary kind settled at the centre, then the window's save with the settlement joined.
    std::pair<charge::ChargeOutcome, qint64> settleAndSave(qint64 accountClass, test::PayingDesk& desk)
    {
        const std::unique_ptr<charge::FeeEntry> entry = railwayEntry(accountClass);
        RailwaySettlement railway(db(), dialogs, {RailCashierId, S("收费员甲"), 30, S("SF0007")});
        // The number has to exist before the exchange: it goes into the rows sent, then into the
        // save step, and the tests look up both the bill and the railway record by it.
        railway.ChargeBillNo = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        RailwayExchangeInput in;
        in.patientId = RailPatient;
        in.patientName = S("李铁");
        in.cardNo = S("8800123");
        in.medicalType = S("11");
        in.kind = S("广铁普通");
        in.windowTotal = entry->bill().totals().amount;
        in.now = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
        in.rows = railwaySettlementRows(db(), entry->bill(), railway.ChargeBillNo, in.now.date());
        // This method returns a value, so a fatal ASSERT cannot be used here. If the exchange
        // fails, the save still runs and the test reports both results.
        EXPECT_EQ(railway.exchange(in, true), RailwayOutcome::Settled);

        charge::ChargeForm form = test::schemeChargeForm("李铁", "男", "B8501", "G8601",
                                                         accountClass == 0 ? S("现金结算") : S("门诊预交金"), "广铁医保",
                                                         RailCashierId);
        form.accountBalance = accountClass == 0 ? Money() : Money::fromYuan(500);
        desk.cashier = test::Cashier::at(RailCashierId);
        charge::ChargeSave save(*entry, form, desk.ask, desk, session::chargeParameters.charge);
        // The callback below holds this pointer, so `railway` must stay alive until confirm() has
        // returned. It does, as both are locals of this method.
        RailwaySettlement* r = &railway;
        charge::SchemeSaveStep step;
        step.billNo = railway.ChargeBillNo;
        // The tests expect a settlement for the account class too, where a residents' account bill
        // gets none.
        step.settlesEveryClass = true;
        // Forwards the save's own connection, so the railway record is written where the
        // settlement is. The message and detail are passed by reference and the result is handed
        // back unchanged, which lets the save report a failed join.
        step.recordWithAccount = [r](db::Connection& c, qint64 settlementNo, qint64 fundDocNo, qint64 accountDocNo,
                                     qint64 paymentDocNo, QString& message, QString& detail) {
            return r->joinSettlement(c, settlementNo, fundDocNo, accountDocNo, paymentDocNo, message, detail);
        };
        save.setSchemeStep(step);
        const charge::ChargeOutcome out = save.confirm();
        // Turns each failure form shown to the cashier into a test failure with its text, so a
        // refused save tells why and not merely that `saved` is false.
        for (const charge::FailureForm& f : desk.forms)
            ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
        return {out, railway.ChargeBillNo};
    }
};

// Cash and account class alike: the settlement is written, the railway record joins it ('1', its
// settlement number and the three documents), so a refund finds what to reverse; only the cash
// class is offered the payment dialog.
TEST_F(RailwayChargeTest, EveryAccountClassGetsItsRailwaySettlement)
{
    for (const qint64 accountClass : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(accountClass);
        // A new desk for each class, so that the payment count below starts from nothing.
        test::PayingDesk desk;
        const auto [out, bill] = settleAndSave(accountClass, desk);
        ASSERT_TRUE(out.saved);
        EXPECT_FALSE(db().inSave());
        const qint64 settlement =
            db().queryValue(S("SELECT JZDH00 FROM SF_BRFY00 WHERE DJH000 = :b"), {{S("b"), bill}}).toInt();
        ASSERT_NE(settlement, 0) << "the bill joins a settlement";
        // The record keeps the bill number as text, hence the conversion, while SF_BRFY00 is
        // searched by the number itself.
        const db::ResultSet record = db().query(S("SELECT CXZT00, JZDH00, PZJE00 FROM SF_GTYBDJ WHERE PYWLSH = :b"),
                                                {{S("b"), QString::number(bill)}});
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(record.first().integer(u"JZDH00"), settlement);
        EXPECT_EQ(record.first().money(u"PZJE00"), Money::fromYuan(120));
        EXPECT_EQ(desk.payments.size(), accountClass == 0 ? 1u : 0u);
        // The settlement keeps the centre's cash share as its self-paid part, and its payment
        // rows hold that and no more: the cashier takes 24.00, not the bill's 120.00.
        EXPECT_EQ(db().queryValue(S("SELECT ZFJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}}).toMoney(),
                  Money::fromYuan(24));
        EXPECT_EQ(db().queryValue(S("SELECT COALESCE(SUM(JFJE00), 0) FROM SF_BRJFB0 WHERE JZDH00 = :j"), {{S("j"), settlement}}).toMoney(),
                  Money::fromYuan(24));
        // The account class leaves `payments` empty, so the first element may be read for cash
        // alone.
        if (accountClass == 0) {
            EXPECT_EQ(desk.payments.at(0).due, Money::fromYuan(24));
        }
    }
}

// The centre leaves the patient 24.00 of 120.00: the bill's lines hold that as their self-paid
// part, each its share to the fen (the fen the rounding leaves to the line that lost most), and
// the rest as charged to a payer, as the settlement holds it; the income summary then counts
// 24.00 self-paid and 96.00 charged, in either account class.
TEST_F(RailwayChargeTest, TheLinesKeepOnlyTheCentresCashShareAsSelfPaid)
{
    {
        db::SaveScope save(db());
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (501, '血常规', 70.01, 5, '次')"));
        save.exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (502, '尿常规', 49.99, 5, '次')"));
        save.commit();
    }
    // 70.01 + 49.99 is again 120.00, the total the script settles. The member is set before the
    // first settleAndSave, so the default examination is not added.
    lines = {test::examinationLine("501", "血常规", "70.01"), test::examinationLine("502", "尿常规", "49.99")};
    for (const qint64 accountClass : {qint64(0), qint64(1)}) {
        SCOPED_TRACE(accountClass);
        test::PayingDesk desk;
        const auto [out, bill] = settleAndSave(accountClass, desk);
        ASSERT_TRUE(out.saved);
        // Sorted by item, so that the rows line up with `want` by position.
        const db::ResultSet saved = db().query(S("SELECT XMBH00, HJJE00, ZFJE00, JZJE00, GFJE00, QZFJE0 FROM SF_FYMX00 WHERE DJH000 = :b "
                                                 "ORDER BY XMBH00"),
                                               {{S("b"), bill}});
        ASSERT_EQ(saved.size(), 2u);
        // The share is 24.00 / 120.00 = 0.2. Item 501 gives 14.002, cut to 14.00; item 502 gives
        // 9.998, cut to 9.99. Together that is 23.99, and the missing fen goes to 502, which lost
        // 0.008 against 0.002, making it 10.00. The payer's part is the remainder: 70.01 - 14.00 =
        // 56.01 and 49.99 - 10.00 = 39.99.
        const struct {
            qint64 item;
            const char *total, *self, *payer;
        } want[] = {{501, "70.01", "14.00", "56.01"}, {502, "49.99", "10.00", "39.99"}};
        for (size_t i = 0; i < 2; ++i) {
            const db::Row& r = saved[int(i)];
            SCOPED_TRACE(want[i].item);
            EXPECT_EQ(r.integer(u"XMBH00"), want[i].item);
            EXPECT_EQ(r.money(u"HJJE00"), *Money::parse(S(want[i].total)));
            EXPECT_EQ(r.money(u"ZFJE00"), *Money::parse(S(want[i].self)));
            EXPECT_EQ(r.money(u"JZJE00"), *Money::parse(S(want[i].payer)));
            EXPECT_EQ(r.money(u"GFJE00"), Money());
            EXPECT_EQ(r.money(u"QZFJE0"), *Money::parse(S(want[i].self)));
        }
        // Both tables have columns of the same names, so the aliases keep the bill's figures apart
        // from the settlement's.
        const db::Row head = db().query(S("SELECT b.ZFJE00 AS BZF, b.JZJE00 AS BJZ, z.ZFJE00 AS ZZF, z.JZJE00 AS ZJZ FROM SF_BRFY00 b "
                                          "JOIN SF_JZB000 z ON z.JZDH00 = b.JZDH00 WHERE b.DJH000 = :b"),
                                        {{S("b"), bill}})
                                .first();
        EXPECT_EQ(head.money(u"BZF"), Money::fromYuan(24));
        EXPECT_EQ(head.money(u"BJZ"), Money::fromYuan(96));
        EXPECT_EQ(head.money(u"ZZF"), Money::fromYuan(24));
        EXPECT_EQ(head.money(u"ZJZ"), Money::fromYuan(96));

        // The income summary daily report over this bill's lines alone, by fee kind.
        const QString day = db().queryValue(S("SELECT MIN(CZRQ00) FROM SF_FYMX00 WHERE DJH000 = :b"), {{S("b"), bill}}).toString();
        // Kind "0" is the whole, and the other three add up to it: 24 + 96 + 0 = 120.
        const struct {
            const char* kind;
            Money want;
        } kinds[] = {{"0", Money::fromYuan(120)}, {"1", Money::fromYuan(24)}, {"2", Money::fromYuan(96)}, {"3", Money()}};
        for (const auto& k : kinds) {
            SCOPED_TRACE(k.kind);
            // The procedure leaves its result as rows under the id it returns. They are read
            // inside this scope and then rolled back, so no report rows remain for the next kind.
            db::SaveScope save(db());
            db::StoredProc sp(db(), S("SP_SF_KSSRHZ_RBB000"));
            sp.set(S("AS_KSRQ00"), day);
            sp.set(S("AS_KSSJ00"), S("00:00:00"));
            sp.set(S("AS_JSRQ00"), day);
            sp.set(S("AS_JSSJ00"), S("23:59:59"));
            // Follows the account class. On the second pass both bills are in the database, and
            // this keeps the first one out of the sums.
            sp.set(S("AS_TJLB00"), accountClass == 0 ? S("1") : S("2"));
            sp.set(S("AS_FYFSLB"), S(k.kind));
            sp.set(S("AS_KSLB00"), S("1"));
            sp.set(S("AS_CZYXM0"), S("0"));
            sp.set(S("AS_KSMC00"), S("所有科室"));
            sp.execProc();
            ASSERT_EQ(sp.str(S("AS_YHMSG0")).trimmed(), QString()) << sp.str(S("AS_SYSMSG")).toStdString();
            // The label is matched with its leading space. COALESCE turns an absent subtotal into
            // 0, which is what kind "3" expects.
            const Money subtotal = db().queryValue(S("SELECT COALESCE(SUM(XMJE01), 0) FROM BM_MZSRTJ WHERE ID0000 = :id AND XMMC01 = ' 小计'"),
                                                   {{S("id"), sp.integer(S("AD_ID0000"))}})
                                       .toMoney();
            save.rollback();
            // Each class holds this test's one bill of it.
            EXPECT_EQ(subtotal, k.want);
        }
    }
}

} // namespace
