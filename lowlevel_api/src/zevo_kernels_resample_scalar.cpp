// Resampling kernels in plain C++: the scalar table's own and the ones every table shares.
// Positions and steps are 32.32 fixed point; each output frame reads at the current position, then the position
// advances by the step with 64-bit wrap-around.

#include "zevo_kernels_internal.h"

#include <stddef.h>

namespace Zevo {
namespace Kernels {

namespace {

// Integer samples are scaled by their negative full scale, so -128 becomes -1.0 and 127 becomes
// 0.9921875.
constexpr float kPcm8Scale = 1.0f / 128.0f;
constexpr float kPcm16Scale = 1.0f / 32768.0f;
// 2 to the power -32, which turns the lower half of a position into a fraction of a frame.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

inline uint32_t indexOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }

// The cast keeps the lower 32 bits. A float holds 24 significant bits, so values just below 2^32
// round up and the fraction can be exactly 1.0; the blend then yields the second sample alone.
inline float fractionOf(uint64_t position) { return static_cast<float>(static_cast<uint32_t>(position)) * kFractionScale; }

// Blends samples n and n + 1. A position of 1.5 with samples 100 and 200 at indices 1 and 2 gives
// 150 before scaling. Sample n + 1 is requested even when the fraction is zero, so the source
// needs one readable sample beyond the last index reached.
template <typename Sample>
void linearMono(float* output, int length, const Sample* source, uint64_t* position, uint64_t step, float scale)
{
    uint64_t p = *position;
    // A length of zero or less writes nothing and leaves the position as it was. Otherwise the
    // stored position is one step past the last frame, so the next call continues without a gap.
    for (int k = 0; k < length; ++k, p += step) {
        const uint32_t n = indexOf(p);
        const float f = fractionOf(p);
        output[k] = (static_cast<float>(loadSample(source, n)) * (1.0f - f)
                     + static_cast<float>(loadSample(source, (size_t)n + 1)) * f)
                    * scale;
    }
    *position = p;
}

template <typename Sample>
void linearStereo(float* output, int length, const Sample* source, uint64_t* position, uint64_t step, float scale)
{
    uint64_t p = *position;
    for (int k = 0; k < length; ++k, p += step, output += 2) {
        // n counts samples, not frames, hence the doubling, done after widening to size_t. Left is
        // at n and n + 2, right at n + 1 and n + 3, so one whole frame past the current one must
        // be readable.
        const size_t n = 2 * static_cast<size_t>(indexOf(p));
        const float f = fractionOf(p);
        const float g = 1.0f - f;
        output[0] = (static_cast<float>(loadSample(source, n)) * g + static_cast<float>(loadSample(source, n + 2)) * f)
                    * scale;
        output[1] = (static_cast<float>(loadSample(source, n + 1)) * g
                     + static_cast<float>(loadSample(source, n + 3)) * f)
                    * scale;
    }
    *position = p;
}

} // namespace

namespace Shared {

void resampleLinearPcm8Mono(float* output, int length, const int8_t* source, uint64_t* position,
                            const uint64_t* step) noexcept
{
    linearMono(output, length, source, position, *step, kPcm8Scale);
}

void resampleLinearPcm8Stereo(float* output, int length, const int8_t* source, uint64_t* position,
                              const uint64_t* step) noexcept
{
    linearStereo(output, length, source, position, *step, kPcm8Scale);
}

// Float sources keep their own level: the scale is 1 and nothing is clamped.
void resampleLinearFloatMono(float* output, int length, const float* source, uint64_t* position,
                             const uint64_t* step) noexcept
{
    linearMono(output, length, source, position, *step, 1.0f);
}

void resampleLinearFloatStereo(float* output, int length, const float* source, uint64_t* position,
                               const uint64_t* step) noexcept
{
    linearStereo(output, length, source, position, *step, 1.0f);
}

} // namespace Shared

namespace Scalar {

// The fraction is ignored: the frame at the integer part, not the nearest one.
void resampleNearestPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                              const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    // A position of 1.9 reads sample 1. No following sample is touched, unlike in the linear
    // kernels.
    for (int k = 0; k < length; ++k, p += s)
        output[k] = static_cast<float>(loadSample(source, indexOf(p))) * kPcm16Scale;
    *position = p;
}

void resampleNearestPcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                                const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    for (int k = 0; k < length; ++k, p += s, output += 2) {
        // Both channels come from the same frame: frame 3 is samples 6 and 7.
        const size_t n = 2 * static_cast<size_t>(indexOf(p));
        output[0] = static_cast<float>(loadSample(source, n)) * kPcm16Scale;
        output[1] = static_cast<float>(loadSample(source, n + 1)) * kPcm16Scale;
    }
    *position = p;
}

// Takes all 32 fraction bits, where the AVX kernel drops the lowest one, so results may differ in
// the last bits.
void resampleLinearPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                             const uint64_t* step) noexcept
{
    linearMono(output, length, source, position, *step, kPcm16Scale);
}

void resampleLinearPcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                               const uint64_t* step) noexcept
{
    linearStereo(output, length, source, position, *step, kPcm16Scale);
}

} // namespace Scalar

} // namespace Kernels
} // namespace Zevo
