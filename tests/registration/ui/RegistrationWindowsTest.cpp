/*
 * Drives the registration windows for classes, fees, doctor schedules and stop confirmation
 * through their widgets, and checks texts, models and table rows. The class and schedule fixtures
 * commit their rows before showing the window, and windows created inside a test work on the same
 * database. Message boxes are answered from a queue, so an answer has to be queued before the
 * click or key that raises the question.
 */
#include "platform/report/Preview.h"
#include "registration/ui/TfrmMZSF_GHF000.h"
#include "platform/core/Text.h"
#include "registration/ui/TfrmMZSF_GHLB00.h"
#include "registration/ui/TfrmMZSF_YSPBB0.h"
#include "registration/ui/TfrmMZSF_YSTZQR.h"
#include "session/LoginValues.h"
#include "widgets/ui/TInputEditBDE.h"
#include "support/Fixtures.h"
#include "support/PageAssert.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace his::registration {
namespace {


class ClassWindow : public his::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        // Class i is named with three digits, so text order equals number order, and gets
        // permission i % 4: class 1 is 类别001 with permission 1, class 4 would get 0.
        for (int i = 1; i <= count; ++i)
            db().exec(S("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00, PY0000, GHQXBZ, SFYX00) VALUES (:id, :name, :py, :p, 'Y')"),
                      {{S("id"), i}, {S("name"), S("类别%1").arg(i, 3, 10, QLatin1Char('0'))}, {S("py"), S("LB")}, {S("p"), i % 4}});
        seed.commit();
        session::gHospitalShortName = S("岚舟医院");
        // The window is a member and so is constructed before the rows exist; showing it after the
        // commit is what lets the first test find class 1 in its boxes.
        window.show();
    }
    // SetUp reads this for its loop, so a derived fixture has to change it before calling
    // ClassWindow::SetUp.
    int count = 3;
    TfrmMZSF_GHLB00 window;
};

TEST_F(ClassWindow, ShowsThePermissionOfTheRowAndRefusesAnEmptyNameOnBothSaves)
{
    EXPECT_EQ(window.edLBMC00->text(), S("类别001"));
    EXPECT_EQ(window.edQXBZ00->currentText(), S("不能开处方"));
    window.edLBMC00->clear();
    for (QPushButton* button : {window.btnModify, window.btnSave}) {
        dialogs.answer(Answer::Ok);
        button->click();
        EXPECT_EQ(dialogs.last().caption, S("系统提示"));
        EXPECT_EQ(dialogs.last().text, S("挂号类别名称不能为空,请输入挂号类别名称!"));
    }
    EXPECT_EQ(db().queryValue(S("SELECT LBMC00 FROM BM_GHLBB0 WHERE LBBH00 = 1")).toString(), S("类别001"));
}

TEST_F(ClassWindow, ArrowsOfferUnsavedChangesForSavingFirst)
{
    window.edLBMC00->setFocus();
    window.edLBMC00->setText(S("急诊"));
    dialogs.answer(Answer::Yes);
    // Down with a changed name asks first; after Yes the name is stored for class 1 and the list
    // moves to index 1, the second row.
    QTest::keyClick(window.edLBMC00, Qt::Key_Down);
    EXPECT_EQ(dialogs.last().caption, S("修改确认"));
    EXPECT_EQ(dialogs.last().text, S("您刚才所做的修改未保存，是否要保存？"));
    EXPECT_EQ(db().queryValue(S("SELECT LBMC00 FROM BM_GHLBB0 WHERE LBBH00 = 1")).toString(), S("急诊"));
    EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);
    // Only the permission changed: no question, the list moves.
    window.edQXBZ00->setCurrentIndex(3);
    QTest::keyClick(window.edLBMC00, Qt::Key_Up);
    EXPECT_EQ(window.DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

// The item look-up's chosen row: name, code, pinyin, wubi, price, id.
QStringList chosenItem(const char* name, const char* price, const char* id)
{
    // Positions matter: name at 0, price at 4, id at 5. The three codes between stay empty.
    return {S(name), QString(), QString(), QString(), S(price), S(id)};
}

TEST_F(ClassWindow, AFeeItemWithoutPriceIsRefusedBeforeItIsSaved)
{
    db::SaveScope seed(db());
    db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (7, '挂号费', 1)"));
    db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00) VALUES (9, '未定价项目')"));
    seed.commit();
    TfrmMZSF_GHF000 fees;
    fees.show();
    fees.AddClick();
    fees.edLBMC00->setCurrentText(S("类别002"));
    fees.edXMMC00->ResultValues = chosenItem("未定价项目", "", "9");
    fees.edXMMC00->setText(S("未定价项目"));
    dialogs.answer(Answer::Ok);
    fees.SaveClick();
    EXPECT_EQ(dialogs.last().text, S("该收费项目没有金额,系统操作非法!"));
    fees.edXMMC00->ResultValues = chosenItem("挂号费", "1", "7");
    fees.edXMMC00->setText(S("挂号费"));
    fees.edSFXMID->clear();
    fees.SaveClick();
    // One row means the refused attempt added nothing.
    ASSERT_EQ(fees.model->rowCount(), 1);
    EXPECT_EQ(fees.model->index(0, 0).data().toString(), S("类别002"));
    EXPECT_EQ(fees.model->index(0, 1).data().toString(), S("挂号费"));
}

TEST_F(ClassWindow, FeeFlagsMustBeYOrNAndEnterWalksTheFeeFields)
{
    db::SaveScope seed(db());
    db().exec(S("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (7, '挂号费', 1)"));
    seed.commit();
    TfrmMZSF_GHF000 fees;
    fees.show();
    fees.AddClick();
    fees.edXMMC00->ResultValues = chosenItem("挂号费", "1", "7");
    fees.edXMMC00->setText(S("挂号费"));
    const struct { QComboBox* box; const char* text; const char* caption; const char* message; } refused[] = {
        {fees.edSFYY00, "", "提示", "你所输入的数据不完整,请重新输入!"},
        {fees.edSFYY00, "y", "输入提示", "预约使用只能填写 Y 或 N !"},
        {fees.edYDJM00, "X", "输入提示", "优待减免只能填写 Y 或 N !"},
    };
    for (const auto& r : refused) {
        // Both flags go back to N for each case, so only the box under test is wrong. The second
        // case shows that a lower-case y is refused too.
        fees.edSFYY00->setCurrentText(S("N"));
        fees.edYDJM00->setCurrentText(S("N"));
        r.box->setCurrentText(S(r.text));
        dialogs.answer(Answer::Ok);
        fees.SaveClick();
        EXPECT_EQ(dialogs.last().caption, S(r.caption));
        EXPECT_EQ(dialogs.last().text, S(r.message));
    }
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM BM_GHFXM0")).toInt(), 0);

    // Enter: class, item, waiver, appointment flag, list, class again.
    fees.edLBMC00->setFocus();
    const QList<QWidget*> walk = {fees.edXMMC00, fees.edYDJM00, fees.edSFYY00, fees.DBGrid1, fees.edLBMC00};
    for (QWidget* next : walk) {
        // The application has no focus widget while none of its windows is active; the key then
        // goes to the widget the fee window itself remembers as focused.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : fees.focusWidget(), Qt::Key_Return);
        QWidget* now = fees.focusWidget();
        // Focus may rest on a child of the expected widget, so a match on its direct parent counts
        // as well.
        EXPECT_TRUE(now == next || now->parentWidget() == next) << next->objectName().toStdString();
    }
    // The item's Enter takes the chosen row's id and price.
    EXPECT_EQ(fees.edSFXMID->text(), S("7"));
    EXPECT_EQ(fees.edSFJE00->text(), S("1"));
}

class LongClassList : public ClassWindow {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which inserts this many classes; 90 are expected to
        // fill at least two pages.
        count = 90;
        ClassWindow::SetUp();
    }
};

TEST_F(LongClassList, PrintsUnderTheHospitalsTitleWithThePagesCounted)
{
    report::Document shown;
    dialogs.drive([&](QDialog& d) {
        // The document is copied out while the preview is open because the checks run after the
        // click has returned.
        shown = static_cast<report::PreviewDialog&>(d).view().document();
        return int(QDialog::Rejected);
    });
    window.btnPrint->click();
    ASSERT_GE(shown.pageCount(), 2);
    const report::TextItem* title = test::textNamed(shown.pages[0], S("QRLabel1"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, S("岚舟医院挂号类别字典表"));
    EXPECT_EQ(test::textNamed(shown.pages[0], S("qrlbZGYS"))->text, QString::number(shown.pageCount()));
}

class ScheduleWindow : public his::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db::SaveScope seed(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, YYID00) VALUES (11, '内科', '01'), (12, '外科', '01')"));
        db().exec(S("INSERT INTO BM_YGBM00 (YGBH00, ZWXM00, XKH000, CZBZ00) VALUES (101, '张三', '0101', '1')"));
        // Id, department, weekday. Weekday 2 belongs to the Monday tab, so Monday with 内科 leaves
        // row 1 alone: row 2 has another day, row 3 another department.
        const std::tuple<int, int, int> rows[] = {{1, 11, 2}, {2, 11, 3}, {3, 12, 2}};
        // The department name is selected from BM_BMBM00, so a department missing there would
        // insert no row at all; the departments have to be seeded first.
        for (const auto& [id, dept, weekday] : rows)
            db().exec(S("INSERT INTO SF_YSPBB0 (YSPBID, YSYGBH, YSXM00, YSKSBH, YSKSMC, YSPBXQ, YSPBSJ, YSMZLB, TZBZ00, ZZGHBZ) "
                        "SELECT :id, 101, '张三', :dept, BMMC00, :weekday, '上午', '普通门诊', '0', '0' FROM BM_BMBM00 "
                        "WHERE BMBH00 = :dept2"),
                      {{S("id"), id}, {S("dept"), dept}, {S("weekday"), weekday}, {S("dept2"), dept}});
        seed.commit();
        window.show();
    }
    // One flag per schedule row, joined in id order, so 100 means that row 1 is stopped and rows 2
    // and 3 are open.
    QString flags()
    {
        QString out;
        for (const db::Row& r : db().query(S("SELECT TZBZ00 FROM SF_YSPBB0 ORDER BY YSPBID")))
            out += r.str(u"TZBZ00");
        return out;
    }
    TfrmMZSF_YSPBB0 window;
};

TEST_F(ScheduleWindow, StopAllStopsTheListedRowsOnlyAfterYes)
{
    EXPECT_EQ(window.PageControl1->tabText(window.PageControl1->currentIndex()), S("星期一 "));
    window.edKSMC->setText(S("内科"));
    window.btnQuery->click();
    ASSERT_EQ(window.model->rowCount(), 1);
    dialogs.answer(Answer::No);
    window.btnStopAll->click();
    EXPECT_EQ(dialogs.last().text, S("是否把全部排班都停诊!"));
    EXPECT_EQ(flags(), S("000"));
    dialogs.answer(Answer::Yes);
    window.btnStopAll->click();
    EXPECT_EQ(flags(), S("100"));
    EXPECT_EQ(window.btnStop->text(), S("开诊"));

    // Tab 0 with no department lists all three rows, whatever their weekday, so opening all also
    // runs over rows that are already open.
    window.PageControl1->setCurrentIndex(0);
    window.edKSMC->clear();
    window.btnQuery->click();
    ASSERT_EQ(window.model->rowCount(), 3);
    dialogs.answer(Answer::Yes);
    window.btnOpenAll->click();
    EXPECT_EQ(dialogs.last().text, S("是否把全部排班都开诊!"));
    EXPECT_EQ(flags(), S("000"));
}

class StopConfirmation : public ScheduleWindow {};

TEST_F(StopConfirmation, ConfirmingADayTakesItsTablesOffTheList)
{
    db::SaveScope seed(db());
    // Table 1 is open and table 2 stopped, both unconfirmed. The test sets no date, so 20261214
    // has to be within what the window queries by default.
    for (int id : {1, 2})
        db().exec(S("INSERT INTO SF_YSGHHB (GHHBID, GHMZSJ, GHQSSJ, GHJSSJ, GHKSBH, GHYSBH, GHLBMC, TZBZ00, SFZJGH, TZQRBZ) "
                    "VALUES (:id, '20261214', '08:00:00', '12:00:00', 11, 101, '普通门诊', :stop, '0', 'N')"),
                  {{S("id"), id}, {S("stop"), id == 2 ? S("1") : S("0")}});
    seed.commit();
    TfrmMZSF_YSTZQR confirm;
    confirm.show();
    confirm.Query();
    ASSERT_EQ(confirm.tables->rowCount(), 2);
    EXPECT_TRUE(confirm.btnConfirm->isEnabled());
    // Two answers in order: Yes to the question, then Ok to the message that nothing is found,
    // which appears once the confirmed tables have left the list.
    dialogs.answer(Answer::Yes).answer(Answer::Ok);
    confirm.btnConfirm->click();
    EXPECT_EQ(dialogs.shown()[0].text, S("该天的号表停诊记录是否已审核,确定停诊确认?"));
    EXPECT_EQ(dialogs.last().text, S("系统查找不到满足条件的信息!"));
    // Both tables get a confirmed record, the open one as well as the stopped one.
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM SF_YSCZXX WHERE QRBZ00 = 'Y'")).toInt(), 2);

    confirm.rbStatistics->setChecked(true);
    EXPECT_EQ(confirm.btnQuery->text(), S("统计"));
    confirm.btnQuery->click();
    ASSERT_EQ(confirm.statistics->rowCount(), 1);
    // One stopped table out of two gives 1 / 2, shown as 50%.
    EXPECT_EQ(confirm.statistics->index(0, 3).data().toString(), S("50%"));
}

} // namespace
} // namespace his::registration
