#pragma once

namespace his::db {
class Connection;
}

namespace his::session {

// The report centre's own connection: a second session on the working connection's database,
// as the same schema role (no password text of its own). gReportAdoConnected says whether it is open.
extern bool gReportAdoConnected;
bool ConnectReportAdo();
db::Connection* reportAdoConnection();
void closeReportAdo();

} // namespace his::session
