/*
 * Provides the coefficients of the two loudness weighting filters and estimates the signal peak
 * between samples. At 48000 Hz the filters come from a table; for other positive rates they are
 * derived from analogue constants, with the high pass scaled to match the table's gain. The peak
 * search is separate and works on a history that the caller keeps.
 */
#include "zevo_dsp_kweighting.h"

#include <math.h>

namespace Zevo {

namespace {

// The standard's coefficients at 48 kHz.
constexpr KWeightingStage kShelf48k = {1.5351249f, -2.6916962f, 1.1983929f, -1.6906593f, 0.73248076f};
constexpr KWeightingStage kHighPass48k = {1.0f, -2.0f, 1.0f, -1.9900475f, 0.99007225f};

// The analogue prototype: a high shelf of about +4 dB around 1.68 kHz and a high pass at about 38 Hz.
constexpr double kShelfFrequency = 1681.974450955533;
constexpr double kShelfGainDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kShelfBandExponent = 0.4996667741545416;
constexpr double kHighPassFrequency = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

// The interpolator's four phases of 12 taps.
constexpr float kTruePeakPhaseTaps[kTruePeakPhases][kTruePeakTaps] = {
    {0.0017089843750f, 0.0109863281250f, -0.0196533203125f, 0.0332031250000f, -0.0594482421875f, 0.1373291015625f,
     0.9721679687500f, -0.1022949218750f, 0.0476074218750f, -0.0266113281250f, 0.0148925781250f, -0.0083007812500f},
    {-0.0291748046875f, 0.0292968750000f, -0.0517578125000f, 0.0891113281250f, -0.1665039062500f, 0.4650878906250f,
     0.7797851562500f, -0.2003173828125f, 0.1015625000000f, -0.0582275390625f, 0.0330810546875f, -0.0189208984375f},
    {-0.0189208984375f, 0.0330810546875f, -0.0582275390625f, 0.1015625000000f, -0.2003173828125f, 0.7797851562500f,
     0.4650878906250f, -0.1665039062500f, 0.0891113281250f, -0.0517578125000f, 0.0292968750000f, -0.0291748046875f},
    {-0.0083007812500f, 0.0148925781250f, -0.0266113281250f, 0.0476074218750f, -0.1022949218750f, 0.9721679687500f,
     0.1373291015625f, -0.0594482421875f, 0.0332031250000f, -0.0196533203125f, 0.0109863281250f, 0.0017089843750f},
};

} // namespace

void kWeightingStages(int rate, KWeightingStage* shelf, KWeightingStage* highPass) noexcept
{
    // A rate of zero or less also takes the table, which keeps it out of the divisions by the
    // rate.
    if (rate == 48000 || rate <= 0) {
        *shelf = kShelf48k;
        *highPass = kHighPass48k;
        return;
    }
    deriveKWeightingStages(rate, shelf, highPass);
}

void deriveKWeightingStages(int rate, KWeightingStage* shelf, KWeightingStage* highPass) noexcept
{
    const double fs = (double)rate;
    {
        // The tangent compensates for the frequency warping of the bilinear transform, so the
        // shelf stays at its frequency at each rate. At 48000 Hz, k is about 0.1105.
        const double k = tan(M_PI * kShelfFrequency / fs);
        const double vh = pow(10.0, kShelfGainDb / 20.0);
        const double vb = pow(vh, kShelfBandExponent);
        const double a0 = 1.0 + k / kShelfQ + k * k;
        // With these terms the gain is exactly 1 at zero frequency and vh, about 1.585 or 4 dB, at
        // half the output rate.
        shelf->b0 = (float)((vh + vb * k / kShelfQ + k * k) / a0);
        shelf->b1 = (float)(2.0 * (k * k - vh) / a0);
        shelf->b2 = (float)((vh - vb * k / kShelfQ + k * k) / a0);
        shelf->a1 = (float)(2.0 * (k * k - 1.0) / a0);
        shelf->a2 = (float)((1.0 - k / kShelfQ + k * k) / a0);
    }
    {
        // The tabulated high pass keeps an unnormalised numerator of 1, -2, 1, which lifts its pass band a little;
        // every rate keeps the 48 kHz pass-band gain, so that the -0.691 dB calibration holds.
        const double k48 = tan(M_PI * kHighPassFrequency / 48000.0);
        // This is the a0 of the 48 kHz design, about 1.005. At that rate it cancels the division
        // below and yields the table's numerator of 1, -2, 1; at 96000 Hz, b0 becomes about
        // 1.0025.
        const double gain = 1.0 + k48 / kHighPassQ + k48 * k48;
        const double k = tan(M_PI * kHighPassFrequency / fs);
        const double a0 = 1.0 + k / kHighPassQ + k * k;
        highPass->b0 = (float)(gain / a0);
        highPass->b1 = (float)(-2.0 * gain / a0);
        highPass->b2 = (float)(gain / a0);
        highPass->a1 = (float)(2.0 * (k * k - 1.0) / a0);
        highPass->a2 = (float)((1.0 - k / kHighPassQ + k * k) / a0);
    }
}

float truePeakOfHistory(const float* history) noexcept
{
    float peak = 0.0f;
    // Each phase weights the same 12 samples to estimate the signal at a different point between
    // them. A lone 1.0 in history[6] gives about 0.972, 0.780, 0.465 and 0.137, so the result is
    // 0.972.
    for (int p = 0; p < kTruePeakPhases; p++) {
        float y = 0.0f;
        for (int k = 0; k < kTruePeakTaps; k++)
            y += kTruePeakPhaseTaps[p][k] * history[k];
        // The magnitude makes negative swings count too. The result is linear, not in decibels,
        // and a NaN fails the comparison and leaves the peak as it was.
        const float m = fabsf(y);
        if (m > peak)
            peak = m;
    }
    return peak;
}

} // namespace Zevo
