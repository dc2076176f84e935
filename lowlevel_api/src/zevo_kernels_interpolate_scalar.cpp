// Cubic and spline kernels of 16-bit sources in plain C++: the scalar table's, and the reference the vector
// ones are held to. Each output frame reads around the current position, then the position advances by the
// step with 64-bit wrap-around.

#include "zevo_kernels_interpolate_math.h"
#include "zevo_kernels_internal.h"

#include <stddef.h>

namespace Zevo {
namespace Kernels {
namespace Scalar {

namespace {

constexpr float kPcm16Scale = 1.0f / 32768.0f;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

inline float at(const int16_t* source, size_t n) { return static_cast<float>(source[n]) * kPcm16Scale; }
inline size_t frameOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }
inline float fractionOf(uint64_t position) { return static_cast<float>(static_cast<uint32_t>(position)) * kFractionScale; }

} // namespace

void resampleCubicPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                            const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    for (int k = 0; k < length; ++k, p += s) {
        const size_t n = frameOf(p);
        output[k] = cubicOf(at(source, n - 1), at(source, n), at(source, n + 1), at(source, n + 2), fractionOf(p));
    }
    *position = p;
}

void resampleCubicPcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                              const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    for (int k = 0; k < length; ++k, p += s) {
        const size_t n = 2 * frameOf(p);
        const float t = fractionOf(p);
        for (size_t c = 0; c < 2; ++c)
            *output++ = cubicOf(at(source, n - 2 + c), at(source, n + c), at(source, n + 2 + c), at(source, n + 4 + c), t);
    }
    *position = p;
}

void resampleSplinePcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                             const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    for (int k = 0; k < length; ++k, p += s) {
        const size_t n = frameOf(p);
        output[k] = splineOf(at(source, n - 2), at(source, n - 1), at(source, n), at(source, n + 1), at(source, n + 2),
                             at(source, n + 3), fractionOf(p));
    }
    *position = p;
}

void resampleSplinePcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                               const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    for (int k = 0; k < length; ++k, p += s) {
        const size_t n = 2 * frameOf(p);
        const float t = fractionOf(p);
        for (size_t c = 0; c < 2; ++c)
            *output++ = splineOf(at(source, n - 4 + c), at(source, n - 2 + c), at(source, n + c), at(source, n + 2 + c),
                                 at(source, n + 4 + c), at(source, n + 6 + c), t);
    }
    *position = p;
}

} // namespace Scalar
} // namespace Kernels
} // namespace Zevo
