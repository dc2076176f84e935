// The output's mix step: one block of the DSP graph per call, converted to the device format, with the user and
// plug-in callbacks around it. Runs on the mixer thread (or the thread that drives a non-real-time output).
#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

int outputBytesPerSample(ZEVO_SOUND_FORMAT format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8:
        return 1;
    case ZEVO_SOUND_FORMAT_PCM16:
        return 2;
    case ZEVO_SOUND_FORMAT_PCM24:
        return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

namespace {

// System callback types around each mix step.
const unsigned int kCallbackPreMix = 0x20;
const unsigned int kCallbackPostMix = 0x40;
const unsigned int kCallbackMidMix = 0x100;

inline float clampUnit(float v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

// Float block to the device format, clipped; 8-bit data stays signed inside the engine.
void convertFromFloat(void* destination, const float* source, ZEVO_SOUND_FORMAT format, unsigned int samples) noexcept
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: {
        int8_t* d = (int8_t*)destination;
        for (unsigned int i = 0; i < samples; i++)
            d[i] = (int8_t)lrintf(clampUnit(source[i]) * 127.0f);
        break;
    }
    case ZEVO_SOUND_FORMAT_PCM16: {
        int16_t* d = (int16_t*)destination;
        for (unsigned int i = 0; i < samples; i++)
            d[i] = (int16_t)lrintf(clampUnit(source[i]) * 32767.0f);
        break;
    }
    case ZEVO_SOUND_FORMAT_PCM24: {
        uint8_t* d = (uint8_t*)destination;
        for (unsigned int i = 0; i < samples; i++) {
            int32_t v = (int32_t)lrint((double)clampUnit(source[i]) * 8388607.0);
            d[i * 3] = (uint8_t)(v & 0xFF);
            d[i * 3 + 1] = (uint8_t)((v >> 8) & 0xFF);
            d[i * 3 + 2] = (uint8_t)((v >> 16) & 0xFF);
        }
        break;
    }
    case ZEVO_SOUND_FORMAT_PCM32: {
        int32_t* d = (int32_t*)destination;
        for (unsigned int i = 0; i < samples; i++)
            d[i] = (int32_t)lrint((double)clampUnit(source[i]) * 2147483647.0);
        break;
    }
    default:
        memcpy(destination, source, samples * sizeof(float));
        break;
    }
}

// Channel order 1 exchanges channels 4-5 with 6-7 of every 8-channel frame; order 5 exchanges 2-3 with 4-5 of
// 6- and 8-channel frames.
void reorderChannels(float* buffer, unsigned int frames, int channels, int order) noexcept
{
    int a = -1;
    int b = -1;
    if (order == 1 && channels == 8) {
        a = 4;
        b = 6;
    } else if (order == 5 && (channels == 6 || channels == 8)) {
        a = 2;
        b = 4;
    }
    if (a < 0)
        return;
    for (unsigned int f = 0; f < frames; f++) {
        float* frame = buffer + f * (unsigned int)channels;
        float t0 = frame[a];
        float t1 = frame[a + 1];
        frame[a] = frame[b];
        frame[a + 1] = frame[b + 1];
        frame[b] = t0;
        frame[b + 1] = t1;
    }
}

} // namespace

ZEVO_RESULT Output::mixCallback(ZEVO_OUTPUT_STATE* state, void* buffer, unsigned int length)
{
    return fromState(state)->mix(buffer, length);
}

void* Output::allocCallback(unsigned int size, unsigned int align, const char* file, int line)
{
    return gGlobals->mMemPool->allocAligned((int)size, align ? (int)align : 16, file, line, 0x10, false);
}

void Output::freeCallback(void* ptr, const char* file, int line)
{
    if (ptr)
        gGlobals->mMemPool->freeAligned(ptr, file, line);
}

ZEVO_RESULT Output::copyPortCallback(ZEVO_OUTPUT_STATE* state, unsigned long long portId, void* buffer,
                                     unsigned int length)
{
    return fromState(state)->readFromPort(portId, buffer, length);
}

ZEVO_RESULT Output::mix(void* buffer, unsigned int length)
{
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int savedFloatMode = 0;
    ZEVO_OS_DenormalFlush_Enable(&savedFloatMode);

    ZEVO_RESULT result = ZEVO_OK;
    const unsigned int samples = length * (unsigned int)(mNumChannels > 0 ? mNumChannels : 0);
    float* target = (float*)buffer;
    if (mFormat != ZEVO_SOUND_FORMAT_PCMFLOAT) {
        // The scratch block is made before the mixer runs; an output mixed without a start makes it here once.
        if (!mMixScratch || mMixScratchSamples < samples) {
            if (prepareMixScratch() != ZEVO_OK || mMixScratchSamples < samples) {
                ZEVO_OS_DenormalFlush_Restore(savedFloatMode);
                return ZEVO_ERR_MEMORY;
            }
        }
        target = mMixScratch;
    }

    // Without an output resampler the device runs at the engine rate and takes exactly one block.
    if (length != mSystem->mDSPBlockSize) {
        ZEVO_ASSERT_FAILED("length == mSystem->mDSPBlockSize");
        result = ZEVO_ERR_TOO_LONG;
    } else {
        result = mixBlock(target, length);
        if (result != ZEVO_OK)
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Output::mix", "Error during mix.  ZEVO_RESULT = %2d -- %s\n",
                     (int)result, ZEVO_ErrorString(result));
    }
    if (result == ZEVO_OK && mFormat != ZEVO_SOUND_FORMAT_PCMFLOAT)
        convertFromFloat(buffer, target, mFormat, samples);

    ZEVO_OS_DenormalFlush_Restore(savedFloatMode);
    return result;
}

ZEVO_RESULT Output::mixResampleCallback(void* unit, float* buffer, unsigned int length, unsigned int* outLength)
{
    // The resampler unit hands its user data (the output) as `unit`'s owner; the graph layer wires it.
    Output* output = (Output*)unit;
    if (!output || !buffer)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_RESULT result = output->mixBlock(buffer, length);
    if (result != ZEVO_OK)
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Output::mixResampleCallback",
                 "Error during mix.  ZEVO_RESULT = %2d -- %s\n", (int)result, ZEVO_ErrorString(result));
    if (outLength)
        *outLength = length;
    return result;
}

ZEVO_RESULT Output::mixBlock(float* buffer, unsigned int length) noexcept
{
    if (length != mSystem->mDSPBlockSize)
        ZEVO_ASSERT_FAILED("length == mSystem->mDSPBlockSize");
    beginMix();
    ZEVO_RESULT result = readMasterMix(buffer, length);
    endMix();
    return result;
}

void Output::beginMix() noexcept
{
    SystemI* system = mSystem;
    if (system->mCallback && (system->mCallbackMask & kCallbackPreMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackPreMix, nullptr, nullptr,
                          system->mCallbackUserData);
    system->enterCrit(ZEVO_CRIT_MIXER);
    system->enterCrit(ZEVO_CRIT_MIXER_GRAPH);
    system->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    notifyPluginsMixStage(0);
    mMixTick++;
    system->leaveCrit(ZEVO_CRIT_MIXER_GRAPH);
    system->fireInternalCallback(0x100001u, nullptr, nullptr);
    if (system->mCallback && (system->mCallbackMask & kCallbackMidMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackMidMix, nullptr, nullptr,
                          system->mCallbackUserData);
    notifyPluginsMixStage(2);
}

ZEVO_RESULT Output::readMasterMix(float* buffer, unsigned int length) noexcept
{
    // The master channel group's block: the graph has no head unit to run yet, so the master mix is silence.
    const int channels = mNumChannels > 0 ? mNumChannels : 0;
    memset(buffer, 0, (size_t)length * (size_t)channels * sizeof(float));
    mixObjects3D(buffer, channels, length);
    reorderChannels(buffer, length, channels, mChannelOrder);
    return ZEVO_OK;
}

void Output::endMix() noexcept
{
    SystemI* system = mSystem;
    notifyPluginsMixStage(1);
    system->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    system->leaveCrit(ZEVO_CRIT_MIXER);
    if (system->mCallback && (system->mCallbackMask & kCallbackPostMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackPostMix, nullptr, nullptr,
                          system->mCallbackUserData);
}

void Output::mixObjects3D(float* buffer, int channels, unsigned int length) noexcept
{
    // No back-end here renders 3D objects, and the engine holds no object candidates without a 3D object
    // panner: every candidate would be mixed into the bed by its panner's connection.
    (void)buffer;
    (void)channels;
    (void)length;
}

void Output::freeObjects3D()
{
}

void Output::notifyPluginsMixStage(int stage) noexcept
{
    PluginFactory* factory = mSystem ? mSystem->mPluginFactory : nullptr;
    if (!factory)
        return;
    LinkedListNode* hooks = &factory->getMixHookList();
    ZEVO_DSP_STATE state;
    memset(&state, 0, sizeof(state));
    state.functions = &mSystem->mDSPStateFunctions;
    state.systemobject = mSystem->mIndex;
    for (LinkedListNode* n = hooks->getNext(); n != hooks; n = n->getNext()) {
        DSPNode* node = (DSPNode*)n->getData();
        if (node && node->mClass.mDescription && node->mClass.mDescription->sys_mix)
            node->mClass.mDescription->sys_mix(&state, stage);
    }
}

} // namespace Zevo
