// The engine's audio objects: one mono block per 3D object panner, which the output renders as an object or
// mixes into the speaker bed through the object's connection.
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

const int kMatrixHop = 8;
const unsigned int kRamp = 64;

// Returns the record's connection to the pool and frees its buffer and the record.
void destroyObject(SystemI* system, ZEVO_OUTPUT_OBJECT3DINFO* info)
{
    // Records come zeroed from the allocator, so a half-built one can be passed here: members not
    // yet made are null and skipped. The output's own object is not handled here; callers give it
    // back first.
    if (info->connection) {
        info->connection->release();
        system->freeConnection(info->connection);
    }
    if (info->buffer)
        gGlobals->mMemPool->freeAligned(info->buffer, ZEVO_SRC, __LINE__);
    ZEVO_Memory_Free(info);
}

} // namespace

// Builds the whole record before taking the lock and adds it to the array last, so other holders
// of the lock never meet an incomplete one. The out pointer stays null on failure.
ZEVO_RESULT SystemI::allocObject3D(ZEVO_OUTPUT_OBJECT3DINFO** out)
{
    if (!out) {
        ZEVO_ASSERT_FAILED("info");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    ZEVO_OUTPUT_OBJECT3DINFO* info = (ZEVO_OUTPUT_OBJECT3DINFO*)ZEVO_Memory_Calloc(sizeof(ZEVO_OUTPUT_OBJECT3DINFO));
    if (!info)
        return ZEVO_ERR_MEMORY;
    // One mono block aligned to 16 bytes: with a block size of 1024 that is 4096 bytes.
    info->buffer = (float*)gGlobals->mMemPool->callocAligned(sizeof(float) * mDSPBlockSize, 16, ZEVO_SRC, __LINE__, 0);
    if (!info->buffer) {
        destroyObject(this, info);
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = allocConnection(&info->connection, true);
    if (result == ZEVO_OK)
        result = info->connection->init(this, 1.0f);
    if (result == ZEVO_OK)
        result = info->connection->reset(true, true);
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        destroyObject(this, info);
        return result;
    }
    info->priority = 1.0f;
    ZEVO_CHECK_RESULT(enterCrit(ZEVO_CRIT_OBJECT3D));
    if (mObject3DCount == mObject3DCapacity) {
        // Grows by half with a minimum of 8, so capacity runs 0, 8, 12, 18, 27.
        int capacity = mObject3DCapacity + mObject3DCapacity / 2;
        if (capacity < 8)
            capacity = 8;
        // The result goes to a temporary because a failed realloc leaves the old array valid, and
        // mObject3DHead must keep pointing to it.
        ZEVO_OUTPUT_OBJECT3DINFO** grown = (ZEVO_OUTPUT_OBJECT3DINFO**)ZEVO_Memory_Realloc(
            mObject3DHead, sizeof(ZEVO_OUTPUT_OBJECT3DINFO*) * (size_t)capacity);
        if (!grown) {
            leaveCrit(ZEVO_CRIT_OBJECT3D);
            destroyObject(this, info);
            return ZEVO_ERR_MEMORY;
        }
        mObject3DHead = grown;
        mObject3DCapacity = capacity;
    }
    info->bufferlength = mDSPBlockSize;
    // Each record knows its own slot, which lets freeObject3D find it without a search.
    info->index = mObject3DCount;
    mObject3DHead[mObject3DCount++] = info;
    leaveCrit(ZEVO_CRIT_OBJECT3D);
    *out = info;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::freeObject3D(ZEVO_OUTPUT_OBJECT3DINFO* info)
{
    if (!info) {
        ZEVO_ASSERT_FAILED("info");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!isInMixerThread())
        ZEVO_ASSERT_FAILED("isInMixerThread()");
    enterCrit(ZEVO_CRIT_OBJECT3D);
    const int index = info->index;
    // Confirms that the slot really holds this record before the array is changed.
    if (index < 0 || index >= mObject3DCount || mObject3DHead[index] != info) {
        ZEVO_ASSERT_FAILED("info == mObject3DHead[index]");
        leaveCrit(ZEVO_CRIT_OBJECT3D);
        return ZEVO_ERR_INTERNAL;
    }
    // The last record fills the gap, so removal takes constant time but does not keep the order.
    // Removing slot 1 of 5 moves slot 4 to slot 1 and leaves 4 records. If the record is itself
    // the last, it is written onto itself and only the count drops.
    ZEVO_OUTPUT_OBJECT3DINFO* last = mObject3DHead[mObject3DCount - 1];
    mObject3DHead[index] = last;
    last->index = index;
    mObject3DCount--;
    leaveCrit(ZEVO_CRIT_OBJECT3D);
    // The output's object goes back through the output that made it, while the record still holds
    // its pointer.
    if (info->object && mOutput && mOutput->mDescription.object3dfree)
        mOutput->mDescription.object3dfree(&mOutput->mState, info->object);
    info->object = nullptr;
    destroyObject(this, info);
    return ZEVO_OK;
}

// Passes the panner's current values to the object's connection and marks the object active. A
// null matrix keeps the earlier matrix and updates only the gain.
ZEVO_RESULT SystemI::updateObject3D(ZEVO_OUTPUT_OBJECT3DINFO* info, const float* matrix)
{
    if (!info) {
        ZEVO_ASSERT_FAILED("info");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!isInMixerThread())
        ZEVO_ASSERT_FAILED("isInMixerThread()");
    if (!info->buffer)
        ZEVO_ASSERT_FAILED("state->buffer");
    if (info->bufferlength != mDSPBlockSize)
        ZEVO_ASSERT_FAILED("state->bufferlength == mDSPBlockSize");
    // The range tests are written as a negated condition so that NaN fails them too.
    if (!(info->gain >= 0.0f && info->gain <= 1.0f))
        ZEVO_ASSERT_FAILED("state->gain >= 0.0f && state->gain <= 1.0f");
    if (!(info->spread >= 0.0f && info->spread <= 360.0f))
        ZEVO_ASSERT_FAILED("state->spread >= 0.0f && state->spread <= 360.0f");
    if (!(info->priority >= 0.0f && info->priority <= 1.0f))
        ZEVO_ASSERT_FAILED("state->priority >= 0.0f && state->priority <= 1.0f");
    DSPConnectionI* connection = info->connection;
    if (connection) {
        if (matrix) {
            // An explicit channel count takes precedence over the one derived from the speaker
            // mode.
            const int channels = mSpeakerModeChannels > 0 ? mSpeakerModeChannels
                                                          : getChannelsFromSpeakerMode(mSpeakerMode);
            // The first matrix applies at once, as there is no earlier one to ramp from; later
            // ones ramp to avoid an audible jump.
            const unsigned int ramp = connection->mMixMatrix.mData ? kRamp : 0;
            ZEVO_CHECK_RESULT(connection->setMixMatrix(matrix, channels, 1, kMatrixHop, ramp, false));
        }
        ZEVO_CHECK_RESULT(connection->setMix(info->gain, kRamp, false, false));
    }
    info->active = true;
    return ZEVO_OK;
}

// Has to run while mOutput still exists, otherwise the output's objects are not handed back to it.
void SystemI::releaseObjects3D()
{
    for (int i = 0; i < mObject3DCount; i++) {
        ZEVO_OUTPUT_OBJECT3DINFO* info = mObject3DHead[i];
        if (info->object && mOutput && mOutput->mDescription.object3dfree)
            mOutput->mDescription.object3dfree(&mOutput->mState, info->object);
        destroyObject(this, info);
    }
    if (mObject3DHead)
        ZEVO_Memory_Free(mObject3DHead);
    // Back to the empty state, from which allocObject3D can grow a new array.
    mObject3DHead = nullptr;
    mObject3DCount = mObject3DCapacity = 0;
}

} // namespace Zevo
