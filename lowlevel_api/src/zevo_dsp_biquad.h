// Second-order low-pass and high-pass coefficient design and the glide from the coefficients in use to new ones,
// for the crossover filters whose kernels read ThreeEQStage coefficient sets.
#pragma once

#include <stdint.h>

namespace Zevo {

/// One biquad stage's coefficient set with its glide. `coefficients` is what the kernels read:
/// -a1, -a2, b1, b2, b0, b1, b2, a1, a2 (a0 = 1).
struct BiquadCoefficientRamp
{
    float coefficients[9];
    uint32_t owner[3]; // the equaliser's own words
    int rampLength;
    float targetB0, targetB1, targetB2, targetA1, targetA2;
    float stepB0, stepB1, stepB2, stepA1, stepA2;
};

/// Normalised second-order low-pass for `sampleRate` at `cutoff` (clamped to 10..22000 Hz and below 0.49 of the
/// rate) with quality `q`; the owner is not read.
void computeLowPassCoefficients(void* owner, float sampleRate, float cutoff, float q, float* b0, float* b1,
                                float* b2, float* a1, float* a2) noexcept;
/// The high-pass counterpart of computeLowPassCoefficients.
void computeHighPassCoefficients(void* owner, float sampleRate, float cutoff, float q, float* b0, float* b1,
                                 float* b2, float* a1, float* a2) noexcept;

/// Starts the glide to the ramp's targets over `length` samples: 0 takes them at once into both copies, any
/// other length sets the per-sample increments and leaves the coefficients in use.
void startCoefficientRamp(BiquadCoefficientRamp* ramp, int length) noexcept;

} // namespace Zevo
