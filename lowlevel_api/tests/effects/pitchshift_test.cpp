// The pitch shifter: its records and setters, the frequency of shifted sines measured from the output, the
// latency and gain at pitch 1, dropped components, pass-through and silence, units of different FFT sizes side by
// side, and two engines mixing pitch shifters on their own threads.
#include "effects_test_support.h"

#include "voice_rig.h"
#include "zevo_dsp_pitchshift.h"
#include "zevo_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

constexpr int kRate = 48000;

// Every channel gets the same samples, interleaved, so one channel can serve as the reference for
// the others.
std::vector<float> sine(size_t frames, int channels, double hz, double amplitude, int rate = kRate)
{
    std::vector<float> v(frames * (size_t)channels);
    for (size_t f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++)
            v[f * (size_t)channels + (size_t)c] = (float)(amplitude * std::sin(2.0 * M_PI * hz * (double)f / rate));
    return v;
}

/// The frequency (to 2 Hz) of the strongest component between `low` and `high` Hz in channel 0 of `block`,
/// scanned with a Hann-windowed single-bin transform.
double strongestFrequency(const std::vector<float>& block, int channels, double low, double high, int rate = kRate)
{
    // The result is only as sharp as the block is long: 8192 frames at 48000 Hz resolve about 6
    // Hz. The peak is several times wider than the 2 Hz step, so the scan cannot step over it.
    const size_t n = block.size() / (size_t)channels;
    double best = 0.0, bestHz = 0.0;
    for (double hz = low; hz <= high; hz += 2.0) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; i++) {
            // The window fades both ends to zero, so the block need not hold whole periods of the
            // tone; without it, energy would spread far from the true frequency.
            const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * (double)i / (double)n);
            const double x = w * block[i * (size_t)channels];
            const double phase = 2.0 * M_PI * hz * (double)i / rate;
            re += x * std::cos(phase);
            im += x * std::sin(phase);
        }
        const double power = re * re + im * im;
        // The comparison is strict, so the lowest of equally strong frequencies wins and a silent
        // block returns 0.0, which no expected frequency matches.
        if (power > best) {
            best = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

// The empty case returns 0.0 to avoid dividing by zero. The level covers all channels together.
double rms(const std::vector<float>& v)
{
    double sum = 0.0;
    for (float x : v)
        sum += (double)x * x;
    return v.empty() ? 0.0 : std::sqrt(sum / (double)v.size());
}

class PitchShiftTest : public EffectFixture
{
protected:
    DSPPitchShift* makeShifter() { return (DSPPitchShift*)makeUnit(DSPPitchShift::getDescription()); }
    // An explicit channel count takes precedence; only when it is 0 does the speaker mode decide.
    // The pass-through test uses the result as the number of channels a unit holds at its default
    // setting of 0.
    int outputChannels() const
    {
        return s->mSpeakerModeChannels > 0 ? s->mSpeakerModeChannels : getChannelsFromSpeakerMode(s->mSpeakerMode);
    }
};

TEST_F(PitchShiftTest, DescriptionRecords)
{
    const DSPClassDescription* cls = DSPPitchShift::getDescription();
    EXPECT_EQ(cls->mType, 13);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo Pitch Shifter",
        {{"Pitch", "x", 0.5f, 2.0f, 1.0f,
          "Pitch value.  0.5 to 2.0.  Default = 1.0. 0.5 = one octave down, 2.0 = one octave up.  1.0 does not "
          "change the pitch."},
         {"FFT size", "", 256.0f, 4096.0f, 1024.0f,
          "FFT window size.  256, 512, 1024, 2048, 4096.  Default = 1024.  Increase this to reduce 'smearing'.  This "
          "effect is a warbling sound similar to when an mp3 is encoded at very low bitrates."},
         {"Overlap", "", 1.0f, 32.0f, 4.0f,
          "Window overlap.  1 to 32.  Default = 4.  Increase this to reduce 'tremolo' effect.  Increasing it by a "
          "factor of 2 doubles the CPU usage."},
         {"Max channels", "channels", 0.0f, 16.0f, 0.0f,
          "Maximum channels supported.  0 to 16.  0 = same as zevo's default output polyphony, 1 = mono, 2 = stereo "
          "etc.  See remarks for more.  Default = 0.  It is suggested to leave at 0!"}});
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_NE(d->create, nullptr);
    EXPECT_NE(d->release, nullptr);
    EXPECT_NE(d->reset, nullptr);
    EXPECT_NE(d->read, nullptr);
    // All four parameters are floats, the FFT size and the channel count included, so there is no
    // integer setter.
    EXPECT_EQ(d->setparameterint, nullptr);
}

TEST_F(PitchShiftTest, SettersStoreWhatTheyAreGiven)
{
    struct SizeCase
    {
        float value;
        int size;
    };
    // Sizes round up to the next power of two and are held between 256 and 4096: 257 becomes 512,
    // 3000 becomes 4096, while 100 and 5000 end at the limits.
    const SizeCase sizes[] = {{100.0f, 256},  {256.0f, 256},   {257.0f, 512},   {1000.0f, 1024},
                              {1024.0f, 1024}, {3000.0f, 4096}, {5000.0f, 4096}, {4096.0f, 4096}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(DSPPitchShift::fftSizeFor(c.value), c.size) << c.value;

    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    struct Case
    {
        int index;
        float value;
        float stored;
        const char* text;
    };
    // The rows run in order on one unit. They show each parameter's own rule: the pitch is limited
    // to 0.5 to 2.0, the FFT size is rounded to a power of two, an overlap of 8 reads back as 4,
    // and a channel count of 2.7 loses its fraction.
    const Case cases[] = {
        {0, 1.5f, 1.5f, "1.50"},     {0, 0.0f, 0.5f, "0.50"}, // the engine limits 0 to the minimum
        {0, 3.0f, 2.0f, "2.00"},     {1, 1000.0f, 1024.0f, "1024"}, {1, 5000.0f, 4096.0f, "4096"},
        {1, 100.0f, 256.0f, "256"},  {2, 8.0f, 4.0f, "4"},          {3, 3.0f, 3.0f, "3"},
        {3, 2.7f, 2.0f, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.value);
        setAndApply(p, c.index, c.value);
        const auto r = EffectsTest::readParameter(p, c.index);
        EXPECT_EQ(r.value, c.stored);
        EXPECT_EQ(r.text, c.text);
    }
    EXPECT_EQ(p->setParameterFloat(0, std::numeric_limits<float>::quiet_NaN()), ZEVO_ERR_INVALID_FLOAT);
    // The unit's own setter: 0 means no change of pitch.
    EXPECT_EQ(p->setParameterFloatInternal(0, 0.0f), ZEVO_OK);
    // The internal setter sees the 0 as given and stores 1.0, while the same 0 through
    // setParameterFloat was first raised to 0.5 by the engine.
    EXPECT_EQ(p->mPitch, 1.0f);
    // The parameters run from 0 to 3, so 4 is the first index past the end. The internal calls
    // have to check it themselves.
    EXPECT_EQ(p->setParameterFloatInternal(4, 1.0f), ZEVO_ERR_INVALID_PARAM);
    float value = 0.0f;
    EXPECT_EQ(p->getParameterFloatInternal(4, &value, nullptr), ZEVO_ERR_INVALID_PARAM);
    // Both results are optional; a caller may leave out the value and the text at once.
    EXPECT_EQ(p->getParameterFloatInternal(0, nullptr, nullptr), ZEVO_OK);
}

TEST_F(PitchShiftTest, TableCosineFollowsTheCosine)
{
    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    // The argument is in turns, not radians. The range covers negative values and more than a
    // whole turn, so the wrap into the table is tested in both directions, and the odd step lands
    // between table entries.
    for (double turns = -1.3; turns < 1.3; turns += 0.0137) {
        SCOPED_TRACE(turns);
        EXPECT_NEAR(DSPPitchShift::tableCos(p->mWorkspace->cosTable, (float)turns), std::cos(2.0 * M_PI * turns),
                    5e-4);
    }
}

TEST_F(PitchShiftTest, PitchOneDelaysByThreeQuartersOfTheFrameAndScalesByOneAndAHalf)
{
    // The resynthesis keeps each bin's frequency but starts its phase afresh, so the output is the input moved by
    // the latency exactly when the bin's phase at the first frame is where the resynthesis starts it: bins whose
    // number is a multiple of four.
    struct Case
    {
        float fftSize;
        int latency;
        double hz;
    };
    // The latency is the frame less one hop, with a hop of a quarter frame: 1024 - 256 = 768. Each
    // tone is the bin width times the bin number, such as 48000 / 1024 = 46.875 Hz times 20, and
    // all four bin numbers are multiples of four.
    const Case cases[] = {{1024.0f, 768, 46.875 * 20}, {256.0f, 192, 187.5 * 4}, {2048.0f, 1536, 23.4375 * 40},
                          {512.0f, 384, 93.75 * 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fftSize);
        // Every size starts with a new unit, so the silent first hop is not filled by an earlier
        // case.
        releaseUnits();
        DSPPitchShift* p = makeShifter();
        ASSERT_NE(p, nullptr);
        setAndApply(p, 1, c.fftSize);
        const double amplitude = 0.4;
        const std::vector<float> in = sine(48000, 1, c.hz, amplitude);
        const std::vector<float> out = readBlocks(p, in, 1, 512);
        // Nothing comes out before the first frame, a hop into the signal.
        for (int i = 0; i < c.latency / 3; i++)
            ASSERT_EQ(out[(size_t)i], 0.0f) << i;
        // Sample by sample comparison against the delayed input checks gain, latency and phase at
        // once; a wrong delay of a few samples would exceed the 1 percent allowed.
        double worst = 0.0;
        for (size_t i = 24000; i < 48000; i++)
            worst = std::max(worst, std::fabs(out[i] - 1.5 * in[i - (size_t)c.latency]));
        EXPECT_LT(worst, 0.01 * amplitude);
    }
    // Any steady sine keeps its frequency and comes out 1.5 times as loud.
    for (double hz : {440.0, 1000.0, 3000.0}) {
        SCOPED_TRACE(hz);
        releaseUnits();
        DSPPitchShift* p = makeShifter();
        ASSERT_NE(p, nullptr);
        const std::vector<float> out = readBlocks(p, sine(48000, 1, hz, 0.4), 1, 512);
        const std::vector<float> steady = EffectsTest::frames(out, 1, 24000, 48000); // whole periods
        // The input amplitude of 0.4 times 1.5 gives 0.6.
        EXPECT_NEAR(EffectsTest::amplitudeAt(steady, 1, 0, hz, kRate), 0.6, 0.03);
        // A pure sine of 0.6 has a level of 0.6 / sqrt(2), about 0.424. Amplitude and level
        // agreeing together leaves little room for other components in the output.
        EXPECT_NEAR(rms(steady), 0.6 / std::sqrt(2.0), 0.03);
    }
}

TEST_F(PitchShiftTest, ShiftedSinesComeOutAtTheShiftedFrequency)
{
    struct Case
    {
        float pitch;
        double in;
        double out;
    };
    // Each expected frequency is the product of pitch and input, such as 0.75 x 2000 = 1500. The
    // row with pitch 1 uses 1234 Hz, which falls between bins.
    const Case cases[] = {{2.0f, 1000.0, 2000.0}, {0.5f, 1000.0, 500.0}, {1.5f, 1000.0, 1500.0},
                          {0.75f, 2000.0, 1500.0}, {1.0f, 1234.0, 1234.0}, {1.25f, 440.0, 550.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " x " << c.in);
        releaseUnits();
        DSPPitchShift* p = makeShifter();
        ASSERT_NE(p, nullptr);
        setAndApply(p, 0, c.pitch);
        // Both channels get the same tone, so the separate state each one keeps must lead to
        // identical samples.
        const std::vector<float> in = sine(48000, 2, c.in, 0.5);
        const std::vector<float> out = readBlocks(p, in, 2, 1024);
        // The first 16384 frames are skipped to leave out the latency and the build-up of
        // overlapping frames.
        const std::vector<float> steady = EffectsTest::frames(out, 2, 16384, 16384 + 8192);
        EXPECT_NEAR(strongestFrequency(steady, 2, 100.0, 5000.0), c.out, 5.0);
        // Both channels carry the same shifted signal.
        for (size_t f = 16384; f < 48000; f += 997)
            EXPECT_EQ(out[2 * f], out[2 * f + 1]);
        EXPECT_GT(rms(steady), 0.1) << "the shifted tone carries a fair part of the input's level";
    }
}

TEST_F(PitchShiftTest, ComponentsAboveHalfTheRateAreDropped)
{
    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    setAndApply(p, 0, 2.0f);
    // Doubled, 15000 Hz becomes 30000, above half the rate of 24000. A component that was not
    // dropped would fold back to 18000 Hz and be heard there.
    const std::vector<float> in = sine(24000, 1, 15000.0, 0.5);
    const std::vector<float> out = readBlocks(p, in, 1, 1024);
    // The input has a level of about 0.35, so the limit of 0.005 allows little more than one
    // percent of it through.
    EXPECT_LT(rms(EffectsTest::frames(out, 1, 8192, 24000)), 0.005);
}

TEST_F(PitchShiftTest, PassThroughSilenceAndNonFiniteBlocks)
{
    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    // With the channel setting at its default of 0 the unit holds as many channels as the engine
    // puts out, so one more than that is too wide for it.
    const int channels = outputChannels();
    ASSERT_GE(channels, 1);
    // More channels than the unit holds: unchanged.
    const std::vector<float> wide = sine(512, channels + 1, 700.0, 0.5);
    EXPECT_EQ(readBlock(p, wide, channels + 1), wide);
    // Lowered to one channel, the same unit now has to pass stereo through untouched. The setting
    // stays in force, which is why the later blocks for this unit are mono.
    setAndApply(p, 3, 1.0f);
    const std::vector<float> stereo = sine(512, 2, 700.0, 0.5);
    EXPECT_EQ(readBlock(p, stereo, 2), stereo);

    // Near silence gives exact zeros and leaves the channel where it was.
    std::vector<float> quiet(512, 1e-6f);
    const std::vector<float> zeros(512, 0.0f);
    EXPECT_EQ(readBlock(p, quiet, 1), zeros);
    // One bad sample silences the whole block, not just itself: the other 511 samples of 0.2 are
    // expected as zeros too.
    std::vector<float> nan(512, 0.2f);
    nan[100] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(readBlock(p, nan, 1), zeros);
    nan[100] = std::numeric_limits<float>::infinity();
    EXPECT_EQ(readBlock(p, nan, 1), zeros);
    // Finite samples too large for the transform leave no non-finite state behind.
    DSPPitchShift* big = makeShifter();
    ASSERT_NE(big, nullptr);
    setAndApply(big, 3, 1.0f);
    // 1e30 is a valid float, but its square of 1e60 is far beyond the largest one, about 3.4e38,
    // so magnitudes worked out in float overflow to infinity.
    const std::vector<float> huge(2048, 1e30f);
    for (float x : readBlocks(big, huge, 1, 512))
        ASSERT_TRUE(std::isfinite(x));
    // An infinity left in the phase or overlap state would turn up in these later blocks, although
    // their input is ordinary.
    const std::vector<float> after = readBlocks(big, sine(8192, 1, 1000.0, 0.5), 1, 512);
    for (size_t i = 0; i < after.size(); i++)
        ASSERT_TRUE(std::isfinite(after[i])) << i;
    // Finite output alone could be silence, so the level must also recover. A tone of 0.5 at a
    // gain of 1.5 has a level near 0.53.
    EXPECT_GT(rms(EffectsTest::frames(after, 1, 4096, 8192)), 0.3);
    // This is unit p again, after the quiet and non-finite blocks. The tone sits on bin 20, so the
    // output can be compared directly with the input 768 samples earlier.
    const std::vector<float> tone = sine(24000, 1, 46.875 * 20, 0.4);
    const std::vector<float> out = readBlocks(p, tone, 1, 512);
    for (float x : out)
        ASSERT_TRUE(std::isfinite(x));
    double worst = 0.0;
    for (size_t i = 8192; i < 24000; i++)
        worst = std::max(worst, std::fabs(out[i] - 1.5 * tone[i - 768]));
    EXPECT_LT(worst, 0.004) << "the quiet and non-finite blocks left the channel untouched";
}

TEST_F(PitchShiftTest, AFailedChannelAllocationPassesTheInputThrough)
{
    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    {
        // Allocations fail only while this object lives; the braces end that before the unit is
        // used again.
        EffectsTest::FailingAllocations failing;
        EXPECT_EQ(p->setParameterFloat(DSPPitchShift::PARAM_MAXCHANNELS, 3.0f), ZEVO_ERR_MEMORY);
    }
    // The failed change leaves the unit without any channels, not with its former ones, so the
    // read path must cope with a null pointer here.
    EXPECT_EQ(p->mChannels, nullptr);
    const std::vector<float> tone = sine(2048, 1, 1000.0, 0.5);
    // Exact equality: without channels the unit neither delays nor scales the signal.
    EXPECT_EQ(readBlocks(p, tone, 1, 512), tone);
    // The next setting allocates again and the unit shifts.
    setAndApply(p, DSPPitchShift::PARAM_MAXCHANNELS, 3.0f);
    // The second attempt uses the same count of 3, so a repeated value must still allocate when no
    // channels exist.
    ASSERT_NE(p->mChannels, nullptr);
    // A working unit delays the tone and raises its level, so its output cannot equal the input.
    EXPECT_NE(readBlocks(p, tone, 1, 512), tone);
}

TEST_F(PitchShiftTest, ResetAndFFTSizeChangesClearTheChannels)
{
    DSPPitchShift* p = makeShifter();
    ASSERT_NE(p, nullptr);
    const std::vector<float> tone = sine(4096, 1, 1000.0, 0.5);
    // Fills the channel with a signal, so that there is something for the reset to clear.
    readBlocks(p, tone, 1, 512);
    resetUnit(p);
    // Cleared: the first hop after a reset is silent again.
    std::vector<float> out = readBlocks(p, tone, 1, 512);
    // The first hop at the default size is 1024 / 4 = 256 samples.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(out[(size_t)i], 0.0f) << i;
    EXPECT_GT(rms(EffectsTest::frames(out, 1, 1024, 4096)), 0.3);
    // A block mixed between a change of size and the reset it queues stays inside the channel's arrays.
    // Its write position stays within the new frame: from 3072 to 4096, then from 192 to 256.
    ASSERT_EQ(p->setParameterFloat(1, 4096.0f), ZEVO_OK);
    for (float x : readBlock(p, EffectsTest::frames(tone, 1, 0, 512), 1))
        ASSERT_TRUE(std::isfinite(x));
    // `rover` runs from three quarters of the frame up to its end and then goes back, so a
    // position kept from the old 1024 frame would lie below 3072.
    EXPECT_GE(p->mChannels[0].rover, 3072);
    EXPECT_LT(p->mChannels[0].rover, 4096);
    // Flushing the queue carries out the pending reset, so the next change of size starts from a
    // settled 4096 frame.
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    readBlock(p, EffectsTest::frames(tone, 1, 0, 512), 1);
    ASSERT_EQ(p->setParameterFloat(1, 256.0f), ZEVO_OK);
    for (float x : readBlock(p, EffectsTest::frames(tone, 1, 0, 512), 1))
        ASSERT_TRUE(std::isfinite(x));
    // A frame of 256 has a hop of 64, so the 512 samples mixed here pass the end of the frame
    // several times. Going on from a position near 3072 would write far outside the smaller frame.
    EXPECT_GE(p->mChannels[0].rover, 192);
    EXPECT_LT(p->mChannels[0].rover, 256);
    // The change is applied completely this time, so the output must begin with silence for one
    // hop, 512 / 4 = 128 samples.
    setAndApply(p, 1, 512.0f);
    out = readBlocks(p, tone, 1, 512);
    for (int i = 0; i < 128; i++)
        ASSERT_EQ(out[(size_t)i], 0.0f) << i;
    EXPECT_GT(rms(EffectsTest::frames(out, 1, 1024, 4096)), 0.3);
}

TEST_F(PitchShiftTest, UnitsOfDifferentSizesDoNotDisturbEachOther)
{
    const std::vector<float> tone = sine(24000, 2, 880.0, 0.5);
    DSPPitchShift* alone = makeShifter();
    ASSERT_NE(alone, nullptr);
    setAndApply(alone, 0, 1.5f);
    // The reference is rendered before the other two units exist.
    const std::vector<float> reference = readBlocks(alone, tone, 2, 1024);

    DSPPitchShift* a = makeShifter();
    DSPPitchShift* b = makeShifter();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Unit a has the settings of the reference unit. Unit b differs in pitch and FFT size, so
    // tables or scratch memory shared between the two would be overwritten for the wrong size.
    setAndApply(a, 0, 1.5f);
    setAndApply(b, 0, 0.5f);
    setAndApply(b, 1, 256.0f);
    std::vector<float> interleaved;
    for (size_t at = 0; at < 24000; at += 1024) {
        // 24000 frames are 23 blocks of 1024 and one of 448, so the end has to be limited for the
        // last block.
        const std::vector<float> block = EffectsTest::frames(tone, 2, at, std::min<size_t>(at + 1024, 24000));
        const std::vector<float> out = readBlock(a, block, 2);
        // The output of b is dropped; it runs only to disturb whatever a might share with it
        // between two of a's blocks.
        readBlock(b, block, 2);
        interleaved.insert(interleaved.end(), out.begin(), out.end());
    }
    // Exact equality is possible because a does the same arithmetic as the reference on the same
    // input.
    EXPECT_EQ(interleaved, reference);
}

// One engine on the non-real-time float WAV writer with a sine oscillator played through a pitch shifter on the
// master group; `update` mixes one block.
struct ShiftingEngine
{
    // The ASSERT macros need a function returning void, and a failure only leaves this function.
    // The pointers not yet set then stay null, which the destructor relies on.
    void start(const std::string& path, float pitch)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
        // The writer takes its file name through the driver data argument of init, so format,
        // output and driver are all settled before this call.
        ASSERT_EQ(system->init(8, ZEVO_INIT_NORMAL, (void*)path.c_str()), ZEVO_OK);
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_OSCILLATOR, &oscillator), ZEVO_OK);
        ASSERT_EQ(oscillator->setParameterFloat(1, 750.0f), ZEVO_OK);
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_PITCHSHIFT, &shifter), ZEVO_OK);
        ASSERT_EQ(shifter->setParameterFloat(0, pitch), ZEVO_OK);
        ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        // The shifter sits on the master group, so everything the engine plays passes through it
        // on its way to the file.
        ASSERT_EQ(master->addDSP(0, shifter), ZEVO_OK);
        ASSERT_EQ(system->playDSP(oscillator, nullptr, false, &channel), ZEVO_OK);
    }
    // Teardown runs against the order of use: the channel stops before its oscillator is released,
    // the shifter leaves the group before its own release, and the engine goes last. Each null
    // check skips what start() did not reach.
    ~ShiftingEngine()
    {
        if (channel) {
            EXPECT_EQ(channel->stop(), ZEVO_OK);
        }
        if (oscillator) {
            EXPECT_EQ(oscillator->release(), ZEVO_OK);
        }
        if (shifter && master) {
            EXPECT_EQ(master->removeDSP(shifter), ZEVO_OK);
        }
        if (shifter) {
            EXPECT_EQ(shifter->release(), ZEVO_OK);
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }

    System* system = nullptr;
    DSP* oscillator = nullptr;
    DSP* shifter = nullptr;
    ChannelGroup* master = nullptr;
    Channel* channel = nullptr;
};

TEST(PitchShiftEngines, TwoEnginesMixPitchShiftersOnTheirOwnThreads)
{
    // Declared before the engines, so the folder outlives them and the files they write.
    ZevoTest::TempFolder folder;
    const std::string paths[2] = {folder.file("up.wav"), folder.file("down.wav")};
    const float pitches[2] = {2.0f, 0.5f};
    {
        // The inner block releases both engines before the files are read back below.
        ShiftingEngine engines[2];
        for (int e = 0; e < 2; e++) {
            // A fatal failure inside start() would only end start(); the wrapper makes it end the
            // test too.
            ASSERT_NO_FATAL_FAILURE(engines[e].start(paths[e], pitches[e]));
            ASSERT_NE(engines[e].channel, nullptr);
        }
        // Each thread has its own engine and its own result, so the two share nothing here. The
        // loop stops at the first error and keeps it; the second run then mixes nothing, and the
        // checks after it report the error.
        auto run = [](ShiftingEngine* e, int blocks, ZEVO_RESULT* result) {
            for (int i = 0; i < blocks && *result == ZEVO_OK; i++)
                *result = e->system->update();
        };
        ZEVO_RESULT results[2] = {ZEVO_OK, ZEVO_OK};
        // First both engines mix while this thread changes their shifters' pitch and FFT size under them.
        {
            std::thread first(run, &engines[0], 16, &results[0]);
            std::thread second(run, &engines[1], 16, &results[1]);
            // These calls come from a third thread while both engines mix, so a new size can
            // arrive between or during blocks. The list ends at 1024 and the pitch returns to its
            // own value, which fixes the settings for the second run whatever the timing.
            for (float size : {512.0f, 2048.0f, 256.0f, 1024.0f}) {
                for (int e = 0; e < 2; e++) {
                    // EXPECT is needed here: an ASSERT would return with both threads still
                    // running, and destroying a thread that has not been joined ends the program.
                    EXPECT_EQ(engines[e].shifter->setParameterFloat(1, size), ZEVO_OK);
                    EXPECT_EQ(engines[e].shifter->setParameterFloat(0, 1.0f + 0.1f * (float)e), ZEVO_OK);
                    EXPECT_EQ(engines[e].shifter->setParameterFloat(0, pitches[e]), ZEVO_OK);
                }
            }
            // Joining makes the results readable from this thread and lets the second run use the
            // same engines without overlap.
            first.join();
            second.join();
        }
        // Then they mix on at their final settings.
        std::thread first(run, &engines[0], 48, &results[0]);
        std::thread second(run, &engines[1], 48, &results[1]);
        first.join();
        second.join();
        EXPECT_EQ(results[0], ZEVO_OK);
        EXPECT_EQ(results[1], ZEVO_OK);
    }
    // The oscillator plays 750 Hz, so the pitches 2.0 and 0.5 give 1500 and 375 Hz.
    const double expected[2] = {1500.0, 375.0};
    for (int e = 0; e < 2; e++) {
        SCOPED_TRACE(paths[e]);
        const std::vector<float> mix = ZevoTest::readFloatData(paths[e]);
        // 16 and 48 blocks make 64, each of 1024 frames with two channels. A shorter file would
        // mean that some updates wrote nothing.
        ASSERT_GE(mix.size(), (size_t)2 * 64 * 1024);
        // A stretch well inside the second run.
        const std::vector<float> steady = EffectsTest::frames(mix, 2, 40 * 1024, 40 * 1024 + 8192);
        // The stretch covers blocks 40 to 47, well after the 16 blocks mixed under changing
        // settings, so only the final pitch is heard in it.
        EXPECT_NEAR(strongestFrequency(steady, 2, 100.0, 4000.0), expected[e], 5.0);
    }
}

} // namespace
