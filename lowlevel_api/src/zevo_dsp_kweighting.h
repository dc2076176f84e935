// The loudness weighting filters (a high shelf and a high pass, both second order) for any output rate, and
// the 4-times oversampling interpolator that finds true peaks between samples.
#pragma once

namespace Zevo {

/// One second-order section in direct form II: w = in - a1 w1 - a2 w2; out = b0 w + b1 w1 + b2 w2.
struct KWeightingStage
{
    float b0, b1, b2, a1, a2;
};

/// The two stages at `rate` Hz: the standard's tabulated values at 48000 Hz (and for an unknown rate), else
/// deriveKWeightingStages.
void kWeightingStages(int rate, KWeightingStage* shelf, KWeightingStage* highPass) noexcept;
/// The two stages at `rate` Hz by the bilinear transform of the weighting's analogue prototype.
void deriveKWeightingStages(int rate, KWeightingStage* shelf, KWeightingStage* highPass) noexcept;

/// Taps per phase of the true-peak interpolator, and its phases.
constexpr int kTruePeakTaps = 12;
constexpr int kTruePeakPhases = 4;

/// The largest magnitude of the four interpolated values between `history[1]` and `history[0]`, where
/// `history[0]` is the newest of the last 12 samples and `history[11]` the oldest.
float truePeakOfHistory(const float* history) noexcept;

} // namespace Zevo
