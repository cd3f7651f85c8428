/*
 * Checks the command table row by row, then runs its rows through runCommand with a fake main
 * window. The runner picks or creates the window for a row, falling back to a placeholder where no
 * class is registered, passes on the set-up calls and then shows it through the host, on its own
 * or as a modal dialog. The fake host, card reader and built window write to one shared event
 * list, so the order of display reset, closing, creation, set-up and showing can be compared as
 * one sequence. The fixture installs the reader and the parameter source globally and takes them
 * out again afterwards.
 */
#include "support/Fixtures.h"
#include "shell/engine/Commands.h"
#include "session/LoginValues.h"
#include "session/StaffCard.h"
#include "widgets/ui/TfrmPlaceholder.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>

using namespace his;
using namespace his::shell;

namespace {

// The main window as the runner sees it: keeps the children it was given and logs what it did.
class FakeHost : public ChildHost {
public:
    // Keeps a reference, so the list has to outlive the host.
    explicit FakeHost(QStringList& events) : m_events(events) {}

    // A hidden window counts as closed: with delete-on-close the object can live on for a while
    // after close(), and it must not be brought forward again. Windows already deleted have turned
    // into null pointers and are skipped.
    QWidget* findChildWindow(const QString& componentName) override
    {
        for (const QPointer<QWidget>& c : children)
            if (c && !c->isHidden() && c->objectName().compare(componentName, Qt::CaseInsensitive) == 0)
                return c;
        return nullptr;
    }
    // Logs before showing, so the entry stands in front of anything the window itself might log
    // while it appears. Entries are not taken out again; the vector counts the windows handed
    // over.
    void showChild(QWidget* window) override
    {
        m_events << QStringLiteral("show ") + window->objectName();
        children.push_back(window);
        window->show();
    }
    // Only notes the request; a test reads from the log that the open window was used again.
    void bringForward(QWidget* window) override { m_events << QStringLiteral("forward ") + window->objectName(); }
    QWidget* hostWidget() override { return &main; }
    // Keeps the address of the row, so a test can check that the very row of the table arrived and
    // not a copy.
    void runSpecial(const CommandDef& command) override { specials.push_back(&command); }
    // Logs first and then lets the base class close the window for real, since later lookups
    // depend on it being hidden or gone.
    void closeChild(QWidget* window) override
    {
        m_events << QStringLiteral("close ") + window->objectName();
        ChildHost::closeChild(window);
    }

    // Handed out as the host widget; a widget deletes its children, so windows parented to it end
    // with the host at the latest.
    QWidget main;
    std::vector<QPointer<QWidget>> children;
    std::vector<const CommandDef*> specials;

private:
    QStringList& m_events;
};

// Stands in for the card hardware: no card is ever read, and what is sent to the customer display
// goes into the event list.
class RecordingReader : public session::StaffCardReader {
public:
    explicit RecordingReader(QStringList& events) : m_events(events) {}
    void PrepareCardReaders() override {}
    bool ReadValidIcCard(const QString&, QString&, int&, QString&, QString&) override { return false; }
    void SendVoiceShow(const QString& act, const QString& text) override
    {
        // Act "2" with a single blank as text gives "display 2| |", the entry the tests look for
        // as the display reset.
        m_events << QStringLiteral("display %1|%2|").arg(act, text);
    }

private:
    QStringList& m_events;
};

// A built window: logs each set-up call it takes.
class FakeWindow : public QWidget, public CommandWindow {
public:
    FakeWindow(QWidget* parent, QStringList* log, QStringList refused = {})
        : QWidget(parent), m_log(log), m_refused(std::move(refused))
    {
    }
    bool applySetup(const SetupCall& call) override
    {
        // A refused call returns false and leaves no log entry, which is how a window says that it
        // does not know the call.
        if (m_refused.contains(call.name))
            return false;
        *m_log << QStringLiteral("call ") + call.name + QLatin1Char(':') + call.argument;
        return true;
    }

private:
    QStringList* m_log;
    QStringList m_refused;
};

// Throws on an unknown name, so a misspelt action fails with its name in the message and not
// through a null pointer.
const CommandDef& command(const char* action)
{
    const CommandDef* c = findCommand(QString::fromUtf8(action));
    if (!c)
        throw std::runtime_error(std::string("no command ") + action);
    return *c;
}

// Looks up by caption, because some menu entries have no action name. Rows outside the menus are
// passed over, and the first match wins.
const CommandDef& entry(const char* caption)
{
    for (const CommandDef& c : commandTable())
        if (c.caption == QString::fromUtf8(caption) && !c.menuPath.isEmpty())
            return c;
    throw std::runtime_error(std::string("no entry ") + caption);
}

// Gives null for a real window class and for a null pointer alike, so one check against null
// covers both "nothing opened" and "not a placeholder".
widgets::TfrmPlaceholder* placeholder(QWidget* w) { return qobject_cast<widgets::TfrmPlaceholder*>(w); }

class Commands : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The list of classes that may be opened by name is shared by the whole process, so it is
        // emptied before and after a test.
        clearOpenByNameClasses();
        session::setStaffCardReader(std::make_shared<RecordingReader>(events));
        // The lambda refers to this fixture, and the reader above to its event list. Both are
        // unset in TearDown, before the fixture goes away. A parameter missing from the map yields
        // the caller's default.
        setCommandParameterSource([this](const QString& name, const QString& defaultValue) {
            const auto it = params.find(name);
            return it == params.end() ? defaultValue : it->second;
        });
    }
    void TearDown() override
    {
        for (const QString& c : registered)
            unregisterWindowClass(c);
        clearOpenByNameClasses();
        setCommandParameterSource(nullptr);
        session::setStaffCardReader(nullptr);
        AppTest::TearDown();
    }
    // Notes the name so that TearDown can unregister the class; a class registered past this
    // helper would replace the placeholder in later tests.
    void registerClass(const QString& className, WindowFactory factory)
    {
        registerWindowClass(className, std::move(factory));
        registered << className;
    }
    // Answers the next modal run with `result`, keeping what the window showed.
    void onModal(int result, QString* name = nullptr, QStringList* setup = nullptr, QString* title = nullptr)
    {
        // The window is gone once the modal run is over, so its details are copied out while it
        // runs. The pointers themselves are captured by value and must still be valid then. A
        // window that is not a placeholder leaves setup untouched.
        dialogs.drive([=](QDialog& d) {
            if (name)
                *name = d.objectName();
            if (setup && placeholder(&d))
                *setup = placeholder(&d)->setupCalls();
            if (title)
                *title = d.windowTitle();
            return result;
        });
    }

    QStringList events;
    std::map<QString, QString> params;
    QStringList registered;
    // Declared after events because members are built in order and the host takes a reference to
    // that list.
    FakeHost host{events};
};

// ---- the table ----

TEST_F(Commands, TableHas281ActionsWithUniqueNamesIncludingTheIrregularOnes)
{
    QSet<QString> names;
    // Equal counts in both sets show that no two actions differ merely in upper and lower case,
    // since such a pair would shrink this set alone.
    QSet<QString> namesWithoutCase;
    QMap<QString, int> rowsOf;
    for (const CommandDef& c : commandTable()) {
        if (c.action.isEmpty())
            continue;
        names.insert(c.action);
        namesWithoutCase.insert(c.action.toLower());
        ++rowsOf[c.action];
    }
    EXPECT_EQ(names.size(), 281);
    EXPECT_EQ(namesWithoutCase.size(), 281) << "rights compare names without case";
    // The map hands out its keys in sorted order, so the expected names have to be sorted too.
    QStringList twice;
    for (auto it = rowsOf.begin(); it != rowsOf.end(); ++it)
        if (it.value() > 1)
            twice << it.key();
    EXPECT_EQ(twice, (QStringList{"Action_BB_BJBRFYHZ", "Action_SF_YBBRYBB"}));

    // These spellings are the real keys of their rows; tidying one up in the table would break
    // lookups by that name.
    for (const char* irregular : {"Aciton_FY_SFDJ_gdyb", "Aciton_FY_GDYBMT", "Aciton_FY_TSTK", "Act_FY_YJXMCX",
                                  "act_CX_XTCZRZ", "Action_br_fb01", "Action_yf_cfhj", "Action_tj_ysyxghtj"}) {
        const CommandDef* c = findCommand(QString::fromUtf8(irregular));
        ASSERT_NE(c, nullptr) << irregular;
        EXPECT_EQ(c->action, QString::fromUtf8(irregular));
    }
    // The lookup ignores case but returns the row with the table's own spelling.
    EXPECT_EQ(findCommand("action_gh_gh00")->action, "Action_GH_GH00");
    EXPECT_EQ(findCommand("Action_XT_nosuch"), nullptr);
}

TEST_F(Commands, MenusStandInTheirOrderEachInOneRun)
{
    const QStringList expected = {"系统维护(&U)", "就诊卡(&K)", "预交金(&M)", "挂号(&V)", "费用管理(&L)", "综合(&F)",
                                  "查询(&C)", "统计(&T)", "报表(&B)", "窗口(&W)", "帮助(&H)"};
    EXPECT_EQ(topLevelMenus(), expected);

    // A menu whose rows were split by another menu would appear here twice, and the comparison
    // with the expected order would fail.
    QStringList runs;           // top-level menus in row order, one per run of rows
    QMap<QString, int> entries;
    QStringList submenuRuns;    // each submenu once: its rows stand together
    bool menuless = false;
    for (const CommandDef& c : commandTable()) {
        if (c.menuPath.isEmpty()) {
            menuless = true;
            // A row outside the menus can be reached by its action name alone, so it must have
            // one.
            EXPECT_FALSE(c.action.isEmpty());
            continue;
        }
        EXPECT_FALSE(menuless) << "a menu entry after the actions no menu carries: " << c.caption.toStdString();
        if (runs.isEmpty() || runs.last() != c.menuPath.first())
            runs << c.menuPath.first();
        ++entries[c.menuPath.first()];
        // The whole path is the key, so submenus with the same title under different menus stay
        // apart.
        const QString sub = c.menuPath.join(QStringLiteral("›"));
        if (c.menuPath.size() > 1 && (submenuRuns.isEmpty() || submenuRuns.last() != sub)) {
            EXPECT_FALSE(submenuRuns.contains(sub)) << sub.toStdString();
            submenuRuns << sub;
        }
    }
    EXPECT_EQ(runs, expected);
    // In step with the expected menus by index: 14 entries for the first, 4 for the last, 280
    // together.
    const int counts[] = {14, 20, 9, 13, 37, 42, 29, 61, 48, 3, 4};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(entries.value(expected[i]), counts[i]) << expected[i].toStdString();
    EXPECT_EQ(submenuRuns.size(), 17);
}

TEST_F(Commands, KeysStandOnTheirEntriesAndTheFirstEntryInMenuOrderTakesF3)
{
    struct Key {
        const char* key;
        const char* caption;
        const char* action;
        bool own;
    };
    // F3 stands on two rows on purpose; the checks after the loop settle which comes first.
    const Key keys[] = {
        {"F2", "门诊病人挂号登记", "Action_GH_GH00", false},
        {"F3", "厦门健康卡登记", "Action_BR_XMJKKDJ", true},
        {"F3", "门诊病人挂号登记(广东)", "Action_GH_GHGZ", false},
        {"F4", "门诊病人费用结算", "Action_FY_FYREG", false},
        {"F5", "门诊病人费用处理", "Action_FY_SFDJ", false},
        {"F6", "病人基本信息修改", "Action_BR_editbr", true},
        {"F7", "门诊费用退款处理", "Action_FY_TK", true},
        {"F8", "门诊病人处方划价", "Action_yf_cfhj", false},
        {"F9", "门诊预交金收款处理", "Action_BR_YYJ_GET", false},
        {"F10", "门诊病人建卡登记", "Action_BR_dj0000", false},
        {"F11", "门诊预交金退款处理", "Action_BR_YYJ_BACK", false},
        {"Ctrl+F1", "暂时锁定系统", "Action_XT_lock00", false},
        {"Ctrl+F2", "门诊病人账户维护", "Action_BR_ZHXX00", false},
        {"Ctrl+W", "门诊票据使用稽核", "Action_JH_PJ", false},
        {"Ctrl+A", "门诊零散处方划价", "Action_yf_lscf", true},
        {"Ctrl+P", "计算器", "", true},
        {"Shift+F2", "医保病人费用处理(广州医保)", "Aciton_FY_SFDJ_gdyb", false},
        {"Shift+F3", "医保病人费用处理(广州门特)", "Aciton_FY_GDYBMT", false},
    };
    // The number of rows with a key equals the length of the list, 18, so a key added to a row not
    // listed here fails the test.
    int keyed = 0;
    for (const CommandDef& c : commandTable())
        keyed += c.key.isEmpty() ? 0 : 1;
    EXPECT_EQ(keyed, int(std::size(keys)));
    for (const Key& k : keys) {
        const CommandDef& c = entry(k.caption);
        EXPECT_EQ(c.action, QString::fromUtf8(k.action)) << k.caption;
        EXPECT_EQ(c.key, QString::fromUtf8(k.key)) << k.caption;
        EXPECT_EQ(c.ownKey, k.own) << k.caption;
    }
    // Takes the first match in table order, which is also the menu order; the second F3 row keeps
    // its key but comes later.
    const CommandDef* firstF3 = nullptr;
    for (const CommandDef& c : commandTable())
        if (c.key == "F3" && !firstF3)
            firstF3 = &c;
    ASSERT_NE(firstF3, nullptr);
    EXPECT_EQ(firstF3->action, "Action_BR_XMJKKDJ");
}

TEST_F(Commands, HintsAreTheCaptionsExceptThreeAndPicturesAreOnTheirTenActions)
{
    // Where an action is not listed here, the hint must equal the caption exactly.
    const std::map<QString, QString> ownHints = {
        {"Action_GH_GHGZ", "门诊病人挂号登记"},
        {"Action_TJ_YBZH", "门诊病人医保账户查询"},
        {"Aciton_FY_SFDJ_gdyb", "医保病人费用处理(广东)"},
    };
    // Actions not listed must carry -1, the value for having no picture; 0 would count as a
    // picture.
    const std::map<QString, int> pictures = {
        {"Action_XT_lock00", 16}, {"Action_XT_exit00", 15}, {"Action_XT_Password", 9}, {"Action_BR_dj0000", 20},
        {"Action_BR_YYJ_GET", 21}, {"Action_BR_YYJ_Cir", 13}, {"Action_FY_FYREG", 18}, {"Action_FY_SFDJ", 19},
        {"Action_GH_GH00", 17}, {"Action_GH_GHCir", 12},
    };
    int withPicture = 0;
    for (const CommandDef& c : commandTable()) {
        if (c.action.isEmpty())
            continue;
        const auto hint = ownHints.find(c.action);
        EXPECT_EQ(c.hint, hint == ownHints.end() ? c.caption : hint->second) << c.action.toStdString();
        const auto picture = pictures.find(c.action);
        EXPECT_EQ(c.picture, picture == pictures.end() ? -1 : picture->second) << c.action.toStdString();
        // Counts rows and not names, so a picture on two rows of one action would push the total
        // above ten.
        withPicture += c.picture >= 0 ? 1 : 0;
    }
    EXPECT_EQ(withPicture, 10);
}

TEST_F(Commands, EntriesWithoutAnActionAreTheDashRowsOfTheMenus)
{
    QStringList dash;
    for (const CommandDef& c : commandTable())
        if (c.action.isEmpty())
            dash << c.caption;
    // Compared as an ordered list, so moving such a row in the table shows up here as well as
    // adding or losing one.
    EXPECT_EQ(dash, (QStringList{"报表纸张设置", "票据类别字典表", "交费类别字典表", "支付方式字典表",
                                 "门诊票据作废操作查询", "门诊医师工作量统计(芸二)", "平    铺", "重    叠",
                                 "关闭所有窗口", "计算器", "医保接口日志", "帮助内容", "关于门诊收费..."}));
    int hidden = 0;
    for (const CommandDef& c : commandTable())
        if (c.hiddenAtStart) {
            // The three entries hidden at the start sit in one submenu and have no action name.
            ++hidden;
            EXPECT_TRUE(c.action.isEmpty());
            EXPECT_EQ(c.menuPath, (QStringList{"综合(&F)", "系统初始化设置"}));
        }
    EXPECT_EQ(hidden, 3);
}

// ---- opening ----

TEST_F(Commands, EveryRowThatOpensAWindowOpensAnHonestPlaceholderForAClassNotYetBuilt)
{
    // Rows that open by name are refused until their class is on this list, so the classes are
    // registered before the walk through the table.
    for (const QString& c : openByNameClasses())
        registerOpenByNameClass(c);
    int opened = 0;
    // No parameter is set, so rows whose window depends on one are checked with their defaults.
    for (const CommandDef& c : commandTable()) {
        if (c.how == OpenHow::Special)
            continue;
        SCOPED_TRACE(c.caption.toStdString());
        QStringList hostEvents;
        // A new host per row, because several rows lead to the same component name. On a shared
        // host a later one would just bring the open window forward, and its set-up calls could
        // not be checked.
        FakeHost fresh(hostEvents);
        QString name;
        QStringList setup;
        QString title;
        // Has to be arranged before the run: a modal row returns null, and its window no longer
        // exists by then.
        if (c.how == OpenHow::Modal)
            onModal(QDialog::Rejected, &name, &setup, &title);
        QWidget* w = runCommand(c, fresh);
        if (c.how != OpenHow::Modal) {
            ASSERT_NE(placeholder(w), nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(placeholder(w)->className(), c.windowClass);
            EXPECT_EQ(placeholder(w)->openedAs(), c.how);
            EXPECT_TRUE(placeholder(w)->lblMessage->text().contains(QStringLiteral("该功能尚未实现")));
            name = w->objectName();
            setup = placeholder(w)->setupCalls();
            title = w->windowTitle();
            // A separate window does not pass through the host, so nothing is recorded there; the
            // other non-modal ways hand over exactly one.
            EXPECT_EQ(fresh.children.size(), c.how == OpenHow::Window ? 0u : 1u);
        }
        // The component name is the class name without its leading T, as in TfrmMZSF_FYJS00 and
        // frmMZSF_FYJS00.
        EXPECT_EQ(name, componentNameOf(c.windowClass));
        EXPECT_EQ(setup, c.setup);
        EXPECT_EQ(title, c.caption);
        ++opened;
    }
    // With the 11 special rows and the 14 that do nothing, counted in a later test, this makes 296
    // rows, the whole table.
    EXPECT_EQ(opened, 271);
}

TEST_F(Commands, ChildOpensANewWindowEachTimeAndOneBringsTheOpenWindowForward)
{
    QWidget* special1 = runCommand(command("Action_GH_TSGHDJ"), host);
    QWidget* special2 = runCommand(command("Action_GH_TSGHDJ"), host);
    ASSERT_NE(special1, nullptr);
    EXPECT_NE(special1, special2);
    EXPECT_EQ(special2->objectName(), "frmMZSF_BRGH00");
    // Both windows bear the name that the next row looks for. Left open, one of them would be
    // brought forward instead of a new one being created.
    special1->close();
    special2->close();

    events.clear();
    QWidget* reg = runCommand(command("Action_GH_GH00"), host);
    EXPECT_EQ(runCommand(command("Action_GH_GH00"), host), reg);
    // Another row, but the same component name: the open window is used and this row's own set-up
    // calls are dropped.
    EXPECT_EQ(runCommand(command("Action_GH_GHGZ"), host), reg);
    // The display is reset on each of the three runs, even when the window is merely brought
    // forward.
    EXPECT_EQ(events, (QStringList{"display 2| |", "show frmMZSF_BRGH00", "display 2| |", "forward frmMZSF_BRGH00",
                                   "display 2| |", "forward frmMZSF_BRGH00"}));
    EXPECT_EQ(placeholder(reg)->setupCalls(), (QStringList{"SetRegFromAppointment:N", "SetRegProvinceMode:N", "SetMode:0"}))
        << "set-up calls go to a new window only";
    // Qt deletes such a window after it closes, so pointers kept to it should be QPointers.
    EXPECT_TRUE(reg->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(Commands, OneFindsTheOpenWindowByComponentNameWithoutCase)
{
    auto* open = new QWidget(&host.main);
    // This window was not made by the runner; a matching object name is enough for it to count as
    // the open one.
    open->setObjectName("FRMYF_MZCFGJ");
    host.showChild(open);
    events.clear();
    EXPECT_EQ(runCommand(command("Action_yf_cfhj"), host), open);
    EXPECT_EQ(events, QStringList{"forward FRMYF_MZCFGJ"});
}

TEST_F(Commands, ModalRunsThroughTheDialogServiceAndIsFreedAfterwards)
{
    QPointer<QDialog> seen;
    dialogs.drive([&](QDialog& d) {
        // Tracks the dialog past the call: the null pointer below shows that it was deleted, so
        // whatever a caller needs must be taken during the run.
        seen = &d;
        EXPECT_EQ(d.objectName(), "frmMZSF_FYXX00_Search");
        EXPECT_EQ(placeholder(&d)->openedAs(), OpenHow::Modal);
        EXPECT_EQ(placeholder(&d)->setupCalls(), QStringList{"SetMode:收费登记"});
        return int(QDialog::Rejected);
    });
    // A modal row returns null because there is no window left to hand out.
    EXPECT_EQ(runCommand(command("Action_FY_SFDJ"), host), nullptr);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.last().caption, "门诊病人费用处理");
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(host.children.empty());
    EXPECT_EQ(events, QStringList{"display 2| |"});
}

TEST_F(Commands, WindowOpensASeparateWindowEachTimeThatIsNotModal)
{
    QWidget* first = runCommand(command("Aciton_FY_GDYBMT"), host);
    QWidget* second = runCommand(command("Aciton_FY_GDYBMT"), host);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    for (QWidget* w : {first, second}) {
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->isModal());
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    }
    // Because the host never hears of these windows, a lookup through it cannot find them, which
    // fits opening a new one each time.
    EXPECT_TRUE(host.children.empty());
    EXPECT_EQ(placeholder(first)->setupCalls(), QStringList{"SetMode:收费登记"});
}

TEST_F(Commands, ByNameOpensOnlyClassesRegisteredForIt)
{
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(runCommand(command("Act_FY_YJXMCX"), host), nullptr);
    // The message names the component, without the leading T, and nothing is created.
    EXPECT_EQ(dialogs.last().text, "frmYJ_Xmcx没有注册,请在TfrmMain.FormShow中注册! ");
    EXPECT_EQ(dialogs.last().caption, session::appTitle());
    EXPECT_TRUE(host.children.empty());

    for (const QString& c : openByNameClasses())
        registerOpenByNameClass(c);
    QWidget* w = runCommand(command("Act_FY_YJXMCX"), host);
    ASSERT_NE(placeholder(w), nullptr);
    EXPECT_EQ(w->objectName(), "frmYJ_Xmcx");
    EXPECT_EQ(placeholder(w)->openedAs(), OpenHow::ByName);
    // Once allowed, opening by name also uses the open window again and does not stack a second
    // one.
    EXPECT_EQ(runCommand(command("Act_FY_YJXMCX"), host), w);
    EXPECT_EQ(events.last(), "forward frmYJ_Xmcx");

    // The class is found without case; a registered real class is made by its factory.
    QWidget* real = nullptr;
    registerClass("TFrmMZSF_SFJSD0", [&](QWidget* parent) { return real = new QWidget(parent); });
    // The name is given in lower case and without the T, yet the factory of TFrmMZSF_SFJSD0 is
    // found. The object name then follows the registered spelling and not the one asked for.
    EXPECT_EQ(OpenChildByName("frmmzsf_sfjsd0", host), real);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->objectName(), "FrmMZSF_SFJSD0");
}

TEST_F(Commands, DisplayResetGoesFirstWhereTheRowAsksForIt)
{
    struct Case {
        const char* action;
        bool reset;
    };
    // The pairs set a row with the reset beside one without it. The first two even open the same
    // component, so the reset belongs to the row and not to the window.
    for (const Case& c : {Case{"Action_GH_GH00", true}, Case{"Action_GH_TSGHDJ", false},
                          Case{"Action_card_HuanKa", true}, Case{"Action_card_BK", false},
                          Case{"Action_FY_FYREG", true}, Case{"Action_FY_YH", false}}) {
        events.clear();
        QWidget* w = runCommand(command(c.action), host);
        ASSERT_NE(w, nullptr);
        if (c.reset)
            EXPECT_EQ(events, (QStringList{"display 2| |", "show " + w->objectName()})) << c.action;
        else
            EXPECT_EQ(events, QStringList{"show " + w->objectName()}) << c.action;
        // Closed so that a later row with the same component has to create its window and log
        // "show".
        w->close();
    }
}

TEST_F(Commands, TheRegistrationWindowIsClosedBeforeTheNewWindowIsCreated)
{
    registerClass("TfrmMZSF_BRGH00_Edit00", [&](QWidget* parent) {
        // Marks the moment of creation, which lets the check below tell closing before creating
        // from closing afterwards.
        events << QStringLiteral("create");
        return new FakeWindow(parent, &events);
    });
    QPointer<QWidget> reg = runCommand(command("Action_GH_GH00"), host);
    events.clear();
    runCommand(command("Action_GH_EditGH"), host);
    EXPECT_EQ(events, (QStringList{"display 2| |", "close frmMZSF_BRGH00", "create", "call SetMode:挂号修改",
                                   "show frmMZSF_BRGH00_Edit00"}));
    // Closing may delete the window at once or leave it hidden until the event loop runs; either
    // counts as closed.
    EXPECT_TRUE(reg.isNull() || reg->isHidden());

    // Without an open registration window nothing is closed; the management window has no reset.
    events.clear();
    runCommand(command("Action_GH_YYGL"), host);
    EXPECT_EQ(events, QStringList{"show frmMZSF_YYBRGL"});
}

TEST_F(Commands, SetUpCallsReachABuiltWindowInOrderBeforeItShows)
{
    FakeWindow* made = nullptr;
    registerClass("TfrmMZSF_FYJS00", [&](QWidget* parent) { return made = new FakeWindow(parent, &events); });
    QWidget* w = runCommand(command("Action_FY_FYREG"), host);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(w, made);
    // Both calls arrive in the row's order and before "show", so the window does not appear half
    // set up.
    EXPECT_EQ(events, (QStringList{"display 2| |", "call SetAccountType:1", "call SetMenuFlag:Y", "show frmMZSF_FYJS00"}));
}

TEST_F(Commands, ACallTheWindowDoesNotTakeFailsAndFreesTheWindow)
{
    QPointer<QWidget> made;
    registerClass("TfrmMZSF_FYJS00", [&](QWidget* parent) {
        // SetMenuFlag is the second of the row's two calls, so the failure comes after
        // SetAccountType:1 was already taken.
        auto* w = new FakeWindow(parent, &events, {"SetMenuFlag"});
        made = w;
        return w;
    });
    EXPECT_THROW(runCommand(command("Action_FY_FYREG"), host), std::runtime_error);
    // The window is deleted before the exception leaves the runner, and the host has not been
    // given it, so nothing half prepared stays behind.
    EXPECT_TRUE(made.isNull());
    EXPECT_TRUE(host.children.empty());
}

TEST_F(Commands, CaptionAndHiddenControlsAreSetOnAnyWindow)
{
    QWidget* made = nullptr;
    registerClass("TfrmMZSF_FPPrint", [&](QWidget* parent) {
        // A plain widget that takes no set-up calls: the caption and the hidden controls must work
        // on it nonetheless, found by object name.
        made = new QWidget(parent);
        made->setWindowTitle("门诊病人票据补打");
        // Five controls, of which the query row hides the first four; BtnQuery is there to show
        // that the others are left alone.
        for (const char* name : {"BtnPrint", "Label9", "edFPXH00", "btnHBDY00", "BtnQuery"})
            (new QPushButton(made))->setObjectName(QString::fromUtf8(name));
        return made;
    });
    QWidget* reprint = runCommand(command("Action_FY_FP"), host);
    // The query form is a new invoice-reprint window even while one is open.
    QWidget* w = runCommand(command("Action_CX_CFQD"), host);
    // The factory overwrites this pointer each time, so equality proves that the second run called
    // the factory again.
    ASSERT_EQ(w, made);
    EXPECT_NE(w, reprint);
    EXPECT_EQ(w->windowTitle(), "门诊处方清单查询");
    for (const char* name : {"BtnPrint", "Label9", "edFPXH00", "btnHBDY00"}) {
        // isHidden() looks at the control's own flag; isVisible() would also depend on whether its
        // parents are shown.
        EXPECT_TRUE(w->findChild<QWidget*>(QString::fromUtf8(name))->isHidden()) << name;
        EXPECT_FALSE(reprint->findChild<QWidget*>(QString::fromUtf8(name))->isHidden()) << name;
    }
    EXPECT_FALSE(w->findChild<QWidget*>("BtnQuery")->isHidden());
    EXPECT_EQ(reprint->windowTitle(), "门诊病人票据补打");
}

TEST_F(Commands, ParametersChooseTheWindow)
{
    struct Case {
        const char* action;
        const char* parameter;
        const char* value;  // nullptr: unset
        const char* opened;
        bool modal;
        QStringList setup;
    };
    // The blanks in " 2 " do not count, so it chooses the same window as "2". For the refund rows
    // an unset value and "Y" lead to the modal search, and "N" to a window of its own.
    const Case cases[] = {
        {"Action_BR_dj0000", "SF_FPLXBZ0", nullptr, "frmMZSF_BuyCardInfo", false, {"SetMode:门诊病人购卡"}},
        {"Action_BR_dj0000", "SF_FPLXBZ0", "2", "frmMZSF_BuyCardInfo_GZ", false, {"SetOpener:0", "SetMode:门诊病人购卡"}},
        {"Action_BR_dj0000", "SF_FPLXBZ0", " 2 ", "frmMZSF_BuyCardInfo_GZ", false, {"SetOpener:0", "SetMode:门诊病人购卡"}},
        {"Action_BR_XMJKKDJ", "SF_SFXSSMKJK", nullptr, "frmMZSF_BuyCardInfo_XMJKK", false, {}},
        {"Action_BR_XMJKKDJ", "SF_SFXSSMKJK", "Y", "frmMZSF_BuyCardInfo_SMK", false, {}},
        {"Action_FY_TF", "SF_MZFYGZTFCL", nullptr, "frmMZSF_FYXX00_Search", true, {"SetMode:退费"}},
        {"Action_FY_TF", "SF_MZFYGZTFCL", "N", "frmMZSF_FYXX00_TuiFei", false, {}},
        {"Action_FY_TK", "SF_MZFYGZTFCL", "Y", "frmMZSF_FYXX00_Search", true, {"SetMode:退款"}},
        {"Action_FY_TK", "SF_MZFYGZTFCL", "N", "frmMZSF_FYXX00_TuiKuan", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + (c.value ? c.value : "unset"));
        params.clear();
        if (c.value)
            params[QString::fromUtf8(c.parameter)] = QString::fromUtf8(c.value);
        QString name;
        QStringList setup;
        if (c.modal)
            onModal(QDialog::Rejected, &name, &setup);
        QWidget* w = runCommand(command(c.action), host);
        if (!c.modal) {
            ASSERT_NE(placeholder(w), nullptr);
            name = w->objectName();
            setup = placeholder(w)->setupCalls();
            // Two passes in a row open the same component; left open, the first window would be
            // brought forward with its old set-up calls and hide a mistake in the second.
            w->close();
        }
        EXPECT_EQ(name, QString::fromUtf8(c.opened));
        EXPECT_EQ(setup, c.setup);
    }
}

TEST_F(Commands, PreSettlementRefusesWithoutTheInsuranceInterface)
{
    // "N" ends the command with a message before any window is created; with "Y" the same row
    // opens normally.
    params["XT_YBFSJK"] = "N";
    dialogs.answer(ui::Answer::Ok);
    EXPECT_EQ(runCommand(command("Action_FY_YJS000"), host), nullptr);
    EXPECT_EQ(dialogs.last().caption, "系统提示");
    EXPECT_EQ(dialogs.last().text, "对不起,由于本系统设置的原因,无法连接到医保中心的数据库!请与系统管理员联系!");
    EXPECT_TRUE(host.children.empty());

    params["XT_YBFSJK"] = "Y";
    QWidget* w = runCommand(command("Action_FY_YJS000"), host);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "frmZYSF_YBBRYJS");
}

TEST_F(Commands, StaffCardIssueOpensTheOrdinaryCardWindowOnlyAfterOk)
{
    onModal(QDialog::Rejected);
    EXPECT_EQ(runCommand(command("Action_BR_BYZGJKDJ"), host), nullptr);
    EXPECT_TRUE(host.children.empty()) << "a placeholder staff check never lets the card window open";

    registerClass("TfrmMZSF_YGJK", [](QWidget* parent) {
        auto* d = new QDialog(parent);
        // The staff member travels through these two places: the tag property and the text of the
        // edit named edBRXM00. They return below as SetTag:5 and SetPatientName.
        d->setProperty("tag", 5);
        auto* name = new QLineEdit(d);
        name->setObjectName("edBRXM00");
        name->setText("王芳");
        return d;
    });
    onModal(QDialog::Rejected);
    // With a real staff dialog the result decides as well: after Cancel no card window opens.
    EXPECT_EQ(runCommand(command("Action_BR_BYZGJKDJ"), host), nullptr);
    EXPECT_TRUE(host.children.empty());

    // For Action_BR_dj0000 this value picks the _GZ window; the staff row opens the ordinary one
    // regardless.
    params["SF_FPLXBZ0"] = "2";
    onModal(QDialog::Accepted);
    QWidget* card = runCommand(command("Action_BR_BYZGJKDJ"), host);
    ASSERT_NE(placeholder(card), nullptr);
    EXPECT_EQ(card->objectName(), "frmMZSF_BuyCardInfo");
    EXPECT_EQ(placeholder(card)->setupCalls(), (QStringList{"SetMode:门诊病人购卡", "SetTag:5", "SetPatientName:王芳"}));

    // An open card window is brought forward and still takes the staff member.
    onModal(QDialog::Accepted);
    EXPECT_EQ(runCommand(command("Action_BR_BYZGJKDJ"), host), card);
    // Three calls from the first run plus two for the staff member; SetMode is not repeated on a
    // window that is already open.
    EXPECT_EQ(placeholder(card)->setupCalls().size(), 5);
}

TEST_F(Commands, SpecialRowsGoToTheMainWindowAndEmptyHandlersRunNothing)
{
    int special = 0;
    int nothing = 0;
    for (const CommandDef& c : commandTable()) {
        if (c.how != OpenHow::Special)
            continue;
        host.specials.clear();
        events.clear();
        // A special row gives back no window, whether the main window handles it or nothing
        // happens.
        EXPECT_EQ(runCommand(c, host), nullptr);
        if (c.handler == Handler::Nothing) {
            ++nothing;
            EXPECT_TRUE(host.specials.empty()) << c.caption.toStdString();
        } else {
            ++special;
            ASSERT_EQ(host.specials.size(), 1u);
            EXPECT_EQ(host.specials.front(), &c);
        }
        // Not even the display reset is sent for these rows.
        EXPECT_TRUE(events.isEmpty());
    }
    EXPECT_EQ(special, 11);
    EXPECT_EQ(nothing, 14);
    EXPECT_TRUE(host.children.empty());
    EXPECT_EQ(dialogs.shown().size(), 0u);
}

// ---- the placeholder ----

TEST_F(Commands, APlaceholderSaysTheFunctionIsNotBuiltAndClosesWithCancel)
{
    // No class is registered under this name, so a placeholder comes back. It has no parent here,
    // so the smart pointer owns it.
    std::unique_ptr<QWidget> w(createWindow("TfrmMZSF_BRGH00_Edit00", nullptr));
    auto* p = placeholder(w.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->objectName(), "frmMZSF_BRGH00_Edit00");
    // Until an opening is recorded, the title is the bare class name; recordOpening then puts the
    // caption there and into the message.
    EXPECT_EQ(p->windowTitle(), "TfrmMZSF_BRGH00_Edit00");
    p->recordOpening("门诊病人挂号修改", OpenHow::Child);
    EXPECT_EQ(p->windowTitle(), "门诊病人挂号修改");
    EXPECT_EQ(p->lblMessage->text(), "门诊病人挂号修改\n(TfrmMZSF_BRGH00_Edit00)\n\n对不起,该功能尚未实现!");
    EXPECT_EQ(p->btnClose->text(), "退出(&X)");

    dialogs.drive([](QDialog& d) {
        d.show();
        // Clicks the real button and returns the dialog's own result, so the check below covers
        // what the button does and not a result made up by the test.
        placeholder(&d)->btnClose->click();
        return d.result();
    });
    EXPECT_EQ(ui::runModal(*p), int(QDialog::Rejected));

    // From here on the same name yields the real class; the component name is still set, because
    // other windows are looked up by it.
    registerClass("TfrmMZSF_BRGH00_Edit00", [](QWidget* parent) { return new QWidget(parent); });
    std::unique_ptr<QWidget> real(createWindow("TfrmMZSF_BRGH00_Edit00", nullptr));
    EXPECT_EQ(placeholder(real.get()), nullptr);
    EXPECT_EQ(real->objectName(), "frmMZSF_BRGH00_Edit00");
    EXPECT_TRUE(isWindowClassRegistered("TfrmMZSF_BRGH00_Edit00"));
}

TEST_F(Commands, SetUpCallTextsSplitAtTheFirstColon)
{
    const SetupCall mode = parseSetupCall("SetMode:门诊病人购卡");
    EXPECT_EQ(mode.name, "SetMode");
    EXPECT_EQ(mode.argument, "门诊病人购卡");
    const SetupCall bare = parseSetupCall("PrepareSpecialEntryCard");
    EXPECT_EQ(bare.name, "PrepareSpecialEntryCard");
    // Without a colon the argument is null and not merely empty, so a call without an argument can
    // be told from one with an empty argument.
    EXPECT_TRUE(bare.argument.isNull());
    // Later colons belong to the argument, so a value may contain them.
    EXPECT_EQ(parseSetupCall("SetText:a:b").argument, "a:b");
}

} // namespace
