// The convolution reverb unit: its records, the wet path against a direct convolution written here for impulse
// lengths that use one, two and three convolver levels, linked and separate channels, the dry path and its ramp,
// the refused impulse blocks, blocks that are not the mixer's length, the query's answers, reset and NaN input.
#include "effects_test_support.h"

#include "zevo_dsp.h"
#include "zevo_dsp_convolutionreverb.h"

#include <cmath>
#include <cstdint>
#include <random>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

/// An impulse block: channel count, then interleaved 16-bit frames.
std::vector<unsigned char> impulseBlock(const std::vector<int16_t>& interleaved, int channels)
{
    // Two header bytes and two bytes per sample: 100 mono samples make 202 bytes. Everything is
    // written low byte first by hand, so the layout does not depend on the host's byte order.
    std::vector<unsigned char> b(2 + interleaved.size() * 2);
    // Only the low 16 bits of the count are kept, so -2 is stored as FE FF and 33 as 21 00. The
    // tests of refused blocks rely on this to build bad counts.
    b[0] = (unsigned char)(channels & 0xff);
    b[1] = (unsigned char)((channels >> 8) & 0xff);
    for (size_t i = 0; i < interleaved.size(); ++i) {
        b[2 + 2 * i] = (unsigned char)(interleaved[i] & 0xff);
        // The cast to unsigned comes before the shift, so a negative sample is not sign-extended:
        // -2 is FFFE and is stored as FE FF.
        b[3 + 2 * i] = (unsigned char)(((uint16_t)interleaved[i] >> 8) & 0xff);
    }
    return b;
}

std::vector<float> noise(size_t n, unsigned seed, float amplitude)
{
    // The generator is seeded by the caller, so a failing run repeats with the same samples.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

/// y[n] = sum_k h[k] x[n - k] over the non-zero taps, in double.
std::vector<double> direct(const std::vector<double>& x, const std::vector<double>& h)
{
    // The result is cut to the input's length. A caller that wants to see the whole impulse has to
    // feed an input longer than the impulse.
    std::vector<double> y(x.size(), 0.0);
    for (size_t k = 0; k < h.size(); ++k) {
        // Skipping zero taps makes the cost follow the number of non-zero taps, which is what
        // keeps the sparse 96000-frame impulse affordable.
        if (h[k] == 0.0)
            continue;
        // Starting at k keeps n - k from wrapping below zero and treats the input before frame 0
        // as silence.
        for (size_t n = k; n < x.size(); ++n)
            y[n] += h[k] * x[n - k];
    }
    return y;
}

// Holds the mixer's block length in L and feeds units directly through their process callback.
// Tests pass L as the block length whenever they want the wet path, since other lengths get only
// the dry path.
class ConvolutionReverbTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the next line already uses s. A fatal failure here
        // keeps the test body from running with L still 0.
        EffectFixture::SetUp();
        ASSERT_EQ(s->getDSPBufferSize(&L, nullptr), ZEVO_OK);
    }

    DSPI* makeReverb() { return makeUnit(convolutionReverbGetDescription()); }

    /// Runs interleaved `input` of `inChannels` through the unit in blocks of `block` frames; the output has the
    /// channel count the query reports.
    std::vector<float> run(DSPI* unit, const std::vector<float>& input, int inChannels, unsigned int block,
                           int* outChannelsSeen = nullptr)
    {
        // The input must hold whole frames. Frames at the end that do not fill a block are
        // dropped: 1000 frames in blocks of 256 give 768 frames of output.
        const size_t frames = input.size() / (size_t)inChannels;
        std::vector<float> output;
        for (size_t at = 0; at + block <= frames; at += block) {
            std::vector<float> in(input.begin() + (ptrdiff_t)(at * inChannels),
                                  input.begin() + (ptrdiff_t)((at + block) * inChannels));
            // outC starts at 0 and is filled in by the query. The perform call then works on the
            // same two arrays, so it sees the channel count the query chose.
            int inC = inChannels, outC = 0;
            unsigned int inMask = 0, outMask = 0;
            float* inBuffer = in.data();
            // Room for 32 channels is set aside because the output count is not known before the
            // query. The fill of -7 lies far outside the test signals, so a sample the unit fails
            // to write stands out.
            std::vector<float> out(block * 32, -7.0f);
            float* outBuffer = out.data();
            ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inC, &inMask, &inBuffer, 0};
            ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outC, &outMask, &outBuffer, 0};
            // The query's own result is ignored on purpose: it may ask to be skipped, as with dry
            // at 0 dB and wet off, and the perform call is still made so that its output can be
            // checked.
            unit->mProcess(&unit->mState, block, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_QUERY);
            EXPECT_EQ(unit->mProcess(&unit->mState, block, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM),
                      ZEVO_OK);
            // Holds the count of the last block only. If input is shorter than one block, the
            // caller's variable keeps its old value.
            if (outChannelsSeen)
                *outChannelsSeen = outC;
            output.insert(output.end(), out.begin(), out.begin() + (ptrdiff_t)(block * (size_t)outC));
        }
        return output;
    }

    // Zero until SetUp has run. The 64-frame test overwrites it so that its blocks match the unit
    // it creates.
    unsigned int L = 0;
};

TEST_F(ConvolutionReverbTest, DescriptionRecords)
{
    const DSPClassDescription* cls = convolutionReverbGetDescription();
    EXPECT_EQ(cls->mType, ZEVO_DSP_TYPE_CONVOLUTIONREVERB);
    // The bare number is checked beside the enumerator, so renumbering the enumeration fails here
    // although the line above would still pass.
    EXPECT_EQ(cls->mType, 32);
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    EXPECT_STREQ(d->name, "Zevo Convolution Reverb");
    EXPECT_EQ(d->version, 0x10000u);
    // Fatal on mismatch, because the lines below index paramdesc up to 3.
    ASSERT_EQ(d->numparameters, 4);
    EXPECT_EQ(d->paramdesc[0]->type, ZEVO_DSP_PARAMETER_TYPE_DATA);
    EXPECT_STREQ(d->paramdesc[0]->name, "Impulse Respons");
    EXPECT_EQ(d->paramdesc[0]->datadesc.datatype, 0);
    const EffectsTest::FloatParameterRow rows[] = {
        {"Wet Level", "dB", -80.0f, 0.0f, 0.0f, "Gain in dB. -80 to 10. Default = 0"},
        {"Dry Level", "dB", -80.0f, 0.0f, -80.0f, "Gain in dB. -80 to 10. Default = -80"},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].name);
        // Row i describes parameter i + 1, since index 0 is the impulse data.
        EffectsTest::expectFloatParameter(d->paramdesc[i + 1], rows[i]);
    }
    EXPECT_EQ(d->paramdesc[3]->type, ZEVO_DSP_PARAMETER_TYPE_BOOL);
    EXPECT_STREQ(d->paramdesc[3]->name, "Linked");
    EXPECT_STREQ(d->paramdesc[3]->description, "TRUE = Channels are mixed to mono, Default = TRUE");
    EXPECT_EQ(d->paramdesc[3]->booldesc.defaultval, 1);
    EXPECT_EQ(d->paramdesc[3]->booldesc.valuenames, nullptr);
}

TEST_F(ConvolutionReverbTest, LevelsReadBackInDecibels)
{
    DSPI* unit = makeReverb();
    ASSERT_NE(unit, nullptr);
    struct Row
    {
        int index;
        float set, read;
        const char* text;
    };
    // Levels outside -80 to 0 are accepted and limited rather than refused: -100 reads back as -80
    // and 6 as 0. The rows share one unit, so each set also replaces the value left by the row
    // before.
    const Row rows[] = {{1, -3.0f, -3.0f, "-3.0"}, {1, -100.0f, -80.0f, "-80.0"}, {1, 6.0f, 0.0f, "0.0"},
                        {2, -12.5f, -12.5f, "-12.5"}, {2, -80.0f, -80.0f, "-80.0"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.index << " " << r.set);
        ASSERT_EQ(unit->setParameterFloat(r.index, r.set), ZEVO_OK);
        // The queue is flushed before the read-back, so no queued change is still outstanding when
        // the value is compared.
        s->flushDSPQueue(true);
        const EffectsTest::ParameterReading got = EffectsTest::readParameter(unit, r.index);
        EXPECT_NEAR(got.value, r.read, 1e-4);
        EXPECT_EQ(got.text, r.text);
    }
    // Starts as false, so the true below has to come from the unit. Nothing in this test sets the
    // parameter, so it is the default that is read.
    bool linked = false;
    ASSERT_EQ(unit->getParameterBool(3, &linked, nullptr, 0), ZEVO_OK);
    EXPECT_TRUE(linked);
}

// One impulse and input layout. The length is given as a multiple of L plus a rest because L is
// known only at run time: 4 and 1 with an L of 1024 mean 4097 frames.
struct WetCase
{
    const char* what;
    size_t framesInBlocks; // impulse frames = framesInBlocks * L + extra
    size_t extra;
    int impulseChannels;
    int inputChannels;
    bool linked;
    bool sparse; // a few taps only, so that a long impulse stays cheap to check
};

// The unit keeps its default levels, wet 0 dB and dry -80 dB, so its output is the wet path alone.
// Output frame n is compared with reference frame n, so a delay of even one frame would fail.
TEST_F(ConvolutionReverbTest, WetPathEqualsDirectConvolutionWithNoAddedLatency)
{
    // The lengths sit on both sides of 4L and 20L, so that an error at either boundary shows up as
    // a failing pair rather than being hidden by a length well inside a range.
    const WetCase cases[] = {
        {"1 frame", 0, 1, 1, 1, true, false},
        {"100 frames", 0, 100, 1, 1, true, false},
        {"4L", 4, 0, 1, 1, true, false},
        {"4L + 1", 4, 1, 1, 1, true, false},
        {"20L", 20, 0, 1, 1, false, false},
        {"20L + 1", 20, 1, 1, 1, false, false},
        {"2 s", 0, 96000, 1, 1, true, true},
        {"stereo linked", 4, 1, 2, 2, true, false},
        {"stereo separate", 4, 1, 2, 2, false, false},
        {"mono impulse, stereo input, separate", 0, 300, 1, 2, false, false},
        {"stereo impulse, mono input", 0, 300, 2, 1, false, false},
    };
    for (const WetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t f = c.framesInBlocks * L + c.extra;
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> tap(-3000, 3000);
        std::vector<int16_t> h(f * (size_t)c.impulseChannels, 0);
        // A sparse impulse keeps every 9973rd sample and the last one. For 96000 mono frames that
        // is indices 0 to 89757 plus 95999, eleven taps, and the last one proves that the full
        // length is convolved.
        for (size_t i = 0; i < h.size(); ++i)
            if (!c.sparse || i % 9973 == 0 || i + 1 == h.size())
                h[i] = (int16_t)tap(rng);
        std::vector<unsigned char> block = impulseBlock(h, c.impulseChannels);
        DSPI* unit = makeReverb();
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->setParameterBool(3, c.linked), ZEVO_OK);
        ASSERT_EQ(unit->setParameterData(0, block.data(), (unsigned int)block.size()), ZEVO_OK);
        // Flushed after both parameters are set, before the first block is processed.
        s->flushDSPQueue(true);
        // Rounds down to whole blocks and adds three: 4L + 1 frames give seven blocks. The input
        // then outlasts the impulse by more than 2L frames, so even the last tap contributes to
        // checked output.
        const size_t frames = (f / L + 3) * L;
        const std::vector<float> x = noise(frames * (size_t)c.inputChannels, 5, 0.5f);
        int outChannels = 0;
        const std::vector<float> y = run(unit, x, c.inputChannels, L, &outChannels);
        // The output count follows the impulse, not the input: a mono impulse with stereo input
        // gives one channel, a stereo impulse with mono input gives two.
        ASSERT_EQ(outChannels, c.impulseChannels);
        ASSERT_EQ(y.size(), frames * (size_t)outChannels);
        double worst = 0.0, peak = 0.0;
        for (int k = 0; k < outChannels; ++k) {
            // The input each output channel convolves: mixed to one at 1/sqrt(2) when linked or the impulse is
            // mono, else its own.
            std::vector<double> in(frames), taps(f);
            for (size_t n = 0; n < frames; ++n) {
                const float* fr = &x[n * (size_t)c.inputChannels];
                // Mono input feeds every output channel unchanged, without the 1/sqrt(2) factor.
                // With two inputs of 0.2 and 0.4, mixing gives 0.6 * 0.7071 = 0.424.
                if (c.inputChannels == 1)
                    in[n] = fr[0];
                else if (c.linked || outChannels == 1)
                    in[n] = ((double)fr[0] + fr[1]) * 0.70710677;
                else
                    in[n] = fr[k];
            }
            // Picks channel k out of the interleaved impulse and scales 16-bit values to the range
            // -1 to 1, so 16384 becomes 0.5.
            for (size_t i = 0; i < f; ++i)
                taps[i] = h[i * (size_t)c.impulseChannels + (size_t)k] / 32768.0;
            const std::vector<double> want = direct(in, taps);
            for (size_t n = 0; n < frames; ++n) {
                worst = std::max(worst, std::fabs(y[n * (size_t)outChannels + (size_t)k] - want[n]));
                peak = std::max(peak, std::fabs(want[n]));
            }
        }
        // A silent reference would let a silent unit pass, so the reference must contain some
        // signal.
        EXPECT_GT(peak, 0.0);
        // The bound is absolute up to a peak of 1 and grows with the signal above that: a peak of
        // 3 allows an error of 3e-4.
        EXPECT_LT(worst, 1e-4 * std::max(1.0, peak)) << "peak " << peak;
    }
}

// Each row first loads a working impulse, then hands over a refused or null block, and checks that
// the result code is right and that no wet signal is left. A refusal therefore does not keep the
// previous impulse.
TEST_F(ConvolutionReverbTest, RefusedImpulsesLeaveOnlyTheDryPath)
{
    struct Row
    {
        const char* what;
        std::vector<unsigned char> data;
        size_t length; // bytes handed over
        ZEVO_RESULT result;
    };
    // 64 complete frames of 33 channels, so the refusal of this row comes from the channel count
    // and not from a short block.
    std::vector<int16_t> frames(64 * 33, 1000);
    const Row rows[] = {
        {"null", {}, 0, ZEVO_OK},
        {"1 byte", {1}, 1, ZEVO_ERR_INTERNAL},
        {"2 bytes", {1, 0}, 2, ZEVO_ERR_INTERNAL},
        {"3 bytes of mono", {1, 0, 5}, 3, ZEVO_ERR_INTERNAL},
        {"0 channels", impulseBlock({1, 2, 3, 4}, 0), 10, ZEVO_ERR_INTERNAL},
        {"negative channels", impulseBlock({1, 2, 3, 4}, -2), 10, ZEVO_ERR_INTERNAL},
        {"33 channels", impulseBlock(frames, 33), 2 + frames.size() * 2, ZEVO_ERR_INTERNAL},
    };
    // A hundred equal taps of about 0.61 make the wet path loud, so any part of it that survived
    // would be far outside the comparison below.
    const std::vector<unsigned char> good = impulseBlock(std::vector<int16_t>(100, 20000), 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DSPI* unit = makeReverb();
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->setParameterFloat(2, 0.0f), ZEVO_OK); // dry 0 dB
        ASSERT_EQ(unit->setParameterData(0, (void*)good.data(), (unsigned int)good.size()), ZEVO_OK);
        // It also fills the convolver with signal, so an old tail would show in the blocks that
        // follow.
        run(unit, noise(L, 1, 0.5f), 1, L); // the dry gain reaches 0 dB
        // An exact-size copy, so that reading past the handed-over length would show under the sanitizers.
        std::vector<unsigned char> exact(r.data.begin(), r.data.begin() + (ptrdiff_t)std::min(r.length, r.data.size()));
        // An empty row passes a real null pointer with length 0, which is the accepted way to
        // unload the impulse and returns ZEVO_OK.
        void* data = r.data.empty() ? nullptr : exact.data();
        EXPECT_EQ(unit->setParameterData(0, data, (unsigned int)r.length), r.result);
        s->flushDSPQueue(true);
        // The earlier impulse is gone too: the output is the dry input on the old channel count.
        const std::vector<float> x = noise(2 * (size_t)L, 3, 0.5f);
        int outChannels = 0;
        // The wet level is still at its default of 0 dB here, so only the missing impulse can
        // silence the wet path.
        const std::vector<float> y = run(unit, x, 1, L, &outChannels);
        ASSERT_EQ(outChannels, 1);
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_FLOAT_EQ(y[n], x[n]) << n;
    }
}

// The wet level stays at 0 dB with a strong 50-tap impulse loaded, so an output equal to the input
// shows that the wet path is skipped for these lengths, not turned down.
TEST_F(ConvolutionReverbTest, BlocksOfOtherLengthsTakeTheDryPathOnly)
{
    const std::vector<unsigned char> block = impulseBlock(std::vector<int16_t>(50, 16384), 1);
    // Two even divisions of the block, and one length that is a single frame short of it.
    for (unsigned int length : {L / 2, L / 4, L - 1}) {
        SCOPED_TRACE(length);
        DSPI* unit = makeReverb();
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->setParameterFloat(2, 0.0f), ZEVO_OK);
        ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
        s->flushDSPQueue(true);
        // Without this full block the dry gain would still be ramping up from its starting value,
        // and the first frames below would not equal the input.
        run(unit, noise(L, 1, 0.5f), 1, L); // both gains in force
        const std::vector<float> x = noise(4 * (size_t)length, 2, 0.5f);
        const std::vector<float> y = run(unit, x, 1, length);
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_FLOAT_EQ(y[n], x[n]) << n;
    }
}

// Moves one level at a time with the other path off, and compares each output sample with a
// straight line between the old and new linear gains.
TEST_F(ConvolutionReverbTest, GainChangesRampOverTheFirst128Frames)
{
    struct Row
    {
        const char* what;
        int index;
        float fromDb, toDb;
    };
    const Row rows[] = {{"dry up", 2, -80.0f, 0.0f}, {"dry down", 2, 0.0f, -6.0f}, {"wet down", 1, 0.0f, -80.0f},
                        {"wet up", 1, -80.0f, -6.0f}};
    // A unit impulse of 0.5, so that the wet path is the input times 0.5.
    std::vector<int16_t> h(1, 16384);
    const std::vector<unsigned char> block = impulseBlock(h, 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        DSPI* unit = makeReverb();
        ASSERT_NE(unit, nullptr);
        // The path not under test is held at -80 dB, which counts as silence, so the output is the
        // tested path alone.
        const int other = r.index == 1 ? 2 : 1;
        ASSERT_EQ(unit->setParameterFloat(other, -80.0f), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(r.index, r.fromDb), ZEVO_OK);
        ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
        // Brings the gain to fromDb before the change. Otherwise the ramp would start from some
        // other value than the one expected below.
        run(unit, noise(L, 1, 0.5f), 1, L);
        ASSERT_EQ(unit->setParameterFloat(r.index, r.toDb), ZEVO_OK);
        s->flushDSPQueue(true);
        const std::vector<float> x = noise(2 * (size_t)L, 2, 0.5f);
        const std::vector<float> y = run(unit, x, 1, L);
        // -80 dB is taken as a gain of exactly 0, not as 10^-4, in both the start and the end
        // value.
        const double from = r.fromDb <= -80.0f ? 0.0 : std::pow(10.0, r.fromDb / 20.0);
        const double to = r.toDb <= -80.0f ? 0.0 : std::pow(10.0, r.toDb / 20.0);
        const double scale = r.index == 1 ? 0.5 : 1.0;
        for (size_t n = 0; n < y.size(); ++n) {
            // Frame 0 still has the old gain and frame 128 is the first with the new one. For dry
            // down from 0 to -6 dB, frame 64 has 1 + (0.501 - 1) * 64 / 128 = 0.751.
            const double g = n < 128 ? from + (to - from) * (double)n / 128.0 : to;
            ASSERT_NEAR(y[n], g * scale * x[n], 1e-5) << n;
        }
    }
}

TEST_F(ConvolutionReverbTest, OnMixerBlocksUnder128FramesGainsRampOverTheBlock)
{
    // A mixer of 64-frame blocks: the wet path must not drop out while a gain changes.
    const unsigned int saved = s->mDSPBlockSize;
    // The unit is created while the mixer reports 64-frame blocks, and the old size is put back at
    // once, so only the creation sees the change. L is set to match, so that run feeds blocks the
    // unit accepts for its wet path.
    s->mDSPBlockSize = 64;
    L = 64;
    DSPI* unit = makeReverb();
    s->mDSPBlockSize = saved;
    ASSERT_NE(unit, nullptr);
    const std::vector<unsigned char> block = impulseBlock(std::vector<int16_t>(1, 16384), 1);
    ASSERT_EQ(unit->setParameterFloat(1, -80.0f), ZEVO_OK);
    ASSERT_EQ(unit->setParameterFloat(2, -80.0f), ZEVO_OK);
    ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
    // Settles both gains at zero, so that both ramps below start from 0.
    run(unit, noise(L, 1, 0.5f), 1, L);
    ASSERT_EQ(unit->setParameterFloat(1, 0.0f), ZEVO_OK);  // wet up
    ASSERT_EQ(unit->setParameterFloat(2, -6.0f), ZEVO_OK); // dry up
    s->flushDSPQueue(true);
    // Three blocks: the ramp fills the first, and the other two check that the gains then hold.
    const std::vector<float> x = noise(3 * (size_t)L, 2, 0.5f);
    const std::vector<float> y = run(unit, x, 1, L);
    ASSERT_EQ(y.size(), x.size());
    const double dry = std::pow(10.0, -6.0 / 20.0);
    for (size_t n = 0; n < y.size(); ++n) {
        // The ramp shortens to the block's 64 frames instead of 128, so frame 32 is at half gain.
        // Both paths start from 0, so one factor serves for the sum of wet 0.5 and dry 0.501.
        const double ramp = n < L ? (double)n / L : 1.0;
        ASSERT_NEAR(y[n], ramp * (0.5 + dry) * x[n], 1e-5) << n;
    }
}

TEST_F(ConvolutionReverbTest, QueryAnswers)
{
    const std::vector<unsigned char> block = impulseBlock(std::vector<int16_t>(3 * (size_t)L, 1000), 1);
    // Asks without giving any buffers, since a query settles only the format and whether to run.
    // outMask starts at 7, so the 0 expected below must have been written by the unit.
    auto query = [&](DSPI* unit, int inChannels, int idle) {
        int inC = inChannels, outC = 0;
        unsigned int mask = 0, outMask = 7;
        float* none = nullptr;
        ZEVO_DSP_BUFFER_ARRAY in = {1, &inC, &mask, &none, 0};
        ZEVO_DSP_BUFFER_ARRAY out = {1, &outC, &outMask, &none, 0};
        const ZEVO_RESULT r = unit->mProcess(&unit->mState, L, &in, &out, idle, ZEVO_DSP_PROCESS_QUERY);
        EXPECT_EQ(outMask, 0u);
        return r;
    };
    {
        SCOPED_TRACE("dry 0 dB, wet off: passed through");
        DSPI* unit = makeReverb();
        ASSERT_EQ(unit->setParameterFloat(1, -80.0f), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(2, 0.0f), ZEVO_OK);
        ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
        // One processed block brings the gains to the levels just set before the queries are made.
        run(unit, noise(L, 1, 0.5f), 1, L);
        EXPECT_EQ(query(unit, 1, 0), ZEVO_ERR_DSP_DONTPROCESS);
        // The mono impulse makes the output mono, so stereo input cannot simply be passed through
        // and the unit has to run.
        EXPECT_EQ(query(unit, 2, 0), ZEVO_OK); // the channel counts differ
    }
    {
        SCOPED_TRACE("defaults: the tail runs for the impulse length once the inputs go idle");
        DSPI* unit = makeReverb();
        ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
        // These queries change state and must stay in this order. The first has live input; each
        // idle one then counts a block of tail, reaching L, 2L and 3L, and the third meets the
        // impulse length.
        EXPECT_EQ(query(unit, 1, 0), ZEVO_OK);
        EXPECT_EQ(query(unit, 1, 1), ZEVO_OK);
        EXPECT_EQ(query(unit, 1, 1), ZEVO_OK);
        EXPECT_EQ(query(unit, 1, 1), ZEVO_ERR_DSP_SILENCE); // 3L frames passed
    }
}

TEST_F(ConvolutionReverbTest, ResetClearsTheTailAndNonFiniteInputDoesNotStick)
{
    // Six blocks of impulse leave a tail well past the two loud blocks, so there is something to
    // clear.
    const std::vector<unsigned char> block = impulseBlock(std::vector<int16_t>(6 * (size_t)L, 3000), 1);
    for (const char* what : {"reset", "nan"}) {
        SCOPED_TRACE(what);
        DSPI* unit = makeReverb();
        ASSERT_EQ(unit->setParameterData(0, (void*)block.data(), (unsigned int)block.size()), ZEVO_OK);
        std::vector<float> loud = noise(2 * (size_t)L, 1, 0.5f);
        // Frame L + 3 lies in the second and last loud block, so clearing at the end of that block
        // leaves nothing for the silent blocks that follow.
        if (std::string(what) == "nan")
            loud[L + 3] = NAN;
        run(unit, loud, 1, L);
        if (std::string(what) == "reset") {
            ASSERT_EQ(unit->reset(), ZEVO_OK);
        }
        s->flushDSPQueue(true);
        // Eight silent blocks cover the whole tail of six. The comparison is with exact zero, so a
        // residue of any size fails, and so does a NaN.
        const std::vector<float> y = run(unit, std::vector<float>(8 * (size_t)L, 0.0f), 1, L);
        // The tail after a NaN is cleared at the end of that block; a reset clears it at once.
        for (size_t n = 0; n < y.size(); ++n)
            ASSERT_EQ(y[n], 0.0f) << n;
    }
}

} // namespace
