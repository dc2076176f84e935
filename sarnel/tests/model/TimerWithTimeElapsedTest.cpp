// The shared poll clock: ticks, the time since the previous tick, pause and resume. Every wait
// is on a signal; bounds are one-sided where a loaded machine can only make a tick later.
#include "TimerWithTimeElapsed.h"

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
    timer.start(40);
    QObject::connect(&timer, &TimerWithTimeElapsed::timeout, [&] { seen.push_back(timer.elapsed()); });
    QSignalSpy ticks(&timer, &TimerWithTimeElapsed::timeout);
    while (ticks.count() < 3)
        ASSERT_TRUE(ticks.wait(10000));
    ASSERT_GE(seen.size(), 3u);
    for (int value : seen)
        EXPECT_GE(value, earliest(40));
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
    while (seen.size() < 3)
        ASSERT_TRUE(ticks.wait(10000));
    EXPECT_GE(seen[1], earliest(30));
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
    while (ticks.count() < 2)
        ASSERT_TRUE(ticks.wait(10000));
    EXPECT_EQ(timer.interval(), 300);
    // A tick of the first timer would come 20 ms after the start.
    for (int value : seen)
        EXPECT_GE(value, earliest(300));
}
