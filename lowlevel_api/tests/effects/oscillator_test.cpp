// The oscillator: its records, periods of the waveforms, phase at frequencies above the output rate, noise
// range and seeding, the one-channel query and waveform changes.
#include "effects_test_support.h"

#include "zevo_dsp_oscillator.h"

#include <cmath>
#include <cstring>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Tests call the unit's mProcess callback directly and read members such as mPhase, so no mixer
// runs between a setting and the samples checked.
class OscillatorTest : public EffectFixture
{
protected:
    // makeUnit hands back the general unit type; the downcast holds because the description passed
    // in is the oscillator's own.
    DSPOscillator* makeOscillator() { return (DSPOscillator*)makeUnit(DSPOscillator::getDescription()); }

    /// Runs `frames` frames into a buffer of `channels` channels.
    std::vector<float> render(DSPOscillator* o, unsigned int frames, int channels = 1)
    {
        // The fill of -7 lies outside the range of every waveform, so a sample the unit fails to
        // write shows up in the range and zero checks.
        std::vector<float> out((size_t)frames * channels, -7.0f);
        int outChannels = channels;
        unsigned int mask = 0;
        float* buffer = out.data();
        // The array holds pointers to the locals above and is valid only for this call. The input
        // array is null because the unit declares no input buffers.
        ZEVO_DSP_BUFFER_ARRAY array = { 1, &outChannels, &mask, &buffer, 0 };
        EXPECT_EQ(o->mProcess(&o->mState, frames, nullptr, &array, 0, ZEVO_DSP_PROCESS_PERFORM), ZEVO_OK);
        return out;
    }

    /// Average distance between rising crossings of zero.
    static double period(const std::vector<float>& v)
    {
        // A crossing is placed between samples by a straight line: from -0.25 at index 9 to 0.75
        // at index 10 gives 9.25. A signal that starts at exactly zero counts no crossing there,
        // since the earlier sample must be negative.
        std::vector<double> crossings;
        for (size_t i = 1; i < v.size(); i++)
            if (v[i - 1] < 0.0f && v[i] >= 0.0f)
                crossings.push_back((double)(i - 1) + (double)-v[i - 1] / (double)(v[i] - v[i - 1]));
        // One crossing spans no period. Returning 0.0 avoids a division by zero and lies far from
        // every expected period.
        if (crossings.size() < 2)
            return 0.0;
        // Only the outermost crossings count, so their placing error is spread over all periods
        // between them, several hundred in one second at 440 Hz.
        return (crossings.back() - crossings.front()) / (double)(crossings.size() - 1);
    }
};

TEST_F(OscillatorTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPOscillator::getDescription();
    EXPECT_EQ(cls->mType, 2);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo Oscillator");
    EXPECT_EQ(d->numinputbuffers, 0);
    EXPECT_NE(d->process, nullptr);
    // The unit renders through process alone, which is why render() calls mProcess.
    EXPECT_EQ(d->read, nullptr);
    EXPECT_EQ(d->shouldiprocess, nullptr);
    // Fatal on purpose: the lines below index paramdesc[0] and paramdesc[1].
    ASSERT_EQ(d->numparameters, 2);
    const ZEVO_DSP_PARAMETER_DESC* type = d->paramdesc[0];
    EXPECT_EQ(type->type, ZEVO_DSP_PARAMETER_TYPE_INT);
    EXPECT_STREQ(type->name, "Oscillator type");
    EXPECT_STREQ(type->description, "Select a waveform type");
    // The maximum of 5 is also the last index into valuenames, so the order of the six names fixes
    // which number selects which waveform.
    EXPECT_EQ(type->intdesc.max, 5);
    const char* names[] = { "Sine", "Square", "Saw Up", "Saw Down", "Triangle", "Noise" };
    for (int i = 0; i < 6; i++)
        EXPECT_STREQ(type->intdesc.valuenames[i], names[i]);
    const ZEVO_DSP_PARAMETER_DESC* f = d->paramdesc[1];
    EXPECT_STREQ(f->name, "Frequency");
    EXPECT_STREQ(f->label, "hz");
    EXPECT_EQ(f->floatdesc.min, 1.0f);
    EXPECT_EQ(f->floatdesc.max, 22000.0f);
    EXPECT_EQ(f->floatdesc.defaultval, 220.0f);
    EXPECT_STREQ(f->description, "Playback frequency of tone, for example music note A above middle C is 440.0.");
}

TEST_F(OscillatorTest, PeriodsAt440Hertz)
{
    // One pass of the phase takes 48000 / 440 = 109.0909 samples; waves 1 and 4 need two passes,
    // 218.1818 samples.
    struct Case
    {
        int wave;
        double period;
        double tolerance;
    };
    // Square and triangle turn once per pass of the phase: half the rate. The triangle holds its value for the
    // sample at each turn, so its period comes out in whole samples.
    const Case cases[] = { { 0, 109.0909, 0.02 }, { 1, 218.1818, 0.02 }, { 2, 109.0909, 0.02 },
                           { 3, 109.0909, 0.02 }, { 4, 218.1818, 0.5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wave);
        releaseUnits();
        DSPOscillator* o = makeOscillator();
        ASSERT_EQ(o->setParameterInt(0, c.wave), ZEVO_OK);
        ASSERT_EQ(o->setParameterFloat(1, 440.0f), ZEVO_OK);
        std::vector<float> v = render(o, 48000);
        // A falling saw rises through zero only at its jump, where the line between two samples
        // says little about the true position. Negated, it crosses on its slope like wave 2.
        if (c.wave == 3)
            for (float& x : v)
                x = -x;
        EXPECT_NEAR(period(v), c.period, c.tolerance);
    }
}

TEST_F(OscillatorTest, QueryAsksForOneChannelAndWiderOutputsStaySilent)
{
    DSPOscillator* o = makeOscillator();
    int channels = 6;
    unsigned int mask = 0;
    // The null buffer is deliberate: a query has to settle the channel count without touching
    // samples.
    float* buffer = nullptr;
    ZEVO_DSP_BUFFER_ARRAY array = { 1, &channels, &mask, &buffer, 0 };
    EXPECT_EQ(o->mProcess(&o->mState, 64, nullptr, &array, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
    EXPECT_EQ(channels, 1);
    // Three channels are passed although the query asked for one. Channel 0 carries the default
    // 220 Hz sine, and the other two must be overwritten with zeros, not left at the -7 fill.
    const std::vector<float> out = render(o, 64, 3);
    for (size_t f = 0; f < 64; f++) {
        EXPECT_NEAR(out[f * 3], std::sin((double)f * 220.0 / 48000.0 * 6.283185307), 1e-4) << f;
        EXPECT_EQ(out[f * 3 + 1], 0.0f);
        EXPECT_EQ(out[f * 3 + 2], 0.0f);
    }
}

TEST_F(OscillatorTest, FrequenciesAboveTheRateKeepThePhaseInRange)
{
    // 22000 Hz at 16000 Hz: the phase steps more than a whole period per sample.
    DSPOscillator* o = makeOscillator();
    // The rate is lowered only around the setter, which works out the step: 22000 / 16000 = 1.375
    // periods per sample. Taking off just one period at each wrap would let the phase grow by
    // 0.375 per sample and leave its range.
    o->mSystem->mSampleRate = 16000;
    ASSERT_EQ(o->setParameterFloat(1, 22000.0f), ZEVO_OK);
    o->mSystem->mSampleRate = 48000;
    for (int wave : { 0, 1, 2, 3 }) {
        SCOPED_TRACE(wave);
        ASSERT_EQ(o->setParameterInt(0, wave), ZEVO_OK);
        const std::vector<float> out = render(o, 48000);
        for (float v : out)
            ASSERT_LE(std::fabs(v), 1.0f);
        EXPECT_GE(o->mPhase, 0.0f);
        // The sine keeps its phase in radians, below two pi; the other waveforms tested here keep
        // it in turns, below 1.
        EXPECT_LT(o->mPhase, wave == 0 ? 6.2831855f : 1.0f);
    }
}

TEST_F(OscillatorTest, BelowTheRateTheWrapMatchesOneSubtraction)
{
    DSPOscillator* o = makeOscillator();
    ASSERT_EQ(o->setParameterInt(0, 2), ZEVO_OK);
    ASSERT_EQ(o->setParameterFloat(1, 1000.0f), ZEVO_OK);
    const std::vector<float> out = render(o, 1000);
    // The reference uses float and the same order of operations as the unit, because the samples
    // are compared for exact equality. Each sample is taken before the phase advances, so the
    // first is -1.0, and a period lasts 48 samples.
    float phase = 0.0f;
    const float s = 1000.0f / 48000.0f;
    for (size_t i = 0; i < out.size(); i++) {
        ASSERT_EQ(out[i], phase * 2.0f - 1.0f) << i;
        phase += s;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}

TEST_F(OscillatorTest, NoiseLiesInRangeAndDiffersPerUnit)
{
    DSPOscillator* a = makeOscillator();
    DSPOscillator* b = makeOscillator();
    for (DSPOscillator* o : { a, b })
        ASSERT_EQ(o->setParameterInt(0, 5), ZEVO_OK);
    const std::vector<float> x = render(a, 48000);
    const std::vector<float> y = render(b, 48000);
    // Values spread evenly over -1 to 1 have a mean of 0 and a mean square of 1/3. Over 48000
    // samples chance moves either figure by only a few thousandths, well inside 0.02.
    double mean = 0, power = 0;
    for (float v : x) {
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 1.0f);
        mean += v;
        power += (double)v * v;
    }
    EXPECT_NEAR(mean / 48000.0, 0.0, 0.02);
    EXPECT_NEAR(power / 48000.0, 1.0 / 3.0, 0.02);
    EXPECT_NE(x, y);
}

TEST_F(OscillatorTest, WaveformChangeRestartsThePhaseAtTheNextBlock)
{
    DSPOscillator* o = makeOscillator();
    // 100 frames at 220 Hz leave the sine about 0.46 of a period in, so a saw that kept this phase
    // would not begin at -1.0.
    render(o, 100);
    ASSERT_EQ(o->setParameterInt(0, 2), ZEVO_OK);
    // The getter reports two states: the value is the waveform asked for, while the text names the
    // one being generated until the next block takes the change over.
    int value = -1;
    char text[32] = {};
    ASSERT_EQ(o->getParameterInt(0, &value, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, 2);
    EXPECT_STREQ(text, "Sine"); // still generating the sine
    EXPECT_EQ(render(o, 4)[0], -1.0f);
    ASSERT_EQ(o->getParameterInt(0, &value, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_STREQ(text, "Saw Up");
    // Each waveform has its own first sample after a restart: -1 for the rising saw, 1 for the
    // falling saw, 0 for the triangle.
    ASSERT_EQ(o->setParameterInt(0, 3), ZEVO_OK);
    EXPECT_EQ(render(o, 4)[0], 1.0f);
    ASSERT_EQ(o->setParameterInt(0, 4), ZEVO_OK);
    EXPECT_EQ(render(o, 4)[0], 0.0f);
}

TEST_F(OscillatorTest, EngineCreatesItByType)
{
    // This unit comes from the engine and not from makeUnit, so the test releases it itself.
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Oscillator");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
