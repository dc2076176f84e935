// Cubic and spline kernels of 16-bit and float sources in plain C++: the scalar table's, and the reference
// the vector ones are held to. Each output frame reads around the current position, then the position
// advances by the step with 64-bit wrap-around.

#include "zevo_kernels_interpolate_math.h"
#include "zevo_kernels_internal.h"

#include <stddef.h>
#include <string.h>

namespace Zevo {
namespace Kernels {
namespace Scalar {

namespace {

// Resamples by walking a 32.32 fixed-point position through the source: the upper half picks a
// frame, the lower half becomes the blend factor t, and cubicOf or splineOf turns the surrounding
// samples into one output value per channel. The exported kernels only unpack the step and call
// one of four templates shared by both sample types. The position is read once and written back
// after the loop, so a following call continues where this one stopped. The vector loops hand
// these kernels their leftover frames.
constexpr float kPcm16Scale = 1.0f / 32768.0f;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Sources need not be aligned for their sample type (a sample may start at any byte): loads go through memcpy.
inline float at(const int16_t* source, ptrdiff_t n)
{
    int16_t v;
    memcpy(&v, source + n, sizeof(v));
    return static_cast<float>(v) * kPcm16Scale;
}
inline float at(const float* source, ptrdiff_t n)
{
    float v;
    memcpy(&v, source + n, sizeof(v));
    return v;
}
inline size_t frameOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }
// The conversion rounds to float precision before the exact power-of-two scaling, and fractions()
// in the vector code reproduces that rounding. Position 0x280000000 gives frame 2 and fraction
// 0.5.
inline float fractionOf(uint64_t position) { return static_cast<float>(static_cast<uint32_t>(position)) * kFractionScale; }

// Reads frames n - 1 to n + 2, so one frame before the position and two after it must be readable,
// even when the fraction is zero. A length of zero leaves the position unchanged.
template <typename Sample>
void cubicMono(float* output, int length, const Sample* source, uint64_t* position, uint64_t s)
{
    uint64_t p = *position;
    for (int k = 0; k < length; ++k, p += s) {
        // Signed, because at frame 0 the index n - 1 is negative and points in front of source.
        const ptrdiff_t n = ptrdiff_t(frameOf(p));
        output[k] = cubicOf(at(source, n - 1), at(source, n), at(source, n + 1), at(source, n + 2), fractionOf(p));
    }
    *position = p;
}

template <typename Sample>
void cubicStereo(float* output, int length, const Sample* source, uint64_t* position, uint64_t s)
{
    uint64_t p = *position;
    for (int k = 0; k < length; ++k, p += s) {
        // Index of the left sample: frame 3 gives n = 6, and its right channel reads samples 5, 7,
        // 9 and 11.
        const ptrdiff_t n = 2 * ptrdiff_t(frameOf(p));
        const float t = fractionOf(p);
        for (size_t c = 0; c < 2; ++c)
            *output++ = cubicOf(at(source, n - 2 + c), at(source, n + c), at(source, n + 2 + c), at(source, n + 4 + c), t);
    }
    *position = p;
}

// Needs a wider margin than the cubic: two readable frames before the position and three after it.
template <typename Sample>
void splineMono(float* output, int length, const Sample* source, uint64_t* position, uint64_t s)
{
    uint64_t p = *position;
    for (int k = 0; k < length; ++k, p += s) {
        const ptrdiff_t n = ptrdiff_t(frameOf(p));
        output[k] = splineOf(at(source, n - 2), at(source, n - 1), at(source, n), at(source, n + 1), at(source, n + 2),
                             at(source, n + 3), fractionOf(p));
    }
    *position = p;
}

template <typename Sample>
void splineStereo(float* output, int length, const Sample* source, uint64_t* position, uint64_t s)
{
    uint64_t p = *position;
    for (int k = 0; k < length; ++k, p += s) {
        const ptrdiff_t n = 2 * ptrdiff_t(frameOf(p));
        const float t = fractionOf(p);
        for (size_t c = 0; c < 2; ++c)
            *output++ = splineOf(at(source, n - 4 + c), at(source, n - 2 + c), at(source, n + c), at(source, n + 2 + c),
                                 at(source, n + 4 + c), at(source, n + 6 + c), t);
    }
    *position = p;
}

} // namespace

void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    cubicMono(output, length, source, position, *step);
}

void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    cubicStereo(output, length, source, position, *step);
}

void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    splineMono(output, length, source, position, *step);
}

void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    splineStereo(output, length, source, position, *step);
}

void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    cubicMono(output, length, source, position, *step);
}

void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    cubicStereo(output, length, source, position, *step);
}

void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    splineMono(output, length, source, position, *step);
}

void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    splineStereo(output, length, source, position, *step);
}

} // namespace Scalar
} // namespace Kernels
} // namespace Zevo
