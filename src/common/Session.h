#pragma once

#include "platform/db/Connection.h"
#include "shell/TfrmMain.h"

namespace his::common {

extern int gLookupFieldIndex;      // 0 code, 1 name, 2 pinyin, 3 wubi
extern int gLookupMatchModeIndex;  // 0 when IPTDRT is "Y", else 1

// Loads the charging parameters and fills the defaults the business windows read when the
// operator has none (page size and direction, receipt port, look-up mode).
shell::SessionSettings PrepareSessionParameters(db::Connection& db);
// Makes the main window load the session this way, and shows database errors the charging way.
void installSessionSupport();

} // namespace his::common
