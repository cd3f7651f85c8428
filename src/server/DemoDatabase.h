#pragma once

#include "platform/db/Connection.h"

#include <QString>

namespace his::server {

// Fills a freshly built demo database with its demonstration data.
void seedDemo(db::Connection& c);

// Creates (or rebuilds, when the schema changed) the embedded demo database named by the demo
// alias of the workstation folder's aliases.ini. A no-op for a PostgreSQL alias, which the
// setup builds.
void prepareDemoDatabase(const QString& workstationFolder);

} // namespace his::server
