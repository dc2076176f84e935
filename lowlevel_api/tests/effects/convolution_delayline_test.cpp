// The partitioned convolver against a direct convolution written here: block sizes, impulse lengths, the B - L
// lag, 16-bit and interleaved impulses, gain ramps, reset inside a partition and the refused calls.
#include "effects_test_support.h"

#include "zevo_dsp_convolution_delayline.h"

#include <cmath>
#include <cstdint>
#include <random>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

/// y[n] = sum_k h[k] x[n - lag - k], in double.
std::vector<double> direct(const std::vector<float>& x, const std::vector<float>& h, size_t lag)
{
    std::vector<double> y(x.size(), 0.0);
    for (size_t n = lag; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n - lag; ++k)
            y[n] += (double)h[k] * (double)x[n - lag - k];
    return y;
}

class ConvolutionDelayLineTest : public EffectFixture
{
protected:
    /// Runs `x` through `line` in calls of `length` frames with unit gain; every call must succeed.
    static std::vector<float> run(ConvolutionDelayLine& line, const std::vector<float>& x, unsigned int length)
    {
        std::vector<float> y(x.size(), 0.0f);
        for (size_t at = 0; at + length <= x.size(); at += length)
            EXPECT_EQ(line.process(x.data() + at, y.data() + at, length, 1.0f, 0.0f, 0), ZEVO_OK) << at;
        return y;
    }
};

struct ConvolveCase
{
    int blockSize;
    unsigned int callLength;
    size_t impulseFrames;
};

TEST_F(ConvolutionDelayLineTest, EqualsDirectConvolutionDelayedByBlockMinusCall)
{
    const ConvolveCase cases[] = {
        {64, 64, 1},    {64, 64, 100},  {64, 64, 64 * 4}, {64, 16, 1},     {64, 16, 64 * 3},
        {256, 64, 700}, {256, 64, 768}, {256, 32, 257},   {1024, 256, 3000},
    };
    for (const ConvolveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "B " << c.blockSize << " L " << c.callLength << " F " << c.impulseFrames);
        const int blocks = (int)((c.impulseFrames + c.blockSize - 1) / c.blockSize);
        const std::vector<float> h = noise(c.impulseFrames, 7);
        const std::vector<float> x = noise(((size_t)blocks + 6) * (size_t)c.blockSize, 11);
        ConvolutionDelayLine line;
        ASSERT_EQ(line.init(s, c.blockSize, blocks, 0), ZEVO_OK);
        ASSERT_EQ(line.load(h.data(), ZEVO_SOUND_FORMAT_PCMFLOAT, 1, (unsigned int)h.size()), ZEVO_OK);
        const std::vector<float> y = run(line, x, c.callLength);
        const std::vector<double> expected = direct(x, h, (size_t)c.blockSize - c.callLength);
        double worst = 0.0;
        for (size_t n = 0; n < y.size(); ++n)
            worst = std::max(worst, std::fabs((double)y[n] - expected[n]));
        EXPECT_LT(worst, 1e-4 * std::sqrt((double)c.impulseFrames));
    }
}

TEST_F(ConvolutionDelayLineTest, SixteenBitUnitImpulseInInterleavedDataReproducesTheInput)
{
    struct Row
    {
        int channel;
        size_t position;
    };
    const Row rows[] = {{0, 0}, {1, 0}, {0, 63}, {1, 64}, {0, 200}};
    const int b = 64;
    const unsigned int l = 16;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "channel " << r.channel << " position " << r.position);
        std::vector<int16_t> data(2 * 4 * (size_t)b, 0);
        data[r.position * 2 + (size_t)r.channel] = 32767;
        data[r.position * 2 + (size_t)(1 - r.channel)] = -20000; // the other channel must not be read
        ConvolutionDelayLine line;
        ASSERT_EQ(line.init(s, b, 4, 0), ZEVO_OK);
        ASSERT_EQ(line.load(data.data() + r.channel, ZEVO_SOUND_FORMAT_PCM16, 2, 4 * b), ZEVO_OK);
        const std::vector<float> x = noise(8 * (size_t)b, 3);
        const std::vector<float> y = run(line, x, l);
        const size_t delay = r.position + b - l;
        for (size_t n = 0; n < y.size(); ++n) {
            const float want = n >= delay ? x[n - delay] * (32767.0f / 32768.0f) : 0.0f;
            ASSERT_NEAR(y[n], want, 1e-5) << n;
        }
    }
}

TEST_F(ConvolutionDelayLineTest, GainRampsOverTheFirstSamplesThenHolds)
{
    struct Row
    {
        float start, step;
        unsigned int ramp;
    };
    const Row rows[] = {{1.0f, 0.0f, 0}, {0.5f, 0.01f, 10}, {0.0f, 1.0f / 64, 64}, {1.0f, -0.5f, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.start << " " << r.step << " " << r.ramp);
        const float one = 1.0f;
        ConvolutionDelayLine line;
        ASSERT_EQ(line.init(s, 64, 1, 0), ZEVO_OK);
        ASSERT_EQ(line.load(&one, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1), ZEVO_OK);
        const std::vector<float> x = noise(64, 5);
        std::vector<float> y(64, 0.25f); // the output is added to
        ASSERT_EQ(line.process(x.data(), y.data(), 64, r.start, r.step, r.ramp), ZEVO_OK);
        for (unsigned int j = 0; j < 64; ++j)
            EXPECT_NEAR(y[j], 0.25f + x[j] * (r.start + r.step * (float)std::min(j, r.ramp)), 1e-5) << j;
    }
}

TEST_F(ConvolutionDelayLineTest, RefusedCallsNeitherGatherNorAdd)
{
    struct Row
    {
        const char* what;
        unsigned int length;
        unsigned int ramp;
    };
    // A ramp longer than the call; calls that are not a whole part of the block (they would run past it).
    const Row rows[] = {{"ramp", 16, 17}, {"uneven", 24, 0}, {"longer than the block", 128, 0}, {"empty", 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const float one = 1.0f;
        ConvolutionDelayLine line;
        ASSERT_EQ(line.init(s, 64, 1, 0), ZEVO_OK);
        ASSERT_EQ(line.load(&one, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1), ZEVO_OK);
        std::vector<float> junk = noise(128, 9);
        std::vector<float> y(128, 0.5f);
        EXPECT_EQ(line.process(junk.data(), y.data(), r.length, 1.0f, 0.0f, r.ramp), ZEVO_ERR_INTERNAL);
        for (float v : y)
            ASSERT_EQ(v, 0.5f);
        // The partition is untouched: the next whole block comes out as the identity, with no trace of junk.
        const std::vector<float> x = noise(64, 1);
        const std::vector<float> out = run(line, x, 16);
        for (size_t n = 0; n < 64; ++n) {
            const float want = n >= 48 ? x[n - 48] : 0.0f;
            ASSERT_NEAR(out[n], want, 1e-6) << n;
        }
    }
}

TEST_F(ConvolutionDelayLineTest, ResetSilencesHistoryAndThePartitionBeingGathered)
{
    const int b = 64;
    const unsigned int l = 16;
    const std::vector<float> h = noise(3 * b, 2);
    ConvolutionDelayLine line;
    ASSERT_EQ(line.init(s, b, 3, 0), ZEVO_OK);
    ASSERT_EQ(line.load(h.data(), ZEVO_SOUND_FORMAT_PCMFLOAT, 1, (unsigned int)h.size()), ZEVO_OK);
    // Two and a half partitions of loud input, then reset: what follows is the convolution of the later input
    // alone, still handed out at the usual calls (the position inside the partition stays).
    const std::vector<float> loud = noise(2 * b + 2 * l, 4);
    run(line, loud, l);
    line.reset();
    std::vector<float> x = noise(8 * (size_t)b, 6);
    for (size_t n = 0; n < 2 * l; ++n)
        x[n] = 0.0f; // the lost half of the partition counts as silence
    std::vector<float> y(x.size(), 0.0f);
    for (size_t at = 2 * l; at + l <= x.size(); at += l)
        ASSERT_EQ(line.process(x.data() + at, y.data() + at, l, 1.0f, 0.0f, 0), ZEVO_OK);
    const std::vector<double> expected = direct(x, h, b - l);
    for (size_t n = 2 * l; n < y.size(); ++n)
        ASSERT_NEAR(y[n], expected[n], 1e-4) << n;
}

TEST_F(ConvolutionDelayLineTest, ExtraDelayBlocksDelayTheOutput)
{
    const int b = 32;
    const float one = 1.0f;
    ConvolutionDelayLine line;
    ASSERT_EQ(line.init(s, b, 1, 2), ZEVO_OK);
    ASSERT_EQ(line.load(&one, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1), ZEVO_OK);
    const std::vector<float> x = noise(10 * (size_t)b, 8);
    const std::vector<float> y = run(line, x, b);
    for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], n >= 2 * (size_t)b ? x[n - 2 * b] : 0.0f, 1e-6) << n;
}

TEST_F(ConvolutionDelayLineTest, AllocationFailureAndUnsupportedSizes)
{
    {
        ConvolutionDelayLine line;
        EffectsTest::FailingAllocations failing;
        EXPECT_EQ(line.init(s, 64, 2, 0), ZEVO_ERR_MEMORY);
    }
    // 2B = 8 is below the smallest transform: load passes the transform's refusal on.
    const float one = 1.0f;
    ConvolutionDelayLine line;
    ASSERT_EQ(line.init(s, 4, 1, 0), ZEVO_OK);
    EXPECT_NE(line.load(&one, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1), ZEVO_OK);
    std::vector<float> x(4, 1.0f), y(4, 0.0f);
    EXPECT_NE(line.process(x.data(), y.data(), 4, 1.0f, 0.0f, 0), ZEVO_OK);
    for (float v : y)
        EXPECT_EQ(v, 0.0f);
}

} // namespace
