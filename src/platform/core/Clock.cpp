/*
 * Code asks clock() for the time and timers() for timers, and each returns what a process-wide
 * pointer currently names, at first the system clock and timers backed by QTimer. The manual half
 * simulates timers: create() registers one, start() works out its due time from the shared
 * FixedClock, and advanceMs() steps that clock from one due time to the next, emitting timeout.
 * Factory and timers can be destroyed in either order, since each side unlinks itself from the
 * other.
 */
#include "Clock.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace his {

namespace {

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock g_systemClock;
// Borrowed, not owned: an installed clock must stay alive until another one replaces it.
Clock* g_clock = &g_systemClock;

class QtTimer : public Timer {
public:
    explicit QtTimer(QObject* parent) : Timer(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }
    void setSingleShot(bool s) override { m_timer.setSingleShot(s); }

private:
    QTimer m_timer;
};

class QtTimers : public TimerFactory {
public:
    Timer* create(QObject* parent) override { return new QtTimer(parent); }
};

QtTimers g_qtTimers;
TimerFactory* g_timers = &g_qtTimers;

} // namespace

Clock& clock() { return *g_clock; }
void setClock(Clock* c) { g_clock = c ? c : &g_systemClock; }
TimerFactory& timers() { return *g_timers; }
void setTimerFactory(TimerFactory* f) { g_timers = f ? f : &g_qtTimers; }

class ManualTimer : public Timer {
public:
    ManualTimer(ManualTimers* owner, QObject* parent) : Timer(parent), m_owner(owner) {}
    ~ManualTimer() override
    {
        if (m_owner)
            m_owner->forget(this);
    }
    void start(int ms) override
    {
        m_interval = std::max(ms, 0);
        m_active = true;
        m_due = m_owner ? m_owner->m_clock.now().toMSecsSinceEpoch() + m_interval : 0;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }
    void setSingleShot(bool s) override { m_singleShot = s; }

    ManualTimers* m_owner;
    int m_interval = 0;
    bool m_active = false;
    bool m_singleShot = false;
    qint64 m_due = 0;
};

ManualTimers::~ManualTimers()
{
    // The factory does not own its timers, so they can outlive it; a null owner stops their
    // destructors from calling forget() on it.
    for (ManualTimer* t : m_timers)
        t->m_owner = nullptr;
}

Timer* ManualTimers::create(QObject* parent)
{
    auto* t = new ManualTimer(this, parent);
    m_timers.push_back(t);
    return t;
}

void ManualTimers::forget(ManualTimer* t)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), t), m_timers.end());
}

int ManualTimers::activeCount() const
{
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](ManualTimer* t) { return t->m_active; }));
}

void ManualTimers::advanceMs(qint64 ms)
{
    const qint64 end = m_clock.now().toMSecsSinceEpoch() + ms;
    for (;;) {
        // The search starts afresh after each signal because a slot may change m_timers. On equal
        // due times the timer created first wins.
        ManualTimer* next = nullptr;
        for (ManualTimer* t : m_timers)
            if (t->m_active && t->m_due <= end && (!next || t->m_due < next->m_due))
                next = t;
        if (!next)
            break;
        m_clock.set(QDateTime::fromMSecsSinceEpoch(next->m_due));
        // Updated before the signal, so a slot's own start() or stop() has the last word. Interval
        // 100 started at 0 and advanced by 250 fires at 100 and 200, then waits for 300. The
        // minimum step of 1 keeps interval 0 from looping forever at one instant.
        if (next->m_singleShot)
            next->m_active = false;
        else
            next->m_due += std::max(next->m_interval, 1);
        Q_EMIT next->timeout();   // may delete or restart timers
    }
    m_clock.set(QDateTime::fromMSecsSinceEpoch(end));
}

} // namespace his
