#include "Timer.h"
#include "SignalCompressor.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

TEST(SignalCompressorTest, BurstBeforeEventLoopGivesOneSignal)
{
    SignalCompressor compressor;
    QSignalSpy spy(&compressor, &SignalCompressor::triggered);
    for (int i = 0; i < 5; ++i)
        compressor.trigger();
    ASSERT_TRUE(spy.wait(1000));
    // Nothing further arrives once the burst is delivered.
    EXPECT_FALSE(spy.wait(50));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(compressor.isActive());
}

TEST(SignalCompressorTest, ParentSlotIsConnected)
{
    QTimer parent;
    parent.setSingleShot(true);
    parent.setInterval(0);
    QSignalSpy started(&parent, &QTimer::timeout);
    auto* compressor = new SignalCompressor(SLOT(start()), &parent);
    compressor->trigger();
    EXPECT_TRUE(started.wait(1000));
}

TEST(TimerTest, TimeoutFollowsLastRequestWhileRunning)
{
    SignalCompressor compressor;
    compressor.setInterval(100);
    QSignalSpy spy(&compressor, &Timer::timeout);
    QElapsedTimer clock;
    clock.start();
    compressor.start();
    qint64 lastRequestAt = 0;
    auto request = [&] {
        lastRequestAt = clock.elapsed();
        compressor.start();
    };
    QTimer::singleShot(60, &compressor, request);
    QTimer::singleShot(120, &compressor, request);
    ASSERT_TRUE(spy.wait(2000));
    const qint64 firedAt = clock.elapsed();
    EXPECT_EQ(spy.count(), 1);
    // One interval after the last request, not after the first.
    EXPECT_GE(lastRequestAt, 100);
    EXPECT_GE(firedAt, lastRequestAt + 95);
}

TEST(TimerTest, RepeatingTimerKeepsFiring)
{
    Timer timer;
    QSignalSpy spy(&timer, &Timer::timeout);
    timer.start(10);
    while (spy.count() < 3)
        ASSERT_TRUE(spy.wait(1000));
    EXPECT_TRUE(timer.isActive());
    timer.stop();
    EXPECT_FALSE(timer.isActive());
}
