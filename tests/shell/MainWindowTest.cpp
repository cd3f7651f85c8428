/*
 * Runs the shell's main window against a seeded test database and checks which commands an
 * operator sees, what they open and what stays behind when windows close or the workstation
 * changes hands. A test writes its rows and commits them, queues the answers to the dialogs it
 * expects, and then calls open(), which shows the window and runs its session preparation. The
 * fixtures build on one another: the base one seeds operator 7 and his rights, the next adds menu
 * lookup by caption and exact control of rights, the last adds a second operator and a scripted
 * lock window. Operator, parameters and login state are globals, so they must be set before the
 * window is made.
 */
#include "ShellFixture.h"
#include "shell/ui/CashierWindow.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "shell/engine/RequiredRows.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "shell/engine/RequiredRows.h"
#include "shell/ui/LoginLog.h"
#include "widgets/ui/Messages.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmLogout.h"
#include "platform/db/StoredProc.h"
#include "session/Parameter.h"
#include "shell/ui/TfrmMain.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <QWidgetAction>
#include "widgets/ui/TfrmPlaceholder.h"
#include <functional>
#include <QTest>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// Operator 7 sits in department 101 and belongs to group 02, which is seeded with the registration
// menu alone. Tests use this to compare a held command (Action_GH_GH00) with one that is not held
// (Action_FY_SFDJ).
class MainWindow : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        // The base comes first because the statements below already use its database connection
        // and its dialog script.
        ConnectedWorkstation::SetUp();
        resetCashierWindowValues();
        session::gOperatorId = 7;
        session::gOperatorName = QStringLiteral("张敏");
        session::gDepartmentId = 101;
        session::gDepartmentName = QStringLiteral("门诊收费处");
        session::gHospitalShortName = QStringLiteral("岚舟一院");
        // A failed session preparation leaves this global true, so it is cleared for each test;
        // otherwise a check of it could see the result of an earlier one.
        gTerminateRequested = false;
        db::SaveScope save(db());
        seedRequiredDictionaries(db());
        seedCommandModules(db());
        seedRightsGroup(db(), QStringLiteral("02"), {QStringLiteral("挂号(&V)")});
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '02')"));
        save.commit();
        // This covers a single open(). A test that opens the window again, or calls
        // PrepareSession() itself, has to queue a further answer.
        answerResolutionWarning();
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture's connection still exists; the base is
        // torn down after it.
        window.reset();
        ConnectedWorkstation::TearDown();
    }
    // The preparation warns about a screen smaller than 800 by 600 (the offscreen one is 800 by 800).
    void answerResolutionWarning()
    {
        // The answer is queued only when the warning will really appear, so that none is left over
        // for a later dialog. At 800 by 800 nothing is queued; at 800 by 480 one Ok is.
        const QSize size = QGuiApplication::primaryScreen()->size();
        if ((size.width() < 800 || size.height() < 600))
            dialogs.answer(ui::Answer::Ok);
    }
    TfrmMain& open()
    {
        // The parameters are made anew at each call and before the window, so a test inserts its
        // XT_XTCS00 rows first and then calls open().
        session::gParameter = std::make_unique<session::Tparameter>(db(), session::gSystemCode);
        // The new window is constructed before the assignment destroys an old one. Tests that open
        // repeatedly therefore call window.reset() first, so that two main windows do not exist at
        // the same time.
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
    // A command without its right is both disabled and hidden; the two states are checked
    // separately because Qt keeps them separately.
    EXPECT_FALSE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("Action_FY_SFDJ"))->isVisible());
    EXPECT_TRUE(w.topMenu(QStringLiteral("挂号(&V)"))->isEnabled());
    // Separators count as enabled entries, so the menu stays; a submenu of held-nothing goes.
    EXPECT_TRUE(w.topMenu(QStringLiteral("费用管理(&L)"))->isEnabled());
    QMenu* card = w.topMenu(QStringLiteral("就诊卡(&K)"));
    ASSERT_TRUE(card);
    // Without this flag the loop would pass unnoticed if the submenu were renamed or missing,
    // since its check would then not run at all.
    bool sawSubmenu = false;
    for (QAction* entry : card->actions())
        if (entry->menu() && entry->menu()->title() == QStringLiteral("门诊就诊卡处理")) {
            sawSubmenu = true;
            EXPECT_FALSE(entry->isEnabled());
        }
    EXPECT_TRUE(sawSubmenu);
    // The hint names the keys of held commands: F2 is there and F5 is not. The separator follows
    // each name, so it also stands after a single one.
    EXPECT_EQ(w.keyHint()->text(), QStringLiteral("F2:挂号、"));
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("张敏"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("门诊收费处"));
    // A screen as large as 800 by 600 or larger is not asked to shrink.
    ASSERT_GE(QGuiApplication::primaryScreen()->size().width(), 800);
    for (const test::ShownDialog& d : dialogs.shown())
        EXPECT_NE(d.caption, QStringLiteral("分辨率设置不合适"));
}

TEST_F(MainWindow, WindowsReachTheOpenMainWindowThroughTheWindowHostAndStandAloneWithoutIt)
{
    EXPECT_EQ(widgets::mainWindowHost(), nullptr);
    TfrmMain& w = open();
    // The cast turns the window into its WindowHost base before the addresses are compared, as a
    // base subobject need not start at the address of the whole object.
    EXPECT_EQ(widgets::mainWindowHost(), static_cast<widgets::WindowHost*>(&w));
    EXPECT_EQ(widgets::mainWindowWidget(), &w);
    // The test does not delete this widget: once shown as a child it sits in an MDI subwindow,
    // which takes it along when the main window is destroyed.
    auto* child = new QWidget;
    widgets::showChildWindow(child);
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget(), child);

    window.reset();
    EXPECT_EQ(widgets::mainWindowHost(), nullptr);
    EXPECT_EQ(widgets::mainWindowWidget(), nullptr);
    // With no main window there is no frame to own the widget, so the test keeps ownership itself
    // and the widget becomes a top-level window.
    auto alone = std::make_unique<QWidget>();
    widgets::showChildWindow(alone.get());
    EXPECT_TRUE(alone->isVisible());
    EXPECT_TRUE(alone->isWindow());
}

TEST_F(MainWindow, OperatorZeroHoldsEveryModuleEvenFlaggedOnes)
{
    {
        db::SaveScope save(db());
        // BZ0000 '0' is the flag this test is about. Operator 0 must hold the module in spite of
        // it, while operator 8 must not.
        db().exec(QStringLiteral("UPDATE XT_XTMK00 SET BZ0000 = '0' WHERE MKNBMC = 'Action_FY_SFDJ'"));
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (8, '01')"));
        save.commit();
    }
    EXPECT_TRUE(OperatorModules(db(), QStringLiteral("4"), 0).contains(QStringLiteral("Action_FY_SFDJ")));
    // Another operator never holds a flagged module, even when his group grants it.
    {
        db::SaveScope save(db());
        // Group 01 is seeded without a list of menus, and operator 8 then holds Action_FY_FYREG
        // through it. That second check shows that the group's rights do reach him, so the absence
        // of Action_FY_SFDJ comes from the flag.
        seedRightsGroup(db(), QStringLiteral("01"), {});
        save.commit();
    }
    EXPECT_FALSE(OperatorModules(db(), QStringLiteral("4"), 8).contains(QStringLiteral("Action_FY_SFDJ")));
    EXPECT_TRUE(OperatorModules(db(), QStringLiteral("4"), 8).contains(QStringLiteral("Action_FY_FYREG")));
    // The operator must be switched before open(), because the entries are enabled for the
    // operator who is current when the menus are built.
    session::gOperatorId = 0;
    TfrmMain& w = open();
    EXPECT_TRUE(w.action(QStringLiteral("Action_FY_SFDJ"))->isEnabled());
}

TEST(MainMenu, RightNamesCutAtTheFirstParenthesisOrAmpersand)
{
    // The cut character goes together with all that follows it, and a name holding neither
    // character comes back whole.
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_GH_GH00(1)")), QStringLiteral("Action_GH_GH00"));
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_X&Y")), QStringLiteral("Action_X"));
    EXPECT_EQ(ActionRightName(QStringLiteral("Action_Z")), QStringLiteral("Action_Z"));
}

TEST_F(MainWindow, MissingBookkeepingEndsTheProgramInTheErrorForm)
{
    {
        db::SaveScope save(db());
        // USER_TRIGGERS is an ordinary table in the test database, so removing one row is enough
        // to make the trigger look absent.
        db().exec(QStringLiteral("DELETE FROM USER_TRIGGERS WHERE TRIGGER_NAME = 'TR_SF_SF_BRDB00_UPDATE'"));
        save.commit();
    }
    QString caption, text;
    // The script is registered before open() because the error form runs modally inside it.
    // Caption and text are copied out while the form is alive; the returned value becomes the
    // dialog's result and lets open() go on.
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
    // Each case damages one dictionary and names the message expected for it. The first empties a
    // table, the second removes one required row and leaves the others, so a check for an empty
    // table alone would not be enough.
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
        // Comparing addresses tells the first case from the later ones: the fixture has already
        // queued the resolution answer for the first window, and each further window needs its
        // own, ahead of the Ok for the error message.
        if (&c != cases)
            answerResolutionWarning();
        dialogs.answer(ui::Answer::Ok);
        TfrmMain& w = open();
        EXPECT_TRUE(w.sessionFailed()) << c.cleanup;
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("非法错误"));
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.text));
        window.reset();
        db::SaveScope save(db());
        // Both dictionaries and the trigger rows are emptied before seeding again, because a case
        // may have removed only some rows and the seeding would then add the remaining ones twice.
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
        // The check is switched on by the parameter 'Y'. The department row belongs to hospital
        // 100001 while Login.INI below names 200002, and this mismatch is what gets the login
        // refused.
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
        // The two guarantees end on consecutive days, which pins down the boundary: the first
        // counts as expired and is set to 'N', the one ending a day later stays 'Y'.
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
    // The count is taken after the first build, so a rebuild that appended its entries again
    // instead of reusing them would change it.
    const int before = int(help->actions().size());
    w.BuildMainMenu();
    EXPECT_EQ(help->actions().size(), before);
}

} // namespace

namespace {

TEST_F(MainWindow, FunctionKeysOpenTheirCommandsOnlyWithTheRight)
{
    TfrmMain& w = open();
    // Shortcuts are delivered only to the active window, so the main window is activated by hand
    // before the keys are sent.
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F2);   // registration: held
    QTest::keyClick(&w, Qt::Key_F5);   // fee handling: not held
    QStringList opened;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        opened << sub->widget()->objectName();
    // Exactly one window proves both halves: F2 opened its command and F5 did nothing. On failure
    // the names of the opened windows are printed.
    ASSERT_EQ(opened.size(), 1) << opened.join(u',').toStdString();
    const CommandDef* registration = findCommand(QStringLiteral("Action_GH_GH00"));
    ASSERT_TRUE(registration);
    // A window's object name is its class name without the leading T, so TfrmMZSF_BRGH00 gives
    // frmMZSF_BRGH00.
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
        // Both modules share the name REPORT, so they can be told apart only by code: '4$12'
        // belongs to template 12 and '4$13' to template 13. Group 02 is granted the first, hence
        // one enabled and one disabled entry under the same type.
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
    // The pointer taken before the rebuild is used again here, so the test relies on
    // BuildMainMenu() keeping the submenu object as well as not doubling its two entries.
    EXPECT_EQ(type->actions().size(), 2);
}

} // namespace

namespace {

// Menu entries as the operator sees them, and windows opened through them.
class MenuEntries : public MainWindow {
protected:
    // The operator (no. 7) holds exactly these actions, through group 09 alone.
    void holdOnly(const QStringList& actions)
    {
        // The operator's memberships are removed first, so that group 02 from the fixture grants
        // nothing more, and the old rights of group 09 go so that a second call replaces the
        // first. The rights are copied from XT_XTMK00 by name: a name that is not in that table
        // inserts no row and raises no error. An empty list leaves the operator in a group without
        // rights. Call this before open().
        db::SaveScope save(db());
        db().exec(QStringLiteral("DELETE FROM XT_YHZB00 WHERE YGBH00 = 7"));
        db().exec(QStringLiteral("DELETE FROM XT_ZBQX00 WHERE ZBDM00 = '09'"));
        for (const QString& name : actions)
            db().exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) "
                                     "SELECT XTDM00, '09', MKDM00 FROM XT_XTMK00 WHERE XTDM00 = '4' AND MKNBMC = :name"),
                      {{QStringLiteral("name"), name}});
        db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '09')"));
        save.commit();
    }
    // The text of an entry may carry its key behind a tab: "门诊病人挂号登记(广东)\tF3" gives
    // "门诊病人挂号登记(广东)".
    static QString caption(const QAction* a) { return a->text().section(u'\t', 0, 0); }
    // The entry at the end of a path of captions: top-level menu, submenus, entry.
    static QAction* entryAt(TfrmMain& w, const QStringList& path)
    {
        QMenu* menu = w.topMenu(path.first());
        // For a path of three captions, step 1 looks for the submenu and step 2, being the last,
        // for the entry itself. Submenus and separators cannot match as the final entry. A missing
        // step makes the menu null and ends the loop, and a path of one caption also yields null.
        // Hidden and disabled entries are found too, which the tests need in order to check them.
        for (qsizetype i = 1; menu && i < path.size(); ++i) {
            QMenu* next = nullptr;
            for (QAction* a : menu->actions()) {
                if (i + 1 == path.size() && !a->menu() && !a->isSeparator() && caption(a) == path[i])
                    return a;
                if (a->menu() && a->menu()->title() == path[i])
                    next = a->menu();
            }
            menu = next;
        }
        return nullptr;
    }
    // Every entry of the menus and the tool bar, submenus walked.
    static QList<QAction*> allEntries(TfrmMain& w)
    {
        QList<QAction*> entries;
        // The walker is a std::function because a plain lambda cannot call itself by name.
        // Submenus are entered but not listed themselves, so the result holds the leaves, and an
        // action that stands in both a menu and the tool bar appears twice.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions())
                a->menu() ? walk(a->menu()) : void(entries << a);
        };
        for (QMenu* top : w.topMenus())
            walk(top);
        entries << w.toolBar()->actions();
        return entries;
    }
    static QStringList children(TfrmMain& w)
    {
        QStringList names;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            names << (sub->widget() ? sub->widget()->objectName() : QStringLiteral("<empty frame>"));
        return names;
    }
    // Lets the windows that closed themselves go, with whatever they take along.
    static void settle()
    {
        // Deferred deletions are sent explicitly, since processEvents() alone does not deliver
        // them in every case. Several rounds are made because deleting one window can post the
        // deletion of another.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    static void press(TfrmMain& w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key(key), modifiers);
    }
};

TEST_F(MenuEntries, F3IsTheHealthCardEntrysKeyAndTheProvincialRegistrationTakesItFromItsEntryOnly)
{
    struct Case {
        QStringList held;
        QStringList opened;
    };
    const QString card = QStringLiteral("Action_BR_XMJKKDJ");
    const QString provincial = QStringLiteral("Action_GH_GHGZ");
    // Of the four combinations of the two rights, F3 opens the health card window whenever that
    // right is held and opens nothing otherwise, even if the provincial registration is held.
    const Case cases[] = {
        {{card}, {"frmMZSF_BuyCardInfo_XMJKK"}},
        {{provincial}, {}},
        {{card, provincial}, {"frmMZSF_BuyCardInfo_XMJKK"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held.join(u'+').toStdString());
        // The rights are rewritten before the window is replaced, so each case gets menus built
        // from its own rows.
        holdOnly(c.held);
        if (window)
            answerResolutionWarning();   // the first is answered by the fixture
        window.reset();
        TfrmMain& w = open();
        press(w, Qt::Key_F3);
        EXPECT_EQ(children(w), c.opened);
        // The provincial registration still runs from its entry, which shows the key.
        QAction* entry = entryAt(w, {QStringLiteral("挂号(&V)"), QStringLiteral("门诊病人挂号登记(广东)")});
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->text().endsWith(QStringLiteral("\tF3")));
        // This entry is triggered after the key press, so with both rights held the card window is
        // already open; the check therefore asks only whether the registration window is among the
        // children.
        if (c.held.contains(provincial)) {
            entry->trigger();
            EXPECT_TRUE(children(w).contains(QStringLiteral("frmMZSF_BRGH00")));
        }
    }
}

TEST_F(MenuEntries, EveryVisibleEntryIsBoundToAHeldRightAndTheDesignsHiddenEntriesStayHidden)
{
    // These captions may be shown without a bound right. A visible entry without an object name
    // that is not listed here fails the test, so a new unbound command has to be added
    // deliberately.
    const QStringList unbound = {QStringLiteral("报表纸张设置"), QStringLiteral("门诊票据作废操作查询"),
                                 QStringLiteral("门诊医师工作量统计(芸二)"), QStringLiteral("平    铺"),
                                 QStringLiteral("重    叠"), QStringLiteral("关闭所有窗口"), QStringLiteral("计算器"),
                                 QStringLiteral("医保接口日志"), QStringLiteral("帮助内容"), QStringLiteral("关于门诊收费..."),
                                 QStringLiteral("消息查询"), QStringLiteral("系统换肤")};
    const QStringList dictionaries = {QStringLiteral("票据类别字典表"), QStringLiteral("交费类别字典表"),
                                      QStringLiteral("支付方式字典表")};
    struct Case {
        int op;
        QStringList held;
    };
    const Case cases[] = {
        {7, {QStringLiteral("Action_GH_GH00"), QStringLiteral("Action_ZD_BRFBGL"), QStringLiteral("Action_FY_FYREG")}},
        {7, {}},
        {0, {}},   // operator 0 holds every module
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(c.op).arg(c.held.join(u'+')).toStdString());
        holdOnly(c.held);
        // holdOnly() writes rights for operator 7, so only the global changes for operator 0, who
        // needs no group.
        session::gOperatorId = c.op;
        if (window)
            answerResolutionWarning();   // the first is answered by the fixture
        window.reset();
        TfrmMain& w = open();
        const QStringList modules = OperatorModules(db(), QStringLiteral("4"), c.op);
        for (int run = 0; run < 2; ++run) {   // the first showing, then a rebuild as after a re-login
            int visible = 0;
            for (QAction* a : allEntries(w)) {
                // Separators, hidden entries and widgets embedded in the tool bar are no commands
                // of the operator, so they are left out of the count and the check.
                if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction*>(a))
                    continue;
                ++visible;
                // An action's object name is the name of its right; an empty one marks a command
                // bound to none.
                if (a->objectName().isEmpty())
                    EXPECT_TRUE(unbound.contains(caption(a))) << caption(a).toStdString() << " is bound to no right";
                else
                    EXPECT_TRUE(a->isEnabled() && modules.contains(a->objectName(), Qt::CaseInsensitive))
                        << a->objectName().toStdString() << " is shown without its right";
            }
            EXPECT_GT(visible, 0);
            for (const QString& d : dictionaries) {
                QAction* entry = entryAt(w, {QStringLiteral("综合(&F)"), QStringLiteral("系统初始化设置"), d});
                ASSERT_TRUE(entry) << d.toStdString();
                EXPECT_FALSE(entry->isVisible()) << d.toStdString();
                EXPECT_FALSE(entry->isEnabled()) << d.toStdString();
            }
            // PrepareSession() gives the resolution warning again, so its answer is queued in each
            // run before the call.
            answerResolutionWarning();
            w.BuildMainMenu();
            w.PrepareSession();
        }
        // This entry stands in the same submenu as the three hidden dictionaries. Its being
        // visible shows that they are hidden one by one and not because the whole submenu is gone.
        if (c.op == 0) {
            EXPECT_TRUE(entryAt(w, {QStringLiteral("综合(&F)"), QStringLiteral("系统初始化设置"), QStringLiteral("病人费别字典表")})->isVisible());
        }
    }
}

TEST_F(MenuEntries, AnActionListedInTwoMenusKeepsItsRightOnBothEntries)
{
    struct Copy {
        const char* action;
        QStringList first;
        QStringList second;
        const char* opens;
    };
    // Both copies of a command share one action name, so a lookup by name could not tell them
    // apart; the entries are found by their menu paths instead.
    const Copy copies[] = {
        {"Action_BB_BJBRFYHZ", {"统计(&T)", "门诊工作量统计", "门诊保健费用汇总日报表"},
         {"报表(&B)", "公费、特约单位报表", "门诊保健费用汇总日报表"}, "FrmMZSF_BJBRFYHZBB"},
        {"Action_SF_YBBRYBB", {"统计(&T)", "医疗费用报表(蔚汀医院)"}, {"报表(&B)", "医疗费用报表(蔚汀医院)"}, "FrmMZSF_YBBRYBB"},
    };
    for (bool held : {true, false}) {
        // A right of each menu keeps both menus shown for an operator without the two actions.
        QStringList rights = {QStringLiteral("Action_TJ_YSGZLTJ"), QStringLiteral("Action_BB_MZSRBB")};
        if (held)
            rights << QStringLiteral("Action_BB_BJBRFYHZ") << QStringLiteral("Action_SF_YBBRYBB");
        holdOnly(rights);
        if (window)
            answerResolutionWarning();   // the first is answered by the fixture
        window.reset();
        TfrmMain& w = open();
        for (const Copy& c : copies) {
            for (int copy = 0; copy < 2; ++copy) {
                const QStringList& path = copy == 0 ? c.first : c.second;
                SCOPED_TRACE((path.join(u'>') + (held ? " held" : " not held")).toStdString());
                QAction* entry = entryAt(w, path);
                ASSERT_TRUE(entry);
                EXPECT_EQ(entry->isEnabled(), held);
                EXPECT_EQ(entry->isVisible(), held);
                if (!held)
                    continue;
                entry->trigger();
                // A second window of a class carries a numbered name of its own.
                const QRegularExpression sameClass(QStringLiteral("^") + QString::fromLatin1(c.opens) + QStringLiteral("(_\\d+)?$"));
                EXPECT_EQ(children(w).filter(sameClass).size(), copy + 1);
            }
        }
    }
}

TEST_F(MenuEntries, TheIntegratedReportEntryBringsTheOpenReportCentreForward)
{
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO BB_MBLX00 (MBLX00, MBMC00) VALUES ('1', '日报')"));
        db().exec(QStringLiteral("INSERT INTO BB_FR3BB0 (BBID00, BBNAME, ZT0000, MBLX00) VALUES ('31', '收入日报', '0', '1')"));
        db().exec(QStringLiteral("INSERT INTO XT_XTMK00 (XTDM00, MKDM00, MKNBMC, MKWBMC, BZ0000) VALUES ('0', '0@31', 'R31', '收入日报', '1')"));
        db().exec(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', '02', '0@31')"));
        save.commit();
    }
    TfrmMain& w = open();
    QAction* entry = entryAt(w, {QStringLiteral("报表(&B)"), QStringLiteral("集成报表")});
    ASSERT_TRUE(entry);
    entry->trigger();
    ASSERT_EQ(children(w), QStringList{QStringLiteral("FrmBB_FORM")});
    QMdiSubWindow* centre = w.mdiArea()->subWindowList().first();
    const CommandDef* registration = findCommand(QStringLiteral("Action_GH_GH00"));
    w.action(registration->action)->trigger();   // another window comes to the front
    // Confirms that the report centre really went to the back; if it were still active, the last
    // check would prove nothing.
    ASSERT_NE(w.mdiArea()->activeSubWindow(), centre);
    entry->trigger();
    EXPECT_EQ(children(w).count(QStringLiteral("FrmBB_FORM")), 1);
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), centre);
}

TEST_F(MenuEntries, TheMainWindowOpensMaximised)
{
    TfrmMain& w = open();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

// A window built by this test: closes itself as a business window's own exit button does.
class SelfClosing : public QWidget, public CommandWindow {
public:
    explicit SelfClosing(QWidget* parent) : QWidget(parent) {}
    bool applySetup(const SetupCall&) override { return true; }
};

TEST_F(MenuEntries, AChildWindowThatClosesItselfLeavesNoFrameBehind)
{
    // One command class is replaced by a plain widget, so the loop also covers a window that is
    // not a dialog. The registration outlasts the window and is taken back at the end.
    registerWindowClass(QStringLiteral("TfrmMZSF_FYJS00"), [](QWidget* p) { return new SelfClosing(p); });
    session::gOperatorId = 0;
    {
        db::SaveScope save(db());
        // The ordinary correction and refund windows as children, the card window of the region.
        db().exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('SF_MZFYGZTFCL', 'N', '4'), "
                                 "('SF_FPLXBZ0', '2', '4')"));
        save.commit();
    }
    TfrmMain& w = open();
    int closed = 0;
    for (const CommandDef& c : commandTable()) {
        // With SF_MZFYGZTFCL "N" the correction and refund open their windows as children.
        const bool childByParameter = c.action == QStringLiteral("Action_FY_TF") || c.action == QStringLiteral("Action_FY_TK");
        // Only these two commands are read through their choice, which must therefore be set for
        // them; the others use their own way of opening.
        const OpenHow how = childByParameter ? c.choice->how : c.how;
        if (c.menuPath.isEmpty() || c.hiddenAtStart || c.handler != Handler::Open ||
            (how != OpenHow::Child && how != OpenHow::One && how != OpenHow::ByName))
            continue;
        SCOPED_TRACE(c.caption.toStdString());
        // A command without an action name cannot be looked up by name, so it is reached by its
        // menu path with the caption added as the last step.
        QAction* entry = c.action.isEmpty() ? entryAt(w, QStringList(c.menuPath) << c.caption) : w.action(c.action);
        ASSERT_TRUE(entry);
        entry->trigger();
        // One subwindow at this point also means that the window of the previous command is gone,
        // frame included.
        ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1) << children(w).join(u',').toStdString();
        QWidget* child = w.mdiArea()->subWindowList().first()->widget();
        ASSERT_TRUE(child);
        if (qobject_cast<QDialog*>(child))
            QTest::keyClick(child, Qt::Key_Escape);   // a placeholder leaves by Esc
        else
            child->close();
        settle();
        EXPECT_EQ(children(w), QStringList{}) << "a frame stays behind";
        ++closed;
    }
    unregisterWindowClass(QStringLiteral("TfrmMZSF_FYJS00"));
    // A floor on the number of commands tried, so that a filter that skips too much does not let
    // the test pass with little checked.
    EXPECT_GT(closed, 150);
}

TEST_F(MenuEntries, TheSchemeWindowsOfTheMenuOpenAsPlaceholdersLikeOtherUnbuiltWindows)
{
    session::gOperatorId = 0;
    TfrmMain& w = open();
    struct Scheme {
        const char* action;
        const char* className;
        bool modal;
        QStringList setup;
    };
    // The action strings are lookup keys and must match letter for letter. The setup entries have
    // the form "call:argument" and are compared in order, so SetMode has to come before
    // SetInsuranceMode.
    const Scheme schemes[] = {
        {"Aciton_FY_SFDJ_gdyb", "TfrmMZSF_FYXX00_Search_gdyb", true, {"SetMode:收费登记"}},
        {"Aciton_FY_GDYBMT", "TfrmMZSF_FYXX00_Search_gdmt", false, {"SetMode:收费登记"}},
        {"Action_FY_PYYBMT", "TfrmMZSF_FYXX00_Search_pymt", false, {"SetMode:收费登记", "SetInsuranceMode:番禺放化疗检查"}},
        {"Action_FY_PYMT", "TfrmMZSF_FYXX00_Search_pymt", false, {"SetMode:收费登记", "SetInsuranceMode:番禺门特"}},
        {"Action_FY_PYJMMT", "TfrmMZSF_FYXX00_Search_pyjmmt", false, {"SetMode:收费登记"}},
        {"Action_FY_GTYBMM", "TfrmMZSF_FYXX00_Search_gtmt", false, {"SetMode:收费登记", "SetInsuranceMode:广铁门慢"}},
        {"Action_FY_GTYBMT", "TfrmMZSF_FYXX00_Search_gtmt", false, {"SetMode:收费登记", "SetInsuranceMode:广铁门特"}},
    };
    for (const Scheme& s : schemes) {
        SCOPED_TRACE(s.action);
        QAction* entry = w.action(QString::fromLatin1(s.action));
        ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled());
        QString shownClass;
        QStringList shownSetup;
        QString text;
        // The values are copied while the window is alive, as it is gone when they are compared. A
        // failed ASSERT leaves only this lambda, after which the variables stay empty and the
        // comparisons below fail as well.
        auto look = [&](QWidget& window) {
            auto* p = qobject_cast<widgets::TfrmPlaceholder*>(&window);
            ASSERT_TRUE(p);
            shownClass = p->className();
            shownSetup = p->setupCalls();
            text = p->lblMessage->text();
        };
        if (s.modal) {
            // For a modal window trigger() does not return until the dialog has closed, so the
            // inspection has to run inside the dialog script.
            dialogs.drive([&](QDialog& d) {
                look(d);
                return int(QDialog::Rejected);
            });
            entry->trigger();
        } else {
            // A modeless window is not handed back by trigger(), so it is found as the visible
            // top-level widget that was not there before.
            const QWidgetList windows = QApplication::topLevelWidgets();
            const QSet<QWidget*> before(windows.begin(), windows.end());
            entry->trigger();
            QWidget* opened = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!before.contains(t) && t->isVisible())
                    opened = t;
            ASSERT_TRUE(opened);
            look(*opened);
            EXPECT_FALSE(opened->isModal());
            opened->close();
            settle();
        }
        EXPECT_EQ(shownClass, QString::fromLatin1(s.className));
        EXPECT_EQ(shownSetup, s.setup);
        EXPECT_TRUE(text.contains(QStringLiteral("对不起,该功能尚未实现!")));
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    }
}

} // namespace

namespace {

// A business window with a close check: with unsaved work it asks before it goes.
class UnsavedWork : public QWidget, public ChildCloseCheck, public CommandWindow {
public:
    explicit UnsavedWork(QWidget* parent) : QWidget(parent) {}
    bool applySetup(const SetupCall&) override { return true; }
    bool FormCloseQuery() override
    {
        // True lets the window close. A clean window answers true without asking; a dirty one
        // closes only when the question is answered with yes.
        return !dirty || AskYesNo(QStringLiteral("确定放弃对病人进行费用登记吗?"), QStringLiteral("退出确认"));
    }
    bool dirty = false;
};

// A1001 (no. 7, "pw", department 101) and B2002 (no. 8, "pb", department 102) both hold the
// registration and system menus; the workstation can change hands at the lock window.
class OperatorChange : public MenuEntries {
protected:
    void SetUp() override
    {
        MenuEntries::SetUp();
        resetLoginLogValues();
        {
            db::SaveScope save(db());
            // Group 04 brings the system menu and group 02 the registration menu, and both
            // operators are put into both groups, so the commands used here remain available after
            // a change of operator.
            seedRightsGroup(db(), QStringLiteral("04"), {QStringLiteral("系统维护(&U)")});
            test::seedTwoDesks(db());
            db().exec(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (7, '04'), (8, '02'), (8, '04')"));
            save.commit();
        }
        gLoginSucceeded = true;
        session::gLoginType = QStringLiteral("0");
        session::gErrorDisplayMode = QStringLiteral("0");
        session::gSystemCode = QStringLiteral("4");
        session::gOperatorBadgeNo = QStringLiteral("A1001");
        session::gWorkstationName = QStringLiteral("SFC-01");
        // Writing the login log shows a message box when the site function is absent, so the
        // answer must be queued before the call.
        expectSiteFunctionBox();
        ASSERT_TRUE(WriteLoginLog());
        // From here on F2 opens the test's own window with the close check in place of the
        // ordinary registration window.
        registerWindowClass(QStringLiteral("TfrmMZSF_BRGH00"), [](QWidget* p) { return new UnsavedWork(p); });
    }
    void TearDown() override
    {
        unregisterWindowClass(QStringLiteral("TfrmMZSF_BRGH00"));
        // The window is destroyed before the login values are reset and before the base fixture
        // closes down.
        window.reset();
        gLoginSucceeded = false;
        resetLoginLogValues();
        MenuEntries::TearDown();
    }
    void expectSiteFunctionBox()
    {
        if (!db::findProcedure(QStringLiteral("SF_SF_GETYYID00")))
            dialogs.answer(ui::Answer::Ok);
    }
    // Ctrl+F1, then at the lock window "注销(&X)" and another operator's login by keys.
    void handOver(TfrmMain& w, const QString& badge, const QString& password)
    {
        // This only registers the script; it runs when the caller presses Ctrl+F1. Badge and
        // password are captured by value because the arguments may be gone by then. The reference
        // cast throws if some other dialog turns up first. Events are processed after each Return
        // so that the login has handled one field before the next is used.
        dialogs.drive([badge, password](QDialog& d) {
            auto& lock = dynamic_cast<TfrmLogout&>(d);
            lock.show();
            lock.btnZX->click();
            lock.edtUser->setText(badge);
            QTest::keyClick(lock.edtUser, Qt::Key_Return);
            QCoreApplication::processEvents();
            lock.edtPasswd->setText(password);
            QTest::keyClick(lock.edtPasswd, Qt::Key_Return);
            QCoreApplication::processEvents();
            return lock.result();
        });
        // The new login writes its log entry too, so its box is answered right after the lock
        // window. Callers queue their own answers after handOver(), in the order in which the
        // dialogs will appear.
        expectSiteFunctionBox();
    }
    int questions() const
    {
        // Counts over all dialogs shown since the test began, so the expected number grows from 1
        // to 2 across the two changes.
        return int(std::count_if(dialogs.shown().begin(), dialogs.shown().end(), [](const test::ShownDialog& d) {
            return d.text == QStringLiteral("确定放弃对病人进行费用登记吗?");
        }));
    }
};

TEST_F(OperatorChange, WindowsWithUnsavedWorkAskBeforeTheyCloseForTheNextOperator)
{
    TfrmMain& w = open();
    press(w, Qt::Key_F2);   // the registration window, then a second one with nothing entered
    w.action(QStringLiteral("Action_GH_TSGHDJ"))->trigger();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 2);
    // The subwindows are listed in order of creation, so the first is the one opened by F2.
    auto* work = dynamic_cast<UnsavedWork*>(w.mdiArea()->subWindowList().first()->widget());
    ASSERT_TRUE(work);
    work->dirty = true;

    // B takes the workstation and keeps the unsaved window; the empty one closes unasked.
    handOver(w, QStringLiteral("b2002"), QStringLiteral("pb"));
    dialogs.answer(ui::Answer::No);
    answerResolutionWarning();
    press(w, Qt::Key_F1, Qt::ControlModifier);
    settle();
    EXPECT_EQ(session::gOperatorId, 8);
    EXPECT_EQ(questions(), 1);
    // The question comes last but for the resolution warning of a small screen.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const size_t fromEnd = screen.width() < 800 || screen.height() < 600 ? 2 : 1;
    EXPECT_EQ(dialogs.shown()[dialogs.shown().size() - fromEnd].caption, QStringLiteral("退出确认"));
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget(), work);

    // A takes it back and lets the work go.
    handOver(w, QStringLiteral("a1001"), QStringLiteral("pw"));
    // The window kept before is still dirty, so it asks a second time; with yes it is closed and
    // deleted, and the work pointer must not be used after this change.
    dialogs.answer(ui::Answer::Yes);
    answerResolutionWarning();
    press(w, Qt::Key_F1, Qt::ControlModifier);
    settle();
    EXPECT_EQ(session::gOperatorId, 7);
    EXPECT_EQ(questions(), 2);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

} // namespace
