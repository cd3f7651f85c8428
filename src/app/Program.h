#pragma once

#include "shell/Startup.h"

#include <QString>

namespace his::db {
class Connection;
}

namespace his::app {

// Everything main() sets up before the start-up runs: procedures, windows, session loader,
// card readers and the start-up steps. The road tests call the same function.
shell::StartupSteps setUpProgram(const QString& folder);

// The demo database's rows.
void seedDemoRows(db::Connection& c);

} // namespace his::app
