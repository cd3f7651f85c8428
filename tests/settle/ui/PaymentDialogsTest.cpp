/*
 * Drives two payment dialogs through mouse and key events: the payment-mode grid, which books rows
 * for a bill, and the smaller window that works out cash change. open() plays the grid dialog's
 * caller: it writes the bill into a save the test owns, makes the set-up calls and shows the
 * dialog. From there either the dialog ends that save through its confirm or cancel button, or the
 * test rolls it back. Answers to message boxes have to be queued before the event that raises
 * them, because the box is answered while that event is still running.
 */
#include "interfaces/engine/WalletPayment.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "session/LoginIni.h"
#include "settle/ui/TfrmMZSF_CASH00.h"
#include "settle/ui/TfrmMZSF_CASHZF.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace his::settle {
namespace {

class PaymentDialog : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The lookup rows are committed in a save of their own, so a later rollback in a test
        // takes away that test's bill but not these.
        db::SaveScope seed(db());
        db().exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (1, '现金')"));
        db().exec(QStringLiteral("INSERT INTO BM_BRZFFS (ZFFSBH, ZFFSMC) VALUES (2, '银行卡')"));
        db().exec(QStringLiteral("INSERT INTO BM_WBHLB0 (WBHLID, WBHLMC, WBHLBL) VALUES (1, '人民币', 1)"));
        db().exec(QStringLiteral("INSERT INTO BM_YHKDM0 (YHKBH0, YHKMC0) VALUES (1, '工商银行卡')"));
        db().exec(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00) VALUES (42, '张三')"));
        seed.commit();
        // The cursor starts on the confirm button, so no mode list drops down at showing.
        session::chargeParameters.settle.sfckjddw = 0;
    }

    // A caller's set-up: its row in the save, then the contract's calls.
    std::unique_ptr<TfrmMZSF_CASHZF> open(db::SaveScope& save, const char* paid, int lockedRows = 0)
    {
        // The bill goes into the caller's still open save, so its row shows how the save ended:
        // one row after a confirm, none after a cancel or a failed booking.
        db().exec(QStringLiteral("INSERT INTO SF_BRJFB0 (DJH000, BRID00, JFLBID, JFJE00) VALUES (9001, 42, 0, 100)"));
        // With lockedRows at 1 the terms carry a fixed amount of 100 yuan and one fixed row; with
        // 0 both stay empty and the row can be edited.
        auto dlg = std::make_unique<TfrmMZSF_CASHZF>(
            save, PaymentTerms{0, lockedRows > 0 ? Money::fromYuan(100) : Money(), lockedRows});
        dlg->SetPatient(42);
        dlg->SetAmounts(Money::fromYuan(100), Money::fromYuan(100), Money());
        // paid has to be a parsable amount, since the parsed value is dereferenced at once.
        // Against the 100 due, "120" gives 120.00 received and 20.00 change.
        dlg->AddPaymentRow(QStringLiteral("现金"), QStringLiteral("人民币"), *Money::parse(QString::fromLatin1(paid)));
        dlg->SetPaymentDocNo(9001);
        dlg->show();
        return dlg;
    }

    // Looks a control up by type and object name. A miss is reported with the name and null is
    // returned; the check does not end the test.
    template <class T>
    T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Counts on the same connection the saves use, so rows of an open save would be counted as
    // well. The tests call it after the save's scope has closed, when only committed rows are
    // left.
    int rows(const char* table)
    {
        return int(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt());
    }
};

TEST_F(PaymentDialog, ShowsItsControlsWithTheirNamesAndCaptions)
{
    db::SaveScope save(db());
    auto dlg = open(save, "120");
    EXPECT_EQ(dlg->windowTitle(), "病人支付方式");
    EXPECT_EQ(dlg->objectName(), "frmMZSF_CASHZF");
    EXPECT_EQ(child<QPushButton>(*dlg, "BtnConfirm")->text(), "确定(&Q)");
    EXPECT_EQ(child<QPushButton>(*dlg, "BtnCancel")->text(), "取消(&C)");
    // A child of a window not yet shown also reports itself invisible, so these three checks mean
    // something only because open() has called show().
    EXPECT_FALSE(child<QPushButton>(*dlg, "BtnCancel")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*dlg, "BtnDzqbzf")->isVisible());
    EXPECT_FALSE(child<QWidget>(*dlg, "Panel_POS")->isVisible());
    EXPECT_EQ(child<QLabel>(*dlg, "Label6")->text(), "[提示: Ins 键定位网格,Del 键删除, 空格键显示输入法]");
    EXPECT_EQ(child<QLabel>(*dlg, "Label3")->text(), "应付(元)");
    EXPECT_EQ(child<QLabel>(*dlg, "Label8")->text(), "合计实收(￥)");
    auto* grid = child<QTableWidget>(*dlg, "SGrid");
    EXPECT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "支付方式");
    EXPECT_EQ(grid->horizontalHeaderItem(6)->text(), "银行卡号");
    EXPECT_EQ(grid->toolTip(), "按下空格键,系统将显示辅助输入法");
    EXPECT_EQ(child<QLineEdit>(*dlg, "edHJSSJE")->text(), "120.00");
    EXPECT_EQ(child<QLineEdit>(*dlg, "edZHJE00")->text(), "20.00");
    EXPECT_EQ(child<QComboBox>(*dlg, "edHBLX00")->currentText(), "人民币");
    EXPECT_EQ(dlg->sheet().patientName(), "张三");
    // For these controls only the object name is checked, not what they display.
    for (const char* name : {"edZJE000", "edJZJE00", "edYFJE00", "edHJXJJE", "edHL0000", "edZFFSMC", "edZFLB00",
                             "edYHKLB0", "edYJJZF0", "edDZQBYE"})
        EXPECT_NE(dlg->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    save.rollback();
}

TEST_F(PaymentDialog, ConfirmingBooksTheRowsCommitsTheCallersSaveAndAnnouncesTheChange)
{
    session::gUseVoiceShow = QStringLiteral("Y");
    {
        db::SaveScope save(db());
        auto dlg = open(save, "120");
        // The question opens inside the click, so its answer has to be waiting beforehand.
        dialogs.answer(Answer::Yes);
        QTest::mouseClick(child<QPushButton>(*dlg, "BtnConfirm"), Qt::LeftButton);
        EXPECT_EQ(dlg->result(), mrOk);
        EXPECT_EQ(dialogs.last().text, "确认合计实收[折合人民币]为：120.00 元！");
        // The dialog got the save by reference and has ended it, which leaves the scope's exit
        // nothing to undo.
        EXPECT_TRUE(save.finished());
    }
    // Read after the scope has closed: one payment row and one bill prove a commit, as a save
    // merely left open would not have kept them.
    EXPECT_EQ(rows("SF_BRZFMX"), 1);
    EXPECT_EQ(rows("SF_BRJFB0"), 1);
    QFile request(workstationDir.filePath(QStringLiteral("VoiceShowRequest.ini")));
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    // The request file is GBK text. Its OutString joins the amount received and the change, 120.00
    // and 20.00 for the bill of 100.
    EXPECT_TRUE(text::fromGbk(request.readAll()).contains(QStringLiteral("Act=5\r\nOutString=120.00-20.00")));
}

// A wallet debit a killed station left without the card's answer is shown at the next payment
// dialog, whatever it pays with, with its amount and card; set aside by the cashier, its record
// is filed and the payment goes on.
TEST_F(PaymentDialog, AnUnansweredWalletDebitIsShownWhenTheDialogOpens)
{
    interfaces::WalletPayment p;
    p.holder.patientId = 42;
    p.holder.name = QStringLiteral("张三");
    p.holder.cardNo = QStringLiteral("K4200");
    p.documentNo = 8001;
    p.amountFen = 2000;
    p.date = QStringLiteral("20261214");
    p.time = QStringLiteral("093000");
    interfaces::WalletRecovery recovery;
    // before() leaves the record of a debit under way. No later call reports an outcome, which is
    // how the test imitates the killed station. The 2000 fen appear as 20.00 in the message.
    recovery.before(p);
    {
        db::SaveScope save(db());
        // Queued ahead of open(), because the question about the old debit comes up while the
        // dialog is opening. No is the answer that files the record.
        dialogs.answer(Answer::No);
        auto dlg = open(save, "100");
        ASSERT_FALSE(dialogs.shown().empty());
        const QString said = dialogs.last().text;
        EXPECT_TRUE(said.startsWith(QStringLiteral("病人“张三”(卡号:K4200)在20261214 093000的电子钱包扣款: 20.00元没有得到卡的应答")))
            << said.toStdString();
        EXPECT_TRUE(recovery.records().isEmpty());
        EXPECT_TRUE(dlg->isVisible());
        save.rollback();
    }
    // Found again nowhere: the next dialog asks nothing.
    db::SaveScope save(db());
    // The list of shown boxes keeps growing through the test, so the count is compared before and
    // after instead of with zero.
    const size_t shown = dialogs.shown().size();
    auto dlg = open(save, "100");
    EXPECT_EQ(dialogs.shown().size(), shown);
    save.rollback();
}

TEST_F(PaymentDialog, EscapeDoesNotCloseItAndCancelRollsTheCallersSaveBack)
{
    {
        db::SaveScope save(db());
        auto dlg = open(save, "120");
        // The cancel button is hidden by default and has to be brought out before it can be
        // clicked.
        dlg->ShowCancel();
        // A plain QDialog rejects on Escape; this one must stay open, or a stray key would end the
        // payment.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>(*dlg, "BtnCancel"), Qt::LeftButton);
        EXPECT_EQ(dlg->result(), mrCancel);
        EXPECT_FALSE(dlg->isVisible());
    }
    EXPECT_EQ(rows("SF_BRJFB0"), 0);
}

TEST_F(PaymentDialog, AFailedBookingShowsItsWordsAndEndsWithCancelAfterTheRollback)
{
    {
        db::SaveScope save(db());
        auto dlg = open(save, "120");
        // A second row booked under the same ordinal is refused by the procedure: the first
        // row's booking is made to clash by a row already there.
        db().exec(QStringLiteral("INSERT INTO SF_BRZFMX (DJH000, DYCS00, ZFFSMC, ZFJE00) VALUES (9001, 1, '现金', 1)"));
        // Answers are used in order: Yes for the confirm question, Ok for the message that reports
        // the failure.
        dialogs.answer(Answer::Yes).answer(Answer::Ok);
        QTest::mouseClick(child<QPushButton>(*dlg, "BtnConfirm"), Qt::LeftButton);
        EXPECT_EQ(dlg->result(), mrCancel);
        EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("支付明细已存在!")));
        EXPECT_TRUE(save.finished());
    }
    EXPECT_EQ(rows("SF_BRJFB0"), 0);
    // The clashing row was written in the same save, so the rollback removes it too and the count
    // is 0, not 1.
    EXPECT_EQ(rows("SF_BRZFMX"), 0);
}

TEST_F(PaymentDialog, GridKeysDeleteRowsAndAddRows)
{
    db::SaveScope save(db());
    auto dlg = open(save, "100");
    auto* grid = child<QTableWidget>(*dlg, "SGrid");
    grid->setFocus();
    // Return on the card number of the last row appends a row and moves to its payment mode.
    grid->setCurrentCell(0, ColCardNo);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), ColMode);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), 1);
    // The last remaining row is emptied instead of removed, so the grid keeps a row to type in.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, ColMode)->text(), "");
    save.rollback();
}

TEST_F(PaymentDialog, AFixedRowCannotBeDeletedOrTypedIn)
{
    db::SaveScope save(db());
    auto dlg = open(save, "100", 1);
    auto* grid = child<QTableWidget>(*dlg, "SGrid");
    grid->setFocus();
    grid->setCurrentCell(0, ColAmount);
    QTest::keyClick(grid, Qt::Key_Delete);
    // Neither key may change the row: Delete would drop its mode, and the digit would open an
    // editor over the amount.
    QTest::keyClicks(grid, QStringLiteral("9"));
    EXPECT_EQ(grid->item(0, ColMode)->text(), "现金");
    EXPECT_EQ(grid->item(0, ColAmount)->text(), "100.00");
    EXPECT_FALSE(grid->item(0, ColAmount)->flags() & Qt::ItemIsEditable);
    save.rollback();
}

TEST_F(PaymentDialog, TypingAnAmountLetsOnlyAmountKeysInAndRecomputes)
{
    db::SaveScope save(db());
    auto dlg = open(save, "100");
    auto* grid = child<QTableWidget>(*dlg, "SGrid");
    grid->setFocus();
    grid->setCurrentCell(0, ColAmount);
    // The first key both opens the editor and becomes its first character. Of "a50.5." the letter
    // and the second point are refused, which leaves 150.5.
    QTest::keyClick(grid, '1');
    auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("amountEditor"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("a50.5."));
    EXPECT_EQ(editor->text(), "150.5");
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets events still queued after Return run before the cell and the totals are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentColumn(), ColCardNo);
    // The cell keeps the text as typed, while the totals show two decimals: 150.50 received less
    // 100 due is 50.50 change.
    EXPECT_EQ(grid->item(0, ColAmount)->text(), "150.5");
    EXPECT_EQ(child<QLineEdit>(*dlg, "edHJSSJE")->text(), "150.50");
    EXPECT_EQ(child<QLineEdit>(*dlg, "edZHJE00")->text(), "50.50");
    save.rollback();
}

TEST_F(PaymentDialog, CashChangeShowsTheChangeAndEnterEndsItWithTheAnnouncement)
{
    session::gUseVoiceShow = QStringLiteral("Y");
    TfrmMZSF_CASH00 dlg;
    EXPECT_EQ(dlg.windowTitle(), "现金找零");
    EXPECT_EQ(child<QPushButton>(dlg, "BtnExit")->text(), "退出(&X)");
    dlg.SetAmountDue(QStringLiteral("12.50"));
    dlg.SetCashGiven(QStringLiteral("12.50"));
    dlg.show();
    auto* given = child<QLineEdit>(dlg, "edSSXJ00");
    // Replaces the preset 12.50, and the change follows at once: 20 less 12.50 is 7.50.
    given->setText(QStringLiteral("20"));
    EXPECT_EQ(dlg.changeText(), "7.50");
    // Any earlier request file is removed, so the one read below can only come from the Return
    // key. It carries the cash as typed, "20", not "20.00".
    QFile::remove(workstationDir.filePath(QStringLiteral("VoiceShowRequest.ini")));
    QTest::keyClick(given, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), mrOk);
    QFile request(workstationDir.filePath(QStringLiteral("VoiceShowRequest.ini")));
    ASSERT_TRUE(request.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text::fromGbk(request.readAll()).contains(QStringLiteral("Act=5\r\nOutString=20-7.50")));
}

} // namespace
} // namespace his::settle
