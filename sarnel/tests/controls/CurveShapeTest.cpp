/*
 * Checks CurveShape against worked numbers: values, slopes, handle heights and the way back from a
 * handle height to a shape, for the exponential and the S-curve family. The later tests take the
 * special cases, which are the straight shape, segments without width and the ends of the handle
 * range, and the pieces that appendToPath adds to a QPainterPath. Each test builds its own shape;
 * they share only constants and the tolerance helper.
 */
#include "CurveShape.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct WorkedRow
{
    bool sCurve;
    float shape;
    // Negating an exponential shape turns the curve by half a turn: 1 - 0.400829 = 0.599171 is
    // at25 for -0.5, and slope0 and slope1 change places.
    float at25, at50, at75;
    float slope0, slope50, slope1;
    // The curve's height where the handle sits: it equals at50 in the exponential rows and at25 in
    // the S-curve rows.
    float handle;
};

// The shapes' values and slopes as the curve editors and the runtime must agree on them.
const WorkedRow WorkedTable[] = {
    { false, 0.5f, 0.044189f, 0.149561f, 0.400829f, 0.110939f, 0.630828f, 3.587038f, 0.149561f },
    { false, 1.0f, 0.004487f, 0.030000f, 0.175074f, 0.006656f, 0.215222f, 6.958854f, 0.030000f },
    { false, -0.5f, 0.599171f, 0.850439f, 0.955811f, 3.587038f, 0.630828f, 0.110939f, 0.850439f },
    { false, -1.0f, 0.824926f, 0.970000f, 0.995513f, 6.958854f, 0.215222f, 0.006656f, 0.970000f },
    { true, 0.5f, 0.125f, 0.5f, 0.875f, 0.0f, 2.0f, 0.0f, 0.125f },
    { true, 1.0f, 0.0625f, 0.5f, 0.9375f, 0.0f, 3.0f, 0.0f, 0.0625f },
    { true, -0.5f, 0.34375f, 0.5f, 0.65625f, 2.0f, 0.5f, 2.0f, 0.34375f },
    { true, -1.0f, 0.4375f, 0.5f, 0.5625f, 3.0f, 0.0f, 3.0f, 0.4375f },
};

// Relative to the magnitude for the steep slopes, whose table values carry six decimals.
void expectClose(float actual, float expected)
{
    // Values up to 1 get 1.5e-6 of room; the slope 6.958854 gets about 7.5e-6.
    EXPECT_NEAR(actual, expected, 1e-6 * std::max(1.0f, std::abs(expected)) + 5e-7);
}

} // namespace

TEST(CurveShapeTest, WorkedTableOfBothFamilies)
{
    for (const WorkedRow& row : WorkedTable) {
        SCOPED_TRACE(testing::Message() << (row.sCurve ? "S-curve " : "exponential ") << row.shape);
        const CurveShape shape(row.shape, row.sCurve);
        expectClose(shape.valueAt(0.25f), row.at25);
        expectClose(shape.valueAt(0.5f), row.at50);
        expectClose(shape.valueAt(0.75f), row.at75);
        expectClose(shape.slopeAt(0.0f), row.slope0);
        expectClose(shape.slopeAt(0.5f), row.slope50);
        expectClose(shape.slopeAt(1.0f), row.slope1);
        // The shape comes in as an argument; only the family is taken from the object.
        expectClose(shape.handleValueForShape(row.shape), row.handle);
        EXPECT_NEAR(shape.valueAt(0.0f), 0.0f, 1e-6);
        EXPECT_NEAR(shape.valueAt(1.0f), 1.0f, 1e-6);
        // The inverse gives back the shape of the table's handle value.
        EXPECT_NEAR(shape.shapeForHandleValue(row.handle), row.shape, 1e-5);
        // The free function needs no object, so it is told the family, and it must agree with the
        // member.
        EXPECT_NEAR(curveShapeForHandleValue(row.handle, row.sCurve), row.shape, 1e-5);
    }
}

TEST(CurveShapeTest, CachedTermsFollowTheShape)
{
    CurveShape shape;
    shape.setShape(1.0f);
    // The normaliser is 1 / (e^growth - 1): e^6.952198 is about 1045.4, which gives 0.000957447.
    // Their product, 0.006656, is the table's slope at 0 for shape 1.
    EXPECT_NEAR(shape.growth(), 6.952198f, 1e-5);
    EXPECT_NEAR(shape.normaliser(), 0.000957447f, 1e-9);
    // Without growth that quotient would divide by zero, so both terms must be exactly 0, with
    // nothing left over from shape 1.
    shape.setShape(0.0f);
    EXPECT_EQ(shape.growth(), 0.0f);
    EXPECT_EQ(shape.normaliser(), 0.0f);
}

TEST(CurveShapeTest, StraightShapeInBothFamilies)
{
    for (const bool sCurve : { false, true }) {
        const CurveShape shape(0.0f, sCurve);
        for (const float x : { 0.0f, 0.3f, 0.9f }) {
            // Compared exactly: a straight shape has to give x itself, not a rounded result near
            // it.
            EXPECT_EQ(shape.valueAt(x), x);
            EXPECT_EQ(shape.slopeAt(x), 1.0f);
        }
        // On the line y = x the handle's height is its x position, a quarter or a half.
        EXPECT_FLOAT_EQ(shape.handleValueForShape(0.0f), sCurve ? 0.25f : 0.5f);
        QPainterPath path(QPointF(0, 0));
        shape.appendToPath(path, QPointF(0, 0), QPointF(4, 2));
        // The move and one line; a straight shape is not split into curve pieces.
        ASSERT_EQ(path.elementCount(), 2);
        EXPECT_TRUE(path.elementAt(1).isLineTo());
        EXPECT_EQ(path.currentPosition(), QPointF(4, 2));
    }
}

TEST(CurveShapeTest, InverseRoundTripsOverTheEditorsRange)
{
    for (const bool sCurve : { false, true }) {
        CurveShape family(0.0f, sCurve);
        // Steps of 0.05 from -1 to 1, passed as arguments while the object's own shape stays 0.
        for (int i = -20; i <= 20; ++i) {
            const float s = static_cast<float>(i) / 20.0f;
            EXPECT_NEAR(family.shapeForHandleValue(family.handleValueForShape(s)), s, 2e-5)
                << (sCurve ? "S-curve " : "exponential ") << s;
        }
    }
    // The inverse is unbounded at the ends of the height range; callers clamp it.
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(curveShapeForHandleValue(0.0f, false), infinity);
    EXPECT_EQ(curveShapeForHandleValue(1.0f, false), -infinity);
    EXPECT_EQ(curveShapeForHandleValue(0.0f, true), infinity);
    // This end is finite: for negative shapes the S-curve handle rises in a straight line, 0.25 -
    // 0.1875 s (0.4375 at -1), and so reaches 1 at s = -4.
    EXPECT_FLOAT_EQ(curveShapeForHandleValue(1.0f, true), -4.0f);
}

TEST(CurveShapeTest, SlopeBetweenTwoPoints)
{
    const CurveShape shape(1.0f, false);
    // The slope at the segment's middle, scaled by height over width: 0.215222 * 1 / 2 = 0.107611.
    EXPECT_NEAR(shape.slopeBetween(QPointF(0, 0), QPointF(2, 1), 1.0f), 0.107611f, 1e-6);
    // No division by zero for a segment without width.
    const float vertical = shape.slopeBetween(QPointF(1, 0), QPointF(1, 1), 1.0f);
    EXPECT_FALSE(std::isnan(vertical));
    EXPECT_FLOAT_EQ(vertical, 1.0f * shape.slopeAt(0.0f) * 3.4028235e38f);
}

TEST(CurveShapeTest, PathOfFourQuadraticPiecesOnTheCurve)
{
    const CurveShape shape(1.0f, false);
    QPainterPath path(QPointF(0, 0));
    shape.appendToPath(path, QPointF(0, 0), QPointF(1, 1));
    // A move, then a control point and an end point per quadratic piece (stored as cubics).
    ASSERT_EQ(path.elementCount(), 1 + 4 * 3);
    const QPointF ends[] = { { 0.25, 0.004487 }, { 0.5, 0.03 }, { 0.75, 0.175074 }, { 1, 1 } };
    // Each control point is where the tangents at the two ends of its piece meet, so neighbouring
    // pieces join without a kink.
    const QPointF controls[] = { { 0.159508, 0.001062 }, { 0.409508, 0.010524 }, { 0.659508, 0.064330 },
        { 0.909508, 0.370281 } };
    QPointF previous(0, 0);
    for (int i = 0; i < 4; ++i) {
        // A cubic takes three elements after the opening move: piece 0 has elements 1 to 3, and
        // its end is element 3.
        const QPainterPath::Element first = path.elementAt(1 + 3 * i);
        const QPainterPath::Element end = path.elementAt(3 + 3 * i);
        EXPECT_TRUE(first.isCurveTo());
        EXPECT_NEAR(end.x, ends[i].x(), 1e-6);
        EXPECT_NEAR(end.y, ends[i].y(), 1e-6);
        // Qt keeps the quadratic's control point c as the cubic's first one, p + 2/3 (c - p).
        const QPointF control = previous + (QPointF(first.x, first.y) - previous) * 1.5;
        EXPECT_NEAR(control.x(), controls[i].x(), 1e-6);
        EXPECT_NEAR(control.y(), controls[i].y(), 1e-6);
        previous = QPointF(end.x, end.y);
    }
}

TEST(CurveShapeTest, ZeroWidthSegmentEndsAtItsEnd)
{
    const CurveShape shape(0.5f, false);
    QPainterPath path(QPointF(3, 1));
    shape.appendToPath(path, QPointF(3, 1), QPointF(3, 5));
    EXPECT_EQ(path.currentPosition(), QPointF(3, 5));
    // One line after the move, since a curve piece would have added three elements.
    EXPECT_EQ(path.elementCount(), 2);
}

TEST(CurveShapeTest, TangentIntersection)
{
    // Parallel tangents never meet; the point halfway between the two ends is returned instead.
    EXPECT_EQ(tangentIntersection(QPointF(0, 0), 2.0, QPointF(4, 2), 2.0), QPointF(2, 1));
    // y = x through the origin and y = -x + 4 through (4, 0) meet at (2, 2).
    EXPECT_EQ(tangentIntersection(QPointF(0, 0), 1.0, QPointF(4, 0), -1.0), QPointF(2, 2));
}
