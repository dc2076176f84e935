// Bus polyphony: an input bus with a limit of 2 refuses, admits, or stops the oldest or the quietest event when
// a third starts; a group limit above the input bus counts events from below; lowering the limit stops the
// oldest; an unlimited bus keeps no list; an event missing from a list after a routing edit still stops.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

class BusPolyphony : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRuntime.loadEventBank(1, 48000));
        ObjectLookup* lookup = mRuntime.manager()->models().lookup();
        mEvent = lookup->get<EventModel>(eventId(0));
        mInput = lookup->get<InputBusModel>(RuntimeTest::guid(2));
        mMaster = lookup->get<MasterBusModel>(RuntimeTest::guid(1));
        ASSERT_TRUE(mEvent && mInput && mMaster);
        mEvent->mMaximumPolyphony = POLYPHONY_UNLIMITED;
    }
    void TearDown() override
    {
        mInput->mMaximumPolyphony = POLYPHONY_UNLIMITED;
        mMaster->mMaximumPolyphony = POLYPHONY_UNLIMITED;
    }
    EventInstance* startOne(bool expectPlaying = true)
    {
        EventInstance* instance = nullptr;
        EXPECT_EQ(mRuntime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        if (!instance)
            return nullptr;
        EXPECT_EQ(instance->start(), ZEVO_OK);
        EXPECT_EQ(!instance->isStopped(), expectPlaying);
        mInstances.push_back(instance);
        return instance;
    }
    BusInstance* inputBus() const { return mInstances.empty() ? nullptr : mInstances[0]->inputBus(); }
    /// Whether each started instance is still counted on the input bus, in start order.
    std::vector<bool> counted() const
    {
        std::vector<bool> out;
        for (EventInstance* instance : mInstances) {
            bool found = false;
            for (int i = 0; i < inputBus()->polyphonyEvents().count(); i++)
                found = found || inputBus()->polyphonyEvents()[i] == instance;
            out.push_back(found);
        }
        return out;
    }

    PlaybackRuntime mRuntime { 48000, false };
    EventModel* mEvent = nullptr;
    InputBusModel* mInput = nullptr;
    MasterBusModel* mMaster = nullptr;
    std::vector<EventInstance*> mInstances;
};

TEST_F(BusPolyphony, AFullBusRefusesAdmitsOrSteals)
{
    struct Case
    {
        uint32_t behaviour;
        bool thirdPlays;
        std::vector<bool> counted;
        bool firstPlays;
    } cases[] = { { PolyphonyLimitBehavior::None, false, { true, true, false }, true },
                  { PolyphonyLimitBehavior::Virtualize, true, { true, true, true }, true },
                  { PolyphonyLimitBehavior::StealOldest, true, { false, true, true }, false },
                  // Equal audibility: the older of the two is the quietest.
                  { PolyphonyLimitBehavior::StealQuietest, true, { false, true, true }, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        mInput->mMaximumPolyphony = 2;
        mInput->mPolyphonyLimitBehavior = c.behaviour;
        startOne();
        startOne();
        mRuntime.update();
        CallbackRecorder recorder;
        EventInstance* third = nullptr;
        ASSERT_EQ(mRuntime.playback()->createEventInstance(eventId(0), &third), ZEVO_OK);
        ASSERT_EQ(third->setCallbackInterface(&recorder), ZEVO_OK);
        ASSERT_EQ(third->start(), ZEVO_OK);
        mInstances.push_back(third);
        EXPECT_EQ(!third->isStopped(), c.thirdPlays);
        if (!c.thirdPlays) {
            EXPECT_EQ(recorder.types.back(), (uint32_t)EventCallback_StartFailed);
        }
        EXPECT_EQ(counted(), c.counted);
        mRuntime.update(4);
        EXPECT_EQ(!mInstances[0]->isStopped(), c.firstPlays);
        if (c.behaviour == PolyphonyLimitBehavior::None) {
            // Once one of the two stops, another may start.
            ASSERT_EQ(mInstances[1]->stop(StopMode_Immediate, false), ZEVO_OK);
            ASSERT_EQ(third->start(), ZEVO_OK);
            EXPECT_FALSE(third->isStopped());
        }
        for (EventInstance* instance : mInstances) {
            ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
            ASSERT_EQ(instance->setCallbackInterface(nullptr), ZEVO_OK);
            ASSERT_EQ(instance->destroy(), ZEVO_OK);
        }
        mInstances.clear();
        mRuntime.update();
    }
}

// A limit on the bus above counts the events of the input bus below it: with the master bus limited to 1 and
// stealing the oldest, the second event stops the first.
TEST_F(BusPolyphony, ALimitAboveCountsEventsFromBelow)
{
    mMaster->mMaximumPolyphony = 1;
    mMaster->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::StealOldest;
    mInput->mMaximumPolyphony = 4;
    mInput->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::StealOldest;
    startOne();
    startOne();
    EXPECT_EQ(counted(), (std::vector<bool> { false, true }));
    ASSERT_NE(inputBus()->output(), nullptr);
    ASSERT_EQ(inputBus()->output()->polyphonyEvents().count(), 1);
    EXPECT_EQ(inputBus()->output()->polyphonyEvents()[0], mInstances[1]);
    mRuntime.update(4);
    EXPECT_TRUE(mInstances[0]->isStopped());
    for (EventInstance* instance : mInstances)
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
}

// Lowering the limit from 4 to 2 while four play stops the two oldest; an unlimited bus keeps no list.
TEST_F(BusPolyphony, LoweringTheLimitStopsTheOldestAndUnlimitedKeepsNoList)
{
    mInput->mMaximumPolyphony = 4;
    mInput->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::StealOldest;
    for (int i = 0; i < 4; i++)
        startOne();
    EXPECT_EQ(counted(), (std::vector<bool> { true, true, true, true }));
    mInput->mMaximumPolyphony = 2;
    ASSERT_EQ(inputBus()->rebuildPolyphony(), ZEVO_OK);
    EXPECT_EQ(counted(), (std::vector<bool> { false, false, true, true }));
    mRuntime.update(4);
    EXPECT_TRUE(mInstances[0]->isStopped());
    EXPECT_TRUE(mInstances[1]->isStopped());
    EXPECT_FALSE(mInstances[2]->isStopped());
    mInput->mMaximumPolyphony = POLYPHONY_UNLIMITED;
    ASSERT_EQ(inputBus()->rebuildPolyphony(), ZEVO_OK);
    EXPECT_EQ(inputBus()->polyphonyEvents().count(), 0);
    ASSERT_EQ(mInstances[2]->stop(StopMode_Immediate, false), ZEVO_OK) << "later stops do not touch the list";
    ASSERT_EQ(mInstances[3]->stop(StopMode_Immediate, false), ZEVO_OK);
}

// An event that a limited bus does not hold (a routing edit moved it) is skipped with a warning, and the
// event still stops.
TEST_F(BusPolyphony, AnEventMissingFromAListStillStops)
{
    startOne();
    mInput->mMaximumPolyphony = 2;
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(mInstances[0]->stop(StopMode_Immediate, false), ZEVO_OK);
    EXPECT_TRUE(mInstances[0]->isStopped());
    EXPECT_TRUE(log.contains("Event instance is not counted on bus"));
}

} // namespace
