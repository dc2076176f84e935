// The compressor: its parameter records, the static curve over levels, thresholds and ratios, linked and
// per-channel detection, the side-chain switch, idle catch-up and recovery from non-finite input.
#include "effects_test_support.h"

#include "zevo_dsp_compressor.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

/// A square wave of `dB` (peak and RMS alike), 24 samples per half period, on `channels` channels.
std::vector<float> square(double dB, size_t frames, int channels, int silentChannel = -1)
{
    // Converts dB to amplitude: -20 dB gives 0.1 and -6 dB about 0.501.
    const float a = (float)std::pow(10.0, dB / 20.0);
    std::vector<float> v(frames * (size_t)channels);
    // The sign flips every 24 frames and is the same on every channel. The default silentChannel
    // of -1 matches no channel, so all of them carry the wave.
    for (size_t f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++)
            v[f * channels + (size_t)c] = c == silentChannel ? 0.0f : ((f / 24) % 2 ? -a : a);
    return v;
}

// The bounds count interleaved samples, not frames: for stereo, 80000 to 96000 is the last 8000 of
// 48000 frames. A range of pure silence gives minus infinity.
double levelDB(const std::vector<float>& v, size_t from, size_t to)
{
    double peak = 0;
    for (size_t i = from; i < to; i++)
        peak = std::max(peak, (double)std::fabs(v[i]));
    return 20.0 * std::log10(peak);
}

// Units are made from the compressor's own description, which makes the cast valid and lets the
// tests read the detector's state and call the internal setters.
class CompressorTest : public EffectFixture
{
protected:
    DSPCompressor* makeCompressor() { return (DSPCompressor*)makeUnit(DSPCompressor::getDescription()); }
};

TEST_F(CompressorTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPCompressor::getDescription();
    EXPECT_EQ(cls->mType, 18);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    // The helper is given the five float records and the full count of 7. Records 5 and 6 are of
    // other types and are checked one by one below.
    EffectsTest::expectFloatParameters(d, "Zevo Compressor", {
        { "Threshold", "dB", -60.0f, 0.0f, 0.0f, "Compressor threshold [-60dB, 0dB]  Default = 0dB." },
        { "Ratio", "", 1.0f, 50.0f, 2.5f, "Compressor ratio. [1,50]  Default = 2.5." },
        { "Attack", "ms", 0.1f, 500.0f, 20.0f, "Compressor attack time. [0.1ms,500ms]  Default = 20ms." },
        { "Release", "ms", 10.0f, 5000.0f, 200.0f, "Compressor release time. [10ms,5000ms]  Default = 200ms." },
        { "Make up gain", "dB", -30.0f, 30.0f, 0.0f, "Compressor make up gain [-30dB, 30dB]  Default = 0dB." },
    }, 7);
    EXPECT_EQ(d->paramdesc[5]->type, ZEVO_DSP_PARAMETER_TYPE_DATA);
    EXPECT_STREQ(d->paramdesc[5]->name, "Use sidechain");
    EXPECT_EQ(d->paramdesc[5]->datadesc.datatype, -3);
    EXPECT_STREQ(d->paramdesc[5]->description, "Analyse the sidechain signal instead of the input signal.");
    EXPECT_EQ(d->paramdesc[6]->type, ZEVO_DSP_PARAMETER_TYPE_BOOL);
    EXPECT_STREQ(d->paramdesc[6]->name, "Linked");
    EXPECT_EQ(d->paramdesc[6]->booldesc.defaultval, 1);
    EXPECT_STREQ(d->paramdesc[6]->description,
                 "input signal [TRUE = summed together, FALSE = use each channel separately].  Default = TRUE.");
}

TEST_F(CompressorTest, ParametersReadBackWithTheirTexts)
{
    DSPCompressor* c = makeCompressor();
    EXPECT_EQ(EffectsTest::readParameter(c, 1).text, "2.50");
    bool linked = false;
    char text[32] = {};
    ASSERT_EQ(c->getParameterBool(6, &linked, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_TRUE(linked);
    EXPECT_STREQ(text, "TRUE");
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(c->getParameterData(5, &data, &length, text, (int)sizeof(text)), ZEVO_OK);
    // The side-chain switch travels as a data block holding one int, which is why its length is 4
    // and the pointer is read as an int.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(*(int*)data, 0);
    EXPECT_STREQ(text, "false");
    int on = 1;
    ASSERT_EQ(c->setParameterData(5, &on, sizeof(on)), ZEVO_OK);
    ASSERT_EQ(c->getParameterData(5, &data, &length, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_STREQ(text, "true");
    // Too short a block is refused rather than read past its end.
    const char one = 1;
    EXPECT_EQ(c->setParameterDataInternal(5, (void*)&one, 1), ZEVO_ERR_INVALID_PARAM);
    // Setters of the wrong type are refused: index 5 is the data parameter and index 0, the
    // threshold, is a float.
    EXPECT_EQ(c->setParameterFloatInternal(5, 1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(c->setParameterBoolInternal(0, true), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(CompressorTest, StaticCurveFollowsThresholdAndRatio)
{
    for (float threshold : { -20.0f, -40.0f }) {
        for (float ratio : { 1.0f, 2.0f, 4.0f, 50.0f }) {
            for (double in = -60.0; in <= 0.0; in += 10.0) {
                SCOPED_TRACE(testing::Message() << "T " << threshold << " r " << ratio << " in " << in);
                // Every row needs a fresh unit, or the envelope left by the previous level would
                // carry into this one. Pointers from earlier rows are dead after this call.
                releaseUnits();
                DSPCompressor* c = makeCompressor();
                ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_THRESHOLD, threshold), ZEVO_OK);
                ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_RATIO, ratio), ZEVO_OK);
                // This is the shortest release the parameter allows. The attack stays at its
                // default of 20 ms, and the level is measured only from frame 40000 on, after the
                // start-up transient.
                ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_RELEASE, 10.0f), ZEVO_OK);
                const std::vector<float> out = readBlocks(c, square(in, 48000, 1), 1, 1024);
                // For threshold -20 and ratio 4, an input of 0 dB is 20 dB over and comes out at
                // -20 + 20 / 4 = -15 dB. An input at or below the threshold is unchanged, and so
                // is every input at ratio 1.
                const double expected = in > threshold ? threshold + (in - threshold) / ratio : in;
                EXPECT_NEAR(levelDB(out, 40000, 48000), expected, 0.05);
            }
        }
    }
}

TEST_F(CompressorTest, LinkedChannelsDetectTheirSumAndUnlinkedOnesApart)
{
    // Threshold 0 dB: a full-scale square on two linked channels (power 2) is compressed, on one it is not.
    DSPCompressor* linked = makeCompressor();
    std::vector<float> out = readBlocks(linked, square(0.0, 48000, 2), 2, 1024);
    // The summed power is 3.01 dB over the threshold. At ratio 2.5 the gain is 3.01 x (0.4 - 1),
    // about -1.81 dB, and each full-scale channel drops by that much.
    EXPECT_NEAR(levelDB(out, 80000, 96000), 10.0 * std::log10(2.0) * (1.0 / 2.5 - 1.0), 0.05);
    DSPCompressor* mono = makeCompressor();
    out = readBlocks(mono, square(0.0, 48000, 1), 1, 1024);
    // A level exactly at the threshold is not over it, so the signal must pass with practically no
    // change.
    EXPECT_NEAR(levelDB(out, 40000, 48000), 0.0, 1e-4);
    // At -20 dB threshold, linked stereo reads 3 dB hotter than each channel alone.
    DSPCompressor* apart = makeCompressor();
    ASSERT_EQ(apart->setParameterBool(DSPCompressor::PARAM_LINKED, false), ZEVO_OK);
    DSPCompressor* together = makeCompressor();
    for (DSPCompressor* c : { apart, together })
        ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_THRESHOLD, -20.0f), ZEVO_OK);
    const std::vector<float> a = readBlocks(apart, square(-10.0, 48000, 2), 2, 1024);
    const std::vector<float> t = readBlocks(together, square(-10.0, 48000, 2), 2, 1024);
    // Each channel alone is 10 dB over the threshold and comes out at -20 + 4 = -16 dB.
    EXPECT_NEAR(levelDB(a, 80000, 96000), -20.0 + 10.0 / 2.5, 0.05);
    // The detector sees -10 + 3.01 = -6.99 dB, which is 13.01 dB over. The sum is brought to about
    // -14.80 dB, and taking off the 3.01 dB again gives about -17.81 dB for each channel.
    EXPECT_NEAR(levelDB(t, 80000, 96000), -20.0 + (10.0 + 10.0 * std::log10(2.0)) / 2.5 - 10.0 * std::log10(2.0), 0.05);
}

TEST_F(CompressorTest, UnlinkedLoudLeftLeavesTheRightAlone)
{
    DSPCompressor* c = makeCompressor();
    ASSERT_EQ(c->setParameterBool(DSPCompressor::PARAM_LINKED, false), ZEVO_OK);
    ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_THRESHOLD, -30.0f), ZEVO_OK);
    std::vector<float> in = square(-6.0, 24000, 2);
    for (size_t f = 0; f < 24000; f++)
        in[f * 2 + 1] = 0.01f; // -40 dB, below the threshold
    const std::vector<float> out = readBlocks(c, in, 2, 1024);
    // The left channel is 24 dB over the threshold and should settle near -30 + 24 / 2.5 = -20.4
    // dB, an amplitude of about 0.095. The limit of 0.2 is loose but well below the input's 0.5.
    EXPECT_LT(std::fabs(out[23999 * 2]), 0.2f);
    // Exact equality: the right channel's gain must be exactly 1. With linked detection the loud
    // left channel would pull it down as well.
    EXPECT_EQ(out[23999 * 2 + 1], 0.01f);
}

TEST_F(CompressorTest, SideChainDrivesTheDetectorOnlyWhenOnAndPresent)
{
    DSPCompressor* c = makeCompressor();
    ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_THRESHOLD, -30.0f), ZEVO_OK);
    const std::vector<float> quiet(2048 * 2, 0.01f);
    std::vector<float> loud = square(0.0, 2048, 2);
    // On, but no side-chain data: the quiet input passes unchanged.
    int on = 1;
    ASSERT_EQ(c->setParameterData(DSPCompressor::PARAM_USESIDECHAIN, &on, sizeof(on)), ZEVO_OK);
    std::vector<float> out = readBlocks(c, quiet, 2, 1024);
    EXPECT_EQ(out.back(), 0.01f);
    // With data of the input's channel count the loud side-chain compresses the quiet input.
    c->mState.sidechaindata = loud.data();
    c->mState.sidechainchannels = 2;
    out = readBlocks(c, std::vector<float>(1024 * 2, 0.01f), 2, 1024);
    // Fully settled, the linked side-chain is about 33 dB over the threshold, which takes some
    // 19.8 dB off and leaves about 0.001. The limit of 0.002 allows for an attack that has not
    // finished within one block.
    EXPECT_LT(out.back(), 0.002f);
    // Off again: the side-chain data is ignored and the detector releases.
    int off = 0;
    ASSERT_EQ(c->setParameterData(DSPCompressor::PARAM_USESIDECHAIN, &off, sizeof(off)), ZEVO_OK);
    // Clears the envelope built up by the loud side-chain. Without this, the 200 ms release could
    // still be holding the gain down in the next block and the exact comparison would fail.
    resetUnit(c);
    out = readBlocks(c, std::vector<float>(1024 * 2, 0.01f), 2, 1024);
    EXPECT_EQ(out.back(), 0.01f);
    // The vector dies with this test while the unit still exists, so the pointer must not stay
    // behind.
    c->mState.sidechaindata = nullptr;
    c->mState.sidechainchannels = 0;
}

TEST_F(CompressorTest, IdleCatchUpEqualsProcessingSilence)
{
    DSPCompressor* skipped = makeCompressor();
    DSPCompressor* running = makeCompressor();
    const std::vector<float> loud = square(-3.0, 4096, 2);
    readBlocks(skipped, loud, 2, 1024);
    readBlocks(running, loud, 2, 1024);
    const ZEVO_DSP_DESCRIPTION* d = skipped->mClass.mDescription;
    // The clock carries 20 fractional bits: 100000 shifted left by 20 is read back below as an
    // idle clock of 100000.
    skipped->mDSPClock = (unsigned long long)100000 << 20;
    EXPECT_EQ(d->shouldiprocess(&skipped->mState, 0, 1024, 0, 2, 0), ZEVO_OK);
    EXPECT_EQ(d->shouldiprocess(&skipped->mState, 1, 1024, 0, 2, 0), ZEVO_ERR_DSP_DONTPROCESS);
    EXPECT_EQ(skipped->mIdleClock, 100000u);
    // A second idle call 48000 later must keep the first idle clock. If it moved the mark forward,
    // the time already spent idle would be lost from the catch-up.
    skipped->mDSPClock = (unsigned long long)(100000 + 48000) << 20;
    EXPECT_EQ(d->shouldiprocess(&skipped->mState, 1, 1024, 0, 2, 0), ZEVO_ERR_DSP_DONTPROCESS);
    EXPECT_EQ(skipped->mIdleClock, 100000u);
    // The other unit really processes the gap, as 48 blocks of 1000 silent frames.
    readBlocks(running, std::vector<float>(48000 * 2, 0.0f), 2, 1000);
    // The catch-up happens when processing resumes. Both units get this one-frame block, so their
    // envelopes have decayed over the same number of frames. The idle clock then returns to 0,
    // meaning no idle stretch is pending.
    readBlock(skipped, std::vector<float>(2, 0.0f), 2);
    readBlock(running, std::vector<float>(2, 0.0f), 2);
    EXPECT_EQ(skipped->mIdleClock, 0u);
    // The tolerance is relative, 0.1 percent, because a decayed power can be tiny; the 1e-30 only
    // keeps the bound above zero.
    EXPECT_NEAR(skipped->mFirstStage[0], running->mFirstStage[0], 1e-3 * running->mFirstStage[0] + 1e-30);
    EXPECT_NEAR(skipped->mEnvelope[0], running->mEnvelope[0], 1e-3 * running->mEnvelope[0] + 1e-30);
    // Guards the comparison above: two envelopes that had both reached zero would agree without
    // proving anything.
    EXPECT_GT(running->mEnvelope[0], 0.0f);
}

TEST_F(CompressorTest, NonFiniteInputClearsTheDetectorAtTheBlockEnd)
{
    // One unit serves all six cases, so each also starts from the state the previous one left,
    // across changes of channel count.
    DSPCompressor* c = makeCompressor();
    ASSERT_EQ(c->setParameterFloat(DSPCompressor::PARAM_THRESHOLD, -20.0f), ZEVO_OK);
    for (int channels : { 1, 2, 3 }) {
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << bad);
            std::vector<float> in = square(-6.0, 1024, channels);
            // Sample 100 is interleaved: it falls on channel 0 for one and two channels and on
            // channel 1 for three. Only one channel gets the bad value, yet the state of every
            // channel must be finite afterwards.
            in[100] = bad;
            readBlock(c, in, channels);
            for (int k = 0; k < channels; k++) {
                ASSERT_TRUE(std::isfinite(c->mEnvelope[k]));
                ASSERT_TRUE(std::isfinite(c->mFirstStage[k]));
            }
            // Compression resumes on finite input; linked, the detector sees the channels' summed power.
            const std::vector<float> out = readBlocks(c, square(-6.0, 24000, channels), channels, 1024);
            const double sum = 10.0 * std::log10((double)channels);
            // The input is 14 dB over the threshold. Mono gives -20 + 14 / 2.5 = -14.4 dB; two
            // channels add 3.01 dB to the detector, which gives about -16.2 dB for each.
            EXPECT_NEAR(levelDB(out, out.size() - 4800, out.size()), -20.0 + (14.0 + sum) / 2.5 - sum, 0.1);
        }
    }
}

TEST_F(CompressorTest, EngineCreatesItByType)
{
    DSP* dsp = nullptr;
    // Checks that the type constant leads to this effect, which the name read back confirms. The
    // other tests start from the description and would not notice a wrong entry.
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_COMPRESSOR, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Compressor");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
