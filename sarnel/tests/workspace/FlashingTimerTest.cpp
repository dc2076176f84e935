// The shared flashing clock: its own process, so the first instance is made here.
#include "Workspace/FlashingTimer.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

TEST(FlashingTimer, TheFirstFlashComesAfterAThirdOfASecondAsTrueAndLateListenersFlashInStep)
{
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    FlashingTimer* timer = FlashingTimer::instance();
    EXPECT_EQ(FlashingTimer::instance(), timer);
    QSignalSpy early(timer, &FlashingTimer::flashChanged);
    ASSERT_TRUE(early.wait(10000));
    // Coarse timers may come up to 5 % early.
    EXPECT_GE(sinceCreation.elapsed(), 333 * 95 / 100);
    EXPECT_EQ(early.takeFirst().at(0).toBool(), true);

    // A listener that joins later receives the same state on every tick.
    QSignalSpy late(timer, &FlashingTimer::flashChanged);
    std::vector<bool> states;
    QObject::connect(timer, &FlashingTimer::flashChanged, [&](bool state) { states.push_back(state); });
    while (late.count() < 3)
        ASSERT_TRUE(late.wait(10000));
    ASSERT_GE(early.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(early.at(i).at(0).toBool(), late.at(i).at(0).toBool()) << i;
    EXPECT_EQ(late.at(0).at(0).toBool(), false);
    EXPECT_EQ(late.at(1).at(0).toBool(), true);
    EXPECT_EQ(states.size(), size_t(late.count()));
}
