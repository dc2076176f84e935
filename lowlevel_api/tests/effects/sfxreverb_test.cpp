// The SFX reverb unit and its network, heard through the unit's read: parameter records and the deferred update,
// the network's delays at 48 kHz, the impulse response (first reflection, decay times measured by backward
// integration, frequency-dependent decay), channel spreading, tail countdown, input filters, reset and
// non-finite input.
#include "effects_test_support.h"
#include "effects_signals.h"

#include "external/dsps/sfx/foreverb/aSfxDsp.h"
#include "zevo_dsp_sfxreverb.h"

#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace Zevo;
using EffectsTest::EffectFixture;
using EffectsTest::dB;
using EffectsTest::rms;
using EffectsTest::sine;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 48000;
// The fixture checks that the mixer uses this block length too; the tail count and the settling
// blocks depend on it.
constexpr unsigned int kBlock = 1024;

/// Decay time for 60 dB from the backward-integrated energy of a mono impulse response, by a line through the
/// -5 dB and -35 dB points of the decay curve.
double schroederRT60(const std::vector<float>& ir, int rate)
{
    // One entry longer than the response, so that the last sample can add to a zero after it.
    std::vector<double> edc(ir.size() + 1, 0.0);
    // The test comes before the decrement, so the unsigned index covers size - 1 down to 0 and an
    // empty response skips the loop.
    for (size_t i = ir.size(); i-- > 0;)
        edc[i] = edc[i + 1] + (double)ir[i] * ir[i];
    // For a silent response this is 0, every level below becomes NaN and no comparison holds, so
    // the function ends with -1.
    const double total = edc[0];
    double t5 = -1.0, t35 = -1.0;
    for (size_t i = 0; i < ir.size(); i++) {
        // Energy still to come relative to the total: it starts at 0 dB and can only fall, so the
        // first crossing of each level is the one wanted.
        const double level = 10.0 * std::log10(edc[i] / total);
        if (t5 < 0.0 && level <= -5.0)
            t5 = (double)i / rate;
        if (t35 < 0.0 && level <= -35.0) {
            t35 = (double)i / rate;
            break;
        }
    }
    // A response that is cut off or silent before both levels are crossed gives -1, which fails
    // any comparison with a real decay time.
    if (t5 < 0.0 || t35 < 0.0)
        return -1.0;
    // The two points are 30 dB apart, so doubling the time between them gives 60 dB. Crossings at
    // 0.10 and 0.85 s give 1.5 s. Starting at -5 dB keeps the first reflections out of the slope.
    return (t35 - t5) * 60.0 / 30.0;
}

// Gain of y = (1 - p) * x + p * y1. It is 0 dB at direct current for each p below 1, and at any
// higher frequency it falls as p grows.
double onePoleDB(double p, double frequency)
{
    const double w = 2.0 * kPi * frequency / kRate;
    return dB((1.0 - p) / std::sqrt(1.0 - 2.0 * p * std::cos(w) + p * p));
}

/// Two one-pole stages of -1.5 dB each at `cutoff`, their pole found by bisection, at `frequency`, relative to
/// the same at 20 kHz.
double twoStageHighCutDB(double cutoff, double frequency)
{
    // A larger pole cuts more, so while mid loses less than 1.5 dB at fc the answer lies above it.
    // Sixty halvings of the 0.99 interval use up the precision of a double.
    auto pole = [](double fc) {
        double lo = 0.0, hi = 0.99;
        for (int i = 0; i < 60; i++) {
            const double mid = 0.5 * (lo + hi);
            (onePoleDB(mid, fc) > -1.5 ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    };
    // The subtraction is needed because the reference measurement runs with High Cut at its
    // default of 20 kHz, which already costs a little. For 1000 Hz at 8000 Hz the result is about
    // -27 dB.
    return 2.0 * (onePoleDB(pole(cutoff), frequency) - onePoleDB(pole(20000.0), frequency));
}

/// A band-pass biquad of unit peak gain and Q 2 at `centre`.
std::vector<float> bandPass(const std::vector<float>& x, double centre)
{
    // The coefficient b1 is 0 for this shape, so the loop has no x1 term. Dividing by a0 first
    // gives the unit peak.
    const double w = 2.0 * kPi * centre / kRate, alpha = std::sin(w) / (2.0 * 2.0), a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> y(x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < x.size(); i++) {
        const double v = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value is overwritten first; the other order would put the same sample in both
        // places.
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = (float)v;
    }
    return y;
}

// Gives the tests a reverb with or without its dry path and a render loop that makes the same two
// calls as the mixer, which the tail logic needs.
class SfxReverbTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        ASSERT_EQ(s->mSampleRate, kRate);
        ASSERT_EQ(s->mDSPBlockSize, kBlock);
    }

    // The cast is valid because the unit is made from this class's own description. A null from
    // makeUnit passes through for the caller to check.
    DSPSfxReverb* makeReverb() { return (DSPSfxReverb*)makeUnit(DSPSfxReverb::getDescription()); }

    /// A reverb with the dry path off.
    DSPSfxReverb* makeWetReverb()
    {
        // The lowest dry setting must mean no dry signal at all: the nine-channel case below
        // expects exact zeros with an impulse at the input.
        DSPSfxReverb* reverb = makeReverb();
        if (reverb)
            setAndApply(reverb, DSPSfxReverb::PARAM_DRYLEVEL, -80.0f);
        return reverb;
    }

    /// Runs the input as the mixer does: should-I-process with active inputs, then the read, block by block.
    std::vector<float> render(DSPSfxReverb* reverb, const std::vector<float>& input, int channels,
                              unsigned int blockFrames = kBlock)
    {
        std::vector<float> output;
        output.reserve(input.size());
        const size_t frames = input.size() / (size_t)channels;
        const ZEVO_DSP_DESCRIPTION* d = reverb->mClass.mDescription;
        // The last block may be shorter than the rest. The input has to hold whole frames; samples
        // beyond the last whole frame would be dropped.
        for (size_t at = 0; at < frames; at += blockFrames) {
            const size_t length = std::min<size_t>(blockFrames, frames - at);
            // The call does more than ask: with active inputs it reloads the tail counter. A read
            // with that counter at 0 gives just the dry path, so without this line the network
            // would not be heard.
            EXPECT_EQ(d->shouldiprocess(&reverb->mState, 0, (unsigned int)length, 0, channels, 0), ZEVO_OK);
            const std::vector<float> block(input.begin() + (ptrdiff_t)(at * (size_t)channels),
                                           input.begin() + (ptrdiff_t)((at + length) * (size_t)channels));
            const std::vector<float> out = readBlock(reverb, block, channels);
            output.insert(output.end(), out.begin(), out.end());
        }
        return output;
    }

    /// The wet impulse response of a reverb, mono, with an impulse of 1 at frame 0.
    std::vector<float> impulseResponse(DSPSfxReverb* reverb, size_t frames, int channels = 1)
    {
        std::vector<float> in(frames * (size_t)channels, 0.0f);
        // Channel 0 of frame 0 alone, whatever the channel count.
        in[0] = 1.0f;
        return render(reverb, in, channels);
    }
};

TEST_F(SfxReverbTest, DescriptionRecordsAndClass)
{
    const DSPClassDescription* cls = DSPSfxReverb::getDescription();
    // Repeated calls must hand out the same record, since a class is identified by its address
    // here.
    EXPECT_EQ(cls, DSPSfxReverb::getDescription());
    EXPECT_EQ(cls->mType, ZEVO_DSP_TYPE_SFXREVERB);
    // Pins the number itself, so that a shift in the enum is noticed.
    EXPECT_EQ(cls->mType, 19);
    EXPECT_EQ(cls->mHookMask, 2);
    EXPECT_NE(cls->mHook, nullptr);
    EXPECT_EQ(cls->mChannels, 0);
    EffectsTest::expectFloatParameters(cls->mDescription, "Zevo Reverb",
                                       {
                                           { "Decay Time", "ms", 100.0f, 20000.0f, 1500.0f, "Decay Time" },
                                           { "Early Delay", "ms", 0.0f, 300.0f, 20.0f, "Early Delay" },
                                           { "Late Delay", "ms", 0.0f, 100.0f, 40.0f, "Late Delay" },
                                           { "HF Reference", "Hz", 20.0f, 20000.0f, 5000.0f, "HF Reference" },
                                           { "HF Decay Ratio", "%", 10.0f, 200.0f, 50.0f, "HF Decay Ratio" },
                                           { "Diffusion", "%", 0.0f, 100.0f, 100.0f, "Diffusion" },
                                           { "Density", "%", 0.0f, 100.0f, 100.0f, "Density" },
                                           { "Low Shelf Frequ", "Hz", 20.0f, 1000.0f, 250.0f,
                                             "Low Shelf Frequency" },
                                           { "Low Shelf Gain", "dB", -48.0f, 12.0f, 0.0f, "Low Shelf Gain" },
                                           { "High Cut", "Hz", 20.0f, 20000.0f, 20000.0f, "High Cut" },
                                           { "Early/Late Mix", "%", 0.0f, 100.0f, 50.0f, "Early/Late Mix" },
                                           { "Wet Level", "dB", -80.0f, 20.0f, -6.0f, "Wet Level" },
                                           { "Dry Level", "dB", -80.0f, 20.0f, 0.0f, "Dry Level" },
                                       });
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_NE(d->create, nullptr);
    EXPECT_NE(d->release, nullptr);
    EXPECT_NE(d->reset, nullptr);
    EXPECT_NE(d->read, nullptr);
    // Audio goes through the read callback alone, and as all thirteen parameters are floats, the
    // setters for the other kinds stay empty.
    EXPECT_EQ(d->process, nullptr);
    EXPECT_EQ(d->setposition, nullptr);
    EXPECT_NE(d->shouldiprocess, nullptr);
    EXPECT_EQ(d->setparameterint, nullptr);
    EXPECT_EQ(d->setparameterbool, nullptr);
    EXPECT_EQ(d->setparameterdata, nullptr);
}

TEST_F(SfxReverbTest, CreatedByTypeThroughTheEngine)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_SFXREVERB, &dsp), ZEVO_OK);
    int type = 0;
    EXPECT_EQ(dsp->getType(&type), ZEVO_OK);
    EXPECT_EQ(type, 19);
    char name[64] = {};
    EXPECT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Reverb");
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

TEST_F(SfxReverbTest, DefaultsAndTextsReadBack)
{
    DSPSfxReverb* reverb = makeReverb();
    ASSERT_NE(reverb, nullptr);
    struct Row
    {
        int index;
        float value;
        const char* text;
    };
    // The mix and wet level, 10 and 11, print as whole numbers; the others print six decimals.
    const Row rows[] = {
        { 0, 1500.0f, "1500.000000" }, { 1, 20.0f, "20.000000" },   { 2, 40.0f, "40.000000" },
        { 3, 5000.0f, "5000.000000" }, { 4, 50.0f, "50.000000" },   { 5, 100.0f, "100.000000" },
        { 6, 100.0f, "100.000000" },   { 7, 250.0f, "250.000000" }, { 8, 0.0f, "0.000000" },
        { 9, 20000.0f, "20000.000000" }, { 10, 50.0f, "50" },        { 11, -6.0f, "-6" },
        { 12, 0.0f, "0.000000" },
    };
    for (const Row& r : rows) {
        const auto reading = EffectsTest::readParameter(reverb, r.index);
        EXPECT_EQ(reading.value, r.value) << r.index;
        EXPECT_EQ(reading.text, r.text) << r.index;
    }
    // Valid indices run from 0 to 12, so 13 is the first one past the end. The unit's internal
    // functions are called directly to show that they check the index themselves.
    EXPECT_EQ(reverb->getParameterFloatInternal(13, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(reverb->setParameterFloatInternal(13, 1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(reverb->setParameterFloatInternal(-1, 1.0f), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(SfxReverbTest, ChangesApplyWhenTheMixerRunsTheQueuedUpdate)
{
    DSPSfxReverb* reverb = makeReverb();
    ASSERT_NE(reverb, nullptr);
    // The setter queues the value, so reading back still gives 1500 until the flush stands in for
    // the mixer running its queue.
    ASSERT_EQ(reverb->setParameterFloat(DSPSfxReverb::PARAM_DECAYTIME, 2000.0f), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(reverb, 0).value, 1500.0f);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(reverb, 0).value, 2000.0f);

    // The text of parameters 10 and 11 drops the fraction rather than rounding it: 33.9 reads "33"
    // and -6.5 reads "-6", while the stored value keeps its fraction.
    struct Row
    {
        int index;
        float set;
        float readBack;
        const char* text;
    };
    // Out-of-range values reach the unit at the nearer end of the range.
    const Row rows[] = {
        { 0, 50.0f, 100.0f, "100.000000" },    { 0, 1e9f, 20000.0f, "20000.000000" },
        { 4, 5.0f, 10.0f, "10.000000" },       { 9, 30000.0f, 20000.0f, "20000.000000" },
        { 11, -6.5f, -6.5f, "-6" },            { 10, 33.9f, 33.9f, "33" },
        { 11, -200.0f, -80.0f, "-80" },        { 8, -100.0f, -48.0f, "-48.000000" },
    };
    for (const Row& r : rows) {
        setAndApply(reverb, r.index, r.set);
        const auto reading = EffectsTest::readParameter(reverb, r.index);
        EXPECT_EQ(reading.value, r.readBack) << r.index << " " << r.set;
        EXPECT_EQ(reading.text, r.text) << r.index << " " << r.set;
    }
    // Holds 20000, left by the 1e9 row above. The flush after the two refused calls matters: a bad
    // value that had been queued despite the error would show up only then.
    const float before = EffectsTest::readParameter(reverb, 0).value;
    EXPECT_EQ(reverb->setParameterFloat(0, NAN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(reverb->setParameterFloat(0, INFINITY), ZEVO_ERR_INVALID_FLOAT);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(reverb, 0).value, before);
}

TEST_F(SfxReverbTest, DampingDesignGivesTheWantedGain)
{
    struct Row
    {
        float gain;
        float frequency;
    };
    // For a gain of 0.5 at 5000 Hz the cosine is 0.7934 and the pole comes to 0.691: 0.309 / 0.617
    // = 0.5. The loop checks each pole by putting it back into the filter's gain formula.
    const Row rows[] = { { 0.5f, 5000.0f }, { 0.9f, 1000.0f }, { 0.841f, 20000.0f }, { 0.1f, 2000.0f },
                         { 0.99f, 12000.0f } };
    for (const Row& r : rows) {
        const double p = DSPSfxReverb::dampingPole(r.gain, r.frequency, kRate);
        const double w = 2.0 * kPi * r.frequency / kRate;
        // |(1 - p) / (1 - p e^-jw)|
        const double magnitude = (1.0 - p) / std::sqrt(1.0 - 2.0 * p * std::cos(w) + p * p);
        EXPECT_NEAR(magnitude, r.gain, 2e-3) << r.gain << " at " << r.frequency;
    }
    // A one-pole damping filter can't amplify, so a gain of 1 or more gets a pole of 0, which
    // leaves the signal alone. NaN gets the same answer and so does not reach the network.
    EXPECT_EQ(DSPSfxReverb::dampingPole(1.0f, 5000.0f, kRate), 0.0f);
    EXPECT_EQ(DSPSfxReverb::dampingPole(3.0f, 5000.0f, kRate), 0.0f);
    EXPECT_EQ(DSPSfxReverb::dampingPole(NAN, 5000.0f, kRate), 0.0f);
    // Gains that would need a pole past 0.99 get 0.99.
    EXPECT_EQ(DSPSfxReverb::dampingPole(1e-6f, 20.0f, kRate), 0.99f);
    EXPECT_EQ(DSPSfxReverb::dampingPole(0.1f, 200.0f, kRate), 0.99f);
}

TEST_F(SfxReverbTest, NetworkDelaysAt48kHz)
{
    DSPSfxReverb* reverb = makeReverb();
    ASSERT_NE(reverb, nullptr);
    const SfxReverbCore& core = reverb->mCore;
    // Delays are in frames, each line about 1.32 times as long as the one before. The buffer
    // lengths are powers of two with room above the delay, so 3865 fits in 4096 while 5102 needs
    // 8192.
    const int lineDelays[] = { 2928, 3865, 5102, 6734, 8889, 11734, 15489, 20445 };
    const int lineLengths[] = { 4096, 4096, 8192, 8192, 16384, 16384, 16384, 32768 };
    const int outTaps[] = { 72, 106, 156, 229, 336, 494, 727, 1068 };
    const int multiTaps[] = { 240, 381, 606, 964, 1533, 2438, 3877 };
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(core.mLineDelay[k], lineDelays[k]) << k;
        EXPECT_EQ(core.mLineLength[k], lineLengths[k]) << k;
        EXPECT_EQ(core.mOutTapDelay[k], outTaps[k]) << k;
    }
    for (int k = 0; k < 7; k++)
        EXPECT_EQ(core.mMultiDelay[k], multiTaps[k]) << k;
    EXPECT_EQ(core.mMultiLength, 4096);
    EXPECT_EQ(core.mAllPassDelay[0], 283);
    EXPECT_EQ(core.mAllPassDelay[1], 369);
    EXPECT_EQ(core.mAllPassLength[0], 512);
    EXPECT_EQ(core.mAllPassLength[1], 512);
    EXPECT_EQ(core.mPreLength, 32768);
    // The default early delay of 20 ms is 960 frames. The late tap counts from the input as well,
    // so it stands at 20 + 40 = 60 ms, or 2880 frames. At the top of both ranges it would be 400
    // ms, 19200 frames, which the 32768-frame buffer still holds.
    EXPECT_EQ(core.mTapDelay[0], 960);
    EXPECT_EQ(core.mTapDelay[1], 2880);

    // The rows fit the smallest power of two above the delay plus one. A delay of 0 gives 2, a
    // delay of 1 gives 4, 0.0059 s is 283 frames and gives 512, and 4095 gives 8192 because 4096
    // is not above 4096.
    struct LengthRow
    {
        float seconds;
        int length;
    };
    for (const LengthRow& r : { LengthRow{ 0.0f, 2 }, LengthRow{ 1.0f / 48000.0f, 4 }, LengthRow{ 0.0059f, 512 },
                                LengthRow{ 4095.0f / 48000.0f, 8192 } })
        EXPECT_EQ(SfxReverbCore::bufferLength(r.seconds, kRate), r.length) << r.seconds;
}

TEST_F(SfxReverbTest, FirstReflectionArrivesOneSampleBeforeTheEarlyDelay)
{
    struct Row
    {
        float earlyMs;
        size_t first;
    };
    // 20 ms is 960 frames and the sound arrives at 959. With no delay it arrives with the impulse,
    // since it can't come before it.
    const Row rows[] = { { 20.0f, 959 }, { 5.0f, 239 }, { 100.0f, 4799 }, { 0.0f, 0 } };
    for (const Row& r : rows) {
        DSPSfxReverb* reverb = makeWetReverb();
        ASSERT_NE(reverb, nullptr);
        setAndApply(reverb, DSPSfxReverb::PARAM_EARLYDELAY, r.earlyMs);
        // The taps move over one block; settle them on silence first.
        render(reverb, std::vector<float>(kBlock, 0.0f), 1);
        const std::vector<float> ir = impulseResponse(reverb, 8192);
        // Starts at the length of the response, so a reverb that stays silent fails the comparison
        // instead of passing for the 0 ms row.
        size_t first = ir.size();
        for (size_t i = 0; i < ir.size(); i++) {
            if (std::fabs(ir[i]) > 1e-6f) {
                first = i;
                break;
            }
        }
        EXPECT_EQ(first, r.first) << r.earlyMs << " ms";
    }
}

TEST_F(SfxReverbTest, DecayTimeMeasuredFromTheImpulseResponse)
{
    for (float decayMs : { 1000.0f, 1500.0f, 5000.0f }) {
        DSPSfxReverb* reverb = makeWetReverb();
        ASSERT_NE(reverb, nullptr);
        // With high and low frequencies decaying at the same rate, one slope describes the whole
        // response. At the default of 50 % the broadband figure would not match the set time.
        setAndApply(reverb, DSPSfxReverb::PARAM_HFDECAYRATIO, 100.0f);
        setAndApply(reverb, DSPSfxReverb::PARAM_DECAYTIME, decayMs);
        render(reverb, std::vector<float>(kBlock, 0.0f), 1);
        // The response must run well past the -35 dB point, because backward integration bends
        // downwards where the recording ends. For 1000 ms this gives 57600 + 24000 = 81600 frames,
        // or 1.7 s.
        const size_t frames = (size_t)(decayMs * 0.001f * kRate * 1.2f) + kRate / 2;
        const std::vector<float> ir = impulseResponse(reverb, frames);
        const double rt60 = schroederRT60(ir, kRate) * 1000.0;
        EXPECT_NEAR(rt60, decayMs, 0.15 * decayMs) << decayMs;
    }
}

TEST_F(SfxReverbTest, DecayTimePerBandFollowsTheHighFrequencyRatio)
{
    // Decay times of the impulse response in two bands, from the band-passed response's backward integration.
    struct Row
    {
        float ratio;
        double lowMs, highMs; // expected at 500 Hz and 8 kHz; 0: only shorter than at 500 Hz
    };
    // A ratio of 200 still expects 1500 ms at 8 kHz, not 3000: damping can take energy out of the
    // high band but not add any. At 50 the exact figure is left open and just a clear shortening
    // is asked for.
    const Row rows[] = { { 100.0f, 1500.0, 1500.0 }, { 50.0f, 1500.0, 0.0 }, { 200.0f, 1500.0, 1500.0 } };
    for (const Row& r : rows) {
        DSPSfxReverb* reverb = makeWetReverb();
        ASSERT_NE(reverb, nullptr);
        setAndApply(reverb, DSPSfxReverb::PARAM_HFDECAYRATIO, r.ratio);
        render(reverb, std::vector<float>(kBlock, 0.0f), 1);
        const std::vector<float> ir = impulseResponse(reverb, (size_t)kRate * 3);
        // The bands are split after rendering, so one response serves both measurements and the
        // reverb's input filters play no part in the choice of band.
        const double low = schroederRT60(bandPass(ir, 500.0), kRate) * 1000.0;
        const double high = schroederRT60(bandPass(ir, 8000.0), kRate) * 1000.0;
        EXPECT_NEAR(low, r.lowMs, 0.15 * r.lowMs) << r.ratio;
        if (r.highMs > 0.0)
            EXPECT_NEAR(high, r.highMs, 0.15 * r.highMs) << r.ratio;
        else
            EXPECT_LT(high, 0.75 * low) << r.ratio;
    }
}

TEST_F(SfxReverbTest, OutputsSpreadOverChannels)
{
    // The network hears the sum of the channels, so an impulse on channel 0 drives it alike for every count.
    const size_t frames = 10 * kBlock;
    // Each channel count gets a fresh reverb, so no tail carries over. The check is not fatal
    // because the lambda returns a value.
    auto response = [&](int channels) {
        DSPSfxReverb* reverb = makeWetReverb();
        EXPECT_NE(reverb, nullptr);
        return impulseResponse(reverb, frames, channels);
    };
    const std::vector<float> mono = response(1), stereo = response(2), three = response(3), eight = response(8),
                             nine = response(9);
    // The eight-channel render serves as the reference: each of its channels carries one output of
    // the network, and the other layouts are checked as sums of them. Doubles keep the sums from
    // adding their own rounding.
    auto eighth = [&](size_t i, int c) { return (double)eight[i * 8 + (size_t)c]; };
    double energy = 0.0;
    for (size_t i = 0; i < frames; i++) {
        double sum = 0.0;
        for (int c = 0; c < 8; c++)
            sum += eighth(i, c);
        energy += sum * sum;
        SCOPED_TRACE(i);
        ASSERT_NEAR(mono[i], sum, 1e-5);
        // In stereo the even outputs go left and the odd ones right.
        ASSERT_NEAR(stereo[i * 2], eighth(i, 0) + eighth(i, 2) + eighth(i, 4) + eighth(i, 6), 1e-5);
        ASSERT_NEAR(stereo[i * 2 + 1], eighth(i, 1) + eighth(i, 3) + eighth(i, 5) + eighth(i, 7), 1e-5);
        // Three channels: taps and lines 6 and 7 are not heard.
        for (int c = 0; c < 3; c++)
            ASSERT_NEAR(three[i * 3 + (size_t)c], eighth(i, c) + eighth(i, c + 3), 1e-5);
        // More than eight channels gives no wet signal at all, and with the dry path off the
        // result is exactly zero, even on the channel that carries the impulse.
        for (int c = 0; c < 9; c++)
            ASSERT_EQ(nine[i * 9 + (size_t)c], 0.0f);
    }
    // Silence in every layout would satisfy all the sums above, so the reference has to prove that
    // it carries sound, as a whole and on each channel.
    EXPECT_GT(energy, 1e-3);
    for (int c = 0; c < 8; c++)
        EXPECT_GT(rms(eight, 0, frames, 8, c), 1e-3) << c;
}

TEST_F(SfxReverbTest, TailCountdownThenSilence)
{
    DSPSfxReverb* reverb = makeReverb();
    ASSERT_NE(reverb, nullptr);
    const ZEVO_DSP_DESCRIPTION* d = reverb->mClass.mDescription;
    // Never active: silent at once.
    EXPECT_EQ(d->shouldiprocess(&reverb->mState, 1, kBlock, 0, 1, 0), ZEVO_ERR_DSP_SILENCE);
    // Defaults at 48 kHz: 94 x 1500 x 48000 / 60000 = 112800 frames of tail after the last active block.
    EXPECT_EQ(d->shouldiprocess(&reverb->mState, 0, kBlock, 0, 1, 0), ZEVO_OK);
    // Counts the idle blocks that are still processed. The cap of 1000 ends the loop if the
    // counter never runs out.
    int idleBlocks = 0;
    while (d->shouldiprocess(&reverb->mState, 1, kBlock, 0, 1, 0) == ZEVO_OK && idleBlocks < 1000)
        idleBlocks++;
    // Works out to 112799 / 1024, which is 110 in integers. After 110 idle blocks 112640 frames
    // have been used and 160 remain; the next block uses those up and reports silence.
    EXPECT_EQ(idleBlocks, (112800 - (int)kBlock + (int)kBlock - 1) / (int)kBlock);

    // At -80 dB wet the tail is not reloaded: the unit then passes the dry signal alone.
    setAndApply(reverb, DSPSfxReverb::PARAM_WETLEVEL, -80.0f);
    setAndApply(reverb, DSPSfxReverb::PARAM_DRYLEVEL, -6.0f);
    // An active block is announced, which at an audible wet level would start a new tail. The idle
    // call at the end returns silence at once, showing that none was started.
    EXPECT_EQ(d->shouldiprocess(&reverb->mState, 0, kBlock, 0, 1, 0), ZEVO_OK);
    const std::vector<float> in = sine(440.0, kBlock);
    const std::vector<float> out = readBlock(reverb, in, 1);
    const float gain = std::pow(10.0f, -6.0f / 20.0f);
    // Compared exactly: the dry path is one multiplication, and any trace of the network would
    // break the equality.
    for (size_t i = 0; i < in.size(); i++)
        ASSERT_EQ(out[i], in[i] * gain) << i;
    EXPECT_EQ(d->shouldiprocess(&reverb->mState, 1, kBlock, 0, 1, 0), ZEVO_ERR_DSP_SILENCE);
}

TEST_F(SfxReverbTest, DryLevelTakesEffectOnTheNextBlockWithoutTheQueue)
{
    DSPSfxReverb* reverb = makeReverb();
    ASSERT_NE(reverb, nullptr);
    // Set without a flush, unlike the decay time, which keeps its old value until the queue runs.
    // Here both the next block and the value read back must already show the new level.
    ASSERT_EQ(reverb->setParameterFloat(DSPSfxReverb::PARAM_DRYLEVEL, -12.0f), ZEVO_OK);
    // Not flushed: the tail counter is 0, so this block is the dry path.
    const std::vector<float> in = sine(1000.0, kBlock);
    const std::vector<float> out = readBlock(reverb, in, 1);
    EXPECT_NEAR(rms(out, 0, kBlock) / rms(in, 0, kBlock), std::pow(10.0, -12.0 / 20.0), 1e-5);
    EXPECT_EQ(EffectsTest::readParameter(reverb, DSPSfxReverb::PARAM_DRYLEVEL).value, -12.0f);
}

TEST_F(SfxReverbTest, InputFiltersShapeTheWetLevel)
{
    // Steady tones: the network after the input filters is linear, so the ratio of wet levels with and without
    // a setting is the filter's gain at the tone.
    auto wetLevel = [this](int index, float value, double frequency) {
        DSPSfxReverb* reverb = makeWetReverb();
        EXPECT_NE(reverb, nullptr);
        setAndApply(reverb, DSPSfxReverb::PARAM_DIFFUSION, 100.0f);
        // An index of -1 asks for the reference, a reverb with no setting changed beyond those
        // above.
        if (index >= 0)
            setAndApply(reverb, index, value);
        // Three seconds are rendered and the last one is measured. By then the 1.5 s decay has
        // brought the echoes to a steady level, and a whole-number frequency fits whole cycles
        // into the window.
        const std::vector<float> out = render(reverb, sine(frequency, (size_t)kRate * 3), 1);
        return rms(out, (size_t)kRate * 2, (size_t)kRate * 3);
    };
    struct Row
    {
        int index;
        float value;
        double frequency;
        double expectedDB;
        double toleranceDB;
    };
    // The shelf is tested well below and well above its default 250 Hz corner, where it should
    // give its full gain and none. High Cut consists of two stages of -1.5 dB each, hence -3 dB at
    // its own frequency.
    const Row rows[] = {
        { DSPSfxReverb::PARAM_LOWSHELFGAIN, -12.0f, 60.0, -12.0, 1.0 },
        { DSPSfxReverb::PARAM_LOWSHELFGAIN, -12.0f, 8000.0, 0.0, 0.5 },
        { DSPSfxReverb::PARAM_LOWSHELFGAIN, 6.0f, 40.0, 6.0, 1.0 },
        { DSPSfxReverb::PARAM_HIGHCUT, 1000.0f, 1000.0, -3.0, 0.5 },
        { DSPSfxReverb::PARAM_HIGHCUT, 1000.0f, 100.0, 0.0, 0.3 },
        { DSPSfxReverb::PARAM_HIGHCUT, 1000.0f, 8000.0, twoStageHighCutDB(1000.0, 8000.0), 0.5 },
    };
    for (const Row& r : rows) {
        // The network treats a tone alike in both runs, so its uneven response at that frequency
        // cancels and the filter's gain remains.
        const double ratio = wetLevel(r.index, r.value, r.frequency) / wetLevel(-1, 0.0f, r.frequency);
        EXPECT_NEAR(dB(ratio), r.expectedDB, r.toleranceDB) << r.index << " " << r.value << " at " << r.frequency;
    }
}

TEST_F(SfxReverbTest, ShelfAtZeroGainIsBypassed)
{
    DSPSfxReverb* a = makeWetReverb();
    DSPSfxReverb* b = makeWetReverb();
    ASSERT_TRUE(a && b);
    // Goes through a real shelf setting and back, so the filter has been designed once. Both
    // updates are applied before any audio runs.
    setAndApply(b, DSPSfxReverb::PARAM_LOWSHELFGAIN, -12.0f);
    setAndApply(b, DSPSfxReverb::PARAM_LOWSHELFGAIN, 0.0f);
    const std::vector<float> in = sine(100.0, 4 * kBlock);
    // Exact equality: a shelf that still ran at 0 dB could differ in the last bits.
    EXPECT_EQ(render(a, in, 1), render(b, in, 1));
}

TEST_F(SfxReverbTest, ResetClearsTheTailAndKeepsSettings)
{
    DSPSfxReverb* reverb = makeWetReverb();
    ASSERT_NE(reverb, nullptr);
    setAndApply(reverb, DSPSfxReverb::PARAM_DECAYTIME, 3000.0f);
    // Gains ramp to their first values over the first block.
    render(reverb, std::vector<float>(kBlock, 0.0f), 1);
    const std::vector<float> before = impulseResponse(reverb, 4 * kBlock);
    // Shows that the tail is audible at this point without a reset, which gives the silence
    // afterwards its meaning.
    EXPECT_GT(rms(before, 2 * kBlock, 4 * kBlock), 1e-3);
    resetUnit(reverb);
    // The four silent blocks also let the gains settle again, so the second impulse meets the same
    // state as the first.
    const std::vector<float> after = render(reverb, std::vector<float>(4 * kBlock, 0.0f), 1);
    for (float v : after)
        ASSERT_LT(std::fabs(v), 1e-9f);
    EXPECT_EQ(EffectsTest::readParameter(reverb, 0).value, 3000.0f);
    // The same impulse gives the same response again.
    const std::vector<float> again = impulseResponse(reverb, 4 * kBlock);
    for (size_t i = 0; i < again.size(); i++)
        ASSERT_NEAR(again[i], before[i], 1e-6f) << i;
}

TEST_F(SfxReverbTest, NonFiniteInputClearsTheNetworkAtTheBlockEnd)
{
    for (float bad : { NAN, INFINITY, -INFINITY }) {
        DSPSfxReverb* reverb = makeReverb();
        ASSERT_NE(reverb, nullptr);
        // As two channels this is one block of 1024 frames, with the bad value on channel 0 of
        // frame 50. The rest of that block may be spoiled; the blocks that follow may not.
        std::vector<float> in = sine(300.0, 2 * kBlock);
        in[100] = bad;
        render(reverb, in, 2);
        const std::vector<float> next = render(reverb, sine(300.0, 8 * kBlock), 2);
        for (float v : next)
            ASSERT_TRUE(std::isfinite(v)) << bad;
        // Looks at the last two of the four blocks, late enough for the cleared network to have
        // filled again. A reverb that stayed mute after the clearing would fail here.
        EXPECT_GT(rms(next, 2 * kBlock, 4 * kBlock, 2), 1e-3) << bad;
    }
}

TEST_F(SfxReverbTest, BlocksLongerThanTheMixerBlockRunWhole)
{
    DSPSfxReverb* a = makeWetReverb();
    DSPSfxReverb* b = makeWetReverb();
    ASSERT_TRUE(a && b);
    std::vector<float> in(8 * kBlock, 0.0f);
    in[0] = 1.0f;
    // The first reflection falls at frame 959, while the gains are still on their first ramp. For
    // the two outputs to agree, the ramp must take the same time whether 1024 or 4096 frames are
    // read at once.
    const std::vector<float> blocks = render(a, in, 1, kBlock);
    const std::vector<float> whole = render(b, in, 1, 4 * kBlock);
    for (size_t i = 0; i < in.size(); i++)
        ASSERT_NEAR(whole[i], blocks[i], 1e-6f) << i;
}

TEST_F(SfxReverbTest, NoSubnormalOutputAfterLongSilence)
{
    const unsigned int csr = _mm_getcsr();
    // Turns off flush-to-zero and denormals-are-zero, so subnormal values would show in the output
    // instead of being rounded away by the processor.
    _mm_setcsr(csr & ~0x8040u);
    DSPSfxReverb* reverb = makeWetReverb();
    ASSERT_NE(reverb, nullptr);
    setAndApply(reverb, DSPSfxReverb::PARAM_DECAYTIME, 20000.0f);
    // Rendered as two channels, these samples last 10 seconds. The longest decay setting keeps the
    // network running on its own feedback throughout.
    std::vector<float> in((size_t)kRate * 20, 0.0f);
    in[0] = 1.0f;
    const std::vector<float> out = render(reverb, in, 2);
    size_t subnormal = 0;
    for (float v : out)
        subnormal += std::fpclassify(v) == FP_SUBNORMAL;
    // Restored before the final check, so later tests run with the mode they expect.
    _mm_setcsr(csr);
    EXPECT_EQ(subnormal, 0u);
}

TEST(SfxReverbCoreTest, WithoutAnInputBlockOnlyTheDryPathIsHeard)
{
    // A network whose input block could not be allocated (a failed reset) must not run on it.
    SfxReverbCore core{};
    // The core runs without a reverb unit here, but the system is created before init and released
    // after the core has given up its buffers.
    Zevo::System* system = nullptr;
    ASSERT_EQ(Zevo::createSystem(&system), ZEVO_OK);
    ASSERT_EQ(core.init(kRate), 0);
    EXPECT_FALSE(core.hasInput());
    const std::vector<float> in = sine(440.0, 512);
    // Filled with a value the dry path can't produce, so a sample that process leaves unwritten is
    // noticed.
    std::vector<float> out(in.size(), -7.0f);
    // Opens both wet gains, so that the network would be heard if it ran. Otherwise a pure dry
    // output would prove nothing.
    core.mEarlyGain.target = core.mLateGain.target = 1.0f;
    core.process(in.data(), out.data(), 1, 512, 0.5f);
    for (size_t i = 0; i < in.size(); i++)
        ASSERT_EQ(out[i], in[i] * 0.5f) << i;
    // From here on the same core has an input block and must start working without a second init.
    ASSERT_EQ(core.allocateInput(512), 0);
    // The first reflection comes after the initial early delay of 40 ms.
    for (int block = 0; block < 4; block++)
        core.process(in.data(), out.data(), 1, 512, 0.0f);
    // The early delay of 40 ms is 1920 frames. Each call overwrites out, so this looks at the
    // fourth block alone, frames 1536 to 2047, where the reflection arrives. The dry gain is 0, so
    // what is heard is wet.
    EXPECT_GT(rms(out, 0, 512), 1e-4);
    core.release();
    // The input delay and the last of the eight lines stand for the rest: release must clear the
    // pointers, not just free the memory.
    EXPECT_EQ(core.mPre, nullptr);
    EXPECT_EQ(core.mLine[7], nullptr);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
