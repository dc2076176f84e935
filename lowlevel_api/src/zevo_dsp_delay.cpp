/*
 * Delays channels separately through one interleaved ring of samples, in which a shared write
 * position advances and a read position per channel trails it by that channel's delay in frames.
 * The parameter setters store targets, and readInternal picks them up at the start of a block. A
 * new maximum delay or channel count there replaces the ring and restarts it from silence, while a
 * new delay alone just moves that channel's read position. Creation follows the same order:
 * delays, then memory, then positions.
 */
#include "zevo_dsp_delay.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPDelay::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPDelay::NUM_PARAMS];
char sNames[DSPDelay::kChannels][16];
char sTexts[DSPDelay::kChannels][64];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPDelay>;

// Never idle: the line keeps its content through silence.
ZEVO_RESULT alwaysProcess(ZEVO_DSP_STATE*, int, unsigned int, unsigned int, int, int) { return ZEVO_OK; }

} // namespace

const DSPClassDescription* DSPDelay::getDescription()
{
    for (int k = 0; k < kChannels; k++) {
        snprintf(sNames[k], sizeof(sNames[k]), "Delay ch%d", k);
        snprintf(sTexts[k], sizeof(sTexts[k]), "Channel #%d delay in ms.  0  to 10000.  Default = 0.", k);
        describeFloatParameter(&sParameterRecords[k], sNames[k], "ms", sTexts[k], 0.0f, 10000.0f, 0.0f);
        sParameters[k] = &sParameterRecords[k];
    }
    describeFloatParameter(&sParameterRecords[PARAM_MAXDELAY], "Max delay", "ms",
                           "Maximum delay in ms.  1  to 10000.  Default = 10.", 1.0f, 10000.0f, 10.0f);
    sParameters[PARAM_MAXDELAY] = &sParameterRecords[PARAM_MAXDELAY];
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Delay", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPDelay),
                       ZEVO_DSP_TYPE_DELAY, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = alwaysProcess;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Rounds to the nearest frame: 10 ms at 48000 Hz gives 480, and 0.1 ms at 44100 Hz gives 4.
int DSPDelay::frames(float ms, int rate) noexcept { return (int)((float)rate * ms * 0.001f + 0.5f); }

ZEVO_RESULT DSPDelay::allocateLine() noexcept
{
    // One slot more than the longest delay, because a frame is written before the delayed one is
    // read. A maximum of 480 frames needs 481 slots; with 480, the read would land on the frame
    // just written.
    mLineLength = frames(mMax, mSystem->mSampleRate) + 1;
    if (mLineMemory)
        ZEVO_Memory_Free(mLineMemory);
    // The fields are cleared before the new allocation, so a failure leaves a null line and not a
    // dangling one.
    mLineMemory = nullptr;
    mLine = nullptr;
    mLineBytes = 0;
    const size_t bytes = (size_t)mLineLength * (size_t)(storedChannels() > 0 ? storedChannels() : 1) * sizeof(float);
    // The size test leaves room for the 16 bytes added for alignment.
    void* memory = bytes < ZEVO_MEMORY_MAX_BLOCK - 16 ? ZEVO_Memory_Calloc(bytes + 16) : nullptr;
    if (!memory)
        return ZEVO_ERR_MEMORY;
    mLineMemory = memory;
    // Rounds the address up to a multiple of 16, for example 0x1008 to 0x1010. mLineMemory keeps
    // the original address, which is the one that has to be freed.
    mLine = (float*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    mLineBytes = bytes;
    return ZEVO_OK;
}

// Needs mLineLength and mDelayFrames to be current. With 481 slots and a delay of 480, reading
// starts at slot 1 and reaches slot 0, the first one written, 480 frames later. A delay of zero
// starts at 0, since the subtraction would give an index one past the end.
ZEVO_RESULT DSPDelay::resetInternal() noexcept
{
    mWrite = 0;
    for (int k = 0; k < kChannels; k++)
        mReadPosition[k] = mDelayFrames[k] != 0 ? mLineLength - mDelayFrames[k] : 0;
    if (mLine)
        memset(mLine, 0, mLineBytes);
    return ZEVO_OK;
}

ZEVO_RESULT DSPDelay::createInternal()
{
    mLineChannels = 0;
    ZEVO_RESULT result = applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
    if (result != ZEVO_OK)
        return result;
    // Set before the delays are clamped to it and before allocateLine derives the ring length from
    // it.
    mMax = mMaxTarget;
    const SystemI* sys = mSystem;
    mLineChannels =
        sys->mSpeakerMode == ZEVO_SPEAKERMODE_RAW ? sys->mSpeakerModeChannels : getChannelsFromSpeakerMode(sys->mSpeakerMode);
    const int rate = sys->mSampleRate;
    for (int k = 0; k < kChannels; k++) {
        mDelay[k] = mDelayTarget[k] < mMax ? mDelayTarget[k] : mMax;
        mDelayFrames[k] = frames(mDelay[k], rate);
    }
    result = allocateLine();
    if (result != ZEVO_OK)
        return result;
    return resetInternal();
}

ZEVO_RESULT DSPDelay::releaseInternal()
{
    if (mLineMemory)
        ZEVO_Memory_Free(mLineMemory);
    mLineMemory = nullptr;
    mLine = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT DSPDelay::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    // Set by a new channel count or maximum. Either alters the layout or length of the ring, so
    // the old contents can't be carried over.
    bool changed = channels != mLineChannels;
    mLineChannels = channels;
    const float maxTarget = loadFloat(&mMaxTarget);
    if (maxTarget != mMax) {
        mMax = maxTarget;
        changed = true;
    }
    if (changed || !mLine) {
        const ZEVO_RESULT result = allocateLine();
        if (result != ZEVO_OK)
            return result;
    }
    const int rate = mSystem->mSampleRate;
    const int stored = storedChannels();
    for (int k = 0; k < stored; k++) {
        float target = loadFloat(&mDelayTarget[k]);
        // After such a change the frames are recalculated for all stored channels, even those
        // whose target is the same.
        if (target != mDelay[k] || changed) {
            if (target > mMax) {
                target = mMax;
                // Writes the limited value back, so that the getter reports the delay in use and
                // the next block finds target and delay equal. With a maximum of 10 ms, a request
                // for 50 becomes 10 and stays 10 if the maximum is raised later.
                storeFloat(&mDelayTarget[k], target);
            }
            mDelay[k] = target;
            mDelayFrames[k] = frames(target, rate);
            mReadPosition[k] = mWrite - mDelayFrames[k];
            // One addition is enough, as a delay is at most mLineLength - 1. With 481 slots, write
            // position 100 and delay 480, -380 becomes 101.
            if (mReadPosition[k] < 0)
                mReadPosition[k] += mLineLength;
        }
    }
    // Has to follow the loop, because it places the read positions from the new frame counts;
    // those computed in the loop are replaced.
    if (changed)
        resetInternal();

    const int L = mLineLength;
    unsigned int done = 0;
    while (done < length) {
        // A chunk ends where the ring does, so the write slot needs no wrap test per frame. With
        // 481 slots, write position 400 and 1024 frames, the chunks are 81, 481 and 462.
        unsigned int chunk = length - done;
        if ((unsigned int)(L - mWrite) < chunk)
            chunk = (unsigned int)(L - mWrite);
        for (unsigned int f = 0; f < chunk; f++) {
            const float* x = in + (size_t)(done + f) * (size_t)channels;
            float* y = out + (size_t)(done + f) * (size_t)channels;
            float* slot = mLine + (size_t)(mWrite + (int)f) * (size_t)stored;
            // Storing before reading lets a delay of zero return the current sample. It also
            // allows in and out to be the same buffer, as the frame is saved before it is
            // overwritten.
            memcpy(slot, x, sizeof(float) * (size_t)stored);
            for (int k = 0; k < stored; k++) {
                int& r = mReadPosition[k];
                y[k] = mLine[(size_t)r * (size_t)stored + (size_t)k];
                if (++r >= L)
                    r = 0;
            }
            // Channels beyond the stored ones pass through undelayed.
            for (int k = stored; k < channels; k++)
                y[k] = x[k];
        }
        done += chunk;
        mWrite += (int)chunk;
        if (mWrite >= L)
            mWrite = 0;
    }
    return ZEVO_OK;
}

// Stores targets without checking them against the maximum; readInternal limits them. An unknown
// index is ignored and still returns success.
ZEVO_RESULT DSPDelay::setParameterFloatInternal(int index, float value) noexcept
{
    if (index >= 0 && index < kChannels)
        storeFloat(&mDelayTarget[index], value);
    else if (index == PARAM_MAXDELAY)
        storeFloat(&mMaxTarget, value);
    return ZEVO_OK;
}

// Reads the targets. An unknown index returns success but leaves value and text untouched.
ZEVO_RESULT DSPDelay::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float v = 0.0f;
    if (index >= 0 && index < kChannels)
        v = loadFloat(&mDelayTarget[index]);
    else if (index == PARAM_MAXDELAY)
        v = loadFloat(&mMaxTarget);
    else
        return ZEVO_OK;
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

} // namespace Zevo
