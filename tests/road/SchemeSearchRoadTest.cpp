/*
 * Runs the outpatient insurance searches and queries the way an operator would, by menu commands,
 * keys and mouse clicks, with scripted insurance bridges giving the replies. The fixture prepares
 * the database, the residents' bridge and the card reader before the main window starts. Inside
 * the callback given to start, replies to message boxes and modal dialogs are queued with answer
 * and nextModal before the key or click that raises them. The outcome is then read from the
 * widgets, the recorded messages, the shared session records and the bridge's ledger.
 */
#include "Road.h"
#include "ResidentCard.h"

#include "demo/schemes/ResidentDemoData.h"
#include "demo/schemes/SchemesDemoData.h"
#include "platform/db/Connection.h"
#include "platform/libs/Library.h"
#include "server/tables/Accounts.h"
#include "session/EmployeeInsurance.h"
#include "session/ResidentInsurance.h"
#include "support/EmployeeBridgeStandIn.h"
#include "support/ResidentBridgeStandIn.h"
#include "support/Stations.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

namespace his::test {
namespace {

// The Panyu residents' special outpatient search from its menu entry: the visit card read, the
// visit listed, the resident checked at the residents' bridge, his disease picked, and the
// special-outpatient fee window opened for the visit.
class SchemeSearchRoad : public Road {
protected:
    // The base set-up runs first, because the parameter, the bridge script and the card are then
    // put into the database and workstation folder used by the road. A failed ASSERT here makes
    // googletest skip the test body, so no test runs against a half-prepared bridge.
    void SetUp() override
    {
        Road::SetUp();
        setSystemParameter(db(), "SF_SFQYPYJMYBJK", "Y");
        ASSERT_TRUE(installResidentBridge(schemes::residentBridgeDemoScript()));
        ASSERT_TRUE(putResidentCardInReader(db(), workstationDir.path()));
    }
    // Finds the search among the application's top-level windows by object name and takes it only
    // while visible. The result is null when no such window is open or when it is not a dialog, so
    // callers have to test it before use.
    static QDialog* search()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_FYXX00_Search_pyjmmt") && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }
    // The card read on the search's card page lists the card holder's visit.
    QTableWidget* readCard(QDialog* dialog)
    {
        // The grid is returned even when a check here fails, as EXPECT does not leave the method.
        // Callers therefore assert the row count themselves before they touch a cell.
        QTest::mouseClick(child<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
        settle();
        auto* grid = child<QTableWidget>(dialog, "DBGrid1");
        EXPECT_EQ(child<QLineEdit>(dialog, "edICKH00")->text(), S("K800691"));
        EXPECT_EQ(grid->rowCount(), 1) << messages().join(u'\n').toStdString();
        return grid;
    }
};

TEST_F(SchemeSearchRoad, TheResidentsSpecialOutpatientSearchChecksThePersonAndOpensTheWindow)
{
    // The steps run inside the lambda, so a failed ASSERT leaves the lambda only and control goes
    // back to start.
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_PYJMMT"));
        settle();
        QDialog* dialog = search();
        ASSERT_TRUE(dialog) << messages().join(u'\n').toStdString();
        EXPECT_EQ(dialog->windowTitle(), S("查找(番禺居民门特)病人 -> 收费处理"));
        QTableWidget* grid = readCard(dialog);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 5)->text(), S("李居民"));

        // The replies are lined up in the order the Return below will need them: Yes to the
        // registration, the picker's handler, then Yes to the disease. The last question comes up
        // while the picker is handling Alt+S, so its answer must be waiting already.
        answer(ui::Answer::Yes); // 该病人为番禺居民医保病人,确定要进行门特项目登记？
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyjmyb_tsbz"));
            auto* list = child<QListWidget>(&picker, "ckTSBZ00");
            ASSERT_TRUE(list);
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(child<QLineEdit>(&picker, "edtbrxm")->text(), S("李居民"));
            EXPECT_EQ(child<QLineEdit>(&picker, "edtCSRQ")->text(), S("参保缴费"));
            list->setFocus();
            // Rows count from zero, so 2 is the third and last of the three. Focus and current row
            // are set before the keys, since Space acts on the row the focus stands on.
            list->setCurrentRow(2);
            press(Qt::Key_Space);
            press(Qt::Key_S, Qt::AltModifier);
        });
        answer(ui::Answer::Yes); // 您确认所选择的特殊病种为"糖尿病",确认吗?
        grid->setFocus();
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|该病人为番禺居民医保病人,确定要进行门特项目登记？"))) << messages().join(u'\n').toStdString();
        // Held by reference, so the same name shows the new values after the second dispatch
        // below.
        const session::ResidentInsurance& r = session::residentInsurance();
        EXPECT_EQ(r.gResInsIdCardNo, QString::fromLatin1(schemes::DemoPanyuResidentIdNo));
        EXPECT_EQ(r.gResInsDiseaseCode, S("M02"));
        EXPECT_EQ(r.gResInsDiseaseApprovalNo, S("JSJM0691B"));
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmmt")) << messages().join(u'\n').toStdString();
        // The modeless search stays for the next patient.
        EXPECT_TRUE(dialog->isVisible());
        fee->close();
        settle();

        // The picker cancelled: the window still opens, with no disease.
        dialog->activateWindow();
        // The search has to be the active window again before the keys are sent, as they go to
        // whatever holds the focus.
        dialog->raise();
        settle();
        grid->setFocus();
        // One Yes is enough this time: leaving the picker with Alt+X picks no disease, so no
        // second question follows.
        answer(ui::Answer::Yes);
        nextModal([&](QDialog&) { press(Qt::Key_X, Qt::AltModifier); });
        press(Qt::Key_Return);
        settle();
        // The first dispatch left M02 and JSJM0691B here, so empty fields show that the old choice
        // was cleared and not carried into the second one.
        EXPECT_TRUE(r.gResInsDiseaseCode.isEmpty());
        EXPECT_TRUE(r.gResInsDiseaseApprovalNo.isEmpty());
        fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pyjmmt")) << messages().join(u'\n').toStdString();
        // Each dispatch asks the bridge for the person afresh.
        EXPECT_EQ(residentBridgeLines("HNBridge.ledger", S("4002|")).size(), 2);
        fee->close();
        dialog->close();
        settle();
    });
}

// The hospital's row and the scheme's settlement are prepared separately and share the visit
// number JZ0691. The query must list the first from the database and then fetch the second through
// the bridge.
TEST_F(SchemeSearchRoad, TheSettlementQueryListsTheHospitalsRecordAndAsksTheScheme)
{
    {
        db::SaveScope save(db());
        // The row is dated 20200101, long before any day the test runs on, so a search bound to
        // today's dates would not find it.
        save.exec(S("INSERT INTO SF_PYJMYB (BRID00, BRXM00, GMSFHM, PJZJLH, PJSYWH, YLFYZE, SBZFJE, TJRQ00, CXZT00) "
                    "VALUES (:p, '李居民', :id, 'JZ0691', 'JS0691', 50, 35, '20200101', '1')"),
                  {{S("p"), schemes::DemoPanyuResidentPatient}, {S("id"), QString::fromLatin1(schemes::DemoPanyuResidentIdNo)}});
        save.commit();
    }
    // The demo script is given again in full with the settlement section added at its end. The
    // parts of Row1, parted by bars, are what the text box must show later under Chinese captions,
    // with JSBZ=2 turned into 已结算.
    scriptResidentBridge(schemes::residentBridgeDemoScript() +
                         S("\n[SETTLEMENTS:JZ0691]\nCount=1\nRow1=JZJLH=JZ0691|JSYWH=JS0691|JSBZ=2|QSRQ=20200101|ZZRQ=20200101|JSRQ=20200101\n"));
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_CX_PYJMYBJKXXCX"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_JKXXCX_PYJMYB")) << messages().join(u'\n').toStdString();
        // The typed visit number ignores today's dates.
        QTest::mouseClick(child<QLineEdit>(w, "edtJZJLH"), Qt::LeftButton);
        typeText(S("JZ0691"));
        press(Qt::Key_Q, Qt::AltModifier);
        settle();
        auto* grid = child<QTableWidget>(w, "dbrgrdPY");
        ASSERT_EQ(grid->rowCount(), 1) << messages().join(u'\n').toStdString();
        EXPECT_EQ(grid->item(0, 11)->text(), S("1"));
        EXPECT_EQ(grid->item(0, 1)->text(), S("李居民"));
        grid->setFocus();
        // Alt+W asks the scheme about the visit in the focused grid, where Alt+Q above only listed
        // the hospital's own record.
        press(Qt::Key_W, Qt::AltModifier);
        settle();
        EXPECT_EQ(child<QTextEdit>(w, "redt1")->toPlainText(),
                  S("|就医登记号=JZ0691|结算业务号=JS0691|结算标志=已结算|起始日期=20200101|终止日期=20200101|结算日期=20200101"))
            << messages().join(u'\n').toStdString();
        w->close();
        settle();
    });
}

TEST_F(SchemeSearchRoad, TheResidentsPersonQueryShowsThePersonAndHisApprovals)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_CX_PYJMYBBRXXCX"));
        settle();
        QWidget* w = activeChild();
        ASSERT_TRUE(w && w->objectName() == S("frmMZSF_PYJMYB_BRXXCX")) << messages().join(u'\n').toStdString();
        EXPECT_EQ(w->windowTitle(), S("番禺(居民)医保病人信息查询"));
        // Nothing typed: the message and no call.
        QTest::mouseClick(child<QLineEdit>(w, "edtBRZJBH"), Qt::LeftButton);
        answer(ui::Answer::Ok);
        press(Qt::Key_C, Qt::AltModifier);
        settle();
        EXPECT_TRUE(messages().contains(S("错误|请输入身份证号或医保卡号查询条件!"))) << messages().join(u'\n').toStdString();
        // An empty ledger also shows that merely opening the window sends no person request.
        EXPECT_TRUE(residentBridgeLines("HNBridge.ledger", S("4002|")).isEmpty());
        // No click comes before the typing, so it relies on the focus being still in the identity
        // field once the message is answered.
        typeText(QString::fromLatin1(schemes::DemoPanyuResidentIdNo));
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QLineEdit>(w, "edtZKBH"));
        // Return walks from the identity number to edtZKBH, left empty here, and on to the query
        // button, where the third Return runs the query.
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), child<QPushButton>(w, "btnQuery"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(child<QLineEdit>(w, "edtbrxm")->text(), S("李居民"));
        EXPECT_EQ(child<QLineEdit>(w, "edtCSRQ")->text(), S("参保缴费"));
        EXPECT_EQ(child<QLineEdit>(w, "edtGZDW")->text(), S("老年居民"));
        auto* list = child<QListWidget>(w, "ckTSBZ00");
        ASSERT_EQ(list->count(), 3) << messages().join(u'\n').toStdString();
        // The first row is the heading, so a count of 3 means two approvals; the second of them,
        // at index 2, is the diabetes one.
        EXPECT_EQ(list->item(0)->text(), S("|特诊审批号|病种名称                      |开始时间  |终止时间  "));
        EXPECT_TRUE(list->item(2)->text().startsWith(S("|JSJM0691B |糖尿病 "))) << list->item(2)->text().toStdString();
        w->close();
        settle();
    });
}

// The employees' special outpatient from its menu entry: the visit by its number, the person at
// the employees' bridge, the picker left without a disease, and the window opened all the same.
TEST_F(SchemeSearchRoad, TheEmployeesSpecialOutpatientSearchOpensItsWindowWithoutADisease)
{
    // The fixture prepares the residents' side only, so the employees' parameter and bridge are
    // added here, before the main window starts.
    setSystemParameter(db(), "SF_SFQYPYYBJK", "Y");
    ASSERT_TRUE(installEmployeeBridge(employeeBridgePersonScript(QString::fromLatin1(schemes::DemoPanyuEmployeeIdNo))));
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_FY_PYMT"));
        settle();
        QDialog* dialog = nullptr;
        // The shared search helper looks for the residents' window name, so the employees' dialog
        // is found by its own loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S("frmMZSF_FYXX00_Search_pymt") && w->isVisible())
                dialog = qobject_cast<QDialog*>(w);
        ASSERT_TRUE(dialog) << messages().join(u'\n').toStdString();
        EXPECT_EQ(dialog->windowTitle(), S("查找门诊病人 -> 收费处理[番禺门特]"));
        ASSERT_TRUE(clickSearchRegistrationField(*dialog));
        // The registration number is read from the database by the visit's id, so the test does
        // not depend on how the demo data numbers its visits.
        typeText(db().queryValue(S("SELECT GHH000 FROM SF_BRXXB0 WHERE GHID00 = :id"), {{S("id"), schemes::DemoPanyuEmployeeVisit}})
                     .toString());
        press(Qt::Key_Return);
        settle();
        auto* grid = child<QTableWidget>(dialog, "DBGrid1");
        ASSERT_EQ(grid->rowCount(), 1) << messages().join(u'\n').toStdString();
        answer(ui::Answer::Yes); // 该病人为番禺医保病人,确定要进行“门特”登记？
        nextModal([&](QDialog& picker) {
            EXPECT_EQ(picker.objectName(), S("frmMZSF_pyyb_tsbz"));
            press(Qt::Key_X, Qt::AltModifier);
        });
        grid->setFocus();
        press(Qt::Key_Return);
        settle();
        EXPECT_TRUE(messages().contains(S("提示|该病人为番禺医保病人,确定要进行“门特”登记？"))) << messages().join(u'\n').toStdString();
        const session::EmployeeInsurance& e = session::employeeInsurance();
        // The category is set to 22 even though no disease was chosen; only the disease code stays
        // empty.
        EXPECT_EQ(e.gEmpInsMedicalCategory, S("22"));
        EXPECT_TRUE(e.gEmpInsDiseaseCode.isEmpty());
        QWidget* fee = activeChild();
        ASSERT_TRUE(fee && fee->objectName() == S("frmMZSF_FYXX00_REG000_pymtnew")) << messages().join(u'\n').toStdString();
        fee->close();
        dialog->close();
        settle();
    });
}

} // namespace
} // namespace his::test
