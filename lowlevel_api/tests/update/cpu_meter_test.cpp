// The engine's CPU figures: which meter feeds which figure, and what the update meter counts.
#include "update_test_support.h"

#include "zevo.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zevo;
using namespace UpdateTest;

namespace {

constexpr unsigned int kSlowUs = 20000;

TEST(CpuUsage, EachFigureComesFromItsMeterAndTheTotalIsTheirSum)
{
    TempFolder folder;
    // No stream thread: it would overwrite the stream figure set below while the test reads it.
    WavEngine engine(folder.file("mix.wav"), 4, ZEVO_INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    systemi->mDSPTimeMeter.mUsagePublished = 1.0f;
    systemi->mStreamTimeMeter.mUsagePublished = 2.0f;
    systemi->mGeometryTimeMeter.mUsagePublished = 4.0f;
    systemi->mUpdateTimeMeter.mUsagePublished = 8.0f;

    float dsp = -1, stream = -1, geometry = -1, update = -1, total = -1;
    ASSERT_EQ(engine.system->getCPUUsage(&dsp, &stream, &geometry, &update, &total), ZEVO_OK);
    EXPECT_EQ(dsp, 1.0f);
    EXPECT_EQ(stream, 2.0f);
    EXPECT_EQ(geometry, 4.0f);
    EXPECT_EQ(update, 8.0f);
    EXPECT_EQ(total, 15.0f);
    // Every output is optional.
    EXPECT_EQ(engine.system->getCPUUsage(nullptr, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    total = -1;
    EXPECT_EQ(engine.system->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total), ZEVO_OK);
    EXPECT_EQ(total, 15.0f);
}

TEST(CpuUsage, AFreshEngineReportsNoUsage)
{
    TempFolder folder;
    // Streams serviced by the update: no stream thread measures itself before the first update.
    WavEngine engine(folder.file("mix.wav"), 4, ZEVO_INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    float total = -1;
    ASSERT_EQ(engine.system->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total), ZEVO_OK);
    EXPECT_EQ(total, 0.0f);
}

// Slow work in the two places the test can reach: the release of a unit, which the update runs itself, and the
// processing of a unit, which the output's mix runs inside the update of the non-real-time writer.
ZEVO_RESULT slowRelease(ZEVO_DSP_STATE*)
{
    spinFor(kSlowUs);
    return ZEVO_OK;
}

ZEVO_RESULT slowProcess(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*, ZEVO_DSP_BUFFER_ARRAY* out,
                        int, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = 2;
            out->bufferchannelmask[0] = 0;
            out->speakermode = ZEVO_SPEAKERMODE_STEREO;
        }
        return ZEVO_OK;
    }
    spinFor(kSlowUs);
    memset(out->buffers[0], 0, sizeof(float) * 2 * length);
    return ZEVO_OK;
}

struct MeterCase
{
    const char* name;
    bool slowInMix; // false: the slow work is a release the update runs
    bool counted;
};

class UpdateMeter : public ::testing::TestWithParam<MeterCase>
{
};

TEST_P(UpdateMeter, CountsTheUpdatesOwnWorkButNotTheOutputs)
{
    const MeterCase& c = GetParam();
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    ASSERT_EQ(engine.system->update(), ZEVO_OK);

    ZEVO_DSP_DESCRIPTION description = constantDescription(0, 0.0f, 0.0f);
    DSP* unit = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(engine.system->getMasterChannelGroup(&master), ZEVO_OK);
    if (c.slowInMix) {
        description.process = slowProcess;
        ASSERT_EQ(engine.system->createDSP(&description, &unit), ZEVO_OK);
        ASSERT_EQ(master->addDSP(0, unit), ZEVO_OK);
        ASSERT_EQ(unit->setActive(true), ZEVO_OK);
    } else {
        description.release = slowRelease;
        ASSERT_EQ(engine.system->createDSP(&description, &unit), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK); // freed by the next update
    }
    ASSERT_EQ(engine.system->update(), ZEVO_OK);
    EXPECT_EQ(systemi->mUpdateTimeMeter.mRunning, 0) << "the update ended its meter";
    if (c.counted)
        EXPECT_GE(systemi->mUpdateTimeMeter.mElapsed, kSlowUs);
    else
        EXPECT_LT(systemi->mUpdateTimeMeter.mElapsed, kSlowUs / 2);
    float update = 0;
    ASSERT_EQ(engine.system->getCPUUsage(nullptr, nullptr, nullptr, &update, nullptr), ZEVO_OK);
    if (c.counted) {
        EXPECT_GT(update, 0.0f);
    }
    // The output's mix is what the DSP meter times.
    EXPECT_EQ(systemi->mDSPTimeMeter.mRunning, 0) << "the mix ended its meter";
    if (c.slowInMix) {
        EXPECT_GE(systemi->mDSPTimeMeter.mElapsed, kSlowUs);
    }

    if (c.slowInMix) {
        ASSERT_EQ(master->removeDSP(unit), ZEVO_OK);
        ASSERT_EQ(unit->release(), ZEVO_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Work, UpdateMeter,
                         ::testing::Values(MeterCase{ "ReleaseInTheUpdate", false, true },
                                           MeterCase{ "MixingOfTheOutput", true, false }),
                         [](const ::testing::TestParamInfo<MeterCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(StreamMeter, TheUpdateTimesTheStreamServiceItRuns)
{
    TempFolder folder;
    WavEngine engine(folder.file("mix.wav"), 4, ZEVO_INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(engine.initResult, ZEVO_OK);
    SystemI* systemi = internalOf(engine.system);
    ASSERT_NE(systemi, nullptr);
    ASSERT_EQ(systemi->mStreamTimeMeter.mEnd, 0u) << "no stream service has run yet";
    for (int i = 0; i < 2; i++) {
        const unsigned int before = systemi->mStreamTimeMeter.mEnd;
        ASSERT_EQ(engine.system->update(), ZEVO_OK);
        EXPECT_GT(systemi->mStreamTimeMeter.mEnd, before) << "update " << i;
        EXPECT_EQ(systemi->mStreamTimeMeter.mRunning, 0) << "update " << i;
    }
}

} // namespace
