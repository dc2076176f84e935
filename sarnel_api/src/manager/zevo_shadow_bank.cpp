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
    if (!ZEVO_ASSERT(manager && out && handleBits != 0))
        return ZEVO_ERR_INVALID_PARAM;
    void* block = ZEVO_Memory_Calloc(sizeof(ShadowBank));
    if (!block) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ShadowBank* shadow = new (block) ShadowBank();
    shadow->mManager = manager;
    shadow->mHandleBits = handleBits;
    shadow->mNode.setData(shadow);
    manager->mShadowBanks.addTail(&shadow->mNode);
    *out = shadow;
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::release()
{
    CommandLockScope lock(mManager);
    ZEVO_CHECK_RESULT(lock.result());
    if (mBank) {
        if (!ZEVO_ASSERT(mBank->getShadow() == this))
            return ZEVO_ERR_INTERNAL;
        mBank->setShadow(nullptr);
        mBank = nullptr;
    }
    mHandleBits = 0;
    mNode.removeNode();
    lock.leave();
    this->~ShadowBank();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

ZEVO_RESULT ShadowBank::unloadSampleData()
{
    if (mSampleLoadCountMain != 1) {
        ZEVO_ASSERT_FAILED("mSampleLoadCountMain == 1");
        return ZEVO_ERR_INTERNAL;
    }
    mSampleLoadCountMain = 0;
    if (!mBank)
        return ZEVO_OK;
    DynamicArray<ModelBase*>& events = mBank->mModels[ModelType_Event];
    for (int i = 0; i < events.count(); i++)
        ZEVO_CHECK_RESULT(static_cast<EventModel*>(events[i])->mAPIData.unloadSampleDataFromBank());
    return ZEVO_OK;
}

} // namespace Zevo
