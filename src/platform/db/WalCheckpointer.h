#pragma once

#include <chrono>
#include <memory>
#include <string>

struct sqlite3;

namespace his::db {

// Copies a SQLite database's write-ahead log back into its file on a thread of its own. SQLite
// would otherwise do it inside the commit that fills the log, and that commit would wait for both
// files to reach the disk: a cashier's save held up by a flush of everyone's work.
//
// One copier per database file, shared by the connections that have it open. If the copier falls
// far behind (a long run of saves without a pause), the next commit copies the rest itself, so the
// log can start over and stays bounded.
class WalCheckpointer {
public:
    // Takes over `handle`'s log copying. Returns null, leaving SQLite's own copying, when the
    // database is not a file in write-ahead-log mode.
    static std::shared_ptr<WalCheckpointer> attach(sqlite3* handle);
    // Gives `handle`'s copying back to SQLite; the handle is about to close.
    static void detach(sqlite3* handle);

    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // The log holds this many pages after a commit on `handle`.
    void logged(sqlite3* handle, const char* schema, int pages);

    // Pages in the log from which the copier starts, and from which a commit copies itself.
    static constexpr int StartPages = 1000;
    static constexpr int CatchUpPages = 16000;
    // How long the copier lets commits gather once woken: one copy and one flush for all of them.
    static constexpr std::chrono::milliseconds GatherTime{50};

    // How many copies ran on the thread so far (for tests).
    int copies() const;

private:
    explicit WalCheckpointer(std::string path);
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace his::db
