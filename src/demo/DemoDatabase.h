#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <functional>

namespace his::demo {

// Creates (or rebuilds, when the schema changed) the embedded demo database named by the demo
// alias of the workstation folder's aliases.ini and fills it with `seed` inside one save.
// A no-op for a PostgreSQL alias, which the setup builds.
void prepareDemoDatabase(const QString& workstationFolder, const std::function<void(db::Connection&)>& seed);

} // namespace his::demo
