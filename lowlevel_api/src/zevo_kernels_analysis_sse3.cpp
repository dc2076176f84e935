// SSE3 level-metering and FFT kernels (entries 27 and 33 to 36). The AVX table uses them too: the transform's
// butterflies pair two complex values per register, which eight lanes would not widen without reordering.

#include "zevo_kernels_internal.h"

#include <float.h>
#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

// Clears just the sign bit, so -0.5 becomes 0.5 and a NaN stays a NaN for raisePeak to drop.
inline __m128 absolute(__m128 v) noexcept { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// Lane peaks start at the most negative float; a NaN sample leaves a lane's peak as it was.
inline __m128 raisePeak(__m128 peak, __m128 v) noexcept { return _mm_max_ps(absolute(v), peak); }

inline void storeLanes(__m128 v, float out[4]) noexcept { _mm_storeu_ps(out, v); }

// A block too short for one vector step, or a lane that saw nothing but NaN, arrives here as
// -FLT_MAX and cannot raise a stored peak of zero or more.
inline void keepPeak(float* stored, float blockPeak) noexcept
{
    if (*stored < blockPeak)
        *stored = blockPeak;
}

// Lanes hold one channel each, `width` (4 or 8) channels per frame, in 1, 2 or 3 registers per step.
void measureMono(const float* buffer, int length, float* peaks, float* sums) noexcept
{
    // Each lane accumulates every fourth sample, and the lanes are folded together after the loop.
    // The additions run in another order than in the scalar loop, so the sums can differ in their
    // last bits.
    __m128 peak = _mm_set1_ps(-FLT_MAX), sum = _mm_setzero_ps();
    int k = 0;
    for (; k + 4 <= length; k += 4) {
        const __m128 v = _mm_loadu_ps(buffer + k);
        peak = raisePeak(peak, v);
        sum = _mm_add_ps(sum, _mm_mul_ps(v, v));
    }
    float p[4], s[4];
    storeLanes(peak, p);
    storeLanes(sum, s);
    const float blockPeak0 = p[0] > p[1] ? p[0] : p[1];
    const float blockPeak1 = p[2] > p[3] ? p[2] : p[3];
    keepPeak(peaks, blockPeak0 > blockPeak1 ? blockPeak0 : blockPeak1);
    sums[0] += (s[0] + s[1]) + (s[2] + s[3]);
    // The tail continues from k on top of the totals just folded in: with length 10 the loop
    // covers samples 0 to 7 and this call 8 and 9.
    measureLevelsFrames(buffer, k, length, 1, peaks, sums);
}

void measureStereo(const float* buffer, int length, float* peaks, float* sums) noexcept
{
    // Interleaved frames put the channels in lanes as 0 1 0 1, so lanes c and c + 2 both belong to
    // channel c, in the peak register and in both sums.
    __m128 peak = _mm_set1_ps(-FLT_MAX), sumA = _mm_setzero_ps(), sumB = _mm_setzero_ps();
    int k = 0;
    for (; k + 4 <= length; k += 4) {
        const __m128 a = _mm_loadu_ps(buffer + 2 * k);
        const __m128 b = _mm_loadu_ps(buffer + 2 * k + 4);
        peak = raisePeak(raisePeak(peak, a), b);
        sumA = _mm_add_ps(sumA, _mm_mul_ps(a, a));
        sumB = _mm_add_ps(sumB, _mm_mul_ps(b, b));
    }
    float p[4], sa[4], sb[4];
    storeLanes(peak, p);
    storeLanes(sumA, sa);
    storeLanes(sumB, sb);
    for (int c = 0; c < 2; c++) {
        keepPeak(peaks + c, p[c] > p[c + 2] ? p[c] : p[c + 2]);
        sums[c] += (sa[c] + sa[c + 2]) + (sb[c] + sb[c + 2]);
    }
    measureLevelsFrames(buffer, k, length, 2, peaks, sums);
}

void measureSix(const float* buffer, int length, float* peaks, float* sums) noexcept
{
    // Two frames are three registers: (0 1 2 3) (4 5 0 1) (2 3 4 5).
    __m128 p0 = _mm_set1_ps(-FLT_MAX), p1 = p0, p2 = p0;
    __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0;
    int k = 0;
    // Two frames are twelve samples, the smallest group that fills whole registers; an odd length
    // leaves one frame for the call at the end.
    for (; k + 2 <= length; k += 2) {
        const float* f = buffer + 6 * k;
        const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
        p0 = raisePeak(p0, a);
        p1 = raisePeak(p1, b);
        p2 = raisePeak(p2, c);
        s0 = _mm_add_ps(s0, _mm_mul_ps(a, a));
        s1 = _mm_add_ps(s1, _mm_mul_ps(b, b));
        s2 = _mm_add_ps(s2, _mm_mul_ps(c, c));
    }
    float pa[4], pb[4], pc[4], sa[4], sb[4], sc[4];
    storeLanes(p0, pa);
    storeLanes(p1, pb);
    storeLanes(p2, pc);
    storeLanes(s0, sa);
    storeLanes(s1, sb);
    storeLanes(s2, sc);
    // Pairs the two lanes of each channel according to the register layout above: channel 0 sits
    // in lane 0 of the first register and lane 2 of the second, channel 4 in lane 0 of the second
    // and lane 2 of the third.
    const float peak[6][2] = { { pa[0], pb[2] }, { pa[1], pb[3] }, { pa[2], pc[0] },
                               { pa[3], pc[1] }, { pb[0], pc[2] }, { pb[1], pc[3] } };
    const float sum[6][2] = { { sa[0], sb[2] }, { sa[1], sb[3] }, { sa[2], sc[0] },
                              { sa[3], sc[1] }, { sb[0], sc[2] }, { sb[1], sc[3] } };
    for (int ch = 0; ch < 6; ch++) {
        keepPeak(peaks + ch, peak[ch][0] > peak[ch][1] ? peak[ch][0] : peak[ch][1]);
        sums[ch] += sum[ch][0] + sum[ch][1];
    }
    measureLevelsFrames(buffer, k, length, 6, peaks, sums);
}

void measureEight(const float* buffer, int length, float* peaks, float* sums) noexcept
{
    __m128 pLow = _mm_set1_ps(-FLT_MAX), pHigh = pLow, sLow = _mm_setzero_ps(), sHigh = sLow;
    // One frame fills exactly two registers, so every length comes out even and no scalar tail is
    // needed.
    for (int k = 0; k < length; k++) {
        const __m128 low = _mm_loadu_ps(buffer + 8 * k), high = _mm_loadu_ps(buffer + 8 * k + 4);
        pLow = raisePeak(pLow, low);
        pHigh = raisePeak(pHigh, high);
        sLow = _mm_add_ps(sLow, _mm_mul_ps(low, low));
        sHigh = _mm_add_ps(sHigh, _mm_mul_ps(high, high));
    }
    float p[8], s[8];
    storeLanes(pLow, p);
    storeLanes(pHigh, p + 4);
    storeLanes(sLow, s);
    storeLanes(sHigh, s + 4);
    for (int c = 0; c < 8; c++) {
        keepPeak(peaks + c, p[c]);
        sums[c] += s[c];
    }
}

// Two complex values times two twiddles: (c + i s) each, or (c - i s) when `conjugate`.
inline __m128 twiddle(__m128 z, __m128 cs, bool conjugate) noexcept
{
    // The duplicates give (c0 c0 c1 c1) and (s0 s0 s1 s1). With re and im swapped in the second
    // product, addsub yields re * c - im * s in the even lanes and im * c + re * s in the odd
    // ones: 1 + 2i with c = 0, s = 1 gives -2 + i.
    const __m128 c = _mm_moveldup_ps(cs);
    __m128 s = _mm_movehdup_ps(cs);
    if (conjugate)
        s = _mm_xor_ps(s, _mm_set1_ps(-0.0f));
    const __m128 swapped = _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_addsub_ps(_mm_mul_ps(z, c), _mm_mul_ps(swapped, s));
}

// Works in place on n complex values, n a power of two, with the input already in conjugate-pair
// order. Neither direction scales its result.
template <bool Inverse> void complexTransform(float* data, const float* twiddles, int n) noexcept
{
    if (n <= 1)
        return;
    // The only twiddle here is 1, so both directions share this sum and difference. Just the low
    // two lanes of each result are stored.
    if (n == 2) {
        const __m128 v = _mm_loadu_ps(data);
        const __m128 other = _mm_movehl_ps(v, v);
        _mm_storel_pi((__m64*)data, _mm_add_ps(v, other));
        _mm_storel_pi((__m64*)(data + 2), _mm_sub_ps(v, other));
        return;
    }
    const int half = n / 2;
    const int quarter = n / 4;
    // For n = 16 this level uses 4 pairs, the half size starts at float 8 and the quarter size at
    // float 12. Both quarter transforms read the same twiddles.
    const float* halfTwiddles = twiddles + 2 * quarter;
    const float* quarterTwiddles = halfTwiddles + 2 * (n / 8);
    // All three parts must be finished before the butterflies below, which overwrite them with the
    // combined result.
    complexTransform<Inverse>(data, halfTwiddles, half);
    complexTransform<Inverse>(data + 2 * half, quarterTwiddles, quarter);
    complexTransform<Inverse>(data + 2 * (half + quarter), quarterTwiddles, quarter);

    // i * delta: (-im, re) per value; the inverse takes -i * delta.
    const __m128 rotate = Inverse ? _mm_setr_ps(1.0f, -1.0f, 1.0f, -1.0f) : _mm_setr_ps(-1.0f, 1.0f, -1.0f, 1.0f);
    // For a power of two, quarter is odd only at n = 4, where this loop does not run and
    // combineSplitRadix handles k = 0 alone.
    int k = 0;
    for (; k + 2 <= quarter; k += 2) {
        float* u0 = data + 2 * k;
        float* u1 = data + 2 * (k + quarter);
        float* z = data + 2 * (k + half);
        float* zc = data + 2 * (k + half + quarter);
        const __m128 cs = _mm_loadu_ps(twiddles + 2 * k);
        // Forward, the first quarter takes c + i s and the second its conjugate; the inverse swaps
        // the two, which equals negating s in the scalar version.
        const __m128 a = twiddle(_mm_loadu_ps(z), cs, Inverse);
        const __m128 b = twiddle(_mm_loadu_ps(zc), cs, !Inverse);
        const __m128 sum = _mm_add_ps(a, b);
        const __m128 delta = _mm_sub_ps(a, b);
        // Swaps re and im, then fixes the signs: forward, a delta of 1 + 2i becomes (2, 1) and
        // then -2 + i, which is i * delta.
        const __m128 rotated = _mm_mul_ps(_mm_shuffle_ps(delta, delta, _MM_SHUFFLE(2, 3, 0, 1)), rotate);
        // The last two operands are loaded before the first store, because the four results go
        // back to the places the operands came from.
        const __m128 first = _mm_loadu_ps(u0), second = _mm_loadu_ps(u1);
        _mm_storeu_ps(u0, _mm_add_ps(first, sum));
        _mm_storeu_ps(z, _mm_sub_ps(first, sum));
        _mm_storeu_ps(u1, _mm_add_ps(second, rotated));
        _mm_storeu_ps(zc, _mm_sub_ps(second, rotated));
    }
    if (k < quarter)
        combineSplitRadix(data, twiddles, n, Inverse ? -1.0f : 1.0f, k);
}

} // namespace

// Adds to what peaks and sums already hold, so a caller can meter several blocks in a row and must
// clear both arrays to start afresh. An early return leaves them untouched.
void measureLevels(const float* buffer, int length, int channels, float* peaks, float* sums) noexcept
{
    if (!buffer || length <= 0 || channels <= 0)
        return;
    switch (channels) {
    case 1: measureMono(buffer, length, peaks, sums); break;
    case 2: measureStereo(buffer, length, peaks, sums); break;
    case 6: measureSix(buffer, length, peaks, sums); break;
    case 8: measureEight(buffer, length, peaks, sums); break;
    default: measureLevelsFrames(buffer, 0, length, channels, peaks, sums); break;
    }
}

// n counts complex values, so data holds 2 * n floats. The last parameter is ignored.
void fftComplexForward(float* data, const float* twiddles, int n, int) noexcept
{
    complexTransform<false>(data, twiddles, n);
}

void fftComplexInverse(float* data, const float* twiddles, int n, int) noexcept
{
    complexTransform<true>(data, twiddles, n);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
