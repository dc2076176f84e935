// The gated loudness statistics: the absolute gate, gated loudness with a relative gate, percentiles with their
// interpolation, the histogram's bin edges and emptying the list.
#include "effects_test_support.h"

#include "zevo_dsp_loudness_stats.h"

#include <cmath>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// The mean square of a block of `lufs` loudness, independently of the code under test.
float meanSquare(double lufs) { return (float)std::pow(10.0, (lufs + 0.691) / 10.0); }

// GoogleTest builds a new fixture object for each test, so every test here starts with a list of
// its own.
class LoudnessStatsTest : public EffectFixture
{
protected:
    void TearDown() override
    {
        // The nodes go back before the base fixture's teardown runs, so no test has to empty this
        // list at its end.
        list.empty();
        EffectFixture::TearDown();
    }

    // Values may come in any order. A failed assertion leaves this helper alone, not the calling
    // test, which then carries on with a partly filled list.
    void fill(std::initializer_list<double> loudness)
    {
        for (double l : loudness)
            ASSERT_EQ(list.insert(meanSquare(l), -70.0f), ZEVO_OK);
    }

    LoudnessBlockList list;
};

TEST_F(LoudnessStatsTest, LoudnessOfAMeanSquare)
{
    EXPECT_NEAR(loudnessOf(1.0), -0.691, 1e-6);
    EXPECT_NEAR(loudnessOf(0.01), -20.691, 1e-5);
    EXPECT_EQ(loudnessOf(0.0), -80.691f);
    EXPECT_EQ(loudnessOf(-1.0), -80.691f);
}

TEST_F(LoudnessStatsTest, InsertKeepsAscendingOrderAboveTheAbsoluteGate)
{
    // The values are unsorted, -20 comes twice, and -69.9 lies just above the gate of -70, so five
    // nodes are expected with both duplicates kept.
    fill({-30, -20, -69.9, -25, -20});
    EXPECT_EQ(list.insert(meanSquare(-70.1), -70.0f), ZEVO_OK); // below the gate: not stored
    // NaN is turned away like a value under the gate: the call succeeds and the count below stays
    // at five.
    EXPECT_EQ(list.insert(std::nanf(""), -70.0f), ZEVO_OK);
    ASSERT_EQ(list.count(), 5);
    // Starting from zero works because stored mean squares are positive; the comparison allows
    // equality for the two -20 blocks.
    float last = 0.0f;
    for (const LoudnessBlockList::Node* n = list.first(); n; n = n->next) {
        EXPECT_GE(n->value, last);
        last = n->value;
    }
    EXPECT_FLOAT_EQ(list.first()->value, meanSquare(-69.9));
    // A gate of -80.691 LUFS or lower admits everything above zero.
    LoudnessBlockList open;
    // By the loudness formula 1e-12 is -120.691 LUFS, far beneath even this gate, and it still has
    // to be stored.
    EXPECT_EQ(open.insert(1e-12f, -81.0f), ZEVO_OK);
    EXPECT_EQ(open.count(), 1);
    // This list is local and outside the reach of TearDown, so the test empties it itself.
    open.empty();
    EXPECT_EQ(open.count(), 0);
    EXPECT_EQ(open.first(), nullptr);
}

TEST_F(LoudnessStatsTest, GatedLoudnessCases)
{
    struct Case
    {
        const char* name;
        std::vector<double> blocks;
        float relativeGate;
        double expected;
    };
    // The 0.691 offset cancels when mean squares are averaged and converted back, so plain powers
    // of ten do: (0.00501 + 0.00158) / 2 gives about -24.82 LUFS.
    const double mixed = 10.0 * std::log10((std::pow(10.0, -2.3) + std::pow(10.0, -2.8)) / 2.0);
    // The relative gate hangs below the loudness of the stored blocks' mean. For -23 and -43 that
    // mean is about -25.97, so a gate of 10 sits at -35.97 and drops -43; for -23 and -28 it sits
    // at -34.82 and keeps both.
    const Case cases[] = {
        {"empty", {}, 10.0f, -80.691},
        {"one value", {-31.0}, 10.0f, -31.0},
        {"the quieter block falls under the relative gate", {-23.0, -43.0}, 10.0f, -23.0},
        {"both blocks within the relative gate", {-23.0, -28.0}, 10.0f, mixed},
        {"no relative gate keeps both", {-23.0, -43.0}, 80.0f,
         10.0 * std::log10((std::pow(10.0, -2.3) + std::pow(10.0, -4.3)) / 2.0)},
        {"blocks under the absolute gate never count", {-23.0, -75.0, -90.0}, 10.0f, -23.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.empty();
        for (double b : c.blocks)
            ASSERT_EQ(list.insert(meanSquare(b), -70.0f), ZEVO_OK);
        EXPECT_NEAR(list.gatedLoudness(c.relativeGate), c.expected, 1e-3);
    }
}

TEST_F(LoudnessStatsTest, PercentilesInterpolateBetweenNeighbours)
{
    // Eleven values at -40 ... -30 LUFS in mean square steps: positions 1.0 and 9.5.
    std::vector<float> values;
    // The mean of these eleven blocks is about -33.9 LUFS, so the relative gate of 20 lies near
    // -53.9 and removes none; the positions are then 0.10 * 10 = 1.0 and 0.95 * 10 = 9.5.
    for (int i = 0; i < 11; i++)
        values.push_back(meanSquare(-40.0 + i));
    for (float v : values)
        ASSERT_EQ(list.insert(v, -70.0f), ZEVO_OK);
    float low = 0.0f, high = 0.0f;
    const float span = list.percentiles(20.0f, 10.0f, 95.0f, &low, &high);
    EXPECT_NEAR(low, -39.0, 1e-3);
    // Interpolation happens between mean squares, not decibels: halfway between -31 and -30 is
    // about -30.47 LUFS, where a decibel average would give -30.5.
    const double between = 10.0 * std::log10(0.5 * ((double)values[9] + (double)values[10])) - 0.691;
    EXPECT_NEAR(high, between, 1e-3);
    EXPECT_NEAR(span, high - low, 1e-6);

    struct Case
    {
        const char* name;
        std::vector<double> blocks;
        float p, q;
        double low, high;
    };
    // Without a usable result both outputs are -80, not the -80.691 of the loudness floor. In the
    // quiet tail case the mean is about -21.76, so the gate at -41.76 drops -50 and even the 0th
    // percentile is -20.
    const Case cases[] = {
        {"empty list", {}, 10.0f, 95.0f, -80.0, -80.0},
        {"one value", {-25.0}, 10.0f, 95.0f, -25.0, -25.0},
        {"low above high", {-25.0, -20.0}, 95.0f, 10.0f, -80.0, -80.0},
        {"the relative gate drops a quiet tail", {-50.0, -20.0, -20.0}, 0.0f, 100.0f, -20.0, -20.0},
        {"the ends", {-30.0, -25.0, -20.0}, 0.0f, 100.0f, -30.0, -20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.empty();
        for (double b : c.blocks)
            ASSERT_EQ(list.insert(meanSquare(b), -70.0f), ZEVO_OK);
        list.percentiles(20.0f, c.p, c.q, &low, &high);
        EXPECT_NEAR(low, c.low, 1e-3);
        EXPECT_NEAR(high, c.high, 1e-3);
    }
}

TEST_F(LoudnessStatsTest, HistogramBinsIncludeTheirLowerEdge)
{
    struct Case
    {
        double lufs;
        int bin; // -1: not counted
    };
    // The 66 bins from -60 to 6 are one unit wide: -22.9 lies 37.1 above the start and lands in
    // bin 37. Values below the range go into bin 0, while the upper edge itself and values beyond
    // it are dropped.
    const Case cases[] = {{-69.5, 0}, {-60.5, 0}, {-59.0, 1}, {-58.99, 1}, {-22.9, 37}, {-23.5, 36},
                          {5.5, 65},   {6.0, -1},  {9.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lufs);
        list.empty();
        ASSERT_EQ(list.insert(meanSquare(c.lufs), -70.0f), ZEVO_OK);
        float bins[66];
        // The nonzero fill shows that the histogram also writes zeros into bins without blocks.
        for (float& b : bins)
            b = 9.0f;
        list.histogram(-60.0f, 6.0f, 66, bins);
        for (int i = 0; i < 66; i++)
            EXPECT_EQ(bins[i], i == c.bin ? 1.0f : 0.0f) << "bin " << i;
    }
    // Several blocks count into their bins; a histogram without width leaves the output alone.
    list.empty();
    // Offsets from -60 are 36.8, 36.3, 37.5 and 20, which puts two blocks in bin 36 and one each
    // in 37 and 20.
    fill({-23.2, -23.7, -22.5, -40.0});
    float bins[66] = {};
    list.histogram(-60.0f, 6.0f, 66, bins);
    EXPECT_EQ(bins[36], 2.0f);
    EXPECT_EQ(bins[37], 1.0f);
    EXPECT_EQ(bins[20], 1.0f);
    float untouched[3] = {4.0f, 4.0f, 4.0f};
    list.histogram(6.0f, 6.0f, 3, untouched);
    EXPECT_EQ(untouched[0], 4.0f);
}

TEST_F(LoudnessStatsTest, AFailedAllocationLeavesTheListAsItWas)
{
    fill({-30.0, -20.0});
    {
        EffectsTest::FailingAllocations failing;
        // A block of -25 would belong between the two stored ones, so a half-made link would show
        // in the checks of order and count below.
        EXPECT_EQ(list.insert(meanSquare(-25.0), -70.0f), ZEVO_ERR_MEMORY);
        // Below the gate nothing is allocated, so nothing fails.
        EXPECT_EQ(list.insert(meanSquare(-75.0), -70.0f), ZEVO_OK);
    }
    ASSERT_EQ(list.count(), 2);
    EXPECT_FLOAT_EQ(list.first()->value, meanSquare(-30.0));
    EXPECT_FLOAT_EQ(list.first()->next->value, meanSquare(-20.0));
    // With both blocks kept the mean square is 0.0055, about -22.6 LUFS; a trace of the refused
    // block would shift it.
    EXPECT_NEAR(list.gatedLoudness(80.0f), 10.0 * std::log10((std::pow(10.0, -3.0) + std::pow(10.0, -2.0)) / 2.0),
                1e-3);
}

} // namespace
