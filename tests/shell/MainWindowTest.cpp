#include "ShellFixture.h"
#include "shell/CashierWindow.h"
#include "shell/DemoData.h"
#include "shell/Globals.h"
#include "shell/Parameter.h"
#include "shell/TfrmMain.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>

using namespace his;
using namespace his::shell;

namespace {

class MainWindow : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        resetLoginValues();
        resetCashierWindowValues();
        gParameter.reset();
        gOperatorId = 7;
        gOperatorName = QStringLiteral("张敏");
        gDepartmentId = 101;
        gDepartmentName = QStringLiteral("门诊收费处");
        gHospitalShortName = QStringLiteral("岚舟一院");
        gTerminateRequested = false;
        db::SaveScope save(db());
        seedRequiredDictionaries(db());
        seedCommandModules(db());
        seedRightsGroup(db(), QStringLiteral("02"), {QStringLiteral("挂号(&V)")});
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '02')"));
        save.commit();
        answerResolutionWarning();
    }
    void TearDown() override
    {
        window.reset();
        gParameter.reset();
        ConnectedWorkstation::TearDown();
    }
    // The preparation warns about any screen but 800 by 600 (the offscreen one is 800 by 800).
    void answerResolutionWarning()
    {
        const QSize size = QGuiApplication::primaryScreen()->size();
        if (size != QSize(800, 600))
            dialogs.answer(ui::Answer::Ok);
    }
    TfrmMain& open()
    {
        gParameter = std::make_unique<Tparameter>(db(), gSystemCode);
        window = std::make_unique<TfrmMain>();
        window->show();
        return *window;
    }
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindow, TheMenuFollowsTheOperatorsModules)
{
    TfrmMain& w = open();
    EXPECT_FALSE(w.sessionFailed());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟一院--岚舟门诊收费管理台"));
    ASSERT_TRUE(w.action(QStringLiteral("Action_GH_GH00")));
    EXPECT_TRUE(w.action(QStringLiteral("Action_GH_GH00"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("Action_FY_SFDJ"))->isVisible());
    EXPECT_TRUE(w.topMenu(QStringLiteral("挂号(&V)"))->isEnabled());
    // Separators count as enabled entries, so the menu stays; a submenu of held-nothing goes.
    EXPECT_TRUE(w.topMenu(QStringLiteral("费用管理(&L)"))->isEnabled());
    QMenu* card = w.topMenu(QStringLiteral("就诊卡(&K)"));
    ASSERT_TRUE(card);
    bool sawSubmenu = false;
    for (QAction* entry : card->actions())
        if (entry->menu() && entry->menu()->title() == QStringLiteral("门诊就诊卡处理")) {
            sawSubmenu = true;
            EXPECT_FALSE(entry->isEnabled());
        }
    EXPECT_TRUE(sawSubmenu);
    EXPECT_EQ(w.keyHint()->text(), QStringLiteral("F2:挂号、"));
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("张敏"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("门诊收费处"));
}

TEST_F(MainWindow, OperatorZeroHoldsEveryModuleEvenFlaggedOnes)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("UPDATE XT_XTMK00 SET BZ0000 = '0' WHERE MKNBMC = 'Action_FY_SFDJ'"));
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (8, '01')"));
        save.commit();
    }
    EXPECT_TRUE(OperatorModules(db(), QStringLiteral("4"), 0).contains(QStringLiteral("Action_FY_SFDJ")));
    // Another operator never holds a flagged module, even when his group grants it.
    {
        db::SaveScope save(db());
        seedRightsGroup(db(), QStringLiteral("01"), {});
        save.commit();
    }
    EXPECT_FALSE(OperatorModules(db(), QStringLiteral("4"), 8).contains(QStringLiteral("Action_FY_SFDJ")));
    EXPECT_TRUE(OperatorModules(db(), QStringLiteral("4"), 8).contains(QStringLiteral("Action_FY_FYREG")));
    gOperatorId = 0;
    TfrmMain& w = open();
    EXPECT_TRUE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
}

TEST(MainMenu, RightNamesCutAtTheFirstParenthesisOrAmpersand)
{
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_GH_GH00(1)")), QStringLiteral("Action_GH_GH00"));
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_X&Y")), QStringLiteral("Action_X"));
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_Z")), QStringLiteral("Action_Z"));
}

TEST_F(MainWindow, MissingBookkeepingEndsTheProgramInTheErrorForm)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("DELETE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'TR_SF_SF_BRDB00_UPDATE'"));
        save.commit();
    }
    QString caption, text;
    dialogs.drive([&](QDialog& d) {
        caption = d.windowTitle();
        text = d.findChild<QPlainTextEdit*>(QStringLiteral("MemoMsg"))->toPlainText();
        return int(QDialog::Rejected);
    });
    TfrmMain& w = open();
    EXPECT_TRUE(w.sessionFailed());
    EXPECT_TRUE(gTerminateRequested);
    EXPECT_EQ(caption, QStringLiteral("数据库不完整"));
    EXPECT_EQ(text, QStringLiteral("您所用的数据库是非法的,本系统将自动关闭,请与系统管理员联系!"));
}

TEST_F(MainWindow, IncompleteDictionariesEndTheProgram)
{
    struct Case { const char* cleanup; const char* text; };
    const Case cases[] = {
        {"DELETE FROM BM_BRZFFS", "字典表bm_brzffs的数据不完整，请退出程序并与系统管理员联系！"},
        {"DELETE FROM BM_BRJFLB WHERE JFLBID = 4", "字典表BM_BRJFLB的数据不完整，请退出程序并与系统管理员联系！"},
    };
    for (const Case& c : cases) {
        {
            db::SaveScope save(db());
            db().exec(QString::fromLatin1(c.cleanup));
            save.commit();
        }
        gTerminateRequested = false;
        if (&c != cases)
            answerResolutionWarning();
        dialogs.answer(ui::Answer::Ok);
        TfrmMain& w = open();
        EXPECT_TRUE(w.sessionFailed()) << c.cleanup;
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("非法错误"));
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text));
        window.reset();
        db::SaveScope save(db());
        db().exec(QStringLiteral("DELETE FROM BM_BRZFFS"));
        db().exec(QStringLiteral("DELETE FROM BM_BRJFLB"));
        db().exec(QStringLiteral("DELETE FROM USER_TRIGGERS"));
        seedRequiredDictionaries(db());
        save.commit();
    }
}

TEST_F(MainWindow, ADepartmentOfAnotherHospitalIsRefusedWhenTheWorkstationSaysSo)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_YYIDPDDLKS', 'Y', '4')"));
        db().exec(QStringLiteral("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, FLAG00, YYID00) VALUES (101, '门诊收费处', '1', '100001')"));
        save.commit();
    }
    write(QStringLiteral("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\n[OTHER]\r\nYYID00=200002\r\n");
    dialogs.answer(ui::Answer::Ok);
    TfrmMain& w = open();
    EXPECT_TRUE(w.sessionFailed());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("对不起,您不能登陆该科室!"));
}

TEST_F(MainWindow, ExpiredGuaranteesAreClosedAtTheFirstShowing)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO SF_BRDB00 (BRDBID, DBJSRQ, SFYX00) VALUES (1, '20261213', 'Y'), (2, '20261214', 'Y')"));
        save.commit();
    }
    open();
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFYX00 FROM SF_BRDB00 WHERE BRDBID = 1")).toString(), "N");
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT SFYX00 FROM SF_BRDB00 WHERE BRDBID = 2")).toString(), "Y");
}

TEST_F(MainWindow, ARebuildAddsNoEntryTwice)
{
    TfrmMain& w = open();
    QMenu* help = w.topMenu(QStringLiteral("帮助(&H)"));
    ASSERT_TRUE(help);
    const int before = int(help->actions().size());
    w.BuildMainMenu();
    EXPECT_EQ(help->actions().size(), before);
}

} // namespace

namespace {

TEST_F(MainWindow, FunctionKeysOpenTheirCommandsOnlyWithTheRight)
{
    TfrmMain& w = open();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F2);   // registration: held
    QTest::keyClick(&w, Qt::Key_F5);   // fee handling: not held
    QStringList opened;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        opened << sub->widget()->objectName();
    ASSERT_EQ(opened.size(), 1) << opened.join(u',').toStdString();
    const CommandDef* registration = findCommand(QStringLiteral("Action_GH_GH00"));
    ASSERT_TRUE(registration);
    EXPECT_EQ(opened.first(), registration->windowClass.mid(1));
}

} // namespace

namespace {

TEST_F(MainWindow, PrintTemplatesAppearByTypeAndFollowTheirRight)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO T_TEMPTYPE (F_TYPEID, F_SYSID, F_TYPENAME) VALUES (1, '4', '日报模板')"));
        db().exec(QStringLiteral("INSERT INTO T_CTLTEMP (F_TEMPID, F_SYSID, F_TEMPTYPE) VALUES (12, '4', 1), (13, '4', 1)"));
        db().exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES "
                                 "('4', '4$12', 'REPORT', '收费日报', '1'), ('4', '4$13', 'REPORT', '退费日报', '1')"));
        db().exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('4', '02', '4$12')"));
        save.commit();
    }
    TfrmMain& w = open();
    QMenu* reports = w.topMenu(QStringLiteral("报表(&B)"));
    ASSERT_TRUE(reports);
    QMenu* type = nullptr;
    for (QAction* e : reports->actions())
        if (e->menu() && e->menu()->title() == QStringLiteral("日报模板"))
            type = e->menu();
    ASSERT_TRUE(type);
    QStringList enabled, disabled;
    for (QAction* e : type->actions())
        (e->isEnabled() ? enabled : disabled) << e->text();
    EXPECT_EQ(enabled, QStringList{QStringLiteral("收费日报")});
    EXPECT_EQ(disabled, QStringList{QStringLiteral("退费日报")});
    w.BuildMainMenu();
    EXPECT_EQ(type->actions().size(), 2);
}

} // namespace
