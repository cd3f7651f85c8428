/*
 * Checks the hand-driven timers, which run on a fixed clock without real waiting, and the GBK text
 * helpers for byte length, conversion and sort order. Advancing the timers moves the clock they
 * were built on, so both have to share one clock object.
 */
#include "platform/core/Clock.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

using namespace his;

TEST(ManualTimers, FireInTimeOrderAndMoveTheClock)
{
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    ManualTimers timers(clock);
    std::vector<std::pair<char, QTime>> fired;
    Timer* second = timers.create(nullptr);
    Timer* fast = timers.create(nullptr);
    // Each handler notes the clock's time as it fires, which shows that the clock stands at the
    // due moment and not yet at the end of the advance.
    QObject::connect(second, &Timer::timeout, [&] { fired.emplace_back('s', clock.now().time()); });
    QObject::connect(fast, &Timer::timeout, [&] { fired.emplace_back('f', clock.now().time()); });
    second->start(1000);
    fast->setSingleShot(true);
    fast->start(300);

    // Within 2500 ms the single shot is due at 300 and the repeating timer at 1000 and 2000. The
    // clock then goes on to the full 2500.
    timers.advanceMs(2500);

    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair('f', QTime(8, 0, 0, 300)));
    EXPECT_EQ(fired[1], std::make_pair('s', QTime(8, 0, 1)));
    EXPECT_EQ(fired[2], std::make_pair('s', QTime(8, 0, 2)));
    EXPECT_EQ(clock.now().time(), QTime(8, 0, 2, 500));
    EXPECT_FALSE(fast->isActive());
    EXPECT_EQ(timers.activeCount(), 1);
    // Deleting a timer that still runs must also take it off the active count.
    delete second;
    delete fast;
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST(ManualTimers, ATimerStoppedByAnotherDoesNotFire)
{
    FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    ManualTimers timers(clock);
    // Declared after the timers object, so both are destroyed before it.
    std::unique_ptr<Timer> a(timers.create(nullptr)), b(timers.create(nullptr));
    int bFired = 0;
    QObject::connect(a.get(), &Timer::timeout, [&] { b->stop(); });
    QObject::connect(b.get(), &Timer::timeout, [&] { ++bFired; });
    a->start(100);
    b->start(200);
    // At 100 ms the first timer stops the second, which was due at 200 in the same advance; the
    // due list may not be fixed beforehand.
    timers.advanceMs(1000);
    EXPECT_EQ(bFired, 0);
}

TEST(GbkText, CountsBytesAndOrdersAsGbk)
{
    ASSERT_TRUE(text::gbkAvailable());
    // Two Chinese characters of two bytes each and one single-byte letter make 5.
    EXPECT_EQ(text::gbkLength(QStringLiteral("门诊A")), 5);
    EXPECT_EQ(text::fromGbk(text::toGbk(QStringLiteral("岚舟门诊"))), QStringLiteral("岚舟门诊"));
    // 阿 (B0A2) sorts before 张 (D5C5) in GBK; Unicode order says the same for these but not for
    // 中 (D6D0, U+4E2D) against 阿 (U+963F).
    EXPECT_LT(text::compareGbk(QStringLiteral("阿"), QStringLiteral("中")), 0);
    EXPECT_GT(QStringLiteral("阿").compare(QStringLiteral("中")), 0);
    // A text that is the beginning of another sorts first.
    EXPECT_LT(text::compareGbk(QStringLiteral("张"), QStringLiteral("张三")), 0);
}
