// The IT low-pass, resonant low-pass and resonant high-pass units: parameter records, gains measured from the
// rendered output (sine in, RMS out) against each design's transfer function, glide lengths, the degenerate and
// bypass cases, and what they share (channels, reset, tail, non-finite input, denormals).
#include "effects_test_support.h"
#include "effects_signals.h"

#include "zevo_dsp_highpass.h"
#include "zevo_dsp_lowpass.h"
#include "zevo_dsp_lowpass2.h"

#include <xmmintrin.h>

#include <cmath>
#include <complex>

using namespace Zevo;
using EffectsTest::EffectFixture;
using EffectsTest::dB;
using EffectsTest::rms;
using EffectsTest::sine;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Kept as an int so that frame counts such as kRate * 3 / 2 = 72000 come out exact. The frequency
// formulas divide by it with a double on the other side, so no fraction is lost there. The fixture
// stops a test whose mixer runs at a different rate.
constexpr int kRate = 48000;
using Complex = std::complex<double>;

/// The tracker filter's design in double precision: input gain and the weights of the last two outputs.
struct ITDesign
{
    double a0, b0, b1;
};
// Resonance enters as a loss of 0.1875 dB per unit: 1 gives d = 0.979 and 127 gives d = 0.065. The
// three weights share the factor g, and 1 - b0 - b1 reduces to g itself, so the gain at direct
// current is exactly 1 whatever the resonance and cutoff.
ITDesign itDesign(double resonance, double cutoff)
{
    const double d = std::pow(10.0, resonance * 0.1875 * -0.05);
    const double w = 2.0 * kPi / kRate * cutoff;
    const double e = 1.0 / (w * w);
    // The cap takes hold where a high resonance meets a high cutoff: at 127 and 22000 Hz the
    // product is about 0.871 * 2.880 = 2.51 and is held at 2.
    const double f = std::min(2.0, (1.0 - 2.0 * d) * w);
    const double b = (2.0 * d - f) / w;
    const double g = 1.0 / (b + 1.0 + e);
    return { g, (2.0 * e + b) * g, -g * e };
}

double itGain(double resonance, double cutoff, double hz)
{
    const ITDesign c = itDesign(resonance, cutoff);
    // One sample of delay at hz is a turn by this angle on the unit circle; at 12000 Hz it is a
    // quarter turn. Putting it in place of the delay in the recursion gives the steady-state gain.
    const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / kRate);
    return std::abs(c.a0 / (1.0 - c.b0 * z1 - c.b1 * z1 * z1));
}

/// Fourth-order Butterworth low-pass with both sections' damping divided by q, through the prewarped bilinear
/// transform: the analog response at the frequency the transform maps `hz` to.
double resonantLowGain(double q, double cutoff, double hz)
{
    // The bilinear transform squeezes the frequency axis near half the sample rate, so both
    // frequencies go through the same tangent. With a 22000 Hz cutoff, 21000 Hz maps to 5.03 /
    // 7.60 = 0.66 of the analog cutoff rather than 0.95. The factor 2 * kRate cancels in wa / wp.
    const double wp = 2.0 * kRate * std::tan(kPi * cutoff / kRate);
    const double wa = 2.0 * kRate * std::tan(kPi * hz / kRate);
    // At the cutoff s is j and 1 + s * s vanishes in both sections, which leaves a gain of q * q /
    // sqrt(2): -3.01 dB for q = 1, 9.03 dB for 2 and 24.95 dB for 5.
    const Complex s(0.0, wa / wp);
    const Complex h = 1.0 / (1.0 + 0.76536686 / q * s + s * s) / (1.0 + 1.84775907 / q * s + s * s);
    return std::abs(h);
}

/// The cookbook high-pass's response.
double resonantHighGain(double q, double cutoff, double hz)
{
    // With this alpha the response at the cutoff equals q, so q = 10 gives 20 dB there and q = 1
    // gives 0 dB. The numerator is zero at direct current, where z1 is 1.
    const double w0 = 2.0 * kPi * cutoff / kRate, alpha = std::sin(w0) / (2.0 * q), c = std::cos(w0);
    const Complex z1 = std::polar(1.0, -2.0 * kPi * hz / kRate);
    const Complex num = (1.0 + c) / 2.0 * (1.0 - 2.0 * z1 + z1 * z1);
    const Complex den = (1.0 + alpha) - 2.0 * c * z1 + (1.0 - alpha) * z1 * z1;
    return std::abs(num / den);
}

// Builds a filter unit with its two parameters set and measures its steady gain, so that a gain
// test has to supply just the settings and the design's own figure.
class ResonantFilterTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_EQ(s->mSampleRate, kRate);
    }

    // Relies on all three units taking the cutoff as parameter 0 and the resonance as parameter 1.
    // Returns null if the unit can't be made, which callers must check. The settings are checked
    // with EXPECT because a fatal assertion can't be used in a function that returns a value.
    DSPI* make(const DSPClassDescription* cls, float cutoff, float resonance)
    {
        DSPI* unit = makeUnit(cls);
        if (!unit)
            return nullptr;
        EXPECT_EQ(unit->setParameterFloat(0, cutoff), ZEVO_OK);
        EXPECT_EQ(unit->setParameterFloat(1, resonance), ZEVO_OK);
        return unit;
    }

    /// Sine in, RMS out, after half a second to settle (and any glide to end).
    double measuredGain(DSPI* unit, double hz)
    {
        // The input lasts 72000 frames, and both RMS values are taken over frames 24000 to 72000.
        // That window is one second, a whole number of cycles for a whole-number frequency, so the
        // filter's phase shift does not disturb the ratio and the sine's amplitude cancels.
        const std::vector<float> in = sine(hz, kRate * 3 / 2);
        const std::vector<float> out = readBlocks(unit, in, 1, 1024);
        return rms(out, kRate / 2, in.size()) / rms(in, kRate / 2, in.size());
    }
};

// Holds the getter rather than the description it returns, so building the table calls nothing
// during static initialisation; each test calls it when it needs the class.
struct Kind
{
    const char* name;
    const DSPClassDescription* (*describe)();
};

const Kind kKinds[] = { { "IT low-pass", DSPITLowPass::getDescription },
                        { "resonant low-pass", DSPLowPass::getDescription },
                        { "resonant high-pass", DSPHighPass::getDescription } };

TEST_F(ResonantFilterTest, DescriptionsAndParameterRecords)
{
    struct Row
    {
        const DSPClassDescription* cls;
        const char* name;
        int type;
        std::vector<EffectsTest::FloatParameterRow> parameters;
    };
    const Row rows[] = {
        { DSPITLowPass::getDescription(), "Zevo IT Lowpass", ZEVO_DSP_TYPE_ITLOWPASS,
          { { "Cutoff freq", "hz", 1.0f, 22000.0f, 5000.0f,
              "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0" },
            { "Resonance", "", 1.0f, 127.0f, 1.0f, "Lowpass resonance Q value. 0.0 to 127.0.  Default = 1.0" } } },
        { DSPLowPass::getDescription(), "Zevo Lowpass", ZEVO_DSP_TYPE_LOWPASS,
          { { "Cutoff freq", "hz", 10.0f, 22000.0f, 5000.0f,
              "Lowpass cutoff frequency in hz.   1.0 to output 22000.0.  Default = 5000.0." },
            { "Resonance", "", 1.0f, 10.0f, 1.0f, "Lowpass resonance Q value. 1.0 to 10.0.  Default = 1.0." } } },
        { DSPHighPass::getDescription(), "Zevo Highpass", ZEVO_DSP_TYPE_HIGHPASS,
          { { "Cutoff freq", "hz", 10.0f, 22000.0f, 5000.0f,
              "Highpass cutoff frequency in hz.   10.0 to 22000.0.  Default = 5000.0." },
            { "Resonance", "", 1.0f, 10.0f, 1.0f, "Highpass resonance Q value. 1.0 to 10.0.  Default = 1.0." } } },
    };
    // The type numbers are written out as well as compared by name, so renumbering the enum fails
    // here even though every name still matches.
    const int types[] = { 4, 3, 5 };
    for (size_t i = 0; i < 3; i++) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.cls->mType, r.type);
        EXPECT_EQ(r.cls->mType, types[i]);
        EXPECT_EQ(r.cls->mHookMask, 0);
        EffectsTest::expectFloatParameters(r.cls->mDescription, r.name, r.parameters);
        const ZEVO_DSP_DESCRIPTION* d = r.cls->mDescription;
        EXPECT_NE(d->read, nullptr);
        EXPECT_EQ(d->release, nullptr);
        EXPECT_NE(d->reset, nullptr);
        EXPECT_NE(d->shouldiprocess, nullptr);
        DSP* dsp = nullptr;
        ASSERT_EQ(system->createDSPByType(r.type, &dsp), ZEVO_OK);
        // Zero-filled, so the comparison below reads a terminated string even if getInfo writes
        // nothing.
        char name[64] = {};
        EXPECT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
        EXPECT_STREQ(name, r.name);
        // A public handle is the address of the engine's unit.
        DSPI* unit = DSPI::resolve(dsp);
        EXPECT_EQ(EffectsTest::readParameter(unit, 0).value, 5000.0f);
        EXPECT_EQ(EffectsTest::readParameter(unit, 0).text, "5000.00");
        // Zero lies below the resonance range of all three units; the call succeeds and the value
        // reads back as the minimum, 1. A NaN is treated differently: the call itself returns an
        // error.
        EXPECT_EQ(dsp->setParameterFloat(1, 0.0f), ZEVO_OK);
        EXPECT_EQ(EffectsTest::readParameter(unit, 1).value, 1.0f);
        EXPECT_EQ(EffectsTest::readParameter(unit, 1).text, "1.00");
        EXPECT_EQ(dsp->setParameterFloat(0, NAN), ZEVO_ERR_INVALID_FLOAT);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
    }
}

TEST_F(ResonantFilterTest, ITLowPassCoefficientsAndDegenerateCases)
{
    // Traced by hand: w = 0.6545, e = 2.3345, d = 0.9786 and b = 3.948, so g = 1 / 7.282 = 0.1373.
    // Then b0 = (4.669 + 3.948) * g = 1.1832 and b1 = -2.3345 * g = -0.3206.
    const DSPITLowPass::Coefficients c = DSPITLowPass::design(1.0f, 5000.0f, kRate);
    EXPECT_NEAR(c.a0, 0.1373, 1e-4);
    EXPECT_NEAR(c.b0, 1.1832, 1e-4);
    EXPECT_NEAR(c.b1, -0.3206, 1e-4);
    // noInput expects a0 to be exactly 0; silent is the expected answer of silent(). The rows at
    // resonance 1 with 5 and 20 Hz tell the two apart: no input is taken, yet the filter is not
    // reported silent. The plain formula would give a0 = 6.8e-6 at 20 Hz, so design has to replace
    // so small a weight with 0.
    struct Row
    {
        float resonance, cutoff;
        bool silent;
        bool noInput;
    };
    const Row rows[] = {
        { 1.0f, 1.0f, true, true },      { 64.0f, 1.0f, true, true },    { 127.0f, 1.0f, true, true },
        { 64.0f, 10.0f, true, true },    { 127.0f, 20.0f, true, true },  { 1.0f, 5.0f, false, true },
        { 1.0f, 20.0f, false, true },    { 127.0f, 30.0f, true, true },  { 127.0f, 55.0f, true, true },
        { 1.0f, 5000.0f, false, false }, { 127.0f, 1000.0f, false, false },
    };
    for (const Row& r : rows) {
        const DSPITLowPass::Coefficients k = DSPITLowPass::design(r.resonance, r.cutoff, kRate);
        EXPECT_EQ(k.silent(), r.silent) << r.resonance << " " << r.cutoff;
        EXPECT_EQ(k.a0 == 0.0f, r.noInput) << r.resonance << " " << r.cutoff;
        // Unit gain at direct current can be asked for only where input is taken; with a0 = 0 the
        // quotient would be 0, or 0 / 0 if the feedback weights added up to 1.
        if (!r.noInput) {
            EXPECT_NEAR(k.a0 / (1.0f - k.b0 - k.b1), 1.0f, 1e-3) << r.resonance << " " << r.cutoff;
        }
    }
}

TEST_F(ResonantFilterTest, ITLowPassGainFollowsItsDesign)
{
    struct Row
    {
        float resonance, cutoff;
        double hz;
    };
    const Row rows[] = { { 1.0f, 5000.0f, 100.0 },   { 1.0f, 5000.0f, 5000.0 },  { 1.0f, 5000.0f, 12000.0 },
                         { 64.0f, 2000.0f, 2000.0 }, { 64.0f, 2000.0f, 500.0 },  { 127.0f, 1000.0f, 1000.0 },
                         { 127.0f, 1000.0f, 4000.0 }, { 20.0f, 300.0f, 300.0 } };
    for (const Row& r : rows) {
        DSPI* unit = make(DSPITLowPass::getDescription(), r.cutoff, r.resonance);
        ASSERT_NE(unit, nullptr);
        const double expected = itGain(r.resonance, r.cutoff, r.hz);
        EXPECT_NEAR(dB(measuredGain(unit, r.hz)), dB(expected), 0.1) << r.resonance << " " << r.cutoff << " " << r.hz;
    }
    // DC passes unchanged.
    DSPI* unit = make(DSPITLowPass::getDescription(), 5000.0f, 1.0f);
    // A constant input tests the point that the sine rows can't reach. The last of 4096 frames is
    // compared, long after the step has settled at this cutoff.
    const std::vector<float> out = readBlocks(unit, std::vector<float>(4096, 0.25f), 1, 1024);
    EXPECT_NEAR(out.back(), 0.25f, 1e-4f);
}

TEST_F(ResonantFilterTest, ITLowPassAtLowCutoffsStaysSilentOnDirectCurrent)
{
    // At resonance 100 to 127 and 25 to 55 Hz the design is a double integrator: no input may reach it.
    for (float cutoff : { 25.0f, 30.0f, 40.0f, 55.0f }) {
        DSPI* unit = make(DSPITLowPass::getDescription(), cutoff, 127.0f);
        ASSERT_NE(unit, nullptr);
        // With b0 = 2 and b1 = -1 a constant 1 adds up to about a0 * n * n / 2. Even a0 = 1e-5
        // would reach some 11500 after these 48000 frames, so the loose bound of 2 still catches
        // input that leaks in.
        const std::vector<float> out = readBlocks(unit, std::vector<float>(kRate, 1.0f), 1, 1024);
        for (float v : out)
            ASSERT_LT(std::fabs(v), 2.0f) << cutoff;
    }
    // A history left from before a change to the degenerate filter is cleared with the silent block.
    DSPITLowPass* unit = (DSPITLowPass*)make(DSPITLowPass::getDescription(), 1000.0f, 1.0f);
    readBlocks(unit, sine(300.0, 2048), 1, 1024);
    // Without this the zeros checked at the end would prove nothing, since a history that was
    // empty from the start would pass too.
    ASSERT_NE(unit->mHistory[0][0], 0.0f);
    ASSERT_EQ(unit->setParameterFloat(0, 1.0f), ZEVO_OK);
    const std::vector<float> out = readBlocks(unit, sine(300.0, 1024), 1, 1024);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    // Both remembered values have to go; one left behind would sound again once the cutoff
    // returned to a working setting.
    EXPECT_EQ(unit->mHistory[0][0], 0.0f);
    EXPECT_EQ(unit->mHistory[0][1], 0.0f);
}

TEST_F(ResonantFilterTest, ResonantLowPassGainFollowsItsDesign)
{
    struct Row
    {
        float q, cutoff;
        double hz;
        double expectedDB; // NAN: from the prototype's response alone
    };
    // The figures at the cutoff are q * q / sqrt(2) in dB. The 20 Hz rows show that raising q
    // leaves the low end at 0 dB, and the last row puts the tone close to half the sample rate,
    // where the prewarping matters most.
    const Row rows[] = {
        { 1.0f, 1000.0f, 20.0, 0.0 },         { 5.0f, 1000.0f, 20.0, 0.0 },
        { 1.0f, 1000.0f, 1000.0, -3.01 },      { 2.0f, 1000.0f, 1000.0, 9.03 },
        { 5.0f, 1000.0f, 1000.0, 24.95 },      { 1.0f, 1000.0f, 4000.0, NAN },
        { 1.0f, 5000.0f, 2500.0, NAN },        { 3.0f, 8000.0f, 6000.0, NAN },
        { 1.0f, 22000.0f, 21000.0, NAN },
    };
    for (const Row& r : rows) {
        DSPI* unit = make(DSPLowPass::getDescription(), r.cutoff, r.q);
        ASSERT_NE(unit, nullptr);
        const double design = dB(resonantLowGain(r.q, r.cutoff, r.hz));
        // Checks the test's own reference against a figure worked out by hand before the unit is
        // held to it. A NAN in the row skips this step, leaving just the comparison of unit and
        // reference.
        if (!std::isnan(r.expectedDB)) {
            EXPECT_NEAR(design, r.expectedDB, 0.05) << r.q << " " << r.cutoff;
        }
        EXPECT_NEAR(dB(measuredGain(unit, r.hz)), design, 0.1) << r.q << " " << r.cutoff << " " << r.hz;
    }
}

TEST_F(ResonantFilterTest, ResonantHighPassGainFollowsItsDesign)
{
    struct Row
    {
        float q, cutoff;
        double hz;
        double expectedDB;
    };
    const Row rows[] = {
        { 10.0f, 1000.0f, 1000.0, 20.0 }, { 10.0f, 200.0f, 200.0, 20.0 }, { 1.0f, 1000.0f, 1000.0, 0.0 },
        { 1.0f, 1000.0f, 100.0, NAN },    { 1.0f, 1000.0f, 10000.0, NAN }, { 4.0f, 5000.0f, 2000.0, NAN },
    };
    for (const Row& r : rows) {
        DSPI* unit = make(DSPHighPass::getDescription(), r.cutoff, r.q);
        ASSERT_NE(unit, nullptr);
        const double design = dB(resonantHighGain(r.q, r.cutoff, r.hz));
        if (!std::isnan(r.expectedDB)) {
            EXPECT_NEAR(design, r.expectedDB, 0.1) << r.q << " " << r.cutoff;
        }
        EXPECT_NEAR(dB(measuredGain(unit, r.hz)), design, 0.1) << r.q << " " << r.cutoff << " " << r.hz;
    }
    // Direct current dies away.
    DSPI* unit = make(DSPHighPass::getDescription(), 100.0f, 1.0f);
    // One second at a 100 Hz cutoff is ample time for the step to decay, so what remains shows the
    // filter's zero at direct current.
    const std::vector<float> out = readBlocks(unit, std::vector<float>(kRate, 0.5f), 1, 1024);
    EXPECT_LT(std::fabs(out.back()), 1e-5f);
}

TEST_F(ResonantFilterTest, GlidesTakeTheirFrameCounts)
{
    struct Row
    {
        const DSPClassDescription* (*describe)();
        float fromCutoff, toCutoff, fromQ, toQ;
        unsigned int frames;
    };
    // A change of 9 in Q takes 9 frames in either direction. The cutoff counts depend on
    // direction: the full range takes 311 frames downwards and 315 upwards.
    const Row rows[] = {
        { DSPLowPass::getDescription, 22000.0f, 10.0f, 1.0f, 1.0f, 311 },
        { DSPLowPass::getDescription, 10.0f, 22000.0f, 1.0f, 1.0f, 315 },
        { DSPLowPass::getDescription, 5000.0f, 5000.0f, 1.0f, 10.0f, 9 },
        { DSPHighPass::getDescription, 5000.0f, 200.0f, 1.0f, 1.0f, 161 },
        { DSPHighPass::getDescription, 5000.0f, 5000.0f, 10.0f, 1.0f, 9 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.fromCutoff << " -> " << r.toCutoff << ", Q " << r.fromQ << " -> "
                                        << r.toQ);
        DSPI* unit = make(r.describe(), r.fromCutoff, r.fromQ);
        ASSERT_NE(unit, nullptr);
        // Lets the glide from the default settings to the starting values finish first; 2048
        // frames is well beyond the longest count in the table. Otherwise the measured glide would
        // start from the wrong place.
        readBlocks(unit, std::vector<float>(2048, 0.0f), 1, 1024);
        ASSERT_EQ(unit->setParameterFloat(0, r.toCutoff), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(1, r.toQ), ZEVO_OK);
        // Reads the gliding values, not their targets. The two classes are unrelated here, so the
        // getter in the row decides which cast is valid.
        auto current = [&](float* cutoff, float* q) {
            if (r.describe == DSPLowPass::getDescription) {
                *cutoff = ((DSPLowPass*)unit)->mCutoff;
                *q = ((DSPLowPass*)unit)->mResonance;
            } else {
                *cutoff = ((DSPHighPass*)unit)->mCutoff;
                *q = ((DSPHighPass*)unit)->mResonance;
            }
        };
        // Stops one frame short. Each row changes one setting and leaves the other at its target,
        // so both matching at this point would mean that the glide ended early. The single frame
        // that follows must land exactly on the target, not merely near it.
        readBlock(unit, std::vector<float>(r.frames - 1, 0.1f), 1);
        float cutoff = 0.0f, q = 0.0f;
        current(&cutoff, &q);
        EXPECT_FALSE(cutoff == r.toCutoff && q == r.toQ);
        readBlock(unit, std::vector<float>(1, 0.1f), 1);
        current(&cutoff, &q);
        EXPECT_EQ(cutoff, r.toCutoff);
        EXPECT_EQ(q, r.toQ);
    }
}

// The cutoff parameter ends at 22000 Hz, so the tests reach the top by writing the fields. Current
// value and target are set together; otherwise a glide would run and the block would still be
// filtered.
TEST_F(ResonantFilterTest, TopCutoffsBypassOrSilence)
{
    // At 48 kHz the top is 23990 Hz: 22000 Hz still filters.
    DSPLowPass* low = (DSPLowPass*)make(DSPLowPass::getDescription(), 22000.0f, 1.0f);
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->mMaxCutoff, 23990.0f);
    // The design's gain at 23000 Hz is about 0.06, so 0.5 separates a working filter from a plain
    // copy.
    EXPECT_LT(measuredGain(low, 23000.0), 0.5);
    // At or above the top the low-pass copies and the high-pass silences.
    low->mCutoff = low->mCutoffTarget = low->mMaxCutoff;
    const std::vector<float> in = sine(1000.0, 1024);
    EXPECT_EQ(readBlock(low, in, 1), in);
    DSPHighPass* high = (DSPHighPass*)make(DSPHighPass::getDescription(), 1000.0f, 1.0f);
    // Puts signal into the history, so that the zeros checked after the silent block show a real
    // clearing.
    readBlock(high, in, 1);
    high->mCutoff = high->mCutoffTarget = high->mMaxCutoff;
    for (float v : readBlock(high, in, 1))
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(high->mHistory[0][0], 0.0f);
    EXPECT_EQ(high->mHistory[0][2], 0.0f);
}

TEST_F(ResonantFilterTest, CutoffSweepDoesNotBlowUp)
{
    // 22000 -> 10 -> 22000 Hz at Q 1 over a 50 Hz tone: the glide alone moves the cutoff, and the history is
    // rescaled with the gain at every step.
    DSPI* unit = make(DSPLowPass::getDescription(), 22000.0f, 1.0f);
    ASSERT_NE(unit, nullptr);
    const std::vector<float> in = sine(50.0, kRate * 2);
    std::vector<float> out;
    // The two changes fall on block starts because 4096 and 48000 are both multiples of 64; with
    // another step the equality tests could miss them. The 96000 frames also divide evenly, so the
    // last slice stays inside the input.
    for (size_t at = 0; at < in.size(); at += 64) {
        if (at == 4096) {
            ASSERT_EQ(unit->setParameterFloat(0, 10.0f), ZEVO_OK);
        }
        if (at == (size_t)kRate) {
            ASSERT_EQ(unit->setParameterFloat(0, 22000.0f), ZEVO_OK);
        }
        const std::vector<float> block(in.begin() + (ptrdiff_t)at, in.begin() + (ptrdiff_t)(at + 64));
        const std::vector<float> o = readBlock(unit, block, 1);
        out.insert(out.end(), o.begin(), o.end());
    }
    // Covers the whole run, since an overshoot may come during either glide or while the filter
    // rings afterwards. The sine's amplitude of 0.5 is the second factor of the limit.
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // The poles left ringing after a fall of three decades in 311 frames overshoot (to about 1.8 times the
    // input); a history kept at the old gain would reach thousands of times the input.
    EXPECT_LT(peak, 2.0f * 0.5f);
}

TEST_F(ResonantFilterTest, EveryChannelHasItsOwnHistory)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        for (int channels : { 1, 2, 3, 5, 6, 8, 32 }) {
            DSPI* multi = make(kind.describe(), 1500.0f, 3.0f);
            ASSERT_NE(multi, nullptr);
            std::vector<float> in((size_t)channels * 3000);
            // Every channel carries its own tone, from 200 Hz on the first to 5563 Hz on the 32nd,
            // so a history shared or swapped between channels changes the output.
            for (size_t i = 0; i < 3000; i++)
                for (int c = 0; c < channels; c++)
                    in[i * (size_t)channels + (size_t)c] =
                        (float)(0.3 * std::sin(2.0 * kPi * (200.0 + 173.0 * c) * (double)i / kRate));
            const std::vector<float> out = readBlocks(multi, in, channels, 1024);
            // With 32 channels just 0, 7, 14, 21 and 28 are compared, which keeps the number of
            // mono runs down.
            for (int c = 0; c < channels; c += (channels > 8 ? 7 : 1)) {
                DSPI* mono = make(kind.describe(), 1500.0f, 3.0f);
                std::vector<float> single(3000);
                for (size_t i = 0; i < 3000; i++)
                    single[i] = in[i * (size_t)channels + (size_t)c];
                const std::vector<float> expected = readBlocks(mono, single, 1, 1024);
                // Exact equality: a channel has to go through the same arithmetic as a mono unit
                // with the same settings and block length.
                for (size_t i = 0; i < 3000; i++)
                    ASSERT_EQ(out[i * (size_t)channels + (size_t)c], expected[i]) << channels << " ch " << c;
            }
            releaseUnits();
        }
    }
}

TEST_F(ResonantFilterTest, ResetNonFiniteInputAndTail)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        DSPI* unit = make(kind.describe(), 800.0f, 4.0f);
        ASSERT_NE(unit, nullptr);
        readBlocks(unit, sine(800.0, 2048), 1, 1024);
        resetUnit(unit);
        // After a reset silence in is silence out, up to the denormal guard's trace.
        for (float v : readBlock(unit, std::vector<float>(1024, 0.0f), 1))
            ASSERT_LT(std::fabs(v), 1e-15f);
        for (float bad : { NAN, INFINITY, -INFINITY }) {
            // Read as two channels, these 2048 samples are a single block of 1024 frames, and
            // sample 700 is channel 0 of frame 350. The bad value thus sits in the middle of the
            // block.
            std::vector<float> in = sine(300.0, 2048);
            in[700] = bad;
            readBlocks(unit, in, 2, 1024);
            // Two further blocks must be finite throughout. The second must also carry signal, so
            // a unit that went silent for good after the bad value would fail.
            const std::vector<float> next = readBlocks(unit, sine(300.0, 4096), 2, 1024);
            for (float v : next)
                ASSERT_TRUE(std::isfinite(v)) << bad;
            EXPECT_GT(rms(next, 2048, 4096), 0.01) << bad;
        }
        // Idle inputs: one more block, then skipped.
        const ZEVO_DSP_DESCRIPTION* d = unit->mClass.mDescription;
        // The second argument tells whether the inputs are idle. The active call comes first
        // because the one extra idle block is granted after activity.
        EXPECT_EQ(d->shouldiprocess(&unit->mState, 0, 1024, 0, 1, 0), ZEVO_OK);
        EXPECT_EQ(d->shouldiprocess(&unit->mState, 1, 1024, 0, 1, 0), ZEVO_OK);
        EXPECT_NE(d->shouldiprocess(&unit->mState, 1, 1024, 0, 1, 0), ZEVO_OK);
        releaseUnits();
    }
}

TEST_F(ResonantFilterTest, NoSubnormalOutputAfterLongSilence)
{
    const unsigned int csr = _mm_getcsr();
    // Clears the flush-to-zero and denormals-are-zero bits, so the processor can't hide subnormal
    // results and the filter's own guard has to prevent them. The old setting is put back after
    // the loop because the register stays in force for the thread.
    _mm_setcsr(csr & ~0x8040u);
    for (const Kind& kind : kKinds) {
        DSPI* unit = make(kind.describe(), 40.0f, 8.0f);
        ASSERT_NE(unit, nullptr);
        // A single impulse followed by almost 20 seconds of silence gives a decaying response time
        // to reach the subnormal range.
        std::vector<float> in((size_t)kRate * 20, 0.0f);
        in[0] = 1.0f;
        const std::vector<float> out = readBlocks(unit, in, 1, 1024);
        size_t subnormal = 0;
        for (float v : out)
            subnormal += std::fpclassify(v) == FP_SUBNORMAL;
        EXPECT_EQ(subnormal, 0u) << kind.name;
    }
    _mm_setcsr(csr);
}

} // namespace
