#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace his::reports {

// Builds the income reports' day sums in the background, so a statistic seldom finds closed days
// without them: on a thread and a database connection of its own (never the cashier's), it sums the
// closed days not summed yet of the recent days when it starts and again every `rescan` (a day
// closed or dropped by a save meanwhile), and the periods it is asked for (a statistic that read
// such days from their lines). A day per save, so a cashier's save never waits long for the lock
// the summing holds. Nothing it fails at stops the program: it is logged and tried again at the
// next rescan.
class DaySumWorker {
public:
    static constexpr int RecentDays = 62;
    static constexpr std::chrono::milliseconds DefaultRescan = std::chrono::minutes(5);

    // Starts the thread, which opens its connection with `params` (as the session's).
    explicit DaySumWorker(db::ConnectParams params, int recentDays = RecentDays, std::chrono::milliseconds rescan = DefaultRescan);
    // Stops it (see stop()).
    ~DaySumWorker();
    DaySumWorker(const DaySumWorker&) = delete;
    DaySumWorker& operator=(const DaySumWorker&) = delete;

    // Ends the thread: a save under way finishes (or its stop is noticed between saves), then the
    // connection closes. Idempotent.
    void stop();
    // Looks at the recent days again now.
    void rescan();
    // Sums the closed days of from..to ("yyyyMMdd") not summed yet, after what is queued.
    void ask(const QString& from, const QString& to);
    // Waits until nothing is queued, no rescan is due and no summing runs; false at the timeout.
    bool waitIdle(std::chrono::milliseconds timeout);
    // The days it summed so far.
    int daysSummed() const;
    // The last failure (a refused connection, a failed save), empty when none.
    QString lastFailure() const;

    // The process's running worker, when one runs, asked to sum from..to.
    static void askRunning(const QString& from, const QString& to);

    // What the worker does for a period, on `db`: sums its closed days not summed yet, a day per
    // save, while `go` (told the days summed so far) says so. The days summed.
    static int sumDays(db::Connection& db, const QString& from, const QString& to, const std::function<bool(int summed)>& go = {});

    struct State;   // the thread's, shared with askRunning

private:
    std::shared_ptr<State> m_state;
};

} // namespace his::reports
