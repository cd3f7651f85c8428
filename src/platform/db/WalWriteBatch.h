#pragma once

namespace his::db {

// SQLite writes a commit's log as two system calls a page (frame header, then page). This makes
// the process's default SQLite file layer gather a commit's frames and write them in one call,
// before the commit is published; nothing else about the files changes. Safe to call often.
void installWalWriteBatching();

} // namespace his::db
