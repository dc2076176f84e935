// Equaliser, echo and linked-compressor kernels (entries 24 to 26 and 28 to 32) of all three tables against
// double-precision models of their recursions and against the scalar table.

#include "kernel_test_support.h"

#include <cmath>
#include <limits>

using namespace ZevoKernelTest;
using Zevo::ThreeEQStage;
using Zevo::CompressLinkedKernel;
using Zevo::ThreeEqKernel;
using Zevo::VectorKernelTable;

namespace {

// Value of one 16-bit step when a stored sample is turned back into a float: 32767 reads as 1.0,
// and -32768 as slightly less than -1.0.
constexpr double kStep = 1.0 / 32767.0;

// -a1, -a2, b1, b2, b0, b1, b2, a1, a2 for a0 = 1.
std::vector<float> coefficientSet(double b0, double b1, double b2, double a1, double a2)
{
    // The feedback pair is stored twice, negated in front and plain at the end, and b1 and b2
    // appear twice as well. For the first set below this gives 1.561, -0.6414, 0.04, 0.02, 0.02,
    // 0.04, 0.02, -1.561, 0.6414. A change to one copy has to be made in the other too.
    return { (float)-a1, (float)-a2, (float)b1, (float)b2, (float)b0, (float)b1, (float)b2, (float)a1, (float)a2 };
}

// Second-order filter in direct form II, in double precision. w1 and w2 are the intermediate
// values of the previous two samples; their zero defaults let the tests list just the five
// coefficients and start from silence.
struct ModelStage
{
    double b0, b1, b2, a1, a2, w1 = 0, w2 = 0;
    double step(double x)
    {
        const double w = x - a1 * w1 - a2 * w2;
        const double y = b0 * w + b1 * w1 + b2 * w2;
        // w2 has to take the old w1 before w1 is overwritten, or both delays would hold the same
        // sample.
        w2 = w1;
        w1 = w;
        return y;
    }
};

// Ties a kernel to its model. The member pointer picks the same entry from whichever table is
// under test, stages is the length of the model cascade in each path, and middleSign is the sign
// with which the middle band enters the expected sum.
struct EqCase
{
    const char* name;
    ThreeEqKernel VectorKernelTable::*kernel;
    int stages;
    double middleSign;
};

const EqCase kEqCases[] = {
    { "threeEq12dB", &VectorKernelTable::threeEq12dB, 1, -1.0 },
    { "threeEq24dB", &VectorKernelTable::threeEq24dB, 2, 1.0 },
    { "threeEq48dB", &VectorKernelTable::threeEq48dB, 4, 1.0 },
};

TEST(EqualiserKernels, FourPathsOfStagesMatchTheModelOnEveryTable)
{
    // Four different low-order sets, one per path, so a swapped path shows.
    const double sets[4][5] = {
        { 0.0200, 0.0400, 0.0200, -1.5610, 0.6414 },
        { 0.8000, -1.6000, 0.8000, -1.5610, 0.6414 },
        { 0.1000, 0.2000, 0.1000, -0.9000, 0.3000 },
        { 0.9000, -1.2000, 0.4000, -0.5000, 0.1500 },
    };
    std::vector<float> coefficients[4];
    for (int p = 0; p < 4; ++p)
        coefficients[p] = coefficientSet(sets[p][0], sets[p][1], sets[p][2], sets[p][3], sets[p][4]);
    const int channels = 3;
    const int frames = 300;
    std::mt19937 rng(7);
    std::vector<float> input(frames * channels);
    fillRandom(input.data(), input.size(), rng);
    // The second set mutes the outer bands, so an error in the two chained middle paths can't hide
    // behind them.
    const float gains[][3] = { { 1.0f, 0.7f, 0.4f }, { 0.0f, 1.0f, 0.0f } };

    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const EqCase& c : kEqCases) {
            for (const auto& g : gains) {
                SCOPED_TRACE(testing::Message() << t.name << " " << c.name << " gains " << g[0] << "/" << g[1]);
                // Stage state is rebuilt for each table, kernel and gain set, so no run inherits
                // the history of another. The coefficient vectors are declared outside these loops
                // because the stages hold pointers into them.
                std::vector<ThreeEQStage> paths[4];
                for (int p = 0; p < 4; ++p) {
                    paths[p].assign(32 * 4, ThreeEQStage{ 0.0f, 0.0f, coefficients[p].data() });
                }
                std::vector<float> output(input.size(), 0.0f);
                // Two calls per channel: the stage state carries across blocks.
                for (int ch = 0; ch < channels; ++ch) {
                    for (int half = 0; half < 2; ++half) {
                        // Frame offset of the half: 0, then 150. Multiplied by the channel count
                        // and shifted by ch it becomes a sample offset, 450 + ch for the second
                        // half.
                        const int at = half * (frames / 2);
                        (t.table->*c.kernel)(output.data() + at * channels + ch, input.data() + at * channels + ch,
                                             frames / 2, channels, ch, paths[0].data(), paths[1].data(),
                                             paths[2].data(), paths[3].data(), g[0], g[1], g[2]);
                    }
                }
                for (int ch = 0; ch < channels; ++ch) {
                    // Each channel has its own history, so the model starts again from zero here,
                    // but it runs through all 300 frames without a break. A kernel that lost its
                    // state between the two calls would drift away from it at frame 150.
                    std::vector<ModelStage> model[4];
                    for (int p = 0; p < 4; ++p)
                        model[p].assign(c.stages, ModelStage{ sets[p][0], sets[p][1], sets[p][2], sets[p][3], sets[p][4] });
                    // Passes a sample through the cascade of one path, each stage feeding the
                    // next. Each call advances the filter state, so it must run exactly once per
                    // path and frame.
                    auto run = [&](int p, double x) {
                        for (ModelStage& s : model[p])
                            x = s.step(x);
                        return x;
                    };
                    for (int i = 0; i < frames; ++i) {
                        const double x = input[i * channels + ch];
                        const double a = run(0, x);
                        const double m = run(1, run(2, x)); // path B (third array) feeds path C (second)
                        const double d = run(3, x);
                        // The outer paths add with a plus sign in each kernel; the middle one is
                        // subtracted for the single-stage kernel and added for the other two.
                        const double expected = g[0] * a + c.middleSign * g[1] * m + g[2] * d;
                        ASSERT_NEAR(output[i * channels + ch], expected, 2e-4) << "channel " << ch << " frame " << i;
                    }
                }
            }
        }
    }
}

// A plain model of the echo: read, output, write back with the scalar conversion.
struct EchoModel
{
    // Interleaved 16-bit delay line of length * channels samples.
    std::vector<int16_t> line;
    // length, read and write count frames, not samples; they are multiplied by channels to index
    // the line.
    int length, channels, read, write;
    // Processes as many frames as the input holds. The delayed sample is fetched before the write,
    // so the output mixes old line content with the dry input, while feedback affects only what
    // goes back into the line.
    void run(std::vector<float>& out, const std::vector<float>& in, double wet, double dry, double fb)
    {
        const int frames = (int)(in.size() / (size_t)channels);
        for (int f = 0; f < frames; ++f) {
            for (int c = 0; c < channels; ++c) {
                const double d = line[(size_t)read * channels + c] * kStep;
                const double x = in[(size_t)f * channels + c];
                out[(size_t)f * channels + c] = (float)(d * wet + x * dry);
                const double v = d * fb + x;
                // NaN fails both range tests and is caught by isnan before the cast to int, which
                // would be undefined for it. Exactly -1.0 is not below the limit and becomes
                // -32767, while anything lower becomes -32768. 0.5 scales to 16383.5 and is cut to
                // 16383.
                line[(size_t)write * channels + c] =
                    (int16_t)(v > 1.0 ? 32767 : v < -1.0 ? -32768 : std::isnan(v) ? 0 : (int)std::trunc(v * 32767.0));
            }
            // Both positions move by one frame and wrap separately, so the distance between them,
            // which is the delay, stays constant.
            read = (read + 1) % length;
            write = (write + 1) % length;
        }
    }
};

// With an empty line and zero feedback the value written back is the input alone, so the line
// shows the float to 16-bit conversion in isolation.
TEST(EchoKernel, FeedbackZeroWritesTheInputBackSaturated)
{
    struct Case
    {
        float input;
        int16_t scalar;
        int16_t grouped; // inside the eight-sample groups of the vector variants
    };
    // The columns part in two places. -1.00001 is below -1.0 and saturates in the scalar kernel,
    // but the grouped path rounds about -32767.3 to -32767. 0.5 scales to 16383.5, which is cut to
    // 16383 or rounded to the even 16384.
    const Case cases[] = {
        { 1.2f, 32767, 32767 },       { -1.2f, -32768, -32768 }, { -1.00001f, -32768, -32767 },
        { 0.5f, 16383, 16384 },       { 0.0f, 0, 0 },            { 100.0f, 32767, 32767 },
        { -1e30f, -32768, -32768 },   { std::numeric_limits<float>::quiet_NaN(), 0, 0 },
        { std::numeric_limits<float>::infinity(), 32767, 32767 },
    };
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << t.name << " input " << c.input);
            std::vector<int16_t> line(64, 0);
            std::vector<float> in(16, c.input), out(16, 0.0f);
            // Starting at -1 makes a kernel that never reports its positions fail the checks
            // below.
            int r = -1, w = -1;
            // Read 0 and write 32: 16 samples of a mono line, two whole groups.
            t.table->echoBlock(out.data(), in.data(), line.data(), 0, 32, &r, &w, 64, 1.0f, 1.0f, 0.0f, 16, 1);
            // 16 frames on from 0 and 32, with no wrap in a line of 64.
            EXPECT_EQ(r, 16);
            EXPECT_EQ(w, 48);
            const int16_t expected = t.table == &Zevo::gVectorKernelsScalar ? c.scalar : c.grouped;
            for (int k = 32; k < 48; ++k)
                ASSERT_EQ(line[k], expected) << "sample " << k;
        }
    }
}

TEST(EchoKernel, PositionsWrapAtTheEndOfTheLine)
{
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        SCOPED_TRACE(t.name);
        // Read one frame before the end: one frame, then the rest of the block from frame 0.
        EchoModel model{ std::vector<int16_t>(16 * 2), 16, 2, 15, 7 };
        // A ramp from -15000 to 16000 in which no value repeats, so reading the wrong frame or
        // channel changes the output.
        for (size_t k = 0; k < model.line.size(); ++k)
            model.line[k] = (int16_t)(k * 1000 - 15000);
        // Copied before the model runs, so kernel and model start from the same line.
        std::vector<int16_t> line = model.line;
        std::vector<float> in(10 * 2), out(in.size()), expected(in.size());
        for (size_t k = 0; k < in.size(); ++k)
            in[k] = 0.01f * (float)k;
        int r = 0, w = 0;
        t.table->echoBlock(out.data(), in.data(), line.data(), 15, 7, &r, &w, 16, 0.5f, 1.0f, 0.25f, 10, 2);
        model.run(expected, in, 0.5, 1.0, 0.25);
        // 15 + 10 = 25 wraps to 9 in a line of 16 frames, and 7 + 10 = 17 wraps to 1. The write
        // position is 8 frames ahead of the read position, so frame 7, written first, is read back
        // in the ninth step of the same call.
        EXPECT_EQ(r, 9);
        EXPECT_EQ(w, 1);
        // The vector variants round where the model truncates: one step, read back through the wet gain.
        for (size_t k = 0; k < in.size(); ++k)
            ASSERT_NEAR(out[k], expected[k], 0.5 * kStep + 1e-6) << "sample " << k;
        for (size_t k = 0; k < line.size(); ++k)
            ASSERT_NEAR(line[k], model.line[k], 1) << "line sample " << k;
    }
}

TEST(EchoKernel, VectorVariantsFollowTheScalarOneWithinOneStep)
{
    std::mt19937 rng(11);
    for (int channels = 1; channels <= 8; ++channels) {
        // Line and delay on eight-frame boundaries, as the echo unit keeps them; blocks of awkward lengths.
        const int lineFrames = 512;
        // 17 groups of eight frames. Write starts this far ahead of read, so a frame is heard
        // again 136 frames after it went in.
        const int delay = 136;
        std::vector<int16_t> reference(lineFrames * channels, 0);
        int refRead = 0, refWrite = delay;
        std::vector<float> input(1000 * channels), refOut(input.size());
        fillRandom(input.data(), input.size(), rng, -0.8f, 0.8f);
        // Together these use all 1000 input frames. 333 and 7 leave the positions off the
        // eight-frame grid, and 512 spans the whole line, so that call wraps and also reads frames
        // it has just written.
        const int blocks[] = { 333, 7, 512, 148 };
        for (const TableInfo& t : allTables()) {
            if (!t.available() || t.table == &Zevo::gVectorKernelsScalar)
                continue;
            SCOPED_TRACE(testing::Message() << t.name << ", " << channels << " channels");
            std::vector<int16_t> line(lineFrames * channels, 0);
            // The scalar kernel is run again for each vector table, so its line and positions must
            // go back to the start as well.
            std::fill(reference.begin(), reference.end(), 0);
            int r = 0, w = delay;
            refRead = 0;
            refWrite = delay;
            std::vector<float> out(input.size());
            size_t at = 0;
            for (int b : blocks) {
                // The positions are passed by value and the same variables receive the new ones,
                // so each block continues where the previous one stopped.
                Zevo::gVectorKernelsScalar.echoBlock(refOut.data() + at, input.data() + at, reference.data(),
                                                     refRead, refWrite, &refRead, &refWrite, lineFrames, 0.8f, 0.9f,
                                                     0.7f, b, channels);
                t.table->echoBlock(out.data() + at, input.data() + at, line.data(), r, w, &r, &w, lineFrames, 0.8f,
                                   0.9f, 0.7f, b, channels);
                // Counts samples, not frames, hence the factor of channels.
                at += (size_t)b * channels;
                // Positions are integers and must agree exactly after each block; only sample
                // values get a tolerance.
                ASSERT_EQ(r, refRead);
                ASSERT_EQ(w, refWrite);
            }
            // Rounding instead of truncation differs by one step per write; feedback spreads no more than that
            // over the few repeats this block sees.
            for (size_t k = 0; k < at; ++k)
                ASSERT_NEAR(out[k], refOut[k], 2.0 * kStep) << "sample " << k;
            for (size_t k = 0; k < line.size(); ++k)
                ASSERT_NEAR(line[k], reference[k], 2) << "line sample " << k;
        }
    }
}

// Pairs a kernel with its frame width, which sizes the buffers and sets how many side-chain
// channels the model sums into the power.
struct CompressCase
{
    const char* name;
    CompressLinkedKernel VectorKernelTable::*kernel;
    int channels;
};

const CompressCase kCompressCases[] = {
    { "compressLinkedMono", &VectorKernelTable::compressLinkedMono, 1 },
    { "compressLinkedStereo", &VectorKernelTable::compressLinkedStereo, 2 },
    { "compressLinked6", &VectorKernelTable::compressLinked6, 6 },
    { "compressLinked8", &VectorKernelTable::compressLinked8, 8 },
};

// The model squares and sums the side-chain channels, smooths that power through two one-pole
// filters in series and turns the result into one gain for the whole frame. Signal and side chain
// hold different data, so a kernel that measured the wrong buffer would fail.
TEST(CompressorKernels, GainsFollowThePowerEnvelopeModel)
{
    // The threshold is compared with summed power, not amplitude. The exponent is negative, so the
    // gain falls as the envelope rises.
    const double threshold = 0.01, exponent = -0.75, makeUp = 1.5, attack = 0.05, release = 0.001;
    std::mt19937 rng(3);
    for (const CompressCase& c : kCompressCases) {
        const int frames = 1023; // a tail of three frames after the groups of four
        std::vector<float> input(frames * c.channels), side(input.size());
        fillRandom(input.data(), input.size(), rng);
        fillRandom(side.data(), side.size(), rng, -0.6f, 0.6f);
        for (const TableInfo& t : allTables()) {
            if (!t.available())
                continue;
            SCOPED_TRACE(testing::Message() << t.name << " " << c.name);
            std::vector<float> out(input.size(), 0.0f);
            // Filter state of the kernel, passed by pointer and updated; mf and me below are its
            // counterparts in the model.
            float first = 0.0f, env = 0.0f;
            (t.table->*c.kernel)(input.data(), out.data(), side.data(), frames, &first, &env, (float)exponent,
                                 (float)makeUp, (float)attack, (float)release, (float)threshold,
                                 (float)(1.0 / threshold));
            double mf = 0, me = 0;
            for (int i = 0; i < frames; ++i) {
                double p = 0;
                for (int k = 0; k < c.channels; ++k)
                    p += (double)side[i * c.channels + k] * side[i * c.channels + k];
                // The coefficient is chosen before either filter moves, by comparing the envelope
                // of the previous frame with the new power, and both filters use it.
                const double coef = me < p ? attack : release;
                mf += (p - mf) * coef;
                // Takes the mf just updated; using the previous one would delay the envelope by a
                // frame.
                me += (mf - me) * coef;
                // An envelope of 0.16 is 16 times the threshold, and 16 to the power -0.75 is
                // 0.125, so the gain is 0.1875 after the make-up of 1.5. At or below the threshold
                // it is plain 1.5.
                const double g = threshold < me ? std::pow(me / threshold, exponent) * makeUp : makeUp;
                for (int k = 0; k < c.channels; ++k) {
                    const double expected = g * input[i * c.channels + k];
                    ASSERT_NEAR(out[i * c.channels + k], expected, 2e-3 * std::fabs(expected) + 1e-7)
                        << "frame " << i << " channel " << k;
                }
            }
            // The state left behind is checked too, since a following block would start from it.
            EXPECT_NEAR(env, me, 1e-4 * me);
            EXPECT_NEAR(first, mf, 1e-4 * mf);
        }
    }
}

TEST(CompressorKernels, EnvelopeAtTheThresholdAppliesOnlyTheMakeUpGain)
{
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        for (const CompressCase& c : kCompressCases) {
            SCOPED_TRACE(testing::Message() << t.name << " " << c.name);
            // Power and envelope held exactly at the threshold: the strict comparison keeps the make-up gain.
            const float level = 0.25f;
            // Power of one frame: 0.0625 per channel, so 0.125 for stereo and 0.5 for eight
            // channels. These are exact in binary, so the power equals the threshold and the
            // filters stay put.
            const float threshold = level * level * (float)c.channels;
            std::vector<float> side(8 * c.channels, level), input(side.size(), 0.5f), out(side.size());
            float first = threshold, env = threshold;
            (t.table->*c.kernel)(input.data(), out.data(), side.data(), 8, &first, &env, -0.5f, 2.0f, 0.5f, 0.5f,
                                 threshold, 1.0f / threshold);
            // 0.5 times the make-up gain of 2.0, with no rounding allowed.
            for (float v : out)
                ASSERT_EQ(v, 1.0f);
        }
    }
}

TEST(CompressorKernels, OneLoudSideChainChannelReducesEveryChannelAlike)
{
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        SCOPED_TRACE(t.name);
        std::vector<float> side(256 * 2), input(side.size(), 0.5f), out(side.size());
        for (int i = 0; i < 256; ++i) {
            side[i * 2] = 0.0f;
            // The sign alternates but the power is 0.81 in each frame, so the envelope climbs
            // steadily although the first channel is silent.
            side[i * 2 + 1] = (i & 1) ? 0.9f : -0.9f;
        }
        float first = 0.0f, env = 0.0f;
        t.table->compressLinkedStereo(input.data(), out.data(), side.data(), 256, &first, &env, -0.5f, 1.0f, 0.1f,
                                      0.01f, 0.01f, 100.0f);
        // By the last frame the envelope is close to 0.81, 81 times the threshold. The gain is
        // then about 1/9 and the output about 0.056, well under the limit.
        EXPECT_LT(out[255 * 2], 0.2f);
        // Both channels carry the same input, so one shared gain must give bit-identical outputs.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(out[i * 2], out[i * 2 + 1]) << "frame " << i;
    }
}

TEST(EffectKernels, NonFiniteInputStaysInsideTheBuffers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const TableInfo& t : allTables()) {
        if (!t.available())
            continue;
        SCOPED_TRACE(t.name);
        for (float bad : { nan, inf, -inf }) {
            Buffer in(64 * 2, 0), out(64 * 2, 0);
            // Five shares no factor with the two channels or with groups of eight, so bad values
            // reach both channels and each position in a group.
            for (size_t k = 0; k < in.size(); ++k)
                in[k] = (k % 5 == 0) ? bad : 0.25f;
            // The line proper is 16 stereo frames, 32 samples; the eight behind it are a guard
            // that must still hold 77 afterwards.
            std::vector<int16_t> line(16 * 2 + 8, 77);
            int r = -1, w = -1;
            t.table->echoBlock(out.data(), in.data(), line.data(), 0, 8, &r, &w, 16, 1.0f, 1.0f, 0.5f, 64, 2);
            // 64 frames are four full turns of a 16-frame line, so both positions return to where
            // they began, whatever the samples contained.
            EXPECT_EQ(r, 0);
            EXPECT_EQ(w, 8);
            EXPECT_TRUE(out.guardIntact());
            for (size_t k = 32; k < line.size(); ++k)
                ASSERT_EQ(line[k], 77) << "past the line at " << k;
            float first = 0.0f, env = 0.0f;
            // The damaged signal also drives the side chain, so NaN and infinity reach the
            // envelope and the gain. Output values are not checked here, only that nothing is
            // written outside the buffer.
            t.table->compressLinkedStereo(in.data(), out.data(), in.data(), 64, &first, &env, -0.5f, 1.0f, 0.1f,
                                          0.01f, 0.01f, 100.0f);
            EXPECT_TRUE(out.guardIntact());
        }
    }
}

} // namespace
