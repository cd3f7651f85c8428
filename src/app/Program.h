#pragma once

#include "shell/ui/Startup.h"

#include <QString>

namespace his {
class Registry;
}

namespace his::db {
class Connection;
}

namespace his::app {

// Every subsystem's windows, procedures, demo rows and state reset, as main() has them.
void registerSubsystems(Registry& r);

// Everything main() sets up before the start-up runs: the subsystems (each installs its own hooks
// of the start-up and the session) and the start-up steps. The road tests call the same function.
shell::StartupSteps setUpProgram();

// The demo database's rows.
void seedDemoRows(db::Connection& c);

} // namespace his::app
