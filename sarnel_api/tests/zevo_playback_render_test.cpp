// End to end without the public interface: an event from a loaded bank plays its PCM waveform through its
// master track, input bus and master bus into the WAV writer, starting on the DSP clock the scheduler chose,
// with the same samples the engine plays for that sound alone, scaled by the master track's gain; it stops by
// itself and is destroyed after its release.
#include "playback_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_waveform_instance.h"

#include <gtest/gtest.h>

#include <math.h>
#include <sched.h>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

class PlaybackRender : public ::testing::TestWithParam<int>
{
};

TEST_P(PlaybackRender, EventPlaysItsWaveformOnTheScheduledClockAtTheMasterTrackGain)
{
    const int rate = GetParam();
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    std::vector<float> left;
    unsigned long long eventClock = 0, referenceClock = 0;
    uint32_t playedFrames = 0;
    std::vector<uint32_t> callbacks;
    {
        PlaybackRuntime runtime(rate);
        ASSERT_TRUE(runtime.loadEventBank());
        SampleWaveformResourceInstance* held = runtime.holdWaveform(0);
        ASSERT_NE(held, nullptr);
        Sound* sound = nullptr;
        ASSERT_EQ(held->playableSound(&sound), ZEVO_OK);
        ASSERT_NE(sound, nullptr);
        ASSERT_EQ(sound->getLength(&playedFrames, 2), ZEVO_OK);
        ASSERT_EQ(playedFrames, 4800u);

        // The master track plays at -6 dB.
        ObjectLookup* lookup = runtime.manager()->models().lookup();
        EventModel* event = lookup->get<EventModel>(eventId(0));
        ASSERT_NE(event, nullptr);
        lookup->get<MasterBusModel>(event->masterTrack())->mVolume = -6.0f;
        // Scheduled two mixer blocks ahead, so that the chosen clock lies in the future.
        event->mSchedulingMode = 1;

        CallbackRecorder recorder;
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        EXPECT_EQ(instance->index(), 1);
        ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
        runtime.update(3);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_EQ(instance->playbackState(), PlaybackState_Playing);
        ASSERT_EQ(instance->timelocked().count(), 1);
        eventClock = instance->timelocked().at(0)->startClock();
        EXPECT_EQ(eventClock, instance->clock() + 2 * (unsigned)runtime.blockLength());
        EXPECT_EQ(eventClock, instance->timeline().originClock());
        ASSERT_EQ(instance->release(), ZEVO_OK);

        // It ends by itself; the release then destroys it.
        const int blocks = (int)(playedFrames * (unsigned)rate / 48000 / (unsigned)runtime.blockLength()) + 12;
        for (int i = 0; i < blocks && runtime.playback()->eventInstanceCount() > 0; i++)
            runtime.update();
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
        callbacks = recorder.types;
        EXPECT_EQ(runtime.playback()->busInstanceCount(), 1) << "only the master bus stays";

        // The same sound played by the engine alone, straight into the master channel group, a while later.
        runtime.update(4);
        System* system = runtime.manager()->system();
        ChannelGroup* master = nullptr;
        ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->getDSPClock(&referenceClock, nullptr), ZEVO_OK);
        // Not on a block boundary, to see that starts are sample-accurate.
        referenceClock += 2 * (unsigned)runtime.blockLength() + 100;
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, master, true, &channel), ZEVO_OK);
        const unsigned long long played = (unsigned long long)playedFrames * (unsigned)rate / 48000;
        ASSERT_EQ(channel->setDelay(referenceClock, referenceClock + played, true), ZEVO_OK);
        ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
        runtime.update(blocks);
        left = runtime.finish();
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart) << "everything the runtime made is freed";

    const std::vector<uint32_t> expected = { EventCallback_Starting, EventCallback_Started, EventCallback_SoundPlayed,
                                             EventCallback_SoundStopped, EventCallback_Stopped,
                                             EventCallback_Destroyed };
    EXPECT_EQ(callbacks, expected);

    // Both sounds start at their clocks plus the writer's constant lead.
    const long eventStart = firstSound(left);
    ASSERT_GE(eventStart, 0);
    const long lead = eventStart - (long)eventClock;
    EXPECT_GE(lead, 0);
    EXPECT_LE(lead, 2048) << "the writer leads by at most two blocks";
    const long referenceStart = (long)referenceClock + lead;
    ASSERT_LT(referenceStart, (long)left.size());
    EXPECT_EQ(firstSound(std::vector<float>(left.begin() + referenceStart - 4, left.end())), 4)
        << "the engine alone starts on its clock after the same lead";

    // Sample for sample, the event's output is the engine's alone times 10^(-6/20).
    const double gain = pow(10.0, -6.0 / 20.0);
    const long frames = (long)((unsigned long long)playedFrames * (unsigned)rate / 48000);
    ASSERT_LE(referenceStart + frames, (long)left.size());
    int mismatches = 0;
    for (long i = 0; i < frames; i++) {
        const double want = left[referenceStart + i] * gain;
        if (fabs(left[eventStart + i] - want) > 1e-5 && mismatches++ < 5)
            ADD_FAILURE() << "frame " << i << ": " << left[eventStart + i] << " against " << want;
    }
    EXPECT_EQ(mismatches, 0);
    // Nothing sounds between the end of the event and the reference.
    EXPECT_EQ(firstSound(std::vector<float>(left.begin() + eventStart + frames, left.begin() + referenceStart)), -1);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaybackRender, ::testing::Values(48000, 44100),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

} // namespace

namespace {

struct VoiceLimitCase
{
    const char* name;
    int maxPolyphony;
    uint32_t behavior;
    /// How many of the three instances started together are heard.
    int audible;
};

class VoiceLimitRender : public ::testing::TestWithParam<VoiceLimitCase>
{
};

// Three instances of one event start on the same clock: the output is the waveform times the number of
// instances the description's voice limit lets through.
TEST_P(VoiceLimitRender, TheLimitDecidesHowManyAreHeard)
{
    const VoiceLimitCase& c = GetParam();
    std::vector<float> left;
    {
        PlaybackRuntime runtime(48000);
        ASSERT_TRUE(runtime.loadEventBank());
        EventModel* event = runtime.manager()->models().lookup()->get<EventModel>(eventId(0));
        event->mMaximumPolyphony = c.maxPolyphony;
        event->mPolyphonyLimitBehavior = c.behavior;
        event->mSchedulingMode = 1;
        ASSERT_NE(runtime.holdWaveform(0), nullptr);
        EventInstance* instances[3] = {};
        for (EventInstance*& instance : instances) {
            ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
            ASSERT_EQ(instance->release(), ZEVO_OK);
        }
        for (int i = 0; i < 20; i++)
            runtime.update();
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
        left = runtime.finish();
    }
    const long start = firstSound(left);
    ASSERT_GE(start, 0);
    // The test tone of waveform 0, panned from mono to stereo at -3 dB, from the first frame on (after the
    // first block, past any voice's start ramp).
    for (long k = 1024; k < 4800; k += 7) {
        const double tone = (double)(int16_t)((int)((k * 37) % 2000) - 1000) / 32768.0 * sqrt(0.5);
        ASSERT_NEAR(left[start + k], tone * c.audible, 1e-5) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VoiceLimitRender,
                         ::testing::Values(VoiceLimitCase { "Unlimited", 32, 1, 3 },
                                           VoiceLimitCase { "RefuseBeyondOne", 1, 0, 1 },
                                           VoiceLimitCase { "VirtualizeBeyondOne", 1, 1, 1 },
                                           VoiceLimitCase { "VirtualizeBeyondTwo", 2, 1, 2 }),
                         [](const ::testing::TestParamInfo<VoiceLimitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// A streamed waveform opens its own stream for the play and is heard sample for sample; the stream goes
// back when the event is destroyed.
TEST(StreamRender, AStreamedWaveformIsHeard)
{
    std::vector<float> left;
    {
        PlaybackRuntime runtime(48000, true, 0);
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = 1;
        spec.events = true;
        spec.loadingMode = 2;
        ASSERT_TRUE(runtime.loadBank(spec));
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_EQ(instance->timelocked().count(), 1);
        // The stream opens in the background; the instrument notices at its updates. Without mixing in
        // between, the stream is ready before the timeline has moved.
        for (int i = 0; i < 1000000 && instance->timelocked().at(0)->isWaiting(); i++) {
            ASSERT_EQ(instance->timelocked().update(instance->clock()), ZEVO_OK);
            sched_yield();
        }
        ASSERT_FALSE(instance->timelocked().at(0)->isWaiting());
        ASSERT_EQ(instance->release(), ZEVO_OK);
        for (int i = 0; i < 2000 && runtime.playback()->eventInstanceCount() > 0; i++)
            runtime.update();
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
        left = runtime.finish();
    }
    const long start = firstSound(left);
    ASSERT_GE(start, 0);
    for (long k = 64; k < 4800; k += 5) {
        const double tone = (double)(int16_t)((int)((k * 37) % 2000) - 1000) / 32768.0 * sqrt(0.5);
        ASSERT_NEAR(left[start + k], tone, 1e-5) << "frame " << k;
    }
}

} // namespace
