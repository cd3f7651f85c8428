#include "Road.h"

#include "demo/schemes/SchemesDemoData.h"
#include "platform/core/Text.h"
#include "platform/db/Connection.h"
#include "support/EmployeeBridgeStandIn.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace his::test {
namespace {

// The demo's Panyu employee at "医保病人费用处理(番禺放化疗检查)": the search finds his visit, the
// bridge checks him, the picker refuses a disease that is no examination and takes his
// radiotherapy, the examination window opens; "提交番禺医保" registers, uploads and settles the
// visit, the cashier confirms and pays his part. The settlement is then found in
// "番禺医保接口相关信息查询" and asked of the centre.
class PanyuTherapyRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        db::SaveScope save(db());
        // Committed during set-up, so the parameter is already in the database when a test logs
        // in.
        save.exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_SFQYPYYBJK', 'Y', '999')"));
        save.commit();
        // The script is built for the demo employee's own identity number, so the bridge's answer
        // concerns the person whose visit the tests open.
        ASSERT_TRUE(installEmployeeBridge(employeeBridgePersonScript(QString::fromLatin1(schemes::DemoPanyuEmployeeIdNo))));
        recordPrinting();
    }

    // Opens the search through its action and then looks for it by name among the top-level
    // windows, as the click returns no pointer. The visibility test passes over a hidden dialog
    // that still exists. Null means that no such dialog appeared, and callers assert on it before
    // going on.
    QDialog* openSearch()
    {
        click(S("Action_FY_PYYBMT"));
        settle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_FYXX00_Search_pymt") && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }

    // The visit by its registration number, the examination question answered, the picker's
    // refusal of an anti-rejection disease of kind "0" seen, then the radiotherapy ticked.
    QWidget* openTherapyWindow(QDialog* search)
    {
        // A null result means that the field could not be reached or that the number did not find
        // exactly one visit.
        if (!clickSearchRegistrationField(*search))
            return nullptr;
        // The registration number is read by visit id and not written out, so the test follows the
        // demo data.
        typeText(db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), schemes::DemoPanyuEmployeeVisit}})
                     .toString());
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(search, "DBGrid1");
        if (!grid || grid->rowCount() != 1)
            return nullptr;
        answer(ui::Answer::Yes); // 确定要进行门特项目中的放化疗/抗排异检查费用登记？
        nextModal([](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyyb_tsbz"));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            list->setFocus();
            list->setCurrentRow(2); // 肾移植抗排异, of kind "0"
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
            ASSERT_TRUE(picker.isVisible()) << "the picker stays after the refusal";
            // Row 2 is still current, so this second Space takes its tick away again; otherwise
            // both diseases would be ticked at the next Alt+S.
            press(Qt::Key_Space);
            list->setCurrentRow(1);
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
        });
        // Both boxes are raised by the Alt+S presses inside the picker's handler, the refusal by
        // the first and the confirmation by the second. The handler is only registered so far, so
        // queuing the answers here is still in time.
        answer(ui::Answer::Ok);  // 只能选择放化疗或抗排异的病种！
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为"恶性肿瘤放疗",确认吗?
        // The earlier Return went to the number field; this one must reach the found row, and it
        // sets off the whole chain of question, picker and boxes.
        grid->setFocus();
        press(Qt::Key_Return);
        settle();
        // This is whichever child window is active, so callers compare its object name before
        // using it.
        return activeChild();
    }

    // Adds one item by shortcut: the key opens the picker, and the handler, registered first,
    // types the rest and takes the current row with Return. With Key_X and "dt", X opens the
    // picker and dt is typed into it. An empty result fails in the handler, before Return is
    // pressed.
    void keyItem(const QString& more, Qt::Key key)
    {
        nextModal([more](QDialog& picker) {
            typeText(more);
            auto* rows = child<QTableWidget>(&picker, "DBGrid1");
            ASSERT_TRUE(rows);
            ASSERT_GT(rows->rowCount(), 0) << "the picker offers nothing for what was typed";
            press(Qt::Key_Return);
        });
        press(key);
    }

    // Reduces the ledger to its four-character call codes in the order sent. Lines beginning with
    // CFXMDR| are left out, so the expected sequence does not depend on how many of them there
    // are; the settling test counts them separately.
    static QStringList calls()
    {
        QStringList out;
        for (const QString& line : employeeBridgeLedger())
            if (!line.startsWith(S("CFXMDR|")))
                out << line.left(4);
        return out;
    }
};

TEST_F(PanyuTherapyRoad, AnExaminationIsSettledAtTheBridgeConfirmedAndPaid)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QDialog* search = openSearch();
        ASSERT_TRUE(search) << messages().join(u'\n').toStdString();
        QWidget* fee = openTherapyWindow(search);
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pymt")) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().join(u'\n').contains(S("只能选择放化疗或抗排异的病种！"))) << messages().join(u'\n').toStdString();
        EXPECT_FALSE(messages().join(u'\n').contains(S("尚未实现")));
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit);
        EXPECT_EQ(submit->text(), S("提交番禺医保"));
        EXPECT_EQ(child<QPushButton>(fee, "SpeedButton1")->text(), S("添加处方单(End)"));
        EXPECT_EQ(child<QPushButton>(fee, "SpeedButton2")->text(), S("添加医技单(Home)"));
        EXPECT_FALSE(child<QLabel>(fee, "Label20")->isVisible()) << "no prescription count";
        keyItem(S("dt"), Qt::Key_X);
        // This 20 runs through all the later amounts: the settlement covers 12 and leaves 8, which
        // is what the payment window asks for and what SF_JZB000 must hold.
        ASSERT_EQ(child<QLineEdit>(fee, "edHJJE00")->text().toDouble(), 20.0) << messages().join(u'\n').toStdString();

        // Handlers are used up in the order the windows open, settlement first and payment second.
        // Alt+Q accepts the settlement here; the refusal test presses Alt+X at the same point.
        nextModal([](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            EXPECT_EQ(settled.windowTitle(), S("结算业务号:FH000001"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtJZJLH")->text(), S("MT000001"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFY")->text(), S("20"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtSBZFJE")->text(), S("12"));
            EXPECT_EQ(child<QLineEdit>(&settled, "edtZFJE00")->text(), S("8"));
            press(Qt::Key_Q, Qt::AltModifier);
        });
        nextModal([](QDialog& pay) {
            EXPECT_EQ(pay.objectName(), S("frmMZSF_CASHZF"));
            // The cashier asks for the patient's 8.00 only, not for the full 20.
            EXPECT_EQ(child<QLineEdit>(&pay, "edYFJE00")->text(), S("8.00"));
            confirmPayment(pay);
        });
        answer(ui::Answer::Yes);
        answer(ui::Answer::Ok);
        answer(ui::Answer::No); // the next patient
        // A disabled button would ignore the click and leave the queued script unused, so the test
        // stops here with the messages so far.
        ASSERT_TRUE(submit->isEnabled()) << messages().join(u'\n').toStdString();
        QTest::mouseClick(submit, Qt::LeftButton);
        settle();
        EXPECT_TRUE(mdi()->subWindowList().isEmpty()) << messages().join(u'\n').toStdString();

        // The list is compared whole, so an extra, missing or reordered call fails. The refusal
        // test expects these same four before its reversal calls.
        EXPECT_EQ(calls(), (QStringList{S("2001"), S("5002"), S("2006"), S("5001")}));
        EXPECT_EQ(employeeBridgeLedger(S("CFXMDR|")).size(), 1);
        // The query has no condition, so the size check also proves that one submission left
        // exactly one row.
        const db::ResultSet row = db().query(S("SELECT * FROM SF_PYYBDJ"));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row.first().str(u"CXZT00"), S("1"));
        EXPECT_EQ(row.first().str(u"JZLB00"), S("22"));
        EXPECT_EQ(row.first().str(u"JCXMLB"), S("1"));
        EXPECT_EQ(row.first().str(u"PBZDM0"), S("B001"));
        EXPECT_EQ(row.first().str(u"PJZJLH"), S("MT000001"));
        const qint64 settlement = row.first().integer(u"JZDH00");
        // The number leads from this row to its settlement in SF_JZB000; zero would leave the next
        // query with nothing to look up.
        ASSERT_NE(settlement, 0);
        const db::ResultSet s = db().query(S("SELECT HJJE00, ZFJE00, JZJE00 FROM SF_JZB000 WHERE JZDH00 = :j"), {{S("j"), settlement}});
        ASSERT_EQ(s.size(), 1u);
        // Amounts are compared as text with two decimals, and the three belong together: 12.00 +
        // 8.00 = 20.00.
        EXPECT_EQ(s.first().money(u"HJJE00").toString(2), S("20.00"));
        EXPECT_EQ(s.first().money(u"JZJE00").toString(2), S("12.00"));
        EXPECT_EQ(s.first().money(u"ZFJE00").toString(2), S("8.00"));
        // This table must be empty after a completed settlement just as after a reversed one.
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);
        EXPECT_FALSE(printed.empty()) << "the invoice";
        search->close();
        settle();

        // The settlement query finds it by its visit number and asks the centre.
        click(S("Action_CX_PYYBJKCX"));
        settle();
        QWidget* query = activeChild();
        ASSERT_TRUE(query && query->objectName() == S("frmMZSF_JKXXCX_PYYB")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(query->windowTitle(), S("番禺医保病人结算信息查询"));
        auto* ask = child<QPushButton>(query, "btnQry");
        EXPECT_FALSE(ask->isEnabled());
        QTest::mouseClick(child<QLineEdit>(query, "edtJZJLH"), Qt::LeftButton);
        typeText(S("MT000001"));
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        auto* list = child<QTableWidget>(query, "dbrgrdPY");
        ASSERT_EQ(list->rowCount(), 1);
        EXPECT_EQ(list->item(0, 1)->text(), S("郭番禺"));
        ASSERT_TRUE(ask->isEnabled());
        // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport; sent
        // to the table itself they would be offset by its headers.
        const QPoint cell = list->visualItemRect(list->item(0, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell);
        // The question to the centre is sent by this double-click; the button is only checked for
        // being enabled.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell);
        settle();
        // The answer has no dates, yet their names stay in the text with nothing after the equals
        // sign.
        EXPECT_EQ(child<QTextEdit>(query, "redt1")->toPlainText(),
                  S("|就医登记号=MT000001|结算业务号=FH000001|结算标志=已结算|起始日期=|终止日期=|结算日期="));
    });
}

// Alt+P shows the page of the registration number with the cursor in it: the typed number finds the visit.
TEST_F(PanyuTherapyRoad, AltPPutsTheCursorInTheRegistrationNumber)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QDialog* search = openSearch();
        ASSERT_TRUE(search) << messages().join(u'\n').toStdString();
        // Shortcuts reach only the active window, so the dialog is brought forward before the
        // first Alt key.
        search->activateWindow();
        settle();
        press(Qt::Key_I, Qt::AltModifier);
        press(Qt::Key_P, Qt::AltModifier);
        settle();
        EXPECT_EQ(focused(), child<QLineEdit>(search, "edGHH000"));
        // No field is clicked in this test, so the number arrives in the right place only if the
        // shortcut has put the cursor there.
        typeText(db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), schemes::DemoPanyuEmployeeVisit}})
                     .toString());
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(child<QTableWidget>(search, "DBGrid1")->rowCount(), 1) << messages().join(u'\n').toStdString();
        // Closing deletes the dialog: watched through a guard, never read after.
        const QPointer<QDialog> open(search);
        press(Qt::Key_X, Qt::AltModifier);
        settle();
        // The guard turns null when the dialog is deleted, and isNull is tested first so that a
        // deleted dialog is not dereferenced.
        EXPECT_TRUE(open.isNull() || !open->isVisible());
    });
}

// The settlement dialog refused: the three reversal calls, no row, the window ready again.
TEST_F(PanyuTherapyRoad, ARefusedSettlementIsReversedAtTheBridge)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        QDialog* search = openSearch();
        ASSERT_TRUE(search) << messages().join(u'\n').toStdString();
        QWidget* fee = openTherapyWindow(search);
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pymt")) << messages().join(u'\n').toStdString();
        keyItem(S("dt"), Qt::Key_X);
        // Registered after keyItem has used up its own handler, so the next modal window to open
        // is the settlement.
        nextModal([](QDialog& settled) {
            EXPECT_EQ(settled.objectName(), S("frmMZSF_PYYBSFXX"));
            press(Qt::Key_X, Qt::AltModifier);
        });
        auto* submit = child<QPushButton>(fee, "btnPYYB");
        ASSERT_TRUE(submit && submit->isEnabled());
        QTest::mouseClick(submit, Qt::LeftButton);
        settle();
        // The four calls of an accepted settlement come first and the three that reverse it
        // follow, which shows that the refusal comes after the centre has already settled.
        EXPECT_EQ(calls(), (QStringList{S("2001"), S("5002"), S("2006"), S("5001"), S("2010"), S("2005"), S("2003")}));
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_PYYBDJ")).toInt(), 0);
        EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YBMTBJ")).toInt(), 0);
        EXPECT_TRUE(submit->isEnabled()) << "a reversed submission may be sent again";
        EXPECT_FALSE(child<QPushButton>(fee, "btnOK")->isEnabled());
        // The keyed item is still in the window, so Escape raises a question, and its answer has
        // to be waiting beforehand.
        answer(ui::Answer::Yes); // 确定放弃对病人进行费用登记吗?
        press(Qt::Key_Escape);
        settle();
        search->close();
        settle();
    });
}

} // namespace
} // namespace his::test
