// The envelope follower: its records, the mean-square envelope of mono and stereo squares, the side-chain
// switch, the read-only envelope, and stopping once the envelope has decayed.
#include "effects_test_support.h"

#include "zevo_dsp_envelopefollower.h"

#include <cmath>
#include <limits>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Builds a full-scale square wave, 50 frames up and 50 down and equal in all channels, whose
// square is a constant 1, so the envelope settles at a value that can be worked out exactly. The
// tests feed it as input or side-chain through the fixture, then read the envelope back as a
// parameter or from the unit. The envelope carries over between blocks, so a test that needs a
// clean start makes a new unit.
std::vector<float> fullScaleSquare(size_t frames, int channels)
{
    std::vector<float> v(frames * (size_t)channels);
    for (size_t f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++)
            v[f * channels + (size_t)c] = (f / 50) % 2 ? -1.0f : 1.0f;
    return v;
}

class EnvelopeFollowerTest : public EffectFixture
{
protected:
    // Returns a unit the fixture owns; a call to releaseUnits makes the pointer invalid.
    DSPEnvelopeFollower* makeFollower()
    {
        return (DSPEnvelopeFollower*)makeUnit(DSPEnvelopeFollower::getDescription());
    }
};

TEST_F(EnvelopeFollowerTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPEnvelopeFollower::getDescription();
    EXPECT_EQ(cls->mType, 31);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo Envelope Follower");
    ASSERT_EQ(d->numparameters, 4);
    EXPECT_STREQ(d->paramdesc[0]->name, "Attack");
    EXPECT_STREQ(d->paramdesc[0]->description, "EnvelopeFollower attack time. [0.1ms,500ms]  Default = 20ms.");
    EXPECT_EQ(d->paramdesc[0]->floatdesc.min, 0.1f);
    EXPECT_EQ(d->paramdesc[0]->floatdesc.defaultval, 20.0f);
    EXPECT_STREQ(d->paramdesc[1]->name, "Release");
    EXPECT_EQ(d->paramdesc[1]->floatdesc.max, 5000.0f);
    EXPECT_STREQ(d->paramdesc[1]->description, "EnvelopeFollower release time. [10ms,5000ms]  Default = 200ms.");
    EXPECT_STREQ(d->paramdesc[2]->name, "Envelope");
    EXPECT_STREQ(d->paramdesc[2]->label, "");
    EXPECT_STREQ(d->paramdesc[2]->description, "Envelope level (read-only)");
    // The fourth record is a data parameter, so tests set it with setParameterData and a pointer
    // to an int.
    EXPECT_EQ(d->paramdesc[3]->type, ZEVO_DSP_PARAMETER_TYPE_DATA);
    EXPECT_EQ(d->paramdesc[3]->datadesc.datatype, -3);
}

TEST_F(EnvelopeFollowerTest, SquareWavesDriveTheEnvelopeAndPassThrough)
{
    struct Case
    {
        int channels;
        double envelope; // the RMS the getter reports
    };
    // With all channels at full scale the mean square settles at 1 divided by the channel count:
    // 1, 0.5 and 0.25. The getter's value is the root of that, so four channels read 0.5.
    const Case cases[] = { { 1, 1.0 }, { 2, std::sqrt(0.5) }, { 4, 0.5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // A fresh unit for each case keeps the envelope of the previous one from leaking into the
        // result.
        releaseUnits();
        DSPEnvelopeFollower* e = makeFollower();
        const std::vector<float> in = fullScaleSquare(9600, c.channels);
        // The unit only measures, so the output must equal the input bit for bit. The 9600 frames
        // are 200 ms, ten times the default attack, which leaves the envelope settled.
        EXPECT_EQ(readBlocks(e, in, c.channels, 1024), in);
        const auto reading = EffectsTest::readParameter(e, DSPEnvelopeFollower::PARAM_ENVELOPE);
        EXPECT_NEAR(reading.value, c.envelope, 1e-3);
        char expected[32];
        // The text shows the mean square and not the RMS value: for four channels the value is 0.5
        // and the text "0.25".
        snprintf(expected, sizeof(expected), "%.02f", c.envelope * c.envelope);
        EXPECT_EQ(reading.text, expected);
    }
}

TEST_F(EnvelopeFollowerTest, CoefficientsAndTheReadOnlyEnvelope)
{
    // The coefficient is 1 - exp(-2.2 / n), with n the time in frames. 0.1 ms at 48000 Hz is 4.8
    // frames, which gives 0.368 per frame.
    EXPECT_NEAR(DSPEnvelopeFollower::timeCoefficient(0.1f, 48000), 1.0 - std::exp(-2.2 / 4.8), 1e-6);
    EXPECT_NEAR(DSPEnvelopeFollower::timeCoefficient(0.1f, 48000), 0.368, 1e-3);
    DSPEnvelopeFollower* e = makeFollower();
    // The envelope index exists but cannot be written, which is a different error from an index
    // that does not exist.
    EXPECT_EQ(e->setParameterFloat(DSPEnvelopeFollower::PARAM_ENVELOPE, 0.5f), ZEVO_ERR_UNSUPPORTED);
    EXPECT_EQ(e->setParameterFloatInternal(7, 0.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(EffectsTest::readParameter(e, 0).text, "20.00");
}

TEST_F(EnvelopeFollowerTest, SideChainSwitchAndIdleStop)
{
    DSPEnvelopeFollower* e = makeFollower();
    const ZEVO_DSP_DESCRIPTION* d = e->mClass.mDescription;
    // A new unit has an envelope of zero, so with idle input there is nothing to release and it
    // need not run.
    EXPECT_EQ(d->shouldiprocess(&e->mState, 1, 1024, 0, 1, 0), ZEVO_ERR_DSP_DONTPROCESS);
    // A side-chain of full-scale squares drives the envelope while the input is silent.
    std::vector<float> side = fullScaleSquare(4800, 1);
    int on = 1;
    ASSERT_EQ(e->setParameterData(DSPEnvelopeFollower::PARAM_USESIDECHAIN, &on, sizeof(on)), ZEVO_OK);
    // The state borrows the vector's memory, so `side` must stay alive and hold at least as many
    // frames as the block read next, 4800 here. That is five default attack times, enough to pass
    // 0.9.
    e->mState.sidechaindata = side.data();
    e->mState.sidechainchannels = 1;
    readBlock(e, std::vector<float>(4800, 0.0f), 1);
    EXPECT_GT(EffectsTest::readParameter(e, 2).value, 0.9f);
    EXPECT_EQ(d->shouldiprocess(&e->mState, 1, 1024, 0, 1, 0), ZEVO_OK); // the side-chain may carry signal
    int two = 2; // only exactly 1 switches it on
    ASSERT_EQ(e->setParameterData(DSPEnvelopeFollower::PARAM_USESIDECHAIN, &two, sizeof(two)), ZEVO_OK);
    // Removing the side-chain buffer as well leaves the silent input as the only source, so the
    // envelope can fall.
    e->mState.sidechaindata = nullptr;
    e->mState.sidechainchannels = 0;
    // Silent input: the envelope releases; the unit runs until it falls below 0.0001.
    int blocks = 0;
    while (d->shouldiprocess(&e->mState, 1, 1024, 0, 1, 0) == ZEVO_OK && blocks < 1000) {
        readBlock(e, std::vector<float>(1024, 0.0f), 1);
        blocks++;
    }
    // The lower bound rules out an envelope dropped at once instead of released, the upper one a
    // unit that never stops.
    EXPECT_GT(blocks, 10);
    EXPECT_LT(blocks, 1000);
    EXPECT_LT(e->mEnvelope, 0.0001f);
}

TEST_F(EnvelopeFollowerTest, NonFiniteInputDoesNotStickInTheEnvelope)
{
    DSPEnvelopeFollower* e = makeFollower();
    std::vector<float> in(1024, 0.5f);
    // A smoothed envelope builds each value on the last, so one NaN let in would stay for good.
    // The later blocks show that it still tracks: a constant 0.5 has a mean square of 0.25 and
    // reads back as 0.5.
    in[10] = std::numeric_limits<float>::quiet_NaN();
    readBlock(e, in, 1);
    EXPECT_TRUE(std::isfinite(e->mEnvelope));
    readBlocks(e, std::vector<float>(9600, 0.5f), 1, 1024);
    EXPECT_NEAR(EffectsTest::readParameter(e, 2).value, 0.5f, 1e-3);
}

} // namespace
