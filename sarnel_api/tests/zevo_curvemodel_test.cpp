// Curve evaluation: shapes, segment starts, logarithmic segments and the coefficient rule shared with the
// ADSR modulator; checked against the closed forms of each shape.
#include "runtime_test_support.h"

#include "zevo_curvemodel.h"
#include "zevo_modulatormodel.h"

#include <cmath>

using namespace Zevo;

namespace {

CurvePoint point(float position, float value, float shape, uint32_t type)
{
    CurvePoint p;
    p.mPosition = position;
    p.mValue = value;
    p.mShape = shape;
    p.mType = type;
    p.updateShapeCoefficients();
    return p;
}

CurvePoint samplePoint(uint32_t position, float value, float shape, uint32_t type)
{
    CurvePoint p = point(0, value, shape, type);
    p.mSamplePosition = position;
    return p;
}

const double kFactor = 2.0 * std::log(32.333336);

} // namespace

TEST(CurveModelTest, ShapeCoefficientsAndTheirLinearThreshold)
{
    struct Case
    {
        float shape;
        double k;
    };
    const Case cases[] = { { 0.0f, 0.0 }, { 0.005f, 0.0 }, { -0.0057f, 0.0 }, { 0.0058f, 0.0058 * kFactor },
                           { 1.0f, kFactor }, { -0.5f, -0.5 * kFactor }, { NAN, 0.0 } };
    for (const Case& tc : cases) {
        ShapeCoefficients c;
        computeShapeCoefficients(&c, tc.shape);
        EXPECT_NEAR(c.k, tc.k, 1e-5) << tc.shape;
        double scale = tc.k == 0.0 ? 0.0 : 1.0 / (std::exp(tc.k) - 1.0);
        EXPECT_NEAR(c.scale, scale, std::fabs(scale) * 1e-5 + 1e-9) << tc.shape;
        if (tc.k != 0.0) {
            EXPECT_NEAR(applyShape(c, 0.0f), 0.0, 1e-6);
            EXPECT_NEAR(applyShape(c, 1.0f), 1.0, 1e-5);
        } else {
            EXPECT_EQ(applyShape(c, 0.3f), 0.3f);
        }
    }
    EXPECT_NEAR(point(0, 0, 0.5f, 1).mCoefficient0, 2.0f, 1e-6);
}

TEST(CurveModelTest, EmptyAndSinglePointCurves)
{
    CurveModel curve(RuntimeTest::guid(1), NULL_GUID);
    EXPECT_EQ(curve.evaluate(3.0f), 0.0f);
    curve.mPoints.add(point(10, 0.7f, 0, 0));
    for (float x : { -100.0f, 10.0f, 50.0f })
        EXPECT_EQ(curve.evaluate(x), 0.7f);
}

TEST(CurveModelTest, SegmentShapesMatchTheirClosedForms)
{
    struct Case
    {
        float shape;
        uint32_t type;
        float x;
        double expected;
    };
    const double k1 = kFactor;
    auto sCurvePositive = [](double t, double shape) {
        double p = 2.0 * shape + 1.0;
        return t > 0.5 ? 1.0 - std::pow((1.0 - t) * 2.0, p) * 0.5 : std::pow(t * 2.0, p) * 0.5;
    };
    auto sCurveNegative = [](double t, double shape) {
        double b = 2.0 * t - 1.0;
        return (t - (b * b * b + 1.0) * 0.5) * shape + t;
    };
    const Case cases[] = {
        { 0.0f, 0, 25.0f, 0.25 },
        { 1.0f, 0, 50.0f, (std::exp(k1 * 0.5) - 1.0) / (std::exp(k1) - 1.0) },
        { 0.5f, 1, 30.0f, sCurvePositive(0.3, 0.5) },
        { 0.5f, 1, 80.0f, sCurvePositive(0.8, 0.5) },
        { -0.4f, 1, 30.0f, sCurveNegative(0.3, -0.4) },
        { 0.0f, 2, 50.0f, std::log(2.5) / std::log(4.0) },
        { 0.0f, 2, 0.0f, 0.0 },
        { 0.0f, 2, 100.0f, 1.0 },
    };
    for (const Case& tc : cases) {
        CurveModel curve(RuntimeTest::guid(1), NULL_GUID);
        curve.mPoints.add(point(0, 0.0f, tc.shape, tc.type));
        curve.mPoints.add(point(100, 1.0f, 0, 0));
        EXPECT_NEAR(curve.evaluate(tc.x), tc.expected, 1e-5) << tc.shape << " type " << tc.type << " at " << tc.x;
    }
    // Shape 1 from 0 to 1 at 50: about 0.030.
    CurveModel curve(RuntimeTest::guid(1), NULL_GUID);
    curve.mPoints.add(point(0, 0.0f, 1.0f, 0));
    curve.mPoints.add(point(100, 1.0f, 0, 0));
    EXPECT_NEAR(curve.evaluate(50.0f), 0.030, 0.001);
}

TEST(CurveModelTest, PointsAboveType2NeverStartASegment)
{
    CurveModel curve(RuntimeTest::guid(1), NULL_GUID);
    curve.mPoints.add(point(0, 0.0f, 0, 0));
    curve.mPoints.add(point(10, 5.0f, 0, 3));
    curve.mPoints.add(point(20, 8.0f, 0, 0));
    // After the type-3 point the segment still starts at 0 and ends at the point after it (10, 5).
    EXPECT_NEAR(curve.evaluate(15.0f), 0.0 + 5.0 * 1.5, 1e-5);
    EXPECT_NEAR(curve.evaluate(5.0f), 2.5, 1e-5);
    EXPECT_EQ(curve.evaluate(25.0f), 8.0f);

    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    CurveModel noStart(RuntimeTest::guid(2), NULL_GUID);
    noStart.mPoints.add(point(0, 4.0f, 0, 3));
    noStart.mPoints.add(point(10, 9.0f, 0, 3));
    EXPECT_EQ(noStart.evaluate(-1.0f), 4.0f);
    EXPECT_EQ(noStart.evaluate(5.0f), 0.0f);
    EXPECT_TRUE(capture.contains("segmentStart.isValid()"));
}

TEST(CurveModelTest, SamplePositionsUseUnsignedDifferences)
{
    CurveModel curve(RuntimeTest::guid(1), NULL_GUID);
    curve.mPoints.add(samplePoint(0x80000000u, 0.0f, 0, 0));
    curve.mPoints.add(samplePoint(0xC0000000u, 1.0f, 0, 0));
    EXPECT_EQ(curve.evaluate((uint32_t)0x10u), 0.0f);
    EXPECT_NEAR(curve.evaluate((uint32_t)0xA0000000u), 0.5, 1e-6);
    EXPECT_EQ(curve.evaluate((uint32_t)0xF0000000u), 1.0f);
}

TEST(CurveModelTest, ModulatorCurvesShareTheShapeRule)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    ADSRModulatorModel adsr(RuntimeTest::guid(1));
    adsr.mShapes[0] = 1.0f;
    adsr.mShapes[1] = 0.001f;
    adsr.mShapes[2] = -1.0f;
    adsr.updateCurveShapeCoefficients();
    EXPECT_NEAR(adsr.evaluateCurve(0, 0.5f), (std::exp(kFactor * 0.5) - 1.0) / (std::exp(kFactor) - 1.0), 1e-6);
    EXPECT_EQ(adsr.evaluateCurve(1, 0.5f), 0.5f);
    EXPECT_NEAR(adsr.evaluateCurve(2, 0.5f), (std::exp(-kFactor * 0.5) - 1.0) / (std::exp(-kFactor) - 1.0), 1e-5);
    EXPECT_EQ(adsr.evaluateCurve(3, 0.5f), 0.0f);
    EXPECT_TRUE(capture.contains("index < NumCurves"));
}
