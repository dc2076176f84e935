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

template <int N> struct Dct
{
    static inline void run(const float* in, float* out, const float* const* cosTables)
    {
        float a[N / 2], b[N / 2], A[N / 2], B[N / 2];
        butterfly(in, a, b, cosTables[0]);
        Dct<N / 2>::run(a, A, cosTables + 1);
        Dct<N / 2>::run(b, B, cosTables + 1);
        for (int m = 0; m < N / 2 - 1; ++m) {
            out[2 * m] = A[m];
            out[2 * m + 1] = B[m] + B[m + 1];
        }
        out[N - 2] = A[N / 2 - 1];
        out[N - 1] = B[N / 2 - 1];
    }

    // a[k] = in[k] + in[N - 1 - k], b[k] = (in[k] - in[N - 1 - k]) * c[k].
    static inline void butterfly(const float* in, float* a, float* b, const float* c)
    {
#if defined(__SSE2__)
        if (N >= 8) {
            for (int k = 0; k < N / 2; k += 4) {
                const __m128 lo = _mm_loadu_ps(in + k);
                __m128 hi = _mm_loadu_ps(in + N - 4 - k);
                hi = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(0, 1, 2, 3));
                _mm_storeu_ps(a + k, _mm_add_ps(lo, hi));
                _mm_storeu_ps(b + k, _mm_mul_ps(_mm_sub_ps(lo, hi), _mm_loadu_ps(c + k)));
            }
            return;
        }
#endif
        for (int k = 0; k < N / 2; ++k) {
            a[k] = in[k] + in[N - 1 - k];
            b[k] = (in[k] - in[N - 1 - k]) * c[k];
        }
    }
};
template <> struct Dct<1>
{
    static inline void run(const float* in, float* out, const float* const*) { out[0] = in[0]; }
};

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
    const float* cosTables[5] = { t.cos64, t.cos32, t.cos16, t.cos8, t.cos4 };
    state->synthOffset = (state->synthOffset - 1) & 15;
    const int offset = state->synthOffset;
    alignas(16) short pcm[2][32];
    for (int ch = 0; ch < channels; ++ch) {
        float x[32];
        Dct<32>::run(subbands[ch], x, cosTables);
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
