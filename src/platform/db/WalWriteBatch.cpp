/*
 * Puts a layer of its own between SQLite and the default file layer, which gathers the many small
 * writes of a write-ahead log in memory and passes them on in large pieces. Opening a log file
 * sets up a header with a buffer in front of the real file; other files go to the real layer
 * untouched. Writes that follow each other collect until the page of a commit frame arrives, and
 * then all go out before that write returns. Calls that depend on the file's content or size flush
 * the buffer first, so they see what was gathered.
 */
#include "WalWriteBatch.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace his::db {

namespace {

// A log file: the real file lies behind this header in the memory SQLite gives the file.
struct LogFile {
    // Must stay the first member: SQLite holds a pointer to it, and logOf() casts that pointer
    // back to the whole LogFile.
    sqlite3_file base;
    sqlite3_file* real;
    char* buffer;
    int used;
    int capacity;
    // Means something only while used is above 0; the first write into an empty buffer sets it.
    sqlite3_int64 start;   // file offset of buffer[0]
    bool commitFrame;      // the header just gathered opens the commit's frame
};

// The log's frame header (24 bytes) holds, for the frame that commits, the database's size in
// pages at bytes 4 to 7, and 0 otherwise.
constexpr int FrameHeaderSize = 24;
// A commit larger than this goes out in pieces; its last piece still before it is published.
constexpr int GatherLimit = 1 << 20;

sqlite3_vfs* g_real = nullptr;
// SQLite keeps pointers to this and to the method tables, so they live as long as the program.
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods[3];   // by the real file's method version, 1 to 3

constexpr int shimSize()
{
    // Rounded up to a multiple of 8 so that the real file behind the header is aligned: 44 would
    // become 48.
    return int((sizeof(LogFile) + 7) & ~size_t(7));
}

LogFile* logOf(sqlite3_file* f)
{
    return reinterpret_cast<LogFile*>(f);
}

sqlite3_file* realOf(sqlite3_file* f)
{
    return logOf(f)->real;
}

// The real layer takes at most 128 KB a write.
constexpr int WriteLimit = 0x1f000;

// Writes out the gathered bytes in order and stops at the first error. 300000 bytes go as 126976,
// 126976 and 46048.
int flush(LogFile* f)
{
    int rc = SQLITE_OK;
    for (int at = 0; at < f->used && rc == SQLITE_OK; at += WriteLimit)
        rc = f->real->pMethods->xWrite(f->real, f->buffer + at, std::min(WriteLimit, f->used - at), f->start + at);
    // Emptied after a failure too: the caller gets the error, and the bytes are not tried again.
    f->used = 0;
    return rc;
}

int logClose(sqlite3_file* file)
{
    LogFile* f = logOf(file);
    const int flushed = flush(f);
    // The real file is closed even when the flush failed; the flush's error is the one reported.
    const int rc = f->real->pMethods->xClose(f->real);
    sqlite3_free(f->buffer);
    f->buffer = nullptr;
    f->capacity = 0;
    return flushed != SQLITE_OK ? flushed : rc;
}

int logRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset)
{
    LogFile* f = logOf(file);
    // The real file does not have the gathered bytes yet, so a read without this would miss them.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xRead(f->real, out, amount, offset);
}

int logWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    LogFile* f = logOf(file);
    // Only a write that starts where the buffer ends can join it. With a 24-byte header gathered
    // at offset 32, the next write must be at 56; a jump elsewhere sends the buffer out first.
    if (f->used > 0 && offset != f->start + f->used) {
        if (const int rc = flush(f); rc != SQLITE_OK)
            return rc;
    }
    if (f->used + amount > f->capacity) {
        if (f->used + amount > GatherLimit) {
            if (const int rc = flush(f); rc != SQLITE_OK)
                return rc;
            if (amount > GatherLimit) {
                f->commitFrame = false;
                return f->real->pMethods->xWrite(f->real, data, amount, offset);   // a page never is
            }
        }
        // The buffer has two sizes, 64 KB for small commits and then the full limit. With 61824
        // bytes gathered, a page of 4096 makes 65920 and takes it straight to 1 MB.
        const int wanted = f->used + amount < 65536 ? 65536 : GatherLimit;
        if (wanted > f->capacity) {
            char* grown = static_cast<char*>(sqlite3_realloc(f->buffer, wanted));
            if (!grown) {
                if (const int rc = flush(f); rc != SQLITE_OK)
                    return rc;
                return f->real->pMethods->xWrite(f->real, data, amount, offset);
            }
            f->buffer = grown;
            f->capacity = wanted;
        }
    }
    if (f->used == 0)
        f->start = offset;
    std::memcpy(f->buffer + f->used, data, size_t(amount));
    f->used += amount;
    if (f->commitFrame) {
        // The commit's page: everything gathered goes out now, so a failure fails the commit.
        f->commitFrame = false;
        return flush(f);
    }
    // The size alone tells a frame header: the log's own header has 32 bytes and a page at least
    // 512. A nonzero byte among 4 to 7 marks a commit, so the next write, its page, triggers the
    // flush above.
    if (amount == FrameHeaderSize) {
        const auto* b = static_cast<const unsigned char*>(data);
        f->commitFrame = (b[4] | b[5] | b[6] | b[7]) != 0;
    }
    return SQLITE_OK;
}

int logTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    LogFile* f = logOf(file);
    // Flushed before the cut; bytes written after it could make the file grow again.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xTruncate(f->real, size);
}

int logSync(sqlite3_file* file, int flags)
{
    LogFile* f = logOf(file);
    // A sync covers only what the real file has been given, so the gathered bytes must reach it
    // first.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xSync(f->real, flags);
}

int logFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    LogFile* f = logOf(file);
    // Without the flush the size could come out short by the bytes still gathered.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileSize(f->real, size);
}

// A lock touches no bytes of the log, so nothing is flushed. The real file is passed on, as the
// real layer keeps its own data behind that pointer.
int logLock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xLock(realOf(file), level); }
int logUnlock(sqlite3_file* file, int level) { return realOf(file)->pMethods->xUnlock(realOf(file), level); }
int logCheckReserved(sqlite3_file* file, int* out)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}

int logFileControl(sqlite3_file* file, int op, void* arg)
{
    LogFile* f = logOf(file);
    // The operation is not looked at, and some act on the file itself, so the buffer goes out for
    // each.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int logSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
int logDeviceCharacteristics(sqlite3_file* file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

int logShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, out);
}
int logShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void logShmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
int logShmUnmap(sqlite3_file* file, int deleteFlag) { return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag); }

int logFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    LogFile* f = logOf(file);
    // A mapped view shows the real file's content, which must include the gathered bytes.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->real->pMethods->xFetch(f->real, offset, amount, out);
}
int logUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* p)
{
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, p);
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL))
        return g_real->xOpen(g_real, name, file, flags, outFlags);
    LogFile* f = logOf(file);
    std::memset(f, 0, sizeof(LogFile));
    // SQLite allocated szOsFile bytes, enough for this header and the real file after it.
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + shimSize());
    std::memset(f->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        // Null methods tell SQLite that there is no open file to close, so logClose() never runs
        // on a failed open.
        f->base.pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    // Picks the table that offers no more than the real file does: version 2 takes g_methods[1],
    // with shared memory but no xFetch. Versions above 3 are treated as 3.
    const int version = f->real->pMethods->iVersion < 1 ? 1 : (f->real->pMethods->iVersion > 3 ? 3 : f->real->pMethods->iVersion);
    f->base.pMethods = &g_methods[version - 1];
    return SQLITE_OK;
}

void install()
{
    if (sqlite3_initialize() != SQLITE_OK)
        return;
    g_real = sqlite3_vfs_find(nullptr);
    // Leaving here registers nothing, and SQLite goes on with its own layer.
    if (!g_real || g_real->iVersion < 1)
        return;
    for (int v = 1; v <= 3; ++v) {
        sqlite3_io_methods& m = g_methods[v - 1];
        m = sqlite3_io_methods{};
        m.iVersion = v;
        m.xClose = logClose;
        m.xRead = logRead;
        m.xWrite = logWrite;
        m.xTruncate = logTruncate;
        m.xSync = logSync;
        m.xFileSize = logFileSize;
        m.xLock = logLock;
        m.xUnlock = logUnlock;
        m.xCheckReservedLock = logCheckReserved;
        m.xFileControl = logFileControl;
        m.xSectorSize = logSectorSize;
        m.xDeviceCharacteristics = logDeviceCharacteristics;
        if (v >= 2) {
            m.xShmMap = logShmMap;
            m.xShmLock = logShmLock;
            m.xShmBarrier = logShmBarrier;
            m.xShmUnmap = logShmUnmap;
        }
        if (v >= 3) {
            m.xFetch = logFetch;
            m.xUnfetch = logUnfetch;
        }
    }
    // Everything but opening a log file is the real layer's own, called with the real layer.
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = g_real->iVersion;
    // Asks SQLite for room for both headers in one block; openFile() relies on it.
    g_vfs.szOsFile = shimSize() + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "his-log-gather";
    g_vfs.xOpen = openFile;
    g_vfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); };
    g_vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); };
    g_vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return g_real->xFullPathname(g_real, name, size, out);
    };
    // A method the real layer lacks stays null here as well, instead of a wrapper that would call
    // through null.
    if (g_real->xDlOpen)
        g_vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); };
    if (g_real->xDlError)
        g_vfs.xDlError = [](sqlite3_vfs*, int size, char* out) { g_real->xDlError(g_real, size, out); };
    if (g_real->xDlSym)
        g_vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) { return g_real->xDlSym(g_real, handle, symbol); };
    if (g_real->xDlClose)
        g_vfs.xDlClose = [](sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); };
    if (g_real->xRandomness)
        g_vfs.xRandomness = [](sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); };
    if (g_real->xSleep)
        g_vfs.xSleep = [](sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); };
    if (g_real->xCurrentTime)
        g_vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); };
    if (g_real->xGetLastError)
        g_vfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return g_real->xGetLastError(g_real, size, out); };
    if (g_real->iVersion >= 2)
        g_vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); };
    if (g_real->iVersion >= 3) {
        g_vfs.xSetSystemCall = [](sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
            return g_real->xSetSystemCall(g_real, name, call);
        };
        g_vfs.xGetSystemCall = [](sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); };
        g_vfs.xNextSystemCall = [](sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); };
    }
    // The 1 makes this the default layer, used by connections opened from now on that name no
    // other.
    sqlite3_vfs_register(&g_vfs, 1);
}

} // namespace

// Call before opening databases: a connection already open keeps the layer it was opened with.
// Later calls do nothing, even when the first could not register the layer.
void installWalWriteBatching()
{
    static std::once_flag once;
    std::call_once(once, install);
}

} // namespace his::db
