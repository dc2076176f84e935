// The simple one-parameter low-pass and high-pass units: descriptions, frequency response against the
// filters' transfer functions, parameter limits, channel layouts, and state handling.
#include "effects_test_support.h"
#include "voice_rig.h"

#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_lowpass_simple.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Runs the two filter units through the fixture's helpers and checks their output against
// closed-form gains, mono reference runs or exact values. A test makes a unit from its class
// description, sets parameter 0, feeds it interleaved samples with runBlocks and inspects what
// comes back. Filter state carries over from one runBlocks call to the next on the same unit, so
// tests either rely on that history or call resetUnit between measurements. The gain tests take
// the coefficient from the unit's own static function, check it against the RC formula, then use
// it to predict the response.
const double kPi = 3.14159265358979323846;

/// Magnitude of one stage y = y + (x - y) * a at angular frequency w.
double onePoleLowGain(double a, double w)
{
    // The stage is the recursion y = b * y + a * x, so the gain is a / |1 - b * e^(-jw)|. At w = 0
    // the root becomes 1 - b = a and the gain is exactly 1.
    const double b = 1.0 - a;
    return a / std::sqrt(1.0 - 2.0 * b * std::cos(w) + b * b);
}

/// Magnitude of y[n] = a * (y[n-1] + x[n] - x[n-1]) at angular frequency w.
double onePoleHighGain(double a, double w)
{
    // This is |1 - e^(-jw)|, the zero the input difference puts at DC: it is 0 at w = 0 and 2 at
    // half the sample rate, where the whole gain becomes 2a / (1 + a).
    const double num = std::sqrt(2.0 - 2.0 * std::cos(w));
    const double den = std::sqrt(1.0 - 2.0 * a * std::cos(w) + a * a);
    return a * num / den;
}

// Builds a mono tone of amplitude 1 starting at phase zero. The phase comes from the index in
// double precision, so no error accumulates over long runs.
std::vector<float> sine(double hz, int rate, size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; i++)
        out[i] = (float)std::sin(2.0 * kPi * hz * (double)i / rate);
    return out;
}

class SimpleFilterTest : public EffectFixture
{
protected:
    /// Steady-state gain of a unit for a sine at `hz`: one second to settle, one second measured.
    double measureGain(DSPI* unit, double hz)
    {
        // The input has amplitude 1, so the amplitude found in the output is the gain itself.
        // Dropping the first `rate` samples removes the start-up transient, and the remaining
        // second holds a whole number of cycles for any integer frequency.
        const int rate = s->mSampleRate;
        std::vector<float> in = sine(hz, rate, (size_t)rate * 2);
        std::vector<float> out = runBlocks(unit, in, 1, 1024);
        std::vector<float> tail(out.begin() + rate, out.end());
        return EffectsTest::amplitudeAt(tail, 1, 0, hz, rate);
    }
};

// Pins the static metadata of both classes: type number, names, units, limits and the single float
// parameter. The same limits are tested in action by ParameterLimitsAndErrors.
TEST_F(SimpleFilterTest, DescriptionsNameTypeAndCutoffParameter)
{
    struct Case
    {
        const DSPClassDescription* (*get)();
        const char* name;
        int type;
        float defaultCutoff;
        const char* text;
    };
    const Case cases[] = {
        {DSPLowPassSimple::getDescription, "Zevo Lowpass Simple", 20, 5000.0f,
         "Lowpass cutoff frequency in hz.  1.0 to 22000.0.  Default = 5000.0"},
        {DSPHighPassSimple::getDescription, "Zevo Highpass Simple", 26, 1000.0f,
         "Highpass cutoff frequency in hz.  10.0 to 22000.0.  Default = 1000.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DSPClassDescription* first = c.get();
        const DSPClassDescription* again = c.get();
        // Repeated calls have to return the same object, not merely an equal one.
        ASSERT_EQ(first, again);
        EXPECT_EQ(first->mType, c.type);
        EXPECT_EQ(first->mObjectSize >= (int)sizeof(DSPI), true);
        ASSERT_NE(first->mDescription, nullptr);
        EXPECT_STREQ(first->mDescription->name, c.name);
        EXPECT_EQ(first->mDescription->numparameters, 1);
        EXPECT_EQ(first->mDescription->numinputbuffers, 1);
        EXPECT_EQ(first->mDescription->numoutputbuffers, 1);
        EXPECT_EQ(first->mDescription->release, nullptr);
        EXPECT_NE(first->mDescription->shouldiprocess, nullptr);
        const ZEVO_DSP_PARAMETER_DESC* p = first->mDescription->paramdesc[0];
        EXPECT_EQ(p->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
        EXPECT_STREQ(p->name, "Cutoff freq");
        EXPECT_STREQ(p->label, "hz");
        EXPECT_STREQ(p->description, c.text);
        EXPECT_EQ(p->floatdesc.min, 10.0f);
        EXPECT_EQ(p->floatdesc.max, 22000.0f);
        EXPECT_EQ(p->floatdesc.defaultval, c.defaultCutoff);
    }
}

// Creates the units by type number through the system instead of from a description, which also
// tests that both classes are registered under the numbers 20 and 26.
TEST_F(SimpleFilterTest, EngineCreatesBothTypesWithTheirDefaults)
{
    struct Case
    {
        int type;
        const char* name;
        float cutoff;
    };
    for (const Case& c : {Case{20, "Zevo Lowpass Simple", 5000.0f}, Case{26, "Zevo Highpass Simple", 1000.0f}}) {
        SCOPED_TRACE(c.name);
        DSP* dsp = nullptr;
        ASSERT_EQ(system->createDSPByType(c.type, &dsp), ZEVO_OK);
        char name[64] = {};
        ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
        EXPECT_STREQ(name, c.name);
        DSPI* unit = nullptr;
        // getType and the internal parameter calls are made on the DSPI, so the public DSP handle
        // is first resolved to it.
        ASSERT_EQ(DSPI::validate(dsp, &unit, nullptr), ZEVO_OK);
        int type = 0;
        ASSERT_EQ(unit->getType(&type), ZEVO_OK);
        EXPECT_EQ(type, c.type);
        float value = 0.0f;
        char text[32] = {};
        ASSERT_EQ(unit->getParameterFloat(0, &value, text, (int)sizeof(text)), ZEVO_OK);
        EXPECT_EQ(value, c.cutoff);
        // The value text carries two decimals, so the low-pass default of 5000 has to read
        // "5000.00".
        EXPECT_EQ(std::string(text), std::to_string((int)c.cutoff) + ".00");
        EXPECT_EQ(dsp->release(), ZEVO_OK);
    }
}

// Both stages share one coefficient, so the expected gain is the square of a single stage's. At a
// rate of 48000 a 1000 Hz cutoff gives a = 0.1158. One stage then passes about 0.087 of a 12000 Hz
// tone, and two pass about 0.0075, well under the final limit of 0.02.
TEST_F(SimpleFilterTest, LowPassFollowsItsTwoStageResponse)
{
    DSPI* unit = makeUnit(DSPLowPassSimple::getDescription());
    ASSERT_EQ(unit->setParameterFloat(0, 1000.0f), ZEVO_OK);
    const int rate = s->mSampleRate;
    const double a = DSPLowPassSimple::coefficient(1000.0f, rate);
    // Below fs/pi the coefficient is the RC one-pole one.
    const double dt = 1.0 / rate, rc = 1.0 / (2.0 * kPi * 1000.0);
    EXPECT_NEAR(a, dt / (rc + dt), 1e-6);
    for (double hz : {50.0, 500.0, 1000.0, 4000.0, 12000.0}) {
        SCOPED_TRACE(hz);
        const double g = onePoleLowGain(a, 2.0 * kPi * hz / rate);
        const double expected = g * g;
        // The fixed 0.002 keeps the tolerance usable where the expected gain is almost zero; the 1
        // % part takes over for tones that pass.
        EXPECT_NEAR(measureGain(unit, hz), expected, 0.002 + expected * 0.01);
        // Each tone has to start from cleared history. The cutoff is set only once, before the
        // loop, so the test also depends on a reset leaving it in place.
        resetUnit(unit);
    }
    // Passes low tones, attenuates high ones.
    EXPECT_GT(measureGain(unit, 50.0), 0.99);
    EXPECT_LT(measureGain(unit, 12000.0), 0.02);
}

// A single stage this time, so the gain is not squared. At a rate of 48000, a = 0.8843: a 50 Hz
// tone comes through at about 0.050 and a 12000 Hz tone at about 0.937, which is where the two
// closing limits of 0.06 and 0.9 get their margin.
TEST_F(SimpleFilterTest, HighPassFollowsItsFirstOrderResponse)
{
    DSPI* unit = makeUnit(DSPHighPassSimple::getDescription());
    ASSERT_EQ(unit->setParameterFloat(0, 1000.0f), ZEVO_OK);
    const int rate = s->mSampleRate;
    const double a = DSPHighPassSimple::coefficient(1000.0f, rate);
    const double dt = 1.0 / rate, rc = 1.0 / (2.0 * kPi * 1000.0);
    EXPECT_NEAR(a, rc / (rc + dt), 1e-6);
    for (double hz : {50.0, 500.0, 1000.0, 4000.0, 12000.0}) {
        SCOPED_TRACE(hz);
        const double expected = onePoleHighGain(a, 2.0 * kPi * hz / rate);
        EXPECT_NEAR(measureGain(unit, hz), expected, 0.002 + expected * 0.01);
        resetUnit(unit);
    }
    EXPECT_LT(measureGain(unit, 50.0), 0.06);
    EXPECT_GT(measureGain(unit, 12000.0), 0.9);
}

// Checks the coefficient functions directly, without a unit. In these cases the low and high
// values add up to 1, so a change to one function's branches has to be matched in the other.
TEST_F(SimpleFilterTest, CoefficientBranches)
{
    // This is rate / pi, where the RC formula hands over to the linear branch. There rc is half of
    // dt, so dt / (rc + dt) = 1 / 1.5 = 2/3. The linear part then climbs to 1 at 22000 Hz, which
    // puts its midpoint at 2/3 + 1/6.
    const float f1 = 48000.0f * 0.31830987f; // about 15278.9 Hz
    struct Case
    {
        float cutoff;
        float low;
        float high;
    };
    const Case cases[] = {
        {f1, 2.0f / 3.0f, 1.0f / 3.0f},
        // Linear branch half-way between f1 and 22000.
        {(f1 + 22000.0f) * 0.5f, 2.0f / 3.0f + 1.0f / 6.0f, 1.0f / 6.0f},
        {22000.0f, 1.0f, 0.0f},
        {30000.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutoff);
        EXPECT_NEAR(DSPLowPassSimple::coefficient(c.cutoff, 48000), c.low, 1e-4f);
        EXPECT_NEAR(DSPHighPassSimple::coefficient(c.cutoff, 48000), c.high, 1e-4f);
    }
    // Above about 69115 Hz output rate the linear branch never applies below 22000 Hz.
    const float dt = 1.0f / 96000.0f, rc = 1.0f / (20000.0f * 6.2831855f);
    // At 96000 the handover point would be about 30558 Hz, so 20000 Hz still follows the RC
    // formula and gives about 0.567 for the low-pass and 0.433 for the high-pass.
    EXPECT_NEAR(DSPLowPassSimple::coefficient(20000.0f, 96000), dt / (rc + dt), 1e-6f);
    EXPECT_NEAR(DSPHighPassSimple::coefficient(20000.0f, 96000), rc / (rc + dt), 1e-6f);
}

// Covers the end of the cutoff range, where the low-pass coefficient is 1 and the high-pass
// coefficient is 0. The results are compared exactly: the high-pass must give true zeros and the
// low-pass must return its input unchanged.
TEST_F(SimpleFilterTest, CutoffOfTheTopPassesOrSilences)
{
    std::vector<float> in = sine(440.0, s->mSampleRate, 2048);
    // Give the high-pass some history first: the silencing path must clear it.
    DSPHighPassSimple* hp = (DSPHighPassSimple*)makeUnit(DSPHighPassSimple::getDescription());
    runBlocks(hp, in, 1, 512);
    ASSERT_EQ(hp->setParameterFloat(0, 22000.0f), ZEVO_OK);
    std::vector<float> silent = runBlocks(hp, in, 1, 512);
    for (float v : silent)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(hp->mHistory[0][0], 0.0f);
    EXPECT_EQ(hp->mHistory[0][1], 0.0f);

    DSPI* lp = makeUnit(DSPLowPassSimple::getDescription());
    // 25000 is above the parameter's maximum, so the unit takes it as 22000, which is enough to
    // reach the pass-through case.
    ASSERT_EQ(lp->setParameterFloat(0, 25000.0f), ZEVO_OK);
    EXPECT_EQ(runBlocks(lp, in, 1, 512), in);
}

// Separates two kinds of bad input: finite values out of range are accepted and clamped, while
// NaN, infinity and unknown parameter indices are refused with an error.
TEST_F(SimpleFilterTest, ParameterLimitsAndErrors)
{
    for (const DSPClassDescription* cls : {DSPLowPassSimple::getDescription(), DSPHighPassSimple::getDescription()}) {
        SCOPED_TRACE(cls->mDescription->name);
        DSPI* unit = makeUnit(cls);
        struct Case
        {
            float set;
            float read;
        };
        // 440 has to stay the last case, because the checks after the refused calls expect to read
        // that value back.
        for (const Case& c : {Case{5.0f, 10.0f}, Case{-100.0f, 10.0f}, Case{99999.0f, 22000.0f}, Case{440.0f, 440.0f}}) {
            ASSERT_EQ(unit->setParameterFloat(0, c.set), ZEVO_OK);
            float value = 0.0f;
            char text[32] = {};
            ASSERT_EQ(unit->getParameterFloat(0, &value, text, (int)sizeof(text)), ZEVO_OK);
            EXPECT_EQ(value, c.read);
        }
        EXPECT_EQ(unit->setParameterFloat(0, NAN), ZEVO_ERR_INVALID_FLOAT);
        EXPECT_EQ(unit->setParameterFloat(0, INFINITY), ZEVO_ERR_INVALID_FLOAT);
        EXPECT_EQ(unit->setParameterFloat(1, 100.0f), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(unit->setParameterFloat(-1, 100.0f), ZEVO_ERR_INVALID_PARAM);
        float value = 0.0f;
        char text[32] = {};
        ASSERT_EQ(unit->getParameterFloat(0, &value, text, (int)sizeof(text)), ZEVO_OK);
        EXPECT_EQ(value, 440.0f); // refused values left the target alone
        EXPECT_STREQ(text, "440.00");
    }
}

// Setting the parameter stores only a target, while mCutoff and mAlpha describe the filter now
// running. The two meet when a block with input is processed, so the coefficient does not change
// between blocks.
TEST_F(SimpleFilterTest, NewCutoffAppliesAtTheNextBlockWithInput)
{
    DSPLowPassSimple* unit = (DSPLowPassSimple*)makeUnit(DSPLowPassSimple::getDescription());
    EXPECT_EQ(unit->mCutoff, 5000.0f);
    ASSERT_EQ(unit->setParameterFloat(0, 800.0f), ZEVO_OK);
    EXPECT_EQ(unit->mCutoff, 5000.0f);
    float out[16];
    // A block without input changes nothing, not even the current cutoff.
    ASSERT_EQ(unit->readInternal(nullptr, out, 16, 1), ZEVO_OK);
    EXPECT_EQ(unit->mCutoff, 5000.0f);
    std::vector<float> in(16, 0.5f);
    runBlocks(unit, in, 1, 16);
    EXPECT_EQ(unit->mCutoff, 800.0f);
    EXPECT_EQ(unit->mAlpha, DSPLowPassSimple::coefficient(800.0f, s->mSampleRate));
}

// Feeds a constant level for half a second. The low-pass must climb to it and the high-pass must
// let the initial jump through and then decay to zero.
TEST_F(SimpleFilterTest, DirectCurrent)
{
    std::vector<float> dc((size_t)s->mSampleRate / 2, 0.8f);
    DSPI* lp = makeUnit(DSPLowPassSimple::getDescription());
    ASSERT_EQ(lp->setParameterFloat(0, 200.0f), ZEVO_OK);
    std::vector<float> low = runBlocks(lp, dc, 1, 1024);
    // At a rate of 48000 the 200 Hz coefficient is about 0.0255, so after eleven samples two
    // stages have reached only about 0.029 of the 0.8 input.
    EXPECT_LT(low[10], 0.1f); // starts from silence
    EXPECT_NEAR(low.back(), 0.8f, 1e-4f);

    DSPI* hp = makeUnit(DSPHighPassSimple::getDescription());
    ASSERT_EQ(hp->setParameterFloat(0, 200.0f), ZEVO_OK);
    std::vector<float> high = runBlocks(hp, dc, 1, 1024);
    // The first high-pass output is a * 0.8, about 0.78 at a rate of 48000, because the remembered
    // input and output both start at zero.
    EXPECT_GT(high[0], 0.7f);
    EXPECT_NEAR(high.back(), 0.0f, 1e-4f);
}

TEST_F(SimpleFilterTest, EveryChannelLayoutFiltersEachChannelOnItsOwn)
{
    // Channel c carries its own tone; each output channel must equal that tone through a mono unit.
    const int rate = s->mSampleRate;
    // 3000 is not a multiple of the 700-frame block: four blocks leave 200 frames over, so the run
    // does not consist of equal blocks only.
    const size_t frames = 3000;
    for (const DSPClassDescription* cls : {DSPLowPassSimple::getDescription(), DSPHighPassSimple::getDescription()}) {
        // The tones are 700 Hz apart, so samples leaking from or swapped with another channel show
        // up as a mismatch. With 32 channels the highest is 100 + 700 * 31 = 21800 Hz.
        for (int channels : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 32}) {
            SCOPED_TRACE(std::string(cls->mDescription->name) + " x" + std::to_string(channels));
            std::vector<float> interleaved(frames * (size_t)channels);
            std::vector<std::vector<float>> expected;
            for (int c = 0; c < channels; c++) {
                std::vector<float> tone = sine(100.0 + 700.0 * c, rate, frames);
                for (size_t i = 0; i < frames; i++)
                    interleaved[i * (size_t)channels + (size_t)c] = tone[i];
                DSPI* mono = makeUnit(cls);
                ASSERT_EQ(mono->setParameterFloat(0, 3000.0f), ZEVO_OK);
                expected.push_back(runBlocks(mono, tone, 1, 700));
            }
            DSPI* unit = makeUnit(cls);
            ASSERT_EQ(unit->setParameterFloat(0, 3000.0f), ZEVO_OK);
            std::vector<float> out = runBlocks(unit, interleaved, channels, 700);
            for (int c = 0; c < channels; c++)
                for (size_t i = 0; i < frames; i++)
                    ASSERT_NEAR(out[i * (size_t)channels + (size_t)c], expected[(size_t)c][i], 1e-5f)
                        << "channel " << c << " frame " << i;
            // A round makes one mono unit per channel plus the one under test, 33 units for 32
            // channels, so they are released before the next layout.
            releaseUnits();
        }
    }
}

// First proves that history is audible without a reset, then repeats the loud block and resets.
// Without the first half, a unit that kept no history at all would pass.
TEST_F(SimpleFilterTest, ResetClearsTheHistory)
{
    for (const DSPClassDescription* cls : {DSPLowPassSimple::getDescription(), DSPHighPassSimple::getDescription()}) {
        SCOPED_TRACE(cls->mDescription->name);
        DSPI* unit = makeUnit(cls);
        ASSERT_EQ(unit->setParameterFloat(0, 100.0f), ZEVO_OK);
        std::vector<float> loud(256, 1.0f);
        // Low-pass: ends high and slowly rising. High-pass: its last input must be remembered.
        runBlocks(unit, loud, 2, 128);
        std::vector<float> quiet(256, 0.0f);
        std::vector<float> withHistory = runBlocks(unit, quiet, 2, 128);
        // The sign differs between the units, hence the absolute value: the low-pass is still
        // decaying from above zero, while the high-pass swings negative as its input falls from 1
        // to 0.
        EXPECT_GT(std::fabs(withHistory[0]), 0.01f);

        runBlocks(unit, loud, 2, 128);
        resetUnit(unit);
        std::vector<float> cleared = runBlocks(unit, quiet, 2, 128);
        // Compared with a tiny bound instead of zero, because the denormal guard may leave a trace
        // in the output even on silence.
        for (float v : cleared)
            ASSERT_LT(std::fabs(v), 1e-18f);
    }
}

} // namespace

namespace {

// Sends only process queries, so no audio is filtered; the answers alone tell whether the unit
// wants to run. ZEVO_OK means run and ZEVO_ERR_DSP_NOTFOUND means skip.
TEST_F(SimpleFilterTest, SilentInputsRunOneBlockOfTailThenSkip)
{
    for (const DSPClassDescription* cls : {DSPLowPassSimple::getDescription(), DSPHighPassSimple::getDescription()}) {
        SCOPED_TRACE(cls->mDescription->name);
        DSPI* unit = makeUnit(cls);
        const unsigned int block = s->mDSPBlockSize;
        // Quarter blocks show that the tail is counted in samples, not in calls: 4 * (block / 4)
        // uses up one mixer block.
        const unsigned int step = block / 4;
        int channels = 1, outChannels = 1;
        unsigned int mask = 0, outMask = 0;
        std::vector<float> samples(step, 0.0f), out(step);
        float* in = samples.data();
        float* outBuffer = out.data();
        ZEVO_DSP_BUFFER_ARRAY inArray = {1, &channels, &mask, &in, 0};
        ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outChannels, &outMask, &outBuffer, 0};
        auto query = [&](bool idle) {
            return unit->mProcess(&unit->mState, step, &inArray, &outArray, idle ? 1 : 0, ZEVO_DSP_PROCESS_QUERY);
        };
        EXPECT_EQ(query(false), ZEVO_OK);
        // One mixer block of tail: four quarter blocks still run, the fifth is skipped.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(query(true), ZEVO_OK) << i;
        EXPECT_EQ(query(true), ZEVO_ERR_DSP_NOTFOUND);
        // Input again: the tail starts over.
        EXPECT_EQ(query(false), ZEVO_OK);
        EXPECT_EQ(query(true), ZEVO_OK);
    }
}

} // namespace

namespace {

// One row per filter, so that the tests below run the same steps on both. Only the non-finite
// input test reads `cutoff`; the others keep the default or set their own.
struct FilterKind
{
    const char* name;
    const DSPClassDescription* (*describe)();
    float cutoff;
};

const FilterKind kKinds[] = { { "low-pass", DSPLowPassSimple::getDescription, 500.0f },
                              { "high-pass", DSPHighPassSimple::getDescription, 500.0f } };

TEST_F(SimpleFilterTest, EachUnitKeepsItsOwnDenormalGuard)
{
    // On silence the output is the guard's trace alone, so another unit's blocks in between must not change it.
    for (const FilterKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        DSPI* alone = makeUnit(kind.describe());
        DSPI* watched = makeUnit(kind.describe());
        DSPI* other = makeUnit(kind.describe());
        ASSERT_TRUE(alone && watched && other);
        const std::vector<float> silence(1024 * 2, 0.0f);
        // The in-between unit runs 333 frames, a length unlike the watched unit's 1024, so guard
        // state shared between units would be left at a different point and change the comparison.
        const std::vector<float> odd(333 * 2, 0.0f);
        std::vector<float> expected, heard;
        for (int block = 0; block < 4; block++) {
            const std::vector<float> a = runBlocks(alone, silence, 2, 1024);
            expected.insert(expected.end(), a.begin(), a.end());
            runBlocks(other, odd, 2, 333);
            const std::vector<float> b = runBlocks(watched, silence, 2, 1024);
            heard.insert(heard.end(), b.begin(), b.end());
        }
        // Two all-zero outputs would also compare equal, so at least one nonzero sample is
        // required to show that the guard was really present.
        bool anyGuard = false;
        for (size_t i = 0; i < heard.size(); i++) {
            ASSERT_EQ(heard[i], expected[i]) << i;
            anyGuard |= heard[i] != 0.0f;
        }
        EXPECT_TRUE(anyGuard);
        releaseUnits();
    }
}

// The filters are recursive, so a NaN kept in the history would spoil all later output. The block
// holding the bad sample is not checked; the following one must be finite.
TEST_F(SimpleFilterTest, NonFiniteInputIsForgottenAtTheBlockEnd)
{
    for (const FilterKind& kind : kKinds) {
        for (float bad : { NAN, INFINITY, -INFINITY }) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << bad);
            DSPI* unit = makeUnit(kind.describe());
            ASSERT_NE(unit, nullptr);
            ASSERT_EQ(unit->setParameterFloat(0, kind.cutoff), ZEVO_OK);
            std::vector<float> in = sine(200.0, 48000, 1024 * 2);
            // With two interleaved channels, index 301 is frame 150 of the second channel, well
            // inside the block.
            in[301] = bad;
            runBlocks(unit, in, 2, 1024);
            const std::vector<float> next = runBlocks(unit, sine(200.0, 48000, 1024 * 2), 2, 1024);
            for (float v : next)
                ASSERT_TRUE(std::isfinite(v));
            // Finite output alone would also be met by a unit gone silent, so the next block must
            // carry real signal as well.
            double energy = 0.0;
            for (float v : next)
                energy += (double)v * v;
            EXPECT_GT(energy, 1.0);
        }
        releaseUnits();
    }
}

// Follows an impulse through 20 seconds of silence. With a 20 Hz cutoff at 48000 the tail shrinks
// by about 0.26 % per sample, so without a guard it would sink into the subnormal range within the
// first second.
TEST_F(SimpleFilterTest, NoSubnormalOutputAfterLongSilence)
{
    const unsigned int csr = _mm_getcsr();
    // Clears the flush-to-zero (0x8000) and denormals-are-zero (0x0040) bits of the SSE control
    // register. With them set the processor would hide subnormals itself and the test would prove
    // nothing about the filters.
    _mm_setcsr(csr & ~0x8040u);
    for (const FilterKind& kind : kKinds) {
        DSPI* unit = makeUnit(kind.describe());
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->setParameterFloat(0, 20.0f), ZEVO_OK);
        std::vector<float> in(48000 * 20, 0.0f);
        in[0] = 1.0f;
        const std::vector<float> out = runBlocks(unit, in, 1, 1024);
        size_t subnormal = 0;
        for (float v : out)
            subnormal += std::fpclassify(v) == FP_SUBNORMAL;
        EXPECT_EQ(subnormal, 0u) << kind.name;
    }
    // The control register belongs to the whole thread, so the saved value is put back for the
    // tests that follow.
    _mm_setcsr(csr);
}

} // namespace
