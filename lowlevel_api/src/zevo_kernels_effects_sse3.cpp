// SSE3 equaliser, echo and linked-compressor kernels (entries 24 to 26 and 28 to 32). The AVX table uses them
// too: the equaliser and the envelope are serial recursions and the echo line's 16-bit packing has no wider form
// without AVX2.

#include "zevo_kernels_effects_math.h"
#include "zevo_kernels_internal.h"

#include <pmmintrin.h>

namespace Zevo {
namespace Kernels {

namespace {

// One direct-form II stage over the first copy of the coefficients (-a1, -a2, b1, b2) and b0: the feedback and
// feed-forward sums come out of one multiply and one horizontal add.
inline float biquadStepSSE3(float x, float& w1, float& w2, const float* c) noexcept
{
    const __m128 state = _mm_setr_ps(w1, w2, w1, w2);
    const __m128 products = _mm_mul_ps(state, _mm_loadu_ps(c));
    const __m128 sums = _mm_hadd_ps(products, products);
    const float feedback = _mm_cvtss_f32(sums);
    const float feedForward = _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, _MM_SHUFFLE(1, 1, 1, 1)));
    const float w = x + feedback;
    w2 = w1;
    w1 = w;
    return c[4] * w + feedForward;
}

// log2 of four positive values: the exponent, plus the mantissa (moved into [sqrt 0.5, sqrt 2)) through the
// atanh series of ln, accurate to about 1e-7.
inline __m128 log2Approx(__m128 y) noexcept
{
    y = _mm_max_ps(y, _mm_set1_ps(1.17549435e-38f));
    const __m128i bits = _mm_castps_si128(y);
    const __m128i exponent = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
    __m128 m = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x7fffff)), _mm_set1_epi32(0x3f800000)));
    const __m128 high = _mm_cmpgt_ps(m, _mm_set1_ps(1.41421356f));
    m = _mm_or_ps(_mm_and_ps(high, _mm_mul_ps(m, _mm_set1_ps(0.5f))), _mm_andnot_ps(high, m));
    const __m128 n = _mm_add_ps(_mm_cvtepi32_ps(exponent), _mm_and_ps(high, _mm_set1_ps(1.0f)));
    const __m128 s = _mm_div_ps(_mm_sub_ps(m, _mm_set1_ps(1.0f)), _mm_add_ps(m, _mm_set1_ps(1.0f)));
    const __m128 s2 = _mm_mul_ps(s, s);
    __m128 series = _mm_add_ps(_mm_set1_ps(1.0f / 7.0f), _mm_mul_ps(s2, _mm_set1_ps(1.0f / 9.0f)));
    series = _mm_add_ps(_mm_set1_ps(1.0f / 5.0f), _mm_mul_ps(s2, series));
    series = _mm_add_ps(_mm_set1_ps(1.0f / 3.0f), _mm_mul_ps(s2, series));
    series = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(s2, series));
    // 2 / ln 2 turns 2·atanh(s) into log2 of the mantissa.
    return _mm_add_ps(n, _mm_mul_ps(_mm_mul_ps(s, series), _mm_set1_ps(2.88539008f)));
}

// 2^z for four values: the nearest integer through the exponent field, the rest through the Taylor series of
// e^(f ln 2) for |f| <= 0.5.
inline __m128 exp2Approx(__m128 z) noexcept
{
    z = _mm_min_ps(_mm_max_ps(z, _mm_set1_ps(-126.0f)), _mm_set1_ps(127.0f));
    const __m128i k = _mm_cvtps_epi32(z);
    const __m128 x = _mm_mul_ps(_mm_sub_ps(z, _mm_cvtepi32_ps(k)), _mm_set1_ps(0.693147181f));
    __m128 p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, _mm_set1_ps(1.0f / 6.0f)));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_mul_ps(x, _mm_set1_ps(1.0f / 5.0f)), p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_mul_ps(x, _mm_set1_ps(1.0f / 4.0f)), p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_mul_ps(x, _mm_set1_ps(1.0f / 3.0f)), p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_mul_ps(x, _mm_set1_ps(0.5f)), p));
    p = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(x, p));
    const __m128 scale = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(k, _mm_set1_epi32(127)), 23));
    return _mm_mul_ps(p, scale);
}

template <int Channels>
void compressFrames(const float* input, float* output, const float* sideChain, int length, float* firstStage,
                    float* envelope, float exponent, float makeUpGain, float attack, float release, float threshold,
                    float inverseThreshold) noexcept
{
    float f = *firstStage;
    float e = *envelope;
    if (!sideChain)
        sideChain = input;
    const __m128 vInverse = _mm_set1_ps(inverseThreshold);
    const __m128 vThreshold = _mm_set1_ps(threshold);
    const __m128 vExponent = _mm_set1_ps(exponent);
    const __m128 vMakeUp = _mm_set1_ps(makeUpGain);
    // The envelope is a serial recursion, so its latency bounds the loop. Written out, one step is
    // f' = f(1 - k) + pk and e' = e(1 - k) + f k(1 - k) + p k², whose products run side by side.
    const float attackKeep = 1.0f - attack, releaseKeep = 1.0f - release;
    const float attackCross = attack * attackKeep, releaseCross = release * releaseKeep;
    const float attackSquare = attack * attack, releaseSquare = release * release;
    auto step = [&](int frame) {
        const float* sc = sideChain + (ptrdiff_t)frame * Channels;
        float p = 0.0f;
        for (int c = 0; c < Channels; ++c)
            p += sc[c] * sc[c];
        const bool rising = e < p;
        const float k = rising ? attack : release;
        const float keep = rising ? attackKeep : releaseKeep;
        const float cross = rising ? attackCross : releaseCross;
        const float square = rising ? attackSquare : releaseSquare;
        const float nextE = e * keep + (f * cross + p * square);
        f = f * keep + p * k;
        e = nextE;
        return e;
    };
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        // Only the gains of the four frames run side by side. The envelopes stay in registers: a vector load
        // of four separate stores would stall on store forwarding.
        const float e0 = step(i);
        const float e1 = step(i + 1);
        const float e2 = step(i + 2);
        const float e3 = step(i + 3);
        const __m128 env = _mm_setr_ps(e0, e1, e2, e3);
        const __m128 y = _mm_mul_ps(env, vInverse);
        __m128 power = exp2Approx(_mm_mul_ps(log2Approx(y), vExponent));
        power = _mm_and_ps(power, _mm_cmpgt_ps(y, _mm_setzero_ps()));
        const __m128 above = _mm_cmplt_ps(vThreshold, env);
        const __m128 gain =
            _mm_or_ps(_mm_and_ps(above, _mm_mul_ps(power, vMakeUp)), _mm_andnot_ps(above, vMakeUp));
        const float* in = input + (ptrdiff_t)i * Channels;
        float* out = output + (ptrdiff_t)i * Channels;
        if (Channels == 1) {
            _mm_storeu_ps(out, _mm_mul_ps(gain, _mm_loadu_ps(in)));
        } else if (Channels == 2) {
            _mm_storeu_ps(out, _mm_mul_ps(_mm_unpacklo_ps(gain, gain), _mm_loadu_ps(in)));
            _mm_storeu_ps(out + 4, _mm_mul_ps(_mm_unpackhi_ps(gain, gain), _mm_loadu_ps(in + 4)));
        } else {
            const __m128 lanes[4] = { _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(0, 0, 0, 0)),
                                      _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(1, 1, 1, 1)),
                                      _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(2, 2, 2, 2)),
                                      _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(3, 3, 3, 3)) };
            for (int j = 0; j < 4; ++j) {
                int c = 0;
                for (; c + 4 <= Channels; c += 4)
                    _mm_storeu_ps(out + j * Channels + c, _mm_mul_ps(lanes[j], _mm_loadu_ps(in + j * Channels + c)));
                const float g = _mm_cvtss_f32(lanes[j]);
                for (; c < Channels; ++c)
                    out[j * Channels + c] = g * in[j * Channels + c];
            }
        }
    }
    for (; i < length; ++i) {
        const float* sc = sideChain + (ptrdiff_t)i * Channels;
        float p = 0.0f;
        for (int c = 0; c < Channels; ++c)
            p += sc[c] * sc[c];
        const float g =
            compressorGain(p, f, e, exponent, makeUpGain, attack, release, threshold, inverseThreshold);
        for (int c = 0; c < Channels; ++c)
            output[(ptrdiff_t)i * Channels + c] = g * input[(ptrdiff_t)i * Channels + c];
    }
    *firstStage = f;
    *envelope = e;
}

// Eight samples at once: v * 32767 rounded to nearest and saturated; NaN stores 0 as in the scalar rule.
inline __m128i echoPack(__m128 v0, __m128 v1) noexcept
{
    const __m128 lo = _mm_set1_ps(-2.0f);
    const __m128 hi = _mm_set1_ps(2.0f);
    const __m128 scale = _mm_set1_ps(32767.0f);
    v0 = _mm_and_ps(v0, _mm_cmpord_ps(v0, v0));
    v1 = _mm_and_ps(v1, _mm_cmpord_ps(v1, v1));
    v0 = _mm_min_ps(_mm_max_ps(v0, lo), hi);
    v1 = _mm_min_ps(_mm_max_ps(v1, lo), hi);
    return _mm_packs_epi32(_mm_cvtps_epi32(_mm_mul_ps(v0, scale)), _mm_cvtps_epi32(_mm_mul_ps(v1, scale)));
}

} // namespace

namespace SSE3 {

void threeEq12dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<1, true>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStepSSE3);
}
void threeEq24dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<2, false>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStepSSE3);
}
void threeEq48dB(ZEVO_THREE_EQ_KERNEL_ARGS) noexcept
{
    threeEqChannel<4, false>(output, input, length, stride, channel, pathA, pathC, pathB, pathD, gain1, gain2,
                                gain3, biquadStepSSE3);
}

void echoBlock(ZEVO_ECHO_KERNEL_ARGS) noexcept
{
    if (delayLength <= 0 || !delayLine || channels <= 0 || length <= 0) {
        Scalar::echoBlock(output, input, delayLine, readPosition, writePosition, readPositionOut, writePositionOut,
                          delayLength, wetGain, dryGain, feedback, length, channels);
        return;
    }
    // Works in samples; the channel of a sample is the same in the block and in the line.
    const int lineSamples = delayLength * channels;
    int r = (readPosition >= 0 && readPosition < delayLength ? readPosition : 0) * channels;
    int w = (writePosition >= 0 && writePosition < delayLength ? writePosition : 0) * channels;
    const int samples = length * channels;
    const __m128 vWet = _mm_set1_ps(wetGain);
    const __m128 vDry = _mm_set1_ps(dryGain);
    const __m128 vFeedback = _mm_set1_ps(feedback);
    const __m128 vScale = _mm_set1_ps(kEchoLineScale);
    int i = 0;
    auto single = [&]() {
        const float d = (float)delayLine[r] * kEchoLineScale;
        const float x = input[i];
        output[i] = d * wetGain + x * dryGain;
        delayLine[w] = echoSaturate(d * feedback + x);
        ++i;
        if (++r >= lineSamples)
            r = 0;
        if (++w >= lineSamples)
            w = 0;
    };
    // Groups of eight need both positions and the line length on eight-sample boundaries, so that no group
    // crosses the end of the line; otherwise every sample goes the single way.
    if (lineSamples % 8 == 0) {
        while (i < samples && (r & 7) != 0)
            single();
        if ((w & 7) == 0) {
            for (; samples - i >= 8;) {
                const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(delayLine + r));
                const __m128 d0 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16)), vScale);
                const __m128 d1 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(raw, raw), 16)), vScale);
                const __m128 x0 = _mm_loadu_ps(input + i);
                const __m128 x1 = _mm_loadu_ps(input + i + 4);
                _mm_storeu_ps(output + i, _mm_add_ps(_mm_mul_ps(d0, vWet), _mm_mul_ps(x0, vDry)));
                _mm_storeu_ps(output + i + 4, _mm_add_ps(_mm_mul_ps(d1, vWet), _mm_mul_ps(x1, vDry)));
                const __m128i packed = echoPack(_mm_add_ps(_mm_mul_ps(d0, vFeedback), x0),
                                                _mm_add_ps(_mm_mul_ps(d1, vFeedback), x1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(delayLine + w), packed);
                i += 8;
                r += 8;
                w += 8;
                if (r >= lineSamples)
                    r = 0;
                if (w >= lineSamples)
                    w = 0;
            }
        }
    }
    while (i < samples)
        single();
    if (readPositionOut)
        *readPositionOut = r / channels;
    if (writePositionOut)
        *writePositionOut = w / channels;
}

void compressLinkedMono(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<1>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
void compressLinkedStereo(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<2>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
void compressLinked6(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<6>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}
void compressLinked8(ZEVO_COMPRESS_KERNEL_ARGS) noexcept
{
    compressFrames<8>(input, output, sideChain, length, firstStage, envelope, exponent, makeUpGain, attack, release,
                      threshold, inverseThreshold);
}

} // namespace SSE3
} // namespace Kernels
} // namespace Zevo
