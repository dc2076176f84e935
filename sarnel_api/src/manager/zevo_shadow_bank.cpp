/*
 * Creates and destroys the game-side shadow of a bank, and drives the bank's sample data through
 * its events. Loading and unloading on the update side pass one bank-level request to each event
 * and mark it in a count that is 0 or 1. The state shown to callers compares that count with the
 * callers' own requests, and asks the events only when both are set. A shadow must come from
 * create, since release frees its memory itself.
 */
#include "zevo_shadow_bank.h"

#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_memory.h"
#include "zevo_command_lock.h"

#include <new>

namespace Zevo {

ZEVO_RESULT ShadowBank::create(Manager* manager, uint32_t handleBits, ShadowBank** out)
{
    if (!ZEVO_ASSERT(manager && out))
        return ZEVO_ERR_INVALID_PARAM;
    void* block = ZEVO_Memory_Calloc(sizeof(ShadowBank));
    if (!block) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ShadowBank* shadow = new (block) ShadowBank();
    shadow->mManager = manager;
    // The list node points back to its shadow, so a walk over the manager's list can reach it.
    shadow->mNode.setData(shadow);
    if (handleBits != 0) {
        shadow->mHandleBits = handleBits;
    } else {
        // If no handle can be had, the shadow is destroyed by hand, which is enough because it is
        // not in the manager's list yet.
        ZEVO_RESULT result = WeakHandleSystem::allocHandle(manager->mManagerIndex, shadow);
        if (result != ZEVO_OK) {
            shadow->~ShadowBank();
            ZEVO_Memory_Free(shadow);
            return ZEVO_TRACE(result);
        }
        shadow->mOwnsHandle = true;
    }
    manager->mShadowBanks.addTail(&shadow->mNode);
    *out = shadow;
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::release()
{
    CommandLockScope lock(mManager);
    ZEVO_CHECK_RESULT(lock.result());
    // The bank model and the shadow point at each other, so both links are cut under the command
    // lock before the shadow goes.
    if (mBank) {
        if (!ZEVO_ASSERT(mBank->getShadow() == this))
            return ZEVO_ERR_INTERNAL;
        mBank->setShadow(nullptr);
        mBank = nullptr;
    }
    // Bits that were passed to create have no slot in the handle table, so there is nothing to
    // give back for them.
    if (mOwnsHandle)
        ZEVO_CHECK_RESULT(WeakHandleSystem::releaseHandle(this));
    mHandleBits = 0;
    mNode.removeNode();
    // The lock is left before the object is freed; after the destructor below no member may be
    // touched.
    lock.leave();
    this->~ShadowBank();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::loadSampleDataMain()
{
    if (!mBank) {
        ZEVO_ASSERT_FAILED("mBank.get()");
        return ZEVO_ERR_INTERNAL;
    }
    if (mSampleLoadCountMain != 0) {
        ZEVO_ASSERT_FAILED("mSampleLoadCountMain == 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The count is set before the loop, so a load that stops halfway still counts as held.
    // getSampleLoadingState then finds the events it did not reach and reports an error.
    mSampleLoadCountMain = 1;
    DynamicArray<ModelBase*>& events = mBank->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++)
        ZEVO_CHECK_RESULT(static_cast<EventModel*>(events[i])->mAPIData.loadSampleDataFromBank(
            mManager->playbackSystem(), mManager->models().lookup()));
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::getSampleLoadingState(int32_t* state) const
{
    if (!state) {
        ZEVO_ASSERT_FAILED("resultState");
        return ZEVO_ERR_INTERNAL;
    }
    // Requested 1 and held 0 gives loading, 0 and 1 gives unloading, 0 and 0 gives unloaded. With
    // both set, the events decide.
    const int32_t requested = mSampleLoadCountShadow, held = mSampleLoadCountMain;
    if (held <= 0) {
        *state = requested <= 0 ? SampleLoadingState_Unloaded : SampleLoadingState_Loading;
        return ZEVO_OK;
    }
    if (requested <= 0) {
        *state = SampleLoadingState_Unloading;
        return ZEVO_OK;
    }
    *state = SampleLoadingState_Loaded;
    if (!mBank)
        return ZEVO_OK;
    const DynamicArray<ModelBase*>& events = mBank->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++) {
        const EventModelAPIData& data = static_cast<EventModel*>(events[i])->mAPIData;
        // An event the bank's load never reached (it failed before, out of memory) holds none of its data.
        if (data.totalLoadCountShadow() <= 0) {
            *state = SampleLoadingState_Error;
            break;
        }
        uint32_t eventState = 0;
        ZEVO_CHECK_RESULT(data.getSampleLoadingState(&eventState));
        // The first event that is loading or failed decides: with loaded, loading, error in list
        // order the answer is loading.
        if (eventState == SampleLoadingState_Error || eventState == SampleLoadingState_Loading) {
            *state = (int32_t)eventState;
            break;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::unloadSampleData()
{
    if (mSampleLoadCountMain != 1) {
        ZEVO_ASSERT_FAILED("mSampleLoadCountMain == 1");
        return ZEVO_ERR_INTERNAL;
    }
    // Cleared before the events are visited, so a failure among them does not lead to a second
    // round of unloads.
    mSampleLoadCountMain = 0;
    // Without a bank model there are no events to give loads back, and clearing the count is
    // enough.
    if (!mBank)
        return ZEVO_OK;
    DynamicArray<ModelBase*>& events = mBank->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++)
        ZEVO_CHECK_RESULT(static_cast<EventModel*>(events[i])->mAPIData.unloadSampleDataFromBank());
    return ZEVO_OK;
}

} // namespace Zevo
