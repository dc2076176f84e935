// DSP unit: input and output level metering. The mixer accumulates peaks and sums of squares per block;
// the instance's update publishes them.
#include "zevo_dspi.h"

#include "zevo_debug.h"
#include "zevo_kernels.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// The mixer side fills mSums, mPeaks and mSamples through meterBlock. updateMeteringInfo turns
// them into mInfo, the only part the getters read. A half is wiped with memset when its side is
// switched off, so its members must stay plain data.
struct MeterHalf
{
    float mSums[32];
    float mPeaks[32];
    DspMeteringInfo mInfo;
    // mPassId of the last block metered. updateMeteringInfo compares it with the mixer's tick to
    // tell a unit that has stopped running from one that is merely between blocks.
    int mLastPass;
    int mSamples;
    // Held within 0 to 32 by meterBlock, which matches the size of the arrays above.
    uint16_t mChannels;
    uint8_t mEnabled;
};

// Input side, then output side; the node links the unit into the instance's list of metered units.
struct MeteringContext
{
    MeterHalf mHalf[2];
    LinkedListNode mNode;
};

// Scoped hold on the metering lock. Without a system, without that critical section, or when
// entering it fails, the scope runs on without the lock, and mSystem stays null so the destructor
// does not leave a lock that was never entered.
class MeteringLock
{
public:
    explicit MeteringLock(SystemI* system) : mSystem(nullptr)
    {
        if (system && system->mCrit[ZEVO_CRIT_METERING] && system->enterCrit(ZEVO_CRIT_METERING) == ZEVO_OK)
            mSystem = system;
    }
    ~MeteringLock()
    {
        if (mSystem)
            mSystem->leaveCrit(ZEVO_CRIT_METERING);
    }
    MeteringLock(const MeteringLock&) = delete;
    MeteringLock& operator=(const MeteringLock&) = delete;

private:
    SystemI* mSystem;
};

} // namespace

// Null while the unit has no metering context. Registration and unregistration both find the node
// through here, so mProfileContext has to be set before the first and still be set during the
// second.
LinkedListNode* DSPI::getMeteringNode()
{
    return mProfileContext ? &((MeteringContext*)mProfileContext)->mNode : nullptr;
}

// The context exists while at least one side is metered: it is created by the first request for a
// side and destroyed when both are declined. Asking for the state already in force changes
// nothing.
ZEVO_RESULT DSPI::setMeteringEnabled(bool input, bool output)
{
    MeteringLock lock(mSystem);
    MeteringContext* context = (MeteringContext*)mProfileContext;
    const bool wasEnabled = context && (context->mHalf[0].mEnabled || context->mHalf[1].mEnabled);
    if (!wasEnabled && !context && (input || output)) {
        if (mProfileContextMemory)
            ZEVO_ASSERT_FAILED("mProfileContextMemory == nullptr");
        if (mProfileContext)
            ZEVO_ASSERT_FAILED("mProfileContext == nullptr");
        // The 16 spare bytes leave room to align the context to 16. A block at 0x1008 puts the
        // context at 0x1010; the shift is at most 15 bytes. The raw pointer is kept in
        // mProfileContextMemory because that is the one to free.
        void* memory = ZEVO_Memory_Calloc(sizeof(MeteringContext) + 16);
        if (!memory)
            return ZEVO_ERR_MEMORY;
        // The empty parentheses value-initialise the context, so both halves start disabled with
        // zero levels and counts.
        context = new ((void*)(((uintptr_t)memory + 15) & ~(uintptr_t)15)) MeteringContext();
        // Must come before registration, which refuses a node that does not name its own unit.
        context->mNode.setData(this);
        mProfileContextMemory = memory;
        // Stored before registering, because registerMeteringContext reaches the node through this
        // pointer.
        __atomic_store_n(&mProfileContext, (void*)context, __ATOMIC_RELAXED);
        if (mSystem) {
            ZEVO_RESULT result = mSystem->registerMeteringContext(this);
            // A refused registration undoes every step above, so the unit is left as if metering
            // had never been asked for.
            if (result != ZEVO_OK) {
                context->~MeteringContext();
                ZEVO_Memory_Free(memory);
                mProfileContextMemory = nullptr;
                __atomic_store_n(&mProfileContext, nullptr, __ATOMIC_RELAXED);
                return result;
            }
        }
    }
    if (!context)
        return ZEVO_OK;
    const bool wanted[2] = { input, output };
    // The system's count moves only when a side really changes state, so repeated calls with the
    // same arguments do not skew it.
    for (int side = 0; side < 2; side++) {
        MeterHalf& half = context->mHalf[side];
        if (wanted[side] && !half.mEnabled) {
            half.mEnabled = 1;
            if (mSystem)
                mSystem->mNumMeteringEnabled++;
        } else if (!wanted[side] && half.mEnabled) {
            // Wiping the half also clears mEnabled and the published levels, so a side enabled
            // again later starts from zero.
            memset(&half, 0, sizeof(half));
            if (mSystem)
                mSystem->mNumMeteringEnabled--;
        }
    }
    // The node is unlinked first, while mProfileContext still leads to it. Freeing the context
    // before that would leave the list pointing into released memory.
    if (!input && !output) {
        if (mSystem)
            mSystem->unregisterMeteringContext(this);
        context->~MeteringContext();
        __atomic_store_n(&mProfileContext, nullptr, __ATOMIC_RELAXED);
        ZEVO_Memory_Free(mProfileContextMemory);
        mProfileContextMemory = nullptr;
    }
    return ZEVO_OK;
}

namespace {

/// The context when every side asked for is metered: an invalid parameter when no side is asked for, a bad
/// command type when one is not metered.
ZEVO_RESULT meteredContext(void* profileContext, DspMeteringInfo* const out[2], MeteringContext** context)
{
    // Since at least one side must be asked for, a ZEVO_OK answer also means that the context is
    // not null, and callers rely on that.
    if (!out[0] && !out[1])
        return ZEVO_ERR_INVALID_PARAM;
    *context = (MeteringContext*)profileContext;
    for (int side = 0; side < 2; side++) {
        if (out[side] && (!*context || !(*context)->mHalf[side].mEnabled))
            return ZEVO_ERR_BADCOMMAND_TYPE;
    }
    return ZEVO_OK;
}

} // namespace

// Copies the whole published structure for each side asked for. If either of them is not metered,
// the call fails before anything is written.
ZEVO_RESULT DSPI::getMeteringInfo(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo)
{
    MeteringLock lock(mSystem);
    DspMeteringInfo* const out[2] = { inputInfo, outputInfo };
    MeteringContext* context = nullptr;
    const ZEVO_RESULT result = meteredContext(mProfileContext, out, &context);
    if (result != ZEVO_OK)
        return result;
    for (int side = 0; side < 2; side++) {
        if (out[side])
            *out[side] = context->mHalf[side].mInfo;
    }
    return ZEVO_OK;
}

namespace {

/// The published levels of the sides asked for, only the channels each side reports; the metering lock is held.
ZEVO_RESULT copyLevels(void* profileContext, DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo)
{
    DspMeteringInfo* const out[2] = { inputInfo, outputInfo };
    MeteringContext* context = nullptr;
    const ZEVO_RESULT result = meteredContext(profileContext, out, &context);
    if (result != ZEVO_OK)
        return result;
    for (int side = 0; side < 2; side++) {
        if (!out[side])
            continue;
        const DspMeteringInfo& info = context->mHalf[side].mInfo;
        // The count is clamped to the 32 array entries before it sizes the copies. Entries in the
        // caller's arrays beyond the reported count keep their old contents.
        const int channels = info.numchannels < 0 ? 0 : info.numchannels > 32 ? 32 : info.numchannels;
        out[side]->numsamples = info.numsamples;
        out[side]->numchannels = (short)channels;
        memcpy(out[side]->peaklevel, info.peaklevel, sizeof(float) * (size_t)channels);
        memcpy(out[side]->rmslevel, info.rmslevel, sizeof(float) * (size_t)channels);
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT DSPI::getMeteringLevels(DspMeteringInfo* inputInfo, DspMeteringInfo* outputInfo)
{
    MeteringLock lock(mSystem);
    return copyLevels(mProfileContext, inputInfo, outputInfo);
}

// Takes the lock once for the whole batch, so no update can publish between two reads. Each read
// gets its own result, and a failed one does not stop the rest.
void DSPI::readMeteringLevels(SystemI* system, DspMeteringRead* reads, int count)
{
    if (count <= 0)
        return;
    MeteringLock lock(system);
    for (int i = 0; i < count; i++) {
        DspMeteringRead& read = reads[i];
        // The lock held belongs to the given system, so it does not protect the context of a unit
        // from another one.
        if (read.unit && read.unit->mSystem != system) {
            ZEVO_ASSERT_FAILED("read.unit->mSystem == system");
            read.result = ZEVO_ERR_INVALID_PARAM;
            continue;
        }
        read.result = read.unit ? copyLevels(read.unit->mProfileContext, read.input, read.output)
                                : ZEVO_ERR_INVALID_PARAM;
    }
}

ZEVO_RESULT DSPI::meterBlock(const float* buffer, unsigned int length, int channels, int side)
{
    // The API thread turns metering off and frees the context under the lock: it is read only under it.
    MeteringLock lock(mSystem);
    MeteringContext* context = (MeteringContext*)mProfileContext;
    // The enabled state is checked under the lock, as metering may have been switched off since
    // the caller looked.
    if (!context || side < 0 || side > 1 || !context->mHalf[side].mEnabled)
        return ZEVO_OK;
    if (channels < 0)
        channels = 0;
    if (channels > 32)
        channels = 32;
    MeterHalf& half = context->mHalf[side];
    half.mChannels = (uint16_t)channels;
    half.mLastPass = mPassId;
    if (buffer && channels) {
        gVectorKernels.measureLevels(buffer, (int)length, channels, half.mPeaks, half.mSums);
    } else
        for (int c = 0; c < channels; c++)
            half.mPeaks[c] = half.mSums[c] = 0.0f;
    half.mSamples += (int)length;
    return ZEVO_OK;
}

// Zeroes accumulated and published levels but leaves the sides enabled. The first test spares
// unmetered units the lock; the context is then read again under it, since it may have gone in
// between.
void DSPI::clearMeters()
{
    if (!isMetered())
        return;
    MeteringLock lock(mSystem);
    MeteringContext* context = (MeteringContext*)mProfileContext;
    if (!context)
        return;
    for (MeterHalf& half : context->mHalf) {
        if (!half.mEnabled)
            continue;
        memset(half.mSums, 0, sizeof(half.mSums));
        memset(half.mPeaks, 0, sizeof(half.mPeaks));
        memset(&half.mInfo, 0, sizeof(half.mInfo));
        half.mSamples = 0;
    }
}

// Takes no lock itself: updateMetering holds it around the call.
ZEVO_RESULT DSPI::updateMeteringInfo(int side, int pass)
{
    MeteringContext* context = (MeteringContext*)mProfileContext;
    if (!context || side < 0 || side > 1)
        return ZEVO_OK;
    MeterHalf& half = context->mHalf[side];
    // A unit not metered for more than two passes reads as silent. At pass 10, a last pass of 7
    // clears the levels, while 8 keeps them. Within that window, an update with no new samples
    // leaves the previous levels standing.
    if (pass - half.mLastPass > 2) {
        memset(&half.mInfo, 0, sizeof(half.mInfo));
    } else if (half.mSamples > 0) {
        half.mInfo.numsamples = half.mSamples;
        for (int c = 0; c < 32; c++) {
            half.mInfo.peaklevel[c] = half.mPeaks[c];
            // Root of the mean square: a sum of 1.0 over 4 samples gives a mean of 0.25 and a
            // level of 0.5. A mean that is zero, negative or NaN gives 0.
            const float mean = half.mSums[c] / (float)half.mSamples;
            half.mInfo.rmslevel[c] = mean > 0.0f ? sqrtf(mean) : 0.0f;
        }
        half.mInfo.numchannels = (short)half.mChannels;
    }
    // Cleared on every update, so the next levels cover only blocks metered from here on.
    memset(half.mSums, 0, sizeof(half.mSums));
    memset(half.mPeaks, 0, sizeof(half.mPeaks));
    half.mSamples = 0;
    return ZEVO_OK;
}

// ---- The instance's list of metered units ----

ZEVO_RESULT SystemI::registerMeteringContext(DSPI* unit)
{
    if (!unit) {
        ZEVO_ASSERT_FAILED("context");
        return ZEVO_ERR_INVALID_PARAM;
    }
    LinkedListNode* node = unit->getMeteringNode();
    if (!node) {
        ZEVO_ASSERT_FAILED("context");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A context is listed once and names its own unit; anything else would corrupt the list.
    if (!node->isEmpty()) {
        ZEVO_ASSERT_FAILED("context->mListNode.isEmpty()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (node->getData() != unit) {
        ZEVO_ASSERT_FAILED("context->mListNode.getData() == context");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mMeteringHead.addTail(node);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::unregisterMeteringContext(DSPI* unit)
{
    LinkedListNode* node = unit ? unit->getMeteringNode() : nullptr;
    if (!node) {
        ZEVO_ASSERT_FAILED("context");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Only the link is removed; the context and its memory stay with setMeteringEnabled, which
    // frees them afterwards.
    node->removeNode();
    return ZEVO_OK;
}

// Publishes the levels of the listed units under one hold of the lock, which also keeps contexts
// from being freed during the walk. Without an output there is no mixer tick to measure age
// against, so nothing is updated.
ZEVO_RESULT SystemI::updateMetering()
{
    if (!mOutput)
        return ZEVO_OK;
    const int pass = (int)__atomic_load_n(&mOutput->mMixTick, __ATOMIC_RELAXED);
    MeteringLock lock(this);
    // The list is circular with mMeteringHead as its sentinel; an empty list ends the loop at
    // once.
    for (LinkedListNode* node = mMeteringHead.getNext(); node != &mMeteringHead; node = node->getNext()) {
        DSPI* unit = (DSPI*)node->getData();
        const MeteringContext* context = (const MeteringContext*)unit->mProfileContext;
        for (int side = 0; side < 2; side++)
            if (context && context->mHalf[side].mEnabled)
                ZEVO_CHECK_RESULT(unit->updateMeteringInfo(side, pass));
    }
    return ZEVO_OK;
}

} // namespace Zevo
