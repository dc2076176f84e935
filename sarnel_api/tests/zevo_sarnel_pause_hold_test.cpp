// A paused instance whose group has paused leaves the update's walk until something reaches it, and comes
// back as if it had been walked all along. Rendered through the non-real-time output: an instance paused (for
// less than the fade, for a few blocks, for seconds) and resumed plays before the pause and after the
// resume's fade-in exactly what one never paused plays at the same place of its timeline, is silent in
// between, and reports the same callbacks in the same order; while held it answers that it is paused, playing
// and where its timeline stands. A bus's stop, a stop and the event's instance limit reach held instances.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_asynccommand_impl.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

const double WaitSeconds = 30.0;
const int ToneFrames = 96000;

/// What the master group's head hands the output while armed, interleaved (the update and the mix run on the
/// test's thread).
struct Capture
{
    static Capture* current;
    bool armed = false;
    int channels = 0;
    std::vector<float> samples;

    static ZEVO_RESULT read(
        ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
    {
        std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
        *outChannels = inChannels;
        Capture* self = current;
        if (!self || !self->armed)
            return ZEVO_OK;
        if (inChannels == self->channels)
            self->samples.insert(self->samples.end(), in, in + length * unsigned(inChannels));
        else // the master mixes a narrower silence while nothing plays
            self->samples.resize(self->samples.size() + size_t(length) * size_t(self->channels), 0.0f);
        return ZEVO_OK;
    }
};
Capture* Capture::current = nullptr;

ZEVO_RESULT recordCallback(uint32_t type, Sarnel::EventInstance* instance, void*)
{
    void* data = nullptr;
    if (instance && instance->getUserData(&data) == ZEVO_OK && data)
        ((std::vector<uint32_t>*)data)->push_back(type);
    return ZEVO_OK;
}

bool contains(const std::vector<uint32_t>& types, uint32_t type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

/// One instance's play from its start until it stopped, as heard.
struct Take
{
    std::vector<float> samples;
    int channels = 0;
    unsigned long long armClock = 0;
    /// The master track's parent clock minus its own (grows by the time it was paused).
    long long lag = 0;
    /// Paused takes: where the pause fade began and ended, and where the resume's fade-in began.
    unsigned long long fadeOutStart = 0, fadeOutEnd = 0, resumeAt = 0;
    bool held = false;
    std::vector<uint32_t> callbacks;
    long long blockFrames = 0;
};

class PausedInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "event:/Test" streams the tone and plays it from memory, with a beat every half second, through
        // "bus:/Group"; "event:/Other" plays it from memory, one instance at a time.
        ASSERT_TRUE(writeTestBank(mFolder.path(), ToneFrames, &mBank, true, true, false, 0, false, 1, true));
    }
    void TearDown() override { close(); }

    void open()
    {
        mSystem
            = startSystem(false, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS);
        ASSERT_NE(mSystem, nullptr);
        Sarnel::Bank* bank = nullptr;
        ASSERT_EQ(mSystem->loadBankFile(mBank.bankPath.c_str(), 0, &bank), ZEVO_OK);
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ZEVO_DSP_DESCRIPTION d {};
        d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        std::snprintf(d.name, sizeof d.name, "%s", "Pause Capture");
        d.version = 1;
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.read = Capture::read;
        ASSERT_EQ(mEngine->createDSP(&d, &mUnit), ZEVO_OK);
        ZEVO_SPEAKERMODE speakerMode = ZEVO_SPEAKERMODE_DEFAULT;
        ASSERT_EQ(mEngine->getSoftwareFormat(nullptr, &speakerMode, nullptr), ZEVO_OK);
        ASSERT_EQ(mEngine->getSpeakerModeChannels(speakerMode, &mCapture.channels), ZEVO_OK);
        ASSERT_EQ(master()->addDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, mUnit), ZEVO_OK);
        mCapture.samples.clear();
        mCapture.armed = false;
        Capture::current = &mCapture;
    }
    void close()
    {
        Capture::current = nullptr;
        if (mSystem) {
            if (mUnit) {
                EXPECT_EQ(master()->removeDSP(mUnit), ZEVO_OK);
                EXPECT_EQ(mUnit->release(), ZEVO_OK);
            }
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
        mSystem = nullptr;
        mEngine = nullptr;
        mUnit = nullptr;
    }
    ChannelGroup* master()
    {
        ChannelGroup* group = nullptr;
        EXPECT_EQ(mEngine->getMasterChannelGroup(&group), ZEVO_OK);
        return group;
    }
    template <typename Done> bool updateUntil(Done done)
    {
        return PublicApiTest::updateUntil(mSystem, done, WaitSeconds);
    }

    static EventInstance* playing(Sarnel::EventInstance* instance)
    {
        ShadowEventInstance* shadow = nullptr;
        EXPECT_EQ(ShadowEventInstance::resolve(handleOf(instance), &shadow), ZEVO_OK);
        return shadow ? shadow->instance() : nullptr;
    }
    /// The instance's master track group, read without a call on the instance (a call would reach it).
    static ChannelGroup* groupOf(Sarnel::EventInstance* instance)
    {
        EventInstance* real = playing(instance);
        return real && real->masterTrack() ? real->masterTrack()->channelGroup() : nullptr;
    }
    static long long lagOf(ChannelGroup* group)
    {
        unsigned long long own = 0, parent = 0;
        EXPECT_EQ(group->getDSPClock(&own, &parent), ZEVO_OK);
        return (long long)(parent - own);
    }

    /// An instance of `path` from its start until it stopped, paused after `pauseAtBlock` updates (-1: never)
    /// for `pausedBlocks` updates; the output of a fresh system armed as the start is carried out.
    Take render(const char* path, int pauseAtBlock, int pausedBlocks)
    {
        Take take;
        open();
        if (HasFatalFailure())
            return take;
        Sarnel::EventDescription* description = nullptr;
        EXPECT_EQ(mSystem->getEvent(path, &description), ZEVO_OK);
        if (!description)
            return take;
        EXPECT_EQ(description->loadSampleData(), ZEVO_OK);
        EXPECT_TRUE(updateUntil([&] {
            int state = 0;
            return description->getSampleLoadingState(&state) == ZEVO_OK
                && state == ZEVO_SARNEL_LOADING_STATE_LOADED;
        }));
        Sarnel::EventInstance* instance = nullptr;
        EXPECT_EQ(description->createInstance(&instance), ZEVO_OK);
        EXPECT_EQ(instance->setUserData(&take.callbacks), ZEVO_OK);
        EXPECT_EQ(instance->setCallback(recordCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL), ZEVO_OK);
        EXPECT_EQ(mSystem->flushCommands(), ZEVO_OK);
        EXPECT_EQ(master()->getDSPClock(&take.armClock, nullptr), ZEVO_OK);
        mCapture.armed = true;
        EXPECT_EQ(instance->start(), ZEVO_OK);
        EXPECT_EQ(mSystem->update(), ZEVO_OK);
        ChannelGroup* group = groupOf(instance);
        EXPECT_NE(group, nullptr);
        if (!group)
            return take;
        unsigned long long own = 0, parent = 0, masterClock = 0;
        EXPECT_EQ(group->getDSPClock(&own, &parent), ZEVO_OK);
        EXPECT_EQ(master()->getDSPClock(&masterClock, nullptr), ZEVO_OK);
        EXPECT_EQ(parent, masterClock) << "the track's parent runs with the master";
        take.lag = lagOf(group);
        for (int block = 1; block < pauseAtBlock; block++)
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
        if (pauseAtBlock >= 0) {
            EventInstance* real = playing(instance);
            EXPECT_EQ(instance->setPaused(true), ZEVO_OK);
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            unsigned long long start = 0, end = 0;
            bool stopChannels = false;
            EXPECT_EQ(group->getDelay(&start, &end, &stopChannels), ZEVO_OK);
            take.fadeOutEnd = end;
            take.fadeOutStart = end - 64;
            const uint32_t position = real->timeline().getPosition();
            for (int block = 0; block < pausedBlocks; block++) {
                EXPECT_EQ(mSystem->update(), ZEVO_OK);
                take.held = take.held || real->isHeld();
            }
            // What it answers while paused: paused, still playing, its timeline where the pause left it (the
            // fade, shorter than a block, may have let it move on once).
            bool paused = false;
            EXPECT_EQ(instance->getPaused(&paused), ZEVO_OK);
            EXPECT_TRUE(paused);
            EXPECT_TRUE(real->isPaused());
            EXPECT_EQ(real->playbackState(), PlaybackState_Playing);
            EXPECT_EQ(real->publicState(), PublicState_Playing);
            EXPECT_GE(real->timelinePosition(), position);
            EXPECT_LE(real->timelinePosition(), position + 2048u);
            const uint32_t held = real->timelinePosition();
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            EXPECT_EQ(real->timelinePosition(), held) << "the timeline holds while paused";
            EXPECT_EQ(instance->setPaused(false), ZEVO_OK);
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            EXPECT_FALSE(real->isHeld());
            EXPECT_EQ(group->getDelay(&start, &end, &stopChannels), ZEVO_OK);
            take.resumeAt = start;
            // Its own clock runs again from the resume's start.
            EXPECT_TRUE(updateUntil([&] {
                unsigned long long ownClock = 0, parentClock = 0;
                return group->getDSPClock(&ownClock, &parentClock) == ZEVO_OK
                    && parentClock > take.resumeAt + 64;
            }));
            take.lag = lagOf(group);
        }
        EXPECT_TRUE(updateUntil([&] { return contains(take.callbacks, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED); }))
            << "the instance does not stop";
        for (int block = 0; block < 2; block++)
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
        mCapture.armed = false;
        take.samples = mCapture.samples;
        take.channels = mCapture.channels;
        unsigned int blockLength = 0;
        EXPECT_EQ(mEngine->getDSPBufferSize(&blockLength, nullptr), ZEVO_OK);
        take.blockFrames = blockLength;
        EXPECT_EQ(instance->release(), ZEVO_OK);
        close();
        return take;
    }

    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    Sarnel::System* mSystem = nullptr;
    System* mEngine = nullptr;
    DSP* mUnit = nullptr;
    Capture mCapture;
    std::vector<std::vector<uint32_t>> mLogs;
};

/// The frames of `a` from `from` to `to` against those of `b` `shift` frames earlier: how many differ.
long long differing(
    const Take& a, const Take& b, long long from, long long to, long long shift, std::string* first)
{
    long long count = 0;
    const long long channels = a.channels;
    for (long long frame = from; frame < to; frame++) {
        const long long other = frame - shift;
        if (other < 0 || (other + 1) * channels > (long long)b.samples.size()
            || (frame + 1) * channels > (long long)a.samples.size())
            break;
        for (long long c = 0; c < channels; c++) {
            const float x = a.samples[size_t(frame * channels + c)],
                        y = b.samples[size_t(other * channels + c)];
            if (std::fabs(x - y) > 1e-6f) {
                if (count == 0 && first)
                    *first = "frame " + std::to_string(frame) + ": " + std::to_string(x) + " against "
                        + std::to_string(y);
                count++;
            }
        }
    }
    return count;
}

/// The frame after the last one heard.
long long lastAudible(const Take& take)
{
    for (long long i = (long long)take.samples.size() - 1; i >= 0; i--)
        if (std::fabs(take.samples[size_t(i)]) > 1e-6f)
            return i / take.channels + 1;
    return 0;
}

float peakOf(const Take& take, long long from, long long to)
{
    float peak = 0.0f;
    for (long long i = from * take.channels; i < to * take.channels && i < (long long)take.samples.size();
         i++)
        peak = std::max(peak, std::fabs(take.samples[size_t(i)]));
    return peak;
}

// Paused within the fade (resumed before the group pauses), for a few blocks, and for seconds (held out of
// the walk); from memory, and from memory and a stream with beats.
TEST_F(PausedInstances, AResumedInstancePlaysOnWhatItWouldHavePlayed)
{
    struct Case
    {
        const char* path;
        int pauseAt;
        int pausedBlocks;
        bool compareAudio; // a stream's reads are timed by its own thread
        bool held;
    };
    const Case cases[] = { { "event:/Other", 10, 0, true, false }, { "event:/Other", 10, 4, true, true },
        { "event:/Other", 40, 150, true, true }, { "event:/Test", 30, 100, false, true } };
    std::string lastPath;
    Take reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " paused at block " + std::to_string(c.pauseAt) + " for "
            + std::to_string(c.pausedBlocks));
        if (lastPath != c.path) {
            reference = render(c.path, -1, 0);
            lastPath = c.path;
        }
        const Take paused = render(c.path, c.pauseAt, c.pausedBlocks);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(paused.held, c.held) << "held out of the walk while paused";
        EXPECT_EQ(paused.callbacks, reference.callbacks) << "the same callbacks in the same order";
        ASSERT_GT(reference.samples.size(), size_t(ToneFrames) * size_t(reference.channels) / 2);
        if (!c.compareAudio)
            continue;
        const long long arm = (long long)paused.armClock;
        ASSERT_EQ(paused.armClock, reference.armClock);
        const long long fadeStart = (long long)paused.fadeOutStart - arm;
        const long long fadeEnd = (long long)paused.fadeOutEnd - arm;
        const long long resume = (long long)paused.resumeAt - arm;
        ASSERT_GT(fadeStart, 0);
        ASSERT_GE(resume, fadeEnd);
        std::string first;
        EXPECT_EQ(differing(paused, reference, 0, fadeStart, 0, &first), 0) << "before the pause: " << first;
        EXPECT_GT(peakOf(paused, 0, fadeStart), 0.01f);
        if (c.pausedBlocks > 0) {
            EXPECT_LE(peakOf(paused, fadeEnd, resume), 1e-6f) << "silent while paused";
        }
        // After the resume, what the never paused one played at the same place of the timeline, shifted by
        // exactly the time its track's clock stood still: the voices hold on the same samples as the clock
        // (a virtual one too, which counts time by updates), so nothing of the sound is skipped or repeated.
        const long long still = paused.lag - reference.lag;
        EXPECT_GE(still, c.pausedBlocks > 0 ? (long long)c.pausedBlocks * paused.blockFrames : 0);
        const long long from = resume + 64;
        const long long to = (long long)paused.samples.size() / paused.channels;
        const long long end = lastAudible(paused);
        EXPECT_EQ(differing(paused, reference, from, end, still, &first), 0) << "after the resume: " << first;
        EXPECT_GT(peakOf(paused, from, std::min(to, from + 4800)), 0.01f) << "it plays on";
        // The timeline ends it where the track's clock says, which lost no time.
        EXPECT_EQ(end - still, lastAudible(reference)) << "to the end of its sound";
    }
}

// What must reach a held instance does: a stop, a bus's stop of everything through it, and the event's limit
// of one instance (a paused one still plays).
TEST_F(PausedInstances, WhatMustReachAHeldInstanceReachesIt)
{
    open();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<Sarnel::EventDescription*> descriptions;
    for (const char* path : { "event:/Test", "event:/Other" }) {
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(mSystem->getEvent(path, &description), ZEVO_OK);
        ASSERT_EQ(description->loadSampleData(), ZEVO_OK);
        descriptions.push_back(description);
    }
    const int count = 4;
    // The fixture's, so that they outlive the instances (released with the system).
    std::vector<std::vector<uint32_t>>& logs = mLogs;
    logs.assign(count + 2, {});
    std::vector<Sarnel::EventInstance*> instances;
    for (int i = 0; i < count + 1; i++) {
        Sarnel::EventInstance* instance = nullptr;
        ASSERT_EQ(descriptions[i < count ? 0 : 1]->createInstance(&instance), ZEVO_OK);
        ASSERT_EQ(instance->setUserData(&logs[size_t(i)]), ZEVO_OK);
        ASSERT_EQ(instance->setCallback(recordCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        instances.push_back(instance);
    }
    ASSERT_TRUE(updateUntil([&] {
        return std::all_of(logs.begin(), logs.begin() + count + 1, [](const std::vector<uint32_t>& log) {
            return contains(log, ZEVO_SARNEL_EVENT_CALLBACK_STARTED);
        });
    }));
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    for (Sarnel::EventInstance* instance : instances)
        ASSERT_EQ(instance->setPaused(true), ZEVO_OK);
    ASSERT_TRUE(updateUntil([&] {
        return std::all_of(instances.begin(), instances.end(),
            [](Sarnel::EventInstance* instance) { return playing(instance)->isHeld(); });
    })) << "paused, they leave the walk";

    // The limit counts the held one: a second instance of "event:/Other" is refused.
    Sarnel::EventInstance* second = nullptr;
    ASSERT_EQ(descriptions[1]->createInstance(&second), ZEVO_OK);
    ASSERT_EQ(second->setUserData(&logs[size_t(count + 1)]), ZEVO_OK);
    ASSERT_EQ(second->setCallback(recordCallback, ZEVO_SARNEL_EVENT_CALLBACK_ALL), ZEVO_OK);
    ASSERT_EQ(second->start(), ZEVO_OK);
    EXPECT_TRUE(updateUntil([&] {
        return contains(logs[size_t(count + 1)], ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED)
            || contains(logs[size_t(count + 1)], ZEVO_SARNEL_EVENT_CALLBACK_STARTED);
    }));
    EXPECT_TRUE(contains(logs[size_t(count + 1)], ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED))
        << "a paused instance counts against the limit";
    EXPECT_TRUE(playing(instances[size_t(count)])->isHeld()) << "a refused start leaves it held";

    // A bus's stop reaches every held instance through it; a stop reaches the one that is not.
    Sarnel::Bus* bus = nullptr;
    ASSERT_EQ(mSystem->getBus("bus:/Group", &bus), ZEVO_OK);
    ASSERT_EQ(bus->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    ASSERT_EQ(instances[size_t(count)]->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
    EXPECT_TRUE(updateUntil([&] {
        return std::all_of(logs.begin(), logs.begin() + count + 1, [](const std::vector<uint32_t>& log) {
            return contains(log, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED);
        });
    })) << "every held instance stops";
    for (Sarnel::EventInstance* instance : instances)
        EXPECT_FALSE(playing(instance)->isHeld());
    for (Sarnel::EventInstance* instance : instances)
        EXPECT_EQ(instance->release(), ZEVO_OK);
    EXPECT_EQ(second->release(), ZEVO_OK);
    EXPECT_EQ(mSystem->update(), ZEVO_OK);
}

} // namespace
