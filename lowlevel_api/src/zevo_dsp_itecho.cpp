/*
 * Mixes each of the first two channels with a delayed copy of itself, read from a circular line
 * that is fed with the input plus a share of its own output. Setters write target fields and queue
 * an update; update then copies the targets into the fields that processing reads, and replaces a
 * line whose delay has changed. The unit owns the line memory, which update and releaseInternal
 * free. A line that could not be allocated leaves its channel dry.
 */
#include "zevo_dsp_itecho.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_queue.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPITEcho::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPITEcho::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                               &sParameterRecords[2], &sParameterRecords[3],
                                                               &sParameterRecords[4]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPITEcho>;
DSPITEcho* unitOf(ZEVO_DSP_STATE* state) { return Callbacks::unitOf(state); }

ZEVO_RESULT processCallback(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                            ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    return unitOf(state)->processInternal(length, in, out, op);
}

} // namespace

const DSPClassDescription* DSPITEcho::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_WETDRYMIX], "WetDryMix", "",
                           "Ratio of wet (processed) signal to dry (unprocessed) signal. Must be in the range from 0.0 "
                           "through 100.0 (all wet). The default value is 50.",
                           0.0f, 100.0f, 50.0f);
    describeFloatParameter(&sParameterRecords[PARAM_FEEDBACK], "Feedback", "%",
                           "Percentage of output fed back into input, in the range from 0.0 through 100.0. The default "
                           "value is 50.",
                           0.0f, 100.0f, 50.0f);
    describeFloatParameter(&sParameterRecords[PARAM_LEFTDELAY], "LeftDelay", "ms",
                           "Delay for left channel, in milliseconds, in the range from 1.0 through 2000.0. The default "
                           "value is 500 ms.",
                           1.0f, 2000.0f, 500.0f);
    describeFloatParameter(&sParameterRecords[PARAM_RIGHTDELAY], "RightDelay", "ms",
                           "Delay for right channel, in milliseconds, in the range from 1.0 through 2000.0. The default "
                           "value is 500 ms.",
                           1.0f, 2000.0f, 500.0f);
    describeFloatParameter(&sParameterRecords[PARAM_PANDELAY], "PanDelay", "",
                           "Value that specifies whether to swap left and right delays with each successive echo. The "
                           "default value is zero, meaning no swap. Possible values are defined as 0.0 (equivalent to "
                           "FALSE) and 1.0 (equivalent to TRUE).",
                           0.0f, 1.0f, 0.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo IT Echo", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPITEcho),
                       ZEVO_DSP_TYPE_ITECHO, DSP_HOOK_COMMAND, classHook);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.process = processCallback;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// The command event is the point where queued parameter changes take effect; other events are
// accepted and ignored.
ZEVO_RESULT DSPITEcho::classHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    if (event == DSP_HOOK_COMMAND)
        return unitOf(state)->update();
    return ZEVO_OK;
}

ZEVO_RESULT DSPITEcho::createInternal()
{
    // Defaults straight into the targets; the queue is not involved until the first parameter change.
    mWetDryTarget = sParameterRecords[PARAM_WETDRYMIX].floatdesc.defaultval * 0.01f;
    // Percentages are kept as fractions, so the default of 50 becomes 0.5.
    mFeedbackTarget = sParameterRecords[PARAM_FEEDBACK].floatdesc.defaultval * 0.01f;
    mDelayTarget[0] = sParameterRecords[PARAM_LEFTDELAY].floatdesc.defaultval;
    mDelayTarget[1] = sParameterRecords[PARAM_RIGHTDELAY].floatdesc.defaultval;
    mPanDelayTarget = sParameterRecords[PARAM_PANDELAY].floatdesc.defaultval >= 0.5f ? 1 : 0;
    // Allocates both lines for the default delays. Its result is also that of the creation, so a
    // line without memory is reported to the caller.
    return update();
}

ZEVO_RESULT DSPITEcho::releaseInternal()
{
    for (Line& line : mLines) {
        // The block is freed through mMemory, since mSamples may point past its start after
        // alignment.
        if (line.mMemory)
            ZEVO_Memory_Free(line.mMemory);
        line.mMemory = nullptr;
        line.mSamples = nullptr;
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPITEcho::resetInternal() noexcept
{
    for (Line& line : mLines) {
        line.mPosition = 0;
        if (line.mSamples)
            memset(line.mSamples, 0, line.mBytes);
    }
    return ZEVO_OK;
}

// Brings the working settings in line with the targets. When one line cannot be allocated the loop
// still handles the other, and the error is returned at the end.
ZEVO_RESULT DSPITEcho::update() noexcept
{
    mWetDry = loadFloat(&mWetDryTarget);
    mFeedback = loadFloat(&mFeedbackTarget);
    mPanDelay = __atomic_load_n(&mPanDelayTarget, __ATOMIC_RELAXED);
    bool reallocated = false;
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; i < 2; i++) {
        const float delay = loadFloat(&mDelayTarget[i]);
        Line& line = mLines[i];
        // An unchanged delay keeps its line and the echoes in it, so changing the mix or feedback
        // does not cut them off. The check for samples makes a line that failed earlier try again.
        if (delay == mDelay[i] && line.mSamples)
            continue;
        mDelay[i] = delay;
        // Milliseconds to whole samples, rounded down: 500 ms at 48000 Hz gives 24000000 / 1000 =
        // 24000 samples, or 96000 bytes; 1 ms at 44100 Hz gives 44.
        line.mLength = (int)((float)mSystem->mSampleRate * delay) / 1000;
        // The old line goes first, so the two never occupy memory together. If the allocation
        // below fails, the null pointer and zero size mark the line as absent.
        if (line.mMemory)
            ZEVO_Memory_Free(line.mMemory);
        line.mMemory = nullptr;
        line.mSamples = nullptr;
        line.mBytes = 0;
        const size_t bytes = (size_t)(line.mLength > 0 ? line.mLength : 0) * sizeof(float);
        // A length of zero or a size at the block limit skips the allocation and ends as a memory
        // error. The extra 128 bytes leave room for the alignment.
        void* memory = bytes > 0 && bytes < ZEVO_MEMORY_MAX_BLOCK - 128 ? ZEVO_Memory_Calloc(bytes + 128) : nullptr;
        if (!memory) {
            result = ZEVO_ERR_MEMORY;
            continue;
        }
        line.mMemory = memory;
        // Rounds up to a multiple of 128, which moves the start by at most 127 bytes and so stays
        // within the extra space. An address ending in 0x10 moves to 0x80.
        line.mSamples = (float*)(((uintptr_t)memory + 127) & ~(uintptr_t)127);
        line.mBytes = (unsigned int)bytes;
        reallocated = true;
    }
    // One new line restarts both. The positions must return to zero because an old one could lie
    // beyond the end of a shorter line.
    if (reallocated)
        resetInternal();
    return result;
}

ZEVO_RESULT DSPITEcho::processInternal(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                                       ZEVO_DSP_PROCESS_OPERATION op) noexcept
{
    // The query pass only declares that the output has as many channels as the input; no samples
    // are touched.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && out->buffernumchannels && in && in->buffernumchannels)
            out->buffernumchannels[0] = in->buffernumchannels[0];
        return ZEVO_OK;
    }
    if (!in || !out || !in->buffers || !in->buffers[0] || !out->buffers || !out->buffers[0])
        return ZEVO_OK;
    const int C = in->buffernumchannels[0];
    const float* x = in->buffers[0];
    float* y = out->buffers[0];
    // Copies the input when some channel has no line to write it: channels past the second, or one
    // whose allocation failed. The loop below then overwrites the channels that do have a line.
    // With six channels, 2 to 5 keep this copy. memmove allows the two buffers to overlap.
    if (C > 2 || (C > 0 && (!mLines[0].mSamples || (C > 1 && !mLines[1].mSamples))))
        memmove(y, x, sizeof(float) * (size_t)length * (size_t)(C > 0 ? C : 0));
    const float wet = mWetDry;
    const float dry = 1.0f - wet;
    const float g = mFeedback;
    // Multiplying every written value by zero sums to NaN once any of them is not finite.
    float check = 0.0f;
    for (int c = 0; c < C && c < 2; c++) {
        Line& line = mLines[c];
        if (!line.mSamples || line.mLength <= 0)
            continue; // no line after a failed allocation: the input passes
        unsigned int done = 0;
        while (done < length) {
            unsigned int chunk = length - done;
            // Cuts the run at the end of the line, so that the inner loop needs no wrap test. With
            // 24000 samples, position 23500 and a block of 1024, it does 500 samples, then 524
            // from the start.
            if ((unsigned int)(line.mLength - line.mPosition) < chunk)
                chunk = (unsigned int)(line.mLength - line.mPosition);
            float* d = line.mSamples + line.mPosition;
            for (unsigned int k = 0; k < chunk; k++) {
                // Samples are interleaved: in stereo, frame 3 of the second channel is at index 7.
                const size_t at = (size_t)(done + k) * (size_t)C + (size_t)c;
                // The slot about to be overwritten holds the value stored exactly mLength samples
                // ago, so it must be read first.
                const float delayed = d[k];
                // Read before the output is written, because both may be the same buffer.
                const float input = x[at];
                y[at] = dry * input + wet * delayed;
                // The line receives the undamped input plus the feedback share. With mix and
                // feedback at 0.5, a single 1.0 comes out as 0.5 at once, then as 0.5, 0.25 and
                // 0.125, one delay apart. At feedback 1 the echoes do not fade.
                const float kept = g * delayed + input;
                d[k] = kept;
                check += kept * 0.0f;
            }
            done += chunk;
            line.mPosition += (int)chunk;
            if (line.mPosition >= line.mLength)
                line.mPosition = 0;
        }
    }
    // A line that overflowed or took NaN would echo it for good: start both again from silence.
    if (check != check)
        resetInternal();
    return ZEVO_OK;
}

ZEVO_RESULT DSPITEcho::setParameterFloatInternal(int index, float value)
{
    switch (index) {
    case PARAM_WETDRYMIX:
        storeFloat(&mWetDryTarget, value * 0.01f);
        break;
    case PARAM_FEEDBACK:
        storeFloat(&mFeedbackTarget, value * 0.01f);
        break;
    case PARAM_LEFTDELAY:
    case PARAM_RIGHTDELAY:
        // The two delay parameters are consecutive, so the difference is 0 for the left line and 1
        // for the right.
        storeFloat(&mDelayTarget[index - PARAM_LEFTDELAY], value);
        break;
    case PARAM_PANDELAY:
        __atomic_store_n(&mPanDelayTarget, value >= 0.5f ? 1 : 0, __ATOMIC_RELAXED);
        break;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Queued only after the target is stored, so that the update it triggers finds the new value.
    // An unknown index has already returned without queueing anything.
    return queueUnitUpdate(this);
}

// Reports the targets, not the working values, so a setting reads back at once, even before the
// update has run. Both value and text may be null, and an unknown index leaves them untouched.
ZEVO_RESULT DSPITEcho::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float v = 0.0f;
    switch (index) {
    case PARAM_WETDRYMIX:
    case PARAM_FEEDBACK:
        v = loadFloat(index == PARAM_WETDRYMIX ? &mWetDryTarget : &mFeedbackTarget) * 100.0f;
        if (text)
            snprintf(text, 32, "%.1f", (double)v);
        break;
    case PARAM_LEFTDELAY:
    case PARAM_RIGHTDELAY:
        v = loadFloat(&mDelayTarget[index - PARAM_LEFTDELAY]);
        if (text)
            snprintf(text, 32, "%.02f", (double)v);
        break;
    case PARAM_PANDELAY: {
        const bool on = __atomic_load_n(&mPanDelayTarget, __ATOMIC_RELAXED) != 0;
        v = on ? 1.0f : 0.0f;
        if (text)
            snprintf(text, 32, "%s", on ? "on" : "off");
        break;
    }
    default:
        return ZEVO_OK;
    }
    if (value)
        *value = v;
    return ZEVO_OK;
}

} // namespace Zevo
