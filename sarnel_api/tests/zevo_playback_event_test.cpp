// Event instance lifecycle on a silent non-real-time runtime: the callbacks and states of start, restart,
// refused starts, each stop mode and the voice limits, release deferred by a public call and by the update,
// and creations that fail part-way leaving nothing behind.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;

namespace {

enum Op { Start, StopFade, StopNextBlock, StopNow, Update, Release };

struct Step
{
    Op op;
    int instance; // 0 or 1; for Update the number of updates
};

struct LifecycleCase
{
    const char* name;
    int maxPolyphony;
    uint32_t behavior;
    float cooldown;
    std::vector<Step> steps;
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    int32_t firstState;
    int32_t firstPublic;
};

const uint32_t S4 = EventCallback_Starting, S8 = EventCallback_Started, S16 = EventCallback_Restarted,
               S32 = EventCallback_Stopped, S64 = EventCallback_StartFailed, P = EventCallback_SoundPlayed,
               Q = EventCallback_SoundStopped, D = EventCallback_Destroyed;

class EventLifecycle : public ::testing::TestWithParam<LifecycleCase>
{
};

TEST_P(EventLifecycle, CallbacksAndStatesFollowEachTransition)
{
    const LifecycleCase& c = GetParam();
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    CallbackRecorder recorders[2];
    {
        PlaybackRuntime runtime(48000, false);
        ASSERT_TRUE(runtime.loadEventBank(1, 48000)); // one second
        EventModel* model = runtime.manager()->models().lookup()->get<EventModel>(eventId(0));
        ASSERT_NE(model, nullptr);
        model->mMaximumPolyphony = c.maxPolyphony;
        model->mPolyphonyLimitBehavior = c.behavior;
        model->mTriggerCooldown = c.cooldown;

        EventInstance* instances[2] = {};
        for (int i = 0; i < 2; i++) {
            ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instances[i]), ZEVO_OK);
            ASSERT_EQ(instances[i]->setCallbackInterface(&recorders[i]), ZEVO_OK);
            ASSERT_EQ(instances[i]->loadSoundData(), ZEVO_OK);
        }
        runtime.update(2);
        for (const Step& s : c.steps) {
            EventInstance* e = s.op == Update ? nullptr : instances[s.instance];
            switch (s.op) {
            case Start:
                ASSERT_EQ(e->start(), ZEVO_OK);
                break;
            case StopFade:
                ASSERT_EQ(e->stop(StopMode_AllowFadeOut, false), ZEVO_OK);
                break;
            case StopNextBlock:
                ASSERT_EQ(e->stop(StopMode_NextBlock, false), ZEVO_OK);
                break;
            case StopNow:
                ASSERT_EQ(e->stop(StopMode_Immediate, false), ZEVO_OK);
                break;
            case Release:
                ASSERT_EQ(e->release(), ZEVO_OK);
                instances[s.instance] = nullptr;
                break;
            case Update:
                runtime.update(s.instance);
                break;
            }
        }
        EXPECT_EQ(recorders[0].types, c.first);
        EXPECT_EQ(recorders[1].types, c.second);
        if (instances[0]) {
            EXPECT_EQ(instances[0]->playbackState(), c.firstState);
            EXPECT_EQ(instances[0]->publicState(), c.firstPublic);
        }
    }
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventLifecycle,
    ::testing::Values(
        LifecycleCase { "Start", 32, 0, 0.0f, { { Start, 0 } }, { S4, S8 }, {}, PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "SoundCallbacksFollowTheStart", 32, 0, 0.0f, { { Start, 0 }, { Update, 2 } }, { S4, S8, P }, {},
                        PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "RestartWhilePlaying", 32, 0, 0.0f, { { Start, 0 }, { Update, 1 }, { Start, 0 } },
                        { S4, S8, P, Q, S16 }, {}, PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "StopImmediate", 32, 0, 0.0f, { { Start, 0 }, { Update, 1 }, { StopNow, 0 } }, { S4, S8, P, Q, S32 },
                        {}, PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "StopWithFadeOutIsStoppingFirst", 32, 0, 0.0f, { { Start, 0 }, { Update, 1 }, { StopFade, 0 } },
                        { S4, S8, P }, {}, PlaybackState_Releasing, PublicState_Stopping },
        LifecycleCase { "StopWithFadeOutEndsAfterUpdates", 32, 0, 0.0f,
                        { { Start, 0 }, { Update, 1 }, { StopFade, 0 }, { Update, 6 } }, { S4, S8, P, Q, S32 }, {},
                        PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "StopNextBlockIsScheduled", 32, 0, 0.0f, { { Start, 0 }, { Update, 1 }, { StopNextBlock, 0 } },
                        { S4, S8, P }, {}, PlaybackState_StopScheduled, PublicState_Stopping },
        LifecycleCase { "StopNextBlockEndsAfterUpdates", 32, 0, 0.0f,
                        { { Start, 0 }, { Update, 1 }, { StopNextBlock, 0 }, { Update, 6 } }, { S4, S8, P, Q, S32 }, {},
                        PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "SecondFadeOutChangesNothing", 32, 0, 0.0f,
                        { { Start, 0 }, { StopFade, 0 }, { StopFade, 0 } }, { S4, S8 }, {}, PlaybackState_Releasing,
                        PublicState_Stopping },
        LifecycleCase { "StoppingAStoppedInstanceIsNoError", 32, 0, 0.0f, { { StopFade, 0 }, { StopNow, 0 } }, { S32 },
                        {}, PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "CooldownRefusesTheNextStart", 32, 0, 10.0f,
                        { { Start, 0 }, { StopNow, 0 }, { Update, 1 }, { Start, 0 } }, { S4, S8, S32, S64 }, {},
                        PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "CooldownRefusesOtherInstances", 32, 0, 10.0f, { { Start, 0 }, { Update, 1 }, { Start, 1 } },
                        { S4, S8, P }, { S64 }, PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "ElapsedCooldownAdmits", 32, 0, 0.02f,
                        { { Start, 0 }, { Update, 2 }, { Start, 1 } }, { S4, S8, P }, { S4, S8 },
                        PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "FullContainerWithoutBehaviourRefuses", 1, 0, 0.0f, { { Start, 0 }, { Start, 1 } }, { S4, S8 },
                        { S64 }, PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "StealOldestStopsTheFirstAtTheNextBlock", 1, 2, 0.0f, { { Start, 0 }, { Update, 1 }, { Start, 1 } },
                        { S4, S8, P }, { S4, S8 }, PlaybackState_StopScheduled, PublicState_Stopping },
        LifecycleCase { "StolenInstanceStops", 1, 2, 0.0f,
                        { { Start, 0 }, { Update, 1 }, { Start, 1 }, { Update, 6 } }, { S4, S8, P, Q, S32 },
                        { S4, S8, P }, PlaybackState_Stopped, PublicState_Stopped },
        LifecycleCase { "StealQuietestStopsOne", 1, 3, 0.0f, { { Start, 0 }, { Update, 1 }, { Start, 1 } },
                        { S4, S8, P }, { S4, S8 }, PlaybackState_StopScheduled, PublicState_Stopping },
        LifecycleCase { "VirtualizeAdmitsBoth", 1, 1, 0.0f, { { Start, 0 }, { Start, 1 }, { Update, 2 } },
                        { S4, S8, P }, { S4, S8, P }, PlaybackState_Playing, PublicState_Playing },
        LifecycleCase { "ReleaseOfAStoppedInstanceDestroysIt", 32, 0, 0.0f, { { Release, 0 } }, { D }, {}, 0, 0 },
        LifecycleCase { "ReleaseOfAPlayingInstanceWaitsForTheStop", 32, 0, 0.0f,
                        { { Start, 0 }, { Update, 1 }, { Release, 0 }, { StopNow, 1 } }, { S4, S8, P }, { S32 }, 0, 0 },
        LifecycleCase { "ReleasedInstanceGoesAfterItsStop", 32, 0, 0.0f,
                        { { Start, 0 }, { Update, 1 }, { Release, 0 }, { Update, 60 } }, { S4, S8, P, Q, S32, D }, {}, 0,
                        0 }),
    [](const ::testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// A release inside a public call that also stops the instance destroys it when the call ends; a release
// while the update walks the instances destroys it when the update ends.
TEST(EventRelease, DestructionWaitsForTheCallAndForTheUpdate)
{
    CallbackRecorder recorder;
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank());
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);

    instance->setInAPICall(true);
    ASSERT_EQ(instance->release(), ZEVO_OK);
    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 1) << "still inside the call";
    EXPECT_TRUE(instance->isReleased());
    instance->setInAPICall(false);
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
    const std::vector<uint32_t> expected = { S4, S8, S32, D };
    EXPECT_EQ(recorder.types, expected);
}

// Unloading the bank of a playing event destroys its instances, with one warning for each that the public
// interface still holds; everything else of the runtime goes on.
TEST(EventRelease, UnloadingTheDescriptionDestroysItsInstances)
{
    CallbackRecorder held, released;
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank());
    EventInstance* a = nullptr;
    EventInstance* b = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &a), ZEVO_OK);
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &b), ZEVO_OK);
    ASSERT_EQ(a->setCallbackInterface(&held), ZEVO_OK);
    ASSERT_EQ(b->setCallbackInterface(&released), ZEVO_OK);
    a->mShadow = &held;
    b->mShadow = &released;
    ASSERT_EQ(a->loadSoundData(), ZEVO_OK);
    runtime.update(2);
    ASSERT_EQ(a->start(), ZEVO_OK);
    ASSERT_EQ(b->start(), ZEVO_OK);
    ASSERT_EQ(b->release(), ZEVO_OK);
    runtime.update(2);
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(runtime.manager()->unloadBank(runtime.mBank), ZEVO_OK);
    runtime.update(2);
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
    EXPECT_EQ(log.count("due to event description"), 1) << "only the instance the public interface holds";
    EXPECT_EQ(held.types.back(), D);
    EXPECT_EQ(released.types.back(), D);
    EXPECT_EQ(runtime.playback()->busInstanceCount(), 0) << "the master bus went with its bank";
}

/// Releases the instance from its own stopped callback, as a game that lets go of a sound when it ends.
struct ReleaseOnStop : CallbackRecorder
{
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override
    {
        CallbackRecorder::eventCallback(instance, type, parameter);
        return type == EventCallback_Stopped ? instance->release() : ZEVO_OK;
    }
};

// An instance that ends by itself inside an update and is released from its stopped callback is destroyed by
// the end of that same update, once the walk over the instances is over.
TEST(EventRelease, AReleaseFromTheStoppedCallbackOfAnUpdateDestroysTheInstanceAsTheUpdateEnds)
{
    ReleaseOnStop recorder;
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank(1, 2400)); // 50 ms
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->setCallbackInterface(&recorder), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool stopped = false;
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        runtime.update();
        stopped = std::find(recorder.types.begin(), recorder.types.end(), S32) != recorder.types.end();
    }
    ASSERT_TRUE(stopped) << "the sound ends by itself";
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0) << "destroyed by the end of the update it stopped in";
    EXPECT_EQ(recorder.types.back(), D);
}

// Over the voice limit the quieter instance is virtual (its master track muted). One that stopped while
// virtual and starts again within the limit is made audible by the next update, as is one that stays
// virtual while the audible one stops.
TEST(EventVirtualization, AnInstanceVirtualAtItsStopIsAudibleWhenItStartsAgainWithinTheLimit)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank(1, 48000 * 4));
    EventModel* model = runtime.manager()->models().lookup()->get<EventModel>(eventId(0));
    ASSERT_NE(model, nullptr);
    model->mMaximumPolyphony = 1;
    model->mPolyphonyLimitBehavior = PolyphonyLimitBehavior::Virtualize;
    EventInstance* instances[2] = {};
    for (EventInstance*& instance : instances) {
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->loadSoundData(), ZEVO_OK);
    }
    runtime.update(2);
    auto muted = [](EventInstance* instance) {
        bool mute = false;
        EXPECT_EQ(instance->masterTrack()->channelGroup()->getMute(&mute), ZEVO_OK);
        return mute;
    };
    for (EventInstance* instance : instances)
        ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update();
    ASSERT_NE(instances[0]->isVirtual(), instances[1]->isVirtual()) << "one of the two is over the limit";
    EventInstance* virtualOne = instances[0]->isVirtual() ? instances[0] : instances[1];
    EventInstance* audible = virtualOne == instances[0] ? instances[1] : instances[0];
    EXPECT_TRUE(muted(virtualOne));
    EXPECT_FALSE(muted(audible));

    // Stopped while virtual; the other plays on alone and stays audible.
    ASSERT_EQ(virtualOne->stop(StopMode_Immediate, false), ZEVO_OK);
    runtime.update();
    EXPECT_FALSE(audible->isVirtual());
    EXPECT_FALSE(muted(audible));

    // The audible one stops and the one that was virtual starts again: within the limit, it is heard.
    ASSERT_EQ(audible->stop(StopMode_Immediate, false), ZEVO_OK);
    ASSERT_EQ(virtualOne->start(), ZEVO_OK);
    runtime.update();
    ASSERT_EQ(virtualOne->playbackState(), PlaybackState_Playing);
    EXPECT_FALSE(virtualOne->isVirtual());
    EXPECT_FALSE(muted(virtualOne));

    // Over the limit again, then the audible one stops: the virtual one left is made audible.
    ASSERT_EQ(audible->start(), ZEVO_OK);
    runtime.update();
    ASSERT_NE(instances[0]->isVirtual(), instances[1]->isVirtual());
    EventInstance* nowVirtual = instances[0]->isVirtual() ? instances[0] : instances[1];
    EventInstance* nowAudible = nowVirtual == instances[0] ? instances[1] : instances[0];
    ASSERT_EQ(nowAudible->stop(StopMode_Immediate, false), ZEVO_OK);
    runtime.update();
    EXPECT_FALSE(nowVirtual->isVirtual());
    EXPECT_FALSE(muted(nowVirtual));
}

// An instance without a window end of its own follows the end of the group above it: it stops within two
// updates of finding that group's clock past the group's end, and plays on while the group has none.
TEST(EventWindow, AnInstanceFollowsTheEndOfTheGroupAboveIt)
{
    for (bool ended : { false, true }) {
        SCOPED_TRACE(ended ? "the group above ends" : "no end above");
        PlaybackRuntime runtime(48000, false);
        ASSERT_TRUE(runtime.loadEventBank(1, 48000));
        EventInstance* instance = nullptr;
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        runtime.update(2);
        ASSERT_EQ(instance->playbackState(), PlaybackState_Playing);
        ASSERT_TRUE(instance->stopWhenIdle());
        ChannelGroup* above = nullptr;
        ASSERT_EQ(instance->masterTrack()->channelGroup()->getParentGroup(&above), ZEVO_OK);
        ASSERT_NE(above, nullptr);
        unsigned long long clock = 0, aboveClock = 0;
        ASSERT_EQ(above->getDSPClock(&clock, &aboveClock), ZEVO_OK);
        const unsigned long long end = aboveClock + 4 * (unsigned long long)runtime.blockLength();
        if (ended) {
            ASSERT_EQ(above->setDelay(0, end, false), ZEVO_OK);
        }
        // 20 blocks are well within the one-second sound.
        int sawEnd = -1, stoppedAt = -1;
        for (int u = 0; u < 20 && stoppedAt < 0; u++) {
            runtime.update();
            ASSERT_EQ(above->getDSPClock(&clock, &aboveClock), ZEVO_OK);
            if (sawEnd < 0 && aboveClock >= end)
                sawEnd = u;
            if (instance->isStopped())
                stoppedAt = u;
        }
        if (ended) {
            ASSERT_GE(sawEnd, 0);
            EXPECT_GE(stoppedAt, sawEnd) << "not before the end";
            EXPECT_LE(stoppedAt, sawEnd + 2) << "within two updates of it";
        } else {
            EXPECT_EQ(stoppedAt, -1);
            EXPECT_EQ(instance->playbackState(), PlaybackState_Playing);
        }
    }
}

// A window end lies on the clock of the group above the instance, which runs on while the instance is paused
// and its own clock stands still: an instance paused past its end stops within two updates of going on.
TEST(EventWindow, AnInstancePausedPastItsWindowEndStopsWhenItGoesOn)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank(1, 48000 * 4));
    EventInstance* instance = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(2);
    ASSERT_EQ(instance->playbackState(), PlaybackState_Playing);
    ChannelGroup* group = instance->masterTrack()->channelGroup();
    unsigned long long clock = 0, aboveClock = 0;
    ASSERT_EQ(group->getDSPClock(&clock, &aboveClock), ZEVO_OK);
    const unsigned long long block = runtime.blockLength();
    const unsigned long long end = aboveClock + 4 * block;
    ASSERT_EQ(instance->setDelay(0, end, true), ZEVO_OK);
    ASSERT_EQ(instance->setPaused(true), ZEVO_OK);
    // Paused well past the end (the sound lasts four seconds).
    for (int u = 0; u < 40 && aboveClock < end + 8 * block; u++) {
        runtime.update();
        ASSERT_EQ(group->getDSPClock(&clock, &aboveClock), ZEVO_OK);
    }
    ASSERT_GE(aboveClock, end + 8 * block);
    ASSERT_LT(instance->clock(), end) << "the instance's own clock stood still";
    ASSERT_FALSE(instance->isStopped()) << "nothing moves on while paused";
    ASSERT_EQ(instance->setPaused(false), ZEVO_OK);
    int stoppedAt = -1;
    for (int u = 0; u < 20 && stoppedAt < 0; u++) {
        runtime.update();
        if (instance->isStopped())
            stoppedAt = u;
    }
    ASSERT_GE(stoppedAt, 0);
    EXPECT_LE(stoppedAt, 2) << "within two updates of going on";
}

TEST(EventCreation, IndicesCountUpAndToolInstancesAreShared)
{
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank(2));
    EventInstance* a = nullptr;
    EventInstance* b = nullptr;
    EventInstance* tool = nullptr;
    EventInstance* again = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &a), ZEVO_OK);
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(1), &b), ZEVO_OK);
    EXPECT_EQ(a->index(), 1);
    EXPECT_EQ(b->index(), 2);
    ASSERT_EQ(runtime.playback()->getOrCreateEventInstance(eventId(0), TOOL_INDEX, &tool), ZEVO_OK);
    ASSERT_EQ(runtime.playback()->getOrCreateEventInstance(eventId(0), TOOL_INDEX, &again), ZEVO_OK);
    EXPECT_EQ(tool, again);
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 3);
    // Each instance has its own master track; both share the input bus's and master bus's global instances.
    EXPECT_NE(a->masterTrack(), tool->masterTrack());
    EXPECT_EQ(a->inputBus(), b->inputBus());
    EXPECT_EQ(a->inputBus()->index(), GLOBAL_INDEX);
    // A master track joins the input bus, and takes its reference on it, at its instance's first start.
    EXPECT_EQ(a->inputBus()->mRefCount, 3) << "each instance holds its own reference";
    for (EventInstance* instance : { a, b, tool })
        ASSERT_EQ(instance->start(), ZEVO_OK);
    EXPECT_EQ(a->inputBus()->mRefCount, 6) << "each instance holds its own and its master track's reference";
    ASSERT_EQ(a->start(), ZEVO_OK);
    EXPECT_EQ(a->inputBus()->mRefCount, 6) << "a restart joins nothing again";
    EventInstance* missing = nullptr;
    EXPECT_EQ(runtime.playback()->createEventInstance(RuntimeTest::guid(9999), &missing), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_EQ(missing, nullptr);
}

/// The standard inputs of `group`'s tail unit: the groups and channels it mixes.
int mixedInputs(ChannelGroup* group)
{
    DSP* tail = nullptr;
    EXPECT_EQ(group->getDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, &tail), ZEVO_OK);
    DSPI* unit = nullptr;
    EXPECT_EQ(DSPI::validate(tail, &unit, nullptr), ZEVO_OK);
    int count = -1;
    EXPECT_EQ(unit->getNumInputs(&count, true, true), ZEVO_OK);
    return count;
}

struct PoolCase
{
    const char* name;
    int created;
    /// The first `started` of them start; the first `restarted` of those stop and start again.
    int started, restarted;
};

class CreatedPool : public ::testing::TestWithParam<PoolCase>
{
};

// Instances created and not started are out of the mix: neither the input bus nor the engine's master group
// mixes their master tracks, and their tracks hold no reference on the bus. A start joins the track to the
// bus once (a restart joins nothing again), and every release gives back what the instance took.
TEST_P(CreatedPool, OnlyStartedInstancesAreMixed)
{
    const PoolCase& c = GetParam();
    PlaybackRuntime runtime(48000, false);
    ASSERT_TRUE(runtime.loadEventBank(1, 48000));
    ChannelGroup* master = nullptr;
    ASSERT_EQ(runtime.manager()->system()->getMasterChannelGroup(&master), ZEVO_OK);
    // An anchor keeps the input bus's instance alive throughout.
    EventInstance* anchor = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &anchor), ZEVO_OK);
    ASSERT_EQ(anchor->start(), ZEVO_OK);
    runtime.update(2);
    BusInstance* input = anchor->inputBus();
    const int inputRefs = input->mRefCount, inputMixed = mixedInputs(input->channelGroup());
    const int masterMixed = mixedInputs(master);

    std::vector<EventInstance*> pool((size_t)c.created);
    for (EventInstance*& instance : pool)
        ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &instance), ZEVO_OK);
    for (int i = 0; i < c.started; i++)
        ASSERT_EQ(pool[(size_t)i]->start(), ZEVO_OK);
    runtime.update(2);
    for (int i = 0; i < c.restarted; i++)
        ASSERT_EQ(pool[(size_t)i]->stop(StopMode_Immediate, false), ZEVO_OK);
    runtime.update(2);
    for (int i = 0; i < c.restarted; i++)
        ASSERT_EQ(pool[(size_t)i]->start(), ZEVO_OK);
    runtime.update(2);
    EXPECT_EQ(mixedInputs(input->channelGroup()), inputMixed + c.started) << "the input bus mixes the started ones";
    EXPECT_EQ(mixedInputs(master), masterMixed) << "the master group mixes none of the tracks";
    EXPECT_EQ(input->mRefCount, inputRefs + c.created + c.started);
    for (int i = 0; i < c.created; i++)
        EXPECT_EQ(pool[(size_t)i]->masterTrack()->output(), i < c.started ? input : nullptr) << "instance " << i;

    for (EventInstance* instance : pool) {
        ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
        ASSERT_EQ(instance->release(), ZEVO_OK);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (runtime.playback()->eventInstanceCount() > 1 && std::chrono::steady_clock::now() < end)
        runtime.update(1);
    runtime.update(2);
    EXPECT_EQ(runtime.playback()->eventInstanceCount(), 1) << "the pool is gone";
    EXPECT_EQ(input->mRefCount, inputRefs) << "every reference was given back";
    EXPECT_EQ(mixedInputs(input->channelGroup()), inputMixed);
    EXPECT_EQ(mixedInputs(master), masterMixed);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatedPool,
                         ::testing::Values(PoolCase { "OneCreated", 1, 0, 0 }, PoolCase { "ManyCreated", 40, 0, 0 },
                                           PoolCase { "SomeStarted", 40, 7, 0 },
                                           PoolCase { "SomeRestarted", 40, 7, 3 },
                                           PoolCase { "AllStarted", 12, 12, 12 }),
                         [](const ::testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

/// What the event holds besides its timeline: 0 nothing, 1 a parameter sheet, 2 the sheet and two tracks.
class FailingCreation : public ::testing::TestWithParam<int>
{
};

// Each allocation of a creation fails in turn: the creation gives 38 and leaves the pool (once the engine has
// freed the released channel groups in its update), the repositories and the bus references as they were;
// with a parameter sheet, its parameter instance and trigger states go as well. With the input bus paused by
// the game, the input bus the failed creation made never falls idle, and goes all the same.
void expectFailingCreationsLeaveEverythingAsBefore(int content, bool inputPaused)
{
    PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec = SampleBankTest::eventSpec(2, content >= 1);
    spec.tracks = content == 2 ? 2 : 0;
    ASSERT_TRUE(runtime.loadBank(spec));
    // Warm up once, so that list storage kept for later creations does not count as a leak.
    EventInstance* warm = nullptr;
    ASSERT_EQ(runtime.playback()->createEventInstance(eventId(0), &warm), ZEVO_OK);
    ASSERT_NE(warm->inputBus(), nullptr);
    warm->inputBus()->model()->mGamePaused = inputPaused ? 1 : 0;
    ASSERT_EQ(warm->destroy(), ZEVO_OK);
    ZevoTest::LogCapture quiet(0);
    int failures = 0;
    for (int failAt = 1; failAt < 200; failAt++) {
        SCOPED_TRACE(failAt);
        runtime.update(2);
        const unsigned int pool = gGlobals->mMemPool->getCurrentAlloced();
        const int buses = runtime.playback()->busInstanceCount();
        EventInstance* instance = nullptr;
        ZEVO_RESULT result;
        bool failed;
        {
            RuntimeTest::PoolSpy spy;
            spy.failAt(failAt);
            result = runtime.playback()->createEventInstance(eventId(0), &instance);
            failed = spy.failed();
        }
        if (!failed) {
            ASSERT_EQ(result, ZEVO_OK);
            ASSERT_NE(instance, nullptr);
            ASSERT_EQ(instance->destroy(), ZEVO_OK);
            break;
        }
        failures++;
        runtime.update(2);
        EXPECT_EQ(result, ZEVO_ERR_MEMORY);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), pool);
        EXPECT_EQ(runtime.playback()->busInstanceCount(), buses);
        EXPECT_EQ(runtime.playback()->eventInstanceCount(), 0);
        EXPECT_EQ(runtime.playback()->findContainer(eventId(0)), nullptr);
        EXPECT_EQ(runtime.playback()->parameterInstanceCount(), 0);
    }
    EXPECT_GE(failures, content == 2 ? 14 : content == 1 ? 10 : 4)
        << "container, instance, input bus, master track, tracks, factory, sheet, parameter and their lists all "
           "allocate";
}

TEST_P(FailingCreation, AFailingAllocationAtEachStepLeavesEverythingAsBefore)
{
    expectFailingCreationsLeaveEverythingAsBefore(GetParam(), false);
}

TEST_P(FailingCreation, AFailingAllocationUnderAPausedInputBusLeavesEverythingAsBefore)
{
    expectFailingCreationsLeaveEverythingAsBefore(GetParam(), true);
}

std::string contentName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 0 ? "TimelineOnly" : info.param == 1 ? "WithParameterSheet" : "WithTracks";
}

INSTANTIATE_TEST_SUITE_P(Content, FailingCreation, ::testing::Values(0, 1, 2), contentName);

} // namespace
