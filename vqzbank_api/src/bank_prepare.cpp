#include "bank_prepare.h"

#include "bank_lowpass.h"
#include "bank_resampler.h"
#include "zevo_common.h"

#include <new>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace VqzBank {

namespace {

/// Frames of wrap-around on each side of the sound, for the interpolator and the filter's run-in.
const uint32_t kWrapFrames = 8;

} // namespace

VQZBANK_RESULT resampleSamples(const void* source, uint64_t sourceBytes, int format, int channels, float sourceRate,
                               void* destination, uint64_t destinationBytes, bool lowpass)
{
    const int sampleBytes = pcmBytesPerSample(format);
    if (!source || !destination || !sourceBytes || !destinationBytes || channels <= 0 || !(sourceRate > 0)
        || !sampleBytes)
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
    try {
        // The sound with its last frames before it and its first frames after it; a sound shorter than the
        // wrap repeats itself to fill it.
        const uint64_t padded = inFrames + 2 * kWrapFrames;
        std::vector<uint8_t> wrap((size_t)(padded * frameBytes));
        const uint8_t* src = (const uint8_t*)source;
        for (uint64_t f = 0; f < padded; f++) {
            const uint64_t from = (f + inFrames * kWrapFrames - kWrapFrames) % inFrames;
            memcpy(wrap.data() + f * frameBytes, src + from * frameBytes, (size_t)frameBytes);
        }
        std::vector<float> floats((size_t)(padded * (uint64_t)channels));
        if (ratio >= 1.0 && lowpass) {
            BankLowpass filter;
            const float cutoff = (float)(sourceRate / ratio * 0.5);
            VQZBANK_RESULT r = filter.init(cutoff, sourceRate, format, channels);
            if (r == VQZBANK_RESULT_OK)
                r = filter.processForward(wrap.data(), floats.data(), (uint32_t)padded);
            if (r == VQZBANK_RESULT_OK)
                r = filter.init(cutoff, sourceRate, ZEVO_SOUND_FORMAT_PCMFLOAT, channels);
            if (r == VQZBANK_RESULT_OK)
                r = filter.processBackward(floats.data(), floats.data(), (uint32_t)padded);
            if (r != VQZBANK_RESULT_OK)
                return r;
        } else {
            BankConverter toFloat;
            toFloat.init(format, ZEVO_SOUND_FORMAT_PCMFLOAT, channels);
            VQZBANK_RESULT r = toFloat.process(wrap.data(), floats.data(), (uint32_t)padded);
            if (r != VQZBANK_RESULT_OK)
                return r;
        }
        std::vector<float> out((size_t)(outFrames * (uint64_t)channels));
        BankResampler resampler;
        resampler.init(ratio, channels);
        VQZBANK_RESULT r = resampler.process(floats.data() + (size_t)kWrapFrames * (size_t)channels, out.data(),
                                             (uint32_t)outFrames);
        if (r != VQZBANK_RESULT_OK)
            return r;
        BankConverter back;
        back.init(ZEVO_SOUND_FORMAT_PCMFLOAT, format, channels);
        return back.process(out.data(), destination, (uint32_t)outFrames);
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
