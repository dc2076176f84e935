// Matrix mixing kernels of the SSE3 table (also used by the AVX table where it has none of its own).
// Four frames per step, the remainder one frame at a time. Compiled with -msse3.

#include "zevo_kernels_internal.h"

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

// Row stride of the gain matrix in floats: the gain from input i to output o sits at m[o * kRow +
// i] whatever the channel counts, so the second output takes input 0 at m[32].
constexpr int kRow = 32;

// Replace is a template argument, so the choice is settled at compile time and costs no test
// inside the loops. With Replace the old contents of y are not read; without it the four values
// are added to them. The address needs no alignment.
template <bool Replace>
inline void put4(float* y, __m128 v)
{
    if (Replace)
        _mm_storeu_ps(y, v);
    else
        _mm_storeu_ps(y, _mm_add_ps(_mm_loadu_ps(y), v));
}

// One-sample counterpart of put4 for the frames after the last full vector, so both parts of a
// block treat the old output alike.
template <bool Replace>
inline void put1(float* y, float v)
{
    if (Replace)
        *y = v;
    else
        *y += v;
}

template <bool Replace>
void mono(const float* input, float* output, unsigned int length, const float* m)
{
    const float g = m[0];
    const __m128 gv = _mm_set1_ps(g);
    unsigned int k = 0;
    // Here k indexes both buffers, since one frame is one float on each side. A length of 7 gives
    // one vector pass, then three single samples.
    for (; k + 4 <= length; k += 4)
        put4<Replace>(output + k, _mm_mul_ps(gv, _mm_loadu_ps(input + k)));
    for (; k < length; ++k)
        put1<Replace>(output + k, g * input[k]);
}

template <bool Replace>
void monoToStereo(const float* input, float* output, unsigned int length, const float* m)
{
    const float g0 = m[0], g1 = m[kRow];
    // Two stereo frames fit one vector, so the gain pair appears twice.
    const __m128 g = _mm_setr_ps(g0, g1, g0, g1);
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 4, output += 8) {
        const __m128 x = _mm_loadu_ps(input);
        // For x = (a b c d) the low unpack gives (a a b b) and the high one (c c d d); multiplied
        // by the repeated gain pair, each becomes two finished left/right frames.
        put4<Replace>(output, _mm_mul_ps(g, _mm_unpacklo_ps(x, x)));
        put4<Replace>(output + 4, _mm_mul_ps(g, _mm_unpackhi_ps(x, x)));
    }
    for (; k < length; ++k, ++input, output += 2) {
        put1<Replace>(output, g0 * input[0]);
        put1<Replace>(output + 1, g1 * input[0]);
    }
}

template <bool Replace>
void stereoDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    // Just the two diagonal gains are read; m[1] and m[kRow] are ignored, so a matrix with cross
    // gains would lose them here.
    const float g0 = m[0], g1 = m[kRow + 1];
    const __m128 g = _mm_setr_ps(g0, g1, g0, g1);
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 8, output += 8) {
        put4<Replace>(output, _mm_mul_ps(g, _mm_loadu_ps(input)));
        put4<Replace>(output + 4, _mm_mul_ps(g, _mm_loadu_ps(input + 4)));
    }
    for (; k < length; ++k, input += 2, output += 2) {
        put1<Replace>(output, g0 * input[0]);
        put1<Replace>(output + 1, g1 * input[1]);
    }
}

// Four six-channel frames are six vectors whose gains repeat with a period of three vectors:
// (g0 g1 g2 g3) (g4 g5 g0 g1) (g2 g3 g4 g5).
template <bool Replace>
void monoToSix(const float* input, float* output, unsigned int length, const float* m)
{
    float g[6];
    for (int o = 0; o < 6; ++o)
        g[o] = m[o * kRow];
    const __m128 ga = _mm_setr_ps(g[0], g[1], g[2], g[3]);
    const __m128 gb = _mm_setr_ps(g[4], g[5], g[0], g[1]);
    const __m128 gc = _mm_setr_ps(g[2], g[3], g[4], g[5]);
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 4, output += 24) {
        const __m128 x = _mm_loadu_ps(input);
        const __m128 x0 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 0, 0, 0));
        // The middle vector of each twelve floats straddles two frames: channels 4 and 5 of one,
        // then 0 and 1 of the next. It therefore needs the first sample in its low half and the
        // second in its high half, matching gb. _MM_SHUFFLE names the lanes from highest to
        // lowest.
        const __m128 x01 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 0, 0));
        const __m128 x1 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 x2 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 2, 2, 2));
        const __m128 x23 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 2, 2));
        const __m128 x3 = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3));
        put4<Replace>(output, _mm_mul_ps(ga, x0));
        put4<Replace>(output + 4, _mm_mul_ps(gb, x01));
        put4<Replace>(output + 8, _mm_mul_ps(gc, x1));
        // Frames 2 and 3 start again at a vector boundary, float 12, so the gain cycle restarts
        // with ga.
        put4<Replace>(output + 12, _mm_mul_ps(ga, x2));
        put4<Replace>(output + 16, _mm_mul_ps(gb, x23));
        put4<Replace>(output + 20, _mm_mul_ps(gc, x3));
    }
    for (; k < length; ++k, ++input, output += 6) {
        for (int o = 0; o < 6; ++o)
            put1<Replace>(output + o, g[o] * input[0]);
    }
}

template <bool Replace>
void sixDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    float g[6];
    // Diagonal elements lie kRow + 1 apart: 0, 33, 66 and so on up to 165.
    for (int c = 0; c < 6; ++c)
        g[c] = m[c * kRow + c];
    const __m128 ga = _mm_setr_ps(g[0], g[1], g[2], g[3]);
    const __m128 gb = _mm_setr_ps(g[4], g[5], g[0], g[1]);
    const __m128 gc = _mm_setr_ps(g[2], g[3], g[4], g[5]);
    unsigned int k = 0;
    // Input and output have the same layout, so no shuffle is needed, just the gain vector of the
    // right phase. Frame 1 starts at float 6, the third lane of the second vector, which is where
    // gb holds g[0].
    for (; k + 4 <= length; k += 4, input += 24, output += 24) {
        put4<Replace>(output, _mm_mul_ps(ga, _mm_loadu_ps(input)));
        put4<Replace>(output + 4, _mm_mul_ps(gb, _mm_loadu_ps(input + 4)));
        put4<Replace>(output + 8, _mm_mul_ps(gc, _mm_loadu_ps(input + 8)));
        put4<Replace>(output + 12, _mm_mul_ps(ga, _mm_loadu_ps(input + 12)));
        put4<Replace>(output + 16, _mm_mul_ps(gb, _mm_loadu_ps(input + 16)));
        put4<Replace>(output + 20, _mm_mul_ps(gc, _mm_loadu_ps(input + 20)));
    }
    for (; k < length; ++k, input += 6, output += 6) {
        for (int c = 0; c < 6; ++c)
            put1<Replace>(output + c, g[c] * input[c]);
    }
}

template <bool Replace>
void monoToEight(const float* input, float* output, unsigned int length, const float* m)
{
    const __m128 lo = _mm_setr_ps(m[0], m[kRow], m[2 * kRow], m[3 * kRow]);
    const __m128 hi = _mm_setr_ps(m[4 * kRow], m[5 * kRow], m[6 * kRow], m[7 * kRow]);
    // An eight-channel frame is exactly two vectors, so one frame per pass leaves no remainder to
    // handle. The input is indexed by k while the output pointer moves on.
    for (unsigned int k = 0; k < length; ++k, output += 8) {
        const __m128 x = _mm_set1_ps(input[k]);
        put4<Replace>(output, _mm_mul_ps(lo, x));
        put4<Replace>(output + 4, _mm_mul_ps(hi, x));
    }
}

template <bool Replace>
void eightDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    const __m128 lo = _mm_setr_ps(m[0], m[kRow + 1], m[2 * kRow + 2], m[3 * kRow + 3]);
    const __m128 hi = _mm_setr_ps(m[4 * kRow + 4], m[5 * kRow + 5], m[6 * kRow + 6], m[7 * kRow + 7]);
    // Each frame fills two vectors on both sides, so every length is covered without a scalar
    // tail.
    for (unsigned int k = 0; k < length; ++k, input += 8, output += 8) {
        put4<Replace>(output, _mm_mul_ps(lo, _mm_loadu_ps(input)));
        put4<Replace>(output + 4, _mm_mul_ps(hi, _mm_loadu_ps(input + 4)));
    }
}

// 5.1 into stereo, four frames per step: the six rows of four frames are transposed into one vector per input
// channel, then each output sums its channels in order from zero, as the shared kernel does.
template <bool Replace>
void sixToStereo(const float* input, float* output, unsigned int length, const float* m)
{
    __m128 gl[6], gr[6];
    // Row 0 feeds the left output and row 1 the right; each gain is spread over four lanes because
    // x[i] below holds one channel of four different frames.
    for (int i = 0; i < 6; ++i) {
        gl[i] = _mm_set1_ps(m[i]);
        gr[i] = _mm_set1_ps(m[kRow + i]);
    }
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 24, output += 8) {
        const __m128 r0 = _mm_loadu_ps(input), r1 = _mm_loadu_ps(input + 4), r2 = _mm_loadu_ps(input + 8);
        const __m128 r3 = _mm_loadu_ps(input + 12), r4 = _mm_loadu_ps(input + 16), r5 = _mm_loadu_ps(input + 20);
        // r0 starts frame 0 and r3 starts frame 2, so pairing vectors three apart lines up equal
        // channels: t0 = (frame 0 ch 0, frame 2 ch 0, frame 0 ch 1, frame 2 ch 1), and t3 holds
        // the same channels of frames 1 and 3.
        const __m128 t0 = _mm_unpacklo_ps(r0, r3), t1 = _mm_unpackhi_ps(r0, r3), t2 = _mm_unpacklo_ps(r1, r4);
        const __m128 t3 = _mm_unpackhi_ps(r1, r4), t4 = _mm_unpacklo_ps(r2, r5), t5 = _mm_unpackhi_ps(r2, r5);
        // Interleaving t0 with t3 puts the frames in order 0 1 2 3: x[0] is channel 0 and x[1]
        // channel 1. The other two pairs give channels 2 to 5 in the same way.
        const __m128 x[6] = {_mm_unpacklo_ps(t0, t3), _mm_unpackhi_ps(t0, t3), _mm_unpacklo_ps(t1, t4),
                             _mm_unpackhi_ps(t1, t4), _mm_unpacklo_ps(t2, t5), _mm_unpackhi_ps(t2, t5)};
        __m128 left = _mm_setzero_ps(), right = _mm_setzero_ps();
        // Float addition rounds at each step, so another summing order could make these frames
        // differ in the last bits from those the shared kernel finishes.
        for (int i = 0; i < 6; ++i) {
            left = _mm_add_ps(left, _mm_mul_ps(gl[i], x[i]));
            right = _mm_add_ps(right, _mm_mul_ps(gr[i], x[i]));
        }
        // Back to interleaved frames: (l0 r0 l1 r1), then (l2 r2 l3 r3).
        put4<Replace>(output, _mm_unpacklo_ps(left, right));
        put4<Replace>(output + 4, _mm_unpackhi_ps(left, right));
    }
    // Both pointers have already moved past the finished frames, so just the count is reduced: a
    // length of 10 leaves 2. The call must name the shared kernel; SSE3::mixMatrix would send a 6
    // to 2 remainder straight back here without end.
    if (k < length)
        Shared::mixMatrix(input, output, length - k, m, 6, 2, Replace ? 1 : 0);
}

} // namespace

// Turns the run-time replace flag into a template instance once per call. The channel counts are
// not looked at: the shape is fixed by the kernel chosen.
void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mono<true>(input, output, length, matrix);
    else
        mono<false>(input, output, length, matrix);
}

// Only six channels into two has a vector path. Other shapes go to the shared kernel, which
// returns without touching the output when a channel count is zero or negative.
void mixMatrix(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (inChannels == 6 && outChannels == 2) {
        if (replace)
            sixToStereo<true>(input, output, length, matrix);
        else
            sixToStereo<false>(input, output, length, matrix);
        return;
    }
    Shared::mixMatrix(input, output, length, matrix, inChannels, outChannels, replace);
}

void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        monoToStereo<true>(input, output, length, matrix);
    else
        monoToStereo<false>(input, output, length, matrix);
}

// Suits matrices whose cross gains are negligible, as they are dropped; Shared::mix2To2 applies
// all four.
void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        stereoDiagonal<true>(input, output, length, matrix);
    else
        stereoDiagonal<false>(input, output, length, matrix);
}

void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        monoToSix<true>(input, output, length, matrix);
    else
        monoToSix<false>(input, output, length, matrix);
}

// Uses the six diagonal gains alone; with replace, an output whose diagonal gain is zero is
// overwritten with silence for finite input rather than kept.
void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        sixDiagonal<true>(input, output, length, matrix);
    else
        sixDiagonal<false>(input, output, length, matrix);
}

void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        monoToEight<true>(input, output, length, matrix);
    else
        monoToEight<false>(input, output, length, matrix);
}

// Off-diagonal gains have no effect here; a matrix that needs them belongs to Shared::mix8To8.
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        eightDiagonal<true>(input, output, length, matrix);
    else
        eightDiagonal<false>(input, output, length, matrix);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
