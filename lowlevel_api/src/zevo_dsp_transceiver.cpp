/*
 * Carries audio between units of one engine instance through a shared block of numbered channels
 * instead of a connection in the graph. tRegister makes the block and tDeregister frees it with
 * the last reference, while stage 1 of tMix swaps the two halves of the channel buffers. Parameter
 * setters just store a value; updateHook, run on the clock event, compares the stored values with
 * those in use and moves the unit's registration, which is what creates and frees buffers. process
 * then writes to the half chosen by mWriteIndex when transmitting, or adds the other half to its
 * own input when receiving.
 */
#include "zevo_dsp_transceiver.h"

#include "zevo_debug.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

// One block per engine instance slot. Each engine's receivers keep their own last clock: a clock shared by
// several engines would make every receiver of one see the other's clock and fade in on every block.
TransceiverChannels* sChannels[ZEVO_MAX_SYSTEMS] = {};

// Entry v + 1 names speaker mode v, so mode -1 is "Auto" and mode 2 is "Surround"; getInt relies
// on that offset.
const char* const kModeNames[] = { "Auto", "Mono", "Stereo", "Surround" };
const char* const kTransmitNames[] = { "Receive", "Transmit" };

// Converts dB to an amplitude factor: -20 dB gives 0.1 and 0 dB gives 1. At -80 dB or less the
// result is exactly 0 rather than the formula's 0.0001, so the bottom of the Level range is true
// silence.
float gainOf(float db) { return db > -80.0f ? powf(10.0f, db * 0.05f) : 0.0f; }

// Any width other than 1 or 2 counts as surround, so 4, 6 and 8 channels share one format.
int formatOfWidth(int channels)
{
    return channels == 1 ? TRANSCEIVER_FORMAT_MONO
                         : (channels == 2 ? TRANSCEIVER_FORMAT_STEREO : TRANSCEIVER_FORMAT_SURROUND);
}

bool validSlot(int index) { return index >= 0 && index < ZEVO_MAX_SYSTEMS; }

// The two halves point into mMemory and are not owned separately, so there is one free. Clearing
// the pointers and flags matters because process decides from mHalf and mHasData whether a format
// can be used.
void freeFormat(TransceiverChannel& c, int f)
{
    if (c.mMemory[f])
        ZEVO_Memory_Free(c.mMemory[f]);
    c.mMemory[f] = nullptr;
    c.mHalf[f][0] = c.mHalf[f][1] = nullptr;
    c.mHasData[f][0] = c.mHasData[f][1] = 0;
}

// The instance pointer is read back as DSPI* before the downcast, so it has to have been stored as
// a DSPI*.
DSPTransceiver* unitOf(ZEVO_DSP_STATE* state) { return (DSPTransceiver*)(DSPI*)state->instance; }

ZEVO_RESULT tCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
ZEVO_RESULT tReset(ZEVO_DSP_STATE* state) { return unitOf(state)->resetInternalState(); }
ZEVO_RESULT tRelease(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternalState(); }
ZEVO_RESULT tProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                     ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    return unitOf(state)->process(length, in, out, inputsIdle != 0, op);
}
ZEVO_RESULT tSetFloat(ZEVO_DSP_STATE* s, int i, float v) { return unitOf(s)->setFloat(i, v); }
ZEVO_RESULT tGetFloat(ZEVO_DSP_STATE* s, int i, float* v, char* t) { return unitOf(s)->getFloat(i, v, t); }
ZEVO_RESULT tSetInt(ZEVO_DSP_STATE* s, int i, int v) { return unitOf(s)->setInt(i, v); }
ZEVO_RESULT tGetInt(ZEVO_DSP_STATE* s, int i, int* v, char* t) { return unitOf(s)->getInt(i, v, t); }
ZEVO_RESULT tSetBool(ZEVO_DSP_STATE* s, int i, bool v) { return unitOf(s)->setBool(i, v); }
ZEVO_RESULT tGetBool(ZEVO_DSP_STATE* s, int i, bool* v, char* t) { return unitOf(s)->getBool(i, v, t); }
// The overall gain is worked out from the level in getData, so a write to it is accepted and has
// no effect.
ZEVO_RESULT tSetData(ZEVO_DSP_STATE*, int index, void*, unsigned int)
{
    return index == DSPTransceiver::PARAM_OVERALLGAIN ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}
ZEVO_RESULT tGetData(ZEVO_DSP_STATE* s, int i, void** d, unsigned int* l, char* t)
{
    return unitOf(s)->getData(i, d, l, t);
}
ZEVO_RESULT tHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    return event == DSP_HOOK_CLOCK ? unitOf(state)->updateHook() : ZEVO_OK;
}

// The first registration for an engine slot creates the channel block; later ones just add a
// reference. Each successful call needs a matching tDeregister.
ZEVO_RESULT tRegister(ZEVO_DSP_STATE* state)
{
    const int index = state->systemobject;
    if (!validSlot(index))
        return ZEVO_ERR_INVALID_PARAM;
    TransceiverChannels* block = sChannels[index];
    if (!block) {
        // These fallbacks, 1024 frames and 2 surround channels, apply when the engine instance
        // can't be found.
        SystemI* system = nullptr;
        unsigned int blockLength = 1024;
        int surround = 2;
        if (SystemI::getInstance(index, &system) == ZEVO_OK && system) {
            blockLength = system->mDSPBlockSize ? system->mDSPBlockSize : blockLength;
            surround = system->mSpeakerModeChannels;
        }
        // Zeroed memory is the valid starting state: no buffers, no transmitters, no data flags, a
        // reference count of 0 and a last clock of 0.
        block = (TransceiverChannels*)ZEVO_Memory_Calloc(sizeof(TransceiverChannels));
        if (!block)
            return ZEVO_ERR_MEMORY;
        for (TransceiverChannel& c : block->mChannel) {
            c.mChannels[TRANSCEIVER_FORMAT_MONO] = 1;
            c.mChannels[TRANSCEIVER_FORMAT_STEREO] = 2;
            c.mChannels[TRANSCEIVER_FORMAT_SURROUND] = surround;
            c.mBlockLength = (int)blockLength;
            c.mWriteIndex = 1;
        }
        sChannels[index] = block;
    }
    block->mRefCount++;
    return ZEVO_OK;
}

ZEVO_RESULT tDeregister(ZEVO_DSP_STATE* state)
{
    const int index = state->systemobject;
    if (!validSlot(index) || !sChannels[index])
        return ZEVO_OK;
    TransceiverChannels* block = sChannels[index];
    // The test keeps the count from going below zero, so the release below still sees 0 if the
    // block held no reference.
    if (block->mRefCount > 0)
        block->mRefCount--;
    if (block->mRefCount == 0) {
        // Buffers that transmitters still hold (units the engine frees after this) go with the block.
        for (TransceiverChannel& c : block->mChannel)
            for (int f = 0; f < TRANSCEIVER_FORMATS; f++)
                freeFormat(c, f);
        ZEVO_Memory_Free(block);
        sChannels[index] = nullptr;
    }
    return ZEVO_OK;
}

// Stage 0 fills in a surround width that was still 0 at registration. Stage 1 swaps the halves of
// every channel together, so transmitters and receivers agree on them for the whole mix.
ZEVO_RESULT tMix(ZEVO_DSP_STATE* state, int stage)
{
    const int index = state->systemobject;
    TransceiverChannels* block = validSlot(index) ? sChannels[index] : nullptr;
    if (!block)
        return ZEVO_OK;
    if (stage == 0) {
        SystemI* system = nullptr;
        if (SystemI::getInstance(index, &system) == ZEVO_OK && system)
            for (TransceiverChannel& c : block->mChannel)
                if (c.mChannels[TRANSCEIVER_FORMAT_SURROUND] == 0)
                    c.mChannels[TRANSCEIVER_FORMAT_SURROUND] = system->mSpeakerModeChannels;
    } else if (stage == 1) {
        for (TransceiverChannel& c : block->mChannel) {
            // With mWriteIndex at 1, the swap makes half 0 the write half and leaves half 1, just
            // filled, to be read. The samples in half 0 stay as they are; clearing its flag is
            // what makes the first transmitter replace them.
            c.mWriteIndex ^= 1;
            for (int f = 0; f < TRANSCEIVER_FORMATS; f++)
                c.mHasData[f][c.mWriteIndex] = 0;
        }
    }
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sParameters[DSPTransceiver::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameterList[DSPTransceiver::NUM_PARAMS];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

// Name and label are cut to 15 characters plus the terminator. The description is kept as a
// pointer, so it must outlive the record; string literals do.
void describe(ZEVO_DSP_PARAMETER_DESC& p, ZEVO_DSP_PARAMETER_TYPE type, const char* name, const char* label,
              const char* description)
{
    p.type = type;
    snprintf(p.name, 16, "%s", name);
    snprintf(p.label, 16, "%s", label);
    p.description = description;
}

void buildDescription()
{
    if (sBuilt)
        return;
    // Fields not set below stay zero, and createInternal depends on it: the default channel is 0
    // because of this memset. The indices of p must follow the order of the PARAM_ enum.
    memset(sParameters, 0, sizeof(sParameters));
    ZEVO_DSP_PARAMETER_DESC* p = sParameters;
    describe(p[0], ZEVO_DSP_PARAMETER_TYPE_BOOL, "Transmit mode", "", "Receiver or transmitter");
    p[0].booldesc.defaultval = false;
    p[0].booldesc.valuenames = kTransmitNames;
    describe(p[1], ZEVO_DSP_PARAMETER_TYPE_FLOAT, "Level", "dB", "Receiving or transmitting gain");
    p[1].floatdesc.min = -80.0f;
    p[1].floatdesc.max = 10.0f;
    p[1].floatdesc.defaultval = 0.0f;
    p[1].floatdesc.mappingtype = 1;
    describe(p[2], ZEVO_DSP_PARAMETER_TYPE_INT, "Channel", "", "Transmit channel");
    p[2].intdesc.min = 0;
    p[2].intdesc.max = ZEVO_TRANSCEIVER_CHANNELS - 1;
    describe(p[3], ZEVO_DSP_PARAMETER_TYPE_INT, "Speaker Mode", "", "Speaker mode");
    p[3].intdesc.min = -1;
    p[3].intdesc.max = 2;
    p[3].intdesc.defaultval = -1;
    p[3].intdesc.valuenames = kModeNames;
    describe(p[4], ZEVO_DSP_PARAMETER_TYPE_DATA, "Overall Gain", "", "Overall Gain");
    p[4].datadesc.datatype = ZEVO_DSP_DATA_OVERALLGAIN;
    for (int i = 0; i < DSPTransceiver::NUM_PARAMS; i++)
        sParameterList[i] = &sParameters[i];

    describeSystemUnit(&sDescription, &sClass, "Zevo Transceiver", 0x10000, sParameterList,
                       DSPTransceiver::NUM_PARAMS, (int)sizeof(DSPTransceiver),
                       ZEVO_DSP_TYPE_TRANSCEIVER, DSP_HOOK_CLOCK, tHook);
    sDescription.create = tCreate;
    sDescription.reset = tReset;
    sDescription.release = tRelease;
    sDescription.process = tProcess;
    sDescription.setparameterfloat = tSetFloat;
    sDescription.getparameterfloat = tGetFloat;
    sDescription.setparameterint = tSetInt;
    sDescription.getparameterint = tGetInt;
    sDescription.setparameterbool = tSetBool;
    sDescription.getparameterbool = tGetBool;
    sDescription.setparameterdata = tSetData;
    sDescription.getparameterdata = tGetData;
    sDescription.sys_register = tRegister;
    sDescription.sys_deregister = tDeregister;
    sDescription.sys_mix = tMix;
    sBuilt = true;
}

} // namespace

TransceiverChannels* transceiverChannels(int index) { return validSlot(index) ? sChannels[index] : nullptr; }

const DSPClassDescription* DSPTransceiver::getClassDescription()
{
    buildDescription();
    return &sClass;
}

// setInt stores channel numbers unchecked, so this range test is what turns a number outside 0 to
// 31 into null. Callers treat null as having no channel to work with.
TransceiverChannel* DSPTransceiver::channel(int index) const
{
    TransceiverChannels* block = transceiverChannels(mState.systemobject);
    if (!block || index < 0 || index >= ZEVO_TRANSCEIVER_CHANNELS)
        return nullptr;
    return &block->mChannel[index];
}

// Format -1 means that none is known yet, and registerFormat ignores it. The defaults come from
// sParameters, so buildDescription must have run before a unit is created.
ZEVO_RESULT DSPTransceiver::createInternal()
{
    // Constructed in place here and destroyed by an explicit destructor call in
    // releaseInternalState; the two must stay paired.
    new (&mConnection) DSPConnectionI();
    mChannelInUse = 0;
    mTransmitting = 0;
    mLevelInUse = 0.0f;
    mSpeakerModeSeen = -1;
    mAutoFormat = -1;
    mFormat = -1;
    mSpeakerModeParam = -1;
    mLevelParam = 0.0f;
    mChannelParam = 0;
    mTransmitParam = false;
    mOverallGain[0] = 1.0f;
    mOverallGain[1] = 0.0f;
    mFadeInPending = 1;
    ZEVO_CHECK_RESULT(mConnection.init(mSystem, 1.0f));
    ZEVO_CHECK_RESULT(setParameterFloat(PARAM_LEVEL, sParameters[PARAM_LEVEL].floatdesc.defaultval));
    ZEVO_CHECK_RESULT(setParameterInt(PARAM_CHANNEL, sParameters[PARAM_CHANNEL].intdesc.defaultval));
    ZEVO_CHECK_RESULT(setParameterInt(PARAM_SPEAKERMODE, sParameters[PARAM_SPEAKERMODE].intdesc.defaultval));
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::resetInternalState()
{
    // Taking the stored level over here means updateHook finds no difference afterwards and
    // doesn't start a level change of its own.
    mLevelInUse = loadFloat(&mLevelParam);
    return mConnection.setMix(gainOf(mLevelInUse), 0, false, false);
}

ZEVO_RESULT DSPTransceiver::releaseInternalState()
{
    // The lock is taken only if the engine has it. It covers the deregistration, which may free
    // buffers that belong to the shared channel.
    const bool locked = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION];
    if (locked)
        mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    ZEVO_RESULT result = ZEVO_OK;
    if (mTransmitting)
        result = registerFormat(mChannelInUse, mFormat, -1);
    mTransmitting = 0;
    if (locked)
        mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    mConnection.release();
    mConnection.~DSPConnectionI();
    // An error from the deregistration is held back until here so that the connection is torn down
    // in either case.
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return ZEVO_OK;
}

// Adds delta to the number of transmitters using a format on a channel. The buffers live as long
// as that count is above zero: the first transmitter allocates them and the last one to leave
// frees them.
ZEVO_RESULT DSPTransceiver::registerFormat(int channelIndex, int format, int delta)
{
    if (format < 0)
        return ZEVO_OK;
    TransceiverChannel* c = channel(channelIndex);
    if (!c)
        return ZEVO_OK;
    // When the engine's surround width is 2 or 1, surround is the same layout as stereo or mono,
    // so both share one buffer and one count. process makes the same substitution before writing,
    // and the two have to stay in step.
    if (format == TRANSCEIVER_FORMAT_SURROUND) {
        if (c->mChannels[TRANSCEIVER_FORMAT_SURROUND] == 2)
            format = TRANSCEIVER_FORMAT_STEREO;
        else if (c->mChannels[TRANSCEIVER_FORMAT_SURROUND] == 1)
            format = TRANSCEIVER_FORMAT_MONO;
    }
    c->mTransmitters[format] += delta;
    if (c->mTransmitters[format] < 0)
        c->mTransmitters[format] = 0;
    if (c->mTransmitters[format] == 0) {
        freeFormat(*c, format);
        return ZEVO_OK;
    }
    if (!c->mMemory[format]) {
        // One allocation holds both halves. For stereo with 1024 frames a half is 2048 floats, so
        // 4096 floats are allocated and the second half starts at float 2048.
        const size_t floats = (size_t)c->mChannels[format] * (size_t)c->mBlockLength;
        c->mMemory[format] = (float*)ZEVO_Memory_Calloc(sizeof(float) * 2 * floats);
        if (!c->mMemory[format])
            return ZEVO_ERR_MEMORY;
        c->mHalf[format][0] = c->mMemory[format];
        c->mHalf[format][1] = c->mMemory[format] + floats;
        c->mHasData[format][0] = c->mHasData[format][1] = 0;
    }
    return ZEVO_OK;
}

// Brings the unit in line with its stored parameters in the order transmit, channel, format. Each
// step moves the registration made under mChannelInUse and mFormat before changing those fields,
// so they keep describing what is actually registered.
ZEVO_RESULT DSPTransceiver::updateHook()
{
    const bool transmit = __atomic_load_n(&mTransmitParam, __ATOMIC_RELAXED);
    if (!mTransmitting) {
        TransceiverChannels* block = transceiverChannels(mState.systemobject);
        if (block) {
            const unsigned long long now = dspClock() >> 20;
            const unsigned long long block_ = mSystem ? mSystem->mDSPBlockSize : 1024;
            // Receivers fade in after a break in the mix. With a block of 1024 and a last clock of
            // 2048, a clock of 3072 is the next block and sets nothing, while 4096 or a clock that
            // ran backwards does. Several receivers in one block see the same clock and don't
            // disturb each other.
            if (now < block->mLastClock || now > block->mLastClock + block_)
                mFadeInPending = 1;
            block->mLastClock = now;
        }
    }
    const float level = loadFloat(&mLevelParam);
    if (level != mLevelInUse) {
        mLevelInUse = level;
        ZEVO_CHECK_RESULT(mConnection.setMixNow(gainOf(level), 64, false));
    }
    if ((int)transmit != mTransmitting) {
        // A new transmitter in Auto mode still has mFormat at -1, so nothing is registered here.
        // The format step below does it once a query has reported the input width.
        ZEVO_CHECK_RESULT(registerFormat(mChannelInUse, mFormat, transmit ? 1 : -1));
        mTransmitting = transmit ? 1 : 0;
    }
    const int channelParam = __atomic_load_n(&mChannelParam, __ATOMIC_RELAXED);
    if (channelParam != mChannelInUse) {
        if (mTransmitting) {
            ZEVO_CHECK_RESULT(registerFormat(mChannelInUse, mFormat, -1));
            ZEVO_CHECK_RESULT(registerFormat(channelParam, mFormat, 1));
        }
        mChannelInUse = channelParam;
    }
    const int mode = __atomic_load_n(&mSpeakerModeParam, __ATOMIC_RELAXED);
    // Nothing is left to do if the mode is unchanged and a format is set, except in Auto, where
    // the format must also still match the input width last seen by a query.
    if (mode == mSpeakerModeSeen && mFormat >= 0 && (mode != -1 || mFormat == mAutoFormat))
        return ZEVO_OK;
    // Modes 0 to 2 have the same values as the format constants, so an explicit mode is used
    // directly as the format.
    const int format = mode == -1 ? mAutoFormat : mode;
    if (format != mFormat && mTransmitting) {
        // The old format is given up before the new one is taken, so if this was its last
        // transmitter its buffers are freed first.
        ZEVO_CHECK_RESULT(registerFormat(mChannelInUse, mFormat, -1));
        ZEVO_CHECK_RESULT(registerFormat(mChannelInUse, format, 1));
    }
    mFormat = format;
    mSpeakerModeSeen = mode;
    return ZEVO_OK;
}

// A query passes the input's layout on to the output and tells whether the unit has anything to
// play; another operation does the mixing. Without a usable channel the unit still passes its
// input through.
ZEVO_RESULT DSPTransceiver::process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                                    bool inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    TransceiverChannel* c = channel(mChannelInUse);
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (in && out) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = in->bufferchannelmask[0];
            out->speakermode = in->speakermode;
            // The width is just noted here. updateHook turns it into a format and buffers, which
            // keeps allocation out of this method.
            mAutoFormat = formatOfWidth(in->buffernumchannels[0]);
        }
        if (!inputsIdle)
            return ZEVO_OK;
        // A transmitter with idle inputs has nothing to pass on or send. A receiver must stay
        // active with idle inputs as long as one format of the read half holds data, or the
        // channel would go unheard.
        if (mTransmitting || !c)
            return ZEVO_ERR_DSP_SILENCE;
        const int read = c->mWriteIndex ^ 1;
        for (int f = 0; f < TRANSCEIVER_FORMATS; f++)
            if (c->mHalf[f][read] && c->mHasData[f][read])
                return ZEVO_OK;
        return ZEVO_ERR_DSP_SILENCE;
    }
    if (!in || !out || !in->buffers || !out->buffers)
        return ZEVO_OK;
    const int inChannels = in->buffernumchannels[0];
    const int outChannels = out->buffernumchannels[0];
    // A block longer than the channel's buffers (the block length changed after the channels were made) is
    // passed through without touching them.
    const bool fits = c && length <= (unsigned int)c->mBlockLength;
    if (mTransmitting) {
        // The input goes on unchanged; the level applies to what is sent to the channel, not to
        // this copy.
        if (out->buffers[0] != in->buffers[0])
            memcpy(out->buffers[0], in->buffers[0], sizeof(float) * length * (size_t)inChannels);
        out->buffernumchannels[0] = inChannels;
        int d = mFormat >= 0 ? mFormat : formatOfWidth(inChannels);
        if (d == TRANSCEIVER_FORMAT_SURROUND && c) {
            if (c->mChannels[d] == 2)
                d = TRANSCEIVER_FORMAT_STEREO;
            else if (c->mChannels[d] == 1)
                d = TRANSCEIVER_FORMAT_MONO;
        }
        const int w = c ? c->mWriteIndex : 0;
        // The half is null until a transmitter has registered this format, in which case nothing
        // is sent.
        if (fits && c->mHalf[d][w]) {
            // The last argument is true for the first transmitter to write in this mix, which
            // replaces old samples. Later ones pass false and add to it.
            ZEVO_CHECK_RESULT(mConnection.mix(c->mHalf[d][w], in->buffers[0], false, c->mChannels[d], inChannels, 0,
                                              length, c->mHasData[d][w] == 0));
            c->mHasData[d][w] = 1;
        }
        return ZEVO_OK;
    }
    // The unit's own input is converted to the output width through a separate connection at gain
    // 1, so the level affects just what comes from the channel.
    DSPConnectionI through;
    through.init(mSystem, 1.0f);
    ZEVO_CHECK_RESULT(through.mix(out->buffers[0], in->buffers[0], false, outChannels, inChannels, 0, length, true));
    if (fits) {
        const int read = c->mWriteIndex ^ 1;
        // A receiver plays all formats that hold data, whatever its own speaker mode: a mono and a
        // stereo transmitter on the same channel are both heard, each converted to the output
        // width.
        for (int f = 0; f < TRANSCEIVER_FORMATS; f++) {
            if (!c->mHalf[f][read] || !c->mHasData[f][read])
                continue;
            // At -80 dB or below the gain is 0, so there is nothing to fade in.
            if (mFadeInPending && mLevelInUse > -80.0f)
                ZEVO_CHECK_RESULT(mConnection.setMixNow(gainOf(mLevelInUse), 64, true));
            ZEVO_CHECK_RESULT(mConnection.mix(out->buffers[0], c->mHalf[f][read], false, outChannels, c->mChannels[f],
                                              0, length, false));
        }
    }
    mFadeInPending = 0;
    return ZEVO_OK;
}

// Stores the request for updateHook to pick up; the connection's gain is not touched here.
ZEVO_RESULT DSPTransceiver::setFloat(int index, float value)
{
    if (index != PARAM_LEVEL)
        return ZEVO_ERR_INVALID_PARAM;
    storeFloat(&mLevelParam, value);
    return ZEVO_OK;
}

// Reports the requested level, which can differ from mLevelInUse until the next clock event. A
// text buffer must hold 32 characters.
ZEVO_RESULT DSPTransceiver::getFloat(int index, float* value, char* text)
{
    if (index != PARAM_LEVEL)
        return ZEVO_ERR_INVALID_PARAM;
    const float v = loadFloat(&mLevelParam);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.1f dB", (double)v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::setInt(int index, int value)
{
    if (index == PARAM_CHANNEL)
        __atomic_store_n(&mChannelParam, value, __ATOMIC_RELAXED);
    else if (index == PARAM_SPEAKERMODE)
        __atomic_store_n(&mSpeakerModeParam, value, __ATOMIC_RELAXED);
    else
        return ZEVO_ERR_INVALID_PARAM;
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::getInt(int index, int* value, char* text)
{
    int v = 0;
    if (index == PARAM_CHANNEL)
        v = __atomic_load_n(&mChannelParam, __ATOMIC_RELAXED);
    else if (index == PARAM_SPEAKERMODE)
        v = __atomic_load_n(&mSpeakerModeParam, __ATOMIC_RELAXED);
    else
        return ZEVO_ERR_INVALID_PARAM;
    if (value)
        *value = v;
    if (text) {
        if (index == PARAM_CHANNEL)
            snprintf(text, 32, "%d", v);
        else
            snprintf(text, 32, "%s", v >= -1 && v <= 2 ? kModeNames[v + 1] : "");
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::setBool(int index, bool value)
{
    if (index != PARAM_TRANSMIT)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_store_n(&mTransmitParam, value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::getBool(int index, bool* value, char* text)
{
    if (index != PARAM_TRANSMIT)
        return ZEVO_ERR_INVALID_PARAM;
    const bool v = __atomic_load_n(&mTransmitParam, __ATOMIC_RELAXED);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%s", kTransmitNames[v ? 1 : 0]);
    return ZEVO_OK;
}

ZEVO_RESULT DSPTransceiver::getData(int index, void** data, unsigned int* length, char* text)
{
    if (index != PARAM_OVERALLGAIN)
        return ZEVO_ERR_INVALID_PARAM;
    // The pair is the gain of the unit's own path, fixed at 1, and the gain of the channel path.
    // The caller gets a pointer into the unit, so the values are valid while the unit lives and
    // change with the next call.
    mOverallGain[0] = 1.0f;
    mOverallGain[1] = gainOf(loadFloat(&mLevelParam));
    if (data)
        *data = mOverallGain;
    if (length)
        *length = sizeof(mOverallGain);
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

} // namespace Zevo
