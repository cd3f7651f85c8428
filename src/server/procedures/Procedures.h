#pragma once

namespace his::server {

// Registers the database side's procedures and functions under their database names, so the
// program calls them through StoredProc on either backend. Safe to call more than once.
void registerServerProcedures();

} // namespace his::server
