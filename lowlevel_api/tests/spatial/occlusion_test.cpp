// Geometry occlusion of a playing 3D voice: requests answered by the occlusion thread, the glide of the
// voice's occlusion towards the answer, the level (or low-pass) it sets, and the occlusion callback.
#include "engine_group_support.h"
#include "spatial_test_support.h"

#include "zevo_channel_software.h"
#include "zevo_channelgroupi.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dspi.h"
#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"

#include <chrono>
#include <sched.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

/// Waits (yielding) until the occlusion thread has answered the voice's newest question (the answer may already
/// have been taken by the step that asked, when the thread was that quick).
bool waitForAnswer(GeometryMgr* manager, ChannelI* voice)
{
    OcclusionRequest* request = &manager->mOcclusionThread.mRequests[voice->mIndex];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (__atomic_load_n(&request->mAnswered, __ATOMIC_ACQUIRE) != __atomic_load_n(&request->mAsked, __ATOMIC_ACQUIRE)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "state " << request->mState << " asked " << request->mAsked << " answered "
                          << request->mAnswered << " queued " << request->mQueued;
            return false;
        }
        sched_yield();
    }
    return true;
}

float connectionGain(ChannelI* voice)
{
    float gain = -1.0f;
    EXPECT_EQ(((DSPFader*)voice->mDSPFader)->mConnection->getMix(&gain), ZEVO_OK);
    return gain;
}

class OcclusionTest : public ::testing::Test
{
protected:
    void start(unsigned int flags = 0)
    {
        engine.start(ZEVO_SPEAKERMODE_STEREO, 8, flags);
        engine.makeSound(std::vector<float>(4800, 0.25f));
        ASSERT_EQ(engine.s->createGeometry(4, &geometry), ZEVO_OK);
        manager = engine.s->mGeometryManager;
    }
    /// A 2 x 2 wall across z = 5; `facingListener` puts its front towards the listener at the origin.
    void addWall(float direct, float reverb, bool facingListener, bool doubleSided)
    {
        ZEVO_VECTOR square[] = { vec(-1, -1, 5), vec(-1, 1, 5), vec(1, 1, 5), vec(1, -1, 5) };
        if (!facingListener)
            std::swap(square[1], square[3]);
        ASSERT_EQ(geometry->addPolygon(direct, reverb, doubleSided, 4, square, nullptr), ZEVO_OK);
    }
    ChannelI* voiceBehindTheWall()
    {
        ChannelI* voice = engine.play();
        EXPECT_NE(voice, nullptr);
        EXPECT_EQ(voice->set3DMinMaxDistance(100.0f, 1000.0f), ZEVO_OK);
        const ZEVO_VECTOR at = vec(0, 0, 10);
        EXPECT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        return voice;
    }
    /// One 3D step that queues a request, then the step that takes its answer after `elapsedMs`.
    void askAndTake(ChannelI* voice, int elapsedMs)
    {
        ASSERT_EQ(voice->update3D(0, false), ZEVO_OK);
        ASSERT_TRUE(waitForAnswer(manager, voice));
        ASSERT_EQ(voice->update3D(elapsedMs, false), ZEVO_OK);
    }
    Engine engine;
    GeometryObject* geometry = nullptr;
    GeometryMgr* manager = nullptr;
};

struct WallCase
{
    const char* name;
    bool facingListener;
    bool doubleSided;
    float direct;
};

TEST_F(OcclusionTest, WallScalesTheLevelThroughTheGlide)
{
    const WallCase cases[] = {
        { "back towards the listener", false, false, 0.5f },
        { "front towards the listener, one-sided", true, false, 0.0f },
        { "front towards the listener, double-sided", true, true, 0.5f },
        { "back towards the listener, double-sided", false, true, 0.5f },
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine.stop();
        start();
        addWall(0.5f, 0.25f, c.facingListener, c.doubleSided);
        ChannelI* voice = voiceBehindTheWall();
        ASSERT_NE(voice, nullptr);
        askAndTake(voice, 100);
        EXPECT_FLOAT_EQ(voice->mGeometryOcclusionTarget[0], c.direct);
        EXPECT_FLOAT_EQ(voice->mGeometryOcclusionTarget[1], c.direct * 0.5f);
        if (c.direct == 0.0f) {
            EXPECT_FLOAT_EQ(connectionGain(voice), 1.0f);
            continue;
        }
        // 500 ms from nothing to the target: a fifth of the way after 100 ms, the rest after 400 more.
        EXPECT_NEAR(voice->mGeometryOcclusion[0], 0.1f, 1e-5f);
        EXPECT_NEAR(connectionGain(voice), 0.9f, 1e-5f);
        ASSERT_EQ(voice->update3D(250, false), ZEVO_OK);
        EXPECT_NEAR(voice->mGeometryOcclusion[0], 0.35f, 1e-5f);
        ASSERT_EQ(voice->update3D(1000, false), ZEVO_OK);
        EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.5f) << "no overshoot";
        EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[1], 0.25f);
        EXPECT_NEAR(connectionGain(voice), 0.5f, 1e-5f);
        float audibility = 0.0f;
        ASSERT_EQ(voice->getAudibility(&audibility), ZEVO_OK);
        EXPECT_NEAR(audibility, 0.5f, 1e-5f);
    }
}

TEST_F(OcclusionTest, SynchronousStepJumpsToTheAnswer)
{
    start();
    addWall(0.7f, 0.0f, false, false);
    ChannelI* voice = voiceBehindTheWall();
    ASSERT_EQ(voice->update3D(0, true), ZEVO_OK);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.7f);
    EXPECT_NEAR(connectionGain(voice), 0.3f, 1e-5f);
}

TEST_F(OcclusionTest, RemovingTheWallRestoresTheLevel)
{
    start();
    addWall(0.5f, 0.5f, false, false);
    ChannelI* voice = voiceBehindTheWall();
    askAndTake(voice, 1000);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.5f);
    // Another object stays: the voice asks again and the thread answers nothing in the way.
    GeometryObject* other = nullptr;
    ASSERT_EQ(engine.s->createGeometry(1, &other), ZEVO_OK);
    ASSERT_EQ(geometry->release(), ZEVO_OK);
    askAndTake(voice, 1000);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.0f);
    EXPECT_NEAR(connectionGain(voice), 1.0f, 1e-6f);
    // The last object going clears it as well, though no request is asked any more.
    geometry = nullptr;
    ASSERT_EQ(voice->update3D(1000, false), ZEVO_OK);
    geometry = other;
    const ZEVO_VECTOR wallAt = vec(0, 0, 0);
    ASSERT_EQ(other->setPosition(&wallAt), ZEVO_OK);
    const ZEVO_VECTOR square[] = { vec(-1, -1, 5), vec(1, -1, 5), vec(1, 1, 5), vec(-1, 1, 5) };
    ASSERT_EQ(other->addPolygon(0.8f, 0.0f, false, 1 * 4, square, nullptr), ZEVO_OK);
    askAndTake(voice, 1000);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.8f);
    ASSERT_EQ(other->release(), ZEVO_OK);
    ASSERT_EQ(voice->update3D(1000, false), ZEVO_OK);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.0f);
    EXPECT_NEAR(connectionGain(voice), 1.0f, 1e-6f);
}

TEST_F(OcclusionTest, CallbackChangesTheTargets)
{
    start();
    addWall(0.5f, 0.5f, false, false);
    ChannelI* voice = voiceBehindTheWall();
    ASSERT_EQ(voice->setCallback([](void*, int controlType, int type, void* direct, void* reverb) -> ZEVO_RESULT {
        if (type == 3 && controlType == 0) {
            *(float*)direct *= 0.5f;
            *(float*)reverb = 0.0f;
        }
        return ZEVO_OK;
    }),
              ZEVO_OK);
    askAndTake(voice, 1000);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.25f);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[1], 0.0f);
}

TEST_F(OcclusionTest, LowPassTakesTheOcclusionUnderTheLowPassFlag)
{
    start(ZEVO_INIT_CHANNEL_LOWPASS);
    addWall(0.5f, 0.5f, false, false);
    ChannelI* voice = voiceBehindTheWall();
    ASSERT_EQ(voice->update3D(0, true), ZEVO_OK);
    EXPECT_FLOAT_EQ(voice->mGeometryOcclusion[0], 0.5f);
    EXPECT_NEAR(connectionGain(voice), 1.0f, 1e-6f);
    ChannelSoftware* real = (ChannelSoftware*)voice->getRealChannel();
    ASSERT_NE(real->mLowPass, nullptr);
    bool bypass = true;
    ASSERT_EQ(real->mLowPass->getBypass(&bypass), ZEVO_OK);
    EXPECT_FALSE(bypass);
}

TEST_F(OcclusionTest, IgnoreGeometryModeAsksNothing)
{
    start();
    addWall(0.5f, 0.5f, false, false);
    ChannelI* voice = voiceBehindTheWall();
    ASSERT_EQ(voice->setMode(ZEVO_MODE_3D | CHANNEL_MODE_IGNORE_GEOMETRY), ZEVO_OK);
    ASSERT_EQ(voice->update3D(0, true), ZEVO_OK);
    EXPECT_EQ(voice->mGeometryOcclusion[0], 0.0f);
}

TEST_F(OcclusionTest, GroupBehindTheWallAsksWithItsOwnRecord)
{
    start();
    addWall(0.6f, 0.3f, false, false);
    ChannelGroupI* group = nullptr;
    ASSERT_EQ(ZevoTest::createEngineGroup(engine.system, "behind", &group), ZEVO_OK);
    ASSERT_EQ(group->setMode(ZEVO_MODE_3D), ZEVO_OK);
    const ZEVO_VECTOR at = vec(0, 0, 10);
    ASSERT_EQ(group->set3DAttributes(&at, nullptr), ZEVO_OK);
    ASSERT_EQ(group->update3D(0, false), ZEVO_OK);
    ASSERT_NE(group->mOcclusionRequest, nullptr);
    OcclusionRequest* request = group->mOcclusionRequest;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (__atomic_load_n(&request->mAnswered, __ATOMIC_ACQUIRE) != __atomic_load_n(&request->mAsked, __ATOMIC_ACQUIRE)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        sched_yield();
    }
    ASSERT_EQ(group->update3D(1000, false), ZEVO_OK);
    EXPECT_FLOAT_EQ(group->mGeometryOcclusion[0], 0.6f);
    EXPECT_FLOAT_EQ(group->mGeometryOcclusion[1], 0.3f);
    EXPECT_NEAR(group->mDirectOcclusionFactor, 0.4f, 1e-6f);
    // A released group's record (answered, out of the thread's list) is handed to the next group that asks.
    while (__atomic_load_n(&request->mAnswered, __ATOMIC_ACQUIRE) != __atomic_load_n(&request->mAsked, __ATOMIC_ACQUIRE)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        sched_yield();
    }
    ASSERT_EQ(group->release(), ZEVO_OK);
    ChannelGroupI* next = nullptr;
    ASSERT_EQ(ZevoTest::createEngineGroup(engine.system, "next", &next), ZEVO_OK);
    ASSERT_EQ(next->setMode(ZEVO_MODE_3D), ZEVO_OK);
    const ZEVO_VECTOR beside = vec(5, 0, 10);
    ASSERT_EQ(next->set3DAttributes(&beside, nullptr), ZEVO_OK);
    ASSERT_EQ(next->update3D(0, false), ZEVO_OK);
    EXPECT_EQ(next->mOcclusionRequest, request);
}

// The geometry figure of the engine's CPU usage: 0 while there is no geometry, however the voices move, and
// fed by the occlusion thread's steps once walls are tested.
TEST_F(OcclusionTest, GeometryCpuUsageComesFromTheOcclusionThread)
{
    engine.start(ZEVO_SPEAKERMODE_STEREO, 8);
    engine.makeSound(std::vector<float>(4800, 0.25f));
    ChannelI* voice = voiceBehindTheWall();
    ASSERT_NE(voice, nullptr);
    auto geometryUsage = [&]() {
        float usage = -1.0f;
        EXPECT_EQ(engine.system->getCPUUsage(nullptr, nullptr, &usage, nullptr, nullptr), ZEVO_OK);
        return usage;
    };
    for (int step = 0; step < 20; step++) {
        const ZEVO_VECTOR at = vec(0.1f * (float)step, 0, 10);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        engine.update();
    }
    EXPECT_EQ(geometryUsage(), 0.0f) << "no geometry, no occlusion thread";

    // Many faint walls between the listener and the voice: every line test crosses them all, so a step takes
    // measurable time.
    ASSERT_EQ(engine.s->createGeometry(400, &geometry), ZEVO_OK);
    manager = engine.s->mGeometryManager;
    for (int i = 0; i < 400; i++) {
        const float z = 1.0f + 0.02f * (float)i;
        const ZEVO_VECTOR square[] = { vec(-1, -1, z), vec(-1, 1, z), vec(1, 1, z), vec(1, -1, z) };
        ASSERT_EQ(geometry->addPolygon(0.001f, 0.001f, true, 4, square, nullptr), ZEVO_OK);
    }
    float usage = 0.0f;
    for (int step = 0; step < 200 && usage <= 0.0f; step++) {
        const ZEVO_VECTOR at = vec(0.001f * (float)step, 0, 10);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        askAndTake(voice, 10);
        usage = geometryUsage();
    }
    EXPECT_GT(voice->mGeometryOcclusionTarget[0], 0.0f) << "the walls were tested";
    EXPECT_GT(usage, 0.0f);
}

// Voices ask while the wall moves and the occlusion thread answers: run under ThreadSanitizer too.
TEST_F(OcclusionTest, RequestsAndEditsFromManyVoicesWhileTheThreadAnswers)
{
    engine.start(ZEVO_SPEAKERMODE_STEREO, 32);
    engine.makeSound(std::vector<float>(4800, 0.25f));
    ASSERT_EQ(engine.s->createGeometry(4, &geometry), ZEVO_OK);
    manager = engine.s->mGeometryManager;
    addWall(1.0f, 1.0f, false, true);
    std::vector<ChannelI*> voices;
    for (int i = 0; i < 24; i++) {
        ChannelI* voice = engine.play();
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->set3DMinMaxDistance(100.0f, 1000.0f), ZEVO_OK);
        voices.push_back(voice);
    }
    for (int round = 0; round < 60; round++) {
        const ZEVO_VECTOR wallAt = vec((float)(round % 3) * 0.5f, 0, 0);
        ASSERT_EQ(geometry->setPosition(&wallAt), ZEVO_OK);
        for (size_t i = 0; i < voices.size(); i++) {
            const ZEVO_VECTOR at = vec((float)(i % 5) - 2.0f, 0, 10.0f + (float)round);
            ASSERT_EQ(voices[i]->set3DAttributes(&at, nullptr), ZEVO_OK);
        }
        engine.update();
    }
    // Settle: every voice at x = 0 straight behind the wall, asked once more and answered.
    const ZEVO_VECTOR centre = vec(0, 0, 0);
    ASSERT_EQ(geometry->setPosition(&centre), ZEVO_OK);
    for (ChannelI* voice : voices) {
        const ZEVO_VECTOR at = vec(0, 0, 20);
        ASSERT_EQ(voice->set3DAttributes(&at, nullptr), ZEVO_OK);
        askAndTake(voice, 1000);
        EXPECT_FLOAT_EQ(voice->mGeometryOcclusionTarget[0], 1.0f);
    }
}

} // namespace
