// Sample conversion kernels of the SSE3 table. Compiled with -msse3.

#include "zevo_kernels_internal.h"

#include <stddef.h>

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

// Clamped before the conversion, so out-of-range values saturate instead of turning into the integer
// "indefinite" value; max returns its second operand for a NaN, which makes NaN the lower limit.
inline int16_t roundSaturate(float v)
{
    __m128 x = _mm_max_ss(_mm_set_ss(v), _mm_set_ss(-32768.0f));
    x = _mm_min_ss(x, _mm_set_ss(32767.0f));
    return static_cast<int16_t>(_mm_cvtss_si32(x));
}

} // namespace

// Rounds with the current rounding mode (to nearest, ties to even, by default) and saturates.
void convertFloatToPcm16(int16_t* destination, const float* source, unsigned int length, int destinationStride,
                         int sourceStride, float scale) noexcept
{
    unsigned int k = 0;
    if (destinationStride == 1 && sourceStride == 1) {
        const __m128 s = _mm_set1_ps(scale);
        const __m128 lo = _mm_set1_ps(-32768.0f);
        const __m128 hi = _mm_set1_ps(32767.0f);
        for (; k + 8 <= length; k += 8) {
            const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(source + k), s), lo), hi);
            const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(source + k + 4), s), lo), hi);
            const __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k), packed);
        }
    }
    destination += static_cast<ptrdiff_t>(k) * destinationStride;
    source += static_cast<ptrdiff_t>(k) * sourceStride;
    for (; k < length; ++k, destination += destinationStride, source += sourceStride)
        *destination = roundSaturate(*source * scale);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
