/*
 * Sums closed days on a thread of its own, fed by a queue of periods and a flag for the recent
 * days. The public methods only change the shared State under its mutex and notify; State::run
 * takes one piece of work at a time and releases the mutex while the database works. A
 * process-wide weak pointer lets askRunning reach the worker without owning it. stop must finish
 * joining the thread before the State may go, since the thread holds just a plain pointer to it.
 */
#include "DaySumWorker.h"

#include "StatisticRun.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "server/tables/IncomeDays.h"

#include <QDate>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace his::reports {

struct DaySumWorker::State {
    db::ConnectParams params;
    int recentDays = RecentDays;
    std::chrono::milliseconds rescanEvery = DefaultRescan;

    // Guards the queue, the flags, the count and the failure text. The three settings above are
    // written before the thread starts and not changed afterwards.
    mutable std::mutex mutex;
    // wake rouses the worker; idle tells waitIdle that the work may have run out.
    std::condition_variable wake, idle;
    std::deque<std::pair<QString, QString>> asked;
    // Set from the start, so the first pass over the recent days needs no request.
    bool rescanDue = true;
    bool busy = false;
    bool stopping = false;
    int summed = 0;
    QString failure;
    std::thread thread;

    // To be called with the mutex held. A stopping worker counts as quiet, so waitIdle does not
    // wait for work that will not be done.
    bool quiet() const { return stopping || (!busy && !rescanDue && asked.empty()); }
    // Drops a period only if the same pair is still waiting. One being summed has already left the
    // queue and can be queued again.
    void queue(const QString& from, const QString& to)
    {
        {
            std::lock_guard lock(mutex);
            const std::pair<QString, QString> period{from, to};
            if (stopping || std::find(asked.begin(), asked.end(), period) != asked.end())
                return;
            asked.push_back(period);
        }
        wake.notify_all();
    }
    void run();
};

namespace {

std::mutex g_runningMutex;
std::weak_ptr<DaySumWorker::State>& running()
{
    static std::weak_ptr<DaySumWorker::State> worker;
    return worker;
}

} // namespace

void DaySumWorker::State::run()
{
    std::unique_ptr<db::Connection> db;
    std::unique_lock lock(mutex);
    while (!stopping) {
        if (asked.empty() && !rescanDue) {
            idle.notify_all();
            // A timeout with nothing to do is what makes the regular rescan due. The interval
            // counts from the moment the worker runs out of work, not from the last rescan.
            if (!wake.wait_for(lock, rescanEvery, [this] { return stopping || rescanDue || !asked.empty(); }))
                rescanDue = true;
            continue;
        }
        std::pair<QString, QString> period;
        // Requested periods go first; rescanDue stays set until the queue is empty. It is cleared
        // before the summing, so a rescan() arriving meanwhile causes another pass.
        const bool recent = asked.empty();
        if (recent)
            rescanDue = false;
        else {
            period = asked.front();
            asked.pop_front();
        }
        busy = true;
        const int before = summed;
        // Has to be released here: the callback below locks the same mutex, which cannot be locked
        // twice by one thread, and callers must not wait for the database.
        lock.unlock();
        QString failed;
        try {
            // Opened on first use and kept for later rounds. If opening throws, db stays null and
            // the next round tries again.
            if (!db)
                db = db::Connection::open(S("His_DB"), params);
            if (recent) {
                // The recent closed days: today is never summed.
                const QDate today = db->serverNow().date();
                // With recentDays = 3 on 10 March this is 7 to 9 March. The server's date is used,
                // so a wrong clock on this machine does not shift the period.
                period = {today.addDays(-recentDays).toString(S("yyyyMMdd")), today.addDays(-1).toString(S("yyyyMMdd"))};
            }
            // Counted after each save, so a failure later keeps the days already summed.
            sumDays(*db, period.first, period.second, [this, before](int soFar) {
                // soFar counts within this period only, so it is added to the count from before: 5
                // and then 2 give 7. Returning false ends the summing between saves.
                std::lock_guard hold(mutex);
                summed = before + soFar;
                return !stopping;
            });
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
            qCWarning(lcApp) << "the background day sums failed:" << failed;
        }
        lock.lock();
        busy = false;
        if (!failed.isEmpty())
            failure = failed;
    }
    idle.notify_all();
    lock.unlock();
    db.reset();
}

DaySumWorker::DaySumWorker(db::ConnectParams params, int recentDays, std::chrono::milliseconds rescan)
    : m_state(std::make_shared<State>())
{
    m_state->params = std::move(params);
    m_state->recentDays = std::max(recentDays, 1);
    m_state->rescanEvery = rescan;
    // Started after the settings are in place, because run() reads them at once.
    m_state->thread = std::thread([s = m_state.get()] { s->run(); });
    std::lock_guard lock(g_runningMutex);
    running() = m_state;
}

DaySumWorker::~DaySumWorker()
{
    stop();
}

void DaySumWorker::stop()
{
    {
        std::lock_guard lock(g_runningMutex);
        // A worker created later may have taken the entry; only this worker's own is cleared.
        if (running().lock() == m_state)
            running().reset();
    }
    {
        std::lock_guard lock(m_state->mutex);
        // Set under the mutex so that the worker cannot miss the notification between its check
        // and its wait.
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (m_state->thread.joinable())
        m_state->thread.join();
}

void DaySumWorker::rescan()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->rescanDue = true;
    }
    m_state->wake.notify_all();
}

void DaySumWorker::ask(const QString& from, const QString& to)
{
    m_state->queue(from, to);
}

bool DaySumWorker::waitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->idle.wait_for(lock, timeout, [this] { return m_state->quiet(); });
}

int DaySumWorker::daysSummed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->summed;
}

QString DaySumWorker::lastFailure() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->failure;
}

void DaySumWorker::askRunning(const QString& from, const QString& to)
{
    // The copy keeps the State alive while the period is queued, even if the worker is being
    // destroyed. The two mutexes are not held together, so their order cannot cause a deadlock.
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(g_runningMutex);
        state = running().lock();
    }
    if (state)
        state->queue(from, to);
}

int DaySumWorker::sumDays(db::Connection& db, const QString& from, const QString& to, const std::function<bool(int summed)>& go)
{
    const tables::HandIns::Period p{from, S("00:00:00"), to, S("23:59:59")};
    // A read first: nothing to sum takes no lock a cashier's save would wait for. Then a day per
    // save: a save that drops a day waits for the summing's lock (SQLite's write lock, PostgreSQL's
    // on SF_SRRHZT), a week of a busy hospital's lines held it for seconds.
    if (tables::IncomeDays::unsummedDays(db, p) == 0)
        return 0;
    int done = 0;
    sumEveryClosedDay(db, S("SP_SF_SRRHZ0_ADD000"),
                      {{S("AS_KSRQ00"), from}, {S("AS_KSSJ00"), p.fromTime}, {S("AS_JSRQ00"), to}, {S("AS_JSSJ00"), p.toTime}},
                      1, [&](int summed, int, const QString&) {
                          // Updated as the saves go on, so a run ended early by go still returns
                          // the days it finished.
                          done = summed;
                          return !go || go(summed);
                      });
    return done;
}

} // namespace his::reports
