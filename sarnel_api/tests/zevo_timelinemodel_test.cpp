// Timeline length and the tempo-grid quantisation, including grids too fine to step through.
#include "runtime_test_support.h"

#include "zevo_timelinemodel.h"

#include <cmath>
#include <limits>

using namespace Zevo;

namespace {

TempoMarker tempo(uint32_t position, float bpm, uint32_t upper = 4, uint32_t lower = 4)
{
    TempoMarker m;
    m.mPosition = position;
    m.mTempo = bpm;
    m.mTimeSignature = { upper, lower };
    return m;
}

/// Independent grid model: the first rounded grid point of the marker at or after `position`.
uint32_t gridPoint(uint32_t origin, double step, uint32_t position)
{
    // Each point is rounded from the origin instead of adding up rounded steps, so rounding errors
    // do not accumulate. The sum is 64 bits wide, so it cannot wrap below the position. The step
    // must be greater than 0, or the loop would not end.
    for (long long n = 0;; n++) {
        long long point = origin + (long long)std::floor(n * step + 0.5);
        if (point >= position)
            return (uint32_t)point;
    }
}

} // namespace

TEST(TimelineModelTest, QuantizeOnTheGridOfTheMarkerInForce)
{
    struct Case
    {
        std::vector<TempoMarker> markers;
        Quantization q;
        uint32_t position;
        ZEVO_RESULT result;
        // Compared only when the result is ZEVO_OK; the 0 in the error cases is a filler.
        uint32_t expected;
    };
    // At 120 bpm an eighth is 2,880,000 / 240 = 12,000 samples, so position 30,000 moves up to 3 *
    // 12,000 = 36,000. A position already on the grid stays put. In the last case a 1/16 bar
    // counts 1 * 8 / 16 = 0 eighths in integer arithmetic, so the step is 0 however many bars are
    // asked for.
    const Case cases[] = {
        // 120 bpm, 4/4, one bar: 2,880,000 / 240 * 8 = 96,000 samples.
        { { tempo(0, 120) }, { 1, 1 }, 1, ZEVO_OK, 96000 },
        { { tempo(0, 120) }, { 1, 1 }, 96000, ZEVO_OK, 96000 },
        { { tempo(0, 120) }, { 1, 1 }, 96001, ZEVO_OK, 192000 },
        // Unit 0 steps in eighths: 12,000 samples at 120 bpm.
        { { tempo(0, 120) }, { 0, 1 }, 30000, ZEVO_OK, 36000 },
        // The next marker caps the grid.
        { { tempo(0, 120), tempo(50000, 90) }, { 1, 1 }, 10, ZEVO_OK, 50000 },
        // No tempo markers: unchanged.
        { {}, { 1, 1 }, 777, ZEVO_OK, 777 },
        // Only markers after the position: the first one.
        { { tempo(500, 120) }, { 1, 1 }, 100, ZEVO_OK, 500 },
        // Tempo 0: to the next marker, or unchanged without one.
        { { tempo(0, 0), tempo(9000, 120) }, { 1, 1 }, 100, ZEVO_OK, 9000 },
        { { tempo(0, 0) }, { 1, 1 }, 100, ZEVO_OK, 100 },
        // Broken markers.
        { { tempo(0, 120, 4, 32) }, { 1, 1 }, 100, ZEVO_ERR_INTERNAL, 0 },
        { { tempo(0, 120, 0, 4) }, { 1, 1 }, 100, ZEVO_ERR_INTERNAL, 0 },
        { { tempo(0, -5) }, { 1, 1 }, 100, ZEVO_ERR_INTERNAL, 0 },
        // Grids that would never pass the position leave it unchanged.
        { { tempo(0, std::numeric_limits<float>::infinity()) }, { 1, 1 }, 12345, ZEVO_OK, 12345 },
        { { tempo(0, 120) }, { 0, 0 }, 12345, ZEVO_OK, 12345 },
        { { tempo(0, 120, 1, 16) }, { 1, 3 }, 12345, ZEVO_OK, 12345 },
    };
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    for (const Case& tc : cases) {
        TimelineModel timeline(RuntimeTest::guid(1));
        for (const TempoMarker& m : tc.markers)
            timeline.mTempoMarkers.add(m);
        // The start value matches no expected result, so a successful call that wrote nothing
        // would be noticed.
        uint32_t out = 0xABCDu;
        EXPECT_EQ(timeline.quantize(tc.position, tc.q, &out), tc.result) << tc.position;
        if (tc.result == ZEVO_OK) {
            EXPECT_EQ(out, tc.expected) << tc.position;
        }
    }
    // The capture spans the whole loop; this message belongs to the case with the lower value 32.
    EXPECT_TRUE(capture.contains("currentMarker->timeSignature().lower <= 16"));
    TimelineModel timeline(RuntimeTest::guid(1));
    EXPECT_EQ(timeline.quantize(1, { 1, 1 }, nullptr), ZEVO_ERR_INTERNAL);
}

TEST(TimelineModelTest, QuantizeAgreesWithAGridModelOverManyPositions)
{
    TimelineModel timeline(RuntimeTest::guid(1));
    timeline.mTempoMarkers.add(tempo(1000, 133.0f, 7, 8));
    const Quantization q = { 1, 2 };
    // An eighth at 133 bpm is about 10,827.07 samples. Two bars of 7/8 make 14 of them, about
    // 151,578.95, so the first grid point after the marker is 1000 + 151,579 = 152,579. The
    // fractional step is what puts the rounding to the test.
    const double step = 2880000.0 / (2.0 * 133.0) * 2.0 * ((7 * 8) / 8);
    // Positions start just behind the marker, so it is in force for each of them. The stride puts
    // about 19 positions into each grid step.
    for (uint32_t position = 1001; position < 2000000; position += 7919) {
        uint32_t out = 0;
        ASSERT_EQ(timeline.quantize(position, q, &out), ZEVO_OK);
        EXPECT_EQ(out, gridPoint(1000, step, position)) << position;
        EXPECT_GE(out, position);
    }
}

TEST(TimelineModelTest, LengthIsTheFurthestPointAndSaturates)
{
    TimelineModel timeline(RuntimeTest::guid(1));
    // Starts at 1 so that the 0 of an empty timeline is seen to be written.
    uint32_t length = 1;
    EXPECT_EQ(timeline.length(&length), ZEVO_OK);
    EXPECT_EQ(length, 0u);

    // The instrument ends at 100 + 50 = 150 and the sustain point lies at 120, so the marker at
    // 1000 decides the length.
    timeline.mTriggeredInstruments.add({ RuntimeTest::guid(2), 100, 50 });
    timeline.mSustainPoints.add(120);
    NamedMarker* marker = new (ZEVO_Memory_Alloc(sizeof(NamedMarker))) NamedMarker();
    marker->mID = RuntimeTest::guid(3);
    marker->mPosition = 1000;
    timeline.mNamedMarkers.add(marker);
    EXPECT_EQ(timeline.length(&length), ZEVO_OK);
    EXPECT_EQ(length, 1000u);

    TransitionRegion* region = new (ZEVO_Memory_Alloc(sizeof(TransitionRegion))) TransitionRegion(RuntimeTest::guid(4));
    region->mStart = 10;
    region->mEnd = 900;
    region->mDestination = marker->mID;
    region->mLeadOutLength = 300;
    timeline.appendTransitionRegion(region);
    EXPECT_EQ(timeline.length(&length), ZEVO_OK);
    EXPECT_EQ(length, 1000u) << "a region without transition timeline adds no lead-out";
    // With a length of its own the region now counts its lead-out from the destination marker:
    // 1000 + 300 = 1300, not from its own end at 900.
    region->mLength = 64;
    EXPECT_EQ(timeline.length(&length), ZEVO_OK);
    EXPECT_EQ(length, 1300u);

    // Start plus length passes the 32-bit range; plain unsigned addition would wrap to 239 and
    // make the timeline look short.
    timeline.mTimeLockedInstruments.add({ RuntimeTest::guid(5), 0xFFFFFFFFu - 16, 256 });
    EXPECT_EQ(timeline.length(&length), ZEVO_OK);
    EXPECT_EQ(length, 0xFFFFFFFFu);
}
