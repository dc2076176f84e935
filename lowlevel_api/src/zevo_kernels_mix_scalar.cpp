// Matrix mixing kernels in plain C++: the scalar table's own kernels and the ones every table shares.

#include "zevo_kernels_internal.h"

#include <emmintrin.h>
#include <math.h>
#include <string.h>

namespace Zevo {
namespace Kernels {

namespace {

constexpr int kRow = 32;
// Gains below this magnitude count as absent for the front-pair shortcut.
constexpr float kFrontPairThreshold = 2e-5f;

template <bool Replace>
inline void put(float& y, float v)
{
    if (Replace)
        y = v;
    else
        y += v;
}

inline void clearBlock(float* output, unsigned int length, int channels)
{
    if (length)
        memset(output, 0, sizeof(float) * length * static_cast<size_t>(channels));
}

// True when every element of a 2 -> outs matrix other than M[0][0] and M[1][1] is below the threshold.
bool onlyFrontPair(const float* m, int outs)
{
    if (!(fabsf(m[1]) < kFrontPairThreshold) || !(fabsf(m[kRow]) < kFrontPairThreshold))
        return false;
    for (int o = 2; o < outs; ++o) {
        if (!(fabsf(m[o * kRow]) < kFrontPairThreshold) || !(fabsf(m[o * kRow + 1]) < kFrontPairThreshold))
            return false;
    }
    return true;
}

// Stereo pair into channels 0 and 1 of an outs-channel block; the other channels are zeroed on replace and kept
// otherwise.
void mixFrontPair(const float* input, float* output, unsigned int length, const float* m, int outs, int replace)
{
    if (replace)
        clearBlock(output, length, outs);
    const float g0 = m[0];
    const float g1 = m[kRow + 1];
    for (unsigned int k = 0; k < length; ++k, input += 2, output += outs) {
        output[0] += g0 * input[0];
        output[1] += g1 * input[1];
    }
}

// Full 2 -> Outs mix, two frames per step.
template <int Outs, bool Replace>
void mix2ToN(const float* input, float* output, unsigned int length, const float* m)
{
    float c0[Outs], c1[Outs];
    for (int o = 0; o < Outs; ++o) {
        c0[o] = m[o * kRow];
        c1[o] = m[o * kRow + 1];
    }
    unsigned int k = 0;
    for (; k + 2 <= length; k += 2, input += 4, output += 2 * Outs) {
        for (int o = 0; o < Outs; ++o) {
            put<Replace>(output[o], c0[o] * input[0] + c1[o] * input[1]);
            put<Replace>(output[Outs + o], c0[o] * input[2] + c1[o] * input[3]);
        }
    }
    for (; k < length; ++k, input += 2, output += Outs) {
        for (int o = 0; o < Outs; ++o)
            put<Replace>(output[o], c0[o] * input[0] + c1[o] * input[1]);
    }
}

// Full 2 x 2 mix, four frames per step with SSE2, which every x86-64 processor has. Loads and stores are
// unaligned, so the scalar table can use it too. For a frame pair x = (l0 r0 l1 r1):
// y = x * (M00 M11 M00 M11) + (r0 l0 r1 l1) * (M01 M10 M01 M10).
template <bool Replace>
void mixStereoFull(const float* input, float* output, unsigned int length, const float* m)
{
    const float m00 = m[0], m01 = m[1], m10 = m[kRow], m11 = m[kRow + 1];
    const __m128 straight = _mm_setr_ps(m00, m11, m00, m11);
    const __m128 crossed = _mm_setr_ps(m01, m10, m01, m10);
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 8, output += 8) {
        const __m128 a = _mm_loadu_ps(input);
        const __m128 b = _mm_loadu_ps(input + 4);
        __m128 ya = _mm_add_ps(_mm_mul_ps(a, straight), _mm_mul_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)), crossed));
        __m128 yb = _mm_add_ps(_mm_mul_ps(b, straight), _mm_mul_ps(_mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 3, 0, 1)), crossed));
        if (!Replace) {
            ya = _mm_add_ps(_mm_loadu_ps(output), ya);
            yb = _mm_add_ps(_mm_loadu_ps(output + 4), yb);
        }
        _mm_storeu_ps(output, ya);
        _mm_storeu_ps(output + 4, yb);
    }
    for (; k < length; ++k, input += 2, output += 2) {
        const float l = input[0], r = input[1];
        put<Replace>(output[0], m00 * l + m01 * r);
        put<Replace>(output[1], m11 * r + m10 * l);
    }
}

// Full In -> Outs mix for the fixed square shapes.
template <int In, int Outs, bool Replace>
void mixFull(const float* input, float* output, unsigned int length, const float* m)
{
    float g[Outs][In];
    for (int o = 0; o < Outs; ++o) {
        for (int i = 0; i < In; ++i)
            g[o][i] = m[o * kRow + i];
    }
    for (unsigned int k = 0; k < length; ++k, input += In, output += Outs) {
        for (int o = 0; o < Outs; ++o) {
            float sum = 0.0f;
            for (int i = 0; i < In; ++i)
                sum += g[o][i] * input[i];
            put<Replace>(output[o], sum);
        }
    }
}

// Input channel 0 into every channel of an Outs-channel block, four frames per step.
template <int Outs, bool Replace>
void mix1ToN(const float* input, float* output, unsigned int length, const float* m)
{
    float g[Outs];
    for (int o = 0; o < Outs; ++o)
        g[o] = m[o * kRow];
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 4, output += 4 * Outs) {
        for (int f = 0; f < 4; ++f) {
            for (int o = 0; o < Outs; ++o)
                put<Replace>(output[f * Outs + o], g[o] * input[f]);
        }
    }
    for (; k < length; ++k, ++input, output += Outs) {
        for (int o = 0; o < Outs; ++o)
            put<Replace>(output[o], g[o] * input[0]);
    }
}

template <int N, bool Replace>
void mixDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    float g[N];
    for (int c = 0; c < N; ++c)
        g[c] = m[c * kRow + c];
    for (unsigned int k = 0; k < length; ++k, input += N, output += N) {
        for (int c = 0; c < N; ++c)
            put<Replace>(output[c], g[c] * input[c]);
    }
}

// The first Rows outputs of a 6 -> 6 mix; the other outputs are left alone, or zeroed on replace.
template <int Rows>
void mix6To6Rows(const float* input, float* output, unsigned int length, const float* m, int replace)
{
    if (replace)
        clearBlock(output, length, 6);
    float g[Rows][6];
    for (int o = 0; o < Rows; ++o) {
        for (int i = 0; i < 6; ++i)
            g[o][i] = m[o * kRow + i];
    }
    for (unsigned int k = 0; k < length; ++k, input += 6, output += 6) {
        for (int o = 0; o < Rows; ++o) {
            float sum = 0.0f;
            for (int i = 0; i < 6; ++i)
                sum += g[o][i] * input[i];
            output[o] += sum;
        }
    }
}

// Any shape. Four frames per step with one running sum per frame, so the four sums proceed side by side; every
// sum adds its products in input-channel order, as the one-frame remainder does.
template <bool Replace>
void mixAny(const float* input, float* output, unsigned int length, const float* m, int ins, int outs)
{
    unsigned int k = 0;
    for (; k + 4 <= length; k += 4, input += 4 * ins, output += 4 * outs) {
        const float* x1 = input + ins;
        const float* x2 = x1 + ins;
        const float* x3 = x2 + ins;
        for (int o = 0; o < outs; ++o) {
            const float* row = m + o * kRow;
            float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
            for (int i = 0; i < ins; ++i) {
                const float g = row[i];
                s0 += g * input[i];
                s1 += g * x1[i];
                s2 += g * x2[i];
                s3 += g * x3[i];
            }
            put<Replace>(output[o], s0);
            put<Replace>(output[outs + o], s1);
            put<Replace>(output[2 * outs + o], s2);
            put<Replace>(output[3 * outs + o], s3);
        }
    }
    for (; k < length; ++k, input += ins, output += outs) {
        for (int o = 0; o < outs; ++o) {
            const float* row = m + o * kRow;
            float sum = 0.0f;
            for (int i = 0; i < ins; ++i)
                sum += row[i] * input[i];
            put<Replace>(output[o], sum);
        }
    }
}

} // namespace

namespace Shared {

void mix2To2(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mixStereoFull<true>(input, output, length, matrix);
    else
        mixStereoFull<false>(input, output, length, matrix);
}

void mix2To6(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (onlyFrontPair(matrix, 6))
        mixFrontPair(input, output, length, matrix, 6, replace);
    else if (replace)
        mix2ToN<6, true>(input, output, length, matrix);
    else
        mix2ToN<6, false>(input, output, length, matrix);
}

void mix6To6FirstRow(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    mix6To6Rows<1>(input, output, length, matrix, replace);
}

void mix6To6FirstTwoRows(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    mix6To6Rows<2>(input, output, length, matrix, replace);
}

void mix6To6(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mixFull<6, 6, true>(input, output, length, matrix);
    else
        mixFull<6, 6, false>(input, output, length, matrix);
}

void mixMatrix(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (inChannels <= 0 || outChannels <= 0)
        return;
    if (replace)
        mixAny<true>(input, output, length, matrix, inChannels, outChannels);
    else
        mixAny<false>(input, output, length, matrix, inChannels, outChannels);
}

void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (onlyFrontPair(matrix, 8))
        mixFrontPair(input, output, length, matrix, 8, replace);
    else if (replace)
        mix2ToN<8, true>(input, output, length, matrix);
    else
        mix2ToN<8, false>(input, output, length, matrix);
}

void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mixFull<8, 8, true>(input, output, length, matrix);
    else
        mixFull<8, 8, false>(input, output, length, matrix);
}

} // namespace Shared

namespace Scalar {

void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mix1ToN<1, true>(input, output, length, matrix);
    else
        mix1ToN<1, false>(input, output, length, matrix);
}

void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mix1ToN<2, true>(input, output, length, matrix);
    else
        mix1ToN<2, false>(input, output, length, matrix);
}

void mix1To6(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mix1ToN<6, true>(input, output, length, matrix);
    else
        mix1ToN<6, false>(input, output, length, matrix);
}

void mix6To6Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mixDiagonal<6, true>(input, output, length, matrix);
    else
        mixDiagonal<6, false>(input, output, length, matrix);
}

void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mix1ToN<8, true>(input, output, length, matrix);
    else
        mix1ToN<8, false>(input, output, length, matrix);
}

void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mixDiagonal<8, true>(input, output, length, matrix);
    else
        mixDiagonal<8, false>(input, output, length, matrix);
}

} // namespace Scalar

} // namespace Kernels
} // namespace Zevo
