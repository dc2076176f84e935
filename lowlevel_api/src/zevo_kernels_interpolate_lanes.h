#pragma once

// Gathers of 16-bit and float source frames into float lanes for the cubic and spline kernels, shared by the SSE3 and
// AVX sources. Everything here has internal linkage, so each source keeps the copy compiled for its own
// instruction set. Loads are unaligned.

#include "zevo_kernels_interpolate_math.h"
#include "zevo_kernels_internal.h"

#include <emmintrin.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace Zevo {
namespace Kernels {
namespace {

// The gathers give the samples as whole numbers (-32768 to 32767); the loops scale the formula's result by
// 2^-15 once. Scaling by a power of two commutes exactly with every operation of the formulas (no value comes
// near the float range's ends), so this equals scaling each sample first, as the scalar reference does.
constexpr float kLanePcm16Scale = 1.0f / 32768.0f;

inline size_t laneFrame(uint64_t position) { return static_cast<uint32_t>(position >> 32); }

// Sign-extended 16-bit samples as floats: the four low ones of v, the four high ones, or the low and high half
// of each 32-bit lane.
inline __m128 lowFour(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)); }
inline __m128 highFour(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)); }
inline __m128 lowHalves(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)); }
inline __m128 highHalves(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(v, 16)); }

// Four or two consecutive samples from p in the low bits (unaligned reads of exactly those samples).
inline __m128i loadFourBits(const int16_t* p)
{
    int64_t bits;
    memcpy(&bits, p, sizeof(bits));
    return _mm_cvtsi64_si128(bits);
}

inline __m128i loadTwoBits(const int16_t* p)
{
    int32_t bits;
    memcpy(&bits, p, sizeof(bits));
    return _mm_cvtsi32_si128(bits);
}

inline __m128 loadFour(const int16_t* p) { return lowFour(loadFourBits(p)); }

inline __m128i loadEight(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Four runs of four samples (one per lane, r0 to r3) transposed into four vectors: the first samples of the
// runs, the second ones, and so on. The transposition runs on the 16-bit samples before they are widened.
inline void transposeRuns(const int16_t* r0, const int16_t* r1, const int16_t* r2, const int16_t* r3, __m128* out)
{
    const __m128i x01 = _mm_unpacklo_epi64(loadFourBits(r0), loadFourBits(r1)); // a0..a3 b0..b3
    const __m128i x23 = _mm_unpacklo_epi64(loadFourBits(r2), loadFourBits(r3)); // c0..c3 d0..d3
    const __m128i lo = _mm_unpacklo_epi16(x01, x23);                             // a0 c0 a1 c1 a2 c2 a3 c3
    const __m128i hi = _mm_unpackhi_epi16(x01, x23);                             // b0 d0 b1 d1 b2 d2 b3 d3
    const __m128i first = _mm_unpacklo_epi16(lo, hi);                            // a0 b0 c0 d0 a1 b1 c1 d1
    const __m128i second = _mm_unpackhi_epi16(lo, hi);                           // a2 b2 c2 d2 a3 b3 c3 d3
    out[0] = lowFour(first);
    out[1] = highFour(first);
    out[2] = lowFour(second);
    out[3] = highFour(second);
}

// The fractions of four positions (their low 32 bits), converted exactly as a scalar uint32 to float
// conversion rounds: both 16-bit halves are exact in float, so their sum is rounded once.
inline __m128 fractions(__m128i x)
{
    const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(x, 16)), _mm_set1_ps(65536.0f));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(x, _mm_set1_epi32(0xFFFF)));
    return _mm_mul_ps(_mm_add_ps(high, low), _mm_set1_ps(1.0f / 4294967296.0f));
}

// The source frames one interpolation reads, one vector per frame offset (earliest first), four lanes each.
template <int N>
struct Window
{
    __m128 v[N];
};

// Frames -1 to 2 around four mono frames.
inline Window<4> gatherCubicMono(const int16_t* source, size_t a, size_t b, size_t c, size_t d)
{
    Window<4> w;
    transposeRuns(source + a - 1, source + b - 1, source + c - 1, source + d - 1, w.v);
    return w;
}

// Frames -1 to 2 of two stereo frames (a and b: sample indices of their left channels); lanes L(a), R(a),
// L(b), R(b).
inline Window<4> gatherCubicStereo(const int16_t* source, size_t a, size_t b)
{
    const __m128i x = loadEight(source + a - 2), y = loadEight(source + b - 2);
    const __m128 xl = lowFour(x), xh = highFour(x), yl = lowFour(y), yh = highFour(y);
    return {{_mm_movelh_ps(xl, yl), _mm_movehl_ps(yl, xl), _mm_movelh_ps(xh, yh), _mm_movehl_ps(yh, xh)}};
}

// Frames -2 to 3 of two stereo frames.
inline Window<6> gatherSplineStereo(const int16_t* source, size_t a, size_t b)
{
    const __m128i x = loadEight(source + a - 4), y = loadEight(source + b - 4);
    const __m128 xl = lowFour(x), xh = highFour(x), yl = lowFour(y), yh = highFour(y);
    const __m128 xr = loadFour(source + a + 4), yr = loadFour(source + b + 4);
    return {{_mm_movelh_ps(xl, yl), _mm_movehl_ps(yl, xl), _mm_movelh_ps(xh, yh), _mm_movehl_ps(yh, xh),
             _mm_movelh_ps(xr, yr), _mm_movehl_ps(yr, xr)}};
}

// The same windows read from float sources, which need no scaling.
inline float resultScale(const int16_t*) { return kLanePcm16Scale; }
inline float resultScale(const float*) { return 1.0f; }

inline __m128 loadFour(const float* p) { return _mm_loadu_ps(p); }

// Two consecutive floats in the low lanes (an unaligned 64-bit read of exactly those two).
inline __m128 loadTwo(const float* p)
{
    double bits;
    memcpy(&bits, p, sizeof(bits));
    return _mm_castpd_ps(_mm_set_sd(bits));
}

inline Window<4> gatherCubicMono(const float* source, size_t a, size_t b, size_t c, size_t d)
{
    __m128 r0 = loadFour(source + a - 1), r1 = loadFour(source + b - 1), r2 = loadFour(source + c - 1),
           r3 = loadFour(source + d - 1);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    return {{r0, r1, r2, r3}};
}

inline Window<6> gatherSplineMono(const float* source, size_t a, size_t b, size_t c, size_t d)
{
    __m128 r0 = loadFour(source + a - 2), r1 = loadFour(source + b - 2), r2 = loadFour(source + c - 2),
           r3 = loadFour(source + d - 2);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    const __m128 ab = _mm_unpacklo_ps(loadTwo(source + a + 2), loadTwo(source + b + 2)); // a2 b2 a3 b3
    const __m128 cd = _mm_unpacklo_ps(loadTwo(source + c + 2), loadTwo(source + d + 2));
    return {{r0, r1, r2, r3, _mm_movelh_ps(ab, cd), _mm_movehl_ps(cd, ab)}};
}

inline Window<4> gatherCubicStereo(const float* source, size_t a, size_t b)
{
    const __m128 xl = loadFour(source + a - 2), xh = loadFour(source + a + 2);
    const __m128 yl = loadFour(source + b - 2), yh = loadFour(source + b + 2);
    return {{_mm_movelh_ps(xl, yl), _mm_movehl_ps(yl, xl), _mm_movelh_ps(xh, yh), _mm_movehl_ps(yh, xh)}};
}

inline Window<6> gatherSplineStereo(const float* source, size_t a, size_t b)
{
    const __m128 xl = loadFour(source + a - 4), xh = loadFour(source + a), xr = loadFour(source + a + 4);
    const __m128 yl = loadFour(source + b - 4), yh = loadFour(source + b), yr = loadFour(source + b + 4);
    return {{_mm_movelh_ps(xl, yl), _mm_movehl_ps(yl, xl), _mm_movelh_ps(xh, yh), _mm_movehl_ps(yh, xh),
             _mm_movelh_ps(xr, yr), _mm_movehl_ps(yr, xr)}};
}

// Frames 0 and 1 of four mono float frames, and of two stereo float frames (lanes L(a), R(a), L(b), R(b)).
inline Window<2> gatherLinearMono(const float* source, size_t a, size_t b, size_t c, size_t d)
{
    const __m128 ab = _mm_unpacklo_ps(loadTwo(source + a), loadTwo(source + b)); // a0 b0 a1 b1
    const __m128 cd = _mm_unpacklo_ps(loadTwo(source + c), loadTwo(source + d));
    return {{_mm_movelh_ps(ab, cd), _mm_movehl_ps(cd, ab)}};
}

inline Window<2> gatherLinearStereo(const float* source, size_t a, size_t b)
{
    const __m128 x = loadFour(source + a), y = loadFour(source + b);
    return {{_mm_movelh_ps(x, y), _mm_movehl_ps(y, x)}};
}

// One block of Wide::kGroups x 4 lanes per pass, then the scalar reference for the frames left over.
// Wide supplies the vector type V the formula runs on, pack (kGroups four-lane vectors into one V) and
// store. Channels is 1 or 2; Points is 2 (linear), 4 (cubic) or 6 (spline).
template <typename Wide, int Channels, int Points, typename Sample>
inline void interpolateLoop(float* output, int length, const Sample* source, uint64_t* position, uint64_t s,
                            void (*tail)(float*, int, const Sample*, uint64_t*, const uint64_t*))
{
    constexpr int G = Wide::kGroups;
    constexpr int FramesPerGroup = 4 / Channels;
    constexpr int Frames = G * FramesPerGroup;
    uint64_t p = *position;
    // The fractions of a pass are the low 32 bits of its positions, formed in 32-bit lanes from the pass's
    // first one: wrapping there is exact, since a carry out of them moves only the frame, which is formed in
    // 64 bits.
    const uint32_t low = static_cast<uint32_t>(s);
    __m128i offsets[G];
    for (int g = 0; g < G; ++g) {
        uint32_t lane[4];
        for (int i = 0; i < 4; ++i)
            lane[i] = static_cast<uint32_t>(g * FramesPerGroup + i / Channels) * low;
        offsets[g] = _mm_setr_epi32(static_cast<int>(lane[0]), static_cast<int>(lane[1]),
            static_cast<int>(lane[2]), static_cast<int>(lane[3]));
    }
    int k = 0;
    for (; k + Frames <= length; k += Frames, output += Frames * Channels) {
        __m128 parts[Points][G];
        __m128 t[G];
        const __m128i base = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(p)));
        for (int g = 0; g < G; ++g) {
            uint64_t q[4];
            for (int i = 0; i < FramesPerGroup; ++i, p += s)
                q[i] = p;
            t[g] = fractions(_mm_add_epi32(base, offsets[g]));
            Window<Points> w;
            if constexpr (Channels == 1) {
                if constexpr (Points == 2)
                    w = gatherLinearMono(source, laneFrame(q[0]), laneFrame(q[1]), laneFrame(q[2]), laneFrame(q[3]));
                else if constexpr (Points == 4)
                    w = gatherCubicMono(source, laneFrame(q[0]), laneFrame(q[1]), laneFrame(q[2]), laneFrame(q[3]));
                else
                    w = gatherSplineMono(source, laneFrame(q[0]), laneFrame(q[1]), laneFrame(q[2]), laneFrame(q[3]));
            } else {
                if constexpr (Points == 2)
                    w = gatherLinearStereo(source, 2 * laneFrame(q[0]), 2 * laneFrame(q[1]));
                else if constexpr (Points == 4)
                    w = gatherCubicStereo(source, 2 * laneFrame(q[0]), 2 * laneFrame(q[1]));
                else
                    w = gatherSplineStereo(source, 2 * laneFrame(q[0]), 2 * laneFrame(q[1]));
            }
            for (int j = 0; j < Points; ++j)
                parts[j][g] = w.v[j];
        }
        typename Wide::V v[Points];
        for (int j = 0; j < Points; ++j)
            v[j] = Wide::pack(parts[j]);
        const typename Wide::V tv = Wide::pack(t);
        if constexpr (Points == 2)
            Wide::store(output, linearOf(v[0], v[1], tv) * resultScale(source));
        else if constexpr (Points == 4)
            Wide::store(output, cubicOf(v[0], v[1], v[2], v[3], tv) * resultScale(source));
        else
            Wide::store(output, splineOf(v[0], v[1], v[2], v[3], v[4], v[5], tv) * resultScale(source));
    }
    const uint64_t step = s;
    tail(output, length - k, source, &p, &step);
    *position = p;
}

// The spline of 16-bit mono sources, Wide::kGroups x 4 frames per pass, then the scalar reference for the
// frames left over. Each lane's six samples are read as three 32-bit pairs (frames -2 and -1, 0 and 1, 2 and
// 3), which transpose in few shuffles and widen to 32 bits without one (the low sample by a multiply-add with
// (1, 0), the high one by a shift); Wide::packInts joins the groups' lanes and converts them to float once
// per vector.
template <typename Wide>
inline void splinePcm16MonoLoop(float* output, int length, const int16_t* source, uint64_t* position,
    uint64_t s, void (*tail)(float*, int, const int16_t*, uint64_t*, const uint64_t*))
{
    constexpr int G = Wide::kGroups;
    constexpr int Frames = G * 4;
    uint64_t p = *position;
    // The fractions' low 32 bits, formed in 32-bit lanes as in interpolateLoop.
    const uint32_t low = static_cast<uint32_t>(s);
    __m128i offsets[G];
    for (int g = 0; g < G; ++g)
        offsets[g] = _mm_setr_epi32(static_cast<int>(static_cast<uint32_t>(4 * g) * low),
            static_cast<int>(static_cast<uint32_t>(4 * g + 1) * low),
            static_cast<int>(static_cast<uint32_t>(4 * g + 2) * low),
            static_cast<int>(static_cast<uint32_t>(4 * g + 3) * low));
    const __m128i lowSample = _mm_set1_epi32(1);
    const __m128i lowBits = _mm_set1_epi32(0xFFFF);
    int k = 0;
    for (; k + Frames <= length; k += Frames, output += Frames) {
        __m128i lanes[6][G];
        __m128i high[G], rest[G];
        const __m128i base = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(p)));
        for (int g = 0; g < G; ++g, p += 4 * s) {
            const __m128i x = _mm_add_epi32(base, offsets[g]);
            high[g] = _mm_srli_epi32(x, 16);
            rest[g] = _mm_and_si128(x, lowBits);
            const size_t a = laneFrame(p), b = laneFrame(p + s), c = laneFrame(p + 2 * s),
                         d = laneFrame(p + 3 * s);
            const __m128i ab = _mm_unpacklo_epi32(loadFourBits(source + a - 2), loadFourBits(source + b - 2));
            const __m128i cd = _mm_unpacklo_epi32(loadFourBits(source + c - 2), loadFourBits(source + d - 2));
            const __m128i pairs[3] = { _mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd),
                _mm_unpacklo_epi64(
                    _mm_unpacklo_epi32(loadTwoBits(source + a + 2), loadTwoBits(source + b + 2)),
                    _mm_unpacklo_epi32(loadTwoBits(source + c + 2), loadTwoBits(source + d + 2))) };
            for (int j = 0; j < 3; ++j) {
                lanes[2 * j][g] = _mm_madd_epi16(pairs[j], lowSample);
                lanes[2 * j + 1][g] = _mm_srai_epi32(pairs[j], 16);
            }
        }
        typename Wide::V v[6];
        for (int j = 0; j < 6; ++j)
            v[j] = Wide::packInts(lanes[j]);
        // As fractions(): both halves are exact in float, so their sum is rounded once.
        const typename Wide::V t
            = (Wide::packInts(high) * 65536.0f + Wide::packInts(rest)) * (1.0f / 4294967296.0f);
        Wide::store(output, splineOf(v[0], v[1], v[2], v[3], v[4], v[5], t) * kLanePcm16Scale);
    }
    const uint64_t step = s;
    tail(output, length - k, source, &p, &step);
    *position = p;
}

} // namespace
} // namespace Kernels
} // namespace Zevo
