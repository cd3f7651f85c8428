#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Money.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QStringList>
#include <atomic>
#include <functional>

// A random day at the desks, played through the real engines and procedures by one station or
// several at once, then reconciled as a whole to the fen: the drawer against the payment rows,
// the payment rows against the hand-in sheets, the sheets against the income reports, every
// account against its moves, every number against its book and the stand-ins' ledgers against
// the hospital's records.
namespace his::test {

// The day's clock. Each station keeps its own time, moved on between its operations only, so that
// one save is stamped at one moment however the other stations run; the day's own time (the
// final hand-ins, the checks) is past every station's.
class DayClock : public Clock {
public:
    explicit DayClock(const QDateTime& start) : m_ms(start.toMSecsSinceEpoch()) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(t_stationMs >= 0 ? t_stationMs : m_ms.load()); }
    // This thread is a station from the day's start on, until endStation().
    void beginStation() { t_stationMs = m_ms.load(); }
    void endStation()
    {
        for (qint64 seen = m_ms.load(); seen < t_stationMs && !m_ms.compare_exchange_weak(seen, t_stationMs);)
            ;
        t_stationMs = -1;
    }
    void advanceSecs(int secs)
    {
        if (t_stationMs >= 0)
            t_stationMs += qint64(secs) * 1000;
        else
            m_ms += qint64(secs) * 1000;
    }

private:
    std::atomic<qint64> m_ms;
    static thread_local qint64 t_stationMs;
};

struct DayOptions {
    quint64 seed = 1;
    int operations = 300;   // over all stations
    int stations = 1;       // threads, each its own connection and cashier
    int kills = 2;          // child stations killed inside a save at random moments
    // How to start a child station: this program and the arguments that make it call
    // runDayChild() (a disabled test's filter, or the bench's own switch).
    QString childProgram;
    QStringList childArguments;
    std::function<void(const QString&)> print;   // where the seed and the operations are told
};

struct DayResult {
    int done = 0;        // operations that saved
    int refused = 0;     // operations the desk refused (a race lost, nothing left to refund)
    int kills = 0;       // child stations killed inside their save
    double seconds = 0;  // the stations' wall time
    QStringList failures;   // every check that failed, and every operation that broke
    QStringList checks;     // what the reconciliation compared
    QStringList leftOut;    // operations and checks left out for a fault not yet fixed
};

// Seeds the day's fixed rows on an empty database: the catalogue, cashiers, books, accounts.
void seedDay(db::Connection& c);

// Plays the day on the test database (stations open their own connections) and reconciles it.
// The process's clock and server clock are the day's while it runs.
DayResult playDay(const DayOptions& options);

// The seed from HIS_RECON_SEED when set (to replay a failure), else a fresh one.
quint64 daySeed();

// In a child station: reads its order from the environment, does that save and stops inside it
// at the procedure named there, for the parent to kill; returns only when it has no order.
bool runDayChild();

} // namespace his::test
