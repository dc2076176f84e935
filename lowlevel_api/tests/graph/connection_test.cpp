// DSP connection: default routing, masks, volume and gain ramps, matrices on the mixer and API sides.
#include "graph_test_support.h"

#include "zevo_kernels_internal.h"
#include "zevo_test_support.h"

#include <cmath>
#include <cstring>
#include <tuple>

using namespace Zevo;
using namespace GraphTest;

namespace {

// Row stride of the square matrices handed to the builders and to checkMatrixDiagonal: the gain
// from input i to output o is at [o * kRow + i], whatever the channel counts. Matrices given to
// setMixMatrix have rows spaced by their own hop instead.
const int kRow = ZEVO_MIX_MATRIX_SIZE;

// Mixes `frames` frames of a constant input (channel c holds c + 1) through `c` and returns the output.
std::vector<float> mixConstant(DSPConnectionI& c, int outChannels, int inChannels, unsigned int mask, unsigned int frames,
                               bool raw = false)
{
    // The input does not change from frame to frame, so any change along the output comes from the
    // gains. Through a stereo identity matrix the two outputs read 1 and 2.
    std::vector<float> in((size_t)frames * inChannels);
    for (unsigned int k = 0; k < frames; k++)
        for (int ch = 0; ch < inChannels; ch++)
            in[k * inChannels + ch] = (float)(ch + 1);
    // Presets -99 and then mixes in replace mode, so a sample that the mix fails to write cannot
    // pass for silence.
    std::vector<float> out((size_t)frames * outChannels, -99.0f);
    EXPECT_EQ(c.mix(out.data(), in.data(), raw, outChannels, inChannels, mask, frames, true), ZEVO_OK);
    return out;
}

TEST(ConnectionDefaultMatrix, AgreesWithTheKernelConversionMatrixForEveryDefaultLayout)
{
    float ours[kRow * kRow];
    float kernels[kRow * kRow];
    for (int in = 1; in <= kRow; in++) {
        for (int out = 1; out <= kRow; out++) {
            buildDefaultMixMatrix(ours, 1.0f, false, out, in, 0);
            Kernels::buildConversionMatrix(kernels, in, out);
            // Compares the full square, not just the out by in corner, so the unused cells must
            // agree between the two builders as well.
            for (int k = 0; k < kRow * kRow; k++)
                ASSERT_FLOAT_EQ(ours[k], kernels[k]) << in << " -> " << out << " element " << k;
        }
    }
}

// Leaves `fill` in the stack where the locals of the caller's next call lie.
__attribute__((noinline)) void fillStack(float fill)
{
    // The volatile qualifier forces the compiler to carry out the stores although nothing uses the
    // array, and noinline gives the function a stack frame of its own.
    volatile float junk[2 * kRow * kRow];
    for (int k = 0; k < 2 * kRow * kRow; k++)
        junk[k] = fill;
    (void)junk[0];
}

TEST(ConnectionMix, DefaultRoutingMixesWhatItsMatrixSaysWhateverTheStackHeld)
{
    // The mix builds its working matrix on the stack, only the part its kernel reads: nothing that was there
    // before may reach the output.
    const unsigned int frames = 16;
    for (int in = 1; in <= 8; in++) {
        for (int out = 1; out <= 8; out++) {
            for (bool raw : { false, true }) {
                float m[kRow * kRow];
                // Builds the reference with level 0.5, the same volume the connection gets from
                // init below, so the expected output is a plain matrix product with no further
                // factor.
                buildDefaultMixMatrix(m, 0.5f, raw, out, in, 0);
                std::vector<float> input((size_t)frames * in);
                for (size_t k = 0; k < input.size(); k++)
                    input[k] = 0.01f * (float)(k + 1);
                std::vector<float> output((size_t)frames * out, -99.0f);
                DSPConnectionI c;
                c.init(nullptr, 0.5f);
                // NaN is the fill because it survives arithmetic: even a zero gain times NaN is
                // NaN, so one stale cell used by the kernel makes the comparison below fail. The
                // fill has to come directly before the mix, since other calls could overwrite the
                // same stack area.
                fillStack(NAN);
                ASSERT_EQ(c.mix(output.data(), input.data(), raw, out, in, 0, frames, true), ZEVO_OK);
                for (unsigned int k = 0; k < frames; k++) {
                    for (int o = 0; o < out; o++) {
                        // Multiplies one matrix row by one input frame. The full stride kRow is
                        // used for m, while the input is interleaved with only `in` samples per
                        // frame.
                        float expected = 0.0f;
                        for (int i = 0; i < in; i++)
                            expected += m[o * kRow + i] * input[k * in + i];
                        ASSERT_NEAR(output[k * out + o], expected, 1e-5f)
                            << in << " -> " << out << (raw ? " raw" : "") << " frame " << k << " channel " << o;
                    }
                }
            }
        }
    }
}

// One routing to check. The mask holds one bit per speaker present in the input buffer, with 0 for
// the default layout, and the name becomes part of the generated test name.
struct RoutingCase
{
    const char* name;
    int out;
    int in;
    unsigned int mask;
    bool raw;
    // Expected gain from input channel i to output channel o, listed as (o, i, gain); everything else is 0.
    std::vector<std::tuple<int, int, float>> cells;
};

class ConnectionRouting : public ::testing::TestWithParam<RoutingCase>
{
};

TEST_P(ConnectionRouting, DefaultMatrixHasExactlyTheExpectedCells)
{
    const RoutingCase& rc = GetParam();
    float m[kRow * kRow];
    // A mask equal to the default one for this channel count is passed on as 0, so that such a
    // case is built as the default layout and not as an explicit speaker selection.
    buildDefaultMixMatrix(m, 1.0f, rc.raw, rc.out, rc.in, rc.mask == defaultChannelMask(rc.in) ? 0 : rc.mask);
    // Starts from zeros and compares the whole square, so a stray gain fails as surely as a
    // missing one. In the 5.1 to mono case, for example, input 3 has no listed cell and must
    // therefore contribute nothing.
    float expected[kRow * kRow] = {};
    for (auto& cell : rc.cells)
        expected[std::get<0>(cell) * kRow + std::get<1>(cell)] = std::get<2>(cell);
    for (int o = 0; o < kRow; o++)
        for (int i = 0; i < kRow; i++)
            ASSERT_NEAR(m[o * kRow + i], expected[o * kRow + i], 1e-6f) << rc.name << " out " << o << " in " << i;
}

// Sends even inputs to output 0 and odd ones to output 1 at full gain: input 7 gives 7 & 1 = 1,
// the right side.
std::vector<std::tuple<int, int, float>> evenOddToStereo(int inputs)
{
    std::vector<std::tuple<int, int, float>> cells;
    for (int i = 0; i < inputs; i++)
        cells.emplace_back(i & 1, i, 1.0f);
    return cells;
}

// The mono gain 0.4472136 is 1 / sqrt(5), for five contributing inputs. The gain 0.7071 is meant
// literally: 1 / sqrt(2) = 0.70710678 would differ by about 7e-6 and miss the 1e-6 tolerance. Mask
// 0x11 has bits 0 and 4 set, so buffer channel 0 goes to output 0 and channel 1 to output 4.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConnectionRouting,
    ::testing::Values(
        RoutingCase { "mono_from_5.1", 1, 6, 0,
                      false,
                      { { 0, 0, 0.4472136f }, { 0, 1, 0.4472136f }, { 0, 2, 0.4472136f }, { 0, 4, 0.4472136f },
                        { 0, 5, 0.4472136f } } },
        RoutingCase { "mono_to_stereo", 2, 1, 0, false, { { 0, 0, 0.7071f }, { 1, 0, 0.7071f } } },
        RoutingCase { "twelve_to_stereo", 2, 12, 0, false, evenOddToStereo(12) },
        RoutingCase { "explicit_front_left_surround_left", 6, 2, 0x11, false, { { 0, 0, 1.0f }, { 4, 1, 1.0f } } },
        RoutingCase { "quad_mask_is_the_default_layout", 2, 4, 0x33, false,
                      { { 0, 0, 1.0f }, { 0, 2, 0.7071f }, { 1, 1, 1.0f }, { 1, 3, 0.7071f } } },
        RoutingCase { "raw_is_channel_to_channel", 2, 6, 0, true, { { 0, 0, 1.0f }, { 1, 1, 1.0f } } },
        RoutingCase { "stereo_to_7.1", 8, 2, 0, false, { { 0, 0, 1.0f }, { 1, 1, 1.0f } } }),
    [](const ::testing::TestParamInfo<RoutingCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so
        // "mono_from_5.1" becomes "mono_from_5_1". The names must also stay unique within the
        // suite.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

TEST(ConnectionMix, ExplicitMaskPicksMatrixColumnsBySpeaker)
{
    // A matrix from six speakers into stereo; the buffer holds only front left and surround left.
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    float matrix[2 * 6] = {};
    matrix[0 * 6 + 0] = 0.5f; // FL -> L
    matrix[1 * 6 + 4] = 0.25f; // SL -> R
    // The matrix is 2 outputs by 6 inputs with rows 6 floats apart. The ramp length is 0 and the
    // last argument is false, so the matrix takes effect without a queue flush.
    ASSERT_EQ(c.setMixMatrix(matrix, 2, 6, 6, 0, false), ZEVO_OK);
    // Bits 0 and 4 of the mask pair buffer channel 0 with column 0 and channel 1 with column 4.
    // The second channel holds 2, so the right output is 0.25 * 2 = 0.5; taking column 1 for it
    // would give 0.
    std::vector<float> out = mixConstant(c, 2, 2, 0x11, 8);
    EXPECT_NEAR(out[0], 0.5f * 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.25f * 2.0f, 1e-6f) << "buffer channel 1 carries speaker 4";
}

TEST(ConnectionMix, QuietVolumeZeroesWhenReplacingAndLeavesTheOutputWhenAdding)
{
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    // The volume is tiny but not 0, so it has to be treated as silence. Plain scaling would write
    // about 1e-6 when replacing, and adding that to 7 would already change the float, so both
    // exact comparisons below would fail.
    ASSERT_EQ(c.setMixNow(1e-6f, 0, false), ZEVO_OK);
    std::vector<float> in(16, 1.0f);
    std::vector<float> out(16, 7.0f);
    ASSERT_EQ(c.mix(out.data(), in.data(), false, 2, 2, 0, 8, true), ZEVO_OK);
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    // Presets the output again, since the replacing mix has just cleared it.
    std::fill(out.begin(), out.end(), 7.0f);
    ASSERT_EQ(c.mix(out.data(), in.data(), false, 2, 2, 0, 8, false), ZEVO_OK);
    for (float v : out)
        ASSERT_EQ(v, 7.0f);
}

TEST(ConnectionMix, MatrixSetOnTheMixerSideFadesInFromSilence)
{
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    const float identity[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    // This is the first matrix of the connection, so its ramp of 64 frames starts at gain 0. The
    // gain at frame k is k / 64: frame 32 has 0.5, which turns the inputs 1 and 2 into 0.5 and 1.
    ASSERT_EQ(c.setMixMatrix(identity, 2, 2, 0, 64, false), ZEVO_OK);
    EXPECT_EQ(c.mRampCount, 64u);
    std::vector<float> out = mixConstant(c, 2, 2, 0, 64);
    for (unsigned int k = 0; k < 64; k++) {
        ASSERT_NEAR(out[k * 2], (float)k / 64.0f, 1e-5f);
        ASSERT_NEAR(out[k * 2 + 1], 2.0f * (float)k / 64.0f, 1e-5f);
    }
    // The block was exactly as long as the ramp, so nothing remains. The following block must then
    // give the exact target gains from its first frame on.
    EXPECT_EQ(c.mRampCount, 0u);
    EXPECT_EQ(c.mMixMatrixCurrent.mData[0], 1.0f) << "the end of a ramp snaps onto the target";
    out = mixConstant(c, 2, 2, 0, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
}

// The mono-to-stereo ramp (the shape of a moving 3D voice) steps two frames at a time: the same straight line,
// for odd and even lengths, a block that ends mid-ramp, replacing and adding.
TEST(ConnectionMix, MonoToStereoRampIsAStraightLineInEveryBlockShape)
{
    struct Case
    {
        // Length of the first mix call; the second call takes the rest of the 80 frames. With 37,
        // the first block ends mid-ramp and the second covers the remaining 27 ramp frames and 16
        // steady ones, so the ramp state has to carry over between calls.
        unsigned int firstBlock;
        bool replace;
    } cases[] = { { 64, true }, { 64, false }, { 37, true }, { 7, false }, { 1, true } };
    for (const Case& tc : cases) {
        DSPConnectionI c;
        c.init(nullptr, 1.0f);
        const float from[2] = { 1.0f, 0.25f }, to[2] = { 0.0f, 0.75f };
        // A ramp length of 0 makes these the current gains, which gives the second matrix a known
        // starting point for its 64 frames.
        ASSERT_EQ(c.setMixMatrix(from, 2, 1, 1, 0, false), ZEVO_OK);
        ASSERT_EQ(c.setMixMatrix(to, 2, 1, 1, 64, false), ZEVO_OK);
        std::vector<float> in(80, 2.0f), out(160, 0.5f);
        ASSERT_EQ(c.mix(out.data(), in.data(), false, 2, 1, 0, tc.firstBlock, tc.replace), ZEVO_OK);
        ASSERT_EQ(c.mix(out.data() + 2 * tc.firstBlock, in.data() + tc.firstBlock, false, 2, 1, 0, 80 - tc.firstBlock,
                        tc.replace),
                  ZEVO_OK);
        // The output is preset to 0.5, which must remain underneath when adding and disappear when
        // replacing.
        const float base = tc.replace ? 0.0f : 0.5f;
        for (unsigned int k = 0; k < 80; k++) {
            // At frame 32, t is 0.5 and the gains are 0.5 left and 0.25 + 0.25 = 0.5 right, so the
            // input of 2 gives 1 on both sides. From frame 64 on, t stays 1 and the gains rest at
            // 0 and 0.75.
            const float t = k < 64 ? (float)k / 64.0f : 1.0f;
            ASSERT_NEAR(out[2 * k], base + 2.0f * (1.0f - t), 1e-5f) << "block " << tc.firstBlock << " frame " << k;
            ASSERT_NEAR(out[2 * k + 1], base + 2.0f * (0.25f + 0.5f * t), 1e-5f)
                << "block " << tc.firstBlock << " frame " << k;
        }
        EXPECT_EQ(c.mMixMatrixCurrent.mData[0], 0.0f) << "the end of a ramp snaps onto the target";
    }
}

// The same ramp bit for bit: a pair of frames shares one register, the even frame's gains starting at the
// current ones and the odd frame's one step on, each adding two steps per pair; a last odd frame takes the
// even gains. Any other order of the float operations changes the written mix.
TEST(ConnectionMix, MonoToStereoRampKeepsItsExactArithmetic)
{
    const struct
    {
        unsigned int frames;
        bool replace;
    } cases[] = { { 64, true }, { 64, false }, { 37, true }, { 7, false }, { 1, true } };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.frames);
        DSPConnectionI c;
        c.init(nullptr, 1.0f);
        // A fader gain that is not 1, so that the order of the two products shows.
        const float gain = 0.7f;
        // Sets the current and the target gain together, so no fader ramp runs on top of the
        // matrix ramp and the gain is one constant factor.
        c.mGain = c.mGainTarget = gain;
        const float from[2] = { 1.0f, 0.25f }, to[2] = { 0.0f, 0.75f };
        ASSERT_EQ(c.setMixMatrix(from, 2, 1, 1, 0, false), ZEVO_OK);
        ASSERT_EQ(c.setMixMatrix(to, 2, 1, 1, 64, false), ZEVO_OK);
        std::vector<float> in(64), out(128, 0.5f);
        // The input differs from frame to frame, so a gain paired with the wrong frame shows; with
        // a constant input that mistake could go unseen.
        for (size_t k = 0; k < in.size(); k++)
            in[k] = 0.3f + 0.01f * (float)k;
        ASSERT_EQ(c.mix(out.data(), in.data(), false, 2, 1, 0, tc.frames, tc.replace), ZEVO_OK);

        float step[2], even[2], odd[2];
        for (int o = 0; o < 2; o++) {
            // The factor 1.0f is the volume from init. The steps are (0 - 1) / 64 = -0.015625 on
            // the left and (0.75 - 0.25) / 64 = 0.0078125 on the right.
            step[o] = (1.0f * to[o] - from[o]) / 64.0f;
            even[o] = from[o];
            odd[o] = from[o] + step[o];
        }
        const float base = tc.replace ? 0.0f : 0.5f;
        unsigned int k = 0;
        // Runs only while a full pair is left: 7 frames make three pairs and leave frame 6 to the
        // tail below, and a single frame skips the loop altogether.
        for (; k + 2 <= tc.frames; k += 2) {
            for (int o = 0; o < 2; o++) {
                // Fader gain and matrix gain are multiplied first, then the sample. Float
                // multiplication is not associative, so another grouping may differ in the last
                // bit, and ASSERT_EQ on floats tolerates no difference.
                const float expectedEven = (gain * even[o]) * in[k];
                const float expectedOdd = (gain * odd[o]) * in[k + 1];
                ASSERT_EQ(out[2 * k + o], tc.replace ? expectedEven : base + expectedEven) << k;
                ASSERT_EQ(out[2 * (k + 1) + o], tc.replace ? expectedOdd : base + expectedOdd) << k + 1;
                // Each lane moves two steps, because its next frame lies two frames further on.
                // Adding the step once per frame instead could round differently.
                even[o] += 2.0f * step[o];
                odd[o] += 2.0f * step[o];
            }
        }
        if (k < tc.frames) {
            for (int o = 0; o < 2; o++) {
                const float expected = gain * even[o] * in[k];
                ASSERT_EQ(out[2 * k + o], tc.replace ? expected : base + expected) << k;
            }
        }
    }
}

TEST(ConnectionMix, RampWithoutMatrixDataIsNotFound)
{
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    // A ramp needs matrix storage to move its gains in, and init alone sets up none, so the call
    // reports an error instead of starting.
    EXPECT_EQ(c.startRamp(64), ZEVO_ERR_DSP_NOTFOUND);
}

TEST(ConnectionMix, MatrixWithMoreRowsThanTheOutputMixesTheRowsThatExist)
{
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    // Four rows of two gains: the first two are an identity, the last two are all ones. With two
    // outputs only the identity rows apply; a row of ones would give 1 + 2 = 3.
    float matrix[4 * 2] = { 1, 0, 0, 1, 1, 1, 1, 1 };
    ASSERT_EQ(c.setMixMatrix(matrix, 4, 2, 0, 0, false), ZEVO_OK);
    // The capture collects messages from here on, so the check that the mismatch text is absent
    // has to come before the narrow connection below, which is expected to log it.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    std::vector<float> out = mixConstant(c, 2, 2, 0, 4);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
    EXPECT_FALSE(log.contains("outchannels <= mMixMatrixCurrent.numout()"));

    // A ramp on a buffer wider than the matrix logs the shape mismatch and mixes what it can.
    DSPConnectionI narrow;
    narrow.init(nullptr, 1.0f);
    const float one[1] = { 1.0f };
    ASSERT_EQ(narrow.setMixMatrix(one, 1, 1, 0, 64, false), ZEVO_OK);
    std::vector<float> wide = mixConstant(narrow, 2, 1, 0, 4);
    EXPECT_TRUE(log.contains("outchannels <= mMixMatrixCurrent.numout()"));
    // The single matrix row feeds output 0 only. Output 1 has no gains, yet in replace mode it
    // must be written as 0 and not keep the preset -99.
    EXPECT_EQ(wide[1], 0.0f);
}

// A matrix set into storage of another shape: the given corner (rows `hop` apart) lands in place and every
// other value of the storage becomes 0, whatever it held before.
TEST(ConnectionMatrixStorage, SetTakesTheGivenCornerAndClearsTheRest)
{
    const struct
    {
        const char* name;
        int storageOut, storageIn, outchannels, inchannels, hop;
        bool given;
    } cases[] = {
        { "same shape", 2, 2, 2, 2, 0, true },
        { "mono into stereo storage, rows 32 apart", 2, 2, 2, 1, 32, true },
        { "larger than the storage", 2, 2, 4, 3, 3, true },
        { "fewer rows than the storage", 6, 6, 2, 6, 8, true },
        { "no matrix clears everything", 2, 3, 2, 3, 0, false },
        { "nothing given", 3, 2, 0, 0, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source holds 1, 2, 3 and so on, never 0, so a copied value is distinct both from a
        // cleared one and from the -7 that the storage is filled with below. Its 64 values also
        // cover the rows that lie 32 apart.
        std::vector<float> source(64);
        for (size_t k = 0; k < source.size(); k++)
            source[k] = 1.0f + (float)k;
        MixMatrix m = {};
        ASSERT_EQ(m.alloc(c.storageOut, c.storageIn), ZEVO_OK);
        for (int k = 0; k < c.storageOut * c.storageIn; k++)
            m.mData[k] = -7.0f;
        m.set(c.given ? source.data() : nullptr, c.outchannels, c.inchannels, c.hop);
        // A hop of 0 means packed rows. In the "larger than the storage" case, row 1 column 1
        // comes from source[1 * 3 + 1], which is 5; in the mono case, row 1 comes from source[32],
        // which is 33.
        const int hop = c.hop > 0 ? c.hop : c.inchannels;
        for (int o = 0; o < c.storageOut; o++) {
            for (int i = 0; i < c.storageIn; i++) {
                const bool inside = c.given && o < c.outchannels && i < c.inchannels;
                EXPECT_EQ(m.mData[o * c.storageIn + i], inside ? source[(size_t)(o * hop + i)] : 0.0f)
                    << "row " << o << " column " << i;
            }
        }
        // The storage is allocated anew in each pass and has to be freed by hand before m goes out
        // of scope.
        m.free();
    }
}

TEST(ConnectionMix, FaderGainRampIsLinearAndEndsExactly)
{
    DSPConnectionI c;
    c.init(nullptr, 1.0f);
    // Sets up the fader ramp through the fields themselves: from 0 to 1 in 8 frames makes steps of
    // 0.125, so frame 3 has gain 0.375. The block of 12 frames runs past the end, where the gain
    // must be exactly 1.
    c.mGain = 0.0f;
    c.mGainTarget = 1.0f;
    c.mGainRampCount = 8;
    std::vector<float> out = mixConstant(c, 1, 1, 0, 12);
    for (unsigned int k = 0; k < 8; k++)
        ASSERT_NEAR(out[k], (float)k / 8.0f, 1e-6f) << k;
    for (unsigned int k = 8; k < 12; k++)
        ASSERT_EQ(out[k], 1.0f);
    EXPECT_EQ(c.mGain, 1.0f);
    EXPECT_EQ(c.mGainRampCount, 0u);
}

TEST(ConnectionMix, SetMixNowWithTheSameVolumeStartsNoRamp)
{
    DSPConnectionI c;
    c.init(nullptr, 0.5f);
    ASSERT_EQ(c.setMixNow(0.5f, 64, false), ZEVO_OK);
    EXPECT_EQ(c.mRampPending, 0u);
    // With the last argument true the volume starts again from 0, so there is a distance to ramp
    // over even though the target has not changed.
    ASSERT_EQ(c.setMixNow(0.5f, 64, true), ZEVO_OK);
    EXPECT_EQ(c.mVolumeCurrent, 0.0f) << "from silence restarts at 0";
    EXPECT_EQ(c.mRampPending, 64u);
}

TEST(ConnectionMix, CopyKeepsTheMixOfTheTemplate)
{
    DSPConnectionI source;
    source.init(nullptr, 0.5f);
    const float matrix[2] = { 0.25f, 0.75f };
    ASSERT_EQ(source.setMixMatrix(matrix, 1, 2, 0, 0, false), ZEVO_OK);
    DSPConnectionI copy;
    copy.init(nullptr, 1.0f);
    // The copy was given volume 1 by init and must take over 0.5 from the source along with the
    // matrix. With inputs 1 and 2 the result is 0.5 * (0.25 * 1 + 0.75 * 2) = 0.875.
    ASSERT_EQ(copy.copyFrom(&source, true), ZEVO_OK);
    std::vector<float> a = mixConstant(source, 1, 2, 0, 2);
    std::vector<float> b = mixConstant(copy, 1, 2, 0, 2);
    EXPECT_EQ(a, b);
    EXPECT_NEAR(b[0], 0.5f * (0.25f + 1.5f), 1e-6f);
    // The gains are copied into storage of the copy's own, so a later change or release of one
    // connection does not reach the other.
    EXPECT_NE(copy.mMixMatrix.mData, source.mMixMatrix.mData);
}

// Fixture for requests that pass through the system's DSP queue. It takes its connections from the
// system's pool and gives them back when the test ends.
class ConnectionQueue : public GraphFixture
{
protected:
    DSPConnectionI* connection()
    {
        // The fixture keeps a record of the connection and returns it to the pool itself, so tests
        // need not do so. The check is an EXPECT because ASSERT macros cannot be used in a
        // function that returns a value.
        DSPConnectionI* c = nullptr;
        EXPECT_EQ(s->allocConnection(&c, true), ZEVO_OK);
        pooled.push_back(c);
        return c;
    }
    void TearDown() override
    {
        // Flushes first, so no queued request still refers to a connection when it goes back to
        // the pool. The base TearDown comes last because the system is needed for both steps.
        s->flushDSPQueue(true);
        for (DSPConnectionI* c : pooled)
            s->freeConnection(c);
        GraphFixture::TearDown();
    }
    std::vector<DSPConnectionI*> pooled;
};

TEST_F(ConnectionQueue, RepeatedVolumeAndMatrixRequestsQueueNothing)
{
    DSPConnectionI* c = connection();
    ASSERT_EQ(c->setMix(0.5f, 64, true, false), ZEVO_OK);
    // The queue offset grows with each request stored, so an unchanged offset after the repeated
    // call shows that nothing was added. Both calls come before the flush, so the repeat has to be
    // recognised from the requested value, not from what the mixer has applied.
    const int afterFirst = s->mDSPQueueCmdOffset;
    EXPECT_GT(afterFirst, 0);
    ASSERT_EQ(c->setMix(0.5f, 64, true, false), ZEVO_OK);
    EXPECT_EQ(s->mDSPQueueCmdOffset, afterFirst);

    const float matrix[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
    ASSERT_EQ(c->setMixMatrix(matrix, 2, 2, 0, 64, true), ZEVO_OK);
    const int afterMatrix = s->mDSPQueueCmdOffset;
    EXPECT_GT(afterMatrix, afterFirst);
    ASSERT_EQ(c->setMixMatrix(matrix, 2, 2, 0, 64, true), ZEVO_OK);
    EXPECT_EQ(s->mDSPQueueCmdOffset, afterMatrix);

    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // Values on the mixer side are read only after the flush, which is what carries out the queued
    // requests.
    EXPECT_EQ(c->mVolume, 0.5f);
    ASSERT_NE(c->mMixMatrix.mData, nullptr);
    EXPECT_EQ(c->mMixMatrix.mData[3], 1.0f);
    // A new shape is installed at once at the volume the last block ended at; the volume change still ramps.
    EXPECT_EQ(c->mMixMatrixCurrent.mData[0], 1.0f);
    EXPECT_EQ(c->mRampPending, 64u);
}

// A voice moving every update sends a new matrix each time: once the shape stands, neither side allocates.
TEST_F(ConnectionQueue, ChangingMatricesOfOneShapeAllocateNothing)
{
    DSPConnectionI* c = connection();
    const float first[2] = { 0.7f, 0.7f };
    ASSERT_EQ(c->setMixMatrix(first, 2, 1, 1, 64, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // The baseline is taken after the first matrix has been installed, so the loop measures
    // changes of gains and not the setup of the shape.
    const int before = gGlobals->mMemPool->getAllocCount();
    for (int step = 1; step <= 50; step++) {
        // The angle runs from 0.03 to 1.5 radians, so both gains differ from the previous step
        // each time. A repeated matrix would queue nothing and could not show that each change
        // ramps.
        const float angle = 0.03f * (float)step;
        const float matrix[2] = { cosf(angle), sinf(angle) };
        ASSERT_EQ(c->setMixMatrix(matrix, 2, 1, 1, 64, true), ZEVO_OK);
        ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
        ASSERT_FLOAT_EQ(c->mMixMatrix.mData[0], matrix[0]) << step;
        // The second output's gain is found at index mNumIn, the start of row 1 in the storage,
        // whose row length need not be that of the matrix sent.
        ASSERT_FLOAT_EQ(c->mMixMatrix.mData[c->mMixMatrix.mNumIn], matrix[1]) << step;
        // No block is mixed between the flushes, so the full 64 frames are still to run each time.
        ASSERT_EQ(c->mRampCount, 64u) << "each change ramps";
    }
    EXPECT_EQ(gGlobals->mMemPool->getAllocCount(), before);
}

// A shape of up to four gains (a mono or stereo source into stereo) lives inside the connection: installing
// it allocates nothing, on either side. A larger shape brings buffers of its own, and every shape keeps its
// gains.
TEST_F(ConnectionQueue, SmallShapesAllocateNothingAndLargerOnesTheirOwnBuffers)
{
    DSPConnectionI* c = connection();
    // Both baselines are taken after the connection exists: the count shows whether installing a
    // shape allocates, and the byte total is compared at the very end.
    const int start = gGlobals->mMemPool->getAllocCount();
    const unsigned int bytes = gGlobals->mMemPool->getCurrentAlloced();
    const float pan[2] = { 0.6f, 0.8f };
    ASSERT_EQ(c->setMixMatrix(pan, 2, 1, 1, 0, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getAllocCount(), start) << "the first stereo shape";
    ASSERT_EQ(c->mMixMatrix.mNumOut, 2);
    EXPECT_EQ(c->mMixMatrix.mData[0], 0.6f);
    EXPECT_EQ(c->mMixMatrix.mData[c->mMixMatrix.mNumIn], 0.8f);
    EXPECT_EQ(c->mMixMatrixCurrent.mData[c->mMixMatrixCurrent.mNumIn], 0.8f)
        << "a new shape is installed at once";

    // Thirty-six gains exceed the four that fit inside the connection. The diagonal runs from 0.5
    // to 0.75, so each output has a gain of its own and a swapped row would show.
    float wide[6 * 6] = {};
    for (int k = 0; k < 6; k++)
        wide[k * 6 + k] = 0.5f + 0.05f * (float)k;
    ASSERT_EQ(c->setMixMatrix(wide, 6, 6, 0, 0, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_GT(gGlobals->mMemPool->getAllocCount(), start) << "six by six takes buffers";
    ASSERT_EQ(c->mMixMatrix.mNumOut, 6);
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(c->mMixMatrixCurrent.mData[k * 6 + k], wide[k * 6 + k]) << k;

    // Back to the stereo gains: the larger buffers stay and hold them in their corner.
    ASSERT_EQ(c->setMixMatrix(pan, 2, 1, 1, 0, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(c->mMixMatrix.mData[0], 0.6f);
    EXPECT_EQ(c->mMixMatrix.mData[c->mMixMatrix.mNumIn], 0.8f);
    // The next cell of row 0 lies outside the two-by-one matrix and must be 0, or a second input
    // channel would leak into the left output.
    EXPECT_EQ(c->mMixMatrix.mData[1], 0.0f);

    // Removed on both sides and set again without the queue: still nothing allocated for a small shape, and
    // the connection frees all it allocated.
    ASSERT_EQ(c->setMixMatrix(nullptr, 0, 0, 0, 0, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    ASSERT_EQ(c->mMixMatrix.mData, nullptr);
    // Takes a fresh baseline, since the six by six buffers have raised the count above the one
    // from the start.
    const int removed = gGlobals->mMemPool->getAllocCount();
    ASSERT_EQ(c->setMixMatrix(pan, 2, 1, 1, 0, false), ZEVO_OK);
    EXPECT_EQ(gGlobals->mMemPool->getAllocCount(), removed);
    std::vector<float> out = mixConstant(*c, 2, 1, 0, 4);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[1], 0.8f);
    ASSERT_EQ(c->release(), ZEVO_OK);
    // The byte total must be back at its starting value, which covers the six by six buffers as
    // well as anything the removal and the direct call left behind.
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), bytes);
}

TEST_F(ConnectionQueue, LargerShapeInstallsNewBuffersWithoutARamp)
{
    DSPConnectionI* c = connection();
    const float small[1] = { 1.0f };
    ASSERT_EQ(c->setMixMatrix(small, 1, 1, 0, 64, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    const float big[4] = { 0.5f, 0.0f, 0.0f, 0.5f };
    ASSERT_EQ(c->setMixMatrix(big, 2, 2, 0, 64, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(c->mMixMatrix.mNumOut, 2);
    // The ramp of 64 frames asked for is dropped: the new storage has no earlier gains to ramp
    // from. Index 3 of the current matrix is the lower right gain, already at its target of 0.5.
    EXPECT_EQ(c->mRampCount, 0u);
    EXPECT_EQ(c->mMixMatrixCurrent.mData[3], 0.5f);

    // Same shape, new values: ramps on the mixer side.
    const float other[4] = { 0.0f, 1.0f, 1.0f, 0.0f };
    ASSERT_EQ(c->setMixMatrix(other, 2, 2, 0, 64, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(c->mRampCount, 64u);

    // Removing the matrix goes back to plain volume routing.
    ASSERT_EQ(c->setMixMatrix(nullptr, 0, 0, 0, 64, true), ZEVO_OK);
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    EXPECT_EQ(c->mMixMatrix.mData, nullptr);
    // The previous change left 64 ramp frames pending, and this request asks for 64 more, yet
    // without a matrix there is nothing left to ramp, so the count must be cleared.
    EXPECT_EQ(c->mRampCount, 0u);
}

} // namespace

namespace {

// One matrix for checkMatrixDiagonal, described by its differences from the identity. ZEVO_OK
// means the gains beside the diagonal are small enough to ignore.
struct DiagonalCase
{
    const char* name;
    int channels;
    std::vector<std::tuple<int, int, float>> entries; // row, column, value on top of the identity
    ZEVO_RESULT expected;
};

TEST(ConnectionMatrixDiagonal, CrossTermsAgainstTheThreshold)
{
    const float nan = std::nanf("");
    const float threshold = 2e-5f;
    // The comparison uses magnitudes and is strict: -0.001 fails, while exactly 2e-5 passes, and
    // so does NaN, for which any "greater than" is false. Eight channels are judged by row sum,
    // seven times 5e-6 = 3.5e-5 being too much. Six channels are judged entry by entry: five times
    // 5e-6 = 2.5e-5 would also exceed the limit as a sum, but each entry alone passes.
    const std::vector<DiagonalCase> cases = {
        { "2ch small cross term", 2, { { 0, 1, 0.00001f } }, ZEVO_OK },
        { "2ch cross term", 2, { { 0, 1, 0.00001f }, { 1, 0, 0.0001f } }, ZEVO_ERR_DSP_NOTFOUND },
        { "2ch negative cross term", 2, { { 0, 1, -0.001f } }, ZEVO_ERR_DSP_NOTFOUND },
        { "2ch NaN", 2, { { 1, 0, nan } }, ZEVO_OK },
        { "2ch at the threshold", 2, { { 1, 0, threshold } }, ZEVO_OK },
        { "8ch identity", 8, {}, ZEVO_OK },
        { "8ch row sum",
          8,
          { { 3, 0, 5e-6f }, { 3, 1, 5e-6f }, { 3, 2, 5e-6f }, { 3, 4, 5e-6f }, { 3, 5, 5e-6f }, { 3, 6, 5e-6f },
            { 3, 7, 5e-6f } },
          ZEVO_ERR_DSP_NOTFOUND },
        { "6ch entries alone",
          6,
          { { 3, 0, 5e-6f }, { 3, 1, 5e-6f }, { 3, 2, 5e-6f }, { 3, 4, 5e-6f }, { 3, 5, 5e-6f } },
          ZEVO_OK },
        { "6ch cross term", 6, { { 5, 0, 0.5f } }, ZEVO_ERR_DSP_NOTFOUND },
        { "3ch cross term", 3, { { 2, 1, 0.5f } }, ZEVO_ERR_DSP_NOTFOUND },
    };
    for (const DiagonalCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> m(kRow * kRow, 0.0f);
        for (int k = 0; k < c.channels; k++)
            m[k * kRow + k] = 1.0f;
        for (const auto& e : c.entries)
            m[std::get<0>(e) * kRow + std::get<1>(e)] = std::get<2>(e);
        EXPECT_EQ(DSPConnectionI::checkMatrixDiagonal(c.channels, c.channels, m.data()), c.expected);
    }
    // The matrix is full of ones, but with no rows or columns to examine no cross term can be
    // found.
    std::vector<float> m(kRow * kRow, 1.0f);
    EXPECT_EQ(DSPConnectionI::checkMatrixDiagonal(0, 0, m.data()), ZEVO_OK);
}

TEST(ConnectionLinks, ResetLinksDetachesAndKeepsTheMix)
{
    DSPConnectionI c;
    c.init(nullptr, 0.5f);
    // Already detached: the nodes stay on themselves and get the connection as owner.
    c.mNodeInInputUnit.setData(nullptr);
    EXPECT_EQ(c.resetLinks(), ZEVO_OK);
    EXPECT_EQ(c.mNodeInInputUnit.getNext(), &c.mNodeInInputUnit);
    EXPECT_EQ(c.mNodeInOutputUnit.getNext(), &c.mNodeInOutputUnit);
    EXPECT_EQ(c.mNodeInInputUnit.getData(), &c);
    EXPECT_EQ(c.mNodeInOutputUnit.getData(), &c);
    // In two lists: taken out of both, the neighbours closed up, the volume kept.
    LinkedListNode inputs, outputs, before, after;
    // The lists are circular, with `inputs` and `outputs` as their heads. The connection's node
    // sits between two others, so removing it has to join both neighbours; in the second list it
    // is the only entry, and the head must point to itself again.
    inputs.addTail(&before);
    inputs.addTail(&c.mNodeInInputUnit);
    inputs.addTail(&after);
    outputs.addTail(&c.mNodeInOutputUnit);
    // The casts only supply non-null addresses, not real DSPI objects, so this works as long as
    // resetLinks clears the two fields without using what they point to.
    c.mInputUnit = (DSPI*)&before;
    c.mOutputUnit = (DSPI*)&after;
    EXPECT_EQ(c.resetLinks(), ZEVO_OK);
    EXPECT_EQ(c.mInputUnit, nullptr);
    EXPECT_EQ(c.mOutputUnit, nullptr);
    EXPECT_EQ(before.getNext(), &after);
    EXPECT_EQ(after.getPrev(), &before);
    EXPECT_EQ(outputs.getNext(), &outputs);
    EXPECT_EQ(c.mNodeInInputUnit.getNext(), &c.mNodeInInputUnit);
    float volume = 0.0f;
    ASSERT_EQ(c.getMix(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.5f);
}

TEST(ConnectionLinks, ConnectionMixCallbackMixesThroughTheConnection)
{
    DSPConnectionI c;
    c.init(nullptr, 0.5f);
    std::vector<float> in(16, 2.0f), out(16, 7.0f);
    // Volume 0.5 turns the constant input 2 into 1. Replacing drops the preset 7, and the second
    // call adds another 1 to the result of the first, giving 2.
    ASSERT_EQ(connectionMixCallback(&c, out.data(), in.data(), 2, 2, 8, true), ZEVO_OK);
    for (float v : out)
        ASSERT_EQ(v, 1.0f);
    ASSERT_EQ(connectionMixCallback(&c, out.data(), in.data(), 2, 2, 8, false), ZEVO_OK);
    for (float v : out)
        ASSERT_EQ(v, 2.0f);
}

} // namespace
