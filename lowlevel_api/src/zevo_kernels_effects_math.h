// Per-sample arithmetic shared by the scalar and vector variants of the equaliser, echo and compressor kernels.
#pragma once

#include <math.h>
#include <stddef.h>
#include <stdint.h>

namespace Zevo {
namespace Kernels {

// A 16-bit echo line sample v stands for v / 32767.
constexpr float kEchoLineScale = 0.000030518509f;

// The echo line's conversion: saturates outside [-1, 1], truncates toward zero inside, and stores NaN as 0.
inline int16_t echoSaturate(float v) noexcept
{
    if (v > 1.0f)
        return 32767;
    if (v < -1.0f)
        return -32768;
    if (v != v)
        return 0;
    return (int16_t)(int)(v * 32767.0f);
}

// One direct-form II stage over the second copy of the coefficients (b0, b1, b2, a1, a2).
inline float biquadStep(float x, float& w1, float& w2, const float* c) noexcept
{
    const float w = x - c[7] * w1 - c[8] * w2;
    const float y = c[4] * w + c[5] * w1 + c[6] * w2;
    w2 = w1;
    w1 = w;
    return y;
}

// The three-band equaliser over one channel, for a table's biquad step (`step(x, w1, w2, coefficients)`): paths
// A, B into C, and D, the middle one inverted for the 12 dB/octave crossover.
template <int Stages, bool InvertMiddle, typename Stage, typename StageFn>
inline void threeEqChannel(float* output, const float* input, int length, int stride, int channel, Stage* pathA,
                           Stage* pathC, Stage* pathB, Stage* pathD, float gain1, float gain2, float gain3,
                           StageFn step) noexcept
{
    auto run = [&](float x, Stage* path) {
        for (int s = 0; s < Stages; ++s) {
            Stage& st = path[channel + 32 * s];
            x = step(x, st.w1, st.w2, st.coefficients);
        }
        return x;
    };
    const float middleGain = InvertMiddle ? -gain2 : gain2;
    for (int i = 0; i < length; ++i) {
        const float x = input[(ptrdiff_t)i * stride];
        const float a = run(x, pathA);
        const float m = run(run(x, pathB), pathC);
        const float d = run(x, pathD);
        output[(ptrdiff_t)i * stride] = gain1 * a + middleGain * m + gain3 * d;
    }
}

// One step of the linked compressor's two-stage power envelope; returns the gain for the frame.
inline float compressorGain(float power, float& firstStage, float& envelope, float exponent, float makeUpGain,
                            float attack, float release, float threshold, float inverseThreshold) noexcept
{
    const float k = envelope < power ? attack : release;
    firstStage = firstStage + (power - firstStage) * k;
    envelope = envelope + (firstStage - envelope) * k;
    if (threshold < envelope)
        return powf(envelope * inverseThreshold, exponent) * makeUpGain;
    return makeUpGain;
}

} // namespace Kernels
} // namespace Zevo
