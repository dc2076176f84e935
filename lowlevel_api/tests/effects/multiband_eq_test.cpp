// The multiband equaliser: its design, response and unwrap functions (as the tool calls them, without an
// engine), its plug-in description, and the unit heard through its process callback: each filter type's gain
// measured from the output against the response function, band glides, channel changes and idle answers.
#include "effects_test_support.h"
#include "effects_signals.h"

#include "zevo_dsp_multiband_eq.h"

#include <cmath>
#include <cstring>

using namespace Zevo;
using EffectsTest::EffectFixture;
using EffectsTest::dB;
using EffectsTest::rms;
using EffectsTest::sine;

namespace {

// The coefficients are designed for this rate, so the fixture's SetUp insists that the engine runs
// at it too.
constexpr int kRate = 48000;

// Magnitude is in decibels and phase in degrees.
struct Response
{
    float magnitude, phase;
};

// Designs one filter and evaluates it at a single frequency, passing the address of `at` as an
// array of one. The sound tests further down use it as their reference, so a design and its audio
// are compared through the same coefficients.
Response responseAt(int type, float frequency, float q, float gain, float at)
{
    MultibandEqCoefficients c;
    multibandEqDesignFilter(type, frequency, kRate, q, gain, &c);
    Response r{ 0.0f, 0.0f };
    multibandEqFrequencyResponse(type, &c, kRate, 1, &at, &r.magnitude, &r.phase);
    return r;
}

TEST(MultibandEqDesignTest, DisabledAndUnknownTypesPassThrough)
{
    // The valid filter types run from 0 to 12, so 13 is the first past the end; the others probe a
    // negative and a far too large value.
    for (int type : { 0, 13, -1, 1000 }) {
        // The fill of 7 makes sure that all five coefficients are written, even for a type the
        // design does not know. The result, b0 = 1 and the rest 0, hands the input through
        // unchanged.
        MultibandEqCoefficients c{ 7.0f, 7.0f, 7.0f, 7.0f, 7.0f };
        multibandEqDesignFilter(type, 1000.0f, kRate, 1.0f, 6.0f, &c);
        EXPECT_EQ(c.b0, 1.0f) << type;
        EXPECT_EQ(c.b1, 0.0f) << type;
        EXPECT_EQ(c.b2, 0.0f) << type;
        EXPECT_EQ(c.a1, 0.0f) << type;
        EXPECT_EQ(c.a2, 0.0f) << type;
        const Response r = responseAt(type, 1000.0f, 1.0f, 6.0f, 3000.0f);
        EXPECT_EQ(r.magnitude, 0.0f);
        EXPECT_EQ(r.phase, 0.0f);
    }
    // A peaking filter without gain has matching numerator and denominator, so it must be flat
    // even at its centre.
    const Response flat = responseAt(MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 0.0f, 1000.0f);
    EXPECT_NEAR(flat.magnitude, 0.0f, 1e-4f);
}

TEST(MultibandEqDesignTest, ResponsesAtKnownPoints)
{
    struct Row
    {
        int type;
        float frequency, q, gain, at;
        float magnitude, phase, tolerance;
    };
    // At the corner a 12 dB low-pass has the gain of its Q: 20 * log10(0.707) = -3.01 dB. The
    // steeper types keep that figure for the whole cascade, where two equal sections of Q 0.707
    // would give -6.02 dB, while the phase grows by -90 degrees for every 12 dB of slope. NAN
    // marks a phase that is not compared.
    const Row rows[] = {
        { MULTIBAND_EQ_LOWPASS_48DB, 1000.0f, 0.707f, 0.0f, 1000.0f, -3.01f, -360.0f, 0.05f },
        { MULTIBAND_EQ_LOWPASS_12DB, 1000.0f, 0.707f, 0.0f, 1000.0f, -3.01f, -90.0f, 0.05f },
        { MULTIBAND_EQ_LOWPASS_24DB, 1000.0f, 0.707f, 0.0f, 1000.0f, -3.01f, -180.0f, 0.05f },
        { MULTIBAND_EQ_HIGHPASS_12DB, 1000.0f, 0.707f, 0.0f, 1000.0f, -3.01f, 90.0f, 0.05f },
        { MULTIBAND_EQ_PEAKING, 2000.0f, 1.0f, 12.0f, 2000.0f, 12.0f, 0.0f, 0.05f },
        { MULTIBAND_EQ_LOWSHELF, 300.0f, 1.0f, -12.0f, 20.0f, -12.0f, NAN, 0.2f },
        { MULTIBAND_EQ_HIGHSHELF, 3000.0f, 1.0f, 9.0f, 20000.0f, 9.0f, NAN, 0.3f },
        { MULTIBAND_EQ_BANDPASS, 5000.0f, 2.0f, 0.0f, 5000.0f, 0.0f, 0.0f, 0.05f },
        { MULTIBAND_EQ_ALLPASS, 5000.0f, 2.0f, 0.0f, 1234.0f, 0.0f, NAN, 0.01f },
        { MULTIBAND_EQ_NOTCH, 5000.0f, 2.0f, 0.0f, 1000.0f, -0.08f, NAN, 0.1f },
    };
    for (const Row& r : rows) {
        const Response got = responseAt(r.type, r.frequency, r.q, r.gain, r.at);
        EXPECT_NEAR(got.magnitude, r.magnitude, r.tolerance) << r.type << " at " << r.at;
        // A comparison with NaN fails whatever the tolerance, so rows without an expected phase
        // have to skip it.
        if (!std::isnan(r.phase)) {
            EXPECT_NEAR(got.phase, r.phase, 0.5f) << r.type << " at " << r.at;
        }
    }
    // At and past the Nyquist frequency the response is taken at 0.9999 of it; a design frequency of 0 designs
    // at 0.001 of it.
    EXPECT_EQ(responseAt(MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 6.0f, 24000.0f).magnitude,
              responseAt(MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 6.0f, 40000.0f).magnitude);
    // The Nyquist frequency is 24000 Hz and 0.001 of it is 24 Hz, so both designs must agree to
    // the last bit.
    MultibandEqCoefficients zero, low;
    multibandEqDesignFilter(MULTIBAND_EQ_LOWPASS_12DB, 0.0f, kRate, 1.0f, 0.0f, &zero);
    multibandEqDesignFilter(MULTIBAND_EQ_LOWPASS_12DB, 24.0f, kRate, 1.0f, 0.0f, &low);
    EXPECT_EQ(memcmp(&zero, &low, sizeof(zero)), 0);
}

TEST(MultibandEqDesignTest, PhaseCurvesUnwrapExceptTheNotch)
{
    std::vector<float> frequencies;
    // 201 points spaced evenly on a logarithmic scale, from 20 Hz to 20 * 1100 = 22000 Hz, each
    // about 3.6 percent above the one before.
    for (int i = 0; i <= 200; i++)
        frequencies.push_back(20.0f * std::pow(1100.0f, (float)i / 200.0f));
    std::vector<float> magnitudes(frequencies.size()), phases(frequencies.size());
    MultibandEqCoefficients c;
    multibandEqDesignFilter(MULTIBAND_EQ_LOWPASS_48DB, 1000.0f, kRate, 0.707f, 0.0f, &c);
    multibandEqFrequencyResponse(MULTIBAND_EQ_LOWPASS_48DB, &c, kRate, (int)frequencies.size(), frequencies.data(),
                                 magnitudes.data(), phases.data());
    // A low-pass phase falls steadily, so a wrap left in the curve would show as a jump upwards;
    // the small allowance is for rounding.
    for (size_t i = 1; i < phases.size(); i++)
        ASSERT_LE(phases[i], phases[i - 1] + 1e-3f) << i;
    // A 48 dB slope is of eighth order, and each order turns the phase by 90 degrees in the end: 8
    // * 90 = 720.
    EXPECT_NEAR(phases.back(), -720.0f, 10.0f);
    EXPECT_LT(magnitudes.back(), -150.0f);

    multibandEqDesignFilter(MULTIBAND_EQ_NOTCH, 1000.0f, kRate, 1.0f, 0.0f, &c);
    multibandEqFrequencyResponse(MULTIBAND_EQ_NOTCH, &c, kRate, (int)frequencies.size(), frequencies.data(),
                                 magnitudes.data(), phases.data());
    // The phase of a notch flips by 180 degrees at its centre, and that step must stay in the
    // curve. The points on either side do not sit exactly at the centre, so the step seen is a
    // little smaller, hence the limit of 170.
    float jump = 0.0f;
    for (size_t i = 1; i < phases.size(); i++)
        jump = std::max(jump, std::fabs(phases[i] - phases[i - 1]));
    EXPECT_GT(jump, 170.0f);

    struct Row
    {
        std::vector<float> in, out;
        float range;
    };
    // A step of more than half the range moves the rest of the curve by one range. From 170 to
    // -170 is -340, so 360 is added and -160 becomes 200 as well. The shifts add up: in the 1440
    // row, steps of -700 stay, but each rise of 1400 takes off another 1440, so the last 700 ends
    // at 700 - 2880 = -2180.
    const Row rows[] = {
        { { 170.0f, -170.0f, -160.0f }, { 170.0f, 190.0f, 200.0f }, 360.0f },
        { { -170.0f, 170.0f, 160.0f }, { -170.0f, -190.0f, -200.0f }, 360.0f },
        { { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f }, { 10.0f, 20.0f, 30.0f, 40.0f, 50.0f }, 360.0f },
        { { 0.0f, -700.0f, 700.0f, 0.0f, -700.0f, 700.0f }, { 0.0f, -700.0f, -740.0f, -1440.0f, -2140.0f, -2180.0f },
          1440.0f },
        { { 5.0f }, { 5.0f }, 360.0f },
    };
    for (const Row& r : rows) {
        // Unwrapping works in place, so a copy leaves the table row intact. The exact comparison
        // afterwards holds because whole numbers of this size are exact in float.
        std::vector<float> v = r.in;
        multibandEqUnwrapPhase((int)v.size(), v.data(), r.range);
        EXPECT_EQ(v, r.out);
    }
}

TEST(MultibandEqDesignTest, NonFiniteMagnitudesStayOnTheGraph)
{
    struct Row
    {
        MultibandEqCoefficients c;
        float magnitude;
    };
    // NaN and a zero response, whose logarithm is minus infinity, both land on the lower limit of
    // -80 dB, and infinity lands on the upper one of 80 dB. The phase has no fixed value here but
    // must be finite.
    const Row rows[] = { { { NAN, 0.0f, 0.0f, 0.0f, 0.0f }, -80.0f },
                         { { INFINITY, 0.0f, 0.0f, 0.0f, 0.0f }, 80.0f },
                         { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, -80.0f } };
    for (const Row& r : rows) {
        const float at = 1000.0f;
        float magnitude = 1.0f, phase = 1.0f;
        multibandEqFrequencyResponse(MULTIBAND_EQ_PEAKING, &r.c, kRate, 1, &at, &magnitude, &phase);
        EXPECT_EQ(magnitude, r.magnitude);
        EXPECT_TRUE(std::isfinite(phase));
    }
}

// Creates one equaliser per test and keeps two views of it: the public handle for parameters and
// release, and the internal unit whose process callback the tests drive directly.
class MultibandEqTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // A failed assertion in SetUp skips the test body, so no test compares audio at one rate
        // with a response designed for another.
        ASSERT_EQ(s->mSampleRate, kRate);
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_MULTIBAND_EQ, &dsp), ZEVO_OK);
        unit = DSPI::resolve(dsp);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, and then the handle may still be null.
        if (dsp) {
            EXPECT_EQ(dsp->release(), ZEVO_OK);
        }
        EffectFixture::TearDown();
    }

    // Each band owns four parameters in a row: type, frequency, Q and gain, starting at band * 4.
    // The gain of band 2, for example, is parameter 11.
    void setBand(int band, int type, float frequency, float q, float gain)
    {
        ASSERT_EQ(dsp->setParameterInt(band * 4, type), ZEVO_OK);
        ASSERT_EQ(dsp->setParameterFloat(band * 4 + 1, frequency), ZEVO_OK);
        ASSERT_EQ(dsp->setParameterFloat(band * 4 + 2, q), ZEVO_OK);
        ASSERT_EQ(dsp->setParameterFloat(band * 4 + 3, gain), ZEVO_OK);
    }

    // Gain of the unit at one frequency: a second of mono sine goes through in blocks of 1024 and
    // the levels of output and input are compared. Resetting first keeps earlier measurements out,
    // and the ratio uses the last half second, when the filter's onset has died away.
    double measuredDB(double hz)
    {
        resetUnit(unit);
        const std::vector<float> in = sine(hz, kRate, 0.25);
        const std::vector<float> out = runBlocks(unit, in, 1, 1024);
        return 20.0 * std::log10(rms(out, kRate / 2, kRate) / rms(in, kRate / 2, kRate));
    }

    // Asks the process callback whether it wants to run, without having it process audio. The
    // sample pointer is null, so the answer has to come from the idle flag and the band settings.
    ZEVO_RESULT query(int inputsIdle)
    {
        int channels = 2;
        unsigned int mask = 0;
        float* buffer = nullptr;
        ZEVO_DSP_BUFFER_ARRAY in = { 1, &channels, &mask, &buffer, 0 };
        ZEVO_DSP_BUFFER_ARRAY out = in;
        return unit->mProcess(&unit->mState, 1024, &in, &out, inputsIdle, ZEVO_DSP_PROCESS_QUERY);
    }

    DSP* dsp = nullptr;
    // Resolved from the handle above and valid only as long as that is; it is not released
    // separately.
    DSPI* unit = nullptr;
};

TEST_F(MultibandEqTest, DescriptionAndParameterRecords)
{
    const ZEVO_DSP_DESCRIPTION* d = multibandEqGetDescription();
    // Repeated calls must return the same description object, not a new copy.
    EXPECT_EQ(d, multibandEqGetDescription());
    EXPECT_STREQ(d->name, "Zevo Multiband Equalizer");
    EXPECT_EQ(d->version, 0x10000u);
    EXPECT_EQ(d->sdkversion, 110u);
    EXPECT_EQ(d->numparameters, 20);
    // The unit works through the process callback alone: that one also answers the query, so the
    // read and shouldiprocess entries stay null.
    EXPECT_NE(d->process, nullptr);
    EXPECT_EQ(d->read, nullptr);
    EXPECT_EQ(d->shouldiprocess, nullptr);
    EXPECT_EQ(unit->mClass.mType, 36);
    const char* const filterNames[] = { "Disabled",       "Low-pass 12dB", "Low-pass 24dB", "Low-pass 48dB",
                                        "High-pass 12dB", "High-pass 24dB", "High-pass 48dB", "Low-shelf",
                                        "High-shelf",     "Peaking",        "Band-pass",      "Notch",
                                        "All-pass" };
    // Five bands of four parameters make the twenty records. The letter follows the band, so
    // record 9 is band 2, first float, named "C) Frequency".
    for (int b = 0; b < 5; b++) {
        const char letter = (char)('A' + b);
        const std::string prefix = std::string(1, letter) + ") ";
        const ZEVO_DSP_PARAMETER_DESC* filter = d->paramdesc[b * 4];
        EXPECT_EQ(filter->type, ZEVO_DSP_PARAMETER_TYPE_INT);
        EXPECT_EQ(std::string(filter->name), prefix + "Filter");
        EXPECT_STREQ(filter->description, "Type of filter, affects how all other parameters are interpreted");
        EXPECT_EQ(filter->intdesc.min, 0);
        EXPECT_EQ(filter->intdesc.max, 12);
        // Band A starts as a 12 dB low-pass and the other four start disabled.
        EXPECT_EQ(filter->intdesc.defaultval, b == 0 ? 1 : 0);
        EXPECT_EQ(filter->intdesc.goestoinf, 0);
        for (int v = 0; v <= 12; v++)
            EXPECT_STREQ(filter->intdesc.valuenames[v], filterNames[v]);
        struct FloatRow
        {
            const char* name;
            const char* label;
            float minimum, maximum, defaultValue;
            const char* text;
        };
        const FloatRow rows[] = {
            { "Frequency", "Hz", 20.0f, 22000.0f, 8000.0f, "Significant frequency for the filter type" },
            { "Q", "", 0.1f, 10.0f, 0.707f, "Quality factor" },
            { "Gain", "dB", -30.0f, 30.0f, 0.0f, "Boost or attenuation [high/low shelf and peaking only]" },
        };
        for (int k = 0; k < 3; k++) {
            const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[b * 4 + 1 + k];
            EXPECT_EQ(p->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
            EXPECT_EQ(std::string(p->name), prefix + rows[k].name);
            EXPECT_STREQ(p->label, rows[k].label);
            EXPECT_STREQ(p->description, rows[k].text);
            EXPECT_EQ(p->floatdesc.min, rows[k].minimum);
            EXPECT_EQ(p->floatdesc.max, rows[k].maximum);
            EXPECT_EQ(p->floatdesc.defaultval, rows[k].defaultValue);
            EXPECT_EQ(p->floatdesc.mappingtype, 0);
        }
    }
    int type = -1;
    char text[32] = {};
    // The text for a filter type is its number, not its name from the value list.
    EXPECT_EQ(dsp->getParameterInt(0, &type, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(type, 1);
    EXPECT_STREQ(text, "1");
    EXPECT_EQ(EffectsTest::readParameter(unit, 2).text, "0.71");
    // An out-of-range type is accepted and clamped: 99 reads back as 12, the last type.
    EXPECT_EQ(dsp->setParameterInt(4, 99), ZEVO_OK);
    EXPECT_EQ(dsp->getParameterInt(4, &type, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(type, 12);
}

TEST_F(MultibandEqTest, DefaultBandIsALowPassAt8kHz)
{
    struct Row
    {
        double hz, expectedDB, tolerance;
    };
    // At 16 kHz the digital design is steeper than an analogue one. Frequency warping makes the
    // ratio to the corner tan(60°) / tan(30°) = 3 instead of 2, which gives about -19.1 dB where
    // an analogue filter would give -12.3 dB.
    for (const Row& r : { Row{ 100.0, 0.0, 0.001 }, Row{ 8000.0, -3.01, 0.05 }, Row{ 16000.0, -19.1, 0.1 } })
        EXPECT_NEAR(measuredDB(r.hz), r.expectedDB, r.tolerance) << r.hz;
}

TEST_F(MultibandEqTest, EachTypeSoundsAsItsResponse)
{
    struct Row
    {
        int type;
        float frequency, q, gain;
    };
    const Row rows[] = {
        { MULTIBAND_EQ_LOWPASS_12DB, 2000.0f, 2.0f, 0.0f }, { MULTIBAND_EQ_LOWPASS_24DB, 2000.0f, 0.707f, 0.0f },
        { MULTIBAND_EQ_LOWPASS_48DB, 1000.0f, 0.707f, 0.0f }, { MULTIBAND_EQ_HIGHPASS_12DB, 500.0f, 0.707f, 0.0f },
        { MULTIBAND_EQ_HIGHPASS_24DB, 500.0f, 3.0f, 0.0f }, { MULTIBAND_EQ_HIGHPASS_48DB, 2000.0f, 0.707f, 0.0f },
        { MULTIBAND_EQ_LOWSHELF, 400.0f, 1.0f, -9.0f },     { MULTIBAND_EQ_HIGHSHELF, 4000.0f, 1.0f, 6.0f },
        { MULTIBAND_EQ_PEAKING, 1500.0f, 2.0f, 12.0f },     { MULTIBAND_EQ_BANDPASS, 3000.0f, 4.0f, 0.0f },
        { MULTIBAND_EQ_NOTCH, 3000.0f, 4.0f, 0.0f },        { MULTIBAND_EQ_ALLPASS, 3000.0f, 4.0f, 0.0f },
    };
    for (const Row& r : rows) {
        setBand(0, r.type, r.frequency, r.q, r.gain);
        // One point well below the design frequency, one close to it and one above: for 2000 Hz
        // these are 500, 1800 and 5000 Hz. Staying off the centre avoids the notch's zero, where a
        // level in decibels has no useful value.
        for (double hz : { 0.25 * r.frequency, 0.9 * r.frequency, 2.5 * r.frequency }) {
            const float expected = responseAt(r.type, r.frequency, r.q, r.gain, (float)hz).magnitude;
            // So far down, a tiny residue in the output would already outweigh the 0.1 dB
            // tolerance.
            if (expected < -60.0f)
                continue;
            EXPECT_NEAR(measuredDB(hz), expected, 0.1) << r.type << " at " << hz;
        }
    }
    // A gain only moves the shelves and the peaking band.
    setBand(2, MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 12.0f);
    // Band 0 still holds the last filter of the loop, so it is switched off to measure band 2
    // alone.
    ASSERT_EQ(dsp->setParameterInt(0, MULTIBAND_EQ_DISABLED), ZEVO_OK);
    EXPECT_NEAR(measuredDB(1000.0), 12.0, 0.1);
    setBand(2, MULTIBAND_EQ_LOWPASS_12DB, 1000.0f, 0.707f, 0.0f);
    const double before = measuredDB(700.0);
    // Parameter 11 is the gain of band 2, now a low-pass, so the level at 700 Hz must not move.
    ASSERT_EQ(dsp->setParameterFloat(11, 12.0f), ZEVO_OK);
    EXPECT_NEAR(measuredDB(700.0), before, 1e-3);
}

TEST_F(MultibandEqTest, BandsCascadeAndIdleOrDisabledUnitsAreSkipped)
{
    // The first and the last band boost the same frequency, so their gains add up in decibels: 6 +
    // 6 = 12.
    setBand(0, MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 6.0f);
    setBand(4, MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 6.0f);
    EXPECT_NEAR(measuredDB(1000.0), 12.0, 0.1);
    EXPECT_EQ(query(0), ZEVO_OK);
    // Idle input is enough to skip the unit even with bands switched on.
    EXPECT_EQ(query(1), ZEVO_ERR_DSP_DONTPROCESS);
    for (int b = 0; b < 5; b++)
        ASSERT_EQ(dsp->setParameterInt(b * 4, MULTIBAND_EQ_DISABLED), ZEVO_OK);
    // Here the input is active, so the refusal comes from the bands all being disabled.
    EXPECT_EQ(query(0), ZEVO_ERR_DSP_DONTPROCESS);
}

TEST_F(MultibandEqTest, FrequencyChangesGlideOverOneBlock)
{
    setBand(0, MULTIBAND_EQ_LOWPASS_24DB, 8000.0f, 0.707f, 0.0f);
    // Eight blocks of tone, cut in two at sample 4096. The second half continues in phase, so a
    // step at the cut can only come from the filter.
    const std::vector<float> tone = sine(3000.0, 8 * 1024, 0.25);
    std::vector<float> out = runBlocks(unit, std::vector<float>(tone.begin(), tone.begin() + 4096), 1, 1024);
    ASSERT_EQ(dsp->setParameterFloat(1, 500.0f), ZEVO_OK);
    const std::vector<float> after = runBlocks(unit, std::vector<float>(tone.begin() + 4096, tone.end()), 1, 1024);
    out.insert(out.end(), after.begin(), after.end());
    // The coefficients move across the glide block: no step at its start, a bounded swell within it,
    // and the new design's level in the blocks after it.
    auto largestStep = [&](size_t from, size_t to) {
        float step = 0.0f;
        for (size_t i = from + 1; i < to; i++)
            step = std::max(step, std::fabs(out[i] - out[i - 1]));
        return step;
    };
    // The reference is taken from the third and fourth blocks, after the filter's onset.
    const float steadyStep = largestStep(2048, 4096);
    EXPECT_LT(largestStep(4090, 4102), 1.5f * steadyStep);
    EXPECT_LT(largestStep(4096, 5120), 4.0f * steadyStep);
    // The tone has a period of 16 samples, so these 64 are four periods at the start of the glide.
    // They still carry most of the old level, which a sudden switch to 500 Hz would have removed.
    EXPECT_GT(rms(out, 4096, 4096 + 64), 0.8 * rms(out, 3072, 4096));
    const float expected = responseAt(MULTIBAND_EQ_LOWPASS_24DB, 500.0f, 0.707f, 0.0f, 3000.0f).magnitude;
    // The glide fills samples 4096 to 5119 and one more block lets its ringing fade before the
    // level is taken. The expected level is around -60 dB, so leftovers from the old design would
    // show at once.
    EXPECT_NEAR(20.0 * std::log10(rms(out, 6144, 8192) / rms(tone, 6144, 8192)), expected, 0.3);
}

TEST_F(MultibandEqTest, ChannelChangeClearsTheHistories)
{
    setBand(1, MULTIBAND_EQ_PEAKING, 700.0f, 3.0f, 9.0f);
    runBlocks(unit, sine(700.0, 2048, 0.25, 2), 2, 1024);
    // The same unit goes from two channels to six without a reset in between, so samples
    // remembered from the stereo run could leak into this one.
    const std::vector<float> six = runBlocks(unit, sine(700.0, 2048, 0.25, 6), 6, 1024);
    // A second unit with the same band settings that has not processed anything yet; its other
    // bands keep their defaults, as in the first unit.
    DSP* fresh = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_MULTIBAND_EQ, &fresh), ZEVO_OK);
    ASSERT_EQ(fresh->setParameterInt(4, MULTIBAND_EQ_PEAKING), ZEVO_OK);
    ASSERT_EQ(fresh->setParameterFloat(5, 700.0f), ZEVO_OK);
    ASSERT_EQ(fresh->setParameterFloat(6, 3.0f), ZEVO_OK);
    ASSERT_EQ(fresh->setParameterFloat(7, 9.0f), ZEVO_OK);
    const std::vector<float> expected = runBlocks(DSPI::resolve(fresh), sine(700.0, 2048, 0.25, 6), 6, 1024);
    // Exact equality: after the channel change the used unit must behave bit for bit like the new
    // one.
    EXPECT_EQ(six, expected);
    // TearDown releases only the fixture's own unit, so this one is released here.
    EXPECT_EQ(fresh->release(), ZEVO_OK);
}

TEST_F(MultibandEqTest, NonFiniteInputIsForgotten)
{
    setBand(0, MULTIBAND_EQ_PEAKING, 1000.0f, 1.0f, 6.0f);
    std::vector<float> in = sine(1000.0, 1024, 0.25, 2);
    // The samples are interleaved stereo: index 33 is the right channel of frame 16 and index 34
    // the left channel of frame 17, so both channels are hit.
    in[33] = NAN;
    in[34] = INFINITY;
    runBlocks(unit, in, 2, 1024);
    const std::vector<float> next = runBlocks(unit, sine(1000.0, 2048, 0.25, 2), 2, 1024);
    // A recursive filter feeds its past output back, so one NaN kept in the history would spoil
    // all later samples. The check therefore starts with the first sample of the next block.
    for (float v : next)
        ASSERT_TRUE(std::isfinite(v));
    // A 0.25 sine raised by 6 dB has an RMS of about 0.35, so the limit of 0.1 rules out a unit
    // that has merely gone silent.
    EXPECT_GT(rms(next, 2048, 4096), 0.1);
}

} // namespace
