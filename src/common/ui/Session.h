#pragma once

#include "platform/db/Connection.h"
#include "session/Session.h"

namespace his::common {

extern int gLookupFieldIndex;      // 0 code, 1 name, 2 pinyin, 3 wubi
extern int gLookupMatchModeIndex;  // 0 when IPTDRT is "Y", else 1

// Loads the charging parameters and fills the defaults the business windows read when the
// operator has none (page size and direction, receipt port, look-up mode).
session::SessionSettings PrepareSessionParameters(db::Connection& db);
// Shows database errors the charging way (the main window's session loader is installed by the
// start-up, which knows both).
void installSessionSupport();

} // namespace his::common
