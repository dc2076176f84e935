// Crossover coefficient design, the coefficient glide and the convolution service accessors.
#include "zevo_dsp_biquad.h"
#include "zevo_dsp_convolution_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace Zevo;

namespace {

// Terms of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), already divided by a0. The feedback
// terms keep the sign they have here, so a filter loop has to subtract them.
struct Coefficients
{
    float b0, b1, b2, a1, a2;
};

Coefficients lowPass(float rate, float f, float q)
{
    Coefficients c;
    computeLowPassCoefficients(nullptr, rate, f, q, &c.b0, &c.b1, &c.b2, &c.a1, &c.a2);
    return c;
}

Coefficients highPass(float rate, float f, float q)
{
    Coefficients c;
    computeHighPassCoefficients(nullptr, rate, f, q, &c.b0, &c.b1, &c.b2, &c.a1, &c.a2);
    return c;
}

/// The cookbook filter in double precision, for the frequency the design should end up using.
Coefficients cookbook(bool high, double rate, double f, double q)
{
    const double w = 2.0 * M_PI * f / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double k = std::cos(w);
    Coefficients c;
    // b1 is twice b0 for the low-pass and minus twice b0 for the high-pass, which puts the zeros
    // at half the rate and at 0 Hz respectively.
    c.b1 = (float)((high ? -(1.0 + k) : (1.0 - k)) / a0);
    c.b0 = c.b2 = (float)((high ? (1.0 + k) : (1.0 - k)) / 2.0 / a0);
    c.a1 = (float)(-2.0 * k / a0);
    c.a2 = (float)((1.0 - alpha) / a0);
    return c;
}

double magnitude(const Coefficients& c, double rate, double f)
{
    // The response is evaluated on the unit circle: 0 Hz gives z1 = 1 and half the rate gives z1 =
    // -1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs(((double)c.b0 + (double)c.b1 * z1 + (double)c.b2 * z2) /
                    (1.0 + (double)c.a1 * z1 + (double)c.a2 * z2));
}

void expectNear(const Coefficients& a, const Coefficients& b, double tolerance)
{
    EXPECT_NEAR(a.b0, b.b0, tolerance);
    EXPECT_NEAR(a.b1, b.b1, tolerance);
    EXPECT_NEAR(a.b2, b.b2, tolerance);
    EXPECT_NEAR(a.a1, b.a1, tolerance);
    EXPECT_NEAR(a.a2, b.a2, tolerance);
}

TEST(BiquadDesign, LowPassAtOneKilohertz)
{
    const Coefficients c = lowPass(48000.0f, 1000.0f, 0.70710677f);
    // w = 2 pi x 1000 / 48000 = 0.1309 and alpha = 0.0923, so b0 = (1 - 0.99144) / 2 / 1.0923 =
    // 0.00392.
    EXPECT_NEAR(c.b0, 0.0039161, 1e-6);
    EXPECT_NEAR(c.b2, 0.0039161, 1e-6);
    EXPECT_NEAR(c.b1, 0.0078322, 1e-6);
    EXPECT_NEAR(c.a1, -1.8153410, 1e-5);
    EXPECT_NEAR(c.a2, 0.8310055, 1e-5);
}

TEST(BiquadDesign, CutOffsAreClampedToTheUsableRange)
{
    struct Case
    {
        float rate, cutoff, used;
    };
    // The upper limit is the smaller of 22000 Hz and 0.49 of the rate: at 48000 the latter would
    // be 23520, so 22000 applies. NaN ends at the lower limit instead of spreading into the
    // coefficients.
    const Case cases[] = {
        { 48000.0f, 30000.0f, 22000.0f },
        { 32000.0f, 30000.0f, 15680.0f }, // 0.49 of the rate
        { 48000.0f, 5.0f, 10.0f },
        { 48000.0f, -100.0f, 10.0f },
        { 48000.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f },
        { 48000.0f, 2500.0f, 2500.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cutoff << " Hz at " << c.rate);
        expectNear(lowPass(c.rate, c.cutoff, 0.5f), cookbook(false, c.rate, c.used, 0.5), 2e-5);
        expectNear(highPass(c.rate, c.cutoff, 1.34f), cookbook(true, c.rate, c.used, 1.34), 2e-5);
    }
}

TEST(BiquadDesign, ResponsesPassAndStopTheirBands)
{
    for (float q : { 0.5f, 0.70710677f, 0.54f, 1.34f }) {
        SCOPED_TRACE(q);
        const Coefficients lp = lowPass(48000.0f, 800.0f, q);
        const Coefficients hp = highPass(48000.0f, 800.0f, q);
        // Unity gain is checked at 0 Hz and at half the rate, where it holds for any Q; near the
        // cut-off it depends on Q.
        EXPECT_NEAR(magnitude(lp, 48000.0, 0.0), 1.0, 1e-4);
        EXPECT_NEAR(magnitude(hp, 48000.0, 24000.0), 1.0, 1e-4);
        EXPECT_LT(magnitude(lp, 48000.0, 20000.0), 0.01);
        EXPECT_LT(magnitude(hp, 48000.0, 10.0), 0.01);
        // At the cut-off both have the gain Q.
        EXPECT_NEAR(magnitude(lp, 48000.0, 800.0), q, 2e-3);
        EXPECT_NEAR(magnitude(hp, 48000.0, 800.0), q, 2e-3);
    }
}

TEST(BiquadRamp, ZeroLengthTakesTheTargetsIntoBothCopies)
{
    BiquadCoefficientRamp ramp = {};
    computeLowPassCoefficients(nullptr, 48000.0f, 1000.0f, 0.5f, &ramp.targetB0, &ramp.targetB1, &ramp.targetB2,
                               &ramp.targetA1, &ramp.targetA2);
    startCoefficientRamp(&ramp, 0);
    EXPECT_EQ(ramp.rampLength, 0);
    // The nine slots hold the set twice: 0 to 3 have the negated feedback terms, then b1 and b2; 4
    // to 8 have b0, b1, b2, a1, a2 as designed.
    const float expected[9] = { -ramp.targetA1, -ramp.targetA2, ramp.targetB1, ramp.targetB2, ramp.targetB0,
                                ramp.targetB1,  ramp.targetB2,  ramp.targetA1, ramp.targetA2 };
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(ramp.coefficients[k], expected[k]) << k;
}

TEST(BiquadRamp, GlideSetsIncrementsAndKeepsTheCoefficientsInUse)
{
    BiquadCoefficientRamp ramp = {};
    ramp.coefficients[4] = 0.0f;
    ramp.coefficients[7] = 0.5f;
    ramp.targetB0 = 1.0f;
    ramp.targetA1 = -0.5f;
    ramp.targetA2 = 0.25f;
    startCoefficientRamp(&ramp, 1024);
    EXPECT_EQ(ramp.rampLength, 1024);
    // Each step is (target - current) / length, with the current value taken from slots 4 to 8: a1
    // goes from 0.5 to -0.5, hence -1/1024. The power-of-two length keeps these quotients exact,
    // so equality can be tested.
    EXPECT_EQ(ramp.stepB0, 1.0f / 1024.0f);
    EXPECT_EQ(ramp.stepA1, -1.0f / 1024.0f);
    EXPECT_EQ(ramp.stepA2, 0.25f / 1024.0f);
    EXPECT_EQ(ramp.stepB1, 0.0f);
    // The values in use must survive the call, or the glide would begin with a jump.
    EXPECT_EQ(ramp.coefficients[4], 0.0f);
    EXPECT_EQ(ramp.coefficients[7], 0.5f);
}

TEST(ConvolutionService, NoneIsInstalled)
{
    // The getter and the query must agree: null goes with false.
    EXPECT_EQ(getConvolutionService(), nullptr);
    EXPECT_FALSE(hasConvolutionService());
}

} // namespace
