#include "charge/engine/ChargeGlobals.h"
#include "charge/engine/ChargeSave.h"
#include "charge/rows/Amounts.h"
#include "platform/core/Text.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "platform/db/StoredProc.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "session/Parameter.h"
#include "support/BillServiceFake.h"
#include "settle/engine/WalletCard.h"
#include "support/EngineFixtures.h"
#include "support/PayingDesk.h"
#include "settle/engine/PaymentSheet.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

using namespace his;
using namespace his::charge;

namespace {

using test::m;

// What the windows of the save were asked to do.
class RecordingDesk : public ChargeDesk {
public:
    enum class Pay { Confirm, Cancel };
    Pay payAnswer = Pay::Confirm;
    bool depositAnswer = true;
    std::vector<FailureForm> forms;
    std::vector<PaymentRequest> payments;
    std::vector<SettlementHandOver> settlements;
    QStringList calls;

    void showForm(const FailureForm& f) override { forms.push_back(f); }
    bool takeDeposit(qint64) override
    {
        calls << S("deposit");
        return depositAnswer;
    }
    bool pay(const PaymentRequest& r, db::SaveScope& scope) override
    {
        payments.push_back(r);
        if (payAnswer == Pay::Cancel) {
            scope.rollback();
            return false;
        }
        scope.commit();
        return true;
    }
    void showCashChange(Money cash) override { calls << S("change ") + cash.toString(2); }
    void printInvoices(qint64, const std::optional<Money>&) override { calls << S("invoice"); }
    void printSettlementStatement(qint64) override { calls << S("statement"); }
    void printPrescriptionList(qint64, const QString&) override { calls << S("rx list"); }
    void printFeeList(qint64) override { calls << S("fee list"); }
    void printTreatmentSlips(qint64, qint64) override { calls << S("slips"); }
    void healthRecordOptions(qint64, qint64, qint64) override { calls << S("health"); }
    void openSettlement(const SettlementHandOver& h) override { settlements.push_back(h); }
    void nextPatient() override { calls << S("next"); }
    void notBuiltYet(const QString& what) override { calls << S("not built ") + what; }
};

// A self-pay patient with today's visit, a prescription of two drugs, an item of the catalogue,
// the account classes and the operator's invoice book.
class ChargeSaveTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        resetChargeEntryValues();
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员甲");
        session::gDepartmentId = 30;
        session::gSiteHospitalId = S("100001");
        db::SaveScope save(db());
        const char* rows[] = {
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (0, '现金结算', '1', 'Y')",
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (1, '门诊预交金', '1', 'Y')",
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (5, '检查费', '05')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (30, '收费处')",
            "INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (41, '西药房')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (500, 'B超', 60, 5, '次')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (9001, '阿莫西林', 2.5, 1, '粒')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00, MZFPID, DW0000) VALUES (9002, '布洛芬', 7.5, 1, '盒')",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, FBBH00) VALUES (11, 'B11', '张三', '男', 1)",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00) VALUES (21, 'G21', 11, '20261214', 1)",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (11, 1, 500, 500, 0, 0)",
            "INSERT INTO YF_MZCF00 (CFLSH0, CFZT00, BRID00, GHID00, GHH000, YFBMBH, YSGZH0) "
            "VALUES ('CF1', '0', 11, 21, 'G21', 41, 3)",
            "INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, LSDJ00, YPZSL0, ZFBL00) "
            "VALUES (1, 'CF1', 9001, '阿莫西林', '粒', 2.5, 4, 1)",
            "INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, CFDW00, LSDJ00, YPZSL0, ZFBL00) "
            "VALUES (2, 'CF1', 9002, '布洛芬', '盒', 7.5, 2, 1)",
            "INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJQSH0, PJZZH0) "
            "VALUES (1, '7', 'Y', '1', '000120', '000100', '000199')",
        };
        for (const char* sql : rows)
            save.exec(S(sql));
        save.commit();
        freshBill();
        form.patientName = S("张三");
        form.sex = S("男");
        form.recordNo = S("B11");
        form.registrationNo = S("G21");
        form.accountClassName = S("现金结算");
        form.invoiceNo = S("000120");
        form.operatorId = 7;
        form.operatorName = S("收费员甲");
        form.operatorDeptId = 30;
    }
    void TearDown() override
    {
        entry.reset();
        resetChargeEntryValues();
        EngineDbTest::TearDown();
    }

    // The visit with an empty bill, as the fee window loads it.
    void freshBill()
    {
        entry = std::make_unique<FeeEntry>(db());
        FeeVisit& v = entry->visit();
        v.PatientId = 11;
        v.RegistrationId = 21;
        v.RegistrationNo = S("G21");
        v.FeeClassNo = 1;
        v.current.feeClassNo = S("1");
        v.current.feeClassName = S("自费");
        v.saved = v.current;
    }

    // A line keyed at the desk: the ultrasound at 60.00.
    void keyItem(int quantity = 1, const char* item = "500")
    {
        FeeBill& b = entry->bill();
        int row = b.lineCount() - 1;
        FeeLine l;
        l.name = S("B超");
        l.unit = S("次");
        l.itemId = S(item);
        l.price = m("60");
        l.quantity = Fixed4::whole(quantity);
        l.execDeptName = S("收费处");
        l.execDeptId = S("30");
        l.doctorName = S("李医生");
        l.doctorId = S("3");
        ASSERT_TRUE(b.placeLine(row, l));
        b.recalcTotals();
    }
    // The prescription's two lines as the import puts them: 10.00 and 15.00.
    void importPrescription()
    {
        FeeBill& b = entry->bill();
        int row = b.lineCount() - 1;
        const std::tuple<const char*, const char*, const char*, int> drugs[] = {
            {"1", "9001", "2.5", 4}, {"2", "9002", "7.5", 2}};
        for (const auto& [id, item, price, qty] : drugs) {
            FeeLine l;
            l.docNo = S("CF1");
            l.rowKind = RowKindRx;
            l.detailId = S(id);
            l.itemId = S(item);
            l.name = S("药品");
            l.price = m(price);
            l.quantity = Fixed4::whole(qty);
            l.execDeptName = S("西药房");
            l.execDeptId = S("41");
            l.doctorName = S("李医生");
            l.doctorId = S("3");
            ASSERT_TRUE(b.placeLine(row, l));
        }
        b.recalcTotals();
    }
    ChargeOutcome confirm()
    {
        ChargeSave save(*entry, form, ask, desk, session::chargeParameters.charge);
        ChargeOutcome out = save.confirm();
        lastCashDue = save.CashDue;
        billServiceMode = save.BillServiceMode;
        return out;
    }
    void write(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        save.exec(sql, params);
        save.commit();
    }
    qint64 count(const char* sql) { return db().queryValue(S(sql)).toInt(); }
    QString text(const char* sql) { return db().queryValue(S(sql)).toString(); }

public:
    std::unique_ptr<FeeEntry> entry;
    ChargeForm form;
    RecordingDesk desk;
    Money lastCashDue;
    int billServiceMode = -1; // the last confirm's
};

TEST_F(ChargeSaveTest, ACashChargeIsSavedSettledPaidAndTakesTheNextInvoiceNumber)
{
    keyItem();
    importPrescription();
    ask.answer(Answer::No); // no further patient
    const ChargeOutcome out = confirm();

    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(out.closeWindow);
    for (const FailureForm& f : desk.forms)
        ADD_FAILURE() << f.message.toStdString() << " / " << f.detail.toStdString();
    ASSERT_EQ(desk.payments.size(), 1u);
    const PaymentRequest& p = desk.payments.front();
    EXPECT_EQ(p.due, m("85"));
    EXPECT_EQ(p.total, m("85"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].mode, S("现金"));
    EXPECT_EQ(p.rows[0].amount, m("85"));
    EXPECT_EQ(ask.last().text, S("病人费用登记成功! 是否继续对其它病人进行收费登记吗?"));

    // The bill, its lines, the documents, the settlement and its payment document.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_BRFY00")).toMoney(), m("85"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_FYMX00"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0"), 0);
    EXPECT_EQ(text("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'CF1'"), S("1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM YF_MZCF00 WHERE DJH000 = (SELECT DJH000 FROM SF_BRFY00)"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_JZB000")).toMoney(), m("85"));
    EXPECT_EQ(db().queryValue(S("SELECT ZFJE00 FROM SF_JZB000")).toMoney(), m("85"));
    EXPECT_EQ(db().queryValue(S("SELECT JFJE00 FROM SF_BRJFB0 WHERE JZDH00 = (SELECT JZDH00 FROM SF_JZB000)")).toMoney(),
              m("85"));
    // The invoice items and the invoice number, taken from the book and advanced.
    EXPECT_EQ(db().queryValue(S("SELECT XMJE00 FROM SF_JZMX00 WHERE XMBH00 = 1")).toMoney(), m("25"));
    EXPECT_EQ(db().queryValue(S("SELECT XMJE00 FROM SF_JZMX00 WHERE XMBH00 = 5")).toMoney(), m("60"));
    EXPECT_EQ(text("SELECT PJXH00 FROM SF_PJSYQK"), S("000120"));
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000121"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000 j JOIN SF_PJSYQK p ON p.PJH000 = j.PJH000"), 1);
    EXPECT_EQ(desk.calls, QStringList({S("invoice"), S("slips")}));
    EXPECT_FALSE(db().inSave());
}

// More keyed lines than one statement writes on PostgreSQL: every line stored in the bill's
// order with its own item, quantity and amounts, and the bill's total their sum.
TEST_F(ChargeSaveTest, ALongBillKeepsEveryLineInItsOrder)
{
    const char* items[] = {"500", "9001", "9002"};
    const int lines = 45;
    for (int i = 0; i < lines; ++i)
        keyItem(i % 4 + 1, items[i % 3]);
    ask.answer(Answer::No);
    ASSERT_TRUE(confirm().saved);
    const db::ResultSet rows =
        db().query(S("SELECT XMBH00, XMSL00, HJJE00, ZFJE00, XMDJ00 FROM SF_FYMX00 ORDER BY MXID00"));
    ASSERT_EQ(rows.size(), lines);
    Money total;
    for (int i = 0; i < lines; ++i) {
        SCOPED_TRACE(i);
        const Money amount = m("60") * (i % 4 + 1);
        EXPECT_EQ(rows[i].integer(u"XMBH00"), QString::fromLatin1(items[i % 3]).toLongLong());
        EXPECT_EQ(rows[i].number(u"XMSL00"), double(i % 4 + 1));
        EXPECT_EQ(rows[i].money(u"HJJE00"), amount);
        EXPECT_EQ(rows[i].money(u"ZFJE00"), amount);
        EXPECT_EQ(rows[i].money(u"XMDJ00"), m("60"));
        total += amount;
    }
    EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_BRFY00")).toMoney(), total);
    EXPECT_EQ(db().queryValue(S("SELECT HJJE00 FROM SF_JZB000")).toMoney(), total);
}

// F12 in each e-bill mode: off, the paper invoice as before; connected, the e-bill alone; out of
// reach with "Y", the e-bill flagged for upload and the paper invoice; out of reach with "M", no save.
struct EBillModeCase {
    const char* param;
    bool reachable;
    int mode;
    QStringList calls;   // the desk's
    const char* flag;    // FSJKBZ of the receipt; nullptr: nothing saved
};

class ChargeEBillModes : public ChargeSaveTest, public ::testing::WithParamInterface<EBillModeCase> {};

TEST_P(ChargeEBillModes, F12IssuesTheBillTheModeAllows)
{
    const EBillModeCase& c = GetParam();
    QStringList bills;
    invoice::setBillServiceLibrary(std::make_unique<test::BillServiceFake>(c.reachable, bills));
    session::gUseNewBillInterface = QString::fromLatin1(c.param);
    form.invoiceBookIssued = S("1");
    keyItem();
    ask.answer(c.flag ? Answer::No : Answer::Ok); // no further patient, or the refusal's box
    const ChargeOutcome out = confirm();
    invoice::setBillServiceLibrary(nullptr);
    EXPECT_EQ(billServiceMode, c.mode);
    EXPECT_EQ(out.saved, c.flag != nullptr);
    EXPECT_EQ(desk.calls, c.calls);
    if (!c.flag) {
        EXPECT_EQ(ask.last().text, S("新财政发票远程连接失败,无法正常打印发票！"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
        return;
    }
    EXPECT_EQ(bills, c.mode < 0 ? QStringList() : QStringList{S("bill:%1/%2/000120").arg(c.mode).arg(out.settlementNo)});
    EXPECT_EQ(text("SELECT COALESCE(FSJKBZ, '-') FROM SF_PJSYQK"), QString::fromLatin1(c.flag));
    EXPECT_FALSE(db().inSave());
}

INSTANTIATE_TEST_SUITE_P(Modes, ChargeEBillModes,
                         ::testing::Values(EBillModeCase{"N", true, -1, {S("invoice"), S("slips")}, "-"},
                                           EBillModeCase{"Y", true, 0, {S("slips")}, "1"},
                                           EBillModeCase{"Y", false, 1, {S("invoice"), S("slips")}, "3"},
                                           EBillModeCase{"M", false, 2, {}, nullptr}));

// The ceiling the cashier typed reaches the save through the entry: the account part above it is
// charged as self-paid before the lines are written.
TEST_F(ChargeSaveTest, TheSaveLowersTheAccountPartToTheCeilingTheEntryHolds)
{
    entry->visit().FeeClassNo = 2;
    form.visitSequence = true;
    keyItem();
    FeeBill& b = entry->bill();
    b.line(0).selfPayRatio = Fixed4::fromUnits(2000);
    b.priceLine(0);
    b.recalcTotals();
    ASSERT_EQ(b.totals().account, m("48"));
    entry->setAccountCeiling(S("30"));
    ask.answer(Answer::No); // no further patient
    const ChargeOutcome out = confirm();
    ASSERT_TRUE(out.saved);
    for (const FailureForm& f : desk.forms)
        ADD_FAILURE() << f.message.toStdString();
    EXPECT_EQ(db().queryValue(S("SELECT JZJE00 FROM SF_FYMX00")).toMoney(), m("30"));
    EXPECT_EQ(db().queryValue(S("SELECT QZFJE0 FROM SF_FYMX00")).toMoney(), m("22.5"));
}

// The save charges as the operator the window names, whatever the process's login says: the bill,
// the settlement and the invoice number are that operator's, at its cashier window.
TEST_F(ChargeSaveTest, TheSaveChargesAsTheOperatorOfTheForm)
{
    session::gOperatorId = 99;
    session::gOperatorName = S("别人");
    session::gCashierWindowNo.clear();
    importPrescription();
    form.cashierWindowNo = S("4");
    ask.answer(Answer::No);
    ASSERT_TRUE(confirm().saved);

    EXPECT_EQ(count("SELECT CZY000 FROM SF_BRFY00"), 7);
    EXPECT_EQ(text("SELECT CZYXM0 FROM SF_BRFY00"), S("收费员甲"));
    EXPECT_EQ(count("SELECT CZYKS0 FROM SF_BRFY00"), 30);
    EXPECT_EQ(count("SELECT JZY000 FROM SF_JZB000"), 7);
    EXPECT_EQ(text("SELECT PJXH00 FROM SF_PJSYQK"), S("000120"));
    EXPECT_EQ(count("SELECT SFCKBH FROM YF_MZCF00 WHERE CFLSH0 = 'CF1'"), 4);
    EXPECT_TRUE(session::gCashierWindowNo.isEmpty());
}

TEST_F(ChargeSaveTest, ACancelledPaymentLeavesNoRowAndNoInvoiceNumberUsed)
{
    for (const char* mode : {"Y", "G", "N"}) {
        SCOPED_TRACE(mode);
        session::chargeParameters.charge.mzsfFybxjjzyxqc = S(mode);
        freshBill();
        keyItem();
        desk.payments.clear();
        desk.payAnswer = RecordingDesk::Pay::Cancel;
        const ChargeOutcome out = confirm();

        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.okEnabled);
        EXPECT_FALSE(out.closeWindow);
        EXPECT_FALSE(out.booked);
        ASSERT_EQ(desk.payments.size(), 1u);
        EXPECT_EQ(desk.payments.front().showCancel, S(mode) != u"N");
        for (const char* table : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRJFB0", "SF_PJSYQK", "SF_JZMX00"})
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
        EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000120"));
        EXPECT_FALSE(db().inSave());
    }
}

// A booking that fails inside the payment-modes dialog (the payment row refused, the wallet
// refusing, the connection lost) ends the charge with nothing kept, in each commit mode; F12
// then charges the bill once.
TEST_F(ChargeSaveTest, AFailedPaymentLeavesNoBillAndTheNextF12ChargesItOnce)
{
    test::WalletCard card;
    interfaces::setCardLibrary(&card);
    session::gUseEWallet = S("1");
    session::gHospitalId = S("100001");
    session::gEWalletLogDir = workstation::folder() + u'/';
    write(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('IC0011', 11, '1')"));
    const auto rowProc = db::findProcedure(S("SP_SF_BRZFMX"));
    ASSERT_TRUE(rowProc);
    struct Case {
        const char* name;
        std::function<void(test::PayingDesk&)> spoil;
    };
    const auto walletRow = [](settle::PaymentSheet& sheet) { sheet.setCell(1, settle::ColMode, S("电子钱包")); };
    const Case cases[] = {
        {"row refused",
         [&](test::PayingDesk&) {
             db::ProcedureDef refusing = *rowProc;
             refusing.body = [](db::ProcCall& call) { call.refuse(S("支付方式不存在"), S("injected")); };
             db::registerProcedure(refusing);
         }},
        {"wallet refuses",
         [&](test::PayingDesk& d) {
             card.refuse = 27;
             d.beforeConfirm = walletRow;
         }},
        {"connection lost",
         [&](test::PayingDesk&) {
             db::ProcedureDef broken = *rowProc;
             broken.body = [](db::ProcCall& call) { call.db().exec(S("INSERT INTO NO_SUCH_TABLE VALUES (1)")); };
             db::registerProcedure(broken);
         }},
    };
    for (const char* mode : {"Y", "N"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.name);
            session::chargeParameters.charge.mzsfFybxjjzyxqc = S(mode);
            freshBill();
            keyItem();
            test::PayingDesk paying;
            paying.cashier = test::Cashier::at(7);
            c.spoil(paying);
            ChargeOutcome out;
            {
                ChargeSave save(*entry, form, paying.ask, paying, session::chargeParameters.charge);
                out = save.confirm();
            }
            db::registerProcedure(*rowProc);
            card.refuse = 0;
            EXPECT_FALSE(out.saved);
            EXPECT_EQ(paying.payments.size(), 1u);
            for (const char* table : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRJFB0", "SF_BRZFMX", "SF_PJSYQK", "SF_DZQBLS"})
                EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
            EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000120"));
            EXPECT_TRUE(card.purchases.empty());
            EXPECT_FALSE(db().inSave());
        }
        // F12 again, with nothing in the way: one bill of 60.00, paid once.
        freshBill();
        keyItem();
        test::PayingDesk paying;
        paying.cashier = test::Cashier::at(7);
        ChargeOutcome out;
        {
            ChargeSave save(*entry, form, paying.ask, paying, session::chargeParameters.charge);
            out = save.confirm();
        }
        EXPECT_TRUE(out.saved);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 1);
        EXPECT_EQ(db().queryValue(S("SELECT SUM(ZFJE00) FROM SF_BRZFMX")).toMoney(), m("60"));
        write(S("DELETE FROM SF_BRZFMX"));
        for (const char* table : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRJFB0", "SF_PJSYQK", "SF_JZMX00"})
            write(S("DELETE FROM ") + S(table));
        write(S("UPDATE BM_PJLYQK SET PJDQH0 = '000120' WHERE PJLYID = 1"));
    }
    interfaces::setCardLibrary(nullptr);
    session::gUseEWallet = S("0");
    session::gEWalletLogDir.clear();
}

// Each procedure of the save refusing in turn: the save shows its words and leaves nothing.
TEST_F(ChargeSaveTest, ARefusalAtAnyProcedureRollsTheWholeSaveBack)
{
    // The keyed lines are written by the save itself (their refusal: WhatAnotherDeskChangedMeanwhileIsRefused).
    const char* procs[] = {"SP_SF_YJCF00_QZFJE0", "SP_SF_YFCF00", "SP_SF_BRFY00_REG000",
                           "SP_SF_JFJZB0_REG000", "SP_SF_JZMX00_REG000"};
    keyItem();
    importPrescription();
    for (const char* name : procs) {
        SCOPED_TRACE(name);
        const auto original = db::findProcedure(S(name));
        ASSERT_TRUE(original);
        db::ProcedureDef failing = *original;
        failing.body = [](db::ProcCall& call) { call.refuse(S("注入的错误"), S("injected")); };
        db::registerProcedure(failing);
        desk.forms.clear();
        const ChargeOutcome out = confirm();
        db::registerProcedure(*original);

        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.okEnabled);
        EXPECT_EQ(out.focus, ChargeFocus::Grid);
        ASSERT_EQ(desk.forms.size(), 1u);
        EXPECT_EQ(desk.forms[0].caption, S("操作失败"));
        EXPECT_EQ(desk.forms[0].detail, S("injected"));
        for (const char* table : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRJFB0", "SF_PJSYQK"})
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
        EXPECT_EQ(text("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'CF1'"), S("0"));
        EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000120"));
        EXPECT_FALSE(db().inSave());
    }
    EXPECT_TRUE(desk.payments.empty());
}

TEST_F(ChargeSaveTest, AnErrorInsideTheSaveIsShownOnceAndLeavesNothing)
{
    keyItem();
    const auto original = db::findProcedure(S("SP_SF_JZMX00_REG000"));
    db::ProcedureDef throwing = *original;
    throwing.body = [](db::ProcCall& call) {
        call.db().exec(S("INSERT INTO NO_SUCH_TABLE VALUES (1)"));
    };
    db::registerProcedure(throwing);
    const ChargeOutcome out = confirm();
    db::registerProcedure(*original);

    EXPECT_FALSE(out.saved);
    EXPECT_FALSE(out.okEnabled);
    ASSERT_EQ(desk.forms.size(), 1u);
    EXPECT_EQ(desk.forms[0].message, S("系统错误,操作失败!请查看详细信息了解错误原因!"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), 0);
}

// The entry checks before anything is written: the system's words and where the cursor goes.
TEST_F(ChargeSaveTest, EntryChecksRefuseBeforeWriting)
{
    struct Case {
        const char* name;
        std::function<void(ChargeSaveTest&)> spoil;
        const char* caption;
        const char* text;
        ChargeFocus focus;
    };
    const Case cases[] = {
        {"no name", [](ChargeSaveTest& t) { t.form.patientName = S(" "); }, "系统提示",
         "病人的姓名为空,请先输入病人的姓名后再进行费用登记!", ChargeFocus::Name},
        {"no sex", [](ChargeSaveTest& t) { t.form.sex.clear(); }, "系统提示",
         "病人的性别为空,请先输入病人的性别后再进行费用登记!", ChargeFocus::Sex},
        {"no account class", [](ChargeSaveTest& t) { t.form.accountClassName.clear(); }, "提示", "请先选择病人账户类别",
         ChargeFocus::None},
        {"negative quantity", [](ChargeSaveTest& t) { t.entry->bill().line(0).quantity = Fixed4::whole(-1); }, "非法操作",
         "金额出现负值，非法操作！请重新输入！", ChargeFocus::Grid},
        {"no department", [](ChargeSaveTest& t) { t.entry->bill().line(0).execDeptName.clear(); }, "输入不完整",
         "请在第1行输入科室名称！", ChargeFocus::Grid},
        {"zero total", [](ChargeSaveTest& t) { t.entry->bill().line(0).price = Money(); }, "非法操作",
         "病人登记的总费用为零,请重新输入收费项目!", ChargeFocus::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry = std::make_unique<FeeEntry>(db());
        entry->visit().PatientId = 11;
        entry->visit().current.feeClassNo = S("1");
        form.patientName = S("张三");
        form.sex = S("男");
        form.accountClassName = S("现金结算");
        keyItem();
        c.spoil(*this);
        ask.clear();
        ask.answer(Answer::Ok);
        const ChargeOutcome out = confirm();
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.okEnabled);
        EXPECT_EQ(out.focus, c.focus);
        ASSERT_EQ(ask.shown().size(), 1u);
        EXPECT_EQ(ask.last().caption, S(c.caption));
        EXPECT_EQ(ask.last().text, S(c.text));
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    }
}

TEST_F(ChargeSaveTest, AnAccountBillStaysUnsettledAndIsCommitted)
{
    entry->visit().AccountClassId = 1;
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("500");
    keyItem();
    ask.answer(Answer::No); // no further patient
    const ChargeOutcome out = confirm();

    ASSERT_TRUE(out.saved);
    EXPECT_TRUE(desk.payments.empty());
    EXPECT_TRUE(desk.settlements.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0 AND JFLBID = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_JZB000"), 0);
    EXPECT_EQ(desk.calls, QStringList({S("slips")}));
    EXPECT_FALSE(db().inSave());
}

// Each account bill stays open until the settlement takes its cash part from the account, whatever
// the balance then: a bill is saved only when the balance and the arrears allowed carry it with
// every bill still open on the account, and the window's balance (the stored one) does not decide.
TEST_F(ChargeSaveTest, AnAccountBillIsCheckedWithTheBillsStillOpenOnTheAccount)
{
    // 80.00 cash and 20.00 transfer, 20.00 arrears allowed: 120.00 carries two bills of 60.00.
    write(S("UPDATE SF_BRZHXX SET ZYE000 = 100, XJYE00 = 80, ZZYE00 = 20, YXQFJE = 20 WHERE BRID00 = 11"));
    write(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC, SYBZ00, SFMZ00) VALUES (2, '记账', '1', 'Y')"));
    write(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, ZZYE00, YXQFJE) VALUES (11, 2, 0, 0, 0, 0)"));
    struct Case {
        const char* name;
        bool saved;
    };
    const Case cases[] = {{"the first bill: 60.00 of 120.00", true},
                          {"the second: exactly 120.00", true},
                          {"the third: 180.00, past the arrears allowed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshBill();
        entry->visit().AccountClassId = 1;
        form.accountClassName = S("门诊预交金");
        form.accountBalance = m("100");
        keyItem();
        desk.forms.clear();
        if (c.saved)
            ask.answer(Answer::No); // no further patient
        const qint64 before = count("SELECT COUNT(*) FROM SF_FYMX00");
        const ChargeOutcome out = confirm();
        EXPECT_EQ(out.saved, c.saved);
        EXPECT_FALSE(db().inSave());
        if (c.saved)
            continue;
        ASSERT_EQ(desk.forms.size(), 1u);
        EXPECT_EQ(desk.forms[0].message, S("病人费用登记失败,请核对病人的账户金额是否足够或查看详细信息查找登记失败原因!"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM SF_FYMX00"), before) << "nothing of the refused bill is left";
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0 AND JFLBID = 1"), 2);
    EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).toMoney(), m("100"));
    // The open bills of another account class are not this account's.
    freshBill();
    entry->visit().AccountClassId = 1;
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("100");
    write(S("UPDATE SF_BRFY00 SET JFLBID = 2"));
    keyItem();
    ask.answer(Answer::No);
    EXPECT_TRUE(confirm().saved);
}

// An insured card holder's account bill: the settlement question comes before the save; a No
// writes nothing, a Yes saves, commits and hands the bill to the settlement window.
TEST_F(ChargeSaveTest, TheSettlementQuestionOfAnInsuredAccountBillComesBeforeTheSave)
{
    entry->visit().AccountClassId = 1;
    entry->visit().PatientInsId = S("YB001");
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("500");
    keyItem();

    ask.answer(Answer::No);
    ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.closeWindow);
    EXPECT_EQ(ask.last().text, S("病人费用登记成功! 由于该病人是医保持卡病人,系统将继续进行医保费用结算，是否继续?"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);

    ask.answer(Answer::Yes);
    out = confirm();
    ASSERT_TRUE(out.saved);
    ASSERT_EQ(desk.settlements.size(), 1u);
    EXPECT_EQ(desk.settlements[0].accountClassId, 1);
    EXPECT_EQ(desk.settlements[0].patientId, 11);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE JZDH00 = 0"), 1);
    EXPECT_FALSE(db().inSave());
}

// A patient who settles by registration (SF_YBSFAGHDJS "Y") hands this visit's number and state
// to the settlement window with the bill.
TEST_F(ChargeSaveTest, APatientWhoSettlesByRegistrationHandsTheVisitToTheSettlement)
{
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBSFAGHDJS', 'Y', '999')"));
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    entry->visit().AccountClassId = 1;
    entry->visit().PatientInsId = S("YB001");
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("500");
    form.refundMark = S("1");
    keyItem();
    ask.answer(Answer::Yes);
    const ChargeOutcome out = confirm();
    session::gParameter.reset();
    ASSERT_TRUE(out.saved);
    ASSERT_EQ(desk.settlements.size(), 1u);
    EXPECT_TRUE(desk.settlements[0].withRegistration);
    EXPECT_EQ(desk.settlements[0].registrationNo, S("G21"));
    EXPECT_EQ(desk.settlements[0].refundMark, S("1"));
}

// The residents' health-record options after a settled charge (JK_MZZYSFXZSCXX "Y..."): an
// insured patient, or one whose valid card carries the health-card prefix; no one else.
TEST_F(ChargeSaveTest, HealthRecordOptionsFollowTheHealthCardPrefix)
{
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('JK_MZZYSFXZSCXX', 'Y,N', '999')"));
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    session::gHealthCardPrefix = S("JK");
    session::gHealthCardPrefixLen = 2;
    struct Case {
        const char* name;
        const char* card;
        const char* state;
        bool options;
    };
    const Case cases[] = {
        {"a valid health card", "JK0001", "1", true},
        {"an ordinary card", "HS0001", "1", false},
        {"a lost health card", "JK0001", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(S("DELETE FROM IC_YHXX00"));
        write(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES (:card, 11, :state)"),
              {{S("card"), S(c.card)}, {S("state"), S(c.state)}});
        desk.calls.clear();
        freshBill();
        form.invoiceNo = text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1");
        keyItem();
        ask.answer(Answer::No); // no further patient
        ASSERT_TRUE(confirm().saved);
        EXPECT_EQ(desk.calls.contains(S("health")), c.options) << desk.calls.join(u',').toStdString();
    }
    session::gParameter.reset();
}

// With the reminder on, an insured patient's earlier insured registration whose class items are
// still uncharged is named before the save; the class items come from either item table.
TEST_F(ChargeSaveTest, AnEarlierInsuredRegistrationWithUnchargedClassItemsIsNamed)
{
    write(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_SFTSSCWJSGGF'"));
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFTSSCWJSGGF', 'Y', '999')"));
    write(S("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00, GHLB00) VALUES (22, 'G22', 11, '20261201', 3, 7)"));
    write(S("INSERT INTO BM_GHXMDY (LBBH00, ZLXMID) VALUES (7, 500)"));
    write(S("INSERT INTO YJ_YW0000 (YJDJH0, ZYGHID, ZLXMID, SFDJH0) VALUES (801, 22, 500, 0)"));
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    entry->visit().AccountClassId = 1;
    entry->visit().PatientInsId = S("YB001");
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("500");
    keyItem();
    ask.answer(Answer::Ok).answer(Answer::No);
    confirm();
    ASSERT_GE(ask.shown().size(), 2u) << ask.shown()[0].text.toStdString();
    EXPECT_EQ(ask.shown()[0].text, S("该病人在20261201，还有未结算挂号记录！"));
}

TEST_F(ChargeSaveTest, AShortDepositAccountOffersTheDepositWindowFirst)
{
    entry->visit().AccountClassId = 1;
    form.accountClassName = S("门诊预交金");
    form.accountBalance = m("20");
    write(S("UPDATE SF_BRZHXX SET XJYE00 = 20 WHERE BRID00 = 11"));
    keyItem();
    ask.answer(Answer::No);
    ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(ask.last().caption, S("金额不足"));
    EXPECT_EQ(ask.last().text, S("病人账户金额不够,请补交预交金后再进行本操作!至少要交:40\n\r是否要先交足够的预交金后再进行本操作?"));
    EXPECT_TRUE(desk.calls.isEmpty());

    desk.depositAnswer = false;
    ask.answer(Answer::Yes);
    out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(desk.calls, QStringList({S("deposit")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
}

// What another desk changed between the entry and F12 is refused by the save, which leaves nothing.
TEST_F(ChargeSaveTest, WhatAnotherDeskChangedMeanwhileIsRefused)
{
    struct Case {
        const char* name;
        std::function<void()> enter;
        const char* change;
        const char* message;
    };
    const Case cases[] = {
        {"prescription charged", [this] { importPrescription(); },
         "UPDATE YF_MZCF00 SET DJH000 = 999, CFZT00 = '1' WHERE CFLSH0 = 'CF1'", "处方[CF1]已收费或已作废,不能再收费!"},
        // The bill's items are looked up together: the first line in the bill's order is named.
        {"last line's item withdrawn", [this] { keyItem(); keyItem(1, "9001"); keyItem(1, "9002"); },
         "DELETE FROM BM_YYSFXM WHERE SFXMID = 9002", "收费项目[9002]不存在!"},
        {"two items withdrawn", [this] { keyItem(); keyItem(1, "9002"); keyItem(1, "9001"); },
         "DELETE FROM BM_YYSFXM WHERE SFXMID IN (9001, 9002)", "收费项目[9002]不存在!"},
        {"item withdrawn", [this] { keyItem(); }, "DELETE FROM BM_YYSFXM WHERE SFXMID = 500",
         "收费项目[500]不存在!"},
    };
    const FeeVisit visit = entry->visit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry = std::make_unique<FeeEntry>(db());
        entry->visit() = visit;
        desk.forms.clear();
        c.enter();
        write(S(c.change));
        const ChargeOutcome out = confirm();
        EXPECT_FALSE(out.saved);
        ASSERT_EQ(desk.forms.size(), 1u);
        EXPECT_EQ(desk.forms[0].message, S(c.message)) << desk.forms[0].detail.toStdString();
        for (const char* table : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_PJSYQK"})
            EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM ") + S(table)).toInt(), 0) << table;
        EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), S("000120"));
    }
}

// How the cash due is offered in the payment dialog.
TEST_F(ChargeSaveTest, PaymentRowsSplitCashAndDepositAndRoundCashRows)
{
    struct Case {
        const char* depositPays;
        const char* balance;
        const char* roundCash;
        bool upToJiao;
        const char* due;
        std::vector<std::pair<const char*, const char*>> rows;
    };
    const Case cases[] = {
        {"Y", "80", "N", false, "50", {{"预交金", "50"}}},
        {"Y", "30", "N", false, "50", {{"现金", "20"}, {"预交金", "30"}}},
        {"N", "80", "N", false, "50", {{"现金", "50"}}},
        {"N", "0", "Y", true, "12.31", {{"现金", "12.4"}}},
        {"N", "0", "Y", false, "12.34", {{"现金", "12.3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.depositPays) + c.balance + c.roundCash + c.due);
        session::gParameter.reset();
        write(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_XJJZSFSYYJJ'"));
        session::gParamSswutscl = S(c.roundCash);
        session::gRoundUpToJiao = c.upToJiao;
        write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_XJJZSFSYYJJ', :v, '999')"), {{S("v"), S(c.depositPays)}});
        session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
        form.accountBalance = m(c.balance);
        ChargeSave save(*entry, form, ask, desk, session::chargeParameters.charge);
        const PaymentRequest r = save.paymentRequest(m(c.due), 5);
        ASSERT_EQ(r.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(r.rows[i].mode, S(c.rows[i].first));
            EXPECT_EQ(r.rows[i].amount, m(c.rows[i].second));
        }
        EXPECT_EQ(r.depositMayPay, S(c.depositPays));
    }
    session::gParameter.reset();
}

// Eight desks charging at once from one invoice book, each on its own connection: every saved
// charge has its own invoice number, the numbers have no gap, and the book ends where they end.
TEST_F(ChargeSaveTest, EightDesksSharingABookGetGaplessUniqueInvoiceNumbers)
{
    write(S("UPDATE BM_PJLYQK SET PJZZH0 = '999999' WHERE PJLYID = 1"));
    form.cashierWindowNo = S("1");
    const int desks = 8, charges = 6;
    std::atomic<int> saved{0}, failed{0};
    std::vector<std::thread> threads;
    for (int d = 0; d < desks; ++d) {
        threads.emplace_back([&, d] {
            auto conn = test::database().connect(S("Desk%1").arg(d));
            for (int i = 0; i < charges; ++i) {
                FeeEntry e(*conn);
                e.visit().PatientId = 11;
                e.visit().RegistrationId = 21;
                e.visit().FeeClassNo = 1;
                e.visit().current.feeClassNo = S("1");
                FeeLine l;
                l.name = S("B超");
                l.itemId = S("500");
                l.price = m("60");
                l.execDeptName = S("收费处");
                l.execDeptId = S("30");
                l.doctorName = S("李医生");
                int row = 0;
                e.bill().placeLine(row, l);
                e.bill().recalcTotals();
                ChargeForm f = form;
                test::ScriptedAnswers answers;
                answers.answer(Answer::No);
                RecordingDesk desk;
                ChargeSave save(e, f, answers, desk, session::chargeParameters.charge);
                try {
                    const ChargeOutcome out = save.confirm();
                    (out.saved ? saved : failed)++;
                } catch (...) {
                    failed++;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    ASSERT_EQ(saved.load(), desks * charges);
    const db::ResultSet numbers = db().query(S("SELECT PJXH00 FROM SF_PJSYQK ORDER BY PJXH00"));
    ASSERT_EQ(numbers.size(), desks * charges);
    std::set<QString> unique;
    for (int i = 0; i < numbers.size(); ++i) {
        unique.insert(numbers[i].str(u"PJXH00"));
        EXPECT_EQ(numbers[i].str(u"PJXH00"), QString::number(120 + i).rightJustified(6, u'0'));
    }
    EXPECT_EQ(int(unique.size()), desks * charges);
    EXPECT_EQ(text("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJLYID = 1"), QString::number(120 + desks * charges).rightJustified(6, u'0'));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(HJJE00) FROM SF_JZB000")).toMoney(), m("60") * (desks * charges));
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0")).toMoney(), m("60") * (desks * charges));
}

// The deposit reserve goes on and off the patient's deposit account inside the caller's save; the
// routine returns the account's new amount, and a change made meanwhile by another desk is kept.
TEST_F(ChargeSaveTest, TheDepositReserveMovesTheAccountsRefundableAmount)
{
    write(S("DELETE FROM XT_XTCS00 WHERE NAME00 = 'SF_YBBRFYDJKYJE_PT'"));
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YBBRFYDJKYJE_PT', '5', '999')"));
    write(S("DELETE FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1"));
    write(S("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, TYJE00) VALUES (11, 1, 100, 10)"));
    session::gParameter = std::make_unique<session::Tparameter>(db(), S("MZSF"));
    ChargeSave save(*entry, form, ask, desk, session::chargeParameters.charge);
    {
        db::SaveScope scope(db());
        EXPECT_EQ(save.adjustRefundableDeposit(true, 11), m("15"));
        scope.commit();
    }
    write(S("UPDATE SF_BRZHXX SET TYJE00 = TYJE00 + 5 WHERE BRID00 = 11 AND JFLBID = 1"));
    {
        db::SaveScope scope(db());
        EXPECT_EQ(save.adjustRefundableDeposit(false, 11), m("15"));
        scope.rollback();
    }
    EXPECT_EQ(db().queryValue(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).toMoney(), m("20"))
        << "the change belongs to the caller's save";
    {
        db::SaveScope scope(db());
        EXPECT_EQ(save.adjustRefundableDeposit(false, 11), m("15"));
        scope.commit();
    }
    EXPECT_TRUE(save.BalanceAdjusted);
    EXPECT_EQ(db().queryValue(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).toMoney(), m("15"));
    session::gParameter.reset();
}


// The wallet of an account bill: its balance is held back on the deposit account while the bill
// is written, and what the bill took beyond the deposit is credited and taken from the card last
// in the save. The account procedure here lowers the deposit by the bill's 60.00.
class ChargeWalletTest : public ChargeSaveTest {
protected:
    void SetUp() override
    {
        ChargeSaveTest::SetUp();
        interfaces::setCardLibrary(&card);
        session::gUseEWallet = S("1");
        session::chargeParameters.charge.allowEWallet = S("Y");
        session::gHospitalId = S("100001");
        session::gEWalletLogDir = workstation::folder() + u'/';
        write(S("UPDATE SF_BRZHXX SET TYJE00 = 0 WHERE BRID00 = 11"));
        original = db::findProcedure(S("SP_SF_BRFY00_REG000"));
        db::ProcedureDef charging = *original;
        charging.body = [o = original](db::ProcCall& call) {
            o->body(call);
            call.db().exec(S("UPDATE SF_BRZHXX SET ZYE000 = ZYE000 - 60 WHERE BRID00 = 11 AND JFLBID = 1"));
        };
        db::registerProcedure(charging);
        entry->visit().AccountClassId = 1;
        form.accountClassName = S("门诊预交金");
        form.accountBalance = m("500");
        form.walletBalance = m("100");
        keyItem();
    }
    void TearDown() override
    {
        db::registerProcedure(*original);
        interfaces::setCardLibrary(nullptr);
        session::gUseEWallet = S("0");
        session::chargeParameters.charge.allowEWallet = S("N");
        session::gEWalletLogDir.clear();
        ChargeSaveTest::TearDown();
    }
    Money reserve() { return db().queryValue(S("SELECT TYJE00 FROM SF_BRZHXX WHERE BRID00 = 11")).toMoney(); }

    test::WalletCard card;
    std::shared_ptr<const db::ProcedureDef> original;
};

// A wallet of 100.00 against a bill of 60.00 pays the 60.00 only, journalled for the deposit
// credit it made; the reserve is released and no record stays.
TEST_F(ChargeWalletTest, TheWalletPaysWhatTheBillTookFromTheDeposit)
{
    ask.answer(Answer::Ok).answer(Answer::No);
    const ChargeOutcome out = confirm();
    ASSERT_TRUE(out.saved);
    EXPECT_EQ(card.purchases, std::vector<int>{6000});
    EXPECT_EQ(ask.shown()[0].text, S("张三 电子钱包支付:60.00 钱包余额:40.00"));
    EXPECT_EQ(reserve(), Money());
    EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 11")).toMoney(), m("60"));
    EXPECT_EQ(text("SELECT JFLBMC FROM SF_DZQBLS"), S("门诊预交金"));
    EXPECT_EQ(text("SELECT DJH000 FROM SF_DZQBLS"), text("SELECT DJH000 FROM SF_BRJFB0 WHERE ZFFSMC = '电子钱包'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00 WHERE JFLBID = 1"), 1);
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
    EXPECT_FALSE(db().inSave());
}

// A card that refuses rolls the whole bill back: no bill, no credit, no reserve, no record.
TEST_F(ChargeWalletTest, ARefusingCardRollsTheBillBack)
{
    card.refuse = 27;
    ask.answer(Answer::Ok);
    const ChargeOutcome out = confirm();
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.okEnabled);
    EXPECT_EQ(ask.last().text, S("27:电子钱包余额不足"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRFY00"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 0);
    EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 11")).toMoney(), Money());
    EXPECT_EQ(reserve(), Money());
    EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
}

// A public-expense bill goes to the settlement window with its reserve and the balance before
// the charge; nothing is taken from the card here.
TEST_F(ChargeWalletTest, APublicExpenseBillHandsTheWalletToTheSettlement)
{
    entry->visit().FeeClassNo = 11;
    form.deptHospitalId = S("970391");
    ask.answer(Answer::Yes);
    ASSERT_TRUE(confirm().saved);
    EXPECT_TRUE(card.purchases.empty());
    EXPECT_EQ(reserve(), m("-100"));
    ASSERT_EQ(desk.settlements.size(), 1u);
    EXPECT_EQ(desk.settlements[0].walletAmount, m("100"));
    EXPECT_EQ(desk.settlements[0].balanceBeforeCharge, m("500"));
}


// The day's money as the hand-in and the reports count it: a charge paid in several modes, a
// refund by a second cashier and a cancellation, each figure read back where the finance clerk
// reads it.
class DayFiguresTest : public ChargeSaveTest {
protected:
    static constexpr qint64 CashierA = 7, CashierB = 8;

    void SetUp() override
    {
        ChargeSaveTest::SetUp();
        write(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00) VALUES (7, '收费员甲', 'sfa', 30), (8, '收费员乙', 'sfb', 30)"));
        write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('XT_JKTQSJ', '0', '999')"));
        write(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金'), (2, '转账'), (8, '银行卡')"));
    }

    // F12 on the ultrasound and the prescription (85.00) by cashier A, paid with these sheet rows
    // (mode, amount; a card row gets a bank and a card number).
    qint64 charge(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        freshBill();
        keyItem();
        importPrescription();
        test::PayingDesk paying;
        paying.cashier = test::Cashier::at(CashierA);
        paying.beforeConfirm = [&](settle::PaymentSheet& sheet) {
            for (size_t i = 0; i < rows.size(); ++i) {
                const int row = int(i) + 1;
                if (row > sheet.rowCount())
                    sheet.appendRow();
                const bool card = S(rows[i].first) == u"银行卡";
                sheet.setCell(row, settle::ColMode, S(rows[i].first));
                sheet.setCell(row, settle::ColCategory, card ? S("工商银行卡") : S("人民币"));
                sheet.setCell(row, settle::ColAmount, S(rows[i].second));
                sheet.setCell(row, settle::ColRate, S("1.00"));
                sheet.setCell(row, settle::ColYuan, S(rows[i].second));
                sheet.setCell(row, settle::ColCardNo, card ? S("6222000011112222") : QString());
            }
        };
        ChargeOutcome out;
        {
            ChargeSave save(*entry, form, paying.ask, paying, session::chargeParameters.charge);
            out = save.confirm();
        }
        EXPECT_TRUE(out.saved);
        EXPECT_TRUE(paying.forms.empty()) << (paying.forms.empty() ? std::string() : paying.forms[0].message.toStdString());
        return db().queryValue(S("SELECT MAX(JZDH00) FROM SF_JZB000")).toInt();
    }

    // A procedure run in a save of its own, committed; its refusal fails the test.
    void run(db::StoredProc& p)
    {
        p.execProc();
        EXPECT_TRUE(p.str(S("AS_YHMSG0")).isEmpty()) << p.str(S("AS_YHMSG0")).toStdString() << ' ' << p.str(S("AS_SYSMSG")).toStdString();
    }

    // Cashier B refunds the 15.00 drug line of the settlement.
    void refundDrugLine(qint64 settlement, qint64 cashier, const QString& name)
    {
        const db::Row line = db().query(S("SELECT MXID00, DJH000 FROM SF_FYMX00 WHERE XMBH00 = '9002'")).first();
        db::SaveScope save(db());
        const qint64 refundBill = db().nextValue(S("SQ_SF_BRJFB0_DJH000"));
        db::StoredProc add(db(), S("SP_SF_TKJZ00_REG000_ADD000"));
        add.set(S("AD_MXID00"), line.integer(u"MXID00"));
        add.set(S("AD_DJH000"), line.integer(u"DJH000"));
        add.set(S("AD_NEWDJH"), refundBill);
        add.set(S("AD_CZY000"), cashier);
        add.set(S("AS_CZYXM0"), name);
        add.set(S("AD_CZYKS0"), 30);
        add.set(S("AD_OLDJZD"), settlement);
        run(add);
        db::StoredProc refund(db(), S("SP_SF_TKJZ00_REG000"));
        refund.set(S("AD_JZDH00"), settlement);
        refund.set(S("AD_NEWDJH"), refundBill);
        refund.set(S("AD_CZY000"), cashier);
        refund.set(S("AS_CZYXM0"), name);
        refund.set(S("AD_CZYKS0"), 30);
        refund.set(S("AS_XM0000"), S("张三"));
        refund.set(S("AS_YJJXH0"), S("0"));
        run(refund);
        save.commit();
    }

    // The whole settlement cancelled by that cashier.
    void cancelSettlement(qint64 settlement, qint64 cashier, const QString& name)
    {
        db::SaveScope save(db());
        db::StoredProc cancel(db(), S("SP_SF_CANCEL_JS0000"));
        cancel.set(S("AD_JZDH00"), settlement);
        cancel.set(S("AD_CZY000"), cashier);
        cancel.set(S("AS_CZYXM0"), name);
        run(cancel);
        save.commit();
    }

    // The cashier's hand-in at the clock's time: the sheet's figures summed over its rows.
    struct Sheet {
        Money cash, card, transfer, account, cashDue, total, refundedCash, refundedCard, voidedAmount;
        qint64 refunds = 0, voided = 0;
    };
    Sheet handIn(qint64 cashier)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S("SP_SF_JKB000_REG000_YJ"));
        p.set(S("AS_JSRQ00"), S("20261214"));
        p.set(S("AS_JSSJ00"), S("09:30:00"));
        p.set(S("AD_CZY000"), 2001);
        p.set(S("AS_CZYXM0"), S("赵财务"));
        p.set(S("AD_SFY000"), cashier);
        p.set(S("AS_YJJXH0"), S("J1"));
        run(p);
        save.commit();
        const qint64 sheet = p.str(S("AS_JKDH00")).toLongLong();
        Sheet s;
        for (const db::Row& r : db().query(S("SELECT * FROM BM_JKB000 WHERE JKDH00 = :d"), {{S("d"), sheet}})) {
            s.cash += r.money(u"XJJE00");
            s.card += r.money(u"YHKJE0");
            s.transfer += r.money(u"ZZJE00");
            s.account += r.money(u"SKJZJE");
            s.cashDue += r.money(u"JKJE00");
            s.total += r.money(u"ZJJE00");
            s.refundedCash += r.money(u"HSZFJE");
            s.refundedCard += r.money(u"HSYHK0");
            s.refunds += r.integer(u"HSZFH0");
            s.voided += r.integer(u"PJZFH0");
            s.voidedAmount += r.money(u"PJZFJE");
        }
        return s;
    }

    // A statistic's batch, run with the day's period and these inputs.
    qint64 statistic(const char* name, const std::vector<std::pair<const char*, db::Value>>& inputs)
    {
        db::SaveScope save(db());
        db::StoredProc p(db(), S(name));
        p.set(S("AS_KSRQ00"), S("20261214"));
        p.set(S("AS_JSRQ00"), S("20261214"));
        p.set(S("AS_KSSJ00"), S("00:00:00"));
        p.set(S("AS_JSSJ00"), S("23:59:59"));
        for (const auto& [key, value] : inputs)
            p.set(S(key), value);
        run(p);
        save.commit();
        return p.integer(S("AD_ID0000"));
    }
    // The income summary daily report's total for one cashier: the sum of its item subtotals.
    Money incomeSummaryOf(const QString& cashier)
    {
        const qint64 batch = statistic("SP_SF_KSSRHZ_RBB000", {{"AS_CZYXM0", cashier}});
        return db().queryValue(S("SELECT COALESCE(SUM(XMJE01), 0) FROM BM_MZSRTJ WHERE ID0000 = :b AND XMMC01 = ' 小计'"),
                               {{S("b"), batch}})
            .toMoney();
    }
};

struct ModeCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;
    const char *cash, *card, *transfer, *account;
};
class DayFiguresByMode : public DayFiguresTest, public ::testing::WithParamInterface<ModeCase> {};

// Each mode of the payment-modes dialog reaches the hand-in, the charge distribution report and
// the income classification in its own column: card is never counted as cash, the deposit part
// is taken from the account once, and the cash is what stayed in the drawer after the change.
TEST_P(DayFiguresByMode, EachModeReachesTheHandInAndTheReportsInItsOwnColumn)
{
    const ModeCase& c = GetParam();
    charge(c.rows);
    EXPECT_EQ(db().queryValue(S("SELECT SUM(JFJE00) FROM SF_BRJFB0")).toMoney(), m("85"));
    EXPECT_EQ(db().queryValue(S("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = 11 AND JFLBID = 1")).toMoney(), m("500") - m(c.account));

    // The charge distribution report's cash, card and transfer columns of the cashier.
    const qint64 spread = statistic("SP_SF_SFYMX0_BB0000", {});
    const db::Row row = db().query(S("SELECT * FROM BM_YYSFTJ WHERE ID0000 = :b AND BMBH00 = 7"), {{S("b"), spread}}).first();
    EXPECT_EQ(row.money(u"SFXM97"), m(c.cash));
    EXPECT_EQ(row.money(u"SFXM98"), m(c.card));
    EXPECT_EQ(row.money(u"SFXM99"), m(c.transfer));
    // The income classification: a settlement with a card payment is a "银行卡" one.
    const bool byCard = !m(c.card).isZero();
    for (const char* category : {"银行卡", "现金"}) {
        const qint64 batch = statistic("SP_SF_SFYTJ0_MXSR00", {{"AS_TJLB00", S(category)}});
        const Money counted = db().queryValue(S("SELECT COALESCE(SUM(XMHJ00), 0) FROM BM_GHKSTJ WHERE ID0000 = :b"), {{S("b"), batch}}).toMoney();
        EXPECT_EQ(counted, (S(category) == u"银行卡") == byCard ? m("85") : Money()) << category;
    }

    const Sheet s = handIn(CashierA);
    EXPECT_EQ(s.cash, m(c.cash));
    EXPECT_EQ(s.card, m(c.card));
    EXPECT_EQ(s.transfer, m(c.transfer));
    EXPECT_EQ(s.account, m(c.account));
    EXPECT_EQ(s.cashDue, m(c.cash));
    EXPECT_EQ(s.total, m("85"));
}

INSTANTIATE_TEST_SUITE_P(Modes, DayFiguresByMode,
                         ::testing::Values(ModeCase{"cash", {{"现金", "100"}}, "85", "0", "0", "0"},
                                           ModeCase{"card", {{"银行卡", "85"}}, "0", "85", "0", "0"},
                                           ModeCase{"every mode",
                                                    {{"银行卡", "40"}, {"转账", "15"}, {"预交金", "20"}, {"现金", "20"}},
                                                    "10", "40", "15", "20"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

// A refund by another cashier is his: his sheet counts one refund and the cash he paid back, the
// first cashier's sheet keeps what she took, and each sheet equals the income summary of its
// cashier.
TEST_F(DayFiguresTest, ARefundByAnotherCashierIsOnHisSheetAndInHisIncome)
{
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_TKPAR0_CZY000', 'N', '999')"));
    const qint64 settlement = charge({{"银行卡", "40"}, {"现金", "45"}});
    refundDrugLine(settlement, CashierB, S("收费员乙"));
    EXPECT_EQ(db().queryValue(S("SELECT JFBZ00 FROM SF_BRJFB0 WHERE JFJE00 < 0")).toString(), S("1"));

    const Sheet a = handIn(CashierA);
    EXPECT_EQ(a.cash, m("45"));
    EXPECT_EQ(a.card, m("40"));
    EXPECT_EQ(a.refunds, 0);
    EXPECT_EQ(a.total, m("85"));
    const Sheet b = handIn(CashierB);
    EXPECT_EQ(b.refunds, 1);
    EXPECT_EQ(b.refundedCash, m("-15"));
    EXPECT_EQ(b.cashDue, m("-15"));
    EXPECT_EQ(b.total, m("-15"));
    EXPECT_EQ(incomeSummaryOf(S("收费员甲")), a.total);
    EXPECT_EQ(incomeSummaryOf(S("收费员乙")), b.total);
}

// A cancelled settlement pays back each mode as a refund: the sheet shows both refunds and the
// cash and card paid back, and what the cashier still holds is nothing.
TEST_F(DayFiguresTest, ACancellationPaysBackEachModeAsARefund)
{
    cancelSettlement(charge({{"银行卡", "40"}, {"现金", "45"}}), CashierA, S("收费员甲"));
    const Sheet a = handIn(CashierA);
    EXPECT_EQ(a.refunds, 2);
    EXPECT_EQ(a.refundedCash, m("-45"));
    EXPECT_EQ(a.refundedCard, m("-40"));
    EXPECT_EQ(a.cash, m("45"));
    EXPECT_EQ(a.card, m("40"));
    EXPECT_EQ(a.cashDue, Money());
    EXPECT_EQ(a.total, Money());
}

// A cancellation by another cashier is his, as his refund is: the cash and card he pays back are
// on his sheet and off his income; the first cashier keeps what she took. Her reopened bill is no
// income until it is paid again, so her income equals her sheet.
TEST_F(DayFiguresTest, ACancellationByAnotherCashierIsOnHisSheetAndInHisIncome)
{
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_TKPAR0_CZY000', 'N', '999')"));
    cancelSettlement(charge({{"银行卡", "40"}, {"现金", "45"}}), CashierB, S("收费员乙"));
    const Sheet a = handIn(CashierA);
    EXPECT_EQ(a.cash, m("45"));
    EXPECT_EQ(a.card, m("40"));
    EXPECT_EQ(a.refunds, 0);
    EXPECT_EQ(a.total, m("85"));
    const Sheet b = handIn(CashierB);
    EXPECT_EQ(b.refunds, 2);
    EXPECT_EQ(b.refundedCash, m("-45"));
    EXPECT_EQ(b.refundedCard, m("-40"));
    EXPECT_EQ(b.cashDue, m("-45"));
    EXPECT_EQ(b.total, m("-85"));
    EXPECT_EQ(incomeSummaryOf(S("收费员乙")), b.total);
    // Her charges stand again as an open bill, charged by her and paid on no sheet yet.
    const Money open = db().queryValue(S("SELECT SUM(HJJE00) FROM SF_BRFY00 WHERE JZDH00 = 0 AND CZY000 = 7")).toMoney();
    EXPECT_EQ(open, m("85"));
    EXPECT_EQ(incomeSummaryOf(S("收费员甲")), a.total);
}

// The invoice a refund or a cancellation takes back is on the sheet of the cashier who took it
// back, voided with the money it stood for, however that money was paid: card as much as cash.
struct VoidCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> rows;
    bool cancel;
};
class VoidedInvoiceByMode : public DayFiguresTest, public ::testing::WithParamInterface<VoidCase> {};

TEST_P(VoidedInvoiceByMode, TheSheetCountsTheMoneyTheVoidedInvoiceStoodFor)
{
    const VoidCase& c = GetParam();
    write(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_TKPAR0_CZY000', 'N', '999')"));
    const qint64 settlement = charge(c.rows);
    ASSERT_GT(db().queryValue(S("SELECT PJH000 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}}).toInt(), 0);
    if (c.cancel)
        cancelSettlement(settlement, CashierB, S("收费员乙"));
    else
        refundDrugLine(settlement, CashierB, S("收费员乙"));
    const Sheet a = handIn(CashierA);
    EXPECT_EQ(a.voided, 0);
    EXPECT_EQ(a.voidedAmount, Money());
    const Sheet b = handIn(CashierB);
    EXPECT_EQ(b.voided, 1);
    EXPECT_EQ(b.voidedAmount, m("85"));
}

INSTANTIATE_TEST_SUITE_P(Modes, VoidedInvoiceByMode,
                         ::testing::Values(VoidCase{"cancelled_paid_by_card", {{"银行卡", "85"}}, true},
                                           VoidCase{"cancelled_paid_in_cash", {{"现金", "100"}}, true},
                                           VoidCase{"part_refunded_paid_by_card_and_cash", {{"银行卡", "40"}, {"现金", "45"}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
