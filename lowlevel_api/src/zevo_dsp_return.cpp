/*
 * Carries sound from sends to another branch of the DSP graph, one mix pass later. Sends mix into
 * the write half of a double buffer while the return plays the read half, and whichever unit runs
 * first after the DSP clock moves on exchanges the two. A new unit has its ID at once, but can be
 * found only after a queued command has registered it, and has buffers only after a clock hook.
 * The pending-release hook detaches the sends, which hold plain pointers to the unit, and then
 * gives up the ID.
 */
#include "zevo_dsp_return.h"

#include "zevo_debug.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_queue.h"
#include "zevo_dsp_send.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <new>
#include <stdio.h>
#include <string.h>

namespace Zevo {

// ---- Registry ----

int ReturnRegistry::nextId()
{
    // IDs run from 0 to 0x7FFFFFFF and then start at 0 again. Testing before the increment avoids
    // signed overflow and keeps -1 from being handed out.
    int id = mNextId;
    mNextId = id == 0x7FFFFFFF ? 0 : id + 1;
    return id;
}

ZEVO_RESULT ReturnRegistry::add(int id, DSPReturn* unit)
{
    if (!ZEVO_ASSERT(id != RETURNID_INVALID) || !ZEVO_ASSERT(unit))
        return ZEVO_ERR_INTERNAL;
    // After a wrap an ID may still belong to a live return; a second entry would stay hidden
    // behind the first in find, so it is refused.
    if (find(id))
        return ZEVO_ERR_INTERNAL;
    mBuckets[(unsigned int)id % BUCKETS].addTail(&unit->mRegistryNode);
    return ZEVO_OK;
}

void ReturnRegistry::remove(int id)
{
    if (!ZEVO_ASSERT(id != RETURNID_INVALID))
        return;
    DSPReturn* unit = find(id);
    if (unit)
        unit->mRegistryNode.removeNode();
}

DSPReturn* ReturnRegistry::find(int id) const
{
    if (id == RETURNID_INVALID)
        return nullptr;
    const LinkedListNode& head = mBuckets[(unsigned int)id % BUCKETS];
    // The bucket's head is also the end mark of the circular list. IDs 6 and 70 both fall into
    // bucket 6 (70 % 64), hence the comparison of the full ID.
    for (LinkedListNode* n = head.getNext(); n != &head; n = n->getNext()) {
        DSPReturn* unit = (DSPReturn*)(DSPI*)n->getData();
        if (unit->mReturnId == id)
            return unit;
    }
    return nullptr;
}

// ---- Unit ----

namespace {

DSPReturn* unitOf(ZEVO_DSP_STATE* state) { return (DSPReturn*)(DSPI*)state->instance; }

ZEVO_RESULT rCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
ZEVO_RESULT rRelease(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternalState(); }
ZEVO_RESULT rRead(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int, int* outChannels)
{
    return unitOf(state)->readInternal(in, out, length, outChannels);
}
ZEVO_RESULT rShouldIProcess(ZEVO_DSP_STATE* state, int, unsigned int, unsigned int, int, int)
{
    return unitOf(state)->shouldIProcess();
}
ZEVO_RESULT rSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    return unitOf(state)->setParameterIntInternal(index, value);
}
ZEVO_RESULT rGetInt(ZEVO_DSP_STATE* state, int index, int* value, char* text)
{
    return unitOf(state)->getParameterIntInternal(index, value, text);
}
ZEVO_RESULT rHook(ZEVO_DSP_STATE* state, unsigned int event, void*, void*)
{
    if (event == DSP_HOOK_CLOCK)
        return unitOf(state)->updateHook();
    if (event == DSP_HOOK_PENDING_RELEASE)
        return unitOf(state)->releaseHook();
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sParameters[DSPReturn::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameterList[DSPReturn::NUM_PARAMS];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

void buildDescription()
{
    if (sBuilt)
        return;
    memset(sParameters, 0, sizeof(sParameters));
    ZEVO_DSP_PARAMETER_DESC& id = sParameters[DSPReturn::PARAM_ID];
    id.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    strcpy(id.name, "ID");
    id.description = "ID of this Return DSP (read-only). Used for connecting sends.";
    id.intdesc.min = -1;
    id.intdesc.max = 1000000;
    id.intdesc.defaultval = -1;
    ZEVO_DSP_PARAMETER_DESC& mode = sParameters[DSPReturn::PARAM_INPUT_SPEAKERMODE];
    mode.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    strcpy(mode.name, "Input Speaker Mode");
    mode.description = "Input Speaker Mode";
    mode.intdesc.min = 0;
    mode.intdesc.max = 7;
    mode.intdesc.defaultval = 0;
    for (int i = 0; i < DSPReturn::NUM_PARAMS; i++)
        sParameterList[i] = &sParameters[i];

    describeSystemUnit(&sDescription, &sClass, "Zevo Return", 0x20000, sParameterList,
                       DSPReturn::NUM_PARAMS, (int)sizeof(DSPReturn),
                       ZEVO_DSP_TYPE_RETURN, DSP_HOOK_CLOCK | DSP_HOOK_PENDING_RELEASE, rHook);
    sDescription.create = rCreate;
    sDescription.release = rRelease;
    sDescription.read = rRead;
    sDescription.setparameterint = rSetInt;
    sDescription.getparameterint = rGetInt;
    sDescription.shouldiprocess = rShouldIProcess;
    sBuilt = true;
}

} // namespace

const DSPClassDescription* DSPReturn::getClassDescription()
{
    buildDescription();
    return &sClass;
}

ZEVO_RESULT DSPReturn::createInternal()
{
    new (&mSends) LinkedListNode();
    new (&mRegistryNode) LinkedListNode();
    // Stored as DSPI* because find casts the pointer back through that type.
    mRegistryNode.setData((DSPI*)this);
    mBufferMemory = nullptr;
    mReadBuffer = mWriteBuffer = nullptr;
    mSpeakerMode = 0;
    mChannelCount = 0;
    mBufferSize = 0;
    mPassClock = 0;
    mReadHasData = mWriteHasData = 0;
    mInputSpeakerMode = 0;
    mGain = 1.0f;
    mReturnId = mSystem ? mSystem->mReturnRegistry.nextId() : RETURNID_INVALID;
    if (!mSystem)
        return ZEVO_OK;
    // The mixer registers the return, so that sends bound in the same queue find it.
    DSPQueueCommand* packet = nullptr;
    ZEVO_RESULT result = mSystem->lockDSPQueueCmd(&packet, (int)sizeof(DSPQueueCommand),
                       true);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    packet->setType(DSPCMD_REGISTER_RETURN);
    packet->mTarget = (DSPI*)this;
    result = mSystem->unlockDSPQueueCmd(packet, true);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    return ZEVO_OK;
}

ZEVO_RESULT DSPReturn::releaseInternalState()
{
    if (mBufferMemory)
        ZEVO_Memory_Free(mBufferMemory);
    mBufferMemory = nullptr;
    mReadBuffer = mWriteBuffer = nullptr;
    mBufferSize = 0;
    return ZEVO_OK;
}

// The clock is read as the other threads write it (setClockPair): a bus moving under a new parent takes that
// parent's clock while the mixer may still run it from the job list built before the move.
void DSPReturn::swapCheck()
{
    // The first caller to see a new clock value swaps; later callers find it equal to mPassClock
    // and leave the halves alone.
    if (dspClock() == mPassClock)
        return;
    mPassClock = dspClock();
    float* half = mReadBuffer;
    mReadBuffer = mWriteBuffer;
    mWriteBuffer = half;
    mReadHasData = mWriteHasData;
    // The new write half still holds old samples, but clearing the flag is enough: the first send
    // tells mix that there is nothing to add to, and if nobody sends, the next swap makes the
    // return silent.
    mWriteHasData = 0;
}

ZEVO_RESULT DSPReturn::readInternal(float* in, float* out, unsigned int length, int* outChannels)
{
    if (!in || !out)
        return ZEVO_OK;
    if (outChannels)
        *outChannels = mChannelCount;
    // Catches buffers that were never sized and blocks longer than they were sized for: 1024
    // frames of 6 channels need 6144 floats.
    if (mBufferSize < length * (unsigned int)mChannelCount || !mReadBuffer) {
        ZEVO_ASSERT_FAILED("buffersize <= mBufferSize");
        return ZEVO_ERR_INTERNAL;
    }
    swapCheck();
    if (mReadHasData)
        memcpy(out, mReadBuffer, sizeof(float) * length * (size_t)mChannelCount);
    else
        memset(out, 0, sizeof(float) * length * (size_t)mChannelCount);
    return ZEVO_OK;
}

ZEVO_RESULT DSPReturn::shouldIProcess() const
{
    // A query does not swap, so it predicts the swap: on a new clock value the write half is about
    // to become the read half and its flag counts; otherwise the swap is done and the read flag
    // counts.
    if (dspClock() != mPassClock)
        return mWriteHasData ? ZEVO_OK : ZEVO_ERR_DSP_SILENCE;
    return mReadHasData ? ZEVO_OK : ZEVO_ERR_DSP_SILENCE;
}

ZEVO_RESULT DSPReturn::setParameterIntInternal(int index, int value)
{
    if (index == PARAM_ID)
        return ZEVO_ERR_UNSUPPORTED;
    if (index == PARAM_INPUT_SPEAKERMODE) {
        if (value == ZEVO_SPEAKERMODE_RAW)
            return ZEVO_ERR_INVALID_PARAM;
        // Only the wish is stored here; updateHook resizes the buffers on the mixer thread, where
        // they are used.
        __atomic_store_n(&mInputSpeakerMode, value, __ATOMIC_RELAXED);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPReturn::getParameterIntInternal(int index, int* value, char* text)
{
    int v = 0;
    if (index == PARAM_ID)
        v = __atomic_load_n(&mReturnId, __ATOMIC_RELAXED);
    else if (index == PARAM_INPUT_SPEAKERMODE)
        v = __atomic_load_n(&mInputSpeakerMode, __ATOMIC_RELAXED);
    else
        return ZEVO_OK;
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%d", v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPReturn::updateHook()
{
    const int wanted = __atomic_load_n(&mInputSpeakerMode, __ATOMIC_RELAXED);
    // The size test lets an unchanged mode get its first buffer, and a new try after a failed
    // allocation, which leaves the size at 0.
    if (wanted == mSpeakerMode && mBufferSize)
        return ZEVO_OK;
    if (!mSystem)
        return ZEVO_OK;
    mSpeakerMode = wanted;
    int channels = mSystem->mSpeakerModeChannels;
    if (wanted != 0)
        ZEVO_CHECK_RESULT(mSystem->getSpeakerModeChannels(wanted, &channels));
    if (mBufferMemory)
        ZEVO_Memory_Free(mBufferMemory);
    mBufferMemory = nullptr;
    mReadBuffer = mWriteBuffer = nullptr;
    mBufferSize = 0;
    mReadHasData = mWriteHasData = 0;
    const unsigned int size = mSystem->mDSPBlockSize * (unsigned int)channels;
    // One block holds both halves, plus 16 bytes for rounding the start up to a 16-byte boundary.
    // For 1024 stereo frames, size is 2048 and the request 4 * 2 * 2048 + 16 = 16400 bytes.
    // mBufferMemory keeps the unrounded address, the one to free.
    mBufferMemory = ZEVO_Memory_Calloc(sizeof(float) * 2 * (size_t)size + 16);
    if (!mBufferMemory)
        return ZEVO_ERR_MEMORY;
    mChannelCount = channels;
    mBufferSize = size;
    mReadBuffer = (float*)(((uintptr_t)mBufferMemory + 15) & ~(uintptr_t)15);
    mWriteBuffer = mReadBuffer + size;
    // The query reports the return's width from now on.
    mClass.mChannels = (uint16_t)channels;
    return ZEVO_OK;
}

ZEVO_RESULT DSPReturn::releaseHook()
{
    // disconnect unlinks the send from mSends, so the list shrinks on each turn. No send may keep
    // its pointer to this unit once it is released.
    while (!mSends.isEmpty()) {
        DSPSend* send = (DSPSend*)(DSPI*)mSends.getNext()->getData();
        if (!send) {
            ZEVO_ASSERT_FAILED("send");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(send->disconnect());
    }
    // The entry is looked up by mReturnId, so it is removed before the ID is made invalid.
    if (mSystem && mReturnId != RETURNID_INVALID)
        mSystem->mReturnRegistry.remove(mReturnId);
    __atomic_store_n(&mReturnId, (int)RETURNID_INVALID, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

} // namespace Zevo
