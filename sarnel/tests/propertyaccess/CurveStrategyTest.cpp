/*
 * Tests for the mapping between a control's position and its value, in both directions. Curves are
 * built directly, from single segments or from text through the parse helper, and are then asked
 * for values, positions, pixels and snapped values. They are mostly held by shared pointer, and
 * two failures must be kept apart: a refused text gives a null pointer, while points that make no
 * usable curve give an object that is not valid and answers 0. So the tests check the pointer
 * first, then isValid(), since a 0 alone proves little. The expected numbers follow from linear
 * interpolation between neighbouring points.
 */
#include "CurveDrawing.h"
#include "CurveStrategy.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

TEST(CurveStrategyTest, LinearCurveMapsBothWaysAndClampsAtItsEnds)
{
    // The arguments are the values at positions 0 and 1, so the middle gives -80 + 0.5 * 90 = -35.
    const CurveStrategyPointer curve = std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f);
    const struct
    {
        float position;
        float value;
    } cases[] = { { 0.0f, -80.0f }, { 0.5f, -35.0f }, { 1.0f, 10.0f } };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(curve->valueAt(c.position), c.value);
        EXPECT_FLOAT_EQ(curve->positionAt(c.value), c.position);
    }
    EXPECT_FLOAT_EQ(curve->valueAt(-1.0f), -80.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(2.0f), 10.0f);
    // 50 lies above the top value 10, so the inverse stops at position 1 instead of extrapolating.
    EXPECT_FLOAT_EQ(curve->positionAt(50.0f), 1.0f);
    EXPECT_FLOAT_EQ(curveStrategyMinimum(curve), -80.0f);
    EXPECT_FLOAT_EQ(curveStrategyMaximum(curve), 10.0f);
    // A null curve is accepted here and answers 0.
    EXPECT_FLOAT_EQ(curveStrategyMaximum(CurveStrategyPointer()), 0.0f);
}

TEST(CurveStrategyTest, PiecewiseCurvesRiseOrFallMonotonically)
{
    const LinearPiecewiseCurveStrategy rising({ { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 3.0f, 20.0f } }, 2);
    ASSERT_TRUE(rising.isValid());
    EXPECT_EQ(rising.segmentCount(), 2);
    // Position 2 is halfway between (1,10) and (3,20), hence 15. A single line drawn from the
    // first to the last point would give about 13.3, so this shows that the middle point counts.
    EXPECT_FLOAT_EQ(rising.valueAt(2.0f), 15.0f);
    EXPECT_FLOAT_EQ(rising.positionAt(15.0f), 2.0f);
    const LinearPiecewiseCurveStrategy falling({ { 0.0f, 10.0f }, { 1.0f, 5.0f }, { 2.0f, 0.0f } }, 2);
    ASSERT_TRUE(falling.isValid());
    EXPECT_EQ(falling.direction(), -1);
    // 2.5 is halfway down the second segment, from 5 at position 1 to 0 at position 2, hence 1.5.
    EXPECT_FLOAT_EQ(falling.positionAt(2.5f), 1.5f);
    // On a falling curve the highest value sits at the start, so a value above the range clamps to
    // position 0, not to the far end.
    EXPECT_FLOAT_EQ(falling.positionAt(20.0f), 0.0f);
    // Up then down is not monotonic: everything answers 0.
    const LinearPiecewiseCurveStrategy peak({ { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 2.0f, 0.0f } }, 2);
    EXPECT_FALSE(peak.isValid());
    // The rising part alone would give 5 here. One segment against the direction spoils the whole
    // curve, not just its own stretch.
    EXPECT_FLOAT_EQ(peak.valueAt(0.5f), 0.0f);
    // One point makes no segment.
    const LinearPiecewiseCurveStrategy single({ { 1.0f, 2.0f } }, 2);
    EXPECT_FALSE(single.isValid());
    EXPECT_EQ(single.segmentCount(), 0);
    EXPECT_FLOAT_EQ(single.valueAt(1.0f), 0.0f);
}

TEST(CurveStrategyTest, InsertedPointMakesAFlatStep)
{
    CurveStrategyPointer curve = std::make_shared<LinearCurveStrategy>(-80.0f, 10.0f);
    // This second pointer keeps the old curve alive, because insertCurvePoint replaces the pointer
    // it is given. The old curve is still needed below to find where 0 used to be.
    const CurveStrategyPointer original = curve;
    insertCurvePoint(curve, 0.0f, 6.0f);
    ASSERT_NE(curve, original);
    ASSERT_TRUE(curve->isValid());
    // The rise to 0, the flat step and the rise to 10.
    EXPECT_EQ(curve->segmentCount(), 3);
    // The step sits where 0 was and is 6 % of the position range wide.
    const float at = original->positionAt(0.0f);
    // 0 was at 80 / 90, about 0.889. The step is 0.06 wide, so 0.03 further on is its middle. The
    // part behind it moves right by the same width, which puts the end at 1.06 with its value
    // unchanged.
    EXPECT_FLOAT_EQ(curve->valueAt(at + 0.03f), 0.0f);
    EXPECT_FLOAT_EQ(curve->endX(), 1.06f);
    EXPECT_FLOAT_EQ(curve->valueAt(curve->endX()), 10.0f);
    // Nothing is inserted at an end value.
    CurveStrategyPointer ends = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    const CurveStrategyPointer before = ends;
    insertCurvePoint(ends, 100.0f, 6.0f);
    // Shared pointers compare by address, so this proves that the very same curve object was kept,
    // not an equal copy.
    EXPECT_EQ(ends, before);
}

namespace {

// Takes the text through a QVariant, as fromString expects one. The result is null when the text
// is refused, so callers test it before they use it.
CurveStrategyPointer parse(const char* text)
{
    return CurveStrategy::fromString(QVariant(QString::fromLatin1(text)));
}

} // namespace

TEST(CurveStrategyTextTest, ParsesOnlyWholeWellFormedTexts)
{
    // Refused in turn: a single point, a space between pairs, a wrong letter case, text after the
    // brace, text before the name, a name that is not accepted, a wrong separator and no text at
    // all.
    const char* refused[] = {
        "LinearCurveStrategy{(0,0)}",
        "LinearCurveStrategy{(0,0) (1,1)}",
        "linearCurveStrategy{(0,0)(1,1)}",
        "LinearCurveStrategy{(0,0)(1,1)}x",
        "xLinearCurveStrategy{(0,0)(1,1)}",
        "PiecewiseCurveStrategy{(0,0)(1,1)}",
        "LinearCurveStrategy{(0;0)(1,1)}",
        "",
    };
    for (const char* text : refused)
        EXPECT_EQ(parse(text), nullptr) << text;
    EXPECT_EQ(CurveStrategy::fromString(QVariant()), nullptr);

    // Points in between are dropped by the linear kind.
    const CurveStrategyPointer line = parse("LinearCurveStrategy{(0,0)(1,1)(2,4)}");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->points(), (std::map<float, float> { { 0.0f, 0.0f }, { 2.0f, 4.0f } }));
    // The line runs straight from (0,0) to (2,4), so position 1 gives 2 and not the 1 of the
    // dropped point.
    EXPECT_FLOAT_EQ(line->valueAt(1.0f), 2.0f);
}

TEST(CurveStrategyTextTest, PointsAreSortedAndARepeatedPositionKeepsTheLastValue)
{
    const CurveStrategyPointer descending = parse("LinearPiecewiseCurveStrategy{(2,4)(1,1)(0,0)}");
    ASSERT_NE(descending, nullptr);
    EXPECT_EQ(descending->points(), (std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 2.0f, 4.0f } }));
    // Position 1 occurs twice, and the later pair (1,7) replaces (1,5).
    const CurveStrategyPointer repeated = parse("LinearPiecewiseCurveStrategy{(0,0)(1,5)(1,7)(2,9)}");
    ASSERT_NE(repeated, nullptr);
    EXPECT_FLOAT_EQ(repeated->valueAt(1.0f), 7.0f);
    // A sign may be plus or minus, and digits may be missing on one side of the decimal point: .5
    // reads as 0.5 and -3. as -3.
    const CurveStrategyPointer signs = parse("LinearCurveStrategy{(-1.5,+2)(.5,-3.)}");
    ASSERT_NE(signs, nullptr);
    EXPECT_EQ(signs->points(), (std::map<float, float> { { -1.5f, 2.0f }, { 0.5f, -3.0f } }));
}

TEST(CurveStrategyTextTest, CollapsedPointsGiveAnInvalidPiecewiseCurveButAFlatLine)
{
    // Both pairs share position 1, so only one point is left and no segment can be made. The text
    // itself is well formed, so the result is an invalid curve and not null.
    const CurveStrategyPointer piecewise = parse("LinearPiecewiseCurveStrategy{(1,2)(1,3)}");
    ASSERT_NE(piecewise, nullptr);
    EXPECT_FALSE(piecewise->isValid());
    EXPECT_EQ(piecewise->segmentCount(), 0);
    EXPECT_TRUE(piecewise->points().empty());
    EXPECT_FLOAT_EQ(piecewise->valueAt(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(piecewise->positionAt(3.0f), 0.0f);
    EXPECT_EQ(piecewise->toString(), QStringLiteral("LinearPiecewiseCurveStrategy{}"));

    // The linear kind keeps a start and an end even when they coincide. Both become (1,3), which
    // gives a valid flat line with direction 0 that answers 3 on either side of position 1 too,
    // and prints the pair twice.
    const CurveStrategyPointer line = parse("LinearCurveStrategy{(1,2)(1,3)}");
    ASSERT_NE(line, nullptr);
    for (float x : { -5.0f, 1.0f, 7.0f })
        EXPECT_FLOAT_EQ(line->valueAt(x), 3.0f) << x;
    EXPECT_EQ(line->direction(), 0);
    EXPECT_EQ(line->toString(), QStringLiteral("LinearCurveStrategy{(1.000000,3.000000)(1.000000,3.000000)}"));
}

TEST(CurveStrategyTextTest, EmptyPairsEndTheScan)
{
    // Each of these used to restart the point scan where it stood.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        { "LinearCurveStrategy{(,)(,)}", true },
        { "LinearPiecewiseCurveStrategy{(,)(,)}", false },
        { "LinearPiecewiseCurveStrategy{(,)(,)(,)(,)(,)(,)}", false },
        { "LinearCurveStrategy{(.,.)(-,+)}", true },
    };
    for (const auto& c : cases) {
        const CurveStrategyPointer curve = parse(c.text);
        ASSERT_NE(curve, nullptr) << c.text;
        // The value is 0 in each case, valid or not, so only this check tells the flat line at 0
        // from the piecewise curve whose points collapsed.
        EXPECT_EQ(curve->isValid(), c.valid) << c.text;
        EXPECT_FLOAT_EQ(curve->valueAt(0.0f), 0.0f) << c.text;
    }
}

TEST(CurveStrategyTextTest, PrintsEveryNumberWithSixDecimals)
{
    const struct
    {
        const char* text;
        const char* printed;
    } cases[] = {
        { "LinearCurveStrategy{(0,0)(1,100)}", "LinearCurveStrategy{(0.000000,0.000000)(1.000000,100.000000)}" },
        { "LinearPiecewiseCurveStrategy{(0,-80)(0.5,-6.25)(1,10)}",
            "LinearPiecewiseCurveStrategy{(0.000000,-80.000000)(0.500000,-6.250000)(1.000000,10.000000)}" },
    };
    for (const auto& c : cases) {
        const CurveStrategyPointer curve = parse(c.text);
        ASSERT_NE(curve, nullptr) << c.text;
        EXPECT_EQ(curve->toString(), QString::fromLatin1(c.printed));
        EXPECT_EQ(curveStrategyToVariant(curve).toString(), QString::fromLatin1(c.printed));
    }
    // A null curve becomes a variant holding an empty string.
    EXPECT_EQ(curveStrategyToVariant(nullptr), QVariant(QString()));
    // A curve built by inserting a step has no text form.
    CurveStrategyPointer stepped = parse("LinearCurveStrategy{(0,0)(1,100)}");
    insertCurvePoint(stepped, 50.0f, 10.0f);
    EXPECT_TRUE(stepped->toString().isEmpty());
}

// The step grows with the units that one pixel covers. Over 100 units, 50 pixels give a step of 2,
// so 37.4 goes to 38 and 36.9 to 36; 40 pixels cover 2.5 units each and give a step of 5; 5 pixels
// give 20. Results stay within the segment, so 130 ends at 100, and a length of 0 pixels leaves
// the value as it is.
TEST(CurveStrategyTest, SnapStepsFollowTheValueRangeOverThePixels)
{
    const LinearCurveSegment segment(0.0f, 0.0f, 1.0f, 100.0f);
    const struct
    {
        float pixels;
        float value;
        float snapped;
    } cases[] = {
        { 100.0f, 37.4f, 37.0f },
        { 50.0f, 37.4f, 38.0f },
        { 50.0f, 36.9f, 36.0f },
        { 40.0f, 37.4f, 35.0f },
        { 40.0f, 37.6f, 40.0f },
        { 5.0f, 37.4f, 40.0f },
        { 5.0f, 29.0f, 20.0f },
        { 5.0f, -3.0f, 0.0f },
        { 5.0f, 130.0f, 100.0f },
        { 0.0f, 37.4f, 37.4f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(segment.snapValue(c.value, c.pixels), c.snapped) << c.pixels << " " << c.value;
    // Flat and vertical segments leave values alone.
    EXPECT_FLOAT_EQ(LinearCurveSegment(0.0f, 5.0f, 1.0f, 5.0f).snapValue(3.3f, 10.0f), 3.3f);
    EXPECT_FLOAT_EQ(LinearCurveSegment(1.0f, 0.0f, 1.0f, 5.0f).snapValue(3.3f, 10.0f), 3.3f);
}

TEST(CurveStrategyTest, VerticalSegmentsAnswerByTheirFlatRule)
{
    const struct
    {
        int rule;
        float value;
    } cases[] = { { 0, 0.0f }, { 1, 10.0f }, { 2, 5.0f }, { 3, 0.0f }, { 4, 10.0f } };
    // The segment jumps from 0 to 10 at one position, and the rule picks the answer: 0 and 3 give
    // 0, 1 and 4 give 10, and 2 gives the mean. As the segment rises, these cases can't tell the
    // start value from the lower one, nor the end value from the higher one.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(LinearCurveSegment(1.0f, 0.0f, 1.0f, 10.0f, c.rule).valueAt(1.0f), c.value) << c.rule;

    // Flat to x 1, a jump to 10 at x 1, flat to x 2.
    PiecewiseCurveStrategy curve;
    // Each segment is appended with its end equal to its start. The start of the next segment, or
    // the point given to finish(), supplies the real end, so the order of the calls shapes the
    // curve.
    curve.appendSegment(LinearCurveSegment(0.0f, 0.0f, 0.0f, 0.0f));
    curve.appendSegment(LinearCurveSegment(1.0f, 0.0f, 1.0f, 0.0f));
    curve.appendSegment(LinearCurveSegment(1.0f, 10.0f, 1.0f, 10.0f));
    ASSERT_TRUE(curve.finish(2.0f, 10.0f));
    // A curve can be finished once; the second call is refused and the values checked below still
    // fit an end at position 2.
    EXPECT_FALSE(curve.finish(3.0f, 10.0f));
    // With no rule given, the jump from 0 to 10 answers with its mean.
    EXPECT_FLOAT_EQ(curve.valueAt(1.0f), 5.0f);
    EXPECT_FLOAT_EQ(curve.valueAt(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(curve.valueAt(1.5f), 10.0f);
    EXPECT_TRUE(curve.hasFlatSegment());
    // Two stretches are flat, at 0 and at 10, and the first one is reported.
    EXPECT_FLOAT_EQ(curve.flatValue(), 0.0f);
    // The slopes are 10 and then 20, so the points do not lie on one line, yet neither part is
    // flat.
    EXPECT_FALSE(parse("LinearPiecewiseCurveStrategy{(0,0)(1,10)(2,30)}")->isStraight());
    EXPECT_FALSE(parse("LinearPiecewiseCurveStrategy{(0,0)(1,10)(2,30)}")->hasFlatSegment());
}

TEST(CurveStrategyTest, RiseThenFallIsInvalidEverywhere)
{
    const CurveStrategyPointer curve = parse("LinearPiecewiseCurveStrategy{(0,0)(1,10)(2,5)}");
    ASSERT_NE(curve, nullptr);
    EXPECT_FALSE(curve->isValid());
    // The positions lie before, on, inside and behind the curve. At 0.5 a working first segment
    // would give 5, so the 0 shows that no part of it is used.
    for (float x : { -1.0f, 0.0f, 0.5f, 1.5f, 3.0f })
        EXPECT_FLOAT_EQ(curve->valueAt(x), 0.0f) << x;
    for (float y : { 0.0f, 5.0f, 10.0f })
        EXPECT_FLOAT_EQ(curve->positionAt(y), 0.0f) << y;
}

TEST(CurveStrategyTest, ControlMappingOfBothFamilies)
{
    // The same straight line from 0 to 100 over x 0..1, as either family.
    const CurveStrategyPointer curves[] = {
        parse("LinearCurveStrategy{(0,0)(1,100)}"),
        parse("LinearPiecewiseCurveStrategy{(0,0)(0.5,50)(1,100)}"),
    };
    for (const CurveStrategyPointer& curve : curves) {
        ASSERT_NE(curve, nullptr);
        EXPECT_TRUE(curve->isStraight());
        // The arguments are value, length and offset: 25 is a quarter of the range, so 0.25 * 200
        // + 10 = 60. With a length of 0 only the offset is left.
        EXPECT_FLOAT_EQ(curve->positionOf(25.0f, 200.0f, 10.0f), 60.0f);
        EXPECT_FLOAT_EQ(curve->positionOf(25.0f, 0.0f, 10.0f), 10.0f);
        EXPECT_EQ(curve->pixelOf(25.0f, 200, 10), 60);
        EXPECT_EQ(curve->pixelOf(25.0f, 0, 10), 10);
        // The way back: (60 - 10) / 200 = 0.25, which gives 25. A length of 0 must not lead to a
        // division by it.
        EXPECT_FLOAT_EQ(curveScaledValue(curve, 60.0f, 200.0f, 10.0f), 25.0f);
        EXPECT_FLOAT_EQ(curveScaledValue(curve, 60.0f, 0.0f, 10.0f), 0.0f);
        EXPECT_FLOAT_EQ(curve->valueAtPixel(0.0f, 0.0f, 0.0f), 0.0f);
        // Clamped to the control's ends.
        EXPECT_FLOAT_EQ(curve->valueAtPixel(-40.0f, 100.0f, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(curve->valueAtPixel(400.0f, 100.0f, 0.0f), 100.0f);
    }
    // 100 pixels for the whole line rounds to 1; each half of the piecewise line has 50
    // pixels for its 50 units, which rounds to 1 as well; 20 pixels round to 5.
    EXPECT_FLOAT_EQ(curves[0]->valueAtPixel(37.3f, 100.0f, 0.0f), 37.0f);
    EXPECT_FLOAT_EQ(curves[1]->valueAtPixel(37.3f, 100.0f, 0.0f), 37.0f);
    // 7.2 of 20 pixels is 0.36, or 36 before snapping, and the nearest multiple of 5 is 35.
    EXPECT_FLOAT_EQ(curves[0]->valueAtPixel(7.2f, 20.0f, 0.0f), 35.0f);
    EXPECT_FLOAT_EQ(curves[1]->valueAtPixel(7.2f, 20.0f, 0.0f), 35.0f);

    // The families differ at the far end: the linear curve puts its last point at the full length,
    // 100, and the piecewise one at pixel 99.
    EXPECT_EQ(curves[0]->pixelPoints(100), (std::map<int, float> { { 0, 0.0f }, { 100, 100.0f } }));
    EXPECT_EQ(curves[1]->pixelPoints(100), (std::map<int, float> { { 0, 0.0f }, { 50, 50.0f }, { 99, 100.0f } }));
    // Start and end share position 1, so there is no width to spread over the pixels.
    EXPECT_TRUE(parse("LinearCurveStrategy{(1,0)(1,5)}")->pixelPoints(100).empty());
}

TEST(CurveStrategyTest, PointsBetweenAWindowOfValues)
{
    const CurveStrategyPointer curve = parse("LinearPiecewiseCurveStrategy{(0,0)(1,10)(2,30)(3,60)}");
    ASSERT_NE(curve, nullptr);
    // 5 is no point of the curve, so the window's edge is interpolated at position 0.5, while 30
    // is a point already and is not doubled.
    EXPECT_EQ(curve->pointsBetween(5.0f, 30.0f),
        (std::map<float, float> { { 0.5f, 5.0f }, { 1.0f, 10.0f }, { 2.0f, 30.0f } }));
    EXPECT_EQ(curve->pointsBetween(0.0f, 60.0f), curve->points());
    // A window that reaches past the curve's values gives nothing at all; it is not cut down to
    // fit.
    EXPECT_TRUE(curve->pointsBetween(-1.0f, 30.0f).empty());
    EXPECT_TRUE(curve->pointsBetween(5.0f, 61.0f).empty());
    const CurveStrategyPointer falling = parse("LinearCurveStrategy{(0,100)(1,0)}");
    // The bounds are still given low to high, but the result is ordered by position, so on a
    // falling curve 40 at 0.6 comes before 20 at 0.8.
    const std::map<float, float> window = falling->pointsBetween(20.0f, 40.0f);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_NEAR(window.begin()->first, 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ(window.begin()->second, 40.0f);
    EXPECT_NEAR(window.rbegin()->first, 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(window.rbegin()->second, 20.0f);
}

TEST(CurveStrategyTest, DragsStayOnTheControl)
{
    const CurveStrategyPointer curve = parse("LinearCurveStrategy{(0,0)(1,100)}");
    float pixel = 90.0f;
    // The pixel is passed by reference and carries the drag from call to call: 90 + 30 is clamped
    // to 100, then 100 - 75 = 25. In the third call 25 - 75 falls below the offset, so it stops at
    // 10, where the value is 0.
    EXPECT_FLOAT_EQ(curveDragValue(curve, 30.0f, pixel, 100.0f, 0.0f), 100.0f);
    EXPECT_FLOAT_EQ(pixel, 100.0f);
    EXPECT_FLOAT_EQ(curveDragValue(curve, -75.0f, pixel, 100.0f, 0.0f), 25.0f);
    EXPECT_FLOAT_EQ(pixel, 25.0f);
    EXPECT_FLOAT_EQ(curveDragValue(curve, -75.0f, pixel, 100.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(pixel, 10.0f);
    // Without a valid curve the drag gives the pixel's share of the length.
    pixel = 20.0f;
    // (20 + 20) / 80 = 0.5.
    EXPECT_FLOAT_EQ(curveDragValue(nullptr, 20.0f, pixel, 80.0f, 0.0f), 0.5f);
}

TEST(CurveStrategyTest, ValueBandsGrowUpwardsOnVerticalControls)
{
    const CurveStrategyPointer curve = parse("LinearCurveStrategy{(0,0)(1,100)}");
    const QRectF rect(10.0, 20.0, 200.0, 100.0);
    // Vertically, values count up from the bottom edge at 120: 50 lies at y 70 and 20 at y 100,
    // hence a top of 70 and a height of 30. Horizontally, 20 lies at 10 + 0.2 * 200 = 50 and the
    // width is 0.3 * 200 = 60.
    EXPECT_EQ(curveValueRect(curve, 20.0f, 50.0f, rect, Qt::Vertical), QRectF(10.0, 70.0, 200.0, 30.0));
    EXPECT_EQ(curveValueRect(curve, 20.0f, 50.0f, rect, Qt::Horizontal), QRectF(50.0, 20.0, 60.0, 100.0));
}
