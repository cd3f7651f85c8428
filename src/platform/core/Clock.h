#pragma once

#include <QDateTime>
#include <QObject>
#include <memory>
#include <vector>

namespace his {

// Where "now" comes from. The program uses the system clock; tests fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

Clock& clock();
// Installs a clock for the whole process; nullptr restores the system clock.
void setClock(Clock* clock);

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void set(QDateTime t) { m_now = std::move(t); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// The system clock moved by a fixed offset: the workstation keeps the server's time without
// changing the machine's own clock.
class OffsetClock : public Clock {
public:
    explicit OffsetClock(qint64 offsetMs = 0) : m_offsetMs(offsetMs) {}
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(m_offsetMs); }
    void setOffsetMs(qint64 ms) { m_offsetMs = ms; }
    qint64 offsetMs() const { return m_offsetMs; }

private:
    qint64 m_offsetMs;
};

// A repeating or single-shot timer. Windows make theirs through the factory so that
// tests can run idle locks and polling without sleeping.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

Q_SIGNALS:
    void timeout();
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual Timer* create(QObject* parent) = 0;
};

TimerFactory& timers();
// Installs a factory for the whole process; nullptr restores real QTimers.
void setTimerFactory(TimerFactory* factory);

// Timers that fire only when the test moves time on; they move the fixed clock with them.
class ManualTimers : public TimerFactory {
public:
    explicit ManualTimers(FixedClock& clock) : m_clock(clock) {}
    ~ManualTimers() override;
    Timer* create(QObject* parent) override;
    // Moves time forward, firing every due timer in time order.
    void advanceMs(qint64 ms);
    int activeCount() const;

private:
    friend class ManualTimer;
    void forget(class ManualTimer* t);
    FixedClock& m_clock;
    std::vector<class ManualTimer*> m_timers;
};

} // namespace his
