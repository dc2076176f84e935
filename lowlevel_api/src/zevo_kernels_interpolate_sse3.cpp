// Cubic and spline kernels of 16-bit and float sources for the SSE3 table: four lanes per pass (four mono frames or two
// stereo frames), the scalar reference for the frames left over. Compiled with -msse3.

#include "zevo_kernels_interpolate_lanes.h"

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

struct Four
{
    typedef __m128 V;
    static constexpr int kGroups = 1;
    static V pack(const __m128* parts) { return parts[0]; }
    static V packInts(const __m128i* parts) { return _mm_cvtepi32_ps(parts[0]); }
    static void store(float* output, V v) { _mm_storeu_ps(output, v); }
};

} // namespace

void resampleCubicPcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Four, 1, 4>(output, length, source, position, *step, Scalar::resampleCubicPcm16Mono);
}

void resampleCubicPcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Four, 2, 4>(output, length, source, position, *step, Scalar::resampleCubicPcm16Stereo);
}

void resampleSplinePcm16Mono(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    splinePcm16MonoLoop<Four>(output, length, source, position, *step, Scalar::resampleSplinePcm16Mono);
}

void resampleSplinePcm16Stereo(ZEVO_RESAMPLE_KERNEL_ARGS(int16_t)) noexcept
{
    interpolateLoop<Four, 2, 6>(output, length, source, position, *step, Scalar::resampleSplinePcm16Stereo);
}

void resampleCubicFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 1, 4>(output, length, source, position, *step, Scalar::resampleCubicFloatMono);
}

void resampleCubicFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 2, 4>(output, length, source, position, *step, Scalar::resampleCubicFloatStereo);
}

void resampleSplineFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 1, 6>(output, length, source, position, *step, Scalar::resampleSplineFloatMono);
}

void resampleSplineFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 2, 6>(output, length, source, position, *step, Scalar::resampleSplineFloatStereo);
}

// Same sums as the shared scalar kernel, whose fraction the exact conversion reproduces.
void resampleLinearFloatMono(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 1, 2>(output, length, source, position, *step, Shared::resampleLinearFloatMono);
}

// Same sums as the shared scalar kernel, whose fraction the exact conversion reproduces.
void resampleLinearFloatStereo(ZEVO_RESAMPLE_KERNEL_ARGS(float)) noexcept
{
    interpolateLoop<Four, 2, 2>(output, length, source, position, *step, Shared::resampleLinearFloatStereo);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
