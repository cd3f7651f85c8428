// Wallet rows of the payment-modes dialog: the card is debited only once every row is booked,
// each payment keeps its recovery record until the commit, and money taken from a card whose
// save never committed is credited to the deposit account once.
#include "WalletCard.h"
#include "platform/core/Text.h"
#include "interfaces/engine/CardLibrary.h"
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Text.h"
#include "platform/core/Workstation.h"
#include "platform/db/Connection.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "settle/engine/PaymentSheet.h"
#include "support/EngineFixtures.h"
#include "support/Stations.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace his::settle {
namespace {

using namespace his::interfaces;
using test::WalletCard;


Money wyuan(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

const char* WalletCrashReadyFileEnv = "HIS_WALLET_CRASH_READY_FILE";
const char* WalletCrashDatabaseEnv = "HIS_WALLET_CRASH_DATABASE";
const char* FolderEnv = "HIS_WALLET_CRASH_FOLDER";
constexpr qint64 Patient = 4201;

void seed(db::Connection& c)
{
    db::SaveScope seed(c);
    c.exec(S("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金'), (18, '电子钱包')"));
    c.exec(S("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (1, '人民币', 1)"));
    c.exec(S("INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金')"));
    c.exec(S("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ) VALUES (:id, '林小红', '2', '19900101')"),
           {{S("id"), Patient}});
    c.exec(S("INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('IC4201', :id, '1')"), {{S("id"), Patient}});
    seed.commit();
}

std::unique_ptr<PaymentSheet> walletSheet(db::Connection& c, const char* due, const std::vector<std::pair<const char*, const char*>>& rows)
{
    auto sheet = std::make_unique<PaymentSheet>(c, session::loggedInOperator());
    sheet->setAmounts(wyuan(due), wyuan(due), Money());
    sheet->presetChange(S("人民币"), S("1.00"), S("0"));
    sheet->setPatient(Patient);
    int n = 0;
    for (const auto& [mode, amount] : rows) {
        if (++n > 1)
            sheet->appendRow();
        sheet->setCell(n, ColMode, S(mode));
        sheet->setCell(n, ColCategory, S("人民币"));
        sheet->setCell(n, ColAmount, QString::fromLatin1(amount));
        sheet->setCell(n, ColRate, S("1.00"));
    }
    sheet->setPaymentDocNo(5001);
    sheet->loadLists();
    return sheet;
}

class WalletPaymentTest : public test::EngineDbTest {
protected:
    void SetUp() override
    {
        EngineDbTest::SetUp();
        setCardLibrary(&card);
        session::gOperatorId = 7;
        session::gOperatorName = S("收费员");
        session::gHospitalId = S("100001");
        session::gEWalletLogDir = workstation::folder() + u'/';
        seed(db());
    }
    void TearDown() override
    {
        setCardLibrary(nullptr);
        EngineDbTest::TearDown();
    }
    int count(const char* sql) { return int(db().queryValue(S(sql)).toInt()); }
    QStringList records() { return WalletRecovery().records(); }
    // 20.00 of the patient's wallet for cash bill 5001, taken by the operator.
    WalletPayment cashPayment(qint64 operatorId)
    {
        QString error;
        WalletPayment p;
        p.holder = *LoadWalletOwner(db(), Patient, error);
        p.documentNo = 5001;
        p.amountFen = 2000;
        p.date = S("20261214");
        p.time = S("093000");
        p.journalClass = S("现金结算");
        p.operatorId = operatorId;
        return p;
    }
    // The confirmation answered Yes, then each box of the wallet answered Ok.
    ConfirmOutcome confirm(PaymentSheet& sheet, int boxes = 0)
    {
        db::SaveScope save(db());
        db().exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (5001, :id, 0, 100)"), {{S("id"), Patient}});
        ask.answer(Answer::Yes);
        for (int i = 0; i < boxes; ++i)
            ask.answer(Answer::Ok);
        return sheet.confirm(ask, save);
    }

    WalletCard card;
};

// Balance 30.00 against 100.00 in cash: the cash row keeps 70.00, a wallet row takes 30.00; the
// confirmation debits 3000 fen after both rows are booked and journals the payment.
TEST_F(WalletPaymentTest, ThirtyOfAHundredComeFromTheWallet)
{
    auto sheet = walletSheet(db(), "100", {{"现金", "100"}});
    sheet->applyWalletBalance(wyuan("30"));
    ASSERT_EQ(sheet->rowCount(), 2);
    EXPECT_EQ(sheet->cell(1, ColYuan), S("70.00"));
    EXPECT_EQ(sheet->cell(2, ColMode), S("电子钱包"));
    EXPECT_EQ(sheet->cell(2, ColYuan), S("30.00"));
    EXPECT_EQ(sheet->receivedText(), S("100.00"));
    sheet->applyWalletBalance(wyuan("30"));
    EXPECT_EQ(sheet->rowCount(), 2) << "a wallet row already there changes nothing";

    ASSERT_EQ(confirm(*sheet).kind, ConfirmOutcome::Kind::Paid);
    EXPECT_EQ(card.purchases, std::vector<int>{3000});
    EXPECT_EQ(card.balanceFen, 7000);
    const db::ResultSet row = db().query(S("SELECT * FROM SF_DZQBLS"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().str(u"JYJE00"), S("3000"));
    EXPECT_EQ(row.first().str(u"JYHYE0"), S("7000"));
    EXPECT_EQ(row.first().str(u"ICKH00"), S("IC4201"));
    EXPECT_EQ(row.first().str(u"XM0000"), S("林小红"));
    EXPECT_EQ(row.first().str(u"JFLBMC"), S("现金结算"));
    EXPECT_EQ(row.first().str(u"DJH000"), S("5001"));
    EXPECT_EQ(row.first().str(u"ZDJBH0"), S("ZD0000000001"));
    EXPECT_EQ(row.first().str(u"ZDJYRQ"), S("20261214"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRZFMX"), 2);
    EXPECT_TRUE(records().isEmpty()) << "the record goes with the commit";
    QFile log(QDir(workstation::folder()).filePath(S("DZQB") + QDate::currentDate().toString(S("yyyyMMdd")) + S(".txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = text::fromGbk(log.readAll());
    EXPECT_EQ(written.count(u'\n'), 6);
    // The holder as the POS log keeps him: id and the name's first character; no sex, birth
    // date, identity or social-security number.
    const QStringList holder = written.section(S("\r\n"), 0, 0).split(u'|');
    ASSERT_EQ(holder.size(), 10) << written.toStdString();
    EXPECT_EQ(holder[0], S("[缴款操作]") + QString::number(Patient));
    EXPECT_EQ(holder[1], S("IC4201"));
    EXPECT_EQ(holder[3], S("林*"));
    for (int i : {4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(holder[i].isEmpty()) << i << " " << holder[i].toStdString();
    for (const char* kept : {"林小红", "19900101", "440101199001010022", "SB7654321"})
        EXPECT_FALSE(written.contains(S(kept))) << kept;
}

TEST_F(WalletPaymentTest, ABalanceCoveringTheTotalTurnsTheCashRowIntoTheWallet)
{
    auto sheet = walletSheet(db(), "100", {{"现金", "100"}});
    sheet->applyWalletBalance(wyuan("150"));
    ASSERT_EQ(sheet->rowCount(), 1);
    EXPECT_EQ(sheet->cell(1, ColMode), S("电子钱包"));
    EXPECT_EQ(sheet->cell(1, ColYuan), S("100.00"));
    auto empty = walletSheet(db(), "100", {{"现金", "100"}});
    empty->applyWalletBalance(Money());
    EXPECT_EQ(empty->cell(1, ColMode), S("现金"));
}

// A row refused after the wallet row rolls everything back before any card is touched; a card
// that refuses rolls back with its code and text, and keeps no record.
TEST_F(WalletPaymentTest, AFailedLaterRowOrACardRefusalDebitsNothing)
{
    {
        db::SaveScope taken(db());
        db().exec(S("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00) VALUES (5001, 2, '现金', 1)"));
        taken.commit();
    }
    auto sheet = walletSheet(db(), "100", {{"电子钱包", "30"}, {"现金", "70"}});
    const ConfirmOutcome refused = confirm(*sheet);
    ASSERT_EQ(refused.kind, ConfirmOutcome::Kind::Failed);
    EXPECT_EQ(refused.message, S("支付明细已存在!"));
    EXPECT_TRUE(card.purchases.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0"), 0);
    EXPECT_TRUE(records().isEmpty());
    {
        db::SaveScope clear(db());
        db().exec(S("DELETE FROM SF_BRZFMX"));
        clear.commit();
    }

    card.refuse = 27;
    const ConfirmOutcome declined = confirm(*sheet, 1);
    ASSERT_EQ(declined.kind, ConfirmOutcome::Kind::Failed);
    EXPECT_EQ(declined.message, S("电子钱包扣费不成功!操作失败"));
    EXPECT_EQ(ask.last().text, S("27:电子钱包余额不足"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRZFMX"), 0);
    EXPECT_TRUE(records().isEmpty());
}

// A patient without a valid card cannot pay from a wallet: nothing is saved.
TEST_F(WalletPaymentTest, AWalletRowWithoutTheCardSavesNothing)
{
    {
        db::SaveScope noCard(db());
        db().exec(S("UPDATE IC_YHXX00 SET ZT0000 = '0'"));
        noCard.commit();
    }
    auto sheet = walletSheet(db(), "100", {{"电子钱包", "100"}});
    const ConfirmOutcome out = confirm(*sheet, 1);
    ASSERT_EQ(out.kind, ConfirmOutcome::Kind::Failed);
    EXPECT_EQ(out.message, S("电子钱包扣费不成功!操作失败"));
    EXPECT_EQ(ask.last().text, S("找不到有效记录,IC_YHXX00.BRID00=4201"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0"), 0);
}

// A payment whose journal row was committed after all is recognised: no second credit.
TEST_F(WalletPaymentTest, ARecordOfACommittedPaymentIsNotCreditedAgain)
{
    auto sheet = walletSheet(db(), "100", {{"电子钱包", "100"}});
    ASSERT_EQ(confirm(*sheet).kind, ConfirmOutcome::Kind::Paid);
    // The station died between the commit and the record's removal.
    WalletPayment p;
    p.holder.patientId = Patient;
    p.holder.name = S("林小红");
    p.documentNo = 5001;
    p.amountFen = 10000;
    p.date = S("20261214");
    p.time = S("093000");
    p.purchase.JYJSQ0 = 1;
    WalletRecovery recovery;
    recovery.debited(recovery.before(p), p);

    ask.answer(Answer::No);
    EXPECT_FALSE(recovery.recover(ask, db(), 7, S("收费员")));
    EXPECT_EQ(records().size(), 1) << "declined: asked again next time";
    EXPECT_TRUE(ask.last().text.startsWith(S("病人“林小红”(证件号:)在20261214 09:30:00,\n已经扣了电子钱包帐户金额: 100.00元")))
        << ask.last().text.toStdString();

    ask.answer(Answer::Yes).answer(Answer::Ok);
    EXPECT_TRUE(recovery.recover(ask, db(), 7, S("收费员")));
    EXPECT_EQ(ask.last().text, S("该笔费用已充值过！电子钱包流水表单据号=5001"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRZHXX"), 0);
    EXPECT_EQ(db().queryValue(S("SELECT CZLB00 FROM BM_YBYCJL")).toString(), S("5"));
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(QDir(recovery.folder() + S("/DZQB_LOG")).entryList({S("Dzqbrz_ycjl_*.ini")}).size(), 1);
}

// Another station's payment still being saved (its record written, the card debited, its journal
// row not yet committed) is left to it: a recovery here neither asks nor credits it, and once that
// station commits and drops the record nothing is left.
TEST_F(WalletPaymentTest, ARecordAnotherStationIsStillSavingIsLeftToIt)
{
    WalletPayment p = cashPayment(9);
    p.purchase.JYJSQ0 = 1;
    QString record;
    std::thread([&] {
        WalletRecovery station;
        record = station.before(p);
        station.debited(record, p);
    }).join();
    WalletRecovery recovery;
    EXPECT_TRUE(recovery.recover(ask, db(), 7, S("收费员")));
    EXPECT_TRUE(ask.shown().empty());
    EXPECT_EQ(records(), QStringList{record});
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BM_YBYCJL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRJFB0"), 0);
    std::thread([&] { WalletRecovery().drop(record); }).join();
    EXPECT_TRUE(records().isEmpty());
    EXPECT_TRUE(recovery.recover(ask, db(), 7, S("收费员")));
    EXPECT_TRUE(ask.shown().empty());
}

// The deposit's wallet payment: mode "1" does nothing; "0" takes the amount in fen and journals it
// for the deposit document in the caller's save, keeping the record until the caller commits.
TEST_F(WalletPaymentTest, PayByWalletTakesTheDepositAmountInFen)
{
    WalletRecovery recovery;
    QString record;
    db::SaveScope save(db());
    EXPECT_TRUE(PayByWallet(ask, db(), recovery, S("1"), wyuan("12.50"), 6001, Patient, record, session::gOperatorId, session::gOperatorName));
    EXPECT_TRUE(card.purchases.empty());
    ask.answer(Answer::Ok);
    ASSERT_TRUE(PayByWallet(ask, db(), recovery, S("0"), wyuan("12.50"), 6001, Patient, record, session::gOperatorId, session::gOperatorName));
    EXPECT_EQ(card.purchases, std::vector<int>{1250});
    EXPECT_EQ(ask.last().text, S("林小红 电子钱包支付:12.50 钱包余额:87.50"));
    EXPECT_EQ(db().queryValue(S("SELECT JFLBMC FROM SF_DZQBLS WHERE DJH000 = '6001'")).toString(), S("门诊预交金"));
    EXPECT_EQ(records(), QStringList{record});
    save.commit();
    recovery.drop(record);
    ask.answer(Answer::Ok);
    EXPECT_FALSE(PayByWallet(ask, db(), recovery, S("0"), wyuan("1"), 6002, 999, record, session::gOperatorId, session::gOperatorName));
    EXPECT_EQ(ask.last().text, S("该病人ID=999不存在！"));
}

// The killed station (run only by the test below): two wallet rows; the card is debited for the
// first, and the station waits inside the second debit to be killed.
TEST(WalletCrashChild, DISABLED_DebitsAndWaitsInsideTheSave)
{
    const QString readyFile = qEnvironmentVariable(WalletCrashReadyFileEnv);
    if (readyFile.isEmpty())
        GTEST_SKIP() << "run by WalletPaymentTest only";
    auto c = db::Connection::open(S("His_DB"), test::databaseAt(qEnvironmentVariable(WalletCrashDatabaseEnv)));
    session::gOperatorId = 7;
    session::gEWalletLogDir = qEnvironmentVariable(FolderEnv);
    WalletCard card;
    card.beforePurchase = [&card, readyFile] {
        if (card.purchases.empty())
            return;
        QFile ready(readyFile);
        ready.open(QIODevice::WriteOnly);
        ready.close();
        QThread::sleep(120);
        std::abort();
    };
    setCardLibrary(&card);
    test::ScriptedAnswers ask;
    auto sheet = walletSheet(*c, "50", {{"电子钱包", "30"}, {"电子钱包", "20"}});
    db::SaveScope save(*c);
    c->exec(S("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (5001, :id, 0, 50)"), {{S("id"), Patient}});
    ask.answer(Answer::Yes);
    sheet->confirm(ask, save);
    std::abort();
}

TEST_F(WalletPaymentTest, AKillAfterTheDebitIsCreditedOnce)
{
    qputenv(FolderEnv, session::gEWalletLogDir.toUtf8());
    test::ChildStation child("WalletCrashChild.*", WalletCrashReadyFileEnv, WalletCrashDatabaseEnv);
    ASSERT_TRUE(child.startAndWaitReady()) << child.output().toStdString();
    EXPECT_TRUE(child.kill());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_BRZFMX"), 0);
    ASSERT_EQ(records().size(), 2) << "one debited, one stopped before the card answered";

    // The debit the card never answered is shown with its amount and card; the cashier may put
    // it off, and nothing is set aside.
    WalletRecovery recovery;
    ask.answer(Answer::Cancel);
    EXPECT_FALSE(recovery.recover(ask, db(), 8, S("值班员")));
    ASSERT_EQ(ask.shown().size(), 1u);
    EXPECT_EQ(ask.last().buttons, Buttons::YesNoCancel);
    EXPECT_TRUE(ask.last().text.startsWith(S("病人“林小红”(卡号:IC4201)在"))) << ask.last().text.toStdString();
    EXPECT_TRUE(ask.last().text.endsWith(S("的电子钱包扣款: 20.00元没有得到卡的应答,请查询该卡的交易记录。\n"
                                           "[是]已经扣款,充入本院预交金帐户;[否]没有扣款,不充入;[取消]暂不处理。")))
        << ask.last().text.toStdString();
    EXPECT_EQ(records().size(), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SF_DZQBLS"), 0);

    // The card's records show no debit for it: only the debited 30.00 is credited.
    ask.answer(Answer::No).answer(Answer::Yes);
    EXPECT_TRUE(recovery.recover(ask, db(), 8, S("值班员")));
    EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 4201 AND JFLBID = 1")).toMoney(), wyuan("30"));
    const db::ResultSet credit = db().query(S("SELECT * FROM SF_DZQBLS"));
    ASSERT_EQ(credit.size(), 1);
    EXPECT_EQ(credit.first().str(u"JFLBMC"), S("门诊预交金"));
    EXPECT_EQ(credit.first().str(u"JYJE00"), S("3000"));
    EXPECT_EQ(credit.first().str(u"CZY000"), S("8"));
    const db::ResultSet exception = db().query(S("SELECT * FROM BM_YBYCJL"));
    ASSERT_EQ(exception.size(), 1);
    EXPECT_EQ(exception.first().str(u"CZLB00"), S("4"));
    EXPECT_EQ(exception.first().integer(u"CFXMS0"), -1);
    EXPECT_EQ(exception.first().money(u"HJJE00"), wyuan("30"));
    EXPECT_EQ(exception.first().integer(u"CLCZY0"), 8);
    EXPECT_EQ(exception.first().str(u"JLID00").size(), 8);
    EXPECT_TRUE(records().isEmpty());

    // Once: nothing is left to ask about.
    const int shown = int(ask.shown().size());
    EXPECT_TRUE(recovery.recover(ask, db(), 8, S("值班员")));
    EXPECT_EQ(int(ask.shown().size()), shown);
    EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 4201 AND JFLBID = 1")).toMoney(), wyuan("30"));
}

// A debit the card never answered, found taken by the cashier: credited as the booking, with its
// exception row, once.
TEST_F(WalletPaymentTest, AnUnansweredDebitTheCashierFindsTakenIsCredited)
{
    const WalletPayment p = cashPayment(7);
    WalletRecovery recovery;
    recovery.before(p); // what a station killed inside the debit leaves
    ask.answer(Answer::Yes);
    EXPECT_TRUE(recovery.recover(ask, db(), 8, S("值班员")));
    EXPECT_TRUE(ask.last().text.contains(S("20.00元没有得到卡的应答")));
    EXPECT_EQ(db().queryValue(S("SELECT ZZYE00 FROM SF_BRZHXX WHERE BRID00 = 4201 AND JFLBID = 1")).toMoney(), wyuan("20"));
    EXPECT_EQ(db().queryValue(S("SELECT CZLB00 FROM BM_YBYCJL")).toString(), S("4"));
    EXPECT_TRUE(records().isEmpty());
    const int shown = int(ask.shown().size());
    EXPECT_TRUE(recovery.recover(ask, db(), 8, S("值班员")));
    EXPECT_EQ(int(ask.shown().size()), shown);
}

} // namespace
} // namespace his::settle
