// The time an update moves the engine on by. An output that mixes only in the update (an offline render)
// moves it on by the time it mixed, one block per update, however fast or slow the caller updates, so the
// render is the same on any machine; a real-time output moves it on by the clock. Sound-group mute fades and
// a channel group's occlusion glide follow that time.
#include "engine_group_support.h"
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"
#include "zevo_os_misc.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <sched.h>
#include <string>
#include <vector>

using namespace Zevo;
using namespace UpdateTest;

namespace {

enum class Timed
{
    /// Two sounds in a group that lets one be heard: the more important one fades in as the other fades out.
    SoundGroupMuteFade,
    /// A 3D channel group behind a wall glides to the occlusion the geometry thread answers.
    ChannelGroupOcclusionGlide,
};

struct TimedCase
{
    const char* name;
    Timed what;
    /// Milliseconds from nothing to the whole way.
    unsigned int fadeMs;
};

void PrintTo(const TimedCase& c, std::ostream* os)
{
    *os << c.name;
}

/// How a run is driven: its output, and the clock time each update sees since the previous one.
struct Pace
{
    const char* name;
    int output;
    unsigned int clockMs;
};

constexpr float kWallDirect = 0.6f;
constexpr int kUpdates = 30;

/// One engine run through `kUpdates` updates: the behaviour's progress (0..1) after each update, and the
/// written mix for the WAV writer.
struct Outcome
{
    std::vector<float> progress;
    std::vector<float> mix;
};

/// Waits (yielding) until the occlusion thread has answered the request's newest question.
bool waitForAnswer(OcclusionRequest* request)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (__atomic_load_n(&request->mAnswered, __ATOMIC_ACQUIRE)
        != __atomic_load_n(&request->mAsked, __ATOMIC_ACQUIRE)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sched_yield();
    }
    return true;
}

class UpdatePace : public ::testing::TestWithParam<TimedCase>
{
protected:
    SoundI* makeSound(float level)
    {
        const std::string path = mFolder.file("s" + std::to_string(mSoundFiles++) + ".wav");
        EXPECT_TRUE(ZevoTest::writeMonoFloatWav(path, kRate, std::vector<float>((size_t)kRate / 10, level)));
        SoundI* sound = nullptr;
        EXPECT_EQ(mSystem->createSound(
                      path.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_FORWARD, nullptr, &sound),
            ZEVO_OK);
        return sound;
    }

    void runAt(const Pace& pace, Outcome* out)
    {
        const TimedCase& c = GetParam();
        const std::string mixPath = mFolder.file(std::string(pace.name) + ".wav");
        const bool writes = pace.output == ZEVO_OUTPUTTYPE_WAVWRITER_NRT;
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        mSystem = internalOf(system);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(system->setOutput(pace.output), ZEVO_OK);
        if (writes) {
            ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
        }
        ASSERT_EQ(system->init(8, 0, writes ? (void*)mixPath.c_str() : nullptr), ZEVO_OK);

        std::vector<SoundI*> sounds;
        ChannelI* fadingIn = nullptr;
        ChannelI* fadingOut = nullptr;
        ChannelGroupI* group = nullptr;
        if (c.what == Timed::SoundGroupMuteFade) {
            SoundGroupI* soundGroup = nullptr;
            ASSERT_EQ(mSystem->createSoundGroup("one at a time", &soundGroup), ZEVO_OK);
            soundGroup->mMaxAudible = 1;
            soundGroup->mMaxAudibleBehavior = SOUNDGROUP_BEHAVIOR_MUTE;
            soundGroup->mMuteFadeSpeed = (float)c.fadeMs / 1000.0f;
            for (float level : { 0.25f, 0.5f }) {
                sounds.push_back(makeSound(level));
                ASSERT_NE(sounds.back(), nullptr);
                ASSERT_EQ(SoundGroupI::assignGroup(mSystem, sounds.back(), soundGroup), ZEVO_OK);
            }
            ASSERT_EQ(mSystem->playSound(sounds[0], nullptr, false, &fadingOut), ZEVO_OK);
            ASSERT_EQ(mSystem->playSound(sounds[1], nullptr, false, &fadingIn), ZEVO_OK);
            ASSERT_EQ(fadingIn->mSoundGroupFade, 0.0f) << "the second starts muted";
            ASSERT_EQ(fadingIn->setPriority(0), ZEVO_OK);
        } else {
            GeometryObject* wall = nullptr;
            ASSERT_EQ(mSystem->createGeometry(4, &wall), ZEVO_OK);
            const ZEVO_VECTOR square[] = { { -1, -1, 5 }, { 1, -1, 5 }, { 1, 1, 5 }, { -1, 1, 5 } };
            ASSERT_EQ(wall->addPolygon(kWallDirect, 0.0f, false, 4, square, nullptr), ZEVO_OK);
            ASSERT_EQ(ZevoTest::createEngineGroup(system, "behind the wall", &group), ZEVO_OK);
            ASSERT_EQ(group->setMode(ZEVO_MODE_3D), ZEVO_OK);
            const ZEVO_VECTOR at = { 0, 0, 10 };
            ASSERT_EQ(group->set3DAttributes(&at, nullptr), ZEVO_OK);
            sounds.push_back(makeSound(0.25f));
            ASSERT_NE(sounds.back(), nullptr);
            ASSERT_EQ(mSystem->playSound(sounds[0], group, false, nullptr), ZEVO_OK);
            // The question is answered before the first update, so that the glide starts with it whatever the
            // thread's pace.
            ASSERT_EQ(group->update3D(0, false), ZEVO_OK);
            ASSERT_NE(group->mOcclusionRequest, nullptr);
            ASSERT_TRUE(waitForAnswer(group->mOcclusionRequest));
        }

        for (int i = 0; i < kUpdates; i++) {
            unsigned int now = 0;
            ZEVO_OS_Time_GetMs(&now);
            mSystem->mLastUpdateTime = now - pace.clockMs;
            ASSERT_EQ(system->update(), ZEVO_OK);
            if (fadingIn) {
                EXPECT_NEAR(fadingOut->mSoundGroupFade, 1.0f - fadingIn->mSoundGroupFade, 1e-5f)
                    << "update " << i;
                out->progress.push_back(fadingIn->mSoundGroupFade);
            } else {
                EXPECT_FLOAT_EQ(group->mGeometryOcclusionTarget[0], kWallDirect) << "update " << i;
                out->progress.push_back(group->mGeometryOcclusion[0] / kWallDirect);
            }
        }
        for (SoundI* sound : sounds)
            ASSERT_EQ(sound->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
        mSystem = nullptr;
        if (writes)
            out->mix = readFloatData(mixPath);
    }

    TempFolder mFolder;
    SystemI* mSystem = nullptr;
    int mSoundFiles = 0;
};

TEST_P(UpdatePace, AnOfflineRenderMovesOnByTheTimeMixedAndARealTimeOneByTheClock)
{
    const TimedCase& c = GetParam();
    // Rendered as fast as the machine goes (the clock hardly moves between updates), at about its own pace,
    // and far slower than the mix (the clock runs well ahead); then heard live.
    const Pace offline[] = {
        { "offline_fast", ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 0 },
        { "offline_at_its_pace", ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 21 },
        { "offline_slow", ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 250 },
    };
    const Pace live = { "live", ZEVO_OUTPUTTYPE_NOSOUND, 40 };

    std::vector<Outcome> renders;
    for (const Pace& pace : offline) {
        SCOPED_TRACE(pace.name);
        renders.emplace_back();
        ASSERT_NO_FATAL_FAILURE(runAt(pace, &renders.back()));
        // The first update has nothing mixed behind it; each one after has one block (1024 frames, 21 1/3 ms
        // at 48 kHz), counted in whole milliseconds with the rest carried.
        for (int i = 0; i < kUpdates; i++) {
            const unsigned int mixedMs = (unsigned int)((unsigned long long)i * kBlock * 1000u / kRate);
            const float expected = std::min(1.0f, (float)mixedMs / (float)c.fadeMs);
            const float progress = renders.back().progress[(size_t)i];
            EXPECT_NEAR(progress, expected, 1e-4f) << "after update " << i + 1;
            if (fabsf(progress - expected) > 1e-4f)
                break; // one report a run
        }
        ASSERT_GE(renders.back().mix.size(), (size_t)kUpdates * kBlock * 2);
        if (renders.size() > 1) {
            EXPECT_TRUE(renders.back().mix == renders.front().mix)
                << "the same render as " << offline[0].name;
        }
    }
    EXPECT_EQ(renders.front().progress.back(), 1.0f) << "the whole way within the run";

    SCOPED_TRACE(live.name);
    Outcome heard;
    ASSERT_NO_FATAL_FAILURE(runAt(live, &heard));
    // The clock may tick once more while an update reads it.
    for (int i = 0; i < kUpdates; i++) {
        const float expected = std::min(1.0f, (float)((i + 1) * live.clockMs) / (float)c.fadeMs);
        const float tolerance = 2.0f * (float)(i + 1) / (float)c.fadeMs;
        EXPECT_NEAR(heard.progress[(size_t)i], expected, tolerance) << "after update " << i + 1;
        if (fabsf(heard.progress[(size_t)i] - expected) > tolerance)
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Timed, UpdatePace,
    ::testing::Values(TimedCase { "sound_group_mute_fade", Timed::SoundGroupMuteFade, 250 },
        TimedCase { "channel_group_occlusion_glide", Timed::ChannelGroupOcclusionGlide, 500 }),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

} // namespace
