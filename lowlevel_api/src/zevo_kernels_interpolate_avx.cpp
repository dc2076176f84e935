// Cubic and spline kernels of 16-bit and float sources for the AVX table: the frames are gathered four lanes at a time
// and the formula runs on eight lanes (eight mono frames or four stereo frames per pass). Compiled with -mavx.

#include "zevo_kernels_interpolate_lanes.h"

#include <immintrin.h>

namespace Zevo {
namespace Kernels {
namespace AVX {

namespace {

struct Eight
{
    typedef __m256 V;
    static constexpr int kGroups = 2;
    static V pack(const __m128* parts) { return _mm256_insertf128_ps(_mm256_castps128_ps256(parts[0]), parts[1], 1); }
    static V packInts(const __m128i* parts)
    {
        return _mm256_cvtepi32_ps(_mm256_insertf128_si256(_mm256_castsi128_si256(parts[0]), parts[1], 1));
    }
    static void store(float* output, V v) { _mm256_storeu_ps(output, v); }
};

} // namespace

void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Eight, 1, 4>(output, length, source, position, *step, Scalar::resampleCubicPcm16Mono);
}

void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Eight, 2, 4>(output, length, source, position, *step, Scalar::resampleCubicPcm16Stereo);
}

void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    splinePcm16MonoLoop<Eight>(output, length, source, position, *step, Scalar::resampleSplinePcm16Mono);
}

void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Eight, 2, 6>(output, length, source, position, *step, Scalar::resampleSplinePcm16Stereo);
}

void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 1, 4>(output, length, source, position, *step, Scalar::resampleCubicFloatMono);
}

void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 2, 4>(output, length, source, position, *step, Scalar::resampleCubicFloatStereo);
}

void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 1, 6>(output, length, source, position, *step, Scalar::resampleSplineFloatMono);
}

void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 2, 6>(output, length, source, position, *step, Scalar::resampleSplineFloatStereo);
}

// Same sums as the shared scalar kernel, whose fraction the exact conversion reproduces.
void resampleLinearFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 1, 2>(output, length, source, position, *step, Shared::resampleLinearFloatMono);
}

// Same sums as the shared scalar kernel, whose fraction the exact conversion reproduces.
void resampleLinearFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Eight, 2, 2>(output, length, source, position, *step, Shared::resampleLinearFloatStereo);
}

} // namespace AVX
} // namespace Kernels
} // namespace Zevo
