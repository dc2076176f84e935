/*
 * Runs interleaved sound through a Butterworth low-pass filter and measures how much the result
 * differs from the source. init computes the coefficients and clears the state kept per channel,
 * and has to succeed before the other methods work. The forward and backward passes share that
 * state and do not clear it, so a pass continues from where the one before it ended.
 */
#include "bank_lowpass.h"

#include "zevo_common.h"

#include <math.h>
#include <string.h>

namespace VqzBank {

float pcmSampleToFloat(const void* data, uint64_t index, int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return (float)((const int8_t*)data)[index] / 128.0f;
    case ZEVO_SOUND_FORMAT_PCM16: return (float)((const int16_t*)data)[index] / 32768.0f;
    case ZEVO_SOUND_FORMAT_PCM24: {
        const uint8_t* p = (const uint8_t*)data + index * 3;
        // The three bytes go to the top of the word, so the shift back down carries the sign: FF
        // FF FF becomes -1.
        int32_t v = (int32_t)(((uint32_t)p[0] << 8) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 24)) >> 8;
        return (float)v / 8388608.0f;
    }
    // Divided as double because a float cannot hold every 32-bit value.
    case ZEVO_SOUND_FORMAT_PCM32: return (float)((double)((const int32_t*)data)[index] / 2147483648.0);
    case ZEVO_SOUND_FORMAT_PCMFLOAT: return ((const float*)data)[index];
    default: return 0.0f;
    }
}

VQZBANK_RESULT BankLowpass::init(float cutoff, float rate, int format, int channels)
{
    // The negated comparisons also turn away NaN.
    if (channels <= 0 || channels > kMaxChannels || !(cutoff > 0) || !(rate > 0) || format < ZEVO_SOUND_FORMAT_PCM8
        || format > ZEVO_SOUND_FORMAT_PCMFLOAT)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    memset(mState, 0, sizeof(mState));
    mCutoff = cutoff * 0.9f;
    // The cutoff is first lowered by a tenth, 10000 becoming 9000, and then held to half the
    // sample rate.
    double fc = mCutoff > rate / 2 ? rate / 2 : mCutoff;
    // Lower cutoffs get fewer sections: at 48000 Hz, 2 below 2400 Hz, 3 below 4800 Hz and 4 from
    // there up.
    const int sections = fc < 0.05 * rate ? 2 : fc < 0.1 * rate ? 3 : 4;
    // The tangent corrects the frequency shift of the bilinear transform, so the filter turns at
    // fc itself.
    const double k = tan(M_PI * fc / rate);
    const double g = 1.0 / k;
    double b[kMaxOrder + 1] = { 1.0 };
    double a[kMaxOrder + 1] = { 1.0 };
    int length = 1;
    // Each pass designs one second-order section and multiplies it into b and a as polynomials.
    // Every section adds two terms, so 4 sections end with 9 coefficients, and each has a gain of
    // 1 at zero frequency.
    for (int i = 0; i < sections; i++) {
        const double d = sin((2 * i + 1) * M_PI / (4.0 * sections));
        const double h = 1.0 / (1.0 + 2.0 * d * g + g * g);
        const double sb[3] = { h, 2 * h, h };
        const double sa[3] = { 1.0, 2 * h * (1 - g * g), h * (1 - 2 * d * g + g * g) };
        double nb[kMaxOrder + 1] = {};
        double na[kMaxOrder + 1] = {};
        for (int x = 0; x < length; x++)
            for (int y = 0; y < 3; y++) {
                nb[x + y] += b[x] * sb[y];
                na[x + y] += a[x] * sa[y];
            }
        length += 2;
        memcpy(b, nb, sizeof(b));
        memcpy(a, na, sizeof(a));
    }
    mOrder = 2 * sections;
    for (int i = 0; i <= kMaxOrder; i++) {
        mB[i] = i <= mOrder ? (float)b[i] : 0.0f;
        mA[i] = i <= mOrder ? (float)a[i] : 0.0f;
    }
    mFormat = format;
    mChannels = channels;
    mInitialised = true;
    return VQZBANK_RESULT_OK;
}

float BankLowpass::sampleAt(const void* input, uint64_t index) const { return pcmSampleToFloat(input, index, mFormat); }

float BankLowpass::filter(int channel, float x)
{
    float* s = mState[channel];
    // s[0] holds all that earlier samples add to this output. The loop then moves each state down
    // one place, reading s[i] before the next step overwrites it.
    const float y = mB[0] * x + s[0];
    for (int i = 1; i < mOrder; i++)
        s[i - 1] = mB[i] * x - mA[i] * y + s[i];
    s[mOrder - 1] = mB[mOrder] * x - mA[mOrder] * y;
    return y;
}

VQZBANK_RESULT BankLowpass::processForward(const void* input, float* output, uint32_t frames)
{
    if (!mInitialised)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    for (uint64_t f = 0; f < frames; f++)
        for (int c = 0; c < mChannels; c++) {
            const uint64_t at = f * (uint64_t)mChannels + (uint64_t)c;
            output[at] = filter(c, sampleAt(input, at));
        }
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankLowpass::processBackward(const void* input, float* output, uint32_t frames)
{
    if (!mInitialised)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    // Testing before the decrement lets the unsigned counter include frame 0 and stop there.
    // Output keeps the input's positions; only the order of filtering is reversed.
    for (uint64_t f = frames; f-- > 0;)
        for (int c = mChannels; c-- > 0;) {
            const uint64_t at = f * (uint64_t)mChannels + (uint64_t)c;
            output[at] = filter(c, sampleAt(input, at));
        }
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankLowpass::compareToSource(const void* input, const float* filtered, uint32_t frames,
                                            float thresholdDb, bool* within) const
{
    if (!mInitialised)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    if (!within)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    // The last 32 frames are left out; a sound that short passes.
    if (frames <= 32) {
        *within = true;
        return VQZBANK_RESULT_OK;
    }
    // Turns decibels into an energy ratio: 20 dB gives 0.01, so the difference may hold at most 1%
    // of the source's energy. A silent source passes only if the filtered sound equals it.
    const double c = pow(10.0, -thresholdDb / 10.0);
    double energy = 0, difference = 0;
    const uint64_t count = (uint64_t)(frames - 32) * (uint64_t)mChannels;
    for (uint64_t i = 0; i < count; i++) {
        const double x = sampleAt(input, i);
        energy += x * x;
        difference += (x - filtered[i]) * (x - filtered[i]);
    }
    *within = energy * c >= difference;
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
