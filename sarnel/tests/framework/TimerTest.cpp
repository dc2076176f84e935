#include "Timer.h"
#include "SignalCompressor.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <memory>
#include <vector>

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

TEST(SignalCompressorTest, ManyZeroIntervalCompressorsEachFireOnceInTheOrderTheyStarted)
{
    // As an undo of thousands of events starts one per event mixer.
    constexpr int kCount = 2000;
    std::vector<std::unique_ptr<SignalCompressor>> compressors;
    std::vector<int> fired;
    for (int i = 0; i < kCount; ++i) {
        compressors.push_back(std::make_unique<SignalCompressor>());
        compressors.back()->setInterval(0);
        QObject::connect(compressors.back().get(), &SignalCompressor::triggered, [&fired, i] { fired.push_back(i); });
    }
    for (int round = 0; round < 3; ++round) {
        for (const auto& compressor : compressors)
            compressor->trigger();
    }
    // Stopped: the second does not fire; stopped and started again: the third fires once.
    compressors[1]->stop();
    compressors[2]->stop();
    compressors[2]->trigger();
    // Gone before its turn: nothing is called on it.
    compressors[3].reset();
    EXPECT_TRUE(compressors[0]->isActive());
    EXPECT_FALSE(compressors[1]->isActive());
    EXPECT_TRUE(compressors[2]->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(fired.size()) >= kCount - 2; }, 5000));
    QTest::qWait(20);
    std::vector<int> expected;
    for (int i = 0; i < kCount; ++i) {
        if (i != 1 && i != 3)
            expected.push_back(i);
    }
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(compressors[0]->isActive());
}

TEST(SignalCompressorTest, AZeroIntervalCompressorTriggeredFromItsSignalFiresAgainOnALaterTurn)
{
    SignalCompressor compressor;
    compressor.setInterval(0);
    int count = 0;
    QObject::connect(&compressor, &SignalCompressor::triggered, [&] {
        if (++count < 3)
            compressor.trigger();
    });
    compressor.trigger();
    // Each firing waits for its own turn of the event loop: one processing of the due timers
    // gives one firing, not all three.
    QCoreApplication::processEvents();
    EXPECT_LE(count, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count == 3; }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(compressor.isActive());
}
