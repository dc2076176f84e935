#include "bank_prepare.h"

#include "bank_lowpass.h"
#include "bank_resampler.h"
#include "zevo_common.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace VqzBank {

namespace {

/// Frames of wrap-around on each side of the sound, for the interpolator and the filter's run-in.
const uint32_t kWrapFrames = 8;
/// Frames before and after an output's source frame that the spline kernel reads.
const uint32_t kKernelBehind = 2;
const uint32_t kKernelAhead = 3;

/// The sound seen with its wrap-around: frame q of the padded sound is the sound's frame
/// (q + frames * wrap - wrap) mod frames, so a sound shorter than the wrap repeats itself to fill it.
class WrappedSource
{
public:
    WrappedSource(const uint8_t* source, uint64_t frames, uint64_t frameBytes)
        : mSource(source), mFrames(frames), mFrameBytes(frameBytes)
    {
    }
    uint64_t paddedFrames() const { return mFrames + 2 * kWrapFrames; }
    void copy(uint64_t first, uint32_t count, uint8_t* to) const
    {
        uint64_t from = (first + mFrames * kWrapFrames - kWrapFrames) % mFrames;
        for (uint32_t f = 0; f < count; f++) {
            memcpy(to + (size_t)f * (size_t)mFrameBytes, mSource + from * mFrameBytes, (size_t)mFrameBytes);
            if (++from == mFrames)
                from = 0;
        }
    }

private:
    const uint8_t* mSource;
    uint64_t mFrames;
    uint64_t mFrameBytes;
};

/// Source frame of output frame `j`: the integer part of j x step, as the kernel's 32.32 position has it.
uint64_t sourceFrameOf(uint64_t j, uint64_t step) { return (uint32_t)((j * step) >> 32); }

/// The first output frame whose source frame is at least `frame` (`outFrames` when none is).
uint64_t firstOutputAt(int64_t frame, uint64_t step, uint64_t outFrames)
{
    if (frame <= 0)
        return 0;
    uint64_t j = (uint64_t)std::ceil((long double)frame * 4294967296.0L / (long double)step);
    j = j > outFrames ? outFrames : j;
    while (j > 0 && sourceFrameOf(j - 1, step) >= (uint64_t)frame)
        j--;
    while (j < outFrames && sourceFrameOf(j, step) < (uint64_t)frame)
        j++;
    return j;
}

} // namespace

VQZBANK_RESULT resampleSamples(const void* source, uint64_t sourceBytes, int format, int channels, float sourceRate,
                               void* destination, uint64_t destinationBytes, bool lowpass)
{
    return resampleSamplesInBlocks(source, sourceBytes, format, channels, sourceRate, destination, destinationBytes,
                                   lowpass, kResampleBlockFrames);
}

VQZBANK_RESULT resampleSamplesInBlocks(const void* source, uint64_t sourceBytes, int format, int channels,
                                       float sourceRate, void* destination, uint64_t destinationBytes, bool lowpass,
                                       uint32_t blockFrames)
{
    const int sampleBytes = pcmBytesPerSample(format);
    if (!source || !destination || !sourceBytes || !destinationBytes || channels <= 0 || !(sourceRate > 0)
        || !sampleBytes || !blockFrames)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    const uint64_t frameBytes = (uint64_t)sampleBytes * (uint64_t)channels;
    const uint64_t inFrames = sourceBytes / frameBytes;
    const uint64_t outFrames = destinationBytes / frameBytes;
    if (!inFrames || !outFrames || inFrames > 0xFFFFFFF0u || outFrames > 0xFFFFFFF0u)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    const double ratio = (double)sourceBytes / (double)destinationBytes;
    if (sourceBytes == destinationBytes) {
        memcpy(destination, source, (size_t)sourceBytes);
        return VQZBANK_RESULT_OK;
    }
    // The padded sound is low-passed forward, then backward (zero phase), then resampled, a block at a time so
    // that only blocks are held besides the source and the destination. The backward pass runs from the last
    // block to the first; each block's forward output is computed again from the forward filter's state saved
    // at the block's start, so every value is the one a pass over the whole sound gives. Output frames are
    // made as soon as the frames they read are there.
    const WrappedSource wrapped((const uint8_t*)source, inFrames, frameBytes);
    const uint64_t padded = wrapped.paddedFrames();
    const uint64_t blocks = (padded + blockFrames - 1) / blockFrames;
    const bool filtered = ratio >= 1.0 && lowpass;
    const size_t width = (size_t)channels;
    try {
        std::vector<uint8_t> raw((size_t)blockFrames * (size_t)frameBytes);
        std::vector<float> forward((size_t)blockFrames * width);
        BankLowpass backward;
        BankConverter toFloat;
        std::vector<BankLowpass> starts;
        if (filtered) {
            const float cutoff = (float)(sourceRate / ratio * 0.5);
            BankLowpass filter;
            VQZBANK_RESULT r = filter.init(cutoff, sourceRate, format, channels);
            if (r == VQZBANK_RESULT_OK)
                r = backward.init(cutoff, sourceRate, ZEVO_SOUND_FORMAT_PCMFLOAT, channels);
            if (r != VQZBANK_RESULT_OK)
                return r;
            starts.reserve((size_t)blocks);
            for (uint64_t k = 0; k < blocks; k++) {
                const uint64_t first = k * blockFrames;
                const uint32_t count = (uint32_t)std::min<uint64_t>(blockFrames, padded - first);
                starts.push_back(filter);
                wrapped.copy(first, count, raw.data());
                filter.processForward(raw.data(), forward.data(), count);
            }
        } else {
            toFloat.init(format, ZEVO_SOUND_FORMAT_PCMFLOAT, channels);
        }
        BankResampler resampler;
        resampler.init(ratio, channels);
        BankConverter back;
        back.init(ZEVO_SOUND_FORMAT_PCMFLOAT, format, channels);
        const uint64_t step = resampler.step();
        const uint32_t carry = kKernelBehind + kKernelAhead;
        // The window: the current block's frames, then the first frames after it (from the blocks made before).
        std::vector<float> window((size_t)(blockFrames + carry) * width);
        uint32_t carried = 0;
        std::vector<float> outBlock((size_t)blockFrames * width);
        uint64_t end = outFrames;
        for (uint64_t k = blocks; k-- > 0;) {
            const uint64_t first = k * blockFrames;
            const uint32_t count = (uint32_t)std::min<uint64_t>(blockFrames, padded - first);
            const size_t kept = std::min<size_t>(carried, carry);
            memmove(window.data() + (size_t)count * width, window.data(), kept * width * sizeof(float));
            carried = (uint32_t)kept + count;
            wrapped.copy(first, count, raw.data());
            VQZBANK_RESULT r;
            if (filtered) {
                BankLowpass again = starts[(size_t)k];
                r = again.processForward(raw.data(), forward.data(), count);
                if (r == VQZBANK_RESULT_OK)
                    r = backward.processBackward(forward.data(), window.data(), count);
            } else {
                r = toFloat.process(raw.data(), window.data(), count);
            }
            if (r != VQZBANK_RESULT_OK)
                return r;
            // Output frame j reads padded frames n(j) + wrap - 2 to n(j) + wrap + 3: those from this block on
            // are made here, where the window holds them all.
            const int64_t base = (int64_t)first + (int64_t)kKernelBehind - (int64_t)kWrapFrames;
            const uint64_t begin = firstOutputAt(base, step, outFrames);
            for (uint64_t j = begin; j < end;) {
                const uint32_t n = (uint32_t)std::min<uint64_t>(blockFrames, end - j);
                // The window's frame kKernelBehind is source frame `base`.
                const uint64_t position = j * step - ((uint64_t)base << 32);
                const uint32_t available = carried > kKernelBehind ? carried - kKernelBehind : 0;
                r = resampler.processAt(window.data() + (size_t)kKernelBehind * width, available, position,
                                        outBlock.data(), n);
                if (r == VQZBANK_RESULT_OK)
                    r = back.process(outBlock.data(), (uint8_t*)destination + j * frameBytes, n);
                if (r != VQZBANK_RESULT_OK)
                    return r;
                j += n;
            }
            end = begin;
        }
        return VQZBANK_RESULT_OK;
    } catch (const std::bad_alloc&) {
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
}

VQZBANK_RESULT prepareSamples(BankRawSound& sound, const PrepareRequest& request, unsigned int* flags,
                              int* warningCode, std::string* warning)
{
    if (!flags || !warningCode || !warning || sound.channels <= 0 || sound.rate <= 0 || !(request.targetRate > 0)
        || request.samplesPerBlock == 0)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    *warningCode = VQZBANK_RESULT_OK;
    const uint64_t target = (uint64_t)request.targetRate;
    const uint64_t rate = (uint64_t)sound.rate;
    const uint64_t blocks = request.samplesPerBlock;
    const uint64_t length = (uint64_t)sound.frames * target / rate;
    const uint64_t padded = (blocks + length - 1) / blocks * blocks;
    if (length > 0xFFFFFFF0u || padded > 0xFFFFFFF0u)
        return VQZBANK_RESULT_INVALID_ARGUMENT;
    if (length < blocks && !(*flags & VQZBANK_BUILD_NOSEAMLESSLOOP)) {
        char text[128];
        snprintf(text, sizeof(text),
                 "Source file must be larger than %d samples for seamless looping. Looping disabled.", (int)blocks);
        *warning = text;
        *warningCode = VQZBANK_RESULT_LOOP_TOO_SHORT;
        if (request.strict)
            return VQZBANK_RESULT_LOOP_TOO_SHORT;
        *flags |= VQZBANK_BUILD_NOSEAMLESSLOOP;
    }
    if (padded == sound.frames && target == rate) {
        sound.rate = (int)request.targetRate;
        return VQZBANK_RESULT_OK;
    }
    const uint64_t frameBytes = 2u * (uint64_t)sound.channels;
    const bool seamless = !(*flags & VQZBANK_BUILD_NOSEAMLESSLOOP);
    const uint64_t outFrames = seamless ? padded : length;
    std::vector<int16_t> data;
    try {
        data.assign((size_t)(padded * (uint64_t)sound.channels), 0);
    } catch (const std::bad_alloc&) {
        return VQZBANK_RESULT_OUT_OF_MEMORY;
    }
    const uint64_t inBytes = (uint64_t)sound.frames * frameBytes;
    if (outFrames && inBytes) {
        VQZBANK_RESULT r = resampleSamples(sound.samples.data(), inBytes, ZEVO_SOUND_FORMAT_PCM16, sound.channels,
                                           (float)sound.rate, data.data(), outFrames * frameBytes, true);
        if (r != VQZBANK_RESULT_OK)
            return r;
    }
    const double scale = inBytes ? (double)(outFrames * frameBytes) / (double)inBytes : 1.0;
    const uint32_t start = sound.loopStart ? (uint32_t)((sound.loopStart + 0.5) * scale) : 0;
    uint64_t end = (uint64_t)start + (uint64_t)((sound.loopEnd - sound.loopStart + 1) * scale + 0.5) - 1;
    if (padded && end > padded - 1)
        end = padded - 1;
    sound.loopStart = start;
    sound.loopEnd = (uint32_t)end;
    for (BankMarker& m : sound.markers) {
        if (m.frame != 0)
            m.frame = (uint32_t)((m.frame + 0.5) * scale);
        if (padded && m.frame > padded - 1)
            m.frame = (uint32_t)(padded - 1);
    }
    sound.samples.swap(data);
    sound.frames = (uint32_t)padded;
    sound.rate = (int)request.targetRate;
    return VQZBANK_RESULT_OK;
}

} // namespace VqzBank
