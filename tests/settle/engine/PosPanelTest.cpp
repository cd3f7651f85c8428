// Bank-card payments of the payment-modes dialog through an in-process terminal: the request,
// the journal row in the caller's save, the refusals, the pick-up of a sale whose save was lost
// and the link to the payment; a station killed after the bank approved leaves a sale found.
#include "interfaces/engine/BankPos.h"
#include "platform/core/Text.h"
#include "interfaces/engine/PosJournal.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginValues.h"
#include "settle/engine/PaymentSheet.h"
#include "settle/engine/PosPanel.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace his::settle {
namespace {

using namespace his::interfaces;


Money pyuan(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const char* PosCrashReadyFileEnv = "HIS_POS_CRASH_READY_FILE";
const char* PosCrashDatabaseEnv = "HIS_POS_CRASH_DATABASE";
const char* RecordsEnv = "HIS_POS_CRASH_RECORDS";
constexpr qint64 PosPatient = 4101;

// The bank's terminal in process: answers with the scripted code, approves with serial numbers
// counted from 1 and the amount asked; records each request.
class FakeTerminal : public BankPosLibrary {
public:
    QString returnCode = QStringLiteral("00");
    QString errorText;
    QString cancelCode = QStringLiteral("00");   // how a cancellation is answered
    bool blankSerial = false;                    // an approval without its MIS serial number
    bool there = true;
    std::vector<PosRequest> requests;
    std::function<void()> beforeAnswer;

    bool present() override { return there; }
    int bankcbc(QByteArray& exchange) override
    {
        if (beforeAnswer)
            beforeAnswer();
        const PosRequest q = decodePosRequest(exchange);
        requests.push_back(q);
        const int n = int(requests.size());
        PosReply r;
        r.returnCode = q.JYLX00 == u"01" ? cancelCode : returnCode;
        if (r.approved()) {
            r.JYJE00 = q.SKJE00;
            r.MISLSH = blankSerial ? QString() : QString::number(n).rightJustified(6, u'0');
            r.ZDLSH0 = QString::number(n).rightJustified(6, u'0');
            r.JYRQ00 = QStringLiteral("1214");
            r.JYSJ00 = QStringLiteral("093000");
            r.XTCKH0 = QStringLiteral("RF") + QString::number(n).rightJustified(10, u'0');
            r.PBHKH0 = QStringLiteral("622202******1234");
            r.FKHMC0 = S("工商银行");
            r.XJYE00 = QStringLiteral("000000000012");
        } else {
            r.CWSM00 = errorText;
        }
        exchange.replace(PosRequestSize, PosReplySize, encodePosReply(r));
        return 0;
    }
};

class PosPanelTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        setBankPosLibrary(&terminal);
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员");
        session::chargeParameters.payments.usePos = S("Y");
        session::chargeParameters.payments.depositNonCashLimit = Money();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金'), (3, '银行卡')"));
        db().exec(S("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (1, '人民币', 1)"));
        db().exec(S("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (1, '工商银行卡')"));
        db().exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ) VALUES (:id, '林小红', '2', '19900101')"),
                  {{S("id"), PosPatient}});
        seed.commit();
    }
    void TearDown() override
    {
        setBankPosLibrary(nullptr);
        EngineDbTest::TearDown();
    }

    PaymentSheet& cardSheet(const char* amount)
    {
        m_sheet = std::make_unique<PaymentSheet>(db(), session::loggedInOperator());
        m_sheet->setAmounts(pyuan(amount), pyuan(amount), Money());
        m_sheet->presetChange(S("人民币"), S("1.00"), S("0"));
        m_sheet->setPatient(PosPatient);
        m_sheet->setCell(1, ColMode, S("银行卡"));
        m_sheet->setCell(1, ColCategory, S("工商银行卡"));
        m_sheet->setCell(1, ColAmount, QString::fromLatin1(amount));
        m_sheet->setCell(1, ColRate, S("1.00"));
        m_sheet->setPaymentDocNo(5001);
        m_sheet->loadLists();
        return *m_sheet;
    }
    PosPanel& panel()
    {
        m_panel = std::make_unique<PosPanel>(db(), session::loggedInOperator());
        m_panel->setPatient(PosPatient, S("林小红"));
        m_panel->setCashDesk(S("192.168.1.20"));
        return *m_panel;
    }
    // A sale of the amount typed in the amount dialog, in an open save that `finish` ends.
    PosOutcome sale(const char* typed, PaymentSheet& sheet, db::SaveScope& save)
    {
        const PosEntryCheck c = CheckPosEntry(db(), S("00"), PosPatient, QString::fromLatin1(typed), {}, {}, {});
        EXPECT_TRUE(c.passed()) << c.text.toStdString();
        return panel().RunPosTransaction(ask, save, S("00"), c.entry, sheet);
    }
    int journal(const char* where = "1 = 1")
    {
        return int(db().queryValue(S("SELECT COUNT(*) FROM SF_POSLSZ WHERE ") + S(where)).toInt());
    }
    QStringList records() { return PosCallRecords().records(); }

    FakeTerminal terminal;
    std::unique_ptr<PaymentSheet> m_sheet;
    std::unique_ptr<PosPanel> m_panel;
};

// The request carries the amount in fen and the reply's amount comes back exact, into the
// journal and the bank-card row, for the smallest and the widest amounts of the dialog.
TEST_F(PosPanelTest, SalesOfEveryAmountTravelAsFenAndComeBackExact)
{
    const std::pair<const char*, const char*> amounts[] = {
        {"0.01", "000000000001"}, {"12.3", "000000001230"}, {"100.50", "000000010050"}, {"99999.99", "000009999999"}};
    for (const auto& [typed, fen] : amounts) {
        SCOPED_TRACE(typed);
        PaymentSheet& sheet = cardSheet(typed);
        ask.answer(Answer::Ok);
        {
            db::SaveScope save(db());
            const PosOutcome out = sale(typed, sheet, save);
            EXPECT_TRUE(out.approved && out.rowsFilled);
            save.commit();
        }
        EXPECT_EQ(terminal.requests.back().SKJE00, QString::fromLatin1(fen));
        EXPECT_EQ(terminal.requests.back().KTH000, S("192.168.1.20"));
        EXPECT_EQ(terminal.requests.back().CZY000, S("7"));
        EXPECT_EQ(sheet.cell(1, ColYuan), pyuan(typed).toString(2));
        EXPECT_EQ(sheet.cell(1, ColCardNo), S("RF") + QString::number(terminal.requests.size()).rightJustified(10, u'0'));
        const db::ResultSet row = db().query(S("SELECT JYJE00, SKJE00, ZT0000, BRXM00, XJYE00 FROM SF_POSLSZ ORDER BY XTGZH0 DESC LIMIT 1"));
        EXPECT_EQ(row.first().money(u"JYJE00"), pyuan(typed));
        EXPECT_EQ(row.first().money(u"SKJE00"), pyuan(typed));
        EXPECT_EQ(row.first().str(u"ZT0000"), S("0"));
        EXPECT_EQ(row.first().money(u"XJYE00"), pyuan("12"));
        EXPECT_EQ(ask.last().text, S("pos消费交易成功,请继续做院内交款操作！"));
        EXPECT_TRUE(records().isEmpty()) << "the record goes once the row is committed";
    }
    // An amount too wide for the request is refused, never cut.
    const PosEntryCheck wide = CheckPosEntry(db(), S("00"), PosPatient, S("10000000000.00"), {}, {}, {});
    EXPECT_EQ(wide.text, S("交易金额输入错误,请重新输入！"));
}

// A refund to the card (the deposit desk's) carries the earlier sale's serial, date and reference,
// is journalled and handed to the caller with its amount and reference; then a sale whose booking
// failed is cancelled at once, and the cancellation is journalled too.
TEST_F(PosPanelTest, ARefundIsJournalledAndHandedOnAndALastSaleCancelled)
{
    PosEntry entry;
    entry.amount = S("000000002000");
    entry.misSerialNo = S("000042");
    entry.origSerialNo = S("1213");
    entry.referenceNo = S("RF0000000007");
    Money handed;
    QString reference;
    ask.answer(Answer::Ok);
    {
        db::SaveScope save(db());
        const PosOutcome out = panel().RunPosTransaction(ask, save, S("02"), entry, [&](Money amount, const PosReply& reply) {
            handed = amount;
            reference = reply.XTCKH0;
        });
        EXPECT_TRUE(out.approved && out.rowsFilled);
        save.commit();
    }
    const PosRequest& q = terminal.requests.back();
    EXPECT_EQ(q.JYLX00, S("02"));
    EXPECT_EQ(q.SKLSH0, S("000042"));
    EXPECT_EQ(q.SKRQ00, S("1213"));
    EXPECT_EQ(q.SKCKH0, S("RF0000000007"));
    EXPECT_EQ(handed, pyuan("20"));
    EXPECT_EQ(reference, S("RF0000000001"));
    EXPECT_EQ(ask.last().text, S("pos退款交易成功,请继续做院内退款操作！"));
    EXPECT_EQ(journal("JYLX00 = '02'"), 1);
    EXPECT_TRUE(records().isEmpty());

    // A sale approved, then its booking refused: the cashier cancels it at once.
    entry = {};
    entry.amount = S("000000005000");
    ask.answer(Answer::Ok);
    {
        db::SaveScope save(db());
        EXPECT_TRUE(m_panel->RunPosTransaction(ask, save, S("00"), entry, PosPanel::Approved{}).approved);
        save.commit();
    }
    ask.clear();
    {
        db::SaveScope save(db());
        EXPECT_TRUE(m_panel->CancelLastSale(ask, save));
        save.commit();
    }
    EXPECT_EQ(terminal.requests.back().JYLX00, S("01"));
    EXPECT_EQ(terminal.requests.back().SKJE00, S("000000005000"));
    EXPECT_EQ(journal("JYLX00 = '01'"), 1);
    EXPECT_EQ(journal("JYLX00 = '00' AND ZT0000 = '2'"), 1) << "the sale is journalled as cancelled";
    EXPECT_TRUE(records().isEmpty());
}

// Refused, timed out, cancelled at the terminal: the box names the bank's reason, nothing is
// journalled, the row keeps its amount and no record stays behind; the log is written anyway.
TEST_F(PosPanelTest, ATerminalThatSaysNoJournalsNothing)
{
    const std::pair<const char*, const char*> answers[] = {{"51", "余额不足"}, {"98", "交易超时"}, {"99", "持卡人取消交易"}};
    for (const auto& [code, reason] : answers) {
        SCOPED_TRACE(code);
        terminal.returnCode = QString::fromLatin1(code);
        terminal.errorText = S(reason);
        PaymentSheet& sheet = cardSheet("12.3");
        ask.answer(Answer::Ok);
        db::SaveScope save(db());
        const PosOutcome out = sale("12.3", sheet, save);
        EXPECT_FALSE(out.approved);
        EXPECT_EQ(ask.last().caption, S("pos刷卡交易失败"));
        EXPECT_EQ(ask.last().text, S("POS刷卡错误原因:") + S(reason));
        EXPECT_EQ(sheet.cell(1, ColCardNo), QString());
        EXPECT_EQ(journal(), 0);
        EXPECT_TRUE(records().isEmpty());
        save.commit();
    }
    const QString logs = QDir(workstation::folder()).entryList({S("*Pos交易记录")}, QDir::Dirs).join(u',');
    EXPECT_FALSE(logs.isEmpty()) << "a refused sale is logged as text";
}

// A reprint sends the MIS and terminal serial numbers typed and journals nothing; sign-in,
// balance and settlement send the code alone.
TEST_F(PosPanelTest, AReprintSendsTheSerialNumbersTyped)
{
    PaymentSheet& sheet = cardSheet("20");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        sale("20", sheet, save);
        save.commit();
    }
    const PosEntryCheck none = CheckPosEntry(db(), S("04"), PosPatient, S("999999"), S("000001"), {}, {});
    EXPECT_EQ(none.text, S("在pos交易流水账表中(SF_POSLSZ)未找到数据,无法重打印刷卡单据!"));
    const PosEntryCheck c = CheckPosEntry(db(), S("04"), PosPatient, S("000001"), S("000001"), {}, {});
    ASSERT_TRUE(c.passed()) << c.text.toStdString();
    db::SaveScope save(db());
    PosPanel& p = panel();
    EXPECT_TRUE(p.RunPosTransaction(ask, save, S("04"), c.entry, sheet).approved);
    EXPECT_EQ(terminal.requests.back().JYLX00, S("04"));
    EXPECT_EQ(terminal.requests.back().SKLSH0, S("000001"));
    EXPECT_EQ(terminal.requests.back().SKZDH0, S("000001"));
    EXPECT_EQ(terminal.requests.back().SKJE00, QString());
    p.RunPosTransaction(ask, save, S("05"), {}, sheet);
    EXPECT_EQ(terminal.requests.back().JYLX00, S("05"));
    EXPECT_EQ(journal(), 1);
    save.commit();
}

// A cancellation is checked against the journal, then cancels its sale; a paid-in sale cannot
// be cancelled, nor one of another amount.
TEST_F(PosPanelTest, ACancellationChecksTheSaleAndCancelsIt)
{
    PaymentSheet& sheet = cardSheet("50");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        sale("50", sheet, save);
        save.commit();
    }
    EXPECT_EQ(CheckPosEntry(db(), S("01"), PosPatient, S("49.99"), S("000001"), S("000001"), {}).text,
              S("撤销的金额和刷卡消费的金额不一致,请重新输入金额!"));
    EXPECT_EQ(CheckPosEntry(db(), S("01"), PosPatient, S("50"), S("000009"), S("000001"), {}).text,
              S("在pos交易流水账表中(SF_POSLSZ)未找到数据,无法做撤销操作!"));
    EXPECT_EQ(CheckPosEntry(db(), S("01"), PosPatient, S("50"), {}, S("000001"), {}).text, S("MIS流水号不能为空值,请重新输入！"));
    const PosEntryCheck c = CheckPosEntry(db(), S("01"), PosPatient, S("50"), S("000001"), S("000001"), {});
    ASSERT_TRUE(c.passed()) << c.text.toStdString();
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        EXPECT_TRUE(panel().RunPosTransaction(ask, save, S("01"), c.entry, sheet).approved);
        EXPECT_EQ(ask.last().text, S("pos消费撤销交易成功！"));
        save.commit();
    }
    EXPECT_EQ(journal("JYLX00 = '00' AND ZT0000 = '2'"), 1);
    EXPECT_EQ(CheckPosEntry(db(), S("01"), PosPatient, S("50"), S("000001"), S("000001"), {}).text,
              S("该笔交易已撤销无法撤销操作！"));
}

// A sale whose journal row the database refuses is cancelled at the terminal at once; the
// cancellation's answer is checked: approved, nothing is left; refused, the sale stays on record.
TEST_F(PosPanelTest, ASaleTheJournalRefusesIsCancelledAtOnce)
{
    terminal.blankSerial = true;
    for (const char* cancel : {"00", "96"}) {
        SCOPED_TRACE(cancel);
        terminal.cancelCode = QString::fromLatin1(cancel);
        terminal.errorText = S("撤销失败");
        terminal.requests.clear();
        PaymentSheet& sheet = cardSheet("30");
        ask.answer(Answer::Ok);
        if (QLatin1String(cancel) != QLatin1String("00"))
            ask.answer(Answer::Ok);
        db::SaveScope save(db());
        const PosOutcome out = sale("30", sheet, save);
        EXPECT_FALSE(out.rowsFilled);
        ASSERT_EQ(terminal.requests.size(), 2u);
        EXPECT_EQ(terminal.requests[1].JYLX00, S("01"));
        EXPECT_EQ(terminal.requests[1].SKJE00, S("000000003000"));
        EXPECT_EQ(terminal.requests[1].SKZDH0, S("000001"));
        EXPECT_EQ(ask.shown()[ask.shown().size() - (QLatin1String(cancel) == QLatin1String("00") ? 1 : 2)].text,
                  S("Pos交易失败,点击[确认]按钮后请刷卡撤销该笔交易！"));
        EXPECT_EQ(records().size(), QLatin1String(cancel) == QLatin1String("00") ? 0 : 1);
        save.commit();
        for (const QString& r : records())
            QFile::remove(r);
    }
}

// A sale approved in a save that is then rolled back is journalled on its own as unpaid; "POS补交"
// picks it up in the next payment, whose confirmation pays it in.
TEST_F(PosPanelTest, ASaleOfARolledBackSaveIsPickedUpAndPaidIn)
{
    PaymentSheet& first = cardSheet("88");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        EXPECT_TRUE(sale("88", first, save).rowsFilled);
        save.rollback();
    }
    ASSERT_EQ(journal("ZT0000 = '0' AND JYLX00 = '00'"), 1) << "the rolled-back sale is kept as unpaid";
    EXPECT_EQ(records().size(), 1) << "kept until the cashier is shown the sale";
    {
        // The next payment dialog shows it; the cashier keeps it for "POS补交".
        PaymentSheet& shown = cardSheet("88");
        db::SaveScope save(db());
        ask.answer(Answer::No);
        EXPECT_EQ(panel().ReplayPosRecords(ask, save, shown), 1);
        save.commit();
        EXPECT_EQ(ask.last().caption, S("POS交易补记"));
        EXPECT_TRUE(ask.last().text.contains(S("刷卡消费88.00元银行已扣款"))) << ask.last().text.toStdString();
        EXPECT_TRUE(records().isEmpty());
        EXPECT_EQ(journal("ZT0000 = '0' AND JYLX00 = '00'"), 1);
    }

    PaymentSheet& next = cardSheet("88");
    QString amount;
    ASSERT_FALSE(PosPanel::CheckSingleBankCardRow(next, amount));
    EXPECT_EQ(amount, S("88"));
    const db::ResultSet unpaid = db().query(S("SELECT JYJE00, XTCKH0 FROM VW_SF_POSLSZ WHERE BRID00 = :id AND ZT0000 = '0'"),
                                            {{S("id"), PosPatient}});
    PosPanel::FillBankCardRows(next, unpaid.first().money(u"JYJE00"), unpaid.first().str(u"XTCKH0"));
    next.recomputeTotals();
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (5001, :id, 0, 88)"), {{S("id"), PosPatient}});
        ask.answer(Answer::Yes);
        ASSERT_EQ(next.confirm(ask, save).kind, ConfirmOutcome::Kind::Paid);
    }
    const db::ResultSet paid = db().query(S("SELECT ZT0000, DJH000, JFJE00, JFRQ00 FROM SF_POSLSZ"));
    EXPECT_EQ(paid.first().str(u"ZT0000"), S("1"));
    EXPECT_EQ(paid.first().integer(u"DJH000"), 5001);
    EXPECT_EQ(paid.first().money(u"JFJE00"), pyuan("88"));
    EXPECT_EQ(paid.first().str(u"JFRQ00"), S("20261214"));
    EXPECT_EQ(CheckPosEntry(db(), S("01"), PosPatient, S("88"), S("000001"), S("000001"), {}).text,
              S("该笔交易已缴费无法做撤销操作！"));
}

// Without the right "4POS00" no panel, whatever the parameter says; with it, each button by its right.
TEST_F(PosPanelTest, ThePanelFollowsTheParameterAndTheRights)
{
    PosPanelSetup s = SetupPosPanel();
    EXPECT_FALSE(s.shown);
    EXPECT_EQ(s.dialogWidth, 480);
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, 'G7')"));
        for (const char* right : {"4POS00", "4POS02"}) {
            db().exec(S("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, BZ0000) VALUES ('4', :mk, '1')"), {{S("mk"), QString::fromLatin1(right)}});
            db().exec(S("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', 'G7', :mk)"), {{S("mk"), QString::fromLatin1(right)}});
        }
        save.commit();
    }
    s = SetupPosPanel();
    EXPECT_TRUE(s.shown);
    EXPECT_EQ(s.dialogWidth, 560);
    EXPECT_TRUE(s.sale);
    EXPECT_FALSE(s.cancel || s.signIn || s.reprint || s.balance || s.settle);
    session::chargeParameters.payments.usePos = S("N");
    EXPECT_FALSE(SetupPosPanel().shown);
}

TEST_F(PosPanelTest, OnlyOneBankCardRowAmongTheFirstFiveMaySwipe)
{
    PaymentSheet& sheet = cardSheet("100");
    sheet.appendRow();
    sheet.setCell(2, ColMode, S("银行卡"));
    sheet.setCell(2, ColCategory, S("工商银行卡"));
    sheet.setCell(2, ColAmount, S("10"));
    sheet.recomputeTotals();
    QString amount;
    EXPECT_EQ(PosPanel::CheckSingleBankCardRow(sheet, amount).value_or(QString()), S("只能选择一条银行卡支付，无法刷卡！"));
    sheet.setCell(1, ColMode, S("现金"));
    sheet.setCell(2, ColMode, S("现金"));
    sheet.recomputeTotals();
    EXPECT_EQ(PosPanel::CheckSingleBankCardRow(sheet, amount).value_or(QString()), S("未选择银行卡支付，无法刷卡！"));
}

// The killed station (run only by the test below): a sale approved inside an open save, and the
// station waits there to be killed.
TEST(PosCrashChild, DISABLED_SellsAndWaitsInsideTheSave)
{
    const QString readyFile = qEnvironmentVariable(PosCrashReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by PosPanelTest only";
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(PosCrashDatabaseEnv)));
    workstation::setFolder(qEnvironmentVariable(RecordsEnv));
    session::gOperatorId = 7;
    FakeTerminal terminal;
    setBankPosLibrary(&terminal);
    test::ScriptedAnswers ask;
    PaymentSheet sheet(*c, session::loggedInOperator());
    db::SaveScope save(*c);
    PosPanel panel(*c, session::loggedInOperator());
    panel.setPatient(PosPatient, S("林小红"));
    PosEntry entry;
    entry.amount = S("000000001230");
    ask.answer(Answer::Ok);
    panel.RunPosTransaction(ask, save, S("00"), entry, sheet);
    // Approved and journalled in the open save: killed before the commit.
    QFile ready(readyFile);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    QThread::sleep(120);
    std::abort();
}

TEST_F(PosPanelTest, AStationKilledAfterTheApprovalLeavesASaleThatIsFound)
{
    qputenv(RecordsEnv, workstation::folder().toUtf8());
    test::ChildStation child("PosCrashChild.DISABLED_SellsAndWaitsInsideTheSave", PosCrashReadyFileEnv, PosCrashDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(journal(), 0);
    ASSERT_EQ(records().size(), 1);

    // The next showing of the panel journals it as an unpaid sale of the patient and shows the
    // cashier the sale with its amount and card; kept for "POS补交".
    PaymentSheet& sheet = cardSheet("12.30");
    {
        db::SaveScope save(db());
        ask.answer(Answer::No);
        EXPECT_EQ(panel().ReplayPosRecords(ask, save, sheet), 1);
        save.commit();
    }
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().caption, S("POS交易补记"));
    EXPECT_EQ(ask.last().buttons, Buttons::YesNo);
    const QString text = ask.last().text;
    EXPECT_TRUE(text.startsWith(S("病人“林小红”(病人ID:4101)于"))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("的银行卡(卡号:622202******1234,参考号:RF0000000001)刷卡消费12.30元银行已扣款,而院内未交款,已记为未交款交易。")))
        << text.toStdString();
    EXPECT_EQ(journal("ZT0000 = '0' AND JYLX00 = '00' AND BRID00 = 4101 AND BRXM00 = '林小红'"), 1);
    EXPECT_EQ(db().queryValue(S("SELECT JYJE00 FROM SF_POSLSZ")).toMoney(), pyuan("12.30"));
    EXPECT_TRUE(records().isEmpty());
    {
        db::SaveScope save(db());
        EXPECT_EQ(panel().ReplayPosRecords(ask, save, sheet), 0) << "found once";
        save.commit();
    }
    EXPECT_EQ(ask.shown().size(), 1u);
}

// The killed station (run only by the test below): the terminal is working on a sale when the
// station is killed; the bank's answer never comes.
TEST(PosCrashChild, DISABLED_KilledWhileTheTerminalWorks)
{
    const QString readyFile = qEnvironmentVariable(PosCrashReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by PosPanelTest only";
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(PosCrashDatabaseEnv)));
    workstation::setFolder(qEnvironmentVariable(RecordsEnv));
    session::gOperatorId = 7;
    FakeTerminal terminal;
    terminal.beforeAnswer = [readyFile] {
        QFile ready(readyFile);
        ready.open(QIODevice::WriteOnly);
        ready.close();
        QThread::sleep(120);
        std::abort();
    };
    setBankPosLibrary(&terminal);
    test::ScriptedAnswers ask;
    PaymentSheet sheet(*c, session::loggedInOperator());
    db::SaveScope save(*c);
    PosPanel panel(*c, session::loggedInOperator());
    panel.setPatient(PosPatient, S("林小红"));
    PosEntry entry;
    entry.amount = S("000000001230");
    panel.RunPosTransaction(ask, save, S("00"), entry, sheet);
    std::abort();
}

// A sale the bank never answered is named to the cashier at the next showing of the panel, with
// its amount, and set aside only then.
TEST_F(PosPanelTest, AStationKilledWhileTheTerminalWorksIsShownToTheCashier)
{
    qputenv(RecordsEnv, workstation::folder().toUtf8());
    test::ChildStation child("PosCrashChild.DISABLED_KilledWhileTheTerminalWorks", PosCrashReadyFileEnv, PosCrashDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(journal(), 0);
    ASSERT_EQ(records().size(), 1);

    PaymentSheet& sheet = cardSheet("12.30");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        EXPECT_EQ(panel().ReplayPosRecords(ask, save, sheet), 1);
        save.commit();
    }
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().caption, S("POS交易未应答"));
    EXPECT_TRUE(ask.last().text.startsWith(S("病人“林小红”(病人ID:4101)于"))) << ask.last().text.toStdString();
    EXPECT_TRUE(ask.last().text.endsWith(S("的银行卡刷卡消费12.30元没有得到银行的应答,院内没有记录。请在POS机上查询该笔交易,已扣款的请在POS机上撤销!")))
        << ask.last().text.toStdString();
    EXPECT_EQ(journal(), 0);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(QDir(PosCallRecords().folder() + S("/unanswered")).entryList(QDir::Files).size(), 1);
}

// A sale found at the next showing, cancelled at once at the cashier's word: the cancellation
// goes to the terminal with the sale's serial numbers and is journalled.
TEST_F(PosPanelTest, AFoundSaleMayBeCancelledAtOnce)
{
    PaymentSheet& first = cardSheet("88");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Ok);
        EXPECT_TRUE(sale("88", first, save).rowsFilled);
        save.rollback();
    }
    ASSERT_EQ(records().size(), 1);
    terminal.requests.clear();
    PaymentSheet& next = cardSheet("20");
    {
        db::SaveScope save(db());
        ask.answer(Answer::Yes).answer(Answer::Ok);
        EXPECT_EQ(panel().ReplayPosRecords(ask, save, next), 1);
        save.commit();
    }
    ASSERT_EQ(terminal.requests.size(), 1u);
    EXPECT_EQ(terminal.requests[0].JYLX00, S("01"));
    EXPECT_EQ(terminal.requests[0].SKJE00, S("000000008800"));
    EXPECT_EQ(terminal.requests[0].SKLSH0, S("000001"));
    EXPECT_EQ(terminal.requests[0].SKZDH0, S("000001"));
    EXPECT_EQ(ask.last().text, S("pos消费撤销交易成功！"));
    EXPECT_EQ(journal("JYLX00 = '00' AND ZT0000 = '0'"), 0) << "no unpaid sale is left";
    EXPECT_TRUE(records().isEmpty());
}

} // namespace
} // namespace his::settle
