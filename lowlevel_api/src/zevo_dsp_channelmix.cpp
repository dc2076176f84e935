/*
 * Routes up to 32 input channels into a chosen output format with a gain for each, leaving the
 * mixing itself to an embedded connection. Parameter setters only store requests. The clock hook
 * turns them into the active format and linear gains and marks the matrix dirty, and the next
 * processed block rebuilds the matrix and starts a ramp. The query step announces the output
 * layout from the active format, not the requested one, so layout and matrix change together.
 */
#include "zevo_dsp_channelmix.h"

#include "zevo_debug.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

struct FormatEntry
{
    const char* mName;
    int mChannels;
    int mSpeakerMode;
};

// Indexed by the value of the Output Format parameter, so the order must match the
// CHANNELMIX_OUTPUT values. The zeros of the first entry are not used as a layout, because query
// handles the default format separately.
const FormatEntry kFormats[] = {
    { "Default", 0, 0 },  { "All Mono", 1, 2 }, { "All Stereo", 2, 3 }, { "All Quad", 4, 4 },
    { "All 5.1", 6, 6 }, { "All 7.1", 8, 7 },  { "All LFE", 6, 6 },
};

// Row of the output matrix that receives all inputs in the All LFE format.
const int kLfeChannel = 3;

DSPChannelMix* unitOf(ZEVO_DSP_STATE* state) { return (DSPChannelMix*)(DSPI*)state->instance; }

ZEVO_RESULT cmCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }

ZEVO_RESULT cmRelease(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternalState(); }

ZEVO_RESULT cmReset(ZEVO_DSP_STATE* state) { return unitOf(state)->mConnection.reset(false, false); }

ZEVO_RESULT cmProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                      ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPChannelMix* unit = unitOf(state);
    if (op == ZEVO_DSP_PROCESS_QUERY)
        return unit->query(in, out, inputsIdle != 0);
    return unit->processBlock(length, in, out);
}

ZEVO_RESULT cmSetFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    return unitOf(state)->setParameterFloatInternal(index, value);
}

ZEVO_RESULT cmGetFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    return unitOf(state)->getParameterFloatInternal(index, value, text);
}

ZEVO_RESULT cmSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    return unitOf(state)->setParameterIntInternal(index, value);
}

ZEVO_RESULT cmGetInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    return unitOf(state)->getParameterIntInternal(index, value, text);
}

// Only the clock event does any work; other events are accepted without effect.
ZEVO_RESULT cmHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    if (event == DSP_HOOK_CLOCK)
        unitOf(state)->updateHook();
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sParameters[33];
ZEVO_DSP_PARAMETER_DESC* sParameterList[33];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

// Fills the static tables on the first call only. Index 0 is the format and indices 1 to 32 are
// the gains, so input channel c is controlled by parameter c + 1.
void buildDescription()
{
    if (sBuilt)
        return;
    memset(sParameters, 0, sizeof(sParameters));
    ZEVO_DSP_PARAMETER_DESC& format = sParameters[0];
    format.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    strcpy(format.name, "Output Format");
    format.description = "Output Format.";
    format.intdesc.min = 0;
    format.intdesc.max = 6;
    format.intdesc.defaultval = 0;
    for (int i = 1; i <= 32; i++) {
        ZEVO_DSP_PARAMETER_DESC& gain = sParameters[i];
        gain.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
        strcpy(gain.name, "Channel Gain");
        strcpy(gain.label, "dB");
        gain.description = "Channel Gain.";
        gain.floatdesc.min = -80.0f;
        gain.floatdesc.max = 10.0f;
        gain.floatdesc.defaultval = 0.0f;
        gain.floatdesc.mappingtype = 1;
    }
    for (int i = 0; i < 33; i++)
        sParameterList[i] = &sParameters[i];

    memset(&sDescription, 0, sizeof(sDescription));
    sDescription.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(sDescription.name, "Zevo Channel Mix");
    sDescription.version = 0x10000;
    sDescription.numinputbuffers = 1;
    sDescription.numoutputbuffers = 1;
    sDescription.create = cmCreate;
    sDescription.release = cmRelease;
    sDescription.reset = cmReset;
    sDescription.process = cmProcess;
    sDescription.numparameters = 33;
    sDescription.paramdesc = sParameterList;
    sDescription.setparameterfloat = cmSetFloat;
    sDescription.setparameterint = cmSetInt;
    sDescription.getparameterfloat = cmGetFloat;
    sDescription.getparameterint = cmGetInt;

    memset(&sClass, 0, sizeof(sClass));
    sClass.mDescription = &sDescription;
    sClass.mName = sDescription.name;
    sClass.mObjectSize = (int)sizeof(DSPChannelMix);
    sClass.mType = ZEVO_DSP_TYPE_CHANNELMIX;
    sClass.mHookMask = DSP_HOOK_CLOCK;
    sClass.mHook = cmHook;
    sBuilt = true;
}

} // namespace

ZEVO_DSP_DESCRIPTION* DSPChannelMix::getDescription()
{
    buildDescription();
    return &sDescription;
}

const DSPClassDescription* DSPChannelMix::getClassDescription()
{
    buildDescription();
    return &sClass;
}

ZEVO_RESULT DSPChannelMix::createInternal()
{
    // Constructed in place here and destroyed by hand in releaseInternalState, so the two calls
    // must come in pairs.
    new (&mConnection) DSPConnectionI();
    mConnectionMix = connectionMixCallback;
    setFlags(0x20);
    mDirty = 0;
    mLastInputChannels = 0;
    mOutputFormat = 0;
    mOutputFormatRequested = 0;
    // The decibel values set here are replaced by the 0 dB defaults below. Those match the linear
    // gain of 1, so with untouched parameters the first updateHook finds no difference and asks
    // for no rebuild.
    for (int i = 0; i < 32; i++) {
        mGains[i] = 1.0f;
        mGainsDb[i] = 1.0f;
    }
    ZEVO_CHECK_RESULT(setParameterIntInternal(0, sParameters[0].intdesc.defaultval));
    for (int i = 1; i <= 32; i++)
        ZEVO_CHECK_RESULT(setParameterFloatInternal(i, sParameters[i].floatdesc.defaultval));
    ZEVO_CHECK_RESULT(mConnection.init(mSystem, 1.0f));
    return ZEVO_OK;
}

ZEVO_RESULT DSPChannelMix::releaseInternalState()
{
    // The matrices live in this unit; the connection must not free them.
    mConnection.mMixMatrix.mData = nullptr;
    mConnection.mMixMatrixCurrent.mData = nullptr;
    mConnection.mApiMixMatrix.free();
    mConnection.~DSPConnectionI();
    return ZEVO_OK;
}

// Stores decibels only; the audible linear gain follows at the next updateHook.
ZEVO_RESULT DSPChannelMix::setParameterFloatInternal(int index, float value)
{
    if (index < 1 || index > 32)
        return ZEVO_ERR_INVALID_PARAM;
    mGainsDb[index - 1] = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPChannelMix::getParameterFloatInternal(int index, float* value, char* text)
{
    if (index < 1 || index > 32)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = mGainsDb[index - 1];
    if (text)
        snprintf(text, 32, "%.02f", (double)mGainsDb[index - 1]);
    return ZEVO_OK;
}

ZEVO_RESULT DSPChannelMix::setParameterIntInternal(int index, int value)
{
    if (index == 0)
        mOutputFormatRequested = value;
    return ZEVO_OK;
}

ZEVO_RESULT DSPChannelMix::getParameterIntInternal(int index, int* value, char* text)
{
    if (index != 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = mOutputFormatRequested;
    if (text) {
        const int f = mOutputFormatRequested;
        // The setter stores any integer, so the range is tested before the table is indexed; an
        // unknown format gives an empty text.
        snprintf(text, 32, "%s", f >= 0 && f <= 6 ? kFormats[f].mName : "");
    }
    return ZEVO_OK;
}

// Moves the requested settings into the ones the mixer uses. The dirty mark is only ever set here,
// and stays until rebuildMatrix has consumed it.
void DSPChannelMix::updateHook()
{
    if (mOutputFormatRequested != mOutputFormat) {
        mOutputFormat = mOutputFormatRequested;
        mDirty = 1;
    }
    for (int i = 0; i < 32; i++) {
        const float db = mGainsDb[i];
        // -6 dB becomes 10^-0.3, about 0.501, while -80 dB and below become exactly 0, a full
        // mute.
        const float linear = db > -80.0f ? powf(10.0f, db * 0.05f) : 0.0f;
        // Exact comparison works because an unchanged decibel value gives the same result again,
        // so a steady gain does not restart the ramp.
        if (linear != mGains[i]) {
            mGains[i] = linear;
            mDirty = 1;
        }
    }
}

ZEVO_RESULT DSPChannelMix::query(const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out, bool inputsIdle)
{
    if (inputsIdle)
        return ZEVO_ERR_DSP_SILENCE;
    if (!out || !out->buffernumchannels)
        return ZEVO_OK;
    // A format outside the table is treated as Default, which keeps the lookup below in range.
    const int format = mOutputFormat >= 0 && mOutputFormat <= 6 ? mOutputFormat : 0;
    // Default hands on the input's channel count and speaker mode, or keeps what the output
    // already had when no input layout is given.
    if (format == CHANNELMIX_OUTPUT_DEFAULT) {
        out->buffernumchannels[0] = in && in->buffernumchannels ? in->buffernumchannels[0] : out->buffernumchannels[0];
        out->speakermode = in ? in->speakermode : out->speakermode;
    } else {
        out->buffernumchannels[0] = kFormats[format].mChannels;
        out->speakermode = kFormats[format].mSpeakerMode;
    }
    if (out->bufferchannelmask)
        out->bufferchannelmask[0] = 0;
    return ZEVO_OK;
}

// Takes d inputs and e outputs, both at most 32 as processBlock checks. Rows are outputs and
// columns inputs; the local arrays use a fixed stride of 32, the stored matrices a stride of d.
// With d = 2, output 1 and input 1 meet at cell 3 in storage and cell 33 locally.
void DSPChannelMix::rebuildMatrix(int d, int e)
{
    MixMatrix& target = mConnection.mMixMatrix;
    MixMatrix& current = mConnection.mMixMatrixCurrent;
    const bool hadMatrix = target.mData != nullptr;

    // Keep what is currently heard as the ramp's start, in the new shape.
    float start[32 * 32];
    memset(start, 0, sizeof(start));
    // The old values must be copied out before anything is written: after the first rebuild the
    // current matrix already lives in mMatrixStorage, and refilling it with another stride would
    // overwrite cells not yet read.
    if (hadMatrix) {
        for (int o = 0; o < current.mNumOut && o < 32; o++)
            for (int i = 0; i < current.mNumIn && i < 32; i++)
                start[o * 32 + i] = current.mData[o * current.mNumIn + i];
    } else {
        // Until now the default routing was heard.
        buildDefaultMixMatrix(start, mConnection.mVolume, false, e, d, 0);
    }

    target.mData = mMatrixStorage[0];
    current.mData = mMatrixStorage[1];
    target.mNumIn = current.mNumIn = (int16_t)d;
    target.mNumOut = current.mNumOut = (int16_t)e;
    for (int o = 0; o < e; o++)
        for (int i = 0; i < d; i++)
            current.mData[o * d + i] = start[o * 32 + i];

    float source[32 * 32];
    memset(source, 0, sizeof(source));
    if (mOutputFormat == CHANNELMIX_OUTPUT_ALLLFE) {
        for (int i = 0; i < d; i++)
            source[kLfeChannel * 32 + i] = mGains[i];
    } else if (e > 0) {
        // Inputs wrap around the outputs: in stereo, inputs 0, 2 and 4 go to output 0 and inputs
        // 1, 3 and 5 to output 1. In mono they all land in row 0, added without scaling.
        for (int i = 0; i < d; i++)
            source[(i % e) * 32 + i] = mGains[i];
    }
    // The ramp is started last, when both its start matrix and its target are complete.
    target.set(source, e, d, 32);
    mConnection.startRamp(64);
    mDirty = 0;
}

ZEVO_RESULT DSPChannelMix::processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                                        ZEVO_DSP_BUFFER_ARRAY* out)
{
    if (!in || !out || !in->buffers || !out->buffers)
        return ZEVO_OK;
    const int d = in->buffernumchannels[0];
    const int e = out->buffernumchannels[0];
    // Besides refusing empty layouts, this bounds the 32 by 32 arrays that rebuildMatrix fills.
    if (d < 1 || d > 32 || e < 1 || e > 32)
        return ZEVO_OK;
    // A new input count matters only once a matrix exists, since its stride is the old count.
    // Before that, only a dirty mark builds one.
    if ((mConnection.mMixMatrix.mData && d != mLastInputChannels) || mDirty)
        rebuildMatrix(d, e);
    mLastInputChannels = d;
    return mConnectionMix(&mConnection, out->buffers[0], in->buffers[0], e, d, length, true);
}

} // namespace Zevo
