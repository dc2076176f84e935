// The three-band EQ: its parameter records, the summed response measured from the output at each slope, band
// muting, the gain and crossover glides through the frame-by-frame path, the slope switch, and the agreement of
// the frame-by-frame and the kernel paths.
#include "effects_test_support.h"

#include "zevo_dsp_three_eq.h"

#include <cmath>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;

// The result is interleaved, and channel c runs at hz * (1 + 0.1 * c), so at 700 Hz channel 1
// carries 770 Hz and a mix-up between channels shows. Frame 0 is zero in every channel, because
// each sine starts at phase 0.
std::vector<float> sine(double hz, size_t frames, int channels = 1, double amplitude = 0.25)
{
    std::vector<float> out(frames * (size_t)channels);
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            out[i * (size_t)channels + (size_t)c] =
                (float)(amplitude * std::sin(2.0 * kPi * hz * (1.0 + 0.1 * c) * (double)i / kRate));
    return out;
}

// The range counts samples, not frames, so an interleaved stereo caller passes twice the frame
// index. `to` must be greater than `from`, or the division is by zero.
double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; i++)
        sum += (double)x[i] * x[i];
    return std::sqrt(sum / (double)(to - from));
}

class ThreeEQTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        // The tones and the expected filter designs are computed from kRate, so at another engine
        // rate each measured frequency would be off. The assertion fails the test before its body
        // runs.
        ASSERT_EQ(s->mSampleRate, kRate);
    }

    // Returns null when the unit can't be created, which callers check with an ASSERT. The checks
    // here are EXPECTs because an ASSERT can't be used in a function that returns a value. The
    // crossovers stay at their defaults, 400 and 4000 Hz.
    DSPThreeEQ* make(int slope, float low = 0.0f, float mid = 0.0f, float high = 0.0f)
    {
        DSPThreeEQ* unit = (DSPThreeEQ*)makeUnit(DSPThreeEQ::getDescription());
        if (!unit)
            return nullptr;
        EXPECT_EQ(unit->setParameterInt(DSPThreeEQ::PARAM_SLOPE, slope), ZEVO_OK);
        EXPECT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_LOWGAIN, low), ZEVO_OK);
        EXPECT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_MIDGAIN, mid), ZEVO_OK);
        EXPECT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_HIGHGAIN, high), ZEVO_OK);
        return unit;
    }

    // Runs one second of mono tone and compares output to input over the second half only, so the
    // filters' start-up and any gain glide are over. The half second holds 15 periods even at 30
    // Hz. Filter state stays in the unit afterwards, so the tests take a fresh unit for each tone.
    double measuredDB(DSPThreeEQ* unit, double hz)
    {
        const std::vector<float> in = sine(hz, kRate);
        const std::vector<float> out = readBlocks(unit, in, 1, 1024);
        return 20.0 * std::log10(rms(out, kRate / 2, kRate) / rms(in, kRate / 2, kRate));
    }
};

TEST_F(ThreeEQTest, DescriptionAndParameterRecords)
{
    const DSPClassDescription* cls = DSPThreeEQ::getDescription();
    EXPECT_EQ(cls->mType, ZEVO_DSP_TYPE_THREE_EQ);
    EXPECT_EQ(cls->mType, 28);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo 3-EQ");
    EXPECT_EQ(d->version, 0x10100u);
    ASSERT_EQ(d->numparameters, 6);
    const std::vector<EffectsTest::FloatParameterRow> rows = {
        { "Low Gain", "dB", -80.0f, 10.0f, 0.0f, "Low frequency gain in dB.  -80.0f to 10.0f.  Default = 0." },
        { "Mid Gain", "dB", -80.0f, 10.0f, 0.0f, "Mid frequency gain in dB.  -80.0f to 10.0f.  Default = 0." },
        { "High Gain", "dB", -80.0f, 10.0f, 0.0f, "High frequency gain in dB.  -80.0f to 10.0f.  Default = 0." },
        { "Low Crossover", "Hz", 10.0f, 22000.0f, 400.0f,
          "Low-to-mid crossover frequency in Hz.  10.0 to 22000.0.  Default = 400.0." },
        { "High Crossover", "Hz", 10.0f, 22000.0f, 4000.0f,
          "Mid-to-high crossover frequency in Hz.  10.0 to 22000.0.  Default = 4000.0." },
    };
    // expectFloatParameters reads the version of the unit-style effects; this one reports 0x10100.
    for (size_t i = 0; i < rows.size(); i++) {
        const ZEVO_DSP_PARAMETER_DESC* p = d->paramdesc[i];
        EXPECT_EQ(p->type, ZEVO_DSP_PARAMETER_TYPE_FLOAT);
        EXPECT_STREQ(p->name, rows[i].name);
        EXPECT_STREQ(p->label, rows[i].label);
        EXPECT_STREQ(p->description, rows[i].description);
        EXPECT_EQ(p->floatdesc.min, rows[i].minimum);
        EXPECT_EQ(p->floatdesc.max, rows[i].maximum);
        EXPECT_EQ(p->floatdesc.defaultval, rows[i].defaultValue);
        EXPECT_EQ(p->floatdesc.mappingtype, 1);
    }
    const ZEVO_DSP_PARAMETER_DESC* slope = d->paramdesc[5];
    EXPECT_EQ(slope->type, ZEVO_DSP_PARAMETER_TYPE_INT);
    EXPECT_STREQ(slope->name, "Slope");
    EXPECT_STREQ(slope->label, "dB/8ve");
    EXPECT_EQ(slope->intdesc.min, 0);
    EXPECT_EQ(slope->intdesc.max, 2);
    EXPECT_EQ(slope->intdesc.defaultval, 1);
    EXPECT_EQ(slope->intdesc.valuenames, nullptr);

    // The second half goes through the public handle, by parameter index, to check the value text
    // as well as the records.
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_THREE_EQ, &dsp), ZEVO_OK);
    // Starts at a value outside the slope's range, so the check for 1 can't pass unless the call
    // writes it.
    int value = -1;
    char text[32] = {};
    EXPECT_EQ(dsp->getParameterInt(5, &value, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, 1);
    EXPECT_STREQ(text, "24dB");
    ASSERT_EQ(dsp->setParameterFloat(0, -3.0f), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(DSPI::resolve(dsp), 0).text, "-3.00");
    // 7 is above the maximum of 2, yet the call has to succeed and the text has to read 48dB: the
    // value is limited, not refused.
    ASSERT_EQ(dsp->setParameterInt(5, 7), ZEVO_OK);
    EXPECT_EQ(dsp->getParameterInt(5, &value, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_STREQ(text, "48dB");
    // This unit didn't come from makeUnit, so the test releases it itself.
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

TEST_F(ThreeEQTest, SummedBandsAreFlatAtEverySlope)
{
    for (int slope : { 0, 1, 2 }) {
        // 400 and 4000 Hz are the default crossovers, where two bands share the signal and a phase
        // error between them would show as a dip or a bump. The other tones fall inside the bands
        // or near the ends of the range.
        for (double hz : { 30.0, 200.0, 400.0, 1000.0, 4000.0, 9000.0, 18000.0 }) {
            DSPThreeEQ* unit = make(slope);
            ASSERT_NE(unit, nullptr);
            EXPECT_NEAR(measuredDB(unit, hz), 0.0, 0.25) << "slope " << slope << " at " << hz;
        }
        // Seven units have been made for this slope by now; no pointer from make() is used past
        // this call.
        releaseUnits();
    }
}

TEST_F(ThreeEQTest, MutedBandsAndBandGains)
{
    // The upper limit comes before the lower one. A lower limit of -200 dB leaves a muted row
    // practically one-sided, while the rows with real gains are held from both sides.
    struct Row
    {
        int slope;
        float low, mid, high;
        double hz;
        double atMostDB, atLeastDB;
    };
    // 1265 Hz is the geometric mean of 400 and 4000, the middle of the mid band. 40 Hz lies a
    // decade below the low crossover, so with the low band muted the limit follows the slope: -15
    // dB at slope 0, -30 at slope 1 and -60 at slope 2.
    const Row rows[] = {
        { 1, -80.0f, 0.0f, 0.0f, 40.0, -30.0, -200.0 }, { 1, 0.0f, -80.0f, 0.0f, 1265.0, -15.0, -200.0 },
        { 1, 0.0f, 0.0f, -80.0f, 16000.0, -30.0, -200.0 }, { 2, -80.0f, 0.0f, 0.0f, 40.0, -60.0, -200.0 },
        { 0, -80.0f, 0.0f, 0.0f, 40.0, -15.0, -200.0 },   { 1, 6.0f, 0.0f, 0.0f, 40.0, 6.2, 5.8 },
        { 1, 0.0f, -12.0f, 0.0f, 1265.0, -11.0, -12.5 },  { 1, -80.0f, 0.0f, 0.0f, 8000.0, 0.3, -0.3 },
    };
    for (const Row& r : rows) {
        DSPThreeEQ* unit = make(r.slope, r.low, r.mid, r.high);
        ASSERT_NE(unit, nullptr);
        const double level = measuredDB(unit, r.hz);
        EXPECT_LE(level, r.atMostDB) << r.slope << " " << r.low << "/" << r.mid << "/" << r.high << " at " << r.hz;
        EXPECT_GE(level, r.atLeastDB) << r.slope << " " << r.low << "/" << r.mid << "/" << r.high << " at " << r.hz;
    }
}

TEST_F(ThreeEQTest, GlidesRunTheFrameByFramePathForTheirLength)
{
    DSPThreeEQ* unit = make(1);
    ASSERT_NE(unit, nullptr);
    // Four blocks at unchanged settings bring the unit to rest, so the counts below come from the
    // crossover move alone.
    readBlocks(unit, sine(300.0, 1024), 1, 256);
    EXPECT_EQ(unit->mGlideFrames, 0u);
    // A crossover move: four ramped blocks of 256 frames, then the kernel path.
    ASSERT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_LOWCROSSOVER, 800.0f), ZEVO_OK);
    const unsigned int expected[] = { 1024, 768, 512, 256, 0 };
    // The count is read after each block: it still stands at 1024 after the first, then drops by
    // 256 a block and reaches 0 after the fifth.
    for (unsigned int left : expected) {
        readBlock(unit, sine(300.0, 256), 1);
        EXPECT_EQ(unit->mGlideFrames, left);
    }
    // Sets 0 and 2 are the low-pass and the high-pass at the low crossover, the one that moved.
    // The comparisons are exact, so a ramp has to land on its target and not just come near it.
    // Slot 0 keeps a1 negated, slot 4 holds b0 and slot 8 a2.
    for (int set : { 0, 2 }) {
        const BiquadCoefficientRamp& r = unit->mSets[set];
        EXPECT_EQ(r.rampLength, 0) << set;
        EXPECT_EQ(r.coefficients[4], r.targetB0) << set;
        EXPECT_EQ(r.coefficients[8], r.targetA2) << set;
        EXPECT_EQ(r.coefficients[0], -r.targetA1) << set;
    }
    // A short block then a long one: the glide still ends on its target.
    ASSERT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_HIGHGAIN, 6.0f), ZEVO_OK);
    ASSERT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_HIGHCROSSOVER, 3000.0f), ZEVO_OK);
    // The uneven blocks make 2049 frames in all, which covers both glides. A ramp that took its
    // step from the first block's single frame would miss the exact targets checked next.
    readBlock(unit, sine(300.0, 1), 1);
    readBlock(unit, sine(300.0, 1024), 1);
    readBlock(unit, sine(300.0, 1024), 1);
    EXPECT_EQ(unit->mGains[2].linear, DSPThreeEQ::gainFactor(6.0f));
    EXPECT_EQ(unit->mSets[4].rampLength, 0);
    EXPECT_EQ(unit->mSets[4].coefficients[4], unit->mSets[4].targetB0);
    // A gain change glides over 256 frames.
    ASSERT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_MIDGAIN, -80.0f), ZEVO_OK);
    // After 255 of the 256 frames the gain must still be above zero, and the one frame that
    // follows must bring it to exactly zero. The -80 dB minimum is therefore a true mute, not the
    // factor 0.0001 that the decibel formula gives.
    readBlock(unit, sine(300.0, 255), 1);
    EXPECT_GT(unit->mGains[1].linear, 0.0f);
    readBlock(unit, sine(300.0, 1), 1);
    EXPECT_EQ(unit->mGains[1].linear, 0.0f);
}

TEST_F(ThreeEQTest, SlopeChangeDesignsAtOnceAndClearsTheState)
{
    DSPThreeEQ* unit = make(1);
    ASSERT_NE(unit, nullptr);
    readBlocks(unit, sine(500.0, 2048), 1, 1024);
    // Shows that the low band's filter holds something before the switch; without that, the silent
    // first frame below would prove nothing.
    ASSERT_NE(unit->mStages[DSPThreeEQ::CHAIN_LOW][0].w1, 0.0f);
    ASSERT_EQ(unit->setParameterInt(DSPThreeEQ::PARAM_SLOPE, 2), ZEVO_OK);
    // The first frame after the switch starts from silence: a zero input frame gives zero output.
    std::vector<float> in = sine(500.0, 1024);
    in[0] = 0.0f;
    // The filters are recursive, so state left from the old slope would leak into out[0] even with
    // a zero input.
    const std::vector<float> out = readBlock(unit, in, 1);
    EXPECT_EQ(out[0], 0.0f);
    struct Row
    {
        int set;
        bool lowPass;
        float frequency, q;
    };
    // At slope 2 each of the four filters, a low-pass and a high-pass at both crossovers, is a
    // pair of sets with Q 0.54 and 1.34. Low-pass at 400 Hz takes sets 0 and 1, for example, and
    // high-pass at 4000 Hz sets 6 and 7.
    const Row rows[] = { { 0, true, 400.0f, 0.54f },   { 1, true, 400.0f, 1.34f },   { 2, false, 400.0f, 0.54f },
                         { 3, false, 400.0f, 1.34f },  { 4, true, 4000.0f, 0.54f },  { 5, true, 4000.0f, 1.34f },
                         { 6, false, 4000.0f, 0.54f }, { 7, false, 4000.0f, 1.34f } };
    for (const Row& r : rows) {
        float b0, b1, b2, a1, a2;
        if (r.lowPass)
            computeLowPassCoefficients(nullptr, (float)kRate, r.frequency, r.q, &b0, &b1, &b2, &a1, &a2);
        else
            computeHighPassCoefficients(nullptr, (float)kRate, r.frequency, r.q, &b0, &b1, &b2, &a1, &a2);
        // The match is exact after a single block, so the new design is in place at once and isn't
        // ramped towards. Slot 7 holds a1 with its own sign.
        const float* c = unit->mSets[r.set].coefficients;
        EXPECT_EQ(c[4], b0) << r.set;
        EXPECT_EQ(c[7], a1) << r.set;
        EXPECT_EQ(c[8], a2) << r.set;
    }
    EXPECT_EQ(unit->mGlideFrames, 0u);
}

TEST_F(ThreeEQTest, RampedAndKernelPathsAgree)
{
    for (int slope : { 0, 1, 2 }) {
        for (int channels : { 1, 2, 6, 8 }) {
            DSPThreeEQ* fast = make(slope, 3.0f, -4.0f, 5.0f);
            DSPThreeEQ* ramped = make(slope, 3.0f, -4.0f, 5.0f);
            ASSERT_TRUE(fast && ramped);
            const std::vector<float> in = sine(700.0, 4096, channels);
            // One silent frame gives both units their first block before the comparison starts,
            // and zero input leaves nothing in the filters.
            readBlock(fast, std::vector<float>((size_t)channels, 0.0f), channels);
            readBlock(ramped, std::vector<float>((size_t)channels, 0.0f), channels);
            std::vector<float> a, b;
            for (size_t at = 0; at < 4096; at += 1024) {
                const std::vector<float> block(in.begin() + (ptrdiff_t)(at * (size_t)channels),
                                               in.begin() + (ptrdiff_t)((at + 1024) * (size_t)channels));
                // A count above zero keeps the unit on the frame-by-frame path. It is set again
                // before each block and is far larger than 1024, so it can't run out inside one.
                // No parameter moves, so both paths filter with the same coefficients.
                ramped->mGlideFrames = 1u << 30;
                const std::vector<float> x = readBlock(fast, block, channels), y = readBlock(ramped, block, channels);
                a.insert(a.end(), x.begin(), x.end());
                b.insert(b.end(), y.begin(), y.end());
            }
            for (size_t i = 0; i < a.size(); i++)
                ASSERT_NEAR(a[i], b[i], 1e-5f) << "slope " << slope << ", " << channels << " channels, " << i;
            // Each channel is filtered on its own: channel 0 as a mono unit hears it.
            DSPThreeEQ* mono = make(slope, 3.0f, -4.0f, 5.0f);
            readBlock(mono, std::vector<float>(1, 0.0f), 1);
            std::vector<float> single(4096);
            // Channel 0 is the one whose tone isn't detuned by sine(); taking every channels-th
            // sample gives the mono unit the same signal.
            for (size_t i = 0; i < 4096; i++)
                single[i] = in[i * (size_t)channels];
            const std::vector<float> m = readBlocks(mono, single, 1, 1024);
            for (size_t i = 0; i < 4096; i++)
                ASSERT_NEAR(a[i * (size_t)channels], m[i], 1e-6f) << channels << " " << i;
            releaseUnits();
        }
    }
}

TEST_F(ThreeEQTest, ResetAndNonFiniteInput)
{
    DSPThreeEQ* unit = make(2, 0.0f, 6.0f, 0.0f);
    ASSERT_NE(unit, nullptr);
    std::vector<float> in = sine(1000.0, 2048, 2);
    // In interleaved stereo, index 77 is frame 38 on the right and 78 is frame 39 on the left, so
    // each channel gets one bad sample.
    in[77] = NAN;
    in[78] = INFINITY;
    readBlocks(unit, in, 2, 1024);
    // The output of the bad pass itself isn't checked. What counts is the next pass: a NaN kept in
    // a recursive filter would feed back and never die out.
    const std::vector<float> next = readBlocks(unit, sine(1000.0, 2048, 2), 2, 1024);
    for (float v : next)
        ASSERT_TRUE(std::isfinite(v));
    // Samples 2048 to 4096 are the last 1024 frames. The input's level is about 0.18, so the limit
    // of 0.1 rules out a unit that stays finite only by falling silent.
    EXPECT_GT(rms(next, 2048, 4096), 0.1);
    // The new gain is still waiting when the reset comes. The reset has to put it at its target
    // without a glide and empty the filters, so that silence in gives exact silence out.
    ASSERT_EQ(unit->setParameterFloat(DSPThreeEQ::PARAM_HIGHGAIN, -10.0f), ZEVO_OK);
    resetUnit(unit);
    EXPECT_EQ(unit->mGlideFrames, 0u);
    EXPECT_EQ(unit->mGains[2].linear, DSPThreeEQ::gainFactor(-10.0f));
    for (float v : readBlock(unit, std::vector<float>(512, 0.0f), 2))
        ASSERT_EQ(v, 0.0f);
}

} // namespace
