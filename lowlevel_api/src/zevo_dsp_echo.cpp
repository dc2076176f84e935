/*
 * Mixes an input with its own delayed, fed-back copy, kept as 16-bit frames in a ring buffer.
 * Setters only store targets and queue a packet; the mixer side takes feedback, dry and wet in
 * applyQueuedTargets when the packet runs, and the delay in beforeMix on the clock event, because
 * a new delay can move or replace the line. readInternal then finishes a running crossfade frame
 * by frame and leaves the rest of the block to a vector kernel. The line is first built by
 * beforeMix or readInternal, not at creation.
 */
#include "zevo_dsp_echo.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_queue.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_globals.h"
#include "zevo_kernels.h"
#include "zevo_kernels_effects_math.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPEcho::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPEcho::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                             &sParameterRecords[2], &sParameterRecords[3]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPEcho>;
DSPEcho* unitOf(ZEVO_DSP_STATE* state) { return Callbacks::unitOf(state); }

ZEVO_RESULT shouldIProcessCallback(ZEVO_DSP_STATE* state, int inputsIdle, unsigned int length, unsigned int, int,
                                   int)
{
    return unitOf(state)->shouldIProcess(inputsIdle != 0, length);
}

// Brings a ring index into 0 to length - 1. The remainder of a negative value is negative in C++,
// so wrap(-10, 100) goes through -10 to 90. Without a line the length is 0, and the early return
// avoids dividing by it.
inline int wrap(int value, int length) noexcept
{
    if (length <= 0)
        return 0;
    value %= length;
    return value < 0 ? value + length : value;
}

} // namespace

const DSPClassDescription* DSPEcho::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_DELAY], "Delay", "ms",
                           "Echo delay in ms.  5 to 5000.  Default = 500.", 5.0f, 5000.0f, 500.0f);
    describeFloatParameter(&sParameterRecords[PARAM_FEEDBACK], "Feedback", "%",
                           "Echo decay per delay.  0 to 100.  100.0 = No decay, 0.0 = total decay.  Default = 50.0",
                           0.0f, 100.0f, 50.0f);
    describeFloatParameter(&sParameterRecords[PARAM_DRYLEVEL], "DryLevel", "dB",
                           "Volume of original signal to pass to output.  -80.0f to 10.0f. Default = 0.0.", -80.0f,
                           10.0f, 0.0f);
    describeFloatParameter(&sParameterRecords[PARAM_WETLEVEL], "WetLevel", "dB",
                           "Volume of echo delay signal to pass to output.  -80.0f to 10.0f. Default = 0.0.", -80.0f,
                           10.0f, 0.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    // The two hook flags match the events that classHook handles: the clock for delay changes and
    // line building, the command for the other targets.
    describeSystemUnit(&d, &cls, "Zevo Echo", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPEcho),
                       ZEVO_DSP_TYPE_ECHO, DSP_HOOK_CLOCK | DSP_HOOK_COMMAND, classHook);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// 10 ms at 44100 Hz is 441 frames, which becomes 448.
int DSPEcho::delayFrames(float ms, int rate) noexcept
{
    const int frames = (int)(ms * 0.001f * (float)rate + 0.5f);
    return (frames + 7) & ~7;
}

// This is (delay + 128) / half rounded up, so the line keeps at least 128 frames beyond the delay,
// the same margin beforeMix tests for. At 48000 Hz a delay of 19200 gives 43327 / 24000 = 1
// half-second, or 24000 frames, and a delay of 28800 gives 48000. A rate below 2 uses 1 to avoid
// dividing by 0.
int DSPEcho::lineFrames(int delay, int rate) noexcept
{
    const int half = rate / 2 > 0 ? rate / 2 : 1;
    return ((((delay + half + 127) / half) * half) + 7) & ~7;
}

float DSPEcho::tailSeconds(float feedbackFraction, float wetDB, float delayMs) noexcept
{
    if (feedbackFraction >= 1.0f)
        return -1.0f;
    // The level change per repeat in dB. Zero feedback has no logarithm, so -80 stands in.
    // Feedback 0.5 gives about -6.02, and with wet 0 dB and 500 ms the tail is (1 + 100 / 6.02) *
    // 0.5, about 8.8 seconds.
    const float g = feedbackFraction > 0.0f ? 20.0f * log10f(feedbackFraction) : -80.0f;
    return (1.0f - (wetDB + 100.0f) / g) * delayMs * 0.001f;
}

// Only the clock event can report a failure, namely that of building a line.
ZEVO_RESULT DSPEcho::classHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    DSPEcho* echo = unitOf(state);
    if (event == DSP_HOOK_CLOCK)
        return echo->beforeMix();
    if (event == DSP_HOOK_COMMAND)
        echo->applyQueuedTargets();
    return ZEVO_OK;
}

// Sets the mixer's values equal to the targets, so the first clock event sees no delay change and
// goes straight to building the missing line. The defaults come from the records that
// getDescription fills, which must have run before.
ZEVO_RESULT DSPEcho::createInternal()
{
    mLineChannels = 1;
    mLastChannels = 1;
    mLine = nullptr;
    mLineMemory = nullptr;
    mLineBytes = 0;
    mLineLength = 0;
    mDelayFrames = 0;
    mCrossfade = 0;
    // Defaults straight into the targets: a queued update would reach the mixer while the fields below are
    // still being written.
    storeFloat(&mDelayTarget, sParameterRecords[PARAM_DELAY].floatdesc.defaultval);
    storeFloat(&mFeedbackTarget, sParameterRecords[PARAM_FEEDBACK].floatdesc.defaultval);
    storeFloat(&mDryTarget, sParameterRecords[PARAM_DRYLEVEL].floatdesc.defaultval);
    storeFloat(&mWetTarget, sParameterRecords[PARAM_WETLEVEL].floatdesc.defaultval);
    mDelay = mDelayTarget;
    mFeedback = mFeedbackTarget;
    mFeedbackFraction = mFeedback * 0.01f;
    mDry = mDryTarget;
    mDryGain = levelToGain(mDry);
    mWet = mWetTarget;
    mWetGain = levelToGain(mWet);
    mTail = tailSeconds(mFeedbackFraction, mWet, mDelay);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEcho::releaseInternal()
{
    if (mLineMemory)
        ZEVO_Memory_Free(mLineMemory);
    mLineMemory = nullptr;
    mLine = nullptr;
    return ZEVO_OK;
}

// Replaces the line with a new one for mLineChannels channels; frames of 0 derives the delay from
// mDelay. The old block is freed first, so a caller that still needs its history must detach both
// pointers beforehand, as beforeMix does. On failure the line is null and its length 0, which
// readInternal takes as the sign to pass the input through.
ZEVO_RESULT DSPEcho::allocateLine(int frames) noexcept
{
    const int rate = mSystem->mSampleRate;
    mDelayFrames = frames ? frames : delayFrames(mDelay, rate);
    mLineLength = lineFrames(mDelayFrames, rate);
    const size_t samples = (size_t)mLineLength * (size_t)mLineChannels;
    if (mLineMemory)
        ZEVO_Memory_Free(mLineMemory);
    mLineMemory = nullptr;
    mLine = nullptr;
    const size_t bytes = samples * sizeof(int16_t);
    void* memory = bytes > 0 && bytes < ZEVO_MEMORY_MAX_BLOCK - 16 ? ZEVO_Memory_Calloc(bytes + 16) : nullptr;
    if (!memory) {
        mLineBytes = 0;
        mLineLength = 0;
        return ZEVO_ERR_MEMORY;
    }
    mLineMemory = memory;
    // Rounds up to a 16-byte boundary, which moves the start by at most 15 of the 16 spare bytes.
    // mLineMemory keeps the address that must be freed.
    mLine = (int16_t*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
    mLineBytes = (unsigned int)bytes;
    mLastChannels = mLineChannels;
    return ZEVO_OK;
}

// Puts the write position one delay ahead of the read position over a cleared line, so the first
// echo comes after a full delay of silence.
ZEVO_RESULT DSPEcho::resetInternal() noexcept
{
    if (mDelayFrames == 0)
        mDelayFrames = delayFrames(mDelay, mSystem->mSampleRate);
    mWrite = mDelayFrames;
    mRead = 0;
    mCrossfade = 0;
    if (mLine)
        memset(mLine, 0, mLineBytes);
    // A line shorter than the delay (only after a failed growth) restarts the write position inside it.
    if (mWrite >= mLineLength)
        mWrite = 0;
    return ZEVO_OK;
}

// Gains are derived only when a value has changed, which keeps the power and logarithm calls out
// of the sample loops.
void DSPEcho::applyQueuedTargets() noexcept
{
    const float feedback = loadFloat(&mFeedbackTarget);
    if (feedback != mFeedback) {
        mFeedback = feedback;
        mFeedbackFraction = feedback * 0.01f;
        mTail = tailSeconds(mFeedbackFraction, mWet, mDelay);
    }
    const float dry = loadFloat(&mDryTarget);
    if (dry != mDry) {
        mDry = dry;
        mDryGain = levelToGain(dry);
    }
    const float wet = loadFloat(&mWetTarget);
    if (wet != mWet) {
        mWet = wet;
        mWetGain = levelToGain(wet);
    }
}

// Copies the old ring into the new line and frees the old memory. mWrite must still be the old
// write position on entry, while mLine, mLineLength and mDelayFrames already describe the new
// line.
void DSPEcho::growLine(int16_t* oldLine, void* oldMemory, int oldLength, int distance) noexcept
{
    const int c = mLineChannels;
    if (oldLine) {
        // The old line's oldest frame (at its write position) onwards, ending just before the new write position.
        const int start = wrap(mDelayFrames - oldLength, mLineLength);
        for (int i = 0; i < oldLength; i++) {
            const int from = (mWrite + i) % oldLength;
            const int to = (start + i) % mLineLength;
            memcpy(mLine + (size_t)to * c, oldLine + (size_t)from * c, sizeof(int16_t) * (size_t)c);
        }
        // The oldest frames now follow the silence of the new line's start: fade them in.
        const int fade = oldLength < kFadeInFrames ? oldLength : kFadeInFrames;
        // The scale climbs from 1/129 to at most 128/129, so the frame after the fade joins
        // without a step.
        for (int n = 1; n <= fade; n++) {
            int16_t* frame = mLine + (size_t)((start + n - 1) % mLineLength) * c;
            const float scale = (float)n / (float)(kFadeInFrames + 1);
            for (int k = 0; k < c; k++)
                frame[k] = Kernels::echoSaturate((float)frame[k] * Kernels::kEchoLineScale * scale);
        }
        ZEVO_Memory_Free(oldMemory);
    }
    mWrite = mDelayFrames;
    // The old delay measured back from the new write position: an old distance of 19200 with a new
    // delay of 28800 reads on from frame 9600, while the new position starts at 0 in the silence.
    // A distance of 0 makes both equal, so no crossfade starts.
    mReadOld = distance ? mDelayFrames - distance : 0;
    mRead = 0;
}

ZEVO_RESULT DSPEcho::beforeMix() noexcept
{
    int crossfade = mCrossfade;
    const int rate = mSystem->mSampleRate;
    const float delayTarget = loadFloat(&mDelayTarget);
    // A change that arrives during a crossfade waits: the target still differs from mDelay, so a
    // clock event after the fade picks it up.
    if (delayTarget != mDelay && crossfade == 0) {
        mDelay = delayTarget;
        mTail = tailSeconds(mFeedbackFraction, mWet, mDelay);
        if (mLineChannels == mLastChannels) {
            const int oldLength = mLineLength;
            mDelayFrames = delayFrames(mDelay, rate);
            if (oldLength < mDelayFrames + 128) {
                // Measured before the line is replaced, since growLine needs the old delay to
                // place the old read position.
                const int distance = wrap(mWrite - mRead, oldLength);
                int16_t* oldLine = mLine;
                void* oldMemory = mLineMemory;
                // Detached so that allocateLine doesn't free the history; from here growLine or
                // the failure path frees it.
                mLine = nullptr;
                mLineMemory = nullptr;
                const ZEVO_RESULT result = allocateLine(mDelayFrames);
                if (result != ZEVO_OK) {
                    // Without the longer line the unit passes its input until the next attempt.
                    if (oldMemory)
                        ZEVO_Memory_Free(oldMemory);
                    mCrossfade = 0;
                    return result;
                }
                growLine(oldLine, oldMemory, oldLength, distance);
            } else {
                // The line is long enough, so only the read position jumps. At write position 1000
                // in a line of 48000, a delay of 9600 reads from -8600, wrapped to 39400.
                mReadOld = mRead;
                mRead = wrap(mWrite - mDelayFrames, oldLength);
            }
            // Changes that round to the same frame count need no fade: 500.05 ms and 500.1 ms at
            // 48000 Hz are both 24008 frames.
            if (mRead != mReadOld)
                crossfade = kCrossfadeFrames;
        }
    }
    // A line built here starts silent, so a running crossfade is dropped with the old history.
    if (mLineChannels != mLastChannels || !mLine) {
        mLineChannels = mLastChannels > 0 ? mLastChannels : 1;
        mCrossfade = 0;
        mDelayFrames = delayFrames(mDelay, rate);
        ZEVO_RESULT result = allocateLine(mDelayFrames);
        if (result == ZEVO_OK)
            result = resetInternal();
        return result;
    }
    mCrossfade = crossfade;
    return ZEVO_OK;
}

// Runs the frames that need two read positions and returns how many it did, the smaller of the
// block and the remaining fade. Channels must equal mLineChannels, because it is the stride of the
// line.
int DSPEcho::crossfadeFrames(const float* in, float* out, int frames, int channels) noexcept
{
    const float fb = mFeedbackFraction;
    int done = 0;
    while (done < frames && mCrossfade > 0) {
        // The old position's weight falls from 1 to 1/2048 and the new one has the rest, so at
        // 1024 both count half.
        const float a = (float)mCrossfade / (float)kCrossfadeFrames;
        const int16_t* oldFrame = mLine + (size_t)mReadOld * channels;
        const int16_t* newFrame = mLine + (size_t)mRead * channels;
        int16_t* writeFrame = mLine + (size_t)mWrite * channels;
        for (int c = 0; c < channels; c++) {
            const float s = ((float)oldFrame[c] * a + (float)newFrame[c] * (1.0f - a)) * Kernels::kEchoLineScale;
            // The input is read before the output is written, so both may be the same buffer.
            const float x = in[(size_t)done * channels + c];
            out[(size_t)done * channels + c] = s * mWetGain + x * mDryGain;
            writeFrame[c] = Kernels::echoSaturate(s * fb + x);
        }
        if (++mReadOld >= mLineLength)
            mReadOld = 0;
        if (++mRead >= mLineLength)
            mRead = 0;
        if (++mWrite >= mLineLength)
            mWrite = 0;
        mCrossfade--;
        done++;
    }
    return done;
}

ZEVO_RESULT DSPEcho::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    if (channels != mLineChannels) {
        mLineChannels = channels;
        // Fewer channels than the line was allocated for fit in the existing memory, so only the
        // reset below is needed to clear frames laid out with another stride.
        if (channels > mLastChannels || !mLine)
            result = allocateLine(mDelayFrames);
        if (result == ZEVO_OK)
            result = resetInternal();
    }
    if (!mLine || mLineLength <= 0 || result != ZEVO_OK) {
        // No line: the input passes through, and the next event 1 tries again.
        if (out != in)
            memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
        return result;
    }
    const int frames = (int)length;
    // A fade of 2048 frames spans four blocks of 512, with no frames left for the kernel in those
    // blocks.
    const int faded = crossfadeFrames(in, out, frames, channels);
    if (faded < frames) {
        const size_t offset = (size_t)faded * (size_t)channels;
        gVectorKernels.echoBlock(out + offset, in + offset, mLine, mRead, mWrite, &mRead, &mWrite, mLineLength,
                                 mWetGain, mDryGain, mFeedbackFraction, frames - faded, channels);
    }
    return ZEVO_OK;
}

// The target is stored before the packet is queued, so it is in place when the mixer runs the
// packet.
ZEVO_RESULT DSPEcho::setParameterFloatInternal(int index, float value)
{
    switch (index) {
    case PARAM_DELAY:
        storeFloat(&mDelayTarget, value);
        break;
    case PARAM_FEEDBACK:
        storeFloat(&mFeedbackTarget, value);
        break;
    case PARAM_DRYLEVEL:
        storeFloat(&mDryTarget, value);
        break;
    case PARAM_WETLEVEL:
        storeFloat(&mWetTarget, value);
        break;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The mixer takes the new targets when it runs this packet.
    return queueUnitUpdate(this);
}

ZEVO_RESULT DSPEcho::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    // Answers from the targets, so a value reads back at once, before the mixer has taken it. An
    // index out of range leaves both outputs untouched.
    const float targets[NUM_PARAMS] = {loadFloat(&mDelayTarget), loadFloat(&mFeedbackTarget), loadFloat(&mDryTarget),
                                       loadFloat(&mWetTarget)};
    if (index < 0 || index >= NUM_PARAMS)
        return ZEVO_OK;
    if (value)
        *value = targets[index];
    if (text)
        snprintf(text, 32, index == PARAM_DELAY ? "%.02f" : "%.1f", (double)targets[index]);
    return ZEVO_OK;
}

ZEVO_RESULT DSPEcho::shouldIProcess(bool inputsIdle, unsigned int length) noexcept
{
    // Written as a negation so that a NaN tail, like the negative one of an endless echo, keeps
    // the unit running.
    if (!(mTail >= 0.0f))
        return ZEVO_OK;
    if (!inputsIdle) {
        // Active input rearms the full tail: 8.8 seconds at 48000 Hz are about 422400 frames,
        // which idle blocks then count down before silence is reported.
        mTailCountdown = (int)((float)mSystem->mSampleRate * mTail);
        return ZEVO_OK;
    }
    if (mTailCountdown == 0)
        return ZEVO_ERR_DSP_SILENCE;
    // Stops at exactly 0, the value tested above, when a block is longer than what remains.
    mTailCountdown = mTailCountdown > (int)length ? mTailCountdown - (int)length : 0;
    return ZEVO_OK;
}

} // namespace Zevo
