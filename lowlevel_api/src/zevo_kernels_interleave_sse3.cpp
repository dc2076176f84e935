// Interleave and deinterleave kernels of the SSE3 table (also used by the AVX table): groups of four frames for
// the channel counts 1, 2, 4, 6 and 8, the remaining frames and every other count through the scalar routines.
// Compiled with -msse3.

#include "zevo_kernels_internal.h"

#include <stddef.h>

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {
namespace SSE3 {

namespace {

constexpr int kRow = 32;

bool vectorCount(int channels)
{
    return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 8;
}

// Four frames of channels 0 to 3 (one vector per frame, at stride floats apart) into one vector per channel.
inline void transpose4(const float* frames, size_t stride, __m128* x)
{
    __m128 a = _mm_loadu_ps(frames);
    __m128 b = _mm_loadu_ps(frames + stride);
    __m128 c = _mm_loadu_ps(frames + 2 * stride);
    __m128 d = _mm_loadu_ps(frames + 3 * stride);
    _MM_TRANSPOSE4_PS(a, b, c, d);
    x[0] = a;
    x[1] = b;
    x[2] = c;
    x[3] = d;
}

// Reads four frames of an interleaved buffer as one vector per channel.
inline void gatherChannels(const float* frames, int channels, __m128* x)
{
    switch (channels) {
    case 1:
        x[0] = _mm_loadu_ps(frames);
        break;
    case 2: {
        const __m128 a = _mm_loadu_ps(frames);
        const __m128 b = _mm_loadu_ps(frames + 4);
        x[0] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        x[1] = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        break;
    }
    case 4:
        transpose4(frames, 4, x);
        break;
    case 6:
        transpose4(frames, 6, x);
        x[4] = _mm_setr_ps(frames[4], frames[10], frames[16], frames[22]);
        x[5] = _mm_setr_ps(frames[5], frames[11], frames[17], frames[23]);
        break;
    case 8:
        transpose4(frames, 8, x);
        transpose4(frames + 4, 8, x + 4);
        break;
    }
}

// Writes one vector per channel as four interleaved frames.
inline void scatterChannels(const __m128* x, int channels, float* frames)
{
    switch (channels) {
    case 2:
        _mm_storeu_ps(frames, _mm_unpacklo_ps(x[0], x[1]));
        _mm_storeu_ps(frames + 4, _mm_unpackhi_ps(x[0], x[1]));
        break;
    case 4: {
        __m128 a = x[0], b = x[1], c = x[2], d = x[3];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(frames, a);
        _mm_storeu_ps(frames + 4, b);
        _mm_storeu_ps(frames + 8, c);
        _mm_storeu_ps(frames + 12, d);
        break;
    }
    case 6: {
        __m128 a = x[0], b = x[1], c = x[2], d = x[3];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        const __m128 lo = _mm_unpacklo_ps(x[4], x[5]); // frames 0 and 1, channels 4 and 5
        const __m128 hi = _mm_unpackhi_ps(x[4], x[5]); // frames 2 and 3
        _mm_storeu_ps(frames, a);
        _mm_storel_pi(reinterpret_cast<__m64*>(frames + 4), lo);
        _mm_storeu_ps(frames + 6, b);
        _mm_storeh_pi(reinterpret_cast<__m64*>(frames + 10), lo);
        _mm_storeu_ps(frames + 12, c);
        _mm_storel_pi(reinterpret_cast<__m64*>(frames + 16), hi);
        _mm_storeu_ps(frames + 18, d);
        _mm_storeh_pi(reinterpret_cast<__m64*>(frames + 22), hi);
        break;
    }
    case 8: {
        __m128 a = x[0], b = x[1], c = x[2], d = x[3];
        __m128 e = x[4], f = x[5], g = x[6], h = x[7];
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _MM_TRANSPOSE4_PS(e, f, g, h);
        _mm_storeu_ps(frames, a);
        _mm_storeu_ps(frames + 4, e);
        _mm_storeu_ps(frames + 8, b);
        _mm_storeu_ps(frames + 12, f);
        _mm_storeu_ps(frames + 16, c);
        _mm_storeu_ps(frames + 20, g);
        _mm_storeu_ps(frames + 24, d);
        _mm_storeu_ps(frames + 28, h);
        break;
    }
    }
}

} // namespace

void interleaveChannels(const float* const* inputs, float* output, int channels, unsigned int length) noexcept
{
    if (channels == 1) {
        for (unsigned int k = 0; k < length; ++k)
            output[k] = inputs[0][k];
        return;
    }
    if (!vectorCount(channels)) {
        Scalar::interleaveChannels(inputs, output, channels, length);
        return;
    }
    unsigned int k = 0;
    __m128 x[8];
    for (; k + 4 <= length; k += 4) {
        for (int c = 0; c < channels; ++c)
            x[c] = _mm_loadu_ps(inputs[c] + k);
        scatterChannels(x, channels, output + static_cast<size_t>(k) * channels);
    }
    // The last one to three frames as well, so that no output frame is left unwritten.
    for (; k < length; ++k) {
        for (int c = 0; c < channels; ++c)
            output[static_cast<size_t>(k) * channels + c] = inputs[c][k];
    }
}

void deinterleaveChannels(const float* input, float* const* outputs, int inChannels, int outChannels,
                          unsigned int length) noexcept
{
    if (!vectorCount(inChannels) || !vectorCount(outChannels)) {
        Scalar::deinterleaveChannels(input, outputs, inChannels, outChannels, length);
        return;
    }
    // The non-zero gains of the conversion, listed once per call.
    float matrix[kRow * kRow];
    buildConversionMatrix(matrix, inChannels, outChannels);
    struct Term
    {
        int in;
        __m128 gain;
    };
    Term terms[8][8];
    int termCount[8];
    for (int o = 0; o < outChannels; ++o) {
        termCount[o] = 0;
        for (int i = 0; i < inChannels; ++i) {
            const float g = matrix[o * kRow + i];
            if (g != 0.0f)
                terms[o][termCount[o]++] = { i, _mm_set1_ps(g) };
        }
    }

    unsigned int k = 0;
    __m128 x[8];
    for (; k + 4 <= length; k += 4) {
        gatherChannels(input + static_cast<size_t>(k) * inChannels, inChannels, x);
        for (int o = 0; o < outChannels; ++o) {
            __m128 y = _mm_setzero_ps();
            for (int t = 0; t < termCount[o]; ++t)
                y = _mm_add_ps(y, _mm_mul_ps(terms[o][t].gain, x[terms[o][t].in]));
            _mm_storeu_ps(outputs[o] + k, y);
        }
    }
    deinterleaveFrames(input, outputs, inChannels, outChannels, k, length);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
