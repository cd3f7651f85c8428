/*
 * Walks the patient query window by keys and clicks through three queries in one session, against
 * an insurance client started with a scripted answer. The steps form a chain: the first detail
 * view stays open while the second query runs, and both view counts of two depend on that. Replies
 * to dialogs are queued before the key or click that raises them.
 */
#include "InsuranceClientStation.h"

#include "platform/core/Text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace his::test {
namespace {

// "门诊病人信息查询": a name fragment with a quote and one without, each query a new detail view,
// the account details from it, and the charge-detail download through the insurance client.
class PatientQueryRoad : public Road {
protected:
    void SetUp() override
    {
        Road::SetUp();
        ASSERT_TRUE(client.addToLoginIni());
        // The name and amount come back in the download's result box, where 88.50 is expected as
        // 88.5元.
        ASSERT_TRUE(client.start("[mzmxxz]\nanswer=success\nxming0=陈减免\nbcbxf0=88.50\n"));
        db::SaveScope save(db());
        // The doubled quote is SQL escaping, so the stored name is O'Neil林. The test types 'Neil,
        // which finds it only if the quote reaches the query as data.
        save.exec(S("UPDATE BM_BRXXB0 SET BRXM00 = 'O''Neil林' WHERE BRID00 = 930202"));
        save.commit();
    }
    // Matches the start of the object name, so a view with a suffix after it counts too.
    int views() const
    {
        int n = 0;
        for (QMdiSubWindow* s : mdi()->subWindowList())
            if (s->widget() && s->widget()->objectName().startsWith(u"frmMZSF_ShowDetailBRXX00"))
                ++n;
        return n;
    }

    // The directory belongs to the base class, so it exists before the client is built and
    // outlives it.
    InsuranceClientStation client{workstationDir.path()};
};

TEST_F(PatientQueryRoad, PatientsAreFoundByAnyFieldAndShownInDetail)
{
    start(loginAs(S("1001"), S("1234")), [&] {
        click(S("Action_TJ_brcir"));
        QPointer<QWidget> form = activeChild();
        ASSERT_TRUE(form && form->objectName() == u"frmMZSF_BRXXB0");
        EXPECT_EQ(form->windowTitle(), S("病人基本信息查询"));
        auto* name = child<QLineEdit>(form, "edBRXM00");
        name->setFocus();
        typeText(S("'Neil"));
        press(Qt::Key_Return);
        press(Qt::Key_U, Qt::AltModifier);   // 查询(&U)
        settle();
        QPointer<QWidget> view = activeChild();
        ASSERT_TRUE(view && view->objectName() == u"frmMZSF_ShowDetailBRXX00") << messages().join(u'\n').toStdString();
        auto* grid = child<QTableWidget>(view, "DBGrid1");
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(grid->item(0, 0)->text(), S("O'Neil林"));
        EXPECT_EQ(grid->item(0, 3)->text(), S("BL930202"));
        // The account details of the patient.
        press(Qt::Key_I, Qt::AltModifier);   // 详细(&I)...
        settle();
        QWidget* details = activeChild();
        ASSERT_TRUE(details && details->objectName() == u"frmMZSF_BRXX00_ZHXX00");
        EXPECT_EQ(child<QLineEdit>(details, "edBRXM00")->text(), S("O'Neil林"));
        details->close();
        settle();

        // A second query opens a second view; its download asks the insurance client.
        form->activateWindow();
        // The form sits inside an MDI subwindow, and that parent has to be made active for Alt+U
        // to reach this form again rather than the detail view.
        mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        name->setFocus();
        name->selectAll();
        typeText(S("减免"));
        press(Qt::Key_U, Qt::AltModifier);   // 查询(&U)
        settle();
        EXPECT_EQ(views(), 2);
        QPointer<QWidget> second = activeChild();
        ASSERT_TRUE(second && second != view);
        ASSERT_EQ(child<QTableWidget>(second, "DBGrid1")->rowCount(), 1);
        dialogs.type(S("20261201,20261214"));
        nextModal([&](QDialog& wait) { InsuranceClientStation::pump(wait, *manualTimers); });
        // Filled while the click below is still being handled, then checked as title|text in one
        // comparison. The typed range 20261201,20261214 reappears there with a dash.
        QString result;
        nextModal([&result](QDialog& form) {
            result = form.windowTitle() + u'|' + child<QPlainTextEdit>(&form, "MemoMsg")->toPlainText();
            QTest::mouseClick(child<QPushButton>(&form, "btnOK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(second, "btnsfmxxz"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(result.startsWith(S("门诊收费下查询成功|门诊收费下载结果:病人陈减免,本次查询日期(20261201-20261214)内总费用为：88.5元")))
            << result.toStdString();

        // Nobody matches: the box, and the view closes.
        mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
        name->setFocus();
        name->selectAll();
        typeText(S("无此人"));
        answer(ui::Answer::Ok);
        press(Qt::Key_U, Qt::AltModifier);   // 查询(&U)
        settle();
        settle();
        // Still two: the query without a match leaves no view behind, and the earlier two stay
        // open.
        EXPECT_EQ(views(), 2);
        EXPECT_TRUE(messages().join(u'\n').contains(S("系统查找不到满足条件的记录,请重新输入条件进行查询！")));
    });
}

} // namespace
} // namespace his::test
