#pragma once

#include <QString>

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

} // namespace his::shell
