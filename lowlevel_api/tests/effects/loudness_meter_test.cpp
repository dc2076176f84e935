// The loudness meter: its records, the weighting filters per output rate, the reference signals of the
// broadcast loudness test sets (momentary, short-term, integrated, range and true peak) at 44.1, 48 and 96 kHz,
// channel weights, pause, the reset requests and the record handed out while a reset is pending.
#include "effects_test_support.h"

#include "zevo_dsp_loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <string>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Levels at or below this are played as exact zeros, not as a very faint sine of 10^(-7.5).
constexpr double kSilence = -150.0; // a segment level meaning digital silence

// A signal is a list of these, played back to back. The level is that of the sine's peak, so -20
// dBFS is an amplitude of 0.1.
struct Segment
{
    double dBFS;    // peak level of the sine
    double seconds;
};

/// One engine at `rate` with a loudness meter, and the meter fed through its read callback.
class MeterRig
{
public:
    // Rate and output are chosen before init, as the engine requires. Failures are recorded with
    // EXPECT because ASSERT can't return from a constructor; if creation fails, meter stays null,
    // so tests assert on it before use.
    explicit MeterRig(int rate) : mRate(rate)
    {
        EXPECT_EQ(createSystem(&mSystem), ZEVO_OK);
        EXPECT_EQ(mSystem->setSoftwareFormat(rate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(mSystem->init(8, ZEVO_INIT_NORMAL, nullptr), ZEVO_OK);
        DSPI* unit = nullptr;
        EXPECT_EQ(((SystemI*)mSystem)->createDSPInternal(DSPLoudnessMeter::getDescription(), nullptr, &unit, true),
                  ZEVO_OK);
        meter = (DSPLoudnessMeter*)unit;
    }
    // The unit goes first, while the system that created it still exists. The null checks cover a
    // rig whose constructor failed part way.
    ~MeterRig()
    {
        if (meter) {
            EXPECT_EQ(meter->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    /// Feeds one block and checks that it passes unchanged.
    void feed(std::vector<float>& block, int channels)
    {
        std::vector<float> out(block.size());
        int outChannels = channels;
        const unsigned int frames = (unsigned int)(block.size() / (size_t)channels);
        // The callback is called directly with the unit's state, so the test alone decides how
        // many frames the meter sees and when. An ASSERT here returns from feed but not from its
        // caller.
        ASSERT_EQ(meter->mClass.mDescription->read(&meter->mState, block.data(), out.data(), frames, channels,
                                                   &outChannels),
                  ZEVO_OK);
        // Comparing bytes also works for blocks that hold NaN, which would be unequal to itself in
        // a float comparison.
        ASSERT_EQ(memcmp(out.data(), block.data(), sizeof(float) * block.size()), 0);
    }

    /// Plays 1 kHz sines of the segments' levels on the channels set in `mask`, continuous in phase.
    void play(const std::vector<Segment>& segments, int channels = 2, unsigned int mask = 3, double hz = 1000.0)
    {
        // 1000 frames don't divide the meter's 100 ms bins evenly: at 48 kHz a bin is 4800 frames,
        // so bins regularly end in the middle of a block.
        const size_t blockFrames = 1000;
        std::vector<float> block;
        for (const Segment& s : segments) {
            const double amplitude = s.dBFS <= kSilence ? 0.0 : std::pow(10.0, s.dBFS / 20.0);
            // Rounding keeps a product such as 0.3 * 48000 from losing a frame when the double
            // lands just below the whole number.
            size_t remaining = (size_t)std::llround(s.seconds * mRate);
            while (remaining > 0) {
                const size_t frames = std::min(blockFrames, remaining);
                block.assign(frames * (size_t)channels, 0.0f);
                for (size_t f = 0; f < frames; f++) {
                    // The phase comes from the running frame count, which carries on across
                    // segments and across calls. Restarting it would cause jumps that add clicks
                    // to the measured signal.
                    const float v = (float)(amplitude * std::sin(2.0 * M_PI * hz * (double)mFrame / mRate));
                    // Bit c of the mask switches channel c on; the default of 3 plays on the first
                    // two channels and leaves others at zero.
                    for (int c = 0; c < channels; c++)
                        if (mask & (1u << c))
                            block[f * (size_t)channels + (size_t)c] = v;
                    mFrame++;
                }
                feed(block, channels);
                remaining -= frames;
            }
        }
    }

    // Returns a copy, so a record taken earlier stays as it was and can be compared with one taken
    // after more audio.
    ZEVO_DSP_LOUDNESS_INFO info()
    {
        void* data = nullptr;
        unsigned int length = 0;
        EXPECT_EQ(meter->getParameterData(DSPLoudnessMeter::PARAM_INFO, &data, &length, nullptr, 0), ZEVO_OK);
        EXPECT_EQ(length, 292u);
        ZEVO_DSP_LOUDNESS_INFO copy;
        memcpy(&copy, data, sizeof(copy));
        return copy;
    }

    DSPLoudnessMeter* meter = nullptr;

private:
    System* mSystem = nullptr;
    int mRate;
    long long mFrame = 0;
};

const int kRates[] = {44100, 48000, 96000};

TEST(LoudnessWeighting, DerivedFiltersReproduceTheTabulatedOnesAt48k)
{
    KWeightingStage shelf, highPass;
    deriveKWeightingStages(48000, &shelf, &highPass);
    // The order is b0, b1, b2, a1, a2, with a0 normalised to 1.
    const float expectedShelf[5] = {1.5351249f, -2.6916962f, 1.1983929f, -1.6906593f, 0.73248076f};
    const float got[5] = {shelf.b0, shelf.b1, shelf.b2, shelf.a1, shelf.a2};
    for (int i = 0; i < 5; i++)
        EXPECT_NEAR(got[i], expectedShelf[i], 2e-6) << i;
    EXPECT_EQ(highPass.b0, 1.0f);
    EXPECT_EQ(highPass.b1, -2.0f);
    EXPECT_EQ(highPass.b2, 1.0f);
    EXPECT_NEAR(highPass.a1, -1.9900475f, 2e-7);
    EXPECT_NEAR(highPass.a2, 0.99007225f, 2e-7);
    // The meter itself takes the table at 48 kHz.
    kWeightingStages(48000, &shelf, &highPass);
    // Exact comparison, unlike the tolerances above: at this rate the tabulated values must be
    // used, not the derived ones.
    EXPECT_EQ(shelf.b0, 1.5351249f);
    EXPECT_EQ(highPass.a2, 0.99007225f);
}

// The gain of the two stages at `hz`, evaluated from the coefficients.
double weightingGainDb(const KWeightingStage& s1, const KWeightingStage& s2, double hz, int rate)
{
    // This is z to the power of -1, a delay of one sample at `hz`, so the polynomials below can be
    // written with positive powers.
    const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * hz / rate);
    auto h = [&](const KWeightingStage& s) {
        return ((double)s.b0 + (double)s.b1 * z + (double)s.b2 * z * z)
               / (1.0 + (double)s.a1 * z + (double)s.a2 * z * z);
    };
    // The stages run one after the other, so their responses multiply.
    return 20.0 * std::log10(std::abs(h(s1) * h(s2)));
}

TEST(LoudnessWeighting, ResponseIsTheSameAtEveryRate)
{
    // The weighting curve: flat to within the shelf's rise, -inf towards DC; every rate follows the 48 kHz curve.
    KWeightingStage ref1, ref2;
    kWeightingStages(48000, &ref1, &ref2);
    for (int rate : {44100, 96000, 192000, 22050}) {
        SCOPED_TRACE(rate);
        KWeightingStage s1, s2;
        kWeightingStages(rate, &s1, &s2);
        for (double hz : {20.0, 50.0, 100.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
            SCOPED_TRACE(hz);
            // Within float precision of the poles and the bilinear transform's warping near half the rate.
            const double tolerance = hz > rate / 8.0 ? 0.3 : 0.05;
            EXPECT_NEAR(weightingGainDb(s1, s2, hz, rate), weightingGainDb(ref1, ref2, hz, 48000), tolerance);
        }
    }
    // The loudness formula subtracts 0.691, and this gain at 1 kHz cancels it. That is why the
    // tests here can expect a 1 kHz sine on both front channels to read its own peak level.
    EXPECT_NEAR(weightingGainDb(ref1, ref2, 1000.0, 48000), 0.691, 0.01);
}

TEST_F(EffectFixture, LoudnessMeterDescriptionRecords)
{
    const DSPClassDescription* cls = DSPLoudnessMeter::getDescription();
    EXPECT_EQ(cls->mType, 30);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo Loudness Meter");
    EXPECT_EQ(d->sdkversion, 110u);
    EXPECT_EQ(d->version, 0x20000u);
    ASSERT_EQ(d->numparameters, 3);
    EXPECT_EQ(d->paramdesc[0]->type, ZEVO_DSP_PARAMETER_TYPE_INT);
    EXPECT_STREQ(d->paramdesc[0]->name, "State");
    EXPECT_STREQ(d->paramdesc[0]->label, "");
    EXPECT_STREQ(d->paramdesc[0]->description, "Integration state");
    // The one parameter carries both states and requests: 1 analyses, 0 pauses, and the negative
    // values ask for a reset.
    EXPECT_EQ(d->paramdesc[0]->intdesc.min, -3);
    EXPECT_EQ(d->paramdesc[0]->intdesc.max, 1);
    EXPECT_EQ(d->paramdesc[0]->intdesc.defaultval, 1);
    EXPECT_EQ(d->paramdesc[0]->intdesc.valuenames, nullptr);
    EXPECT_STREQ(d->paramdesc[1]->name, "Weights");
    EXPECT_STREQ(d->paramdesc[1]->description, "Channel weightings for loudness");
    EXPECT_EQ(d->paramdesc[1]->datadesc.datatype, 0);
    EXPECT_STREQ(d->paramdesc[2]->name, "Loudness");
    EXPECT_STREQ(d->paramdesc[2]->description, "Loudness info and maximum true peak level");
    EXPECT_EQ(d->paramdesc[2]->datadesc.datatype, -100);
    // The parameters are one int and two data blocks, so the float and bool callbacks stay null.
    EXPECT_EQ(d->setparameterfloat, nullptr);
    EXPECT_EQ(d->getparameterfloat, nullptr);
    EXPECT_EQ(d->setparameterbool, nullptr);
    EXPECT_NE(d->shouldiprocess, nullptr);
    EXPECT_EQ(sizeof(ZEVO_DSP_LOUDNESS_INFO), 292u);
}

TEST(LoudnessMeter, ReferenceSinesGiveTheirLoudnessAtEveryRate)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> signal;
        bool checkMomentaryAndShortTerm;
        double expected;
    };
    // In a front pair the -3 dB between a sine's peak and its mean power is made up by adding two
    // channels, so -23 dBFS reads -23. In the third case a plain average would give about -24.2.
    // The gate 10 dB below that, at -34.2, drops the -36 parts and leaves -23. The -72 parts also
    // lie under the absolute gate of -70.
    const Case cases[] = {
        {"-23 dBFS", {{-23.0, 20.0}}, true, -23.0},
        {"-33 dBFS", {{-33.0, 20.0}}, true, -33.0},
        {"-36/-23/-36 dBFS", {{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}, false, -23.0},
        {"-72/-36/-23/-36/-72 dBFS", {{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}},
         false, -23.0},
    };
    for (int rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            MeterRig rig(rate);
            ASSERT_NE(rig.meter, nullptr);
            rig.play(c.signal);
            const ZEVO_DSP_LOUDNESS_INFO info = rig.info();
            EXPECT_NEAR(info.integrated, c.expected, 0.1);
            // With changing levels the momentary and short-term values describe just the last
            // segment, so they are checked for the steady signals alone.
            if (c.checkMomentaryAndShortTerm) {
                EXPECT_NEAR(info.momentary, c.expected, 0.1);
                EXPECT_NEAR(info.shortTerm, c.expected, 0.1);
                EXPECT_NEAR(info.maxMomentary, c.expected, 0.1);
            }
        }
    }
}

TEST(LoudnessMeter, LoudnessRangeOfTheReferenceSequences)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> signal;
        double range;
    };
    // The range is the spread of short-term loudness between its 10th and 95th percentile. In the
    // last case the mean is about -26.7, the gate 20 dB lower drops the -50 parts, and -35 to -20
    // leaves 15.
    const Case cases[] = {
        {"-20/-30", {{-20.0, 20.0}, {-30.0, 20.0}}, 10.0},
        {"-20/-15", {{-20.0, 20.0}, {-15.0, 20.0}}, 5.0},
        {"-40/-20", {{-40.0, 20.0}, {-20.0, 20.0}}, 20.0},
        {"-50/-35/-20/-35/-50", {{-50.0, 20.0}, {-35.0, 20.0}, {-20.0, 20.0}, {-35.0, 20.0}, {-50.0, 20.0}}, 15.0},
    };
    for (int rate : kRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate));
            MeterRig rig(rate);
            ASSERT_NE(rig.meter, nullptr);
            rig.play(c.signal);
            const ZEVO_DSP_LOUDNESS_INFO info = rig.info();
            // The short-term window slides across each change of level and yields values in
            // between, hence the wide tolerance.
            EXPECT_NEAR(info.range95thPercentile - info.range10thPercentile, c.range, 1.0);
        }
    }
}

TEST(LoudnessMeter, TruePeakBetweenSamples)
{
    // A quarter-rate sine at 45 degrees: every sample is at -3.01 dBFS, the wave itself peaks at 0 dBFS.
    for (int rate : kRates) {
        SCOPED_TRACE(rate);
        MeterRig rig(rate);
        ASSERT_NE(rig.meter, nullptr);
        const float sample = (float)std::pow(10.0, -3.0103 / 20.0);
        std::vector<float> block(2 * 4000);
        for (size_t f = 0; f < 4000; f++) {
            // The signs run plus, plus, minus, minus: the sine at 45, 135, 225 and 315 degrees,
            // each with a magnitude of 0.7071.
            const float v = (f % 4 == 0 || f % 4 == 1) ? sample : -sample;
            block[2 * f] = block[2 * f + 1] = v;
        }
        rig.feed(block, 2);
        EXPECT_NEAR(rig.info().maxPeak, 0.0, 0.3);
        // A sample-peak reading would show -3 dB: the peak comes from between the samples.
        EXPECT_GT(rig.info().maxPeak, -1.0);
    }
}

TEST(LoudnessMeter, SilenceReadsNoSignal)
{
    MeterRig rig(48000);
    ASSERT_NE(rig.meter, nullptr);
    ZEVO_DSP_LOUDNESS_INFO info = rig.info();
    // Before the first block the record holds its default of -80.
    EXPECT_EQ(info.momentary, -80.0f);
    EXPECT_EQ(info.integrated, -80.0f);
    rig.play({{kSilence, 0.3}});
    // Measured silence reads -80.691, the floor of -80 with the formula's -0.691 added, so it can
    // be told apart from a value that was never measured.
    EXPECT_EQ(rig.info().momentary, -80.691f);
    EXPECT_EQ(rig.info().shortTerm, -80.691f);
    EXPECT_EQ(rig.info().integrated, -80.0f); // fewer than four bins so far
    rig.play({{kSilence, 0.1}});
    info = rig.info();
    // The fourth 100 ms bin completes the first 400 ms window, and the integrated value leaves its
    // default.
    EXPECT_EQ(info.integrated, -80.691f);
    // Silence gives no range, no peak and no histogram entry, so those stay at their defaults.
    EXPECT_EQ(info.range10thPercentile, -80.0f);
    EXPECT_EQ(info.range95thPercentile, -80.0f);
    EXPECT_EQ(info.maxPeak, -80.0f);
    for (float bin : info.histogram)
        EXPECT_EQ(bin, 0.0f);
}

TEST(LoudnessMeter, ChannelWeights)
{
    struct Case
    {
        const char* name;
        int channels;
        unsigned int mask;
        double expected; // momentary of a -20 dBFS sine on the masked channels
    };
    // One channel at -20 dBFS reads -23, since a sine's mean power is 3 dB below its peak. The
    // surround weight of 1.41 adds about 1.49 dB, giving -21.51.
    const double surround = -23.0 + 10.0 * std::log10(1.41);
    const Case cases[] = {
        {"one front channel", 1, 1, -23.0},
        {"low-frequency channel", 8, 1u << 3, -80.691},
        {"surround channel", 8, 1u << 4, surround},
        {"back channel", 8, 1u << 7, surround},
        {"channel 8 and up count nothing", 10, 1u << 9, -80.691},
        {"front pair", 2, 3, -20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeterRig rig(48000);
        ASSERT_NE(rig.meter, nullptr);
        // 0.4 seconds is exactly one momentary window, so the whole signal and nothing else is
        // measured.
        rig.play({{-20.0, 0.4}}, c.channels, c.mask);
        EXPECT_NEAR(rig.info().momentary, c.expected, 0.05);
    }

    // Weights of our own restart the measurement: the next blocks start from cleared bins.
    MeterRig rig(48000);
    ASSERT_NE(rig.meter, nullptr);
    rig.play({{-20.0, 1.0}});
    // 32 floats are the 128 bytes the parameter expects; one byte less is refused below.
    float weights[32] = {};
    weights[1] = 2.0f;
    EXPECT_EQ(rig.meter->setParameterData(DSPLoudnessMeter::PARAM_WEIGHTS, weights, 127), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(rig.meter->setParameterData(DSPLoudnessMeter::PARAM_WEIGHTS, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(rig.meter->setParameterData(DSPLoudnessMeter::PARAM_WEIGHTS, weights, 128), ZEVO_OK);
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(rig.meter->getParameterData(DSPLoudnessMeter::PARAM_WEIGHTS, &data, &length, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(length, 128u);
    EXPECT_EQ(((float*)data)[1], 2.0f);
    EXPECT_EQ(((float*)data)[0], 0.0f);
    // The pending reset hands out the default record.
    EXPECT_EQ(rig.info().integrated, -80.0f);
    EXPECT_EQ(rig.info().maxPeak, -80.0f);
    rig.play({{-20.0, 0.4}}, 2, 1); // the left channel now counts nothing
    EXPECT_EQ(rig.info().momentary, -80.691f);
    // Another full momentary window, so nothing of the left-only signal remains. The weight of 2
    // adds 3 dB, and the right channel alone reads about -20.
    rig.play({{-20.0, 0.4}}, 2, 2);
    EXPECT_NEAR(rig.info().momentary, -23.0 + 10.0 * std::log10(2.0), 0.05);
}

TEST(LoudnessMeter, StatesAndResetRequests)
{
    MeterRig rig(48000);
    DSPLoudnessMeter* m = rig.meter;
    ASSERT_NE(m, nullptr);
    // 7 isn't a valid state, so reading 1 proves that the call wrote the value.
    int state = 7;
    char text[32] = {};
    ASSERT_EQ(m->getParameterInt(0, &state, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_EQ(state, 1);
    EXPECT_STREQ(text, "Analysing");
    // Indexes are checked against the parameter's type and direction: 1 isn't an int, 0 isn't
    // data, and the loudness record at 2 can't be set.
    EXPECT_EQ(m->getParameterInt(1, &state, text, (int)sizeof(text)), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->getParameterData(0, nullptr, nullptr, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->mClass.mDescription->setparameterdata(&m->mState, 2, nullptr, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(m->setParameterInt(2, 0), ZEVO_ERR_INVALID_PARAM);

    rig.play({{-10.0, 4.0}});
    const ZEVO_DSP_LOUDNESS_INFO loud = rig.info();
    EXPECT_NEAR(loud.integrated, -10.0, 0.1);
    EXPECT_NEAR(loud.maxPeak, -10.0, 0.05);
    // Four seconds hold 40 bins, and from the fourth on each one completes a 400 ms window: 37
    // entries, all at the same level. The bin index is the loudness plus 60.
    EXPECT_GT(loud.histogram[50], 30.0f); // -10 LUFS: bin 50

    // Paused: momentary and short-term move, the gated values and maxima stand.
    ASSERT_EQ(m->setParameterInt(0, 0), ZEVO_OK);
    ASSERT_EQ(m->getParameterInt(0, &state, text, (int)sizeof(text)), ZEVO_OK);
    EXPECT_STREQ(text, "Paused");
    // Louder than what was measured before, so the integrated value and the maxima would rise if
    // the pause were ignored.
    rig.play({{-3.0, 1.0}});
    ZEVO_DSP_LOUDNESS_INFO paused = rig.info();
    EXPECT_NEAR(paused.momentary, -3.0, 0.1);
    EXPECT_EQ(paused.integrated, loud.integrated);
    EXPECT_EQ(paused.maxPeak, loud.maxPeak);
    EXPECT_EQ(paused.maxMomentary, loud.maxMomentary);
    EXPECT_EQ(memcmp(paused.histogram, loud.histogram, sizeof(loud.histogram)), 0);
    ASSERT_EQ(m->setParameterInt(0, 1), ZEVO_OK);

    struct Case
    {
        const char* name;
        int request;
        bool integrationCleared;
        bool peakCleared;
    };
    // Each request is listed with what it must clear; the checks below also require that the other
    // group keeps its values.
    const Case cases[] = {
        {"peak", -2, false, true},
        {"integration", -3, true, false},
        {"both", -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the cleared values back from their defaults, so that the next request has
        // something to clear.
        rig.play({{-10.0, 1.0}});
        // Silence long enough to leave the true-peak interpolator's history.
        std::vector<float> quiet(2 * 16, 0.0f);
        rig.feed(quiet, 2);
        // The request is just noted here and carried out by the next read, so the record is looked
        // at both before and after the next feed.
        ASSERT_EQ(m->setParameterInt(0, c.request), ZEVO_OK);
        if (c.integrationCleared) {
            // Pending: the default record.
            const ZEVO_DSP_LOUDNESS_INFO pending = rig.info();
            EXPECT_EQ(memcmp(&pending, &DSPLoudnessMeter::defaultInfo(), sizeof(pending)), 0);
        }
        // 16 frames carry out the request but are too few to finish another 100 ms bin, so cleared
        // values still show their defaults.
        rig.feed(quiet, 2);
        const ZEVO_DSP_LOUDNESS_INFO after = rig.info();
        // Comparing the two truth values tests both directions: cleared when asked for, and kept
        // when not.
        EXPECT_EQ(after.integrated == -80.0f, c.integrationCleared);
        EXPECT_EQ(after.maxMomentary == -80.0f, c.integrationCleared);
        EXPECT_EQ(after.range95thPercentile == -80.0f, c.integrationCleared);
        EXPECT_EQ(after.histogram[50] == 0.0f, c.integrationCleared);
        EXPECT_EQ(after.maxPeak == -80.0f, c.peakCleared);
        // The measurement itself runs on.
        EXPECT_NEAR(after.momentary, -10.0, 0.1);
        // A request doesn't stay as the state: the parameter reads 1, analysing, again.
        ASSERT_EQ(m->getParameterInt(0, &state, nullptr, 0), ZEVO_OK);
        EXPECT_EQ(state, 1);
    }

    // The engine's reset restarts everything at the next read.
    rig.play({{-10.0, 1.0}});
    ASSERT_EQ(m->mClass.mDescription->reset(&m->mState), ZEVO_OK);
    // Ten frames trigger the restart without completing a bin. Here the momentary value is gone
    // too, unlike after the requests above.
    std::vector<float> nothing(2 * 10, 0.0f);
    rig.feed(nothing, 2);
    const ZEVO_DSP_LOUDNESS_INFO reset = rig.info();
    EXPECT_EQ(reset.momentary, -80.0f);
    EXPECT_EQ(reset.maxPeak, -80.0f);
    EXPECT_EQ(reset.integrated, -80.0f);
}

TEST(LoudnessMeter, AFailedBlockAllocationIsReturnedAndKeepsTheStatistics)
{
    MeterRig rig(48000);
    ASSERT_NE(rig.meter, nullptr);
    rig.play({{-20.0, 1.0}});
    const ZEVO_DSP_LOUDNESS_INFO before = rig.info();
    // 4800 frames are one full bin at 48 kHz, so the meter has a new bin to account for while
    // allocations fail.
    std::vector<float> block(2 * 4800);
    for (size_t f = 0; f < 4800; f++) // the same sine, on in phase
        block[2 * f] = block[2 * f + 1] = (float)(0.1 * std::sin(2.0 * M_PI * 1000.0 * (double)(48000 + f) / 48000.0));
    std::vector<float> out(block.size());
    int outChannels = 2;
    {
        // The braces bound the lifetime of this object, so the later reads can allocate again.
        EffectsTest::FailingAllocations failing;
        // Called directly because feed would assert that the read returns ZEVO_OK.
        EXPECT_EQ(rig.meter->mClass.mDescription->read(&rig.meter->mState, block.data(), out.data(), 4800, 2,
                                                       &outChannels),
                  ZEVO_ERR_MEMORY);
    }
    EXPECT_EQ(out, block) << "the input still passes";
    EXPECT_EQ(rig.info().integrated, before.integrated);
    // The rig's frame count didn't advance for the direct call, but 4800 frames are exactly 100
    // cycles of 1 kHz, so the sine still joins without a jump.
    rig.play({{-20.0, 1.0}});
    EXPECT_NEAR(rig.info().integrated, -20.0, 0.1);
}

TEST(LoudnessMeter, NonFiniteInputDoesNotStick)
{
    MeterRig rig(48000);
    ASSERT_NE(rig.meter, nullptr);
    rig.play({{-20.0, 1.0}});
    // 3e38 is finite, but its square overflows a float, so it tests the energy sums as well as the
    // input check.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3e38f}) {
        SCOPED_TRACE(bad);
        std::vector<float> block(2 * 64, 0.1f);
        // Samples 10 and 11 are the two channels of frame 5, so both get a bad value, with
        // opposite signs.
        block[10] = bad;
        block[11] = -bad;
        rig.feed(block, 2);
    }
    // 3.5 seconds is longer than the 3 second short-term window, so the blocks with bad samples
    // have left it. The integrated value and the peak do span them and must at least be finite.
    rig.play({{-20.0, 3.5}});
    const ZEVO_DSP_LOUDNESS_INFO info = rig.info();
    EXPECT_NEAR(info.momentary, -20.0, 0.1);
    EXPECT_NEAR(info.shortTerm, -20.0, 0.1);
    EXPECT_TRUE(std::isfinite(info.integrated));
    EXPECT_TRUE(std::isfinite(info.maxPeak));
}

} // namespace
