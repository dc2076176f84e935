/*
 * Steps through interleaved float frames at a fixed 32.32 rate and converts samples between float
 * and PCM. The resampler splits the input into one lane per channel, runs a mono spline kernel
 * over each and interleaves the results again. The converter needs float on at least one side, so
 * a PCM to PCM change takes two passes. Both classes refuse to process until init has run.
 */
#include "bank_resampler.h"

#include "bank_lowpass.h"
#include "zevo_common.h"
#include "zevo_kernels.h"

#include <math.h>
#include <vector>

namespace VqzBank {

int pcmBytesPerSample(int format)
{
    // Callers use 0 as the mark of a format that is not PCM.
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return 1;
    case ZEVO_SOUND_FORMAT_PCM16: return 2;
    case ZEVO_SOUND_FORMAT_PCM24: return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

VQZBANK_RESULT BankResampler::init(double ratio, int channels)
{
    // The fraction below 2^-32 is dropped; a ratio of 1.5 gives 0x180000000, one and a half input
    // frames per output frame.
    mStep = (uint64_t)(ratio * 4294967296.0);
    mChannels = channels;
    mInitialised = true;
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankResampler::process(const float* input, float* output, uint32_t frames) const
{
    // The whole-buffer contract: input readable 3 frames past the last position reached.
    const uint64_t last = ((uint64_t)frames * mStep) >> 32;
    // The 4 covers the last frame itself and the 3 after it, so the range check in processAt
    // passes on the caller's word that those frames exist.
    return processAt(input, last + 4, 0, output, frames);
}

VQZBANK_RESULT BankResampler::processAt(const float* input, uint64_t available, uint64_t position, float* output,
                                        uint32_t frames) const
{
    if (!mInitialised)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    if (!input || !output || mChannels <= 0)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    if (!frames)
        return VQZBANK_RESULT_OK;
    // The scalar kernel on every processor: the same source gives the same bytes on every machine.
    const Zevo::ResampleFloatKernel kernel = Zevo::gInterpolationKernelsScalar.splineFloatMono;
    // Frame numbers are kept to 32 bits; a run whose end wraps below its start is refused by the
    // check that follows.
    const uint64_t first = (uint32_t)(position >> 32);
    const uint64_t last = (uint32_t)((position + (uint64_t)(frames - 1) * mStep) >> 32);
    if (last < first || last + 3 >= available)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    // One channel at a time, laid out from 2 frames before the first frame read.
    const uint64_t span = last - first + 6;
    // The lane already begins relative to the first frame, so only the fractional part of the
    // position is left for the kernel.
    const uint64_t fraction = position & 0xFFFFFFFFu;
    const float* from = input + (int64_t)first * mChannels;
    std::vector<float> lane(span);
    std::vector<float> out(frames);
    for (int c = 0; c < mChannels; c++) {
        // The first two entries lie before the first frame, hence the signed index. With first at
        // 0 they are read from before input, which the caller must have made readable.
        for (uint64_t i = 0; i < span; i++)
            lane[i] = from[((int64_t)i - 2) * mChannels + c];
        // The kernel gets the position by address, so a fresh copy makes each channel start at the
        // same point.
        uint64_t at = fraction;
        kernel(out.data(), (int)frames, lane.data() + 2, &at, &mStep);
        for (uint32_t f = 0; f < frames; f++)
            output[(uint64_t)f * mChannels + c] = out[f];
    }
    return VQZBANK_RESULT_OK;
}

VQZBANK_RESULT BankConverter::init(int sourceFormat, int destinationFormat, int channels)
{
    mSource = sourceFormat;
    mDestination = destinationFormat;
    mChannels = channels;
    mInitialised = true;
    return VQZBANK_RESULT_OK;
}

namespace {

int64_t truncated(double v, double lo, double hi)
{
    // Rounds toward zero and then clamps, which keeps the later narrowing in range: 1.0 as 16-bit
    // scales to 32768 and is stored as 32767.
    v = trunc(v);
    return (int64_t)(v < lo ? lo : v > hi ? hi : v);
}

} // namespace

VQZBANK_RESULT BankConverter::process(const void* input, void* output, uint32_t frames) const
{
    if (!mInitialised)
        return VQZBANK_RESULT_NOT_INITIALIZED;
    const uint64_t count = (uint64_t)frames * (uint64_t)mChannels;
    // A float destination is tested first, so float to float is accepted and goes through
    // pcmSampleToFloat as well.
    if (mDestination == ZEVO_SOUND_FORMAT_PCMFLOAT) {
        if (!pcmBytesPerSample(mSource))
            return VQZBANK_RESULT_ENGINE_ERROR;
        for (uint64_t i = 0; i < count; i++)
            ((float*)output)[i] = pcmSampleToFloat(input, i, mSource);
        return VQZBANK_RESULT_OK;
    }
    if (mSource != ZEVO_SOUND_FORMAT_PCMFLOAT)
        return VQZBANK_RESULT_ENGINE_ERROR;
    const float* in = (const float*)input;
    for (uint64_t i = 0; i < count; i++) {
        const double x = in[i];
        switch (mDestination) {
        case ZEVO_SOUND_FORMAT_PCM8: ((int8_t*)output)[i] = (int8_t)truncated(x * 128.0, -128, 127); break;
        case ZEVO_SOUND_FORMAT_PCM16: ((int16_t*)output)[i] = (int16_t)truncated(x * 32768.0, -32768, 32767); break;
        case ZEVO_SOUND_FORMAT_PCM24: {
            const int32_t v = (int32_t)truncated(x * 8388608.0, -8388608, 8388607);
            uint8_t* p = (uint8_t*)output + i * 3;
            // Packed as three bytes, low byte first, with no padding between samples.
            p[0] = (uint8_t)v;
            p[1] = (uint8_t)(v >> 8);
            p[2] = (uint8_t)(v >> 16);
            break;
        }
        // The lower limit is one above the int32 minimum, so the range is symmetric: -1.0 gives
        // -2147483647.
        case ZEVO_SOUND_FORMAT_PCM32:
            ((int32_t*)output)[i] = (int32_t)truncated(x * 2147483648.0, -2147483647.0, 2147483647.0);
            break;
        default: return VQZBANK_RESULT_ENGINE_ERROR;
        }
    }
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
