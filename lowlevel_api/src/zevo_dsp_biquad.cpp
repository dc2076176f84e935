/*
 * Turns a sample rate, cutoff and quality into normalised biquad coefficients, and prepares the
 * per-sample glide from a stage's present set to new targets. Both designs share one helper for
 * the trigonometry and differ only in their numerators. The ramp's targets must be stored before
 * the glide is started, because starting it only reads them.
 */
#include "zevo_dsp_biquad.h"

#include <math.h>

namespace Zevo {

namespace {

struct Design
{
    float k; // cos w
    float g; // 1 / (1 + alpha)
    float alpha;
};

Design design(float sampleRate, float cutoff, float q) noexcept
{
    float f = cutoff;
    // Written as a negated test so that a NaN cutoff also ends at 10 Hz.
    if (!(f > 10.0f))
        f = 10.0f;
    else if (f >= 22000.0f)
        f = 22000.0f;
    // Runs after the fixed limits so the rate decides last: at 8000 Hz a cutoff of 22000 becomes
    // 3920, which keeps w below pi.
    if (f >= 0.49f * sampleRate)
        f = 0.49f * sampleRate;
    const float w = f * 6.2831855f / sampleRate;
    const float s = sinf(w);
    Design d;
    d.k = cosf(w);
    d.alpha = s / (2.0f * q);
    d.g = 1.0f / (1.0f + d.alpha);
    return d;
}

} // namespace

void computeLowPassCoefficients(void*, float sampleRate, float cutoff, float q, float* b0, float* b1, float* b2,
                                float* a1, float* a2) noexcept
{
    const Design d = design(sampleRate, cutoff, q);
    *b1 = (1.0f - d.k) * d.g;
    *b0 = *b1 * 0.5f;
    *b2 = *b0;
    *a1 = -2.0f * d.k * d.g;
    *a2 = (1.0f - d.alpha) * d.g;
}

void computeHighPassCoefficients(void*, float sampleRate, float cutoff, float q, float* b0, float* b1, float* b2,
                                 float* a1, float* a2) noexcept
{
    // b1 is minus twice b0, so the numerator sums to zero and a constant input is cancelled.
    const Design d = design(sampleRate, cutoff, q);
    *b1 = -(1.0f + d.k) * d.g;
    *b0 = -*b1 * 0.5f;
    *b2 = *b0;
    *a1 = -2.0f * d.k * d.g;
    *a2 = (1.0f - d.alpha) * d.g;
}

void startCoefficientRamp(BiquadCoefficientRamp* ramp, int length) noexcept
{
    ramp->rampLength = length;
    float* c = ramp->coefficients;
    if (length == 0) {
        c[4] = ramp->targetB0;
        c[5] = ramp->targetB1;
        c[6] = ramp->targetB2;
        c[7] = ramp->targetA1;
        c[8] = ramp->targetA2;
        c[0] = -ramp->targetA1;
        c[1] = -ramp->targetA2;
        c[2] = ramp->targetB1;
        c[3] = ramp->targetB2;
        return;
    }
    // Steps start from slots 4 to 8, the set in use: b0 going from 0.2 to 0.6 over 4 samples moves
    // 0.1 each.
    const float inverse = 1.0f / (float)length;
    ramp->stepB0 = (ramp->targetB0 - c[4]) * inverse;
    ramp->stepB1 = (ramp->targetB1 - c[5]) * inverse;
    ramp->stepB2 = (ramp->targetB2 - c[6]) * inverse;
    ramp->stepA1 = (ramp->targetA1 - c[7]) * inverse;
    ramp->stepA2 = (ramp->targetA2 - c[8]) * inverse;
}

} // namespace Zevo
