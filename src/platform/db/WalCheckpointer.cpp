#include "WalCheckpointer.h"

#include <QLoggingCategory>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <thread>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace his::db {

struct WalCheckpointer::State {
    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    bool stop = false;
    int copies = 0;
    std::thread thread;

    void run()
    {
        sqlite3* own = nullptr;
        if (sqlite3_open_v2(path.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            qCWarning(lcDb) << "the log copier could not open" << path.c_str() << ":" << sqlite3_errmsg(own);
            sqlite3_close(own);
            own = nullptr;
        } else {
            // As the program's own connections: the copy flushes the log, then the file, and a
            // moment's lock by a writer is waited out.
            sqlite3_busy_timeout(own, 1000);
            sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return pending || stop; });
            // Lets the commits of a busy moment gather first: a page that many of them wrote is
            // copied, and the file flushed, once for all rather than once a commit.
            wake.wait_for(lock, GatherTime, [this] { return stop; });
            if (stop)
                break;
            pending = false;
            lock.unlock();
            // Passive: never waits for a writer and never holds one up.
            const int rc = own ? sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr)
                               : SQLITE_CANTOPEN;
            lock.lock();
            if (rc == SQLITE_OK)
                ++copies;
        }
        lock.unlock();
        sqlite3_close(own);
    }
};

namespace {

std::mutex g_checkpointerMutex;
std::map<std::string, std::weak_ptr<WalCheckpointer>>& registryOf()
{
    static std::map<std::string, std::weak_ptr<WalCheckpointer>> copiers;
    return copiers;
}

int onCommit(void* copier, sqlite3* handle, const char* schema, int pages)
{
    static_cast<WalCheckpointer*>(copier)->logged(handle, schema, pages);
    return SQLITE_OK;
}

} // namespace

WalCheckpointer::WalCheckpointer(std::string path) : m_state(std::make_unique<State>())
{
    m_state->path = std::move(path);
    m_state->thread = std::thread([s = m_state.get()] { s->run(); });
}

WalCheckpointer::~WalCheckpointer()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_one();
    m_state->thread.join();
}

std::shared_ptr<WalCheckpointer> WalCheckpointer::attach(sqlite3* handle)
{
    const char* file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return nullptr;   // in memory or temporary
    sqlite3_stmt* stmt = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        wal = sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal") == 0;
    sqlite3_finalize(stmt);
    if (!wal)
        return nullptr;
    std::shared_ptr<WalCheckpointer> copier;
    {
        std::lock_guard lock(g_checkpointerMutex);
        std::weak_ptr<WalCheckpointer>& slot = registryOf()[file];
        copier = slot.lock();
        if (!copier) {
            copier.reset(new WalCheckpointer(file));
            slot = copier;
        }
    }
    sqlite3_wal_hook(handle, onCommit, copier.get());
    return copier;
}

void WalCheckpointer::detach(sqlite3* handle)
{
    sqlite3_wal_hook(handle, nullptr, nullptr);
}

void WalCheckpointer::logged(sqlite3* handle, const char* schema, int pages)
{
    if (pages >= CatchUpPages) {
        // Runs after the commit has ended, so no save of ours is open on the handle.
        sqlite3_wal_checkpoint_v2(handle, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    if (pages < StartPages)
        return;
    bool asleep = false;
    {
        std::lock_guard lock(m_state->mutex);
        asleep = !m_state->pending;
        m_state->pending = true;
    }
    // A copy already asked for takes this commit's pages too: waking the thread again costs more than the commit's statements.
    if (asleep)
        m_state->wake.notify_one();
}

int WalCheckpointer::copies() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->copies;
}

} // namespace his::db
