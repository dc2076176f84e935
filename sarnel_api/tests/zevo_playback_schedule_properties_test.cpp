// The scheduling properties a game sets on an event instance, heard in a render: the schedule delay moves the
// first sample of the instance by exactly the delay, in output samples, whether set in the start's frame or
// updates before it, whatever kind of scheduling the event was authored with; the look-ahead (how far ahead the
// timeline keeps its content scheduled) moves nothing.
#include "playback_test_support.h"
#include "sample_bank_support.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_sarnel.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

struct Setting
{
    int property;
    float value;
};

/// The kinds of scheduling an event model may hold, as the timeline tells them apart: 0 and 4 schedule at
/// once, 1 and 3 two blocks ahead at the track's pitch, 2 a streaming event's longer delay.
const uint32_t SchedulingModes[] = { 0, 1, 2, 3, 4 };

/// The index of the first sound of one instance given `settings` `before` updates before its start (0: in the
/// start's frame), in output samples from the first mixed one; its event authored with scheduling `mode`.
long onsetWith(const std::vector<Setting>& settings, int before, uint32_t mode = 0)
{
    PlaybackRuntime runtime(48000, true);
    EXPECT_TRUE(runtime.loadEventBank(1, 4800));
    EventModel* model = runtime.manager()->models().lookup()->get<EventModel>(eventId(0));
    EXPECT_NE(model, nullptr);
    if (model)
        model->mSchedulingMode = mode;
    EventInstance* instance = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    if (!instance)
        return -2;
    EXPECT_EQ(instance->loadSoundData(), ZEVO_OK);
    // The sample data is loaded before the start: the delay is all that moves it.
    runtime.update(4);
    for (const Setting& s : settings)
        EXPECT_EQ(instance->setProperty(s.property, s.value), ZEVO_OK);
    runtime.update(before);
    const long startBlock = 4 + before;
    EXPECT_EQ(instance->start(), ZEVO_OK);
    runtime.update(60);
    const long block = (long)runtime.blockLength();
    const long onset = firstSound(runtime.finish(), 1e-6f);
    return onset < 0 ? onset : onset - startBlock * block;
}

TEST(ScheduleProperties, TheScheduleDelayMovesTheOnsetByExactlyItsSamples)
{
    for (int before : { 0, 1, 30 }) {
        SCOPED_TRACE(testing::Message() << "set " << before << " updates before the start");
        const long base = onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 0.0f } }, before);
        ASSERT_GE(base, 0) << "heard with no delay";
        for (float delay : { 1.0f, 1024.0f, 4800.0f, 48000.0f }) {
            EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, delay } }, before), base + (long)delay)
                << "delay " << delay;
        }
        // Back to the event's own delay: as never set.
        EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 4800.0f },
                              { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, -1.0f } },
                      before),
            onsetWith({}, before));
        // The look-ahead schedules further ahead without moving the start, at any delay.
        for (float lookahead : { 0.0f, 1.0f, 4800.0f, 48000.0f })
            for (float delay : { 0.0f, 1024.0f }) {
                EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD, lookahead },
                                      { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, delay } },
                              before),
                    base + (long)delay)
                    << "look-ahead " << lookahead << ", delay " << delay;
            }
    }
}

// Whatever kind of scheduling the event was authored with, a delay the game sets replaces the kind's own: the
// onset moves from that of no delay at all by exactly the delay, and back to the event's own, the kind's own
// delay holds again; a look-ahead moves nothing.
TEST(ScheduleProperties, TheScheduleDelayReplacesTheDelayOfEverySchedulingKind)
{
    for (int before : { 0, 30 }) {
        const long base = onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 0.0f } }, before);
        ASSERT_GE(base, 0) << "heard with no delay";
        for (uint32_t mode : SchedulingModes) {
            SCOPED_TRACE(testing::Message() << "scheduling kind " << mode << ", set " << before
                                            << " updates before the start");
            for (float delay : { 0.0f, 1.0f, 1024.0f, 4800.0f, 48000.0f }) {
                EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, delay } }, before, mode),
                    base + (long)delay)
                    << "delay " << delay;
                EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD, 4800.0f },
                                      { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, delay } },
                              before, mode),
                    base + (long)delay)
                    << "delay " << delay << " with a look-ahead";
            }
            const long own = onsetWith({}, before, mode);
            EXPECT_GE(own, base) << "the kind's own delay";
            EXPECT_EQ(onsetWith({ { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 4800.0f },
                                  { ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, -1.0f } },
                          before, mode),
                own);
        }
    }
}

TEST(ScheduleProperties, TheLookAheadSetReachesTheTimelinesSchedulingWindow)
{
    PlaybackRuntime runtime(48000, true);
    ASSERT_TRUE(runtime.loadEventBank(1, 4800));
    for (float lookahead : { 0.0f, 1.0f, 4800.0f, 48000.0f }) {
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
        runtime.update(4);
        ASSERT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_DELAY, 0.0f), ZEVO_OK);
        ASSERT_EQ(instance->setProperty(ZEVO_SARNEL_EVENT_PROPERTY_SCHEDULE_LOOKAHEAD, lookahead), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        // The window of the first pass: the delay (from the first sample the output can still play, a block on
        // from the update's clock) plus the look-ahead, in timeline samples (the output's, at 48 kHz).
        EXPECT_EQ(instance->timeline().lookaheadWindow(), (uint32_t)runtime.blockLength() + (uint32_t)lookahead);
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        runtime.update(2);
        ASSERT_EQ(instance->destroy(), ZEVO_OK);
    }
}

} // namespace
