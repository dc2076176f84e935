// Matrix mixing kernels of the AVX table: eight floats per step, remainders through masked loads and stores.
// Compiled with -mavx; only AVX instructions are used (no FMA, no AVX2).

#include "zevo_kernels_internal.h"

#include <immintrin.h>

namespace Zevo {
namespace Kernels {
namespace AVX {

namespace {

// Mixes interleaved float frames through a gain matrix stored by output row, where the gain from
// input i to output o is m[o * kRow + i]. Each exported kernel tests replace once and runs a
// template fixed to overwrite or accumulate, so the loops carry no run-time test for it. The
// templates build their gain vectors before the loop and send vector results through put8 or
// putMasked. With eight outputs a frame fills one register and leaves no remainder, while the
// narrower layouts finish leftover frames separately. Accumulating requires output to hold valid
// samples beforehand.
constexpr int kRow = 32;

const int32_t kMaskBits[16] = { -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0 };

// Lanes 0 .. count-1 enabled, count 0 to 8.
inline __m256i laneMask(unsigned int count)
{
    // Slides an eight-entry window over the table: count 3 starts at entry 5 and yields three
    // entries of -1, then five zeros. A count above 8 would start before the table.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMaskBits + 8 - count));
}

template <bool Replace>
inline void put8(float* y, __m256 v)
{
    if (Replace)
        _mm256_storeu_ps(y, v);
    else
        _mm256_storeu_ps(y, _mm256_add_ps(_mm256_loadu_ps(y), v));
}

// Lanes outside the mask are neither loaded nor stored, so a buffer may end right after its last
// enabled float.
template <bool Replace>
inline void putMasked(float* y, __m256 v, __m256i mask)
{
    if (!Replace)
        v = _mm256_add_ps(_mm256_maskload_ps(y, mask), v);
    _mm256_maskstore_ps(y, mask, v);
}

template <bool Replace>
void mono(const float* input, float* output, unsigned int length, const float* m)
{
    const __m256 g = _mm256_set1_ps(m[0]);
    unsigned int k = 0;
    // With length 19, two passes cover 16 samples and the masked step takes the last 3.
    for (; k + 8 <= length; k += 8)
        put8<Replace>(output + k, _mm256_mul_ps(g, _mm256_loadu_ps(input + k)));
    if (k < length) {
        const __m256i mask = laneMask(length - k);
        putMasked<Replace>(output + k, _mm256_mul_ps(g, _mm256_maskload_ps(input + k, mask)), mask);
    }
}

template <bool Replace>
void stereoDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    // Only the diagonal gains m[0] and m[33] are read; cross terms in the matrix have no effect
    // here.
    const float g0 = m[0], g1 = m[kRow + 1];
    const __m256 g = _mm256_setr_ps(g0, g1, g0, g1, g0, g1, g0, g1);
    unsigned int k = 0;
    for (; k + 8 <= length; k += 8, input += 16, output += 16) {
        put8<Replace>(output, _mm256_mul_ps(g, _mm256_loadu_ps(input)));
        put8<Replace>(output + 8, _mm256_mul_ps(g, _mm256_loadu_ps(input + 8)));
    }
    // Up to seven frames, fourteen floats, left.
    unsigned int rest = 2 * (length - k);
    // Five leftover frames make ten floats: a full mask of 8 first, then one of 2. As n is even,
    // each piece starts on a left sample and the alternating gains stay in step.
    while (rest) {
        const unsigned int n = rest < 8 ? rest : 8;
        const __m256i mask = laneMask(n);
        putMasked<Replace>(output, _mm256_mul_ps(g, _mm256_maskload_ps(input, mask)), mask);
        input += n;
        output += n;
        rest -= n;
    }
}

// Eight mono frames to sixteen stereo floats: each half of four frames sits in both lanes of a register and is
// spread to (x x) pairs within its lanes, so no step crosses lanes.
template <bool Replace>
void monoToStereo(const float* input, float* output, unsigned int length, const float* m)
{
    const float g0 = m[0], g1 = m[kRow];
    const __m256 g = _mm256_setr_ps(g0, g1, g0, g1, g0, g1, g0, g1);
    // The permute applies its indices within each 128-bit half, so the upper 2, 2, 3, 3 pick from
    // the second copy of the same four samples. The result x0 x0 x1 x1 x2 x2 x3 x3 lines up with
    // the alternating gains.
    const __m256i pairs = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    unsigned int k = 0;
    for (; k + 8 <= length; k += 8, input += 8, output += 16) {
        const __m256 a = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(input));
        const __m256 b = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(input + 4));
        put8<Replace>(output, _mm256_mul_ps(g, _mm256_permutevar_ps(a, pairs)));
        put8<Replace>(output + 8, _mm256_mul_ps(g, _mm256_permutevar_ps(b, pairs)));
    }
    for (; k < length; ++k, ++input, output += 2) {
        const float x = input[0];
        output[0] = Replace ? g0 * x : output[0] + g0 * x;
        output[1] = Replace ? g1 * x : output[1] + g1 * x;
    }
}

// Collects the gains from input i to the eight outputs, one per row, hence entries kRow apart.
// Multiplied by a broadcast input sample, it gives that input's share of a whole output frame.
inline __m256 column(const float* m, int i)
{
    return _mm256_setr_ps(m[i], m[kRow + i], m[2 * kRow + i], m[3 * kRow + i], m[4 * kRow + i], m[5 * kRow + i],
                          m[6 * kRow + i], m[7 * kRow + i]);
}

template <bool Replace>
void monoToEight(const float* input, float* output, unsigned int length, const float* m)
{
    const __m256 g = column(m, 0);
    for (unsigned int k = 0; k < length; ++k, output += 8)
        put8<Replace>(output, _mm256_mul_ps(g, _mm256_set1_ps(input[k])));
}

template <bool Replace>
void stereoToEight(const float* input, float* output, unsigned int length, const float* m)
{
    const __m256 c0 = column(m, 0);
    const __m256 c1 = column(m, 1);
    for (unsigned int k = 0; k < length; ++k, input += 2, output += 8) {
        const __m256 v
            = _mm256_add_ps(_mm256_mul_ps(c0, _mm256_set1_ps(input[0])), _mm256_mul_ps(c1, _mm256_set1_ps(input[1])));
        put8<Replace>(output, v);
    }
}

template <bool Replace>
void eightDiagonal(const float* input, float* output, unsigned int length, const float* m)
{
    // Entry i comes from m[33 * i], such as m[99] for channel 3.
    const __m256 g = _mm256_setr_ps(m[0], m[kRow + 1], m[2 * kRow + 2], m[3 * kRow + 3], m[4 * kRow + 4],
                                    m[5 * kRow + 5], m[6 * kRow + 6], m[7 * kRow + 7]);
    for (unsigned int k = 0; k < length; ++k, input += 8, output += 8)
        put8<Replace>(output, _mm256_mul_ps(g, _mm256_loadu_ps(input)));
}

template <bool Replace>
void eightFull(const float* input, float* output, unsigned int length, const float* m)
{
    __m256 c[8];
    // The columns are gathered before the loop because their scattered reads would otherwise
    // repeat for every frame.
    for (int i = 0; i < 8; ++i)
        c[i] = column(m, i);
    for (unsigned int k = 0; k < length; ++k, input += 8, output += 8) {
        // Two partial sums shorten the dependency chain.
        __m256 a = _mm256_mul_ps(c[0], _mm256_set1_ps(input[0]));
        __m256 b = _mm256_mul_ps(c[1], _mm256_set1_ps(input[1]));
        // a takes the even inputs and b the odd ones, continuing from inputs 0 and 1 above.
        // Regrouping these additions can change the rounding of the result.
        for (int i = 2; i < 8; i += 2) {
            a = _mm256_add_ps(a, _mm256_mul_ps(c[i], _mm256_set1_ps(input[i])));
            b = _mm256_add_ps(b, _mm256_mul_ps(c[i + 1], _mm256_set1_ps(input[i + 1])));
        }
        put8<Replace>(output, _mm256_add_ps(a, b));
    }
}

} // namespace

void mix1To1(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        mono<true>(input, output, length, matrix);
    else
        mono<false>(input, output, length, matrix);
}

void mix1To2(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        monoToStereo<true>(input, output, length, matrix);
    else
        monoToStereo<false>(input, output, length, matrix);
}

void mix2To2Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        stereoDiagonal<true>(input, output, length, matrix);
    else
        stereoDiagonal<false>(input, output, length, matrix);
}

void mix1To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        monoToEight<true>(input, output, length, matrix);
    else
        monoToEight<false>(input, output, length, matrix);
}

// Always the full mix: no front-pair shortcut here.
void mix2To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        stereoToEight<true>(input, output, length, matrix);
    else
        stereoToEight<false>(input, output, length, matrix);
}

// Matches mix8To8 only when the gains off the diagonal are zero, since they are not read.
void mix8To8Diagonal(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        eightDiagonal<true>(input, output, length, matrix);
    else
        eightDiagonal<false>(input, output, length, matrix);
}

void mix8To8(ZEVO_MIX_KERNEL_ARGS) noexcept
{
    if (replace)
        eightFull<true>(input, output, length, matrix);
    else
        eightFull<false>(input, output, length, matrix);
}

} // namespace AVX
} // namespace Kernels
} // namespace Zevo
