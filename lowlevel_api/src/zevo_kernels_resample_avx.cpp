// Linear resampling of 16-bit mono sources for the AVX table: eight frames per pass, the sample pairs read in
// one unaligned load per lane; the same formula and fraction as the SSE3 kernel (the lower 32 bits shifted
// right by one, over 2^31), which also takes the frames left over. Compiled with -mavx.

#include "zevo_kernels_internal.h"

#include <stddef.h>
#include <string.h>

#include <immintrin.h>

namespace Zevo {
namespace Kernels {
namespace AVX {

namespace {

inline size_t indexOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }

// Samples n and n + 1 in one unaligned 32-bit load: the first in the low half.
inline int32_t pairAt(const int16_t* source, size_t n)
{
    int32_t bits;
    memcpy(&bits, source + n, sizeof(bits));
    return bits;
}

inline __m256 join(__m128 low, __m128 high) { return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1); }

} // namespace

void resampleLinearPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                             const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    const __m256 scale = _mm256_set1_ps(1.0f / 32768.0f);
    const __m256 fractionScale = _mm256_set1_ps(1.0f / 2147483648.0f);
    const __m256 one = _mm256_set1_ps(1.0f);
    // The lower 32 bits of the eight positions of a pass, formed in 32-bit lanes: wrapping there is exact, since
    // a carry out of them moves only the frame index, which is formed in 64 bits.
    const uint32_t low = static_cast<uint32_t>(s);
    const __m128i offsets0 = _mm_setr_epi32(0, static_cast<int32_t>(low), static_cast<int32_t>(2 * low),
                                            static_cast<int32_t>(3 * low));
    const __m128i offsets1 = _mm_add_epi32(offsets0, _mm_set1_epi32(static_cast<int32_t>(4 * low)));
    int k = 0;
    for (; k + 8 <= length; k += 8) {
        const __m128i base = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(p)));
        const __m128i half0 = _mm_srli_epi32(_mm_add_epi32(base, offsets0), 1);
        const __m128i half1 = _mm_srli_epi32(_mm_add_epi32(base, offsets1), 1);
        const int32_t s0 = pairAt(source, indexOf(p));
        const int32_t s1 = pairAt(source, indexOf(p + s));
        const int32_t s2 = pairAt(source, indexOf(p + 2 * s));
        const int32_t s3 = pairAt(source, indexOf(p + 3 * s));
        const int32_t s4 = pairAt(source, indexOf(p + 4 * s));
        const int32_t s5 = pairAt(source, indexOf(p + 5 * s));
        const int32_t s6 = pairAt(source, indexOf(p + 6 * s));
        const int32_t s7 = pairAt(source, indexOf(p + 7 * s));
        p += 8 * s;
        const __m128i x0 = _mm_setr_epi32(s0, s1, s2, s3);
        const __m128i x1 = _mm_setr_epi32(s4, s5, s6, s7);
        const __m256 a = join(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x0, 16), 16)),
                              _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x1, 16), 16)));
        const __m256 b = join(_mm_cvtepi32_ps(_mm_srai_epi32(x0, 16)), _mm_cvtepi32_ps(_mm_srai_epi32(x1, 16)));
        const __m256 f = _mm256_mul_ps(join(_mm_cvtepi32_ps(half0), _mm_cvtepi32_ps(half1)), fractionScale);
        const __m256 y = _mm256_add_ps(_mm256_mul_ps(a, _mm256_sub_ps(one, f)), _mm256_mul_ps(b, f));
        _mm256_storeu_ps(output + k, _mm256_mul_ps(y, scale));
    }
    *position = p;
    SSE3::resampleLinearPcm16Mono(output + k, length - k, source, position, step);
}

} // namespace AVX
} // namespace Kernels
} // namespace Zevo
