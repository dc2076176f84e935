// Polyphase synthesis: each step matrixes 32 subband samples with a 32-point DCT (Lee's recursive form) into
// the two symmetric halves of the standard's 64-value vector, keeps the last 16 of them per channel, and
// windows them with the 512 coefficients.
#include "zevo_mpeg_decoder.h"
#include "zevo_mpeg_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zevo {

namespace {

#if defined(__SSE2__)
// The 32-point DCT of Lee's recursive form, four lanes at a time: every output gets the additions and
// multiplications of the scalar recursion in the same order. Each level halves the transforms' size: butterflies
// a[k] = u[k] + u[N - 1 - k], b[k] = (u[k] - u[N - 1 - k]) c[k] on the way down, and on the way up
// out[2m] = A[m], out[2m + 1] = B[m] + B[m + 1] (the last B alone) from the halves' transforms A and B.

inline __m128 reversed(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Interleaves the halves' transforms A and B (n vectors each) into out (2n vectors).
inline void recombine(const __m128* A, const __m128* B, int n, __m128* out)
{
    for (int j = 0; j < n; ++j) {
        // (B[4j + 1], B[4j + 2], B[4j + 3], B[4j + 4] or 0)
        const __m128 next = _mm_move_ss(B[j], j + 1 < n ? B[j + 1] : _mm_setzero_ps());
        const __m128 sum = _mm_add_ps(B[j], _mm_shuffle_ps(next, next, _MM_SHUFFLE(0, 3, 2, 1)));
        out[2 * j] = _mm_unpacklo_ps(A[j], sum);
        out[2 * j + 1] = _mm_unpackhi_ps(A[j], sum);
    }
}

void dct32(const MpegTables& t, const float* in, float* out)
{
    __m128 u[8];
    for (int j = 0; j < 8; ++j)
        u[j] = _mm_loadu_ps(in + 4 * j);
    // Down: one transform of 32, two of 16 (a32, b32), four of 8 (d8), eight of 4 (d4).
    __m128 d16[2][4];
    for (int j = 0; j < 4; ++j) {
        const __m128 lo = u[j], hi = reversed(u[7 - j]);
        d16[0][j] = _mm_add_ps(lo, hi);
        d16[1][j] = _mm_mul_ps(_mm_sub_ps(lo, hi), _mm_loadu_ps(t.cos64 + 4 * j));
    }
    __m128 d8[4][2];
    for (int g = 0; g < 2; ++g)
        for (int j = 0; j < 2; ++j) {
            const __m128 lo = d16[g][j], hi = reversed(d16[g][3 - j]);
            d8[2 * g][j] = _mm_add_ps(lo, hi);
            d8[2 * g + 1][j] = _mm_mul_ps(_mm_sub_ps(lo, hi), _mm_loadu_ps(t.cos32 + 4 * j));
        }
    const __m128 c16 = _mm_loadu_ps(t.cos16);
    __m128 d4[8];
    for (int g = 0; g < 4; ++g) {
        const __m128 lo = d8[g][0], hi = reversed(d8[g][1]);
        d4[2 * g] = _mm_add_ps(lo, hi);
        d4[2 * g + 1] = _mm_mul_ps(_mm_sub_ps(lo, hi), c16);
    }
    // Transforms of 4 in pairs (P = d4[2i], Q = d4[2i + 1], the halves of transform of 8 number i), through
    // their transforms of 2, up to the transforms of 8.
    const __m128 c8 = _mm_setr_ps(t.cos8[0], t.cos8[1], t.cos8[0], t.cos8[1]);
    const __m128 c4 = _mm_set1_ps(t.cos4[0]);
    __m128 out8[4][2];
    for (int i = 0; i < 4; ++i) {
        const __m128 P = d4[2 * i], Q = d4[2 * i + 1];
        const __m128 lo4 = _mm_shuffle_ps(P, Q, _MM_SHUFFLE(1, 0, 1, 0)); // P0 P1 Q0 Q1
        const __m128 hi4 = _mm_shuffle_ps(P, Q, _MM_SHUFFLE(2, 3, 2, 3)); // P3 P2 Q3 Q2
        const __m128 a4 = _mm_add_ps(lo4, hi4); // aP0 aP1 aQ0 aQ1
        const __m128 b4 = _mm_mul_ps(_mm_sub_ps(lo4, hi4), c8); // bP0 bP1 bQ0 bQ1
        const __m128 lo2 = _mm_shuffle_ps(a4, b4, _MM_SHUFFLE(2, 0, 2, 0)); // aP0 aQ0 bP0 bQ0
        const __m128 hi2 = _mm_shuffle_ps(a4, b4, _MM_SHUFFLE(3, 1, 3, 1)); // aP1 aQ1 bP1 bQ1
        const __m128 s2 = _mm_add_ps(lo2, hi2); // the transforms of 2: first outputs
        const __m128 t2 = _mm_mul_ps(_mm_sub_ps(lo2, hi2), c4); // second outputs
        // Transform of 4 of X: (A of aX, A of bX + B of bX, B of aX, B of bX).
        const __m128 sum = _mm_add_ps(s2, t2);
        const __m128 first = _mm_unpacklo_ps(s2, t2);
        const __m128 second = _mm_unpackhi_ps(sum, t2);
        const __m128 out4[2] = { _mm_unpacklo_ps(first, second), _mm_unpackhi_ps(first, second) };
        recombine(&out4[0], &out4[1], 1, out8[i]);
    }
    __m128 out16[2][4];
    for (int g = 0; g < 2; ++g)
        recombine(out8[2 * g], out8[2 * g + 1], 2, out16[g]);
    __m128 x[8];
    recombine(out16[0], out16[1], 4, x);
    for (int j = 0; j < 8; ++j)
        _mm_storeu_ps(out + 4 * j, x[j]);
}
#else
template <int N> struct Dct
{
    static inline void run(const float* in, float* out, const float* const* cosTables)
    {
        float a[N / 2], b[N / 2], A[N / 2], B[N / 2];
        for (int k = 0; k < N / 2; ++k) {
            a[k] = in[k] + in[N - 1 - k];
            b[k] = (in[k] - in[N - 1 - k]) * cosTables[0][k];
        }
        Dct<N / 2>::run(a, A, cosTables + 1);
        Dct<N / 2>::run(b, B, cosTables + 1);
        for (int m = 0; m < N / 2 - 1; ++m) {
            out[2 * m] = A[m];
            out[2 * m + 1] = B[m] + B[m + 1];
        }
        out[N - 2] = A[N / 2 - 1];
        out[N - 1] = B[N / 2 - 1];
    }
};
template <> struct Dct<1>
{
    static inline void run(const float* in, float* out, const float* const*) { out[0] = in[0]; }
};

void dct32(const MpegTables& t, const float* in, float* out)
{
    const float* cosTables[5] = { t.cos64, t.cos32, t.cos16, t.cos8, t.cos4 };
    Dct<32>::run(in, out, cosTables);
}
#endif

#if defined(__SSE2__)
// The 32 windowed sums of one channel, as the scalar form adds them (per output, over the eight pairs in order),
// converted to PCM16: scaled, saturated by clamping and truncated toward zero.
inline void windowToPcm(const MpegTables& t, const float (*synth)[64], int offset, short* pcm)
{
    __m128 sum[8];
    for (int q = 0; q < 8; ++q)
        sum[q] = _mm_setzero_ps();
    for (int i = 0; i < 8; ++i) {
        const float* even = synth[(offset + 2 * i) & 15];
        const float* odd = synth[(offset + 2 * i + 1) & 15] + 32;
        const float* w = t.window + 64 * i;
        for (int q = 0; q < 8; ++q) {
            const __m128 a = _mm_mul_ps(_mm_load_ps(w + 4 * q), _mm_load_ps(even + 4 * q));
            const __m128 b = _mm_mul_ps(_mm_load_ps(w + 32 + 4 * q), _mm_load_ps(odd + 4 * q));
            sum[q] = _mm_add_ps(sum[q], _mm_sub_ps(a, b));
        }
    }
    const __m128 scale = _mm_set1_ps(32767.0f), top = _mm_set1_ps(32767.0f), bottom = _mm_set1_ps(-32768.0f);
    for (int q = 0; q < 8; q += 2) {
        const __m128 s0 = _mm_max_ps(_mm_min_ps(_mm_mul_ps(sum[q], scale), top), bottom);
        const __m128 s1 = _mm_max_ps(_mm_min_ps(_mm_mul_ps(sum[q + 1], scale), top), bottom);
        _mm_store_si128((__m128i*)(pcm + 4 * q), _mm_packs_epi32(_mm_cvttps_epi32(s0), _mm_cvttps_epi32(s1)));
    }
}
#else
inline void windowToPcm(const MpegTables& t, const float (*synth)[64], int offset, short* pcm)
{
    float sum[32];
    for (int j = 0; j < 32; ++j)
        sum[j] = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const float* even = synth[(offset + 2 * i) & 15];
        const float* odd = synth[(offset + 2 * i + 1) & 15] + 32;
        const float* w = t.window + 64 * i;
        for (int j = 0; j < 32; ++j)
            sum[j] += w[j] * even[j] - w[32 + j] * odd[j];
    }
    for (int j = 0; j < 32; ++j)
        pcm[j] = mpegPcm16(sum[j]);
}
#endif

} // namespace

void mpegSynthesis(
    MPEGDecoderState* state, const float* const* subbands, int channels, short* out, int stride)
{
    const MpegTables& t = mpegTables();
    state->synthOffset = (state->synthOffset - 1) & 15;
    const int offset = state->synthOffset;
    alignas(16) short pcm[2][32];
    for (int ch = 0; ch < channels; ++ch) {
        float x[32];
        dct32(t, subbands[ch], x);
        float* v = state->synth[ch][offset];
        // v[0..31]: the vector's first half (used at even ages), v[32..63]: its negated second half.
        for (int j = 0; j < 16; ++j)
            v[j] = x[16 + j];
        v[16] = 0.0f;
        for (int j = 17; j < 32; ++j)
            v[j] = -x[48 - j];
        for (int j = 0; j <= 16; ++j)
            v[32 + j] = x[16 - j];
        for (int j = 17; j < 32; ++j)
            v[32 + j] = x[j - 16];
        if (out)
            windowToPcm(t, state->synth[ch], offset, pcm[ch]);
    }
    if (!out)
        return;
#if defined(__SSE2__)
    if (channels == 2 && stride == 2) {
        for (int q = 0; q < 32; q += 8) {
            const __m128i l = _mm_load_si128((const __m128i*)(pcm[0] + q));
            const __m128i r = _mm_load_si128((const __m128i*)(pcm[1] + q));
            _mm_storeu_si128((__m128i*)(out + 2 * q), _mm_unpacklo_epi16(l, r));
            _mm_storeu_si128((__m128i*)(out + 2 * q + 8), _mm_unpackhi_epi16(l, r));
        }
        return;
    }
#endif
    for (int ch = 0; ch < channels; ++ch)
        for (int j = 0; j < 32; ++j)
            out[j * stride + ch] = pcm[ch][j];
}

} // namespace Zevo
