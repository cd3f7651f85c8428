#include "Road.h"

#include "platform/libs/Library.h"
#include "platform/core/Text.h"
#include "interfaces/engine/BankPos.h"
#include "interfaces/engine/PosJournal.h"
#include "interfaces/engine/WalletPayment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace his::test {
namespace {


// F12 on a self-paid bill of 20.00, paid through the payment-modes dialog by bank card (swiped
// at the bank's terminal from the POS panel) or from the card's wallet; the stand-ins of the
// bank library and the card library answer.
class BankCardRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPOSJK', 'Y', '999'), "
                    "('SF_YJJFXJZFZDXE', '0', '999'), ('SF_SFQYDZQB', '1', '999')"));
        // The cashier's group holds the POS rights.
        grantModules(save, "1001", {"4POS00", "4POS01", "4POS02", "4POS04", "4POS05", "4POS06", "4POS07"});
        save.commit();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_BANK_POS_LIB), workstationDir.filePath(libs::libraryFileName(S("BankPos.dll")))));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_CARD_LIB), workstationDir.filePath(libs::libraryFileName(S("ICK_DLL.dll")))));
    }

    // F5, the visit by its registration number, two items keyed by pinyin: a bill of 20.00.
    QWidget* billOfTwenty()
    {
        QWidget* fee = feeWindowOnVisit(S("202612140005"));
        if (!fee)
            return nullptr;
        for (const char* more : {"dt", "q"}) {
            nextModal([more](QDialog&) {
                typeText(QString::fromLatin1(more));
                press(Qt::Key_Return);
            });
            press(more[0] == 'd' ? Qt::Key_X : Qt::Key_Z);
        }
        return fee;
    }
    qint64 patientOf(const QString& visit)
    {
        return db().queryValue(S("SELECT BRID00 FROM SF_BRXXB0 WHERE GHH000 = :g"), {{S("g"), visit}}).toInt();
    }
    // After the payment: Ok to the invoice paper, No to the next patient.
    void afterThePayment()
    {
        answer(ui::Answer::Ok);
        answer(ui::Answer::No);
    }
};

// The cash row becomes the bank-card row by the mode list, "刷卡消费" swipes 20.00 at the terminal
// (the amount dialog confirmed by Enter), and the confirmation pays the sale in.
TEST_F(BankCardRoad, APaymentByBankCardSwipedAtThePosPanel)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = billOfTwenty();
        ASSERT_TRUE(fee);
        nextModal([&](QDialog& pay) {
            ASSERT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            settle();
            auto* panel = child<QWidget>(&pay, "Panel_POS");
            ASSERT_TRUE(panel && panel->isVisible());
            ASSERT_NO_FATAL_FAILURE(chooseFirstRowMode(pay, S("银行卡")));
            auto* rows = child<QTableWidget>(&pay, "SGrid");

            nextModal([&](QDialog& amount) {
                EXPECT_EQ(amount.objectName(), S("FrmMZSF_POS"));
                EXPECT_EQ(amount.windowTitle(), S("请输入交款刷卡交易金额"));
                EXPECT_EQ(child<QLineEdit>(&amount, "Edit01")->text(), S("20"));
                press(Qt::Key_Return);
            });
            answer(ui::Answer::Ok);
            QTest::mouseClick(child<QPushButton>(&pay, "bt_pos_xf"), Qt::LeftButton);
            settle();
            EXPECT_EQ(rows->item(0, 5)->text(), S("20.00"));
            EXPECT_EQ(rows->item(0, 6)->text(), S("RF0000000001"));

            answer(ui::Answer::Yes);
            afterThePayment();
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        press(Qt::Key_F12);
        settle();
        const QStringList shown = messages();
        EXPECT_TRUE(shown.contains(S("pos交易成功|pos消费交易成功,请继续做院内交款操作！"))) << shown.join(u'\n').toStdString();
        // The demo's deposit journal of the cashier 3901 and its card-paid registration aside.
        const db::ResultSet sale = db().query(S("SELECT ZT0000, JYJE00, JFJE00, DJH000, BRID00 FROM SF_POSLSZ WHERE CZY000 <> 3901 "
                                                  "AND COALESCE(XTCKH0, '') <> 'DM9320070001'"));
        ASSERT_EQ(sale.size(), 1) << shown.join(u'\n').toStdString();
        EXPECT_EQ(sale.first().str(u"ZT0000"), S("1"));
        EXPECT_EQ(sale.first().money(u"JYJE00").toString(2), S("20.00"));
        EXPECT_EQ(sale.first().money(u"JFJE00").toString(2), S("20.00"));
        EXPECT_GT(sale.first().integer(u"DJH000"), 0);
        EXPECT_EQ(sale.first().integer(u"BRID00"), patientOf(S("202612140005")));
        EXPECT_EQ(db().queryValue(S("SELECT ZFFSMC FROM SF_BRZFMX WHERE COALESCE(YHKH00, '') <> 'DM9320070001'")).toString(), S("银行卡"));
        QFile calls(workstationDir.filePath(S("BankPos.calls")));
        ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
        const QList<QByteArray> call = calls.readAll().split('|');
        ASSERT_GE(call.size(), 2);
        EXPECT_EQ(call[0], "00");
        EXPECT_EQ(call[1], "000000002000") << "one sale of 2000 fen";
    });
}

// A typed amount in the payment-modes dialog: a letter is refused, 12.5 stands as typed in the
// cash row and as 12.50 in its yuan column.
TEST_F(BankCardRoad, ATypedAmountInThePaymentModesDialog)
{
    offerPaymentCancel();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = billOfTwenty();
        ASSERT_TRUE(fee);
        nextModal([&](QDialog& pay) {
            ASSERT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            settle();
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->item(0, 5)->text(), S("20.00")) << "the whole bill in cash at first";
            rows->setFocus();
            rows->setCurrentCell(0, 3);
            settle();
            typeText(S("12q.5"));
            press(Qt::Key_Return);
            settle();
            EXPECT_EQ(rows->item(0, 1)->text(), S("现金"));
            EXPECT_EQ(rows->item(0, 3)->text(), S("12.5")) << "the letter is refused";
            EXPECT_EQ(rows->item(0, 5)->text(), S("12.50"));
            cancelPayment(pay);
        });
        press(Qt::Key_F12);
        settle();
    });
}

// "钱包支付(&A)" reads 15.00 from the card: the cash row keeps 5.00 and a wallet row takes 15.00,
// which the confirmation takes from the card.
TEST_F(BankCardRoad, APaymentPartlyFromTheCardsWallet)
{
    const qint64 patient = patientOf(S("202612140005"));
    {
        db::SaveScope save(db());
        save.exec(S("UPDATE IC_YHXX00 SET ZT0000 = '0' WHERE BRID00 = :id"), {{S("id"), patient}});
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('QB20261214', 'QB20261214', :id, '1')"),
                  {{S("id"), patient}});
        save.commit();
    }
    QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SBK]\r\nCard=1\r\nBalance=1500\r\nIdNo=440101199001010022\r\nSocialCardNo=SB7654321\r\n");
    ini.close();
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = billOfTwenty();
        ASSERT_TRUE(fee);
        nextModal([&](QDialog& pay) {
            settle();
            auto* modes = child<QComboBox>(&pay, "edZFFSMC");
            if (modes && modes->view()->isVisible())
                press(Qt::Key_Escape);
            auto* wallet = child<QPushButton>(&pay, "BtnDzqbzf");
            ASSERT_TRUE(wallet && wallet->isVisible());
            QTest::mouseClick(wallet, Qt::LeftButton);
            settle();
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_EQ(rows->rowCount(), 2) << messages().join(u'\n').toStdString();
            EXPECT_EQ(child<QLineEdit>(&pay, "edDZQBYE")->text(), S("15"));
            EXPECT_EQ(rows->item(0, 5)->text(), S("5.00"));
            EXPECT_EQ(rows->item(1, 1)->text(), S("电子钱包"));
            EXPECT_EQ(rows->item(1, 5)->text(), S("15.00"));
            answer(ui::Answer::Yes);
            afterThePayment();
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        press(Qt::Key_F12);
        settle();
        const db::ResultSet row = db().query(S("SELECT JYJE00, ICKH00, JFLBMC FROM SF_DZQBLS"));
        ASSERT_EQ(row.size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(row.first().str(u"JYJE00"), S("1500"));
        EXPECT_EQ(row.first().str(u"ICKH00"), S("QB20261214"));
        EXPECT_EQ(row.first().str(u"JFLBMC"), S("现金结算"));
        QFile after(workstationDir.filePath(S("ICK_DLL.ini")));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll().contains("Balance=0")) << "the card's wallet is debited";
    });
}

// The demo's default commit mode ("N"): the card's wallet refuses the debit at the confirmation,
// the dialog ends, and the fee window keeps the lines with no bill saved and no invoice number
// used; F12 again charges the bill once, in cash.
TEST_F(BankCardRoad, ARefusedWalletLeavesNoBillAndF12ChargesItOnce)
{
    const qint64 patient = patientOf(S("202612140005"));
    {
        db::SaveScope save(db());
        save.exec(S("UPDATE IC_YHXX00 SET ZT0000 = '0' WHERE BRID00 = :id"), {{S("id"), patient}});
        save.exec(S("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) VALUES ('QB20261214', 'QB20261214', :id, '1')"),
                  {{S("id"), patient}});
        save.commit();
    }
    ASSERT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_XTCS00 WHERE NAME00 = 'MZSF_FYBXJJZYXQC'")).toInt(), 0)
        << "the road runs the default mode";
    QFile ini(workstationDir.filePath(S("ICK_DLL.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SBK]\r\nCard=1\r\nBalance=1500\r\nPurchaseError=27\r\n");
    ini.close();
    const auto bills = [this] {
        return db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = :id"), {{S("id"), patientOf(S("202612140005"))}})
            .toInt();
    };
    const QString bookBefore =
        db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString();
    const int billsBefore = bills();
    const auto charged = [this, patient] {
        return db().queryValue(S("SELECT COALESCE(SUM(HJJE00), 0) FROM SF_BRFY00 WHERE BRID00 = :id"), {{S("id"), patient}})
            .toMoney();
    };
    const Money chargedBefore = charged();
    QString failure;
    start(loginAs(S("1001"), S("1234")), [&] {
        QWidget* fee = billOfTwenty();
        ASSERT_TRUE(fee);
        nextModal([&](QDialog& pay) {
            settle();
            auto* modes = child<QComboBox>(&pay, "edZFFSMC");
            if (modes && modes->view()->isVisible())
                press(Qt::Key_Escape);
            EXPECT_FALSE(child<QPushButton>(&pay, "BtnCancel")->isVisible()) << "no cancel in the default mode";
            QTest::mouseClick(child<QPushButton>(&pay, "BtnDzqbzf"), Qt::LeftButton);
            settle();
            auto* rows = child<QTableWidget>(&pay, "SGrid");
            ASSERT_EQ(rows->rowCount(), 2) << messages().join(u'\n').toStdString();
            answer(ui::Answer::Yes);   // the received total
            answer(ui::Answer::Ok);    // the card's refusal
            nextModal([&](QDialog& form) {   // the dialog's failure form
                EXPECT_EQ(form.objectName(), S("frmMessage"));
                failure = child<QPlainTextEdit>(&form, "MemoMsg")->toPlainText();
                QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        press(Qt::Key_F12);
        settle();
        const QStringList shown = messages();
        EXPECT_EQ(failure, S("电子钱包扣费不成功!操作失败"));
        EXPECT_EQ(bills(), billsBefore) << shown.join(u'\n').toStdString();
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_DZQBLS")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT PJDQH0 FROM BM_PJLYQK WHERE PJSYR0 = '1001' AND PJLXBM = '1'")).toString(),
                  bookBefore);
        ASSERT_EQ(activeChild(), fee) << "the fee window stays with its lines";
        EXPECT_FALSE(db().inSave());

        // F12 again: the cash row as offered.
        nextModal([&](QDialog& pay) {
            settle();
            auto* modes = child<QComboBox>(&pay, "edZFFSMC");
            if (modes && modes->view()->isVisible())
                press(Qt::Key_Escape);
            answer(ui::Answer::Yes);
            afterThePayment();
            QTest::mouseClick(child<QPushButton>(&pay, "BtnConfirm"), Qt::LeftButton);
        });
        press(Qt::Key_F12);
        settle();
        EXPECT_EQ(bills(), billsBefore + 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ((charged() - chargedBefore).toString(2), S("20.00"));
    });
}

// A run stopped while the terminal worked on a sale: at the next login, before any work, the
// cashier is shown the call the bank never answered, with its amount and patient.
TEST_F(BankCardRoad, ACallAStoppedRunLeftIsShownAtTheNextLogin)
{
    interfaces::PosRequest q;
    q.JYLX00 = S("00");
    q.SKJE00 = S("000000002000");
    q.CZY000 = S("1001");
    const QByteArray exchange = interfaces::encodePosRequest(q) + QByteArray(interfaces::PosReplySize, '\0');
    interfaces::PosCallRecords(workstationDir.filePath(S("PosCalls"))).before({910002, S("黄丽"), 1001, S("王收费")}, exchange);
    atSessionStart = {ui::Answer::Ok};   // POS交易未应答
    start(loginAs(S("1001"), S("1234")), [&] {
        const QStringList shown = messages().filter(S("POS交易未应答"));
        ASSERT_EQ(shown.size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(S("20.00元"))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(S("病人ID:910002"))) << shown[0].toStdString();
    });
}

// A run stopped between a wallet debit and its booking: at the next login the cashier is shown the
// debit with its amount and card; he found no debit on the card, and the record is filed.
TEST_F(BankCardRoad, AWalletDebitAStoppedRunLeftIsShownAtTheNextLogin)
{
    interfaces::WalletPayment p;
    p.holder = {910002, S("66910002"), S("黄丽"), S("女"), S("19900301")};
    p.documentNo = 77;
    p.amountFen = 2560;
    p.date = S("20261214");
    p.time = S("093000");
    p.journalClass = S("门诊预交金");
    interfaces::WalletRecovery(workstationDir.path()).before(p);
    atSessionStart = {ui::Answer::No};   // 没有扣款
    start(loginAs(S("1001"), S("1234")), [&] {
        const QStringList shown = messages().filter(S("的电子钱包扣款: 25.60元没有得到卡的应答"));
        ASSERT_EQ(shown.size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(shown[0].contains(S("卡号:66910002"))) << shown[0].toStdString();
        EXPECT_TRUE(interfaces::WalletRecovery().records().isEmpty());
        const QStringList filed = QDir(workstationDir.filePath(S("DZQB_LOG"))).entryList({S("unanswered_*")}, QDir::Files);
        EXPECT_EQ(filed.size(), 1) << "filed as no debit, not lost";
    });
}

} // namespace
} // namespace his::test
