#include "CurveStrategy.h"
#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"

#include <gtest/gtest.h>

TEST(CurveStrategyTest, LinearCurveMapsBothWaysAndClampsAtItsEnds)
{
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
    EXPECT_FLOAT_EQ(curve->positionAt(50.0f), 1.0f);
    EXPECT_FLOAT_EQ(curveStrategyMinimum(curve), -80.0f);
    EXPECT_FLOAT_EQ(curveStrategyMaximum(curve), 10.0f);
    EXPECT_FLOAT_EQ(curveStrategyMaximum(CurveStrategyPointer()), 0.0f);
}

TEST(CurveStrategyTest, PiecewiseCurvesRiseOrFallMonotonically)
{
    const LinearPiecewiseCurveStrategy rising({ { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 3.0f, 20.0f } }, 2);
    ASSERT_TRUE(rising.isValid());
    EXPECT_EQ(rising.segmentCount(), 2);
    EXPECT_FLOAT_EQ(rising.valueAt(2.0f), 15.0f);
    EXPECT_FLOAT_EQ(rising.positionAt(15.0f), 2.0f);
    const LinearPiecewiseCurveStrategy falling({ { 0.0f, 10.0f }, { 1.0f, 5.0f }, { 2.0f, 0.0f } }, 2);
    ASSERT_TRUE(falling.isValid());
    EXPECT_EQ(falling.direction(), -1);
    EXPECT_FLOAT_EQ(falling.positionAt(2.5f), 1.5f);
    EXPECT_FLOAT_EQ(falling.positionAt(20.0f), 0.0f);
    // Up then down is not monotonic: everything answers 0.
    const LinearPiecewiseCurveStrategy peak({ { 0.0f, 0.0f }, { 1.0f, 10.0f }, { 2.0f, 0.0f } }, 2);
    EXPECT_FALSE(peak.isValid());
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
    const CurveStrategyPointer original = curve;
    insertCurvePoint(curve, 0.0f, 6.0f);
    ASSERT_NE(curve, original);
    ASSERT_TRUE(curve->isValid());
    EXPECT_EQ(curve->segmentCount(), 3);
    // The step sits where 0 was and is 6 % of the position range wide.
    const float at = original->positionAt(0.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(at + 0.03f), 0.0f);
    EXPECT_FLOAT_EQ(curve->endX(), 1.06f);
    EXPECT_FLOAT_EQ(curve->valueAt(curve->endX()), 10.0f);
    // Nothing is inserted at an end value.
    CurveStrategyPointer ends = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    const CurveStrategyPointer before = ends;
    insertCurvePoint(ends, 100.0f, 6.0f);
    EXPECT_EQ(ends, before);
}
