// Resampling kernels of the SSE3 table (also used by the AVX table) for 16-bit sources. The positions of four
// mono frames (two stereo frames) are formed at once; the fraction is the lower 32 bits shifted right by one,
// over 2^31. Compiled with -msse3.

#include "zevo_kernels_internal.h"

#include <stddef.h>
#include <string.h>

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

constexpr float kPcm16Scale = 1.0f / 32768.0f;
constexpr float kFractionScale = 1.0f / 2147483648.0f;

inline size_t indexOf(uint64_t position) { return static_cast<uint32_t>(position >> 32); }

inline int32_t halfFraction(uint64_t position) { return static_cast<int32_t>(static_cast<uint32_t>(position) >> 1); }

inline float sample(const int16_t* source, size_t n) { return static_cast<float>(loadSample(source, n)); }

// Two consecutive samples in one unaligned 32-bit load: the first in the low half.
inline int32_t pairAt(const int16_t* source, size_t n)
{
    int32_t bits;
    memcpy(&bits, source + n, sizeof(bits));
    return bits;
}

// Four consecutive samples in one unaligned 64-bit load.
inline __m128i quadAt(const int16_t* source, size_t n)
{
    int64_t bits;
    memcpy(&bits, source + n, sizeof(bits));
    return _mm_cvtsi64_si128(bits);
}

// Low and high 16-bit halves of each 32-bit lane, sign-extended, as floats.
inline __m128 lowHalves(__m128i x) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(x, 16), 16)); }
inline __m128 highHalves(__m128i x) { return _mm_cvtepi32_ps(_mm_srai_epi32(x, 16)); }

// Linear interpolation of one frame, as the vector lanes compute it.
inline float lerp1(float a, float b, uint64_t position)
{
    const float f = static_cast<float>(halfFraction(position)) * kFractionScale;
    return (a * (1.0f - f) + b * f) * kPcm16Scale;
}

} // namespace

void resampleNearestPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                              const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    const __m128 scale = _mm_set1_ps(kPcm16Scale);
    int k = 0;
    for (; k + 4 <= length; k += 4, p += 4 * s) {
        const __m128 x = _mm_setr_ps(sample(source, indexOf(p)), sample(source, indexOf(p + s)),
                                     sample(source, indexOf(p + 2 * s)), sample(source, indexOf(p + 3 * s)));
        _mm_storeu_ps(output + k, _mm_mul_ps(x, scale));
    }
    for (; k < length; ++k, p += s)
        output[k] = sample(source, indexOf(p)) * kPcm16Scale;
    *position = p;
}

void resampleNearestPcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                                const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    const __m128 scale = _mm_set1_ps(kPcm16Scale);
    int k = 0;
    for (; k + 2 <= length; k += 2, p += 2 * s, output += 4) {
        const size_t a = 2 * indexOf(p), b = 2 * indexOf(p + s);
        const __m128 x = _mm_setr_ps(sample(source, a), sample(source, a + 1), sample(source, b), sample(source, b + 1));
        _mm_storeu_ps(output, _mm_mul_ps(x, scale));
    }
    for (; k < length; ++k, p += s, output += 2) {
        const size_t a = 2 * indexOf(p);
        output[0] = sample(source, a) * kPcm16Scale;
        output[1] = sample(source, a + 1) * kPcm16Scale;
    }
    *position = p;
}

void resampleLinearPcm16Mono(float* output, int length, const int16_t* source, uint64_t* position,
                             const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    const __m128 scale = _mm_set1_ps(kPcm16Scale);
    const __m128 fractionScale = _mm_set1_ps(kFractionScale);
    const __m128 one = _mm_set1_ps(1.0f);
    int k = 0;
    for (; k + 4 <= length; k += 4, p += 4 * s) {
        const uint64_t p1 = p + s, p2 = p + 2 * s, p3 = p + 3 * s;
        const __m128i x = _mm_setr_epi32(pairAt(source, indexOf(p)), pairAt(source, indexOf(p1)),
                                         pairAt(source, indexOf(p2)), pairAt(source, indexOf(p3)));
        const __m128 a = lowHalves(x), b = highHalves(x);
        const __m128i half = _mm_setr_epi32(halfFraction(p), halfFraction(p1), halfFraction(p2), halfFraction(p3));
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(half), fractionScale);
        const __m128 y = _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(one, f)), _mm_mul_ps(b, f));
        _mm_storeu_ps(output + k, _mm_mul_ps(y, scale));
    }
    for (; k < length; ++k, p += s) {
        const size_t n = indexOf(p);
        output[k] = lerp1(sample(source, n), sample(source, n + 1), p);
    }
    *position = p;
}

void resampleLinearPcm16Stereo(float* output, int length, const int16_t* source, uint64_t* position,
                               const uint64_t* step) noexcept
{
    uint64_t p = *position;
    const uint64_t s = *step;
    const __m128 scale = _mm_set1_ps(kPcm16Scale);
    const __m128 fractionScale = _mm_set1_ps(kFractionScale);
    const __m128 one = _mm_set1_ps(1.0f);
    int k = 0;
    for (; k + 2 <= length; k += 2, p += 2 * s, output += 4) {
        const uint64_t p1 = p + s;
        // Frames n and n + 1 of both positions, as 32-bit (left, right) lanes: a0, a1, b0, b1.
        const __m128i ab = _mm_unpacklo_epi64(quadAt(source, 2 * indexOf(p)), quadAt(source, 2 * indexOf(p1)));
        const __m128i lanes = _mm_shuffle_epi32(ab, _MM_SHUFFLE(3, 1, 2, 0)); // a0, b0, a1, b1
        const __m128 x0 = highHalves(_mm_unpacklo_epi16(lanes, lanes)); // left a0, right a0, left b0, right b0
        const __m128 x1 = highHalves(_mm_unpackhi_epi16(lanes, lanes));
        const __m128i half = _mm_setr_epi32(halfFraction(p), halfFraction(p), halfFraction(p1), halfFraction(p1));
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(half), fractionScale);
        const __m128 y = _mm_add_ps(_mm_mul_ps(x0, _mm_sub_ps(one, f)), _mm_mul_ps(x1, f));
        _mm_storeu_ps(output, _mm_mul_ps(y, scale));
    }
    for (; k < length; ++k, p += s, output += 2) {
        const size_t a = 2 * indexOf(p);
        output[0] = lerp1(sample(source, a), sample(source, a + 2), p);
        output[1] = lerp1(sample(source, a + 1), sample(source, a + 3), p);
    }
    *position = p;
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
