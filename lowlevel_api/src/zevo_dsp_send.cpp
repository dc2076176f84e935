/*
 * Taps a signal on its way through the graph: the input goes on unchanged while a scaled copy is
 * mixed into the write half of a return. Connecting takes two steps: the parameter call queues a
 * bind command and stores the ID, and setReturn later resolves an ID to a pointer on the mixer
 * thread and links this unit into the return's list. A new level is picked up by the next process
 * call, which ramps from the level it last used.
 */
#include "zevo_dsp_send.h"

#include "zevo_debug.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_queue.h"
#include "zevo_dsp_return.h"
#include "zevo_systemi.h"

#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

DSPSend* unitOf(ZEVO_DSP_STATE* state) { return (DSPSend*)(DSPI*)state->instance; }

ZEVO_RESULT sCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
ZEVO_RESULT sReset(ZEVO_DSP_STATE* state)
{
    DSPSend* unit = unitOf(state);
    // After a reset the send starts at its set level instead of gliding there from the old one.
    unit->mLevelCurrent = loadFloat(&unit->mLevel);
    return ZEVO_OK;
}
ZEVO_RESULT sProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                     ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    return unitOf(state)->process(length, in, out, inputsIdle != 0, op);
}
ZEVO_RESULT sSetFloat(ZEVO_DSP_STATE* state, int index, float value)
{
    return unitOf(state)->setParameterFloatInternal(index, value);
}
ZEVO_RESULT sGetFloat(ZEVO_DSP_STATE* state, int index, float* value, char* text)
{
    return unitOf(state)->getParameterFloatInternal(index, value, text);
}
ZEVO_RESULT sSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    return unitOf(state)->setParameterIntInternal(index, value);
}
ZEVO_RESULT sGetInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    return unitOf(state)->getParameterIntInternal(index, value, text);
}
ZEVO_RESULT sSetData(ZEVO_DSP_STATE*, int index, void*, unsigned int)
{
    // The overall gain is derived from the level and the return, so a written value is accepted
    // and ignored.
    return index == DSPSend::PARAM_OVERALLGAIN ? ZEVO_OK : ZEVO_ERR_INVALID_PARAM;
}
ZEVO_RESULT sGetData(ZEVO_DSP_STATE* state, int index, void** data, unsigned int* length, char* text)
{
    return unitOf(state)->getParameterDataInternal(index, data, length, text);
}
ZEVO_RESULT sHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    // disconnect reports an error for an unconnected send, hence the test first. The link has to
    // go before the unit does, as the return's list points into this unit.
    if (event == DSP_HOOK_PENDING_RELEASE && unitOf(state)->getReturn())
        return unitOf(state)->disconnect();
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sParameters[DSPSend::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameterList[DSPSend::NUM_PARAMS];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

void buildDescription()
{
    if (sBuilt)
        return;
    memset(sParameters, 0, sizeof(sParameters));
    ZEVO_DSP_PARAMETER_DESC& id = sParameters[DSPSend::PARAM_RETURNID];
    id.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    strcpy(id.name, "Return ID");
    id.description = "ID of the Return DSP this send is connected to (integer values only). -1 indicates no "
                     "connected Return DSP.";
    id.intdesc.min = -1;
    id.intdesc.max = 1000000;
    id.intdesc.defaultval = -1;
    ZEVO_DSP_PARAMETER_DESC& level = sParameters[DSPSend::PARAM_LEVEL];
    level.type = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
    strcpy(level.name, "Send Level");
    level.description = "Send Level";
    level.floatdesc.min = 0.0f;
    level.floatdesc.max = 10.0f;
    level.floatdesc.defaultval = 1.0f;
    level.floatdesc.mappingtype = 1;
    ZEVO_DSP_PARAMETER_DESC& gain = sParameters[DSPSend::PARAM_OVERALLGAIN];
    gain.type = ZEVO_DSP_PARAMETER_TYPE_DATA;
    strcpy(gain.name, "Overall Gain");
    gain.description = "Overall Gain";
    gain.datadesc.datatype = ZEVO_DSP_DATA_OVERALLGAIN;
    for (int i = 0; i < DSPSend::NUM_PARAMS; i++)
        sParameterList[i] = &sParameters[i];

    describeSystemUnit(&sDescription, &sClass, "Zevo Send", 0x20000, sParameterList,
                       DSPSend::NUM_PARAMS, (int)sizeof(DSPSend),
                       ZEVO_DSP_TYPE_SEND, DSP_HOOK_PENDING_RELEASE, sHook);
    sDescription.create = sCreate;
    sDescription.reset = sReset;
    sDescription.process = sProcess;
    sDescription.setparameterfloat = sSetFloat;
    sDescription.getparameterfloat = sGetFloat;
    sDescription.setparameterint = sSetInt;
    sDescription.getparameterint = sGetInt;
    sDescription.setparameterdata = sSetData;
    sDescription.getparameterdata = sGetData;
    sBuilt = true;
}

} // namespace

const DSPClassDescription* DSPSend::getClassDescription()
{
    buildDescription();
    return &sClass;
}

ZEVO_RESULT DSPSend::createInternal()
{
    new (&mReturnNode) LinkedListNode();
    mReturnNode.setData((DSPI*)this);
    setFlags(0x20);
    mOverallGain[0] = 1.0f;
    mOverallGain[1] = 0.0f;
    mLevelCurrent = mLevel = 1.0f;
    mLevelChangePass = 0;
    mReturnId = RETURNID_INVALID;
    mReturn = nullptr;
    // The defaults come from the table that buildDescription fills. With an engine, this call
    // already queues a bind command, for ID -1.
    ZEVO_CHECK_RESULT(setParameterInt(PARAM_RETURNID, sParameters[PARAM_RETURNID].intdesc.defaultval));
    ZEVO_CHECK_RESULT(setParameterFloat(PARAM_LEVEL, sParameters[PARAM_LEVEL].floatdesc.defaultval));
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::setParameterFloatInternal(int index, float value)
{
    if (index == PARAM_LEVEL) {
        __atomic_store_n(&mLevelChangePass, __atomic_load_n(&mPassId, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
        storeFloat(&mLevel, value);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::getParameterFloatInternal(int index, float* value, char* text)
{
    if (!value)
        return ZEVO_ERR_INVALID_PARAM;
    if (index != PARAM_LEVEL)
        return ZEVO_OK;
    *value = loadFloat(&mLevel);
    if (text)
        snprintf(text, 32, "%.02f", (double)*value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::setParameterIntInternal(int index, int value)
{
    if (index != PARAM_RETURNID)
        return ZEVO_OK;
    if (mSystem) {
        DSPQueueCommand* packet = nullptr;
        ZEVO_RESULT result = mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPCmdBindSend),
                       true);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        packet->setType(DSPCMD_BIND_SEND);
        packet->mTarget = (DSPI*)this;
        ((DSPCmdBindSend*)packet)->mReturnId = value;
        result = mSystem->unlockDSPQueueCmd(packet, true);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    // Reached only once the command is queued, so a failed lock or unlock leaves the old ID
    // readable. It is the ID asked for, whether or not a return with it exists.
    __atomic_store_n(&mReturnId, value, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::getParameterIntInternal(int index, int* value, char* text)
{
    if (!value)
        return ZEVO_ERR_INVALID_PARAM;
    if (index != PARAM_RETURNID)
        return ZEVO_OK;
    *value = __atomic_load_n(&mReturnId, __ATOMIC_RELAXED);
    if (text)
        snprintf(text, 32, "%d", *value);
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::getParameterDataInternal(int index, void** data, unsigned int* length, char* text)
{
    if (index != PARAM_OVERALLGAIN)
        return ZEVO_ERR_INVALID_PARAM;
    // No return asked for gives 0, an ID asked for but not bound counts as gain 1, and a bound
    // return supplies its own gain.
    float x = 0.0f;
    if (__atomic_load_n(&mReturnId, __ATOMIC_RELAXED) != RETURNID_INVALID) {
        DSPReturn* ret = getReturn();
        x = ret ? ret->mGain : 1.0f;
    }
    // The first entry is the input passed on at full level, the second the share sent to the
    // return: return gain 1 and level 0.5 give 1 and 0.5. The caller gets a pointer to this member
    // array, which the next call overwrites.
    mOverallGain[0] = 1.0f;
    mOverallGain[1] = x * loadFloat(&mLevel);
    if (data)
        *data = mOverallGain;
    if (length)
        *length = sizeof(mOverallGain);
    if (text)
        text[0] = 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::setReturn(int id)
{
    DSPReturn* target = mSystem ? mSystem->mReturnRegistry.find(id) : nullptr;
    DSPReturn* current = getReturn();
    if (target == current)
        return ZEVO_OK;
    // The node can sit in one list only, so it leaves the old return before it joins the new one.
    mReturnNode.removeNode();
    if (target)
        target->mSends.addTail(&mReturnNode);
    // Published after the list is in order; the release store pairs with the acquire load in
    // getReturn, which getParameterDataInternal also relies on.
    __atomic_store_n(&mReturn, target, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::disconnect()
{
    if (!getReturn())
        return ZEVO_ERR_INTERNAL;
    // mReturnId is left as it was: it records the request, not the connection.
    mReturnNode.removeNode();
    __atomic_store_n(&mReturn, (DSPReturn*)nullptr, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

ZEVO_RESULT DSPSend::process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                             bool inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    const float level = loadFloat(&mLevel);
    DSPReturn* ret = getReturn();
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && in) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = in->bufferchannelmask[0];
            out->speakermode = in->speakermode;
        }
        if (inputsIdle)
            return ZEVO_ERR_DSP_SILENCE;
        // A level of 0 alone is not enough to skip the work: while mLevelCurrent is above 0 the
        // fade down is still to be mixed, and the sound would break off.
        if (!ret || (level == 0.0f && mLevelCurrent == 0.0f))
            return ZEVO_ERR_DSP_DONTPROCESS;
        return ZEVO_OK;
    }
    if (!in || !out || !in->buffers || !out->buffers)
        return ZEVO_OK;
    const int channels = in->buffernumchannels[0];
    // A return has no write half until its buffers are sized; until then the send just passes its
    // input on.
    if (ret && ret->mWriteBuffer) {
        // The swap must come before the flag is read. In a new pass the flag would otherwise
        // describe the half that the return is about to play, and this send would mix into it.
        ret->swapCheck();
        const bool hadData = ret->mWriteHasData != 0;
        ret->mWriteHasData = 1;
        if (ret->mBufferSize < length * (unsigned int)ret->mChannelCount) {
            ZEVO_ASSERT_FAILED("length * channelcount <= buffersize");
            return ZEVO_ERR_INTERNAL;
        }
        // A level changed in this pass or the one before ramps over 64 samples; otherwise it is sent flat.
        DSPConnectionI connection;
        const int pass = mPassId;
        const int changed = __atomic_load_n(&mLevelChangePass, __ATOMIC_RELAXED);
        // Two passes count because the level may change after the send has run. For a change from
        // 1 to 0.5 in pass 7, a run still to come in pass 7 ramps and pass 8 stays at 0.5; if pass
        // 7 had already run, pass 8 ramps.
        if (pass == changed || pass == changed + 1) {
            connection.init(mSystem, mLevelCurrent);
            connection.setMixNow(level, 64, false);
        } else {
            connection.init(mSystem, level);
        }
        mLevelCurrent = level;
        // The last argument is true for the first send of a pass, when the half holds only stale
        // samples; later sends add to what is there.
        ZEVO_RESULT result = connection.mix(ret->mWriteBuffer, in->buffers[0], false, ret->mChannelCount, channels, 0,
                                           length, !hadData);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    // The send level does not touch this path. When input and output share a buffer there is
    // nothing to copy, and memcpy must not be given overlapping ranges.
    if (out->buffers[0] != in->buffers[0])
        memcpy(out->buffers[0], in->buffers[0], sizeof(float) * length * (size_t)channels);
    out->buffernumchannels[0] = channels;
    return ZEVO_OK;
}

} // namespace Zevo
