/*
 * Runs the cashier-window functions against a test database and compares the three places where
 * their effect shows: the session globals, the state column of BM_CKBM00 and the log in XT_XTCZRZ.
 * SelectCashierWindow first settles whether the machine may log in, then picks a window of the
 * operator's department, then marks it working and logs that if the entry mode says so. The
 * fixture resets the shared globals around a test and seeds committed rows for the call to find.
 * In the data, state 0 is working, 1 paused and 2 stopped, while the global state 3 goes with
 * holding no window.
 */
#include "support/Fixtures.h"
#include "shell/ui/CashierWindow.h"
#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"

#include <gtest/gtest.h>

using namespace his;
using namespace his::shell;

namespace {

class CashierWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The held window lives in globals that outlast the fixture object, so it is reset here
        // and again in TearDown; otherwise a window held by one test would count as the previous
        // window in the next.
        resetCashierWindowValues();
        // These three values come back in the checks: 7 as CZRYBM of the log row, the name inside
        // the log text, and 11 as the department whose windows may be chosen.
        session::gOperatorId = 7;
        session::gOperatorName = QStringLiteral("张敏");
        session::gDepartmentId = 11;
        // The address depends on the host that runs the tests, so it is asked for once and reused
        // both to register "this machine" and to build the expected texts.
        ip = GetLocalIpAddress();
        if (ip.isEmpty()) {
            // A host without a resolvable name keeps the address it had.
            gLocalIpAddress = QStringLiteral("10.9.8.7");
            // The expected texts are built from ip, so it has to follow the global just set.
            ip = gLocalIpAddress;
        }
    }
    void TearDown() override
    {
        resetCashierWindowValues();
        DbTest::TearDown();
    }
    // Commits the statement in a save of its own, so seeded rows are not left in an open save when
    // the function under test starts working.
    void exec(const QString& sql, const db::Params& params = {})
    {
        db::SaveScope save(db());
        db().exec(sql, params);
        save.commit();
    }
    // A machine starts with ZT0000 '0', not logged in; a successful login of that machine turns it
    // to '1'.
    void registerMachine(const QString& no, const QString& address)
    {
        exec(QStringLiteral("INSERT INTO XT_SQIPDZ (JQBH00, IP0000, ZT0000) VALUES (:no, :ip, '0')"),
             {{QStringLiteral("no"), no}, {QStringLiteral("ip"), address}});
    }
    // Adds a row and does not replace an older one, so a test that tries several values has to
    // empty XT_XTCS00 between them.
    void param(const QString& name, const QString& value)
    {
        exec(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0) VALUES (:n, :v)"),
             {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}});
    }
    // The defaults describe a window that can be chosen: the operator's department 11, in use
    // (flag "1") and tied to no machine. The name follows from the number, so "5" is stored as
    // "5号窗口".
    void window(const QString& no, const QString& state, int dept = 11, const QString& machine = {},
                const QString& flag = QStringLiteral("1"))
    {
        exec(QStringLiteral("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, ZT0000, BMBH00, FLAG00, JQBH00) VALUES (:no, :name, :zt, :dept, :flag, :jq)"),
             {{QStringLiteral("no"), no}, {QStringLiteral("name"), no + QStringLiteral("号窗口")},
              {QStringLiteral("zt"), state}, {QStringLiteral("dept"), dept}, {QStringLiteral("flag"), flag},
              {QStringLiteral("jq"), machine}});
    }
    // Reads the stored state and not the global one, so a check can tell a change that reached the
    // table from one made in memory.
    QString stateOf(const QString& no)
    {
        return db().queryValue(QStringLiteral("SELECT ZT0000 FROM BM_CKBM00 WHERE CKBH00 = :no"), {{QStringLiteral("no"), no}}).toString();
    }
    QStringList logContents()
    {
        QStringList out;
        // Ordering by CZID00 gives the order in which the entries took their ids, which matters
        // where one call logs two windows.
        for (const db::Row& r : db().query(QStringLiteral("SELECT CZNR00 FROM XT_XTCZRZ ORDER BY CZID00")))
            out << r.str(u"CZNR00");
        return out;
    }
    // Builds the full log line for one state change; window 5 going from 2 to 0 ends in
    // "窗口5状态2->0". System code 4 is fixed here, so a test that sets another code must swap the
    // prefix.
    QString logText(const QString& window, const QString& from, const QString& to) const
    {
        return QStringLiteral("XTDM:4 操作员:张敏 操作员机器ip:") + ip + QStringLiteral(" 操作内容：窗口") + window +
               QStringLiteral("状态") + from + QStringLiteral("->") + to;
    }
    // Makes "His_DB" a fresh connection inside an open save and shadows the table with a
    // temporary one that lacks the program's columns.
    std::unique_ptr<db::SaveScope> shadowTable(const QString& table)
    {
        db::addConnection(test::database().connect());
        // The save is handed to the caller, which must keep it alive during the call under test
        // and ends it with rollback.
        auto save = std::make_unique<db::SaveScope>(db());
        // With OTHER0 as its one column, the table makes a query for the program's columns fail
        // outright. An emptied real table would give zero rows instead, which is a different case
        // for the code under test.
        db().execDdl(QStringLiteral("CREATE TEMP TABLE %1 (OTHER0 TEXT)").arg(table));
        return save;
    }
    QString ip;
};

TEST_F(CashierWindow, AnUnregisteredMachineIsRefusedWhenRegistrationIsRequired)
{
    param(QStringLiteral("XT_SQIPDZ"), QStringLiteral("Y"));
    // Another machine is registered, so the refusal comes from this address having no match and
    // not from an empty table.
    registerMachine(QStringLiteral("M01"), QStringLiteral("10.255.0.1"));
    // This window could be chosen by its department, flag and state. That it is still "2" at the
    // end shows that the refusal comes before any window is touched.
    window(QStringLiteral("3"), QStringLiteral("2"));
    // The message box runs inside the call below, so its answer has to be queued beforehand.
    dialogs.answer(ui::Answer::Ok);
    EXPECT_FALSE(SelectCashierWindow());
    EXPECT_EQ(dialogs.last().text, QStringLiteral("本机") + ip + QStringLiteral("无权在该部门操作该系统！"));
    EXPECT_EQ(dialogs.last().caption, session::appTitle());
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    EXPECT_EQ(gLocalIpAddress, ip);
    // "0" is the number of a machine that was looked up and not found; after a failed lookup the
    // number stays empty instead.
    EXPECT_EQ(gMachineNo, QStringLiteral("0"));
    EXPECT_TRUE(session::gCashierWindowNo.isEmpty());
    EXPECT_EQ(gCashierWindowState, QStringLiteral("3"));
    EXPECT_EQ(stateOf(QStringLiteral("3")), QStringLiteral("2"));
    EXPECT_TRUE(logContents().isEmpty());
}

TEST_F(CashierWindow, AnUnregisteredMachineWorksUnlessRegistrationIsRequired)
{
    registerMachine(QStringLiteral("M01"), QStringLiteral("10.255.0.1"));
    // Only a capital "Y" demands registration: "y" lets the machine in just as "N" does. The empty
    // string stands for having no parameter row at all.
    for (const char* value : {"", "N", "y"}) {
        SCOPED_TRACE(value);
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        if (*value)
            param(QStringLiteral("XT_SQIPDZ"), QString::fromUtf8(value));
        EXPECT_TRUE(SelectCashierWindow());
        EXPECT_EQ(gMachineNo, QStringLiteral("0"));
        // The one row belongs to the other machine, so it must not be marked logged in on behalf
        // of this one.
        EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ")).toString(), QStringLiteral("0"));
    }
}

TEST_F(CashierWindow, ARegisteredMachineIsMarkedLoggedIn)
{
    param(QStringLiteral("XT_SQIPDZ"), QStringLiteral("Y"));
    registerMachine(QStringLiteral("M07"), ip);
    // The second row shows that the login mark is limited to the machine's own row and does not
    // spread over the table.
    registerMachine(QStringLiteral("M01"), QStringLiteral("10.255.0.1"));
    EXPECT_TRUE(SelectCashierWindow());
    EXPECT_EQ(gMachineNo, QStringLiteral("M07"));
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 'M07'")).toString(), "1");
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT ZT0000 FROM XT_SQIPDZ WHERE JQBH00 = 'M01'")).toString(), "0");
}

TEST_F(CashierWindow, WindowsRankByPreferenceThenMachineThenStateThenNumber)
{
    // A preferred "0" matches no window number and so expresses no wish; an empty previous means
    // that no window was held.
    struct Case { const char* preferred; const char* previous; bool registered; const char* chosen; };
    const Case cases[] = {
        {"2", "", true, "2"},      // this workstation's own window
        {"5", "1", true, "1"},     // preferred window of another department: the one used before
        {"6", "", true, "4"},      // a window out of use is never chosen: the machine's
        {"0", "", true, "4"},
        {"0", "", false, "3"},     // stopped before paused before working, then by number
        {"0", "2", false, "2"},
    };
    // Of the six windows below, 5 drops out by department and 6 by its empty flag. With no wish,
    // the registered machine gets 4, which carries its number. Unregistered, 3 and 4 tie as
    // stopped and the lower number wins. A previous window outranks both rules: 2 is taken in the
    // last case although it is merely paused.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preferred) + "/" + c.previous);
        // The pass before has set its chosen window working, which would change the ranking by
        // state, so the rows are built anew.
        exec(QStringLiteral("DELETE FROM BM_CKBM00"));
        exec(QStringLiteral("DELETE FROM XT_SQIPDZ"));
        if (c.registered)
            registerMachine(QStringLiteral("M07"), ip);
        window(QStringLiteral("1"), QStringLiteral("0"));
        window(QStringLiteral("2"), QStringLiteral("1"));
        window(QStringLiteral("3"), QStringLiteral("2"));
        window(QStringLiteral("4"), QStringLiteral("2"), 11, QStringLiteral("M07"));
        window(QStringLiteral("5"), QStringLiteral("2"), 12);
        window(QStringLiteral("6"), QStringLiteral("2"), 11, {}, QString());
        session::gDefaultCashierWindowNo = QString::fromUtf8(c.preferred);
        session::gCashierWindowNo = QString::fromUtf8(c.previous);
        // This name matches no seeded one, so the name check below proves that the name is read
        // again even where the number stays the same, as with previous window 1.
        gCashierWindowName = session::gCashierWindowNo.isEmpty() ? QString() : QStringLiteral("旧窗口");
        // The held window is paused and not working, because leaving a working one raises a
        // question and no answer is queued here.
        gCashierWindowState = session::gCashierWindowNo.isEmpty() ? QStringLiteral("3") : QStringLiteral("1");
        EXPECT_TRUE(SelectCashierWindow());
        EXPECT_EQ(session::gCashierWindowNo, QString::fromUtf8(c.chosen));
        EXPECT_EQ(gCashierWindowName, QString::fromUtf8(c.chosen) + QStringLiteral("号窗口"));
    }
}

TEST_F(CashierWindow, ADepartmentWithoutWindowsChoosesNone)
{
    window(QStringLiteral("5"), QStringLiteral("2"), 12);
    // Having no window to offer is not a refusal: the call succeeds, and the operator goes on
    // without a window and without a log entry.
    EXPECT_TRUE(SelectCashierWindow());
    EXPECT_TRUE(session::gCashierWindowNo.isEmpty());
    EXPECT_TRUE(gCashierWindowName.isEmpty());
    EXPECT_EQ(gCashierWindowState, QStringLiteral("3"));
    EXPECT_TRUE(logContents().isEmpty());
}

TEST_F(CashierWindow, TheChosenWindowIsSetWorkingAndLoggedByTheEntryMode)
{
    struct Case { const char* mode; const char* system; bool setsWorking; };
    // A missing mode acts like "Y" and sets the window working. "M" does so for system 4 but not
    // for R or 2, and "N" does not do it for system 4 either.
    const Case cases[] = {
        {nullptr, "4", true}, {"Y", "4", true}, {"M", "4", true}, {"M", "R", false}, {"M", "2", false}, {"N", "4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode ? c.mode : "<none>") + "/" + c.system);
        exec(QStringLiteral("DELETE FROM BM_CKBM00"));
        exec(QStringLiteral("DELETE FROM XT_XTCZRZ"));
        exec(QStringLiteral("DELETE FROM XT_XTCS00"));
        // Drops the window held from the pass before, so window 5 is chosen afresh and not as the
        // previous one.
        resetCashierWindowValues();
        if (c.mode)
            param(QStringLiteral("YF_CKJRZTXG"), QString::fromUtf8(c.mode));
        session::gSystemCode = QString::fromUtf8(c.system);
        window(QStringLiteral("5"), QStringLiteral("2"));
        EXPECT_TRUE(SelectCashierWindow());
        EXPECT_EQ(session::gCashierWindowNo, QStringLiteral("5"));
        // If the mode leaves the state alone, the global takes the state stored with the window,
        // here "2", so that it still agrees with the table.
        EXPECT_EQ(gCashierWindowState, c.setsWorking ? QStringLiteral("0") : QStringLiteral("2"));
        EXPECT_EQ(stateOf(QStringLiteral("5")), gCashierWindowState);
        const QString system = QString::fromUtf8(c.system);
        EXPECT_EQ(logContents(), c.setsWorking ? QStringList{logText(QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("0"))
                                                                    .replace(QStringLiteral("XTDM:4"), QStringLiteral("XTDM:") + system)}
                                               : QStringList{});
        if (!c.setsWorking)
            continue;
        const db::ResultSet rows = db().query(QStringLiteral("SELECT * FROM XT_XTCZRZ"));
        // Stops the test if the row is missing, since rows[0] is read next.
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].str(u"CZTABLE"), QStringLiteral("BM_CKBM00"));
        EXPECT_EQ(rows[0].integer(u"CZLX00"), 1);
        EXPECT_EQ(rows[0].integer(u"CZRYBM"), 7);
        // DATAID is the window number as an integer, so "5" becomes 5.
        EXPECT_EQ(rows[0].integer(u"DATAID"), 5);
        // The stamp is kept as text in two columns: eight digits for the day, and the time with
        // colons.
        EXPECT_EQ(rows[0].str(u"CZRQ00"), QStringLiteral("20261214"));
        EXPECT_EQ(rows[0].str(u"CZSJ00"), QStringLiteral("09:30:00"));
    }
}

TEST_F(CashierWindow, AWorkingWindowIsLeftOnlyAfterTheOperatorConfirms)
{
    struct Case { ui::Answer answer; const char* stopOld; bool selected; const char* oldStateAfter; };
    // No keeps everything as it was. Yes moves to window 5, and the old window is then stopped
    // only where the stop setting is "Y"; with "0" it stays marked working in the table.
    const Case cases[] = {
        {ui::Answer::No, "Y", false, "0"},
        {ui::Answer::Yes, "Y", true, "2"},
        {ui::Answer::Yes, "0", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopOld);
        exec(QStringLiteral("DELETE FROM BM_CKBM00"));
        exec(QStringLiteral("DELETE FROM XT_XTCZRZ"));
        window(QStringLiteral("3"), QStringLiteral("0"));
        window(QStringLiteral("5"), QStringLiteral("1"));
        // Preferring 5 is what makes the selection leave 3; otherwise the held window would be
        // taken again and nothing would be asked.
        session::gDefaultCashierWindowNo = QStringLiteral("5");
        session::gStopOldCashierWindow = QString::fromUtf8(c.stopOld);
        session::gCashierWindowNo = QStringLiteral("3");
        // The trailing blank is deliberate data: the caption must show the name without it, while
        // the global must still have it after No.
        gCashierWindowName = QStringLiteral("三号窗口 ");
        gCashierWindowState = QStringLiteral("0");
        // Empties the record of earlier passes, so last() can only mean the question asked in this
        // one.
        dialogs.clear();
        dialogs.answer(c.answer);
        EXPECT_EQ(SelectCashierWindow(), c.selected);
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("三号窗口可能还在工作中！"));
        EXPECT_EQ(dialogs.last().text, QStringLiteral("请确认该窗口已退出工作！"));
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
        EXPECT_EQ(stateOf(QStringLiteral("3")), QString::fromUtf8(c.oldStateAfter));
        if (!c.selected) {
            EXPECT_EQ(session::gCashierWindowNo, QStringLiteral("3"));
            EXPECT_EQ(gCashierWindowName, QStringLiteral("三号窗口 "));
            EXPECT_EQ(gCashierWindowState, QStringLiteral("0"));
            EXPECT_EQ(stateOf(QStringLiteral("5")), QStringLiteral("1"));
            EXPECT_TRUE(logContents().isEmpty());
            continue;
        }
        EXPECT_EQ(session::gCashierWindowNo, QStringLiteral("5"));
        EXPECT_EQ(gCashierWindowState, QStringLiteral("0"));
        // The entry for the window taken comes before the one for the window stopped: 5 goes 1->0,
        // then 3 goes 0->2.
        QStringList expected{logText(QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("0"))};
        if (QString::fromUtf8(c.stopOld) == u"Y")
            expected << logText(QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("2"));
        EXPECT_EQ(logContents(), expected);
    }
}

TEST_F(CashierWindow, AFailingRegistrationQueryRefusesTheMachine)
{
    auto save = shadowTable(QStringLiteral("XT_SQIPDZ"));
    dialogs.answer(ui::Answer::Ok);
    // No parameter demands registration here, so a machine that is merely unknown would be let in.
    // A table that cannot be read refuses it all the same.
    EXPECT_FALSE(SelectCashierWindow());
    // Only the start is compared, which leaves open what follows the fixed sentence.
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("无法读取本机") + ip + QStringLiteral("的登记信息，不能登录该系统！")));
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
    EXPECT_TRUE(gMachineNo.isEmpty());
    save->rollback();
}

TEST_F(CashierWindow, AFailingWindowQueryKeepsThePreviousWindowAndGoesOn)
{
    session::gCashierWindowNo = QStringLiteral("3");
    gCashierWindowName = QStringLiteral("三号窗口");
    gCashierWindowState = QStringLiteral("1");
    auto save = shadowTable(QStringLiteral("BM_CKBM00"));
    // Unlike a failed machine lookup, a failed window lookup does not stop the login. The held
    // window keeps number, name and state, and is not set working either.
    EXPECT_TRUE(SelectCashierWindow());
    EXPECT_EQ(session::gCashierWindowNo, QStringLiteral("3"));
    EXPECT_EQ(gCashierWindowName, QStringLiteral("三号窗口"));
    EXPECT_EQ(gCashierWindowState, QStringLiteral("1"));
    // The failed query must not leave a state change or log entry waiting to be written later.
    EXPECT_EQ(db().queuedWrites(), 0);
    save->rollback();
}

TEST_F(CashierWindow, TheWindowStateLogDropsItsOwnErrors)
{
    // The next log id is taken already: the log fails, the state change stands.
    const qint64 next = db().nextValue(QStringLiteral("SQ_XT_XTCZRZ_ID0000")) + 1;
    // Reading the sequence uses up one number, so the log will draw the one after it. If nextValue
    // gave 41, this row takes 42 and the insert of the log entry collides with it.
    exec(QStringLiteral("INSERT INTO XT_XTCZRZ (CZID00, CZNR00) VALUES (:n, 'blocker')"), {{QStringLiteral("n"), next}});
    window(QStringLiteral("5"), QStringLiteral("2"));
    EXPECT_TRUE(SelectCashierWindow());
    EXPECT_EQ(gCashierWindowState, QStringLiteral("0"));
    EXPECT_EQ(stateOf(QStringLiteral("5")), QStringLiteral("0"));
    EXPECT_EQ(logContents(), QStringList{QStringLiteral("blocker")});

    // Inside someone's save it waits for the save and survives its rollback.
    exec(QStringLiteral("DELETE FROM XT_XTCZRZ"));
    {
        db::SaveScope save(db());
        db().exec(QStringLiteral("INSERT INTO TST_LOG (LOGID, TEXT00) VALUES (1, 'theirs')"));
        WriteOperationLog(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"));
        // The entry is held back while the save is open, so it is not in the table yet.
        EXPECT_TRUE(logContents().isEmpty());
        save.rollback();
    }
    // The row written in the save is gone after the rollback, and the log entry that was requested
    // in between is there.
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM TST_LOG")).toInt(), 0);
    EXPECT_EQ(logContents(), QStringList{logText(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"))});
}

} // namespace

namespace {

// "窗口设置" lists the department's windows in use, this workstation's first, then stopped before
// paused before working.
TEST_F(CashierWindow, TheChoiceListsTheDepartmentsWindowsInUse)
{
    window(QStringLiteral("1"), QStringLiteral("0"));
    window(QStringLiteral("2"), QStringLiteral("2"));
    window(QStringLiteral("3"), QStringLiteral("1"), 11, QStringLiteral("M7"));
    window(QStringLiteral("4"), QStringLiteral("2"), 12);
    window(QStringLiteral("5"), QStringLiteral("2"), 11, {}, QStringLiteral("0"));
    QStringList order;
    for (const CashierWindowRow& w : CashierWindowsOfDepartment(db(), 11, QStringLiteral("M7")))
        order << w.no;
    // Window 3 leads because it carries M7, although it is only paused; then come 2, stopped, and
    // 1, working. Window 4 belongs to department 12 and 5 has flag "0", so both are left out.
    EXPECT_EQ(order, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

// Taking another window marks it working and stops the one held; a window another workstation
// works at is taken only after Yes; clearing the choice stops the held window.
TEST_F(CashierWindow, TakingAnotherWindowStopsTheOneHeld)
{
    struct Case {
        const char* chosenState;
        // An unset answer means that the case expects no question. The held window 1 is working in
        // that case too, so ChooseCashierWindow stops it without asking, where SelectCashierWindow
        // would ask first.
        std::optional<ui::Answer> answer;
        bool taken;
    };
    for (const Case& c : {Case{"2", std::nullopt, true}, Case{"0", ui::Answer::No, false}, Case{"0", ui::Answer::Yes, true}}) {
        SCOPED_TRACE(c.chosenState);
        exec(QStringLiteral("DELETE FROM BM_CKBM00"));
        window(QStringLiteral("1"), QStringLiteral("0"));
        window(QStringLiteral("2"), QString::fromLatin1(c.chosenState));
        session::gCashierWindowNo = QStringLiteral("1");
        gCashierWindowName = QStringLiteral("1号窗口");
        gCashierWindowState = QStringLiteral("0");
        if (c.answer)
            dialogs.answer(*c.answer);
        // The row handed over carries the same state as the table. After No the call returns
        // false, and the held window and both stored states stay as they were.
        EXPECT_EQ(ChooseCashierWindow(db(), CashierWindowRow{QStringLiteral("2"), QStringLiteral("2号窗口"), QString::fromLatin1(c.chosenState)}),
                  c.taken);
        EXPECT_EQ(session::gCashierWindowNo, c.taken ? QStringLiteral("2") : QStringLiteral("1"));
        EXPECT_EQ(stateOf(QStringLiteral("1")), c.taken ? QStringLiteral("2") : QStringLiteral("0"));
        EXPECT_EQ(stateOf(QStringLiteral("2")), c.taken ? QStringLiteral("0") : QString::fromLatin1(c.chosenState));
        EXPECT_EQ(CashierWindowStatusText(), c.taken ? QStringLiteral("2号窗口(工作中)") : QStringLiteral("1号窗口(工作中)"));
    }
    // The window held, chosen again, stays working without a question.
    EXPECT_TRUE(ChooseCashierWindow(db(), CashierWindowRow{QStringLiteral("2"), QStringLiteral("2号窗口"), QStringLiteral("0")}));
    EXPECT_EQ(stateOf(QStringLiteral("2")), QStringLiteral("0"));
    // Passing no row clears the choice; the last pass left window 2 held and working, so this is
    // the one that gets stopped.
    EXPECT_TRUE(ChooseCashierWindow(db(), std::nullopt));
    EXPECT_EQ(session::gCashierWindowNo, QString());
    EXPECT_EQ(stateOf(QStringLiteral("2")), QStringLiteral("2"));
    // Without a held window there is no row to change, and the call reports this by returning
    // false.
    EXPECT_FALSE(SetCashierWindowState(db(), QStringLiteral("1"))) << "no window held";
}

TEST_F(CashierWindow, TheHeldWindowsStateIsSet)
{
    window(QStringLiteral("1"), QStringLiteral("0"));
    session::gCashierWindowNo = QStringLiteral("1");
    gCashierWindowName = QStringLiteral("1号窗口");
    gCashierWindowState = QStringLiteral("0");
    // Starting from working, this order makes each call a real change and ends at working again.
    for (const char* state : {"1", "2", "0"}) {
        EXPECT_TRUE(SetCashierWindowState(db(), QString::fromLatin1(state)));
        EXPECT_EQ(stateOf(QStringLiteral("1")), QString::fromLatin1(state));
    }
    EXPECT_TRUE(SetCashierWindowState(db(), QStringLiteral("1")));
    EXPECT_EQ(CashierWindowStatusText(), QStringLiteral("1号窗口(暂停工作)"));
}

} // namespace
