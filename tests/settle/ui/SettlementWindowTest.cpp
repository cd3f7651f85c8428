/*
 * Runs the settlement window and the dialogs around it against one seeded patient with two open
 * registrations, each with one bill. handedOver() creates the window by its class name and feeds
 * it textual set-up calls, the last of which loads the patient; the tests then show it, press its
 * buttons and compare the totals with the seeded amounts. The picker, the self-pay list and the
 * health-record options are also opened on their own. Since loading happens during set-up, box
 * answers and dialog handlers have to be in place before handedOver() is called.
 */
#include "platform/db/Connection.h"
#include "session/ChargeParameters.h"
#include "platform/core/Text.h"
#include "settle/ui/TFrmMZSF_JMJKDAOP.h"
#include "settle/ui/TfrmMZSF_FYJS00.h"
#include "settle/ui/TfrmMZSF_MZZFBRFYJS.h"
#include "widgets/ui/WindowHost.h"
#include "widgets/engine/CommandWindow.h"
#include "printing/ui/LayoutForm.h"
#include "session/LoginValues.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace his::settle {
namespace {


// The expected totals come from these rows: registration R1 has a bill of 20 dated 10 December, R2
// one of 12.6 dated 14 December, 32.6 together. Both bills start with JZDH00 at 0, which is how
// the tests count a bill as still open.
class SettlementWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        const char* rows[] = {
            "INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES (1, '自费')",
            "INSERT INTO IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) VALUES ('0', 1, '自费', '0', '0')",
            "INSERT INTO BM_BRJFLB (JFLBID, JFLBMC) VALUES (1, '门诊预交金')",
            "INSERT INTO BM_FPXM00 (FPXMID, XMMC00, BH0000) VALUES (1, '西药费', '01'), (3, '检查费', '03')",
            "INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (11, '药', 1), (13, '检查', 3)",
            "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00) "
            "VALUES (501, 'R501', '张三', '男', '19900101', 1, '0')",
            "INSERT INTO SF_BRZHXX (BRID00, JFLBID, XJYE00, ZZYE00, YXQFJE, SFDJ00, KHRQ00) VALUES (501, 1, 100, 0, 0, '0', '20261201')",
            "INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C501', 501, '1')",
            "INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, FBBH00, LBBH00, SFYY00, THBZ00, GHYXM0) VALUES "
            "(601, 'R1', 501, '20261210', 1, 1, 'N', '1', '收费员'), (602, 'R2', 501, '20261214', 1, 1, 'N', '1', '收费员')",
            "INSERT INTO SF_BRFY00 (DJH000, JZDH00, JFLBID, MZH000, MZID00, BRID00, CZYXM0, CZRQ00) VALUES "
            "(1001, 0, 1, 'R1', 601, 501, '收费员', '20261210'), (1002, 0, 1, 'R2', 602, 501, '收费员', '20261214')",
            "INSERT INTO SF_FYMX00 (DJH000, MXID00, XMBH00, XMMC00, HJJE00, ZFJE00, JZJE00, GFJE00, CZRQ00) VALUES "
            "(1001, 1, 13, '心电图', 20, 20, 0, 0, '20261210'), (1002, 2, 11, '阿莫西林', 12.6, 12.6, 0, 0, '20261214')"};
        // The statements hold Chinese text as UTF-8 bytes, so they have to be decoded as such.
        for (const char* sql : rows)
            db().exec(QString::fromUtf8(sql));
        // Committed before a window exists, so that the later inSave() checks speak only of saves
        // the windows open.
        seed.commit();
    }

    // Created, set up as the fee window hands an account bill over, loaded: not shown yet.
    std::unique_ptr<TfrmMZSF_FYJS00> handedOver(const QString& registrationNo)
    {
        // The factory hands back a general window pointer. The cast is unchecked and relies on the
        // class name in the call matching the target type.
        auto window = std::unique_ptr<TfrmMZSF_FYJS00>(
            static_cast<TfrmMZSF_FYJS00*>(widgets::createWindow(S("TfrmMZSF_FYJS00"), nullptr)));
        // LoadPatient has to stay last: it loads by what the earlier calls have set, above all the
        // registration number. An empty number leaves the choice of registration open.
        for (const QString& call : {S("SetAccountType:1"), S("SetText:edGHH000=") + registrationNo, S("SetText:edTHBZ00=1"),
                                    S("SetSpecialDiseaseCode:"), S("ChargedPrescriptionNos:0"), S("ChargedSlipNos:0"),
                                    S("SetMaternitySettlement:0"), S("LoadPatient:501")})
            EXPECT_TRUE(window->applySetup(widgets::parseSetupCall(call))) << call.toStdString();
        return window;
    }
};

// The fee window's hand-over: the set-up calls before showing load the patient limited to the
// registration; a new date range makes the totals stale until 刷新 is pressed.
TEST_F(SettlementWindow, FeeWindowHandOverAndStaleRange)
{
    dialogs.answer(ui::Answer::No);
    auto w = handedOver(S("R2"));
    EXPECT_FALSE(w->isVisible()) << "loaded before it is shown";
    w->show();
    EXPECT_EQ(w->edBRXM00->text(), S("张三"));
    EXPECT_EQ(w->edJFLBMC->text(), S("门诊预交金"));
    EXPECT_EQ(w->edXJYE00->text(), S("100.00"));
    // Only R2's bill is counted; R1's 20 stays out because the hand-over named R2.
    EXPECT_EQ(w->edHJJE00->text(), S("12.6"));
    EXPECT_EQ(w->edFromDate->date(), QDate(2026, 12, 1));
    // Row 0 holds the total, so a single bill line makes two rows here but one in the other grid.
    ASSERT_EQ(w->DBGrid1->rowCount(), 2);
    EXPECT_EQ(w->DBGrid1->item(0, 0)->text(), S("合计"));
    EXPECT_EQ(w->DBGridEh1->rowCount(), 1);
    EXPECT_TRUE(w->BtnConfirm->isEnabled());
    // Showing a patient must not leave a save open, as the window may stand there for long before
    // anyone confirms.
    EXPECT_FALSE(db().inSave());

    w->edFromDate->setDate(QDate(2026, 12, 10));
    EXPECT_EQ(w->edHJJE00->text(), S("0.00"));
    EXPECT_EQ(w->DBGrid1->rowCount(), 0);
    EXPECT_FALSE(w->BtnConfirm->isEnabled());
    // Emptying the number lifts the limit to R2. Both bills then fall in the range, R1's on the
    // start day itself, so the start counts as included: 20 + 12.6 = 32.6.
    w->edGHH000->clear();
    QTest::mouseClick(w->BtnRefresh, Qt::LeftButton);
    EXPECT_EQ(w->edHJJE00->text(), S("32.6")) << "both registrations' bills from the new start";
    EXPECT_TRUE(w->BtnConfirm->isEnabled());

    // "确定" asks before it settles; No leaves the bills open and the window as it was.
    dialogs.answer(ui::Answer::No);
    QTest::mouseClick(w->BtnConfirm, Qt::LeftButton);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.last().text, S("确定要对病人进行费用结算吗?"));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 501 AND JZDH00 = 0")).toInt(), 2);
    EXPECT_TRUE(w->isVisible());
    w->close();
    EXPECT_FALSE(db().inSave());
}

// The registration picker: two open registrations, Down and 选定 take the second; 退出 chooses
// nothing; an empty list keeps 选定 disabled.
TEST_F(SettlementWindow, RegistrationPicker)
{
    // Ordering by GHID00 puts R1 (601) ahead of R2 (602), so a single Down from the first row
    // reaches R2.
    const db::ResultSet regs = db().query(S("SELECT * FROM VW_SF_BRGH00 WHERE BRID00 = 501 ORDER BY GHID00"));
    ASSERT_EQ(regs.size(), 2);
    TfrmMZSF_FYJS00_Search picker(regs);
    picker.show();
    EXPECT_TRUE(picker.btnSelect->isEnabled());
    // The key goes to the dialog, not to its grid, so the picker itself has to move the selection.
    QTest::keyClick(&picker, Qt::Key_Down);
    QTest::mouseClick(picker.btnSelect, Qt::LeftButton);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.chosenRegistrationNo(), S("R2"));

    TfrmMZSF_FYJS00_Search cancelled(regs);
    cancelled.show();
    QTest::mouseClick(cancelled.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.chosenRegistrationNo().isEmpty());

    // The braces matter: with parentheses this line would declare a function instead of creating a
    // picker.
    TfrmMZSF_FYJS00_Search empty{db::ResultSet()};
    EXPECT_FALSE(empty.btnSelect->isEnabled());
}

// The registration picker inside the loading: settling by registration with two open
// registrations, a cancel stops before the totals.
TEST_F(SettlementWindow, PickerCancelStopsTheLoading)
{
    // With this option on and no registration given, two open registrations force a choice during
    // loading.
    session::chargeParameters.settle.ptbrsfaghhjs = true;
    dialogs.answer(ui::Answer::No);
    // Registered before handedOver(), because the picker opens inside LoadPatient. The handler's
    // return value serves as the dialog's result.
    dialogs.drive([](QDialog& d) {
        EXPECT_EQ(d.objectName(), S("frmMZSF_FYJS00_Search"));
        EXPECT_EQ(d.findChild<QTableWidget*>(S("DBGrid1"))->rowCount(), 2);
        return int(QDialog::Rejected);
    });
    auto w = handedOver(QString());
    // Empty, not "0.00" as after a changed date: loading stopped before any total was written.
    EXPECT_TRUE(w->edHJJE00->text().isEmpty());
    EXPECT_EQ(w->DBGrid1->rowCount(), 0);
    EXPECT_FALSE(w->BtnConfirm->isEnabled());
}

// The self-pay window hands the registration with the card to the settlement window, whose card
// entry is locked and whose clearing kinds are hidden.
TEST_F(SettlementWindow, SelfPayHandOver)
{
    TfrmMZSF_MZZFBRFYJS list;
    list.show();
    // The start is moved back so that the registrations of 10 and 14 December both fall after it.
    list.edFromDate->setDate(QDate(2026, 12, 1));
    QTest::mouseClick(list.BtnQuery, Qt::LeftButton);
    ASSERT_EQ(list.DBGridEh1->rowCount(), 2);
    // Moving to a row fills the second grid with that registration's lines, one for R2.
    list.DBGridEh1->setCurrentCell(1, 0);
    EXPECT_EQ(list.DBGridEh1->item(1, 0)->text(), S("R2"));
    EXPECT_EQ(list.DBGrid2->rowCount(), 1);

    dialogs.answer(ui::Answer::No);
    // Called directly instead of clicked, because the return value is the settlement window to be
    // checked.
    TfrmMZSF_FYJS00* w = list.BitBtn1Click();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->edICKH00->isEnabled());
    EXPECT_FALSE(w->btnReadCard->isEnabled());
    // isHidden() tells whether the control itself was hidden, whatever the state of the windows
    // above it.
    EXPECT_TRUE(w->ckJS_QZ->isHidden());
    EXPECT_TRUE(w->ckJS_TuiKa->isHidden());
    EXPECT_EQ(w->edICKH00->text(), S("C501"));
    EXPECT_EQ(w->edGHH000->text(), S("R2"));
    EXPECT_EQ(w->edBRXM00->text(), S("张三"));
    EXPECT_EQ(w->edHJJE00->text(), S("12.6"));
    w->close();

    list.DBGridEh1->setRowCount(0);
    // A list that was never queried has no row to hand over, so the call asks for a choice and
    // returns null.
    TfrmMZSF_MZZFBRFYJS none;
    none.show();
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(none.BitBtn1Click(), nullptr);
    EXPECT_EQ(dialogs.last().text, S("请先选择一个挂号号！"));
}

// Without settlement lines the health-record options still let the cashier leave.
TEST_F(SettlementWindow, HealthRecordOptionsWithoutLinesLetTheCashierLeave)
{
    TFrmMZSF_JMJKDAOP dialog;
    // No settlement 9999 is seeded, so the grid stays empty and the OK button has nothing to
    // demand.
    for (const QString& call : {S("PatientId:501"), S("RegistrationId:601"), S("SettlementNo:9999")})
        EXPECT_TRUE(dialog.applySetup(widgets::parseSetupCall(call)));
    dialog.show();
    EXPECT_EQ(dialog.DBGridEh1->rowCount(), 0);
    QTest::mouseClick(dialog.BtnOK, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// "确定" settles the open bills and prints the settlement's invoice under the book's number.
TEST_F(SettlementWindow, ConfirmPrintsTheSettlementsInvoice)
{
    {
        // The invoice book belongs to user 7, the operator set below, and stands at 0000101, the
        // number the window then offers.
        db::SaveScope s(db());
        db().exec(S("INSERT INTO BM_PJLYQK (PJLYID, PJSYR0, SYBZ00, PJLXBM, PJDQH0, PJZZH0, FSJKBZ) "
                    "VALUES (1, '7', 'Y', '1', '0000101', '0000200', '1')"));
        s.commit();
    }
    session::gOperatorId = 7;
    session::chargeParameters.numberBooks.autoReceiptNo = S("1");
    std::vector<report::Document> printed;
    // Catches each printed document in place of a printer. It holds a reference to the local
    // vector, so it must not outlive this test.
    printing::setPrintOutput([&printed](const report::Document& d, const report::PrintJob& job) {
        printed.push_back(d);
        return report::PrintOutcome{job.printerName, {}};
    });
    dialogs.answer(ui::Answer::No);
    auto w = handedOver(S("R2"));
    w->show();
    EXPECT_EQ(w->edFPH000->text(), S("0000101"));
    // Yes settles the bills, Ok acknowledges the request to get the invoice paper ready.
    dialogs.answer(ui::Answer::Yes).answer(ui::Answer::Ok);
    QTest::mouseClick(w->BtnConfirm, Qt::LeftButton);
    // Taken out before the checks, since a failing ASSERT returns early and would leave the hook
    // pointing at a vector that is gone.
    printing::setPrintOutput({});
    EXPECT_EQ(dialogs.last().text, S("请准备好发票，开始打印！"));
    // One bill stays open, R1's, because the window was loaded for R2 alone.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_BRFY00 WHERE BRID00 = 501 AND JZDH00 = 0")).toInt(), 1);
    ASSERT_EQ(printed.size(), 1u) << dialogs.last().text.toStdString();
    EXPECT_FALSE(test::findText(printed[0], S("张三")).empty());
    // The invoice writes the amount with two decimals, unlike the window's 12.6.
    EXPECT_FALSE(test::findTextContaining(printed[0], S("12.60")).empty());
    EXPECT_FALSE(db().inSave());
}

} // namespace
} // namespace his::settle
