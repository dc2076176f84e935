// The parametric EQ (one peaking band) and the normalizer: parameter records, the band's gain measured from the
// rendered output against the cookbook peaking response, and the normalizer's held peak, floor and limits heard
// at its output.
#include "effects_test_support.h"
#include "effects_signals.h"

#include "zevo_dsp_normalize.h"
#include "zevo_dsp_parameq.h"

#include <cmath>
#include <complex>

using namespace Zevo;
using EffectsTest::EffectFixture;
using EffectsTest::dB;
using EffectsTest::rms;
using EffectsTest::sine;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Test tones, measuring ranges and the reference response are all worked out from this rate; SetUp
// checks that the engine really runs at it.
constexpr int kRate = 48000;

/// The cookbook peaking band with A = 10^(gain / 20) and Q = 1 / octaves, in double precision.
double peakingGainDB(double center, double octaves, double gain, double hz)
{
    // At the centre frequency the response comes to A squared, so a gain setting of 6 yields 12 dB
    // there, not 6.
    const double a = std::pow(10.0, gain / 20.0), w0 = 2.0 * kPi * center / kRate;
    const double alpha = std::sin(w0) * octaves / 2.0, c = std::cos(w0);
    // The delay term is evaluated on the unit circle at the tested frequency, which turns the
    // filter's transfer function into its steady response to a sine.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / kRate);
    const std::complex<double> num = (1.0 + alpha * a) - 2.0 * c * z1 + (1.0 - alpha * a) * z1 * z1;
    const std::complex<double> den = (1.0 + alpha / a) - 2.0 * c * z1 + (1.0 - alpha / a) * z1 * z1;
    return dB(std::abs(num / den));
}

class ParamEQNormalizeTest : public EffectFixture
{
protected:
    // The base SetUp has to come first because it provides `s`. A fatal failure here keeps the
    // test body from running with tones worked out for the wrong rate.
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_EQ(s->mSampleRate, kRate);
    }

    // A null unit is passed on to the caller, after the settings have been skipped. The settings
    // go through the public setter, so the engine's range limits apply to them.
    DSPI* makeEQ(float center, float octaves, float gain)
    {
        DSPI* unit = makeUnit(DSPParamEQ::getDescription());
        if (unit) {
            EXPECT_EQ(unit->setParameterFloat(0, center), ZEVO_OK);
            EXPECT_EQ(unit->setParameterFloat(1, octaves), ZEVO_OK);
            EXPECT_EQ(unit->setParameterFloat(2, gain), ZEVO_OK);
        }
        return unit;
    }

    // Returns the concrete type so that tests can read mStep and mPeak. The fade is given in
    // milliseconds.
    DSPNormalize* makeNormalize(float fade, float floor, float maxAmp)
    {
        DSPNormalize* unit = (DSPNormalize*)makeUnit(DSPNormalize::getDescription());
        if (unit) {
            EXPECT_EQ(unit->setParameterFloat(0, fade), ZEVO_OK);
            EXPECT_EQ(unit->setParameterFloat(1, floor), ZEVO_OK);
            EXPECT_EQ(unit->setParameterFloat(2, maxAmp), ZEVO_OK);
        }
        return unit;
    }
};

TEST_F(ParamEQNormalizeTest, DescriptionsAndParameterRecords)
{
    const DSPClassDescription* eq = DSPParamEQ::getDescription();
    EXPECT_EQ(eq->mType, ZEVO_DSP_TYPE_PARAMEQ);
    EXPECT_EQ(eq->mType, 12);
    EffectsTest::expectFloatParameters(
        eq->mDescription, "Zevo ParamEQ",
        { { "Center freq", "Hz", 20.0f, 22000.0f, 8000.0f, "Frequency center.  20.0 to 22000.0.  Default = 8000.0." },
          { "Octave range", "Octaves", 0.2f, 5.0f, 1.0f,
            "Octave range around the center frequency to filter.  0.2 to 5.0.  Default = 1.0." },
          { "Frequency gain", "dB", -30.0f, 30.0f, 0.0f, "Frequency Gain.  -30.0 to 30.0.  Default = 1.0." } });
    EXPECT_EQ(eq->mDescription->release, nullptr);
    const DSPClassDescription* normalize = DSPNormalize::getDescription();
    EXPECT_EQ(normalize->mType, ZEVO_DSP_TYPE_NORMALIZE);
    EXPECT_EQ(normalize->mType, 10);
    EffectsTest::expectFloatParameters(
        normalize->mDescription, "Zevo Normalize",
        { { "Fade in time", "seconds", 0.0f, 20000.0f, 5000.0f,
            "Time to ramp the silence to full in ms.  0.0 to 20000.0. Default = 5000.0." },
          { "Lowest volume", "", 0.0f, 1.0f, 0.1f,
            "Lower volume range threshold to ignore.  0.0 to 1.0.  Default = 0.1.  Raise higher to stop "
            "amplification of very quiet signals." },
          { "Maximum amp", "x", 0.0f, 100000.0f, 20.0f,
            "Maximum amplification allowed.  1.0 to 100000.0.  Default = 20.0.  1.0 = no amplifaction, higher "
            "values allow more boost." } });
    EXPECT_NE(normalize->mDescription->release, nullptr);

    struct Row
    {
        int type;
        int index;
        float value;
        const char* text;
    };
    // Type 12 is the equaliser and 10 the normalizer. Each row holds the default a new unit must
    // report, as a number and as text with two decimals.
    const Row rows[] = { { 12, 0, 8000.0f, "8000.00" }, { 12, 1, 1.0f, "1.00" },     { 12, 2, 0.0f, "0.00" },
                         { 10, 0, 5000.0f, "5000.00" }, { 10, 1, 0.1f, "0.10" },     { 10, 2, 20.0f, "20.00" } };
    for (const Row& r : rows) {
        DSP* dsp = nullptr;
        ASSERT_EQ(system->createDSPByType(r.type, &dsp), ZEVO_OK);
        // The engine hands out a public handle; resolve gives the unit behind it, which
        // readParameter works on.
        const auto reading = EffectsTest::readParameter(DSPI::resolve(dsp), r.index);
        EXPECT_EQ(reading.value, r.value) << r.type << " " << r.index;
        EXPECT_EQ(reading.text, r.text) << r.type << " " << r.index;
        EXPECT_EQ(dsp->setParameterFloat(r.index, NAN), ZEVO_ERR_INVALID_FLOAT);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
    }
}

TEST_F(ParamEQNormalizeTest, PeakingBandGainMeasuredFromTheOutput)
{
    struct Row
    {
        float center, octaves, gain;
        double hz;
        double expectedDB; // NAN: the design's response alone
    };
    // The rows with a figure sit at the centre, where it is twice the gain setting in dB, or far
    // from it, where the band has almost no effect. Rows with NAN lie on the slope, where no round
    // figure exists.
    const Row rows[] = {
        { 1000.0f, 1.0f, 6.0f, 1000.0, 12.0 },   { 1000.0f, 1.0f, -6.0f, 1000.0, -12.0 },
        { 1000.0f, 1.0f, 6.0f, 10.0, 0.0 },      { 1000.0f, 1.0f, 6.0f, 20000.0, 0.0 },
        { 1000.0f, 1.0f, 6.0f, 2000.0, NAN },    { 5000.0f, 0.2f, 15.0f, 5000.0, 30.0 },
        { 5000.0f, 0.2f, 15.0f, 6000.0, NAN },   { 200.0f, 5.0f, -30.0f, 200.0, -60.0 },
        { 200.0f, 5.0f, -30.0f, 3000.0, NAN },
    };
    for (const Row& r : rows) {
        DSPI* unit = makeEQ(r.center, r.octaves, r.gain);
        ASSERT_NE(unit, nullptr);
        const double design = peakingGainDB(r.center, r.octaves, r.gain, r.hz);
        // This tests the reference formula itself against figures known without it. Otherwise a
        // mistake shared by formula and unit would go unnoticed.
        if (!std::isnan(r.expectedDB)) {
            EXPECT_NEAR(design, r.expectedDB, 0.3) << r.center << " " << r.gain << " at " << r.hz;
        }
        // With 30 dB of boost an amplitude of 0.25 comes out near 7.9, so the row at 5000 Hz also
        // needs samples beyond 1.0 to pass unclipped.
        const std::vector<float> in = sine(r.hz, kRate, 0.25);
        const std::vector<float> out = readBlocks(unit, in, 1, 1024);
        // Only the second half second is measured, after the filter has moved on from its empty
        // history. The quotient of the two levels makes the tone's own amplitude irrelevant.
        const double measured = dB(rms(out, kRate / 2, kRate) / rms(in, kRate / 2, kRate));
        EXPECT_NEAR(measured, design, 0.1) << r.center << " " << r.gain << " at " << r.hz;
    }
    // 0 dB: numerator and denominator are equal.
    DSPI* flat = makeEQ(1000.0f, 1.0f, 0.0f);
    // The 4096 samples are read as 2048 stereo frames. A flat band must return any content
    // unchanged, so the tone need not be laid out per channel; the tolerance covers rounding in
    // the feedback path.
    const std::vector<float> in = sine(700.0, 4096, 0.5);
    const std::vector<float> out = readBlocks(flat, in, 2, 1024);
    for (size_t i = 0; i < in.size(); i++)
        ASSERT_NEAR(out[i], in[i], 1e-5f) << i;
}

TEST_F(ParamEQNormalizeTest, CenterIsHeldBelowTheTopOfTheRate)
{
    // At 48000 Hz half the rate is 24000, so the highest setting of 22000 is kept as it is.
    EXPECT_EQ(EffectsTest::readParameter(makeEQ(22000.0f, 1.0f, 0.0f), 0).value, 22000.0f);
    // A second engine is needed because the limit depends on the output rate, which is chosen
    // before init.
    System* other = nullptr;
    ASSERT_EQ(createSystem(&other), ZEVO_OK);
    ASSERT_EQ(other->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(other->setSoftwareFormat(44100, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(other->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
    DSP* dsp = nullptr;
    ASSERT_EQ(other->createDSPByType(ZEVO_DSP_TYPE_PARAMEQ, &dsp), ZEVO_OK);
    ASSERT_EQ(dsp->setParameterFloat(0, 22000.0f), ZEVO_OK);
    // Half of 44100 is 22050, and the centre is stored 100 Hz below that.
    EXPECT_EQ(EffectsTest::readParameter(DSPI::resolve(dsp), 0).value, 21950.0f);
    // A setting already under the limit must come back unaltered, so the limit caps values and
    // does not scale them.
    ASSERT_EQ(dsp->setParameterFloat(0, 21000.0f), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(DSPI::resolve(dsp), 0).value, 21000.0f);
    // The unit goes before the engine that made it.
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(other->release(), ZEVO_OK);
}

TEST_F(ParamEQNormalizeTest, EqualiserChannelsResetAndNonFiniteInput)
{
    DSPI* unit = makeEQ(1000.0f, 1.0f, 9.0f);
    ASSERT_NE(unit, nullptr);
    // One unit serves every channel count in turn, so its history has to work for each layout
    // after a reset.
    for (int channels : { 1, 2, 3, 6, 8 }) {
        // Channel c carries its own frequency, 0.01 * (c + 1) radians per sample, so history
        // swapped between channels would change the output.
        std::vector<float> in((size_t)channels * 2048);
        for (size_t i = 0; i < 2048; i++)
            for (int c = 0; c < channels; c++)
                in[i * (size_t)channels + (size_t)c] = (float)(0.2 * std::sin(0.01 * (double)(c + 1) * (double)i));
        // Without the reset, history from the previous channel count would reach the first samples
        // and break the exact match with a fresh mono unit.
        resetUnit(unit);
        const std::vector<float> out = readBlocks(unit, in, channels, 1024);
        // A new mono unit filters each channel on its own. Exact equality demands that every
        // channel count goes through the same arithmetic as one channel.
        for (int c = 0; c < channels; c++) {
            DSPI* mono = makeEQ(1000.0f, 1.0f, 9.0f);
            std::vector<float> single(2048);
            for (size_t i = 0; i < 2048; i++)
                single[i] = in[i * (size_t)channels + (size_t)c];
            const std::vector<float> expected = readBlocks(mono, single, 1, 1024);
            for (size_t i = 0; i < 2048; i++)
                ASSERT_EQ(out[i * (size_t)channels + (size_t)c], expected[i]) << channels << " ch " << c;
        }
    }
    // Exact zeros out of silence show that the reset left nothing of the last signal in the
    // history.
    resetUnit(unit);
    for (float v : readBlock(unit, std::vector<float>(1024, 0.0f), 1))
        ASSERT_EQ(v, 0.0f);
    std::vector<float> bad = sine(500.0, 1024, 0.5);
    // The filter feeds its own output back, so a single NaN kept in the history would spoil every
    // later sample. The bad block's own output is not checked.
    bad[17] = NAN;
    readBlock(unit, bad, 1);
    const std::vector<float> next = readBlocks(unit, sine(500.0, 2048, 0.5), 1, 1024);
    for (float v : next)
        ASSERT_TRUE(std::isfinite(v));
    // Finite output could also be silence. The input has a level of about 0.35, so 0.1 shows the
    // tone still comes through.
    EXPECT_GT(rms(next, 1024, 2048), 0.1);
}

TEST_F(ParamEQNormalizeTest, NormalizeHoldsThePeakAndSinksToTheFloor)
{
    DSPNormalize* unit = makeNormalize(5000.0f, 0.1f, 20.0f);
    ASSERT_NE(unit, nullptr);
    // 5000 ms at 48 samples per millisecond is 240000 samples, the time the held peak takes to
    // sink from 1.0 to 0.
    EXPECT_FLOAT_EQ(unit->mStep, 1.0f / 240000.0f);
    // 4.5 s of silence from a reset takes the held peak from 1.0 to the floor; then a quiet tone gets gain 10.
    resetUnit(unit);
    // 213600 silent samples lower the peak by 0.89 to 0.11, just above the floor. The next 4800
    // would take it to 0.09, so the floor has to stop it at 0.1.
    readBlocks(unit, std::vector<float>((size_t)kRate * 9 / 2 - 2400, 0.0f), 1, 1024);
    EXPECT_GT(unit->mPeak, 0.1f);
    readBlocks(unit, std::vector<float>(4800, 0.0f), 1, 1024);
    EXPECT_FLOAT_EQ(unit->mPeak, 0.1f);
    // The level of 0.02 stays under the floor, so the held peak remains 0.1 and the gain is 1 /
    // 0.1 = 10, below the allowed 20.
    const std::vector<float> quiet(1024, 0.02f);
    for (float v : readBlock(unit, quiet, 1))
        ASSERT_FLOAT_EQ(v, 0.2f);

    struct Row
    {
        float floor, maxAmp;
        double amplitude;
        double expected;
    };
    // The gain is 1 / peak, with the peak held at the floor or above and the gain at maxAmp or
    // below: 1 / 0.05 = 20 gives 1.0, a floor of 0.1 gives 10 and 0.5, a limit of 5 gives 0.25.
    // Silence with no floor must yield 0 although the peak reaches 0.
    const Row rows[] = { { 0.0f, 20.0f, 0.05, 1.0 }, { 0.1f, 20.0f, 0.05, 0.5 }, { 0.0f, 5.0f, 0.05, 0.25 },
                         { 0.0f, 20.0f, 0.0, 0.0 },  { 0.5f, 20.0f, 0.9, 0.9 / 0.9 } };
    for (const Row& r : rows) {
        DSPNormalize* n = makeNormalize(100.0f, r.floor, r.maxAmp);
        const std::vector<float> in = sine(441.0, (size_t)kRate, r.amplitude);
        const std::vector<float> out = readBlocks(n, in, 1, 1024);
        float peak = 0.0f;
        // A fade of 100 ms sinks the peak by 1/4800 per sample, so its descent is over long before
        // the half second where measuring starts.
        for (size_t i = (size_t)kRate / 2; i < out.size(); i++) {
            ASSERT_TRUE(std::isfinite(out[i]));
            peak = std::max(peak, std::fabs(out[i]));
        }
        EXPECT_NEAR(peak, r.expected, 0.01) << r.floor << " " << r.maxAmp << " " << r.amplitude;
    }
}

TEST_F(ParamEQNormalizeTest, NormalizeSharesOneGainAndIgnoresNonFiniteSamples)
{
    // One held peak for all channels of a frame.
    DSPNormalize* unit = makeNormalize(5000.0f, 0.1f, 20.0f);
    const std::vector<float> frame = { 0.2f, -0.5f };
    const std::vector<float> out = readBlock(unit, frame, 2);
    ASSERT_EQ(out.size(), 2u);
    // Output over input is the gain, so equal quotients mean both channels were scaled alike and
    // keep their balance.
    EXPECT_NEAR(out[0] / frame[0], out[1] / frame[1], 1e-6f);
    EXPECT_LE(std::fabs(out[1]), 1.0f);

    // A fade time of 0 renews the held peak from every frame.
    DSPNormalize* fast = makeNormalize(0.0f, 0.0f, 100.0f);
    // With a step of 1.0 the held peak can drop its whole range in one frame. Each sample is then
    // divided by its own size, so 0.1 gets a gain of 10, which the limit of 100 allows.
    EXPECT_EQ(fast->mStep, 1.0f);
    const std::vector<float> steps = { 0.5f, 0.25f, 0.1f, 0.8f };
    const std::vector<float> heard = readBlock(fast, steps, 1);
    for (float v : heard)
        EXPECT_FLOAT_EQ(v, 1.0f);

    // Non-finite samples do not raise the held peak, so what follows is still amplified.
    for (float bad : { INFINITY, -INFINITY, NAN }) {
        DSPNormalize* n = makeNormalize(100.0f, 0.0f, 20.0f);
        std::vector<float> in = sine(441.0, 4096, 0.1);
        in[100] = bad;
        readBlocks(n, in, 1, 1024);
        // An infinite or NaN peak would stay so however often the step is taken off, and the gain
        // could never recover.
        EXPECT_TRUE(std::isfinite(n->mPeak)) << bad;
        // After the fade the gain is about 10, which brings the tone of 0.1 close to full scale
        // and a level near 0.7; the limit of 0.5 leaves room for the descent.
        const std::vector<float> next = readBlocks(n, sine(441.0, (size_t)kRate / 2, 0.1), 1, 1024);
        EXPECT_GT(rms(next, next.size() / 2, next.size()), 0.5) << bad;
    }
}

} // namespace
