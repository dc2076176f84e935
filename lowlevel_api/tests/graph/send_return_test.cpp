// Send and return units: a send feeds the return it names at its level, heard through the non-real-time WAV
// writer against the same signal played dry; parameters, registry and disconnection on release.
#include "routing_test_support.h"
#include "zevo.h"
#include "zevo_dsp_return.h"
#include "zevo_dsp_send.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zevo;
using ZevoTest::TempFolder;

namespace {

constexpr int kBlocks = 10;

// What one render plays: the source on the dry group at `dryVolume`, and one send per level on that group (before
// its fader) to a return at the head of the wet group.
struct Routing
{
    float dryVolume = 1.0f;
    std::vector<float> sendLevels;
    bool connectSends = true;
};

void route(RoutingTest::Rig& rig, const Routing& routing)
{
    if (!routing.sendLevels.empty()) {
        DSP* ret = nullptr;
        ASSERT_EQ(rig.system->createDSPByType(ZEVO_DSP_TYPE_RETURN, &ret), ZEVO_OK);
        ASSERT_NO_FATAL_FAILURE(rig.add(rig.wet, 0, ret));
        int id = -1;
        ASSERT_EQ(ret->getParameterInt(DSPReturn::PARAM_ID, &id, nullptr, 0), ZEVO_OK);
        for (float level : routing.sendLevels) {
            DSP* send = nullptr;
            ASSERT_EQ(rig.system->createDSPByType(ZEVO_DSP_TYPE_SEND, &send), ZEVO_OK);
            ASSERT_NO_FATAL_FAILURE(rig.addBeforeFader(rig.dry, send));
            if (routing.connectSends) {
                ASSERT_EQ(send->setParameterInt(DSPSend::PARAM_RETURNID, id), ZEVO_OK);
            }
            ASSERT_EQ(send->setParameterFloat(DSPSend::PARAM_LEVEL, level), ZEVO_OK);
        }
    }
    ASSERT_EQ(rig.dry->setVolume(routing.dryVolume), ZEVO_OK);
}

// The last three blocks of the left channel, where every ramp and the return's latency are over.
std::vector<float> render(const Routing& routing)
{
    TempFolder folder;
    RoutingTest::Rig rig;
    rig.start(folder);
    if (rig.system)
        route(rig, routing);
    return RoutingTest::lastBlocks(rig.finish(kBlocks), kBlocks, 3);
}

TEST(SendReturn, ASendIsHeardInTheReturnAtItsLevel)
{
    const std::vector<float> dry = render({});
    ASSERT_FALSE(dry.empty());
    ASSERT_GT(std::fabs(dry[0]), 0.05f) << "the dry path is heard";

    struct LevelCase
    {
        std::vector<float> levels;
        float expectedGain; // of the dry signal
    };
    const LevelCase cases[] = {
        { { 1.0f }, 1.0f },
        { { 0.5f }, 0.5f },
        { { 2.0f }, 2.0f },
        // Two sends to one return in a pass: the first replaces the write half, the second adds.
        { { 0.5f, 0.25f }, 0.75f },
    };
    for (const LevelCase& c : cases) {
        Routing routing;
        routing.dryVolume = 0.0f; // only the return is heard
        routing.sendLevels = c.levels;
        const std::vector<float> wet = render(routing);
        ASSERT_EQ(wet.size(), dry.size());
        for (size_t i = 0; i < wet.size(); i++)
            ASSERT_NEAR(wet[i], dry[i] * c.expectedGain, 1e-5f) << "frame " << i << " gain " << c.expectedGain;
    }

    // A send that names no return passes its input on and feeds nothing.
    Routing unconnected;
    unconnected.sendLevels = { 1.0f };
    unconnected.connectSends = false;
    const std::vector<float> through = render(unconnected);
    ASSERT_EQ(through.size(), dry.size());
    for (size_t i = 0; i < through.size(); i++)
        ASSERT_NEAR(through[i], dry[i], 1e-5f) << "frame " << i;
    unconnected.dryVolume = 0.0f;
    for (float v : render(unconnected))
        ASSERT_EQ(v, 0.0f);
}

class SendReturnUnits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4));
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    DSPReturn* makeReturn(DSP** handle)
    {
        EXPECT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_RETURN, handle), ZEVO_OK);
        return (DSPReturn*)DSPI::resolve(*handle);
    }
    DSPSend* makeSend(DSP** handle)
    {
        EXPECT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_SEND, handle), ZEVO_OK);
        return (DSPSend*)DSPI::resolve(*handle);
    }
    float additiveGain(DSP* send)
    {
        void* data = nullptr;
        unsigned int length = 0;
        EXPECT_EQ(send->getParameterData(DSPSend::PARAM_OVERALLGAIN, &data, &length, nullptr, 0), ZEVO_OK);
        EXPECT_EQ(length, sizeof(ZEVO_DSP_PARAMETER_OVERALLGAIN));
        return data ? ((ZEVO_DSP_PARAMETER_OVERALLGAIN*)data)->linear_gain_additive : -1.0f;
    }
    System* mSystem = nullptr;
};

TEST_F(SendReturnUnits, IdsParametersAndReleaseOfTheReturn)
{
    DSP* r1 = nullptr;
    DSP* r2 = nullptr;
    makeReturn(&r1);
    makeReturn(&r2);
    int id1 = -5, id2 = -5;
    char text[32] = {};
    ASSERT_EQ(r1->getParameterInt(DSPReturn::PARAM_ID, &id1, text, sizeof(text)), ZEVO_OK);
    ASSERT_EQ(r2->getParameterInt(DSPReturn::PARAM_ID, &id2, nullptr, 0), ZEVO_OK);
    EXPECT_GE(id1, 0);
    EXPECT_EQ(id2, id1 + 1) << "each return takes the next ID";
    EXPECT_EQ(std::string(text), std::to_string(id1));
    EXPECT_EQ(r1->setParameterInt(DSPReturn::PARAM_ID, 99), ZEVO_ERR_UNSUPPORTED) << "the ID is read-only";
    EXPECT_EQ(r1->setParameterInt(DSPReturn::PARAM_INPUT_SPEAKERMODE, ZEVO_SPEAKERMODE_RAW), ZEVO_ERR_INVALID_PARAM);

    DSP* s = nullptr;
    DSPSend* send = makeSend(&s);
    EXPECT_EQ(additiveGain(s), 0.0f) << "a send to no return adds nothing";
    ASSERT_EQ(s->setParameterFloat(DSPSend::PARAM_LEVEL, 0.5f), ZEVO_OK);
    ASSERT_EQ(s->setParameterInt(DSPSend::PARAM_RETURNID, id1), ZEVO_OK);
    EXPECT_EQ(additiveGain(s), 0.5f) << "named but not yet bound: 1 x level";
    ASSERT_EQ(mSystem->update(), ZEVO_OK); // the mixer registers the returns and binds the send
    DSPReturn* ret1 = (DSPReturn*)DSPI::resolve(r1);
    EXPECT_EQ(send->getReturn(), ret1);
    ret1->mGain = 0.5f;
    EXPECT_EQ(additiveGain(s), 0.25f);

    // Releasing the return disconnects its sends; they keep the ID they were given.
    ASSERT_EQ(r1->release(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(send->getReturn(), nullptr);
    int named = 0;
    ASSERT_EQ(s->getParameterInt(DSPSend::PARAM_RETURNID, &named, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(named, id1);
    EXPECT_EQ(additiveGain(s), 0.5f);
    EXPECT_EQ(((SystemI*)mSystem)->mReturnRegistry.find(id1), nullptr);
    EXPECT_EQ(((SystemI*)mSystem)->mReturnRegistry.find(id2), (DSPReturn*)DSPI::resolve(r2));

    // Binding to another return, then to none.
    ASSERT_EQ(s->setParameterInt(DSPSend::PARAM_RETURNID, id2), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(send->getReturn(), (DSPReturn*)DSPI::resolve(r2));
    ASSERT_EQ(s->setParameterInt(DSPSend::PARAM_RETURNID, -1), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(send->getReturn(), nullptr);
    EXPECT_EQ(((DSPReturn*)DSPI::resolve(r2))->mSends.isEmpty(), true);
    EXPECT_EQ(s->release(), ZEVO_OK);
    EXPECT_EQ(r2->release(), ZEVO_OK);
}

TEST_F(SendReturnUnits, ReturnResizesForItsInputSpeakerModeAndIdlesWithoutSends)
{
    DSP* r = nullptr;
    DSPReturn* ret = makeReturn(&r);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(mSystem->getMasterChannelGroup(&master), ZEVO_OK);
    ASSERT_EQ(master->addDSP(0, r), ZEVO_OK);
    // The first mix runs the queued graph edits; the next one sizes the return.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    const unsigned int block = ((SystemI*)mSystem)->mDSPBlockSize;
    int engineChannels = ((SystemI*)mSystem)->mSpeakerModeChannels;
    EXPECT_EQ(ret->mChannelCount, engineChannels);
    EXPECT_EQ(ret->mBufferSize, block * (unsigned int)engineChannels);
    EXPECT_EQ(ret->shouldIProcess(), ZEVO_ERR_DSP_SILENCE) << "nothing was sent";

    ASSERT_EQ(r->setParameterInt(DSPReturn::PARAM_INPUT_SPEAKERMODE, ZEVO_SPEAKERMODE_5POINT1), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(ret->mChannelCount, 6);
    EXPECT_EQ(ret->mBufferSize, block * 6);
    EXPECT_EQ(ret->mReadHasData, 0);
    int mode = 0;
    ASSERT_EQ(r->getParameterInt(DSPReturn::PARAM_INPUT_SPEAKERMODE, &mode, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(mode, ZEVO_SPEAKERMODE_5POINT1);
    ASSERT_EQ(master->removeDSP(r), ZEVO_OK);
    EXPECT_EQ(r->release(), ZEVO_OK);
}

} // namespace
