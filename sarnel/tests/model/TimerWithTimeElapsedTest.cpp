// The shared poll clock: ticks, the time since the previous tick, pause and resume. Every wait
// is on a signal; bounds are one-sided where a loaded machine can only make a tick later.
#include "TimerWithTimeElapsed.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Coarse timers may fire up to 5 % of the interval early.
int earliest(int milliseconds)
{
    return milliseconds * 95 / 100 - 1;
}

// Waits, on a signal, until at least the given time has passed.
void waitFor(int milliseconds)
{
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy done(&later, &QTimer::timeout);
    later.start(milliseconds);
    ASSERT_TRUE(done.wait(milliseconds + 10000));
}

} // namespace

TEST(TimerWithTimeElapsedTest, ElapsedStartsNearZeroAndATickSeesTheTimeSinceThePreviousOne)
{
    TimerWithTimeElapsed timer;
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(timer.elapsed(), 0);

    timer.start(60000);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 60000);
    EXPECT_LT(timer.elapsed(), 5000);

    // A slot connected to the signal sees the time since the previous tick (or the start);
    // after the tick the clock starts again.
    std::vector<int> seen;
    QElapsedTimer sinceStart;
    sinceStart.start();
    timer.start(40);
    QObject::connect(&timer, &TimerWithTimeElapsed::timeout, [&] { seen.push_back(timer.elapsed()); });
    QSignalSpy ticks(&timer, &TimerWithTimeElapsed::timeout);
    while (ticks.count() < 3)
        ASSERT_TRUE(ticks.wait(10000));
    const qint64 total = sinceStart.elapsed();
    ASSERT_GE(seen.size(), 3u);
    // The event loop schedules ticks from their due times, so only the first is sure to come a whole interval in;
    // had the clock not started again, the third would see the whole time since the start.
    EXPECT_GE(seen[0], earliest(40));
    EXPECT_LT(seen[2], total - seen[0] / 2);
    timer.pause();
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST(TimerWithTimeElapsedTest, PauseStopsTheTicksAndResumeGoesOnWithTheIntervalAndThePausedTime)
{
    TimerWithTimeElapsed timer;
    std::vector<int> seen;
    QObject::connect(&timer, &TimerWithTimeElapsed::timeout, [&] { seen.push_back(timer.elapsed()); });
    QSignalSpy ticks(&timer, &TimerWithTimeElapsed::timeout);
    timer.start(30);
    ASSERT_TRUE(ticks.wait(10000));

    timer.pause();
    EXPECT_FALSE(timer.isActive());
    const int ticked = ticks.count();
    waitFor(150);
    EXPECT_EQ(ticks.count(), ticked) << "a paused timer ticks";
    // The clock kept running through the pause.
    EXPECT_GE(timer.elapsed(), earliest(150));

    seen.clear();
    timer.resume();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 30);
    ASSERT_TRUE(ticks.wait(10000));
    ASSERT_FALSE(seen.empty());
    // The first tick after resuming includes the paused time.
    EXPECT_GE(seen.front(), earliest(150 + 30));
    // It goes on ticking. How far apart two ticks seem is not checked: the event loop schedules them from their
    // due times, so one delivered late is followed by one that seems early.
    while (seen.size() < 3)
        ASSERT_TRUE(ticks.wait(10000));
}

TEST(TimerWithTimeElapsedTest, ResumingARunningTimerChangesNothing)
{
    TimerWithTimeElapsed timer;
    QSignalSpy ticks(&timer, &TimerWithTimeElapsed::timeout);
    timer.start(200);
    waitFor(100);
    const int before = timer.elapsed();
    timer.resume();
    EXPECT_EQ(timer.interval(), 200);
    // Neither the clock nor the running timer started again: the tick comes at the first
    // interval, so the time seen keeps growing from where it was.
    EXPECT_GE(timer.elapsed(), before);
    std::vector<int> seen;
    QObject::connect(&timer, &TimerWithTimeElapsed::timeout, [&] { seen.push_back(timer.elapsed()); });
    ASSERT_TRUE(ticks.wait(10000));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_GE(seen.front(), earliest(200));
}

TEST(TimerWithTimeElapsedTest, StartingAgainTicksOnlyWithTheNewInterval)
{
    TimerWithTimeElapsed timer;
    std::vector<int> seen;
    QObject::connect(&timer, &TimerWithTimeElapsed::timeout, [&] { seen.push_back(timer.elapsed()); });
    QSignalSpy ticks(&timer, &TimerWithTimeElapsed::timeout);
    timer.start(20);
    timer.start(300);
    waitFor(150);
    while (ticks.count() < 1)
        ASSERT_TRUE(ticks.wait(10000));
    EXPECT_EQ(timer.interval(), 300);
    // A tick of the first timer would come 20 ms after the start. Only the first tick is sure to come a whole
    // interval after the one before: the event loop schedules later ticks from their due times.
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.front(), earliest(300));
}

TEST(TimerWithTimeElapsedTest, ResumingWithoutAnIntervalStartsNoTimer)
{
    // A never started timer has no interval to resume with; a 0 ms timer would spin the loop.
    TimerWithTimeElapsed fresh;
    QSignalSpy freshTicks(&fresh, &TimerWithTimeElapsed::timeout);
    fresh.resume();
    EXPECT_FALSE(fresh.isActive());

    // Nor one whose start gave 0 ms and was paused.
    TimerWithTimeElapsed zero;
    QSignalSpy zeroTicks(&zero, &TimerWithTimeElapsed::timeout);
    zero.start(0);
    zero.pause();
    zero.resume();
    EXPECT_FALSE(zero.isActive());
    waitFor(50);
    EXPECT_EQ(freshTicks.count(), 0);
    EXPECT_EQ(zeroTicks.count(), 0);
}
