/*
 * Tests the functions around the main window: the update check, message polling and display,
 * window tabs, the about and skin windows, the database switch and calls into external libraries.
 * The update tests work on two temporary folders, with fakes recording what would be connected or
 * started; the others mostly run as a logged-in operator on a seeded database. Timers move only
 * when a test advances them, and dialog replies are scripted before the action that needs them.
 * Much state is global, such as session values, the message window and the style sheet, so what a
 * test installs has to be undone before the next one.
 */
#include "ShellFixture.h"

#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "platform/ini/IniFile.h"
#include "platform/libs/Library.h"
#include "session/LoginIni.h"
#include "session/LoginValues.h"
#include "session/Parameter.h"
#include "session/ReportConnection.h"
#include "shell/ui/AutoUpdate.h"
#include "widgets/ui/MessageWindows.h"
#include "shell/ui/PublicModules.h"
#include "shell/engine/RequiredRows.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/Startup.h"
#include "shell/ui/TfrmMain.h"
#include "shell/ui/TfrmLogin.h"
#include "platform/ui/ExpandComboBox.h"
#include "shell/ui/VersionCheck.h"
#include "shell/ui/WindowTabBar.h"
#include "support/FailingInserts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

using namespace his;
using namespace his::shell;
using namespace his::widgets;

namespace {

// The update share as a test sees it: every connection attempt recorded, refused as scripted.
class FakeShare : public UpdateShare {
public:
    struct Attempt {
        QString path, user, password;
    };
    // Records the attempt before deciding, so refused attempts are listed as well. Unless a flag
    // refuses it, a connection succeeds when the path is an existing folder.
    bool connect(const QString& path, const QString& user, const QString& password) override
    {
        attempts.push_back({path, user, password});
        if (refuseWithCredentials && !user.isEmpty())
            return false;
        return !refuseAll && QFileInfo(path).isDir();
    }
    // Reports success without conditions; the list of paths lets a test check that the share was
    // released.
    bool disconnect(const QString& path) override
    {
        disconnected << path;
        return true;
    }
    std::vector<Attempt> attempts;
    QStringList disconnected;
    // Refuses attempts that name a user and lets those without one through, which forces the
    // fallback to the workstation's own credentials.
    bool refuseWithCredentials = false;
    // Refuses with and without a user, even though the folder exists.
    bool refuseAll = false;
};

class FakeStarter : public UpdaterStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        // Program and arguments are joined as "program|a b", so one string comparison covers both.
        starts << program + u'|' + arguments.join(u' ');
        return starts_ok;
    }
    QStringList starts;
    // When false, the start is still recorded but reported as failed, like an updater that is not
    // there.
    bool starts_ok = true;
};

// Writes a file with a given modification time, creating its folders as needed. The update check
// compares these times, so tests set them explicitly. A failed ASSERT leaves this function only,
// not the calling test.
void writeFile(const QString& path, const QByteArray& text, const QDateTime& stamp)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Empties the buffer before the time is set; bytes written later, on closing, would move the
    // modification time again.
    f.flush();
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
}

class UpdateCheck : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        share = shareDir.path();
        local = workstationDir.path();
    }
    void TearDown() override
    {
        // One test registers pointers to the fakes of this fixture. They are cleared here, before
        // the fakes are destroyed, so no later test can reach them.
        setUpdateParties(nullptr, nullptr);
        ConnectedWorkstation::TearDown();
    }
    // DefaultServer names an entry of [ServerList], and that entry holds the share text: a path,
    // optionally followed by "@user" or "@user/password".
    void configure(const QString& shareText, bool on = true)
    {
        write(QStringLiteral("AutoUpdate.ini"), (QStringLiteral("[Option]\r\nAutoUpdateMode=") + (on ? QStringLiteral("true") : QStringLiteral("false")) +
                                                 QStringLiteral("\r\nDefaultServer=server\r\n[ServerList]\r\nserver=") + shareText + QStringLiteral("\r\n"))
                                                    .toUtf8());
    }
    // The share's list: this program's section "MZSF" with one file, and one public file.
    void shareList(const QDateTime& stamp)
    {
        // The program number passed to the check is looked up in [ExeIDList]; 4 leads to the
        // section MZSF.
        writeFile(share + S("/UpdateFileList.ini"), "[ExeIDList]\r\n4=MZSF\r\n[MZSF]\r\nf1=his.bin\r\n[PublicFile]\r\np1=lib/common.bin\r\n", stamp);
    }
    // Builds a new checker per call, so nothing carries over between calls except files and fakes.
    // True means that the updater was started and the program should end.
    bool check()
    {
        AutoUpdateCheck c(local, fakeShare, fakeStarter);
        return c.CheckAutoUpdate(QStringLiteral("4"), 1);
    }
    QTemporaryDir shareDir;
    QString share, local;
    FakeShare fakeShare;
    FakeStarter fakeStarter;
    const QDateTime older{QDate(2026, 1, 1), QTime(8, 0)};
    const QDateTime newer{QDate(2026, 6, 1), QTime(8, 0)};
};

TEST_F(UpdateCheck, OffMeansNoShareAccessAtAll)
{
    configure(share, false);
    // A newer list is waiting on the share, so only the switch can be what stops the check.
    shareList(newer);
    EXPECT_FALSE(check());
    EXPECT_TRUE(fakeShare.attempts.empty());
    EXPECT_FALSE(QFile::exists(local + S("/UpdateFileList.ini")));
}

TEST_F(UpdateCheck, AShareWithoutTheListSaysSoAndTheStartGoesOn)
{
    // The folder exists, so connecting succeeds; it is the list that is missing.
    configure(share);
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(check());
    EXPECT_EQ(dialogs.last().caption, S("错误提示"));
    EXPECT_TRUE(dialogs.last().text.startsWith(S("服务器连接失败，无法完成") + share + S("/UpdateFileList.ini的更新！！"))) << dialogs.last().text.toStdString();
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    // The share is disconnected on this failing path too.
    EXPECT_EQ(fakeShare.disconnected, QStringList{share});
}

TEST_F(UpdateCheck, EqualStampsLeaveTheLocalListUntouchedAndStartNothing)
{
    configure(share);
    shareList(older);
    // Other content under the same time stamp: if the check compared content, it would replace
    // this list.
    writeFile(local + S("/UpdateFileList.ini"), "[ExeIDList]\r\n4=LOCAL\r\n", older);
    // Newer on the share and absent locally, yet not looked at, because equal stamps on the list
    // end the check. A changed file is noticed only when the list gets a newer stamp as well.
    writeFile(share + S("/his.bin"), "new", newer);
    EXPECT_FALSE(check());
    QFile f(local + S("/UpdateFileList.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[ExeIDList]\r\n4=LOCAL\r\n"));
    EXPECT_TRUE(fakeStarter.starts.isEmpty());
}

TEST_F(UpdateCheck, ANewerPublicFileStartsTheUpdaterAndRecordsTheProgramName)
{
    configure(share);
    shareList(newer);
    // The program's own file is the same on both sides, which leaves the public file as the one
    // reason to update.
    writeFile(share + S("/his.bin"), "same", older);
    writeFile(local + S("/his.bin"), "same", older);
    writeFile(share + S("/lib/common.bin"), "new", newer);
    writeFile(local + S("/lib/common.bin"), "old", older);
    EXPECT_TRUE(check());
    ASSERT_EQ(fakeStarter.starts.size(), 1);
    EXPECT_EQ(fakeStarter.starts[0], QDir(local).absoluteFilePath(S("UZAutoUpdate.exe")) + S("|4 a"));
    const ini::IniFile ini(local + S("/AutoUpdate.ini"));
    EXPECT_EQ(ini.readString(S("Option"), S("ExeName")), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // The copied list keeps the share's time stamp, so the next start copies nothing.
    EXPECT_EQ(QFileInfo(local + S("/UpdateFileList.ini")).lastModified().toUTC(), newer.toUTC());
}

TEST_F(UpdateCheck, AFileListedButMissingOnTheShareIsIgnored)
{
    configure(share);
    // Neither of the two listed files is created on the share, so there is nothing to compare or
    // to fetch.
    shareList(newer);
    EXPECT_FALSE(check());
    EXPECT_TRUE(fakeStarter.starts.isEmpty());
}

TEST_F(UpdateCheck, AMissingUpdaterSaysSoAndTheStartGoesOn)
{
    configure(share);
    shareList(newer);
    writeFile(share + S("/his.bin"), "new", newer);
    fakeStarter.starts_ok = false;
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(check());
    EXPECT_EQ(dialogs.last().caption, S("错误更新"));
    EXPECT_EQ(dialogs.last().text, S("更新文件：") + QDir(local).absoluteFilePath(S("UZAutoUpdate.exe")) + S("不存在！！！"));
    // The program name is recorded only along with a successful start.
    EXPECT_FALSE(ini::IniFile(local + S("/AutoUpdate.ini")).hasKey(S("Option"), S("ExeName")));
}

TEST_F(UpdateCheck, AUserWithoutPasswordIsTriedThenTheWorkstationsOwnCredentials)
{
    configure(share + S("@bob"));
    shareList(older);
    // Equal stamps on both lists end the check right after the connection, so the content does not
    // matter and just the attempts are under test.
    writeFile(local + S("/UpdateFileList.ini"), "x", older);
    fakeShare.refuseWithCredentials = true;
    EXPECT_FALSE(check());
    ASSERT_EQ(fakeShare.attempts.size(), 2u);
    EXPECT_EQ(fakeShare.attempts[0].user, S("bob"));
    // A share text without a slash gives an empty password, and the attempt is still made with the
    // user's name.
    EXPECT_EQ(fakeShare.attempts[0].password, QString());
    EXPECT_EQ(fakeShare.attempts[1].user, QString());
    EXPECT_EQ(fakeShare.attempts[1].path, share);
}

TEST_F(UpdateCheck, AnUnreachableShareIsShownWithoutItsPassword)
{
    configure(share + S("@bob/s3cret"));
    fakeShare.refuseAll = true;
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(check());
    EXPECT_EQ(dialogs.last().caption, S("错误提示"));
    EXPECT_EQ(dialogs.last().text, share + S("@bob无法连接;无效的连接字符串；或者用户名/口令不正确！！！!!!"));
    EXPECT_FALSE(dialogs.last().text.contains(S("s3cret")));
    // The first slash after the user ends the name; further slashes belong to the password.
    EXPECT_EQ(SplitShareText(S("\\\\srv\\upd@bob/pa/ss")).password, S("pa/ss"));
}

TEST_F(UpdateCheck, TheRealUpdaterStartsByItsFullPathWithItsArguments)
{
    const QString updater = QDir(local).absoluteFilePath(S("UZAutoUpdate.exe"));
    // The test updater is copied under the expected name, since the starter wants a program file
    // at a full path.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_UZ_UPDATER), updater));
    ProcessStarter starter;
    ASSERT_TRUE(starter.start(updater, {S("4"), S("a")}));
    const QString log = QDir(local).filePath(S("UZAutoUpdate.log"));
    // The updater runs as a process of its own. Wait up to 100 times 50 ms, five seconds in all,
    // for its log to appear.
    for (int i = 0; i < 100 && !QFile::exists(log); ++i)
        QThread::msleep(50);
    // The file can exist a moment before its text is written.
    QThread::msleep(50);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("4 a\n"));
    // A name that is not a program file there is never started.
    EXPECT_FALSE(starter.start(QDir(local).absoluteFilePath(S("missing.exe")), {}));
    // Refused although the program lies in the local folder: a bare name would leave it to the
    // system where to look.
    EXPECT_FALSE(starter.start(S("UZAutoUpdate.exe"), {}));
}

TEST_F(UpdateCheck, AStartedUpdaterEndsTheProgramBeforeLoginIniIsRead)
{
    configure(share);
    shareList(newer);
    writeFile(share + S("/his.bin"), "new", newer);
    // RunApplication creates its own check, so the fakes have to be handed over globally.
    setUpdateParties(&fakeShare, &fakeStarter);
    bool settingsRead = false;
    StartupSteps steps;
    // The hook must not run: an update ends the start before this step, and the return value 0
    // marks it as a normal end.
    steps.afterSettings = [&] { settingsRead = true; };
    EXPECT_EQ(RunApplication(steps), 0);
    EXPECT_FALSE(settingsRead);
    EXPECT_EQ(fakeStarter.starts.size(), 1);
}

TEST(LibraryManager, OnlyEntriesWithNameAndCaptionCount)
{
    // Entries are split at commas across all given texts. "B= " has a blank caption and "=C" has
    // no name, so both are dropped, as is the blank text.
    const std::vector<Tlistdata> list = ParseLibraryWindowTexts({S("A=Caption A, B= ,=C"), S("  ")});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Tlistdata{S("A"), S("Caption A")}));
    EXPECT_TRUE(gLibraryManager().GetLibraryWindowList().empty());
    // Operating a window that is not known must leave the list empty.
    gLibraryManager().OperateLibraryWindow(S("A"), 1);
    EXPECT_TRUE(gLibraryManager().GetLibraryWindowList().empty());
}

// A logged-in workstation with the main window's required rows and some messages.
class Periphery : public test::ConnectedWorkstation {
protected:
    void SetUp() override
    {
        ConnectedWorkstation::SetUp();
        session::gOperatorId = 7;
        session::gOperatorName = S("张敏");
        session::gOperatorBadgeNo = S("A1001");
        session::gDepartmentId = 12;
        session::gDepartmentName = S("门诊收费处");
        session::gHospitalShortName = S("岚舟一院");
        session::gHospitalFullName = S("岚舟市第一人民医院");
        session::gSystemCode = S("4");
        // One save scope covers all the seeding, and the commit below makes the rows permanent
        // together.
        db::SaveScope save(db());
        seedRequiredDictionaries(db());
        seedCommandModules(db());
        db().exec(S("INSERT INTO BM_BMBM00 (BMBH00, BMMC00) VALUES (50, '信息科')"));
        save.commit();
        // Comes last because it takes the system code set above and should find the seeded rows.
        session::gParameter = std::make_unique<session::Tparameter>(db(), session::gSystemCode);
    }
    void TearDown() override
    {
        // The window goes before the base tear-down, while what it may still use exists.
        window.reset();
        // Polling state belongs to the process and would otherwise carry its timer and message
        // window into the next test.
        resetMessagePolling();
        ConnectedWorkstation::TearDown();
    }
    // Message number, system, kind, receiving departments, valid until.
    void message(int no, const char* system, const char* kind, const char* departments, const QString& validUntil)
    {
        // System "-1" addresses all systems. Kind "1" is a notice and "0" a plain message; the
        // departments are a comma-separated list, where empty means everybody.
        exec(S("INSERT INTO XT_XTTSXX (XH0000, XTDM00, TITLE0, XXNR00, FOOTER, CZYKS0, CZRQ00, YXQ000, XXXZ00, JSKSBH) "
               "VALUES (:xh, :xt, :title, :text, '信息科', 50, '20261210', :yxq, :kind, :ks)"),
             {{S("xh"), no}, {S("xt"), S(system)}, {S("title"), S("标题%1").arg(no)}, {S("text"), S("内容%1").arg(no)},
              {S("yxq"), validUntil}, {S("kind"), S(kind)}, {S("ks"), S(departments)}});
    }
    // The day is given here and not taken from the clock, so which messages have expired depends
    // on the test data alone.
    MessageReader reader(qint64 department, bool plain = false)
    {
        MessageReader r;
        r.operatorId = 7;
        r.departmentId = department;
        r.systemCode = S("4");
        r.today = S("20261214");
        r.plainMessages = plain;
        return r;
    }
    // Keeps the order of the rows, so comparing lists checks the sort order too.
    QList<qint64> numbers(const db::ResultSet& rows)
    {
        QList<qint64> n;
        for (const db::Row& r : rows)
            n << r.integer(u"XH0000");
        return n;
    }
    // Deletes before inserting, so a test can set the same name several times.
    void setParameter(const char* name, const char* value)
    {
        exec(S("DELETE FROM XT_XTCS00 WHERE NAME00 = :n"), {{S("n"), S(name)}});
        exec(S("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES (:n, :v)"), {{S("n"), S(name)}, {S("v"), S(value)}});
    }
    TfrmMain& openMain()
    {
        // On a screen below 800 by 600 the main window raises a message box. The answer is queued
        // only in that case, as an unused one would stay pending and be taken by a later dialog.
        if ((QGuiApplication::primaryScreen()->size().width() < 800 || QGuiApplication::primaryScreen()->size().height() < 600))
            dialogs.answer(ui::Answer::Ok);
        window = std::make_unique<TfrmMain>();
        // The result may be null when the tab bar is switched off; the window has to accept that.
        window->setWindowTabs(InstallWindowTabBar(*window, *window->mdiArea()));
        window->show();
        return *window;
    }
    std::unique_ptr<TfrmMain> window;
};

TEST_F(Periphery, PollingFindsTheUnreadValidMessagesOfTheDepartment)
{
    message(1, "-1", "1", "12,30", S("20261231"));   // notice for departments 12 and 30
    message(2, "-1", "1", "", S("20261213"));        // expired yesterday
    message(3, "8", "1", "", S("20261231"));         // another system's notice
    message(4, "4", "0", "", S("20261231"));         // a plain message for everybody
    message(5, "4", "1", "", S("20261231"));         // read in department 3
    // Operator 7 has read notice 5 in department 3 only, so it stays unread for the same operator
    // in the other departments.
    exec(S("INSERT INTO XT_YHXXRZ (ID0000, XH0000, XTDM00, JSKSBH, JSYGBH, JSRQ00, JSSJ00) VALUES (1, 5, '4', '3', 7, '20261213', '08:00:00')"));
    struct Case {
        qint64 department;
        bool plain;
        QList<qint64> unread;
        qint64 waiting;
    };
    // Departments 3 and 123 show that the list is matched by whole numbers: "12,30" contains the
    // digit 3, and 123 begins with 12, yet neither gets message 1. The waiting count ignores what
    // has been read, so notice 5 still counts for department 3 although polling leaves it out.
    const Case cases[] = {
        {12, false, {1, 4, 5}, 2},   // notices 1 and 5 wait; the plain message is polled, not counted
        {30, false, {1, 4, 5}, 2},
        {3, false, {4}, 1},          // 5 read here; not 12,30's 1
        {123, false, {4, 5}, 1},
        {12, true, {4}, 3},          // plain messages only are polled; everything counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbers(UnreadMessages(db(), reader(c.department, c.plain))), c.unread) << c.department << c.plain;
        EXPECT_EQ(CountWaitingMessages(db(), reader(c.department, c.plain)), c.waiting) << c.department << c.plain;
    }
}

TEST_F(Periphery, PollingIntervalAndSwitch)
{
    EXPECT_FALSE(ReadPollingSettings(db()).on);
    setParameter("HT_SFQYXTXXTSGN", "Y");
    EXPECT_TRUE(ReadPollingSettings(db()).on);
    // Without an interval setting, 10000 ms apply.
    EXPECT_EQ(ReadPollingSettings(db()).intervalMs, 10000);
    setParameter("HT_XTXXTSSJJG", "3000");
    EXPECT_EQ(ReadPollingSettings(db()).intervalMs, 3000);
    setParameter("HT_XTXXTSSJJG", "abc");
    // An interval that is no number turns polling off, even though the switch still says "Y", and
    // raises no error.
    EXPECT_FALSE(ReadPollingSettings(db()).on);

    setParameter("HT_XTXXTSSJJG", "3000");
    // Other timers may be running already, so the check is on the difference.
    const int before = manualTimers->activeCount();
    StartMessagePolling();
    // A second start must not add a second timer, or each interval would poll twice.
    StartMessagePolling();
    EXPECT_EQ(manualTimers->activeCount(), before + 1);
    ASSERT_TRUE(messagePollTimer());
    EXPECT_EQ(messagePollTimer()->interval(), 3000);
    message(1, "4", "1", "", S("20261231"));
    // Exactly one interval passes, which fires the timer once and brings up the tray icon for the
    // waiting message.
    manualTimers->advanceMs(3000);
    ASSERT_TRUE(userMessageWindow());
    EXPECT_TRUE(userMessageWindow()->trayIconOn());
}

TEST_F(Periphery, ThreePopUpMessagesGiveThreeReadRowsAndAFailedOneStaysUnread)
{
    for (int i = 1; i <= 3; ++i)
        message(i, "4", "1", "", S("20261231"));
    PollUserMessages();
    TFrmUserMessage* popup = userMessageWindow();
    ASSERT_TRUE(popup && popup->trayIconOn());
    {
        // Inserts into the log table fail until the end of this block, so the double-click cannot
        // record the first message as read.
        test::FailingInserts failing("XT_YHXXRZ");
        popup->TrayIconDblClick();
    }
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_YHXXRZ")).toInt(), 0);
    EXPECT_EQ(popup->remaining(), 3);   // the first message is still the current one
    // The retry now succeeds and records the same first message; had the failure moved on to the
    // next, message 1 would never get its row.
    popup->ReadMsgWriteLog();
    EXPECT_TRUE(popup->ImgNext->isEnabled());
    EXPECT_EQ(popup->lblTitle->text(), S("张敏（A1001），您好"));
    EXPECT_TRUE(popup->redtMSG->toPlainText().contains(S("内容1")));
    // Each step forward records the message it shows, so two clicks after the first message make
    // three rows.
    popup->ImgNext->click();
    EXPECT_TRUE(popup->ImgNext->isEnabled());
    popup->ImgNext->click();
    EXPECT_FALSE(popup->ImgNext->isEnabled());
    EXPECT_TRUE(popup->redtMSG->toPlainText().contains(S("内容3")));
    EXPECT_EQ(db().queryValue(S("SELECT COUNT(*) FROM XT_YHXXRZ WHERE JSYGBH = 7 AND JSKSBH = '12'")).toInt(), 3);
    EXPECT_FALSE(popup->trayIconOn());
    // With all three recorded, another poll finds nothing and the icon stays off.
    PollUserMessages();
    EXPECT_FALSE(popup->trayIconOn());
}

TEST_F(Periphery, TheBrowserListsNoticesOfTheDepartmentAndKeepsExpiredOnKindChange)
{
    message(1, "-1", "1", "12,30", S("20261231"));
    message(2, "4", "1", "", S("20261201"));
    message(3, "4", "0", "", S("20261231"));
    QString listed, expiredAfterKind;
    bool kindShown = true;
    // Runs in place of the user while CheckSystemMessages has the browser open. Texts are copied
    // out, because the window is not available after the call.
    dialogs.drive([&](QDialog& d) {
        auto& b = static_cast<TFrmXT_Message&>(d);
        listed = b.RichEdit1->toPlainText();
        kindShown = !b.cbbXXLX->isHidden();
        b.chkExpired->setChecked(true);
        // Choosing a kind loads the list again; the tick for expired messages must survive that.
        b.cbbXXLX->setCurrentIndex(0);
        expiredAfterKind = b.RichEdit1->toPlainText();
        return int(QDialog::Rejected);
    });
    CheckSystemMessages(S("4"));
    EXPECT_TRUE(listed.contains(S("标题1")));
    EXPECT_TRUE(listed.contains(S("发布科室:信息科")));
    EXPECT_FALSE(listed.contains(S("标题3")));   // notices only
    // Messages are set apart by a line of 73 dashes.
    EXPECT_TRUE(listed.contains(QString(73, u'-')));
    EXPECT_FALSE(kindShown);
    EXPECT_TRUE(expiredAfterKind.contains(S("标题2")));
    // With the tick set, the list shows expired messages instead of the valid ones, not in
    // addition to them.
    EXPECT_FALSE(expiredAfterKind.contains(S("标题1")));
    // Nothing waiting: no browser.
    session::gDepartmentId = 3;
    // The one message left is for departments 12 and 30. No dialog is scripted here, as none
    // should open for department 3.
    exec(S("DELETE FROM XT_XTTSXX WHERE XH0000 <> 1"));
    CheckSystemMessages(S("4"));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST(MessageFont, NameSizeAndStyle)
{
    // The parts are name, size and style; the unit after the number is cut off, so "12号" gives 12
    // points.
    const QFont f = MessageFont(S("黑体,12号,Bold"));   // a unit of two bytes
    EXPECT_EQ(f.family(), S("黑体"));
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_TRUE(f.bold());
    // A text without the comma-separated parts falls back to the default font and size.
    const QFont plain = MessageFont(S("abcdef"));
    EXPECT_EQ(plain.family(), S("宋体"));
    EXPECT_EQ(plain.pointSize(), 11);
}

TEST_F(Periphery, TabsFollowOpeningAndClosingWithinOneTick)
{
    TfrmMain& w = openMain();
    WindowTabBar* bar = w.windowTabs();
    ASSERT_TRUE(bar);
    auto* first = new QWidget;
    first->setObjectName(S("frmDemo"));
    first->setWindowTitle(S("演示一"));
    auto* second = new QWidget;
    second->setObjectName(S("frmDemo"));
    second->setWindowTitle(S("演示二"));
    w.showChild(first);
    w.showChild(second);
    // Window names have to be unique, since lookup and tabs work by name; the second window of the
    // same name gets a suffix and the first keeps its own.
    EXPECT_EQ(second->objectName(), S("frmDemo_1"));
    EXPECT_TRUE(w.IsChildFormOpen(S("frmDemo")));
    EXPECT_EQ(w.findChildWindow(S("frmDemo")), first);
    // Tabs are brought up to date on a timer tick, not when a window opens, so one tick of 200 ms
    // must pass first.
    manualTimers->advanceMs(200);
    ASSERT_EQ(bar->tabs()->count(), 2);
    EXPECT_EQ(bar->tabs()->tabText(0), S("演示二"));   // front-most first
    EXPECT_EQ(bar->tabWindowName(1), S("frmDemo"));
    // Picking a tab brings its window forward.
    bar->tabs()->setCurrentIndex(1);
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), first);
    // A right-click beside the tabs offers no menu; on a tab it offers "关闭" for that window.
    QTabBar* tabBar = bar->tabs();
    const QPoint empty(tabBar->width() - 2, tabBar->height() / 2);
    // Makes sure the point really lies beside the tabs; otherwise the menu check below would prove
    // nothing.
    ASSERT_LT(tabBar->tabAt(empty), 0);
    QTest::mouseClick(tabBar, Qt::RightButton, Qt::NoModifier, empty);
    EXPECT_FALSE(bar->tabMenu()->isVisible());
    EXPECT_TRUE(bar->gTabMenuWindowName.isEmpty());
    QTest::mouseClick(tabBar, Qt::RightButton, Qt::NoModifier, tabBar->tabRect(1).center());
    EXPECT_TRUE(bar->tabMenu()->isVisible());
    // The right-click stores the window's name, and the menu action uses it to know what to close.
    EXPECT_EQ(bar->gTabMenuWindowName, S("frmDemo"));
    ASSERT_EQ(bar->tabMenu()->actions().size(), 1);
    EXPECT_EQ(bar->tabMenu()->actions()[0]->text(), S("关闭"));
    // "关闭" closes its window; the next tick drops the tab.
    bar->tabMenu()->actions()[0]->trigger();
    // Triggering the action from code does not close the popup as a mouse click would.
    bar->tabMenu()->hide();
    // A closed window is deleted later, through the event queue. processEvents alone leaves such
    // deletions waiting, so they are sent explicitly before the tick.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    manualTimers->advanceMs(200);
    ASSERT_EQ(bar->tabs()->count(), 1);
    EXPECT_EQ(bar->tabWindowName(0), S("frmDemo_1"));
}

TEST_F(Periphery, NoTabBarWhenSwitchedOffOrForSystemB)
{
    // Has to be written before the window is made, because the switch is read while the tab bar is
    // installed.
    write(S("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\n[other]\r\nSFXSGJL=n\r\n");
    TfrmMain& w = openMain();
    EXPECT_FALSE(w.windowTabs());
    window.reset();
    // Takes the switch out again, so that in the second half only the system code can keep the bar
    // away.
    write(S("Login.INI"), "[MAIN]\r\nSERVERNAME=TESTDB\r\n");
    session::gSystemCode = S("B");
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    EXPECT_FALSE(InstallWindowTabBar(main, *mdi));
    session::gSystemCode = S("4");
    // Same window and same settings with another system code: the bar now appears, so "B" was the
    // reason before.
    EXPECT_TRUE(InstallWindowTabBar(main, *mdi));
}

TEST_F(Periphery, AboutShowsTheVersionsAndTheTestNotice)
{
    exec(S("UPDATE XT_DBMS00 SET DBBB00 = '05.00.140816'"));
    // The required version is the database's version with one more part. One label then shows it
    // alone, and the two separate version labels stay empty.
    gRequiredSoftwareVersion = S("05.00.140816.002");
    gDbHostName = S("HIS");
    session::gTestBuild = S("Z");
    TfrmAbout about;
    EXPECT_EQ(about.lblSystem->text(), S("岚舟门诊收费管理台"));
    EXPECT_EQ(about.lblVerSJXTBB->text(), S("【05.00.140816.002】"));
    EXPECT_EQ(about.lblVer->text(), QString());
    EXPECT_EQ(about.lblDBVer->text(), QString());
    EXPECT_EQ(about.lbHName->text(), S("岚舟市第一人民医院"));
    EXPECT_EQ(about.lbServerName->text(), S("HIS"));
    EXPECT_EQ(about.Label12->text(), S("非受控版本，尽快更新！"));
    exec(S("UPDATE XT_DBMS00 SET DBBB00 = '04.00'"));
    // Now the two versions really differ, so each is shown in its own label and the joint one is
    // not used.
    gRequiredSoftwareVersion = S("05.01");
    session::gTestBuild = S("N");
    // The labels are filled on construction, so changed values need a new window.
    TfrmAbout other;
    EXPECT_EQ(other.lblVer->text(), S("〖05.01〗"));
    EXPECT_EQ(other.lblDBVer->text(), S("〖04.00〗"));
    EXPECT_EQ(other.Label12->text(), QString());
}

TEST_F(Periphery, ASkinIsStoredOnOkAndKeptForTheRunOnCancel)
{
    QDir(workstationDir.path()).mkpath(S("skins"));
    write(S("skins/blue.skn"), "QWidget { color: blue; }");
    write(S("skins/green.skn"), "QWidget { color: green; }");
    // "无", meaning no skin, comes first, followed by the files in the folder by name.
    EXPECT_EQ(SkinChoices(skinsFolder()), (QStringList{S("无"), S("blue.skn"), S("green.skn")}));
    {
        TfrmSetSkin skin;
        EXPECT_EQ(skin.ComboBox1->currentText(), S("无"));
        skin.ComboBox1->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user, so the signal is sent by hand to get the preview.
        emit skin.ComboBox1->activated(1);
        EXPECT_TRUE(qApp->styleSheet().contains(S("blue")));
        // Cancel: the skin stays in effect for this run, but the stored choice remains "无".
        skin.BitBtn1->click();
    }
    EXPECT_EQ(StoredSkin(db(), 7), S("无"));
    EXPECT_EQ(appliedSkin(), S("blue.skn"));
    {
        TfrmSetSkin skin;
        skin.ComboBox1->setCurrentIndex(2);
        // OK stores the choice for the operator.
        skin.BitBtn2->click();
    }
    EXPECT_EQ(StoredSkin(db(), 7), S("green.skn"));
    // A stored skin whose file is gone selects "无"; an open save gets the write after it.
    QFile::remove(QDir(skinsFolder()).filePath(S("green.skn")));
    TfrmSetSkin gone;
    EXPECT_EQ(gone.ComboBox1->currentText(), S("无"));
    {
        db::SaveScope save(db());
        StoreSkin(db(), 7, S("blue.skn"));
        // While a save is open the new choice is held back, so the old one is still read.
        EXPECT_EQ(StoredSkin(db(), 7), S("green.skn"));
        // Rolling the save back does not lose the choice: it is written once the save has ended,
        // as the next check shows.
        save.rollback();
    }
    EXPECT_EQ(StoredSkin(db(), 7), S("blue.skn"));
    // The style sheet belongs to the application object and would otherwise colour the windows of
    // later tests.
    ApplySkin(S("无"));
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(Periphery, TheDatabaseSwitchRefusesOrRewritesTheServerAndStartsAgain)
{
    FakeStarter starter;
    QStringList order;
    // Replaces the real restart with a fake starter and a callback that notes when the running
    // program's hold is released.
    setDatabaseSwitchParties({&starter, [&] { order << S("released"); }});
    session::gServerName = S("TESTDB");
    // "N" means that no query database is defined, which is what the first refusal reports.
    session::gQueryServerName = S("N");
    // The same as the current server, hence the second refusal.
    session::gProductionServerName = S("TESTDB");
    {
        TFrmZSKYCXKQH w;
        dialogs.answer(ui::Answer::Ok);
        w.btnCXK->click();
        EXPECT_EQ(dialogs.last().text, S("您没有定义查询库，无法切换!"));
        dialogs.answer(ui::Answer::Ok);
        w.btnZSK->click();
        EXPECT_EQ(dialogs.last().text, S("您当前使用的已经是正式库，无需切换!"));
    }
    // A refusal must leave the server name in the file untouched and start nothing.
    EXPECT_EQ(ini::IniFile(workstationDir.filePath(S("Login.INI"))).readString(S("MAIN"), S("SERVERNAME")), S("TESTDB"));
    EXPECT_TRUE(starter.starts.isEmpty());
    session::gQueryServerName = S("QUERYDB");
    {
        TFrmZSKYCXKQH w;
        w.btnCXK->click();
    }
    EXPECT_EQ(ini::IniFile(workstationDir.filePath(S("Login.INI"))).readString(S("MAIN"), S("SERVERNAME")), S("QUERYDB"));
    EXPECT_EQ(order, QStringList{S("released")});
    ASSERT_EQ(starter.starts.size(), 1);
    // The program restarts itself by its full path; the recorded text goes on with the arguments,
    // so only its beginning is compared.
    EXPECT_TRUE(starter.starts[0].startsWith(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath()));
    EXPECT_TRUE(gTerminateRequested);
    // The starter and the list captured by the callback are local to this test, so they must be
    // unregistered before it returns.
    setDatabaseSwitchParties({});
}

TEST_F(Periphery, ThePublicModuleLibraryGetsTheIdentityAndTheConnection)
{
    // Takes over the operator and department values set in SetUp, which the library is later
    // handed.
    CopyLoginSnapshot();
    RunPublicModule(S("MOD_A"));   // no library: nothing happens
    EXPECT_EQ(dialogs.shown().size(), 0u);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_PUBLICDLL_LIB), libs::libraryPath(S("publicdll.dll"))));
    // Tells the test library to fail for MOD_B, so one run succeeds and the other goes wrong.
    write(S("publicdll.ini"), "[publicdll]\r\nRaise=MOD_B\r\n");
    exec(S("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00) VALUES ('+$1', 'MOD_A', '公共一', '+')"));
    // Counted over the test's own connection. The library logs its own count, and equal numbers
    // show that it works on the same database.
    const qint64 modules = db().queryValue(S("SELECT COUNT(*) FROM XT_XTMK00")).toInt();
    RunPublicModule(S("MOD_A"));
    EXPECT_EQ(dialogs.shown().size(), 0u);
    dialogs.answer(ui::Answer::Ok);
    RunPublicModule(S("MOD_B"));
    // A failure inside the library ends in a message box and does not reach the caller as an
    // exception.
    EXPECT_EQ(dialogs.last().text, S("dll_public   Error!"));
    QFile log(workstationDir.filePath(S("publicdll.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // One line per call: the failing module had been entered too, but the call made without the
    // library left none.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], S("MOD_A|张敏|A1001|7|岚舟市第一人民医院|门诊收费处|12|%1|app|screen").arg(modules));
}

TEST_F(Periphery, TemporaryFilesGoThroughTheirLibrary)
{
    // Without the library nothing is erased and the result is false, not an error.
    EXPECT_FALSE(EraseTempFiles(workstationDir.path() + u'/', S("*.DB;*.MB")));
    write(S("a.DB"), "x");
    write(S("b.mb"), "x");
    write(S("keep.txt"), "x");
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(HIS_ERASETEMP_LIB), libs::libraryPath(S("EraseTempFile.dll"))));
    // Patterns are separated by semicolons and ignore case, so "*.MB" also takes b.mb, while the
    // text file stays.
    EXPECT_TRUE(EraseTempFiles(workstationDir.path() + u'/', S("*.DB;*.MB")));
    EXPECT_FALSE(QFile::exists(workstationDir.filePath(S("a.DB"))));
    EXPECT_FALSE(QFile::exists(workstationDir.filePath(S("b.mb"))));
    EXPECT_TRUE(QFile::exists(workstationDir.filePath(S("keep.txt"))));
    // A file that is no library cannot be loaded: the error names the library.
    QFile::remove(libs::libraryPath(S("EraseTempFile.dll")));
    // A library that is present but cannot be loaded is treated differently from a missing one: it
    // throws.
    write(libs::libraryFileName(S("EraseTempFile.dll")), "not a library");
    EXPECT_THROW(EraseTempFiles(workstationDir.path() + u'/', S("*.DB")), std::runtime_error);
}

TEST_F(Periphery, TheReportConnectionIsASecondSessionOnTheSameDatabase)
{
    ASSERT_TRUE(session::ConnectReportAdo());
    EXPECT_TRUE(session::gReportAdoConnected);
    ASSERT_TRUE(session::reportAdoConnection());
    // The employee seeded by the fixture is visible over the second connection, so both sessions
    // use the same database.
    EXPECT_EQ(session::reportAdoConnection()->queryValue(S("SELECT COUNT(*) FROM BM_YGBM00 WHERE YGBH00 = 7")).toInt(), 1);
    session::closeReportAdo();
    // The flag follows the connection and must not stay set after closing.
    EXPECT_FALSE(session::gReportAdoConnected);
}

} // namespace
