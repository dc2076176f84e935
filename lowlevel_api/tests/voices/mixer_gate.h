// A gate that holds a real-time mixer thread at a chosen step of a block, for tests that change the graph, its
// sounds and its voices while the mixer thread plays them.
#pragma once

#include "zevo.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <semaphore.h>
#include <time.h>

namespace MixingTest {

using namespace Zevo;

inline const uint32_t kPreMix = 0x20;  // before the block takes the graph
inline const uint32_t kMidMix = 0x100; // the block's graph is taken and its job list made; nothing of it played yet
inline const uint32_t kPostMix = 0x40;
inline const uint32_t kQueueTaken = 0x10000; // not a callback type: the block has just taken the queued graph edits
// How long a held block waits for the test thread by default: ample for a release that does not wait for the
// block to return, and what each release that does wait costs.
inline const std::chrono::milliseconds kHold(20);
inline const std::chrono::seconds kTimeout(10);

// Holds the mixer thread at a step of a block until the test thread lets it go (or the hold has passed), and
// counts the blocks mixed.
class MixerGate
{
public:
    /// Call before init: the callback is in place before the mixer thread runs.
    explicit MixerGate(SystemI* system)
    {
        system->mCallback = callback;
        system->mCallbackMask |= kPreMix | kMidMix | kPostMix;
        system->mCallbackUserData = this;
        sem_init(&mMixed, 0, 0);
    }

    ~MixerGate() { sem_destroy(&mMixed); }

    MixerGate(const MixerGate&) = delete;
    MixerGate& operator=(const MixerGate&) = delete;

    /// Waits until the mixer is held at `step` of its next block (once it has left the step held before).
    bool holdNextBlock(uint32_t step = kMidMix, std::chrono::milliseconds hold = kHold)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, kTimeout, [&] { return !mHeld; }))
            return false;
        mGo = false;
        return armAndWait(lock, step, hold);
    }

    void letGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGo = true;
        mChanged.notify_all();
    }

    /// Lets the held step go on and waits until the mixer is held at the next `step`.
    bool letGoUntil(uint32_t step, std::chrono::milliseconds hold = kHold)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mGo = true;
        mChanged.notify_all();
        return armAndWait(lock, step, hold);
    }

    int blocks() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBlocks;
    }

    bool waitForBlocks(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, kTimeout, [&] { return mBlocks >= count; });
    }

    /// Blocks whose jobs have all run (counted by the mix-stage hook, while the block still holds its graph).
    int playedBlocks() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPlayed;
    }

    void played()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPlayed++;
    }

    /// Waits until `count` more blocks are mixed, through a signal that goes from the mixer thread to this one only:
    /// what this thread wrote just before stays unordered with the mixer's later reads unless the engine orders
    /// them, as for a game thread (a race detector then sees a missing lock).
    bool waitForBlocksUnseen(int count)
    {
        while (sem_trywait(&mMixed) == 0) {
        }
        for (int i = 0; i < count; i++) {
            timespec until;
            clock_gettime(CLOCK_REALTIME, &until);
            until.tv_sec += kTimeout.count();
            if (sem_timedwait(&mMixed, &until) != 0)
                return false;
        }
        return true;
    }

    /// A step of the mixer thread.
    void reached(uint32_t step)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (step == mArmed) {
            mArmed = 0;
            mHeld = true;
            mHolds++;
            mChanged.notify_all();
            mChanged.wait_for(lock, mHoldFor, [&] { return mGo; });
            mGo = false;
            mHeld = false;
            mChanged.notify_all();
        } else if (step == kPostMix) {
            mBlocks++;
            mChanged.notify_all();
            sem_post(&mMixed);
        }
    }

private:
    bool armAndWait(std::unique_lock<std::mutex>& lock, uint32_t step, std::chrono::milliseconds hold)
    {
        const int holds = mHolds;
        mArmed = step;
        mHoldFor = hold;
        return mChanged.wait_for(lock, kTimeout, [&] { return mHolds > holds; });
    }

    static ZEVO_RESULT callback(ZEVO_SYSTEM*, uint32_t type, void*, void*, void* user)
    {
        ((MixerGate*)user)->reached(type);
        return ZEVO_OK;
    }

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    uint32_t mArmed = 0;
    std::chrono::milliseconds mHoldFor = kHold;
    bool mHeld = false;
    bool mGo = false;
    int mHolds = 0;
    int mBlocks = 0;
    int mPlayed = 0;
    sem_t mMixed;
};

// Releases the engine when a test ends early, before its gate goes: the mixer thread runs until then.
struct ReleaseAtEnd
{
    System*& system;
    ~ReleaseAtEnd()
    {
        if (system)
            system->release();
    }
};

// The voice plays, and its position has moved on.
inline void expectHeard(Channel* channel)
{
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    EXPECT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GT(position, 0u);
}

inline ZEVO_RESULT fillRamp(ZEVO_SOUND*, void* data, unsigned int bytes)
{
    int16_t* samples = (int16_t*)data;
    for (unsigned int i = 0; i < bytes / 2; i++)
        samples[i] = (int16_t)((i % 200) * 100 - 10000);
    return ZEVO_OK;
}

/// A stereo 16-bit sample of `frames` frames at 44.1 kHz (resampled by the mixer).
inline Sound* makeSample(System* system, unsigned int frames, bool loop)
{
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.format = ZEVO_SOUND_FORMAT_PCM16;
    exinfo.numchannels = 2;
    exinfo.defaultfrequency = 44100; // resampled to the mixer's rate
    exinfo.length = frames * 4;
    exinfo.pcmreadcallback = fillRamp;
    Sound* sound = nullptr;
    const unsigned int mode = ZEVO_OPENUSER | ZEVO_CREATESAMPLE | (loop ? ZEVO_LOOP_FORWARD : 0u);
    EXPECT_EQ(system->createSound(nullptr, mode, &exinfo, &sound), ZEVO_OK);
    return sound;
}

// The gate a mix-stage hook reports to; one engine at a time.
inline MixerGate* gStageGate = nullptr;

inline ZEVO_RESULT mixStageHook(ZEVO_DSP_STATE*, int stage)
{
    if (!gStageGate)
        return ZEVO_OK;
    // Stage 0 runs once the block has taken the queued edits, before it makes its job list; stage 1 once its
    // jobs have run, before it lets go of the graph.
    if (stage == 0)
        gStageGate->reached(kQueueTaken);
    else if (stage == 1)
        gStageGate->played();
    return ZEVO_OK;
}

/// Registers a plugin whose mix-stage hook reports to `gate` (kQueueTaken holds and played blocks).
inline ZEVO_RESULT addMixStageHook(System* system, MixerGate* gate)
{
    ZEVO_DSP_DESCRIPTION hook;
    memset(&hook, 0, sizeof(hook));
    hook.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(hook.name, "Mix Stage Hook");
    hook.sys_mix = mixStageHook;
    gStageGate = gate;
    unsigned int handle = 0;
    return system->registerDSP(&hook, &handle);
}

} // namespace MixingTest
