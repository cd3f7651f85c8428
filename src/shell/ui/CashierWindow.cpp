/*
 * Ties the workstation to one cashier window of the login department and keeps that window's state
 * in BM_CKBM00. SelectCashierWindow does this at login: it reads the machine's registration, picks
 * a window, marks it working and may stop the one held before. While logged in,
 * ChooseCashierWindow switches or releases the window and SetCashierWindowState changes its state;
 * both write the row first and touch the globals after the write succeeded. The globals here and
 * session::gCashierWindowNo are the shared state: number, name and state describe one window and
 * have to change together.
 */
#include "shell/ui/CashierWindow.h"

#include "shell/ui/DataModule.h"
#include "session/LoginValues.h"
#include "session/LoginIni.h"
#include "widgets/ui/Messages.h"
#include "shell/engine/OwnWrite.h"
#include "platform/db/Connection.h"

namespace his::shell {

QString gLocalIpAddress;
QString gMachineNo;
QString gCashierWindowName;
QString gCashierWindowState = QStringLiteral("3");
QString gCashierWindowEntryMode = QStringLiteral("Y");

namespace {


// A copy of the held number, name and state, taken before the globals are overwritten so that the
// old window can still be compared, logged or restored.
struct Window {
    QString no, name, state;
};

} // namespace

void WriteOperationLog(const QString& window, const QString& oldState, const QString& newState)
{
    const QString content = QStringLiteral("XTDM:") + session::gSystemCode + QStringLiteral(" 操作员:") + session::gOperatorName +
                            QStringLiteral(" 操作员机器ip:") + gLocalIpAddress + QStringLiteral(" 操作内容：窗口") +
                            window + QStringLiteral("状态") + oldState + QStringLiteral("->") + newState;
    bool numeric = false;
    const qint64 windowNumber = window.trimmed().toLongLong(&numeric);
    // DATAID gets a number when the window number parses as one and the unchanged text otherwise:
    // "05" is stored as 5, "A1" as "A1".
    const db::Value dataId = numeric ? db::Value(windowNumber) : db::Value(window);
    const qint64 operatorId = session::gOperatorId;
    try {
        RunOwnWrite(hisDb(), QStringLiteral("XT_XTCZRZ"), [=](db::Connection& c) {
            // Date and time come from one reading of the server clock, so CZRQ00 and CZSJ00 cannot
            // fall on different sides of midnight.
            const QDateTime now = c.serverNow();
            c.exec(QStringLiteral("INSERT INTO XT_XTCZRZ (CZID00, CZTABLE, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
                                  "VALUES (:id, 'BM_CKBM00', 1, :czry, :cznr, :dataid, :rq, :sj)"),
                   {{QStringLiteral("id"), c.nextValue(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))},
                    {QStringLiteral("czry"), operatorId}, {QStringLiteral("cznr"), content},
                    {QStringLiteral("dataid"), dataId}, {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
                    {QStringLiteral("sj"), now.toString(QStringLiteral("HH:mm:ss"))}});
        });
    } catch (const std::exception&) {
        // The log never stops the work it records (no connection, for one).
    }
}

// Runs in a fixed order: the registration checks come before any write, and the question about the
// previous window comes before any BM_CKBM00 row changes. A refused machine is therefore not
// marked as logged in, and answering No leaves the window states as they were.
bool SelectCashierWindow()
{
    db::Connection& c = hisDb();

    // 1. The address stays as it was when the host name does not resolve.
    if (const QString ip = GetLocalIpAddress(); !ip.isEmpty())
        gLocalIpAddress = ip;
    const QString ip = gLocalIpAddress.trimmed();

    // 2. The machine's registration; a failing query refuses rather than letting it pass.
    db::ResultSet machine;
    if (!c.attempt([&] {
            machine = c.query(QStringLiteral("SELECT JQBH00 FROM XT_SQIPDZ WHERE IP0000 = :ip"),
                              {{QStringLiteral("ip"), ip}});
        })) {
        widgets::ShowErrorBox(QStringLiteral("无法读取本机") + ip + QStringLiteral("的登记信息，不能登录该系统！\n") + c.lastError());
        return false;
    }
    const bool registered = !machine.empty();
    // "0" stands for an unregistered machine; step 5 tests for it and then skips the XT_SQIPDZ
    // update.
    gMachineNo = registered ? machine.first().str(u"JQBH00") : QStringLiteral("0");

    // 3. The entry mode and the registration switch.
    QString registrationSwitch;
    const db::ResultSet params = c.query(
        QStringLiteral("SELECT NAME00, VALUE0 FROM XT_XTCS00 WHERE NAME00 IN ('YF_CKJRZTXG', 'XT_SQIPDZ')"));
    // The query returns no other names, so the else branch is XT_SQIPDZ. A parameter without a row
    // changes nothing: the entry mode keeps its present value and the switch stays empty, which
    // lets an unregistered machine pass.
    for (const db::Row& r : params) {
        if (r.str(u"NAME00") == u"YF_CKJRZTXG")
            gCashierWindowEntryMode = r.str(u"VALUE0").trimmed();
        else
            registrationSwitch = r.str(u"VALUE0").trimmed();
    }

    // 4.
    if (registrationSwitch == u"Y" && !registered) {
        widgets::ShowErrorBox(QStringLiteral("本机") + ip + QStringLiteral("无权在该部门操作该系统！"));
        return false;
    }

    // 5.
    if (gMachineNo != u"0") {
        const QString no = gMachineNo.trimmed();
        RunOwnWrite(c, QStringLiteral("XT_SQIPDZ login"), [no](db::Connection& conn) {
            conn.exec(QStringLiteral("UPDATE XT_SQIPDZ SET ZT0000 = '1' WHERE JQBH00 = :jqbh"), {{QStringLiteral("jqbh"), no}});
        });
    }

    // 6-7. Ranking: this workstation's window, the one used before, the machine's windows, stopped
    // before paused before working, then by number.
    const Window previous{session::gCashierWindowNo, gCashierWindowName, gCashierWindowState};
    // With no window held before, "0" is bound in its place as the preference.
    const QString previousPreference = previous.no.isEmpty() ? QStringLiteral("0") : previous.no.trimmed();
    db::ResultSet windows;
    // The CASE terms rank strictly in turn, so this workstation's default window wins whatever its
    // state. If none of the three matches, state decides: among windows in states 0, 2 and 1 the
    // one in state 2 is taken, and a window with a null state would come before it. A failing
    // query still lets the login go on, with the held window untouched and steps 8 to 10 skipped.
    if (!c.attempt([&] {
            windows = c.query(
                QStringLiteral("SELECT CKBH00, CKMC00, ZT0000 FROM BM_CKBM00 WHERE BMBH00 = :bmbh AND FLAG00 LIKE '%' "
                               "ORDER BY CASE WHEN CKBH00 = :mrck THEN 0 ELSE 1 END, "
                               "CASE WHEN CKBH00 = :prev THEN 0 ELSE 1 END, "
                               "CASE WHEN JQBH00 = :jqbh THEN 0 ELSE 1 END, "
                               "ZT0000 DESC NULLS FIRST, CKBH00 NULLS LAST LIMIT 1"),
                {{QStringLiteral("bmbh"), session::gDepartmentId}, {QStringLiteral("mrck"), session::gDefaultCashierWindowNo.trimmed()},
                 {QStringLiteral("prev"), previousPreference}, {QStringLiteral("jqbh"), gMachineNo.trimmed()}});
        }))
        return true;
    // A department without windows is no error: nothing is held afterwards, and the empty number
    // keeps step 9 from running.
    if (windows.empty()) {
        session::gCashierWindowNo.clear();
        gCashierWindowName.clear();
        gCashierWindowState = QStringLiteral("3");
    } else {
        session::gCashierWindowNo = windows.first().str(u"CKBH00");
        gCashierWindowName = windows.first().str(u"CKMC00");
        gCashierWindowState = windows.first().str(u"ZT0000");
    }
    const QString chosen = session::gCashierWindowNo.trimmed();
    // Both numbers are compared trimmed, so "01 " and "01" count as the same window. It is also
    // true when no window was found, so step 10 can stop the previous window in that case too.
    const bool leavesPrevious = !previous.no.trimmed().isEmpty() && previous.no.trimmed() != chosen;

    // 8.
    if (leavesPrevious && previous.state == u"0" &&
        !widgets::AskYesNo(QStringLiteral("请确认该窗口已退出工作！"), previous.name.trimmed() + QStringLiteral("可能还在工作中！"))) {
        // All three values go back together, because the query result has already replaced them.
        session::gCashierWindowNo = previous.no;
        gCashierWindowName = previous.name;
        gCashierWindowState = previous.state;
        return false;
    }

    // In entry mode "M" the system codes "R" and "2" leave window states alone at login: neither
    // step 9 nor step 10 runs for them.
    const bool keepsStatesHere = gCashierWindowEntryMode == u"M" && (session::gSystemCode == u"R" || session::gSystemCode == u"2");

    // 9.
    if (!chosen.isEmpty() && gCashierWindowState != u"0" &&
        (gCashierWindowEntryMode == u"Y" || (gCashierWindowEntryMode == u"M" && !keepsStatesHere))) {
        // Copied first because the callback sets the global to "0"; the log entry needs the old
        // state, for example 2->0.
        const QString before = gCashierWindowState;
        RunOwnWrite(c, QStringLiteral("BM_CKBM00 working"), [chosen, before](db::Connection& conn) {
            conn.exec(QStringLiteral("UPDATE BM_CKBM00 SET ZT0000 = '0' WHERE CKBH00 = :ckbh"), {{QStringLiteral("ckbh"), chosen}});
            WriteOperationLog(chosen, before, QStringLiteral("0"));
            gCashierWindowState = QStringLiteral("0");
        });
    }

    // 10.
    if (session::gStopOldCashierWindow == u"Y" && leavesPrevious && !keepsStatesHere) {
        const QString old = previous.no.trimmed();
        const QString oldState = previous.state;
        RunOwnWrite(c, QStringLiteral("BM_CKBM00 stopped"), [old, oldState](db::Connection& conn) {
            conn.exec(QStringLiteral("UPDATE BM_CKBM00 SET ZT0000 = '2' WHERE CKBH00 = :ckbh"), {{QStringLiteral("ckbh"), old}});
            WriteOperationLog(old, oldState, QStringLiteral("2"));
        });
    }
    return true;
}

// The values are trimmed here because the dialog looks up the held number, itself trimmed, by
// exact match, and ChooseCashierWindow compares numbers the same way. Windows with a null state
// come after the others of their group.
std::vector<CashierWindowRow> CashierWindowsOfDepartment(db::Connection& db, qint64 department, const QString& machineNo)
{
    std::vector<CashierWindowRow> rows;
    for (const db::Row& r : db.query(QStringLiteral("SELECT CKBH00, CKMC00, ZT0000 FROM BM_CKBM00 WHERE BMBH00 = :bmbh AND FLAG00 = '1' "
                                                    "ORDER BY CASE WHEN JQBH00 = :jqbh THEN 0 ELSE 1 END, ZT0000 DESC NULLS LAST, CKBH00"),
                                     {{QStringLiteral("bmbh"), department}, {QStringLiteral("jqbh"), machineNo.trimmed()}}))
        rows.push_back({r.str(u"CKBH00").trimmed(), r.str(u"CKMC00").trimmed(), r.str(u"ZT0000").trimmed()});
    return rows;
}

namespace {

// One state mark committed on its own; false (after the error box) when it failed.
bool markWindow(db::Connection& db, const QString& no, const QString& state)
{
    // Stays true unless the error callback runs; the callback holds a reference to this local, so
    // it must not outlive the call.
    bool ok = true;
    RunOwnWrite(
        db, QStringLiteral("BM_CKBM00 state"),
        [no, state](db::Connection& c) {
            c.exec(QStringLiteral("UPDATE BM_CKBM00 SET ZT0000 = :zt WHERE CKBH00 = :ckbh"),
                   {{QStringLiteral("zt"), state}, {QStringLiteral("ckbh"), no}});
        },
        [&ok](const QString& error) {
            ok = false;
            widgets::ShowErrorBox(QStringLiteral("窗口状态保存失败!\n") + error);
        });
    return ok;
}

// Replaces the three held values in one step; callers do this after the row has been marked.
void holdWindow(const Window& w)
{
    session::gCashierWindowNo = w.no;
    gCashierWindowName = w.name;
    gCashierWindowState = w.state;
}

} // namespace

// The new window is marked and held before the old one is released, so a failure on the new one
// leaves the old one untouched in both the table and the globals.
bool ChooseCashierWindow(db::Connection& db, const std::optional<CashierWindowRow>& chosen)
{
    const Window previous{session::gCashierWindowNo.trimmed(), gCashierWindowName, gCashierWindowState};
    if (!chosen) {
        // A window nobody holds any more is not left shown as working.
        if (!previous.no.isEmpty() && !markWindow(db, previous.no, QStringLiteral("2")))
            return false;
        // The state becomes empty here, not "3" as at start; SetCashierWindowState treats both as
        // no window held.
        holdWindow({QString(), QString(), QString()});
        return true;
    }
    // Choosing the window already held skips the question but still marks it, so a paused window
    // goes back to working.
    if (chosen->no != previous.no) {
        // Reads the state afresh, since another workstation may have changed it after the list was
        // filled; chosen->state is not consulted.
        const db::ResultSet working = db.query(QStringLiteral("SELECT CKBH00 FROM BM_CKBM00 WHERE CKBH00 = :ckbh AND ZT0000 = '0'"),
                                               {{QStringLiteral("ckbh"), chosen->no}});
        if (!working.empty() && !widgets::AskYesNo(QStringLiteral("请确认该窗口已退出工作！"), chosen->name + QStringLiteral("可能还在工作中！")))
            return false;
    }
    // The held values change only with the row: a failed mark keeps the window held before.
    if (!markWindow(db, chosen->no, QStringLiteral("0")))
        return false;
    holdWindow({chosen->no, chosen->name, QStringLiteral("0")});
    // The new window is already held at this point, so a failure here shows its error box but does
    // not change the result.
    if (!previous.no.isEmpty() && previous.no != chosen->no)
        markWindow(db, previous.no, QStringLiteral("2"));
    return true;
}

// The state is written as given, without a range check, so callers have to pass "0", "1" or "2".
// The global follows after the row is saved and keeps the old state if saving fails.
bool SetCashierWindowState(db::Connection& db, const QString& state)
{
    if (session::gCashierWindowNo.trimmed().isEmpty() || gCashierWindowState == u"3" || gCashierWindowState.isEmpty())
        return false;
    if (!markWindow(db, session::gCashierWindowNo.trimmed(), state))
        return false;
    gCashierWindowState = state;
    return true;
}

QString CashierWindowStatusText()
{
    static const char* const states[] = {"(工作中)", "(暂停工作)", "(停止工作)"};
    const int state = gCashierWindowState.toInt();
    // The length test matters because toInt() gives 0 for an empty string, which would otherwise
    // read as working. State "1" picks the second caption, while "3" and an empty state show the
    // name alone.
    const bool known = gCashierWindowState.size() == 1 && state >= 0 && state <= 2;
    return gCashierWindowName + (known ? QString::fromUtf8(states[state]) : QString());
}

// Returns to the values before any login. With the number empty, the next SelectCashierWindow sees
// no previous window, so it neither asks about one nor stops one.
void resetCashierWindowValues()
{
    gLocalIpAddress.clear();
    gMachineNo.clear();
    session::gCashierWindowNo.clear();
    gCashierWindowName.clear();
    gCashierWindowState = QStringLiteral("3");
    gCashierWindowEntryMode = QStringLiteral("Y");
}

} // namespace his::shell
