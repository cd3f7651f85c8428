#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <optional>
#include <vector>

namespace his::shell {

// The workstation and the cashier window it works as, set after each login. gCashierWindowNo
// lives with the login values (Globals.h).
extern QString gLocalIpAddress;          // this machine's first address, dotted
extern QString gMachineNo;               // JQBH00 in XT_SQIPDZ, "0" when not registered
extern QString gCashierWindowName;
extern QString gCashierWindowState;      // "0" working, "1" paused, "2" stopped, "3" none chosen
extern QString gCashierWindowEntryMode;  // parameter YF_CKJRZTXG: "Y" (initial) or "M"

// After every login: checks that this machine may work (parameter XT_SQIPDZ "Y" refuses a machine
// missing from XT_SQIPDZ), marks it logged in, chooses the login department's cashier window and
// sets it working, asks before leaving a window that may still be working, and may stop the
// previous window. False keeps the login window open: a refused machine, a failed registration
// query, or No to the question (the previous window is then kept). A failing parameter query
// throws DbError.
bool SelectCashierWindow();

// One row of the window-state log XT_XTCZRZ, committed on its own; every error is dropped.
void WriteOperationLog(const QString& window, const QString& oldState, const QString& newState);

void resetCashierWindowValues();

// A cashier window as the choice dialog lists it.
struct CashierWindowRow {
    QString no, name, state;
};
// The login department's windows in use, this workstation's first, then stopped before paused
// before working, then by number.
std::vector<CashierWindowRow> CashierWindowsOfDepartment(db::Connection& db, qint64 department, const QString& machineNo);
// The window chosen in "窗口设置" becomes the held one and is marked working; the window held
// before is marked stopped. Choosing a window another workstation marked working asks first; No
// (false) keeps the previous window, as does a mark that fails (after its error box). Nothing
// chosen releases the held window, marked stopped.
bool ChooseCashierWindow(db::Connection& db, const std::optional<CashierWindowRow>& chosen);
// The held window's state ("0" working, "1" paused, "2" stopped) in "窗口状态设置"; false with
// no window held or when the mark failed (the held state is kept).
bool SetCashierWindowState(db::Connection& db, const QString& state);
// The held window's name and state as the status bar shows them.
QString CashierWindowStatusText();

} // namespace his::shell
