// Sample conversion kernels of the AVX table. Compiled with -mavx; only AVX instructions are used.

#include "zevo_kernels_internal.h"

#include <stddef.h>

#include <immintrin.h>

namespace Zevo {
namespace Kernels {
namespace AVX {

namespace {

// See the SSE3 variant: clamp first, NaN becomes the lower limit.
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
        const __m256 s = _mm256_set1_ps(scale);
        const __m256 lo = _mm256_set1_ps(-32768.0f);
        const __m256 hi = _mm256_set1_ps(32767.0f);
        for (; k + 8 <= length; k += 8) {
            const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_loadu_ps(source + k), s), lo), hi);
            const __m256i i = _mm256_cvtps_epi32(v);
            // AVX has no 256-bit integer packing: pack the two halves.
            const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(i), _mm256_extractf128_si256(i, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + k), packed);
        }
    }
    destination += static_cast<ptrdiff_t>(k) * destinationStride;
    source += static_cast<ptrdiff_t>(k) * sourceStride;
    for (; k < length; ++k, destination += destinationStride, source += sourceStride)
        *destination = roundSaturate(*source * scale);
}

} // namespace AVX
} // namespace Kernels
} // namespace Zevo
