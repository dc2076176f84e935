// The channel mix unit: per-channel gains in dB and the regrouping into output formats.
#include "channel_test_support.h"

#include "zevo_dsp_channelmix.h"

#include <cmath>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Twice the 64-sample gain ramp, so the last frame of a block, number 127, has settled on the new
// gains.
const unsigned int kFrames = 128;

// Drives the unit by hand: a test sets parameters, then run() calls the update hook, the query and
// the block processing in that order on buffers of its own. Only RunsInsideTheGraph has the unit
// pulled through real connections by mixFrom().
class ChannelMixUnitTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on with a system that may not exist.
        if (HasFatalFailure())
            return;
        DSPI* created = nullptr;
        ASSERT_EQ(s->createDSPInternal(DSPChannelMix::getClassDescription(), nullptr, &created, true), ZEVO_OK);
        units.push_back(created);
        // The cast holds because the unit was created from DSPChannelMix's own class description.
        unit = (DSPChannelMix*)created;
    }

    /// Runs one block of `inChannels` channels (channel c carries c + 1) through the unit.
    std::vector<float> run(int inChannels, int* outChannels)
    {
        // Called directly because no mixer does it here; it takes the parameters set so far over
        // into the gains the block uses.
        unit->updateHook();
        std::vector<float> input(kFrames * (size_t)inChannels);
        for (unsigned int f = 0; f < kFrames; f++)
            for (int c = 0; c < inChannels; c++)
                input[f * (size_t)inChannels + (size_t)c] = (float)(c + 1);
        int inCount = inChannels;
        unsigned int inMask = 0;
        float* inBuffer = input.data();
        int outCount = inChannels;
        unsigned int outMask = 0;
        // Room for 32 channels whatever the format makes of the input. The inputs and gains are
        // never negative, so a -1 that survives in the result marks a sample the unit did not
        // write.
        std::vector<float> output(kFrames * 32, -1.0f);
        float* outBuffer = output.data();
        ZEVO_DSP_BUFFER_ARRAY in = { 1, &inCount, &inMask, &inBuffer, 0 };
        ZEVO_DSP_BUFFER_ARRAY out = { 1, &outCount, &outMask, &outBuffer, 0 };
        // The query has to come first: it writes the output channel count through the pointer in
        // `out`, for example 1 in place of 6 for the all-mono format.
        EXPECT_EQ(unit->query(&in, &out, false), ZEVO_OK);
        EXPECT_EQ(unit->processBlock(kFrames, &in, &out), ZEVO_OK);
        *outChannels = outCount;
        output.resize(kFrames * (size_t)outCount);
        return output;
    }

    // Samples are interleaved, so frame 127, channel 3 of a 6-channel block is element 127 * 6 + 3
    // = 765.
    static float at(const std::vector<float>& block, int channels, unsigned int frame, int channel)
    {
        return block[frame * (size_t)channels + (size_t)channel];
    }

    DSPChannelMix* unit = nullptr;
};

// Parameter n, from 1 on, sets mGains[n - 1]. The bottom of the range is a true mute, not
// 10^(-80/20) = 0.0001, while -6 dB gives 10^(-6/20), about 0.501.
TEST_F(ChannelMixUnitTest, GainAtMinus80IsExactlyZero)
{
    ASSERT_EQ(unit->setParameterFloat(2, -80.0f), ZEVO_OK);
    ASSERT_EQ(unit->setParameterFloat(3, -6.0f), ZEVO_OK);
    unit->updateHook();
    EXPECT_EQ(unit->mGains[1], 0.0f);
    EXPECT_NEAR(unit->mGains[2], std::pow(10.0f, -0.3f), 1e-6f);
    EXPECT_EQ(unit->mGains[0], 1.0f);
    EXPECT_TRUE(unit->mDirty);
}

// Channel c carries c + 1, so each expected sum shows which inputs were folded together: six
// inputs to quad wrap channels 5 and 6 onto the first two, giving 6, 8, 3, 4. One unit runs
// through all cases, so each starts from the routing of the case before; that is why only the last
// frame, past the ramp, is compared.
TEST_F(ChannelMixUnitTest, OutputFormats)
{
    struct Case
    {
        int format;
        int inChannels;
        int outChannels;
        std::vector<float> frame; // expected output frame after the ramp
    };
    const Case cases[] = {
        { CHANNELMIX_OUTPUT_ALLMONO, 6, 1, { 21.0f } },
        { CHANNELMIX_OUTPUT_ALLSTEREO, 5, 2, { 1 + 3 + 5, 2 + 4 } },
        { CHANNELMIX_OUTPUT_ALLLFE, 2, 6, { 0, 0, 0, 3, 0, 0 } },
        { CHANNELMIX_OUTPUT_ALLQUAD, 6, 4, { 1 + 5, 2 + 6, 3, 4 } },
        { CHANNELMIX_OUTPUT_DEFAULT, 3, 3, { 1, 2, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(unit->setParameterInt(0, c.format), ZEVO_OK);
        // A gain change forces a rebuild also for the default format.
        ASSERT_EQ(unit->setParameterFloat(1, c.format == CHANNELMIX_OUTPUT_DEFAULT ? -0.0001f : 0.0f), ZEVO_OK);
        int outChannels = 0;
        std::vector<float> block = run(c.inChannels, &outChannels);
        // Fatal on purpose: the loop below indexes c.frame by the actual channel count and would
        // run past its end if the counts differed.
        ASSERT_EQ(outChannels, c.outChannels);
        for (int ch = 0; ch < outChannels; ch++)
            EXPECT_NEAR(at(block, outChannels, kFrames - 1, ch), c.frame[(size_t)ch], 1e-3f) << "channel " << ch;
    }
}

TEST_F(ChannelMixUnitTest, GainChangeRampsOver64SamplesFromWhatWasHeard)
{
    int outChannels = 0;
    std::vector<float> block = run(2, &outChannels);
    ASSERT_EQ(outChannels, 2);
    EXPECT_EQ(at(block, 2, 0, 0), 1.0f) << "default routing before any change";
    ASSERT_EQ(unit->setParameterFloat(1, -6.0f), ZEVO_OK);
    block = run(2, &outChannels);
    const float target = std::pow(10.0f, -0.3f);
    EXPECT_NEAR(at(block, 2, 0, 0), 1.0f, 0.02f) << "the ramp starts at the level heard so far";
    // Halfway through the ramp the gain is the mean of old and new, (1 + 0.501) / 2, about 0.75.
    EXPECT_NEAR(at(block, 2, 32, 0), (1.0f + target) * 0.5f, 0.02f);
    for (unsigned int f = 64; f < kFrames; f++)
        ASSERT_NEAR(at(block, 2, f, 0), target, 1e-5f) << "frame " << f;
    EXPECT_EQ(at(block, 2, 100, 1), 2.0f) << "the other channel is untouched";
}

TEST_F(ChannelMixUnitTest, IdleInputsAreSilence)
{
    EXPECT_EQ(unit->query(nullptr, nullptr, true), ZEVO_ERR_DSP_SILENCE);
}

// Index 0 is the integer output format and 1 to 32 are the float gains, so 33 is the first index
// out of range. Access with the wrong type fails, except that setting an integer at a gain index
// returns OK and leaves the format as it was.
TEST_F(ChannelMixUnitTest, ParameterAccess)
{
    char text[64] = {};
    int value = -1;
    ASSERT_EQ(unit->setParameterInt(0, CHANNELMIX_OUTPUT_ALLMONO), ZEVO_OK);
    ASSERT_EQ(unit->getParameterInt(0, &value, text, sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, CHANNELMIX_OUTPUT_ALLMONO);
    EXPECT_STREQ(text, "All Mono");
    EXPECT_EQ(unit->getParameterIntInternal(1, &value, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unit->setParameterIntInternal(1, 5), ZEVO_OK) << "other int indices are ignored";
    EXPECT_EQ(unit->mOutputFormatRequested, CHANNELMIX_OUTPUT_ALLMONO);
    EXPECT_EQ(unit->setParameterFloatInternal(0, 1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(unit->setParameterFloatInternal(33, 1.0f), ZEVO_ERR_INVALID_PARAM);

    ASSERT_EQ(unit->setParameterFloat(4, -12.5f), ZEVO_OK);
    float db = 0;
    ASSERT_EQ(unit->getParameterFloat(4, &db, text, sizeof(text)), ZEVO_OK);
    EXPECT_EQ(db, -12.5f);
    EXPECT_STREQ(text, "-12.50");

    ZEVO_DSP_DESCRIPTION* d = DSPChannelMix::getDescription();
    EXPECT_STREQ(d->name, "Zevo Channel Mix");
    EXPECT_EQ(d->numparameters, 33);
    EXPECT_STREQ(d->paramdesc[0]->name, "Output Format");
    EXPECT_STREQ(d->paramdesc[32]->name, "Channel Gain");
    EXPECT_STREQ(d->paramdesc[32]->label, "dB");
    int type = 0;
    EXPECT_EQ(unit->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_DSP_TYPE_CHANNELMIX);
}

TEST_F(ChannelMixUnitTest, RunsInsideTheGraph)
{
    Generator generator;
    generator.channels = 2;
    generator.value = 0.5f;
    DSPI* source = makeGenerator(&generator);
    ASSERT_EQ(unit->setActive(true, true), ZEVO_OK);
    ASSERT_EQ(unit->addInput(source, nullptr, 0, false, nullptr), ZEVO_OK);
    ASSERT_EQ(unit->setParameterFloat(2, -80.0f), ZEVO_OK);
    mixFrom(unit, 256);
    // The first block absorbs the ramp down to the mute; only in the second is the right channel
    // exactly zero from frame 0.
    std::vector<float> block = mixFrom(unit, 256);
    EXPECT_NEAR(block[0], 0.5f, 1e-6f);
    EXPECT_EQ(block[1], 0.0f);
}

} // namespace

} // namespace ChannelTest
