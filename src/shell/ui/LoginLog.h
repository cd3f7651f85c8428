#pragma once

#include "session/LoginDepartment.h"

#include <QString>

namespace his::shell {

// After a successful login, before the cashier window is chosen: writes the login's row into
// XT_XTRZ00 and loads the login department's hospital values. A failed write shows the error
// form ("系统登陆失败！"), asks the program to end and gives false; the steps after it do not
// run. Failing reads throw DbError to the caller's handler. A failing SF_SF_GETYYID00 shows its
// message and the login goes on.
bool WriteLoginLog();

// Gives the open login-log row the server's exit date and time. Errors are rolled back and
// dropped: the program goes on ending.
void CloseLoginLogRow();

// The end of a login (program exit, database switch): closes the log row, frees this machine's
// XT_SQIPDZ entry and, when Login.INI CKTCXG is "Y", stops the chosen cashier window. Errors
// are dropped.
void CloseSession();

void resetLoginLogValues();

} // namespace his::shell
