// A voice paused on a game runtime's engine, for any number of updates, is heard again once un-paused, from where
// it paused: a sound the game plays on the runtime's engine (whose flags let a silent voice go virtual, and a
// paused voice is silent) and the voice of an event, paused through its own channel; 2D and 3D. The output is
// read at the head of the engine's master group.
#include "example_game_support.h"
#include "zevo.h"
#include "zevo_channel_capture.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

using namespace Zevo;

namespace {

const int PausedUpdates[] = { 0, 1, 2, 3, 4, 5, 8, 30, 100 };
/// Updates after the un-pause within which the voice is heard again.
const int HeardWithin = 4;
const float HeardPeak = 1e-3f;

float peakFrom(ZevoTest::ChannelCapture& capture, size_t from)
{
    std::lock_guard<std::mutex> hold(capture.lock);
    float peak = 0.0f;
    for (size_t i = from; i < capture.frames.size(); i++)
        peak = std::max(peak, std::fabs(capture.frames[i]));
    return peak;
}

size_t captured(ZevoTest::ChannelCapture& capture)
{
    std::lock_guard<std::mutex> hold(capture.lock);
    return capture.frames.size();
}

class PausedVoices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string failed = ExampleGame::start(&mSystem, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE);
        ASSERT_EQ(failed, "");
        ASSERT_EQ(mSystem->getLowLevelSystem(&mEngine), ZEVO_OK);
        ASSERT_EQ(mEngine->getMasterChannelGroup(&mMaster), ZEVO_OK);
        mTap = ZevoTest::ChannelCapture::add(mEngine, mMaster, &mCapture);
        ASSERT_NE(mTap, nullptr);
        ASSERT_EQ(mEngine->getDSPBufferSize(&mBlock, &mBlocks), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mTap) {
            EXPECT_EQ(mMaster->removeDSP(mTap), ZEVO_OK);
            EXPECT_EQ(mTap->release(), ZEVO_OK);
        }
        if (mSound) {
            EXPECT_EQ(mSound->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    void update(int times)
    {
        for (int i = 0; i < times; i++)
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    unsigned int position(Channel* channel)
    {
        unsigned int at = 0;
        EXPECT_EQ(channel->getPosition(&at, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        return at;
    }
    /// Pauses `channel` (unless it was started paused), holds it for `updates`, un-pauses it and expects it heard
    /// within a few updates, going on from where it paused.
    void pauseAndResume(Channel* channel, bool startedPaused, int updates)
    {
        if (!startedPaused) {
            const size_t before = captured(mCapture);
            update(4);
            ASSERT_GT(peakFrom(mCapture, before), HeardPeak) << "heard before the pause";
            ASSERT_EQ(channel->setPaused(true), ZEVO_OK);
        }
        update(1);
        const unsigned int pausedAt = position(channel);
        update(updates);
        EXPECT_EQ(position(channel), pausedAt) << "a paused voice keeps its place";
        ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
        const size_t from = captured(mCapture);
        update(HeardWithin);
        bool playing = false, paused = true, isVirtual = true;
        ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        ASSERT_EQ(channel->getPaused(&paused), ZEVO_OK);
        ASSERT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_TRUE(playing);
        EXPECT_FALSE(paused);
        EXPECT_FALSE(isVirtual);
        EXPECT_GT(peakFrom(mCapture, from), HeardPeak) << "heard after the un-pause";
        const unsigned int now = position(channel);
        EXPECT_GT(now, pausedAt);
        EXPECT_LE(now, pausedAt + unsigned(HeardWithin + 1) * mBlock * 2u) << "goes on from where it paused";
    }

    Sarnel::System* mSystem = nullptr;
    System* mEngine = nullptr;
    ChannelGroup* mMaster = nullptr;
    DSP* mTap = nullptr;
    Sound* mSound = nullptr;
    ZevoTest::ChannelCapture mCapture;
    ZevoTest::TempFolder mFolder;
    unsigned int mBlock = 0;
    int mBlocks = 0;
};

TEST_F(PausedVoices, ASoundPlayedOnTheRuntimesEngineIsHeardAfterItsUnpause)
{
    std::vector<float> sine(48000);
    for (size_t i = 0; i < sine.size(); i++)
        sine[i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0));
    const std::string path = mFolder.file("sine.wav");
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, 48000, sine));
    for (bool is3D : { false, true }) {
        if (mSound) {
            ASSERT_EQ(mSound->release(), ZEVO_OK);
        }
        mSound = nullptr;
        ASSERT_EQ(mEngine->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | (is3D ? ZEVO_MODE_3D : 0u),
                      nullptr, &mSound),
            ZEVO_OK);
        for (bool startedPaused : { true, false })
            for (int updates : PausedUpdates) {
                SCOPED_TRACE(testing::Message() << (is3D ? "3D" : "2D")
                                                << (startedPaused ? ", started paused" : ", paused playing")
                                                << ", paused " << updates << " updates");
                Channel* channel = nullptr;
                ASSERT_EQ(mEngine->playSound(mSound, nullptr, startedPaused, &channel), ZEVO_OK);
                if (is3D) {
                    const ZEVO_VECTOR at { 0.0f, 0.0f, 1.0f };
                    ASSERT_EQ(channel->set3DAttributes(&at, nullptr), ZEVO_OK);
                }
                pauseAndResume(channel, startedPaused, updates);
                ASSERT_EQ(channel->stop(), ZEVO_OK);
                update(2);
            }
    }
}

/// The first voice found below `group`, or null.
Channel* firstVoice(ChannelGroup* group)
{
    std::vector<ChannelGroup*> pending { group };
    while (!pending.empty()) {
        ChannelGroup* at = pending.back();
        pending.pop_back();
        int channels = 0, groups = 0;
        Channel* channel = nullptr;
        if (at->getNumChannels(&channels) == ZEVO_OK && channels > 0 && at->getChannel(0, &channel) == ZEVO_OK)
            return channel;
        if (at->getNumGroups(&groups) != ZEVO_OK)
            continue;
        for (int g = 0; g < groups; g++) {
            ChannelGroup* child = nullptr;
            if (at->getGroup(g, &child) == ZEVO_OK)
                pending.push_back(child);
        }
    }
    return nullptr;
}

TEST_F(PausedVoices, AnEventsVoicePausedThroughItsChannelIsHeardAfterItsUnpause)
{
    // A 2D music cue of two seconds (its timeline ends its voice after that, paused or not: the pauses it takes
    // end before) and a 3D looping ambience, before the listener.
    struct Case
    {
        const char* path;
        int longestPause;
    };
    for (const Case& c : { Case { "event:/Music/Theme", 30 }, Case { "event:/Ambience/Fountain", 100 } })
        for (int updates : PausedUpdates) {
            if (updates > c.longestPause)
                continue;
            SCOPED_TRACE(testing::Message() << c.path << ", paused " << updates << " updates");
            Sarnel::EventDescription* description = nullptr;
            ASSERT_EQ(mSystem->getEvent(c.path, &description), ZEVO_OK);
            Sarnel::EventInstance* instance = nullptr;
            ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
            ZEVO_3D_ATTRIBUTES place {};
            place.position = { 0.0f, 0.0f, 2.0f };
            place.forward = { 0.0f, 0.0f, 1.0f };
            place.up = { 0.0f, 1.0f, 0.0f };
            ASSERT_EQ(instance->set3DAttributes(&place), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
            // Its voice, once its sample data has loaded.
            Channel* channel = nullptr;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!channel && std::chrono::steady_clock::now() < deadline) {
                update(1);
                ChannelGroup* group = nullptr;
                if (instance->getChannelGroup(&group) == ZEVO_OK)
                    channel = firstVoice(group);
            }
            ASSERT_NE(channel, nullptr) << "the event plays a voice";
            pauseAndResume(channel, false, updates);
            ASSERT_EQ(instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE), ZEVO_OK);
            ASSERT_EQ(instance->release(), ZEVO_OK);
            update(2);
        }
}

} // namespace
