// What the public interface asks of a runtime manager beyond its own update: bank loads bound to their public
// bank, paths turned into ids, and deferred event callbacks handed to their instances.
#include "zevo_bankmodel.h"
#include "zevo_banksource.h"
#include "zevo_debug.h"
#include "zevo_radixtree.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"

namespace Zevo {

ZEVO_RESULT Manager::beginBankLoad(const BankSource& source, uint32_t flags, ShadowBank* shadow)
{
    if (!shadow) {
        ZEVO_ASSERT_FAILED("shadowBank");
        return ZEVO_ERR_INVALID_PARAM;
    }
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(this));
    RuntimeBankModel* bank = nullptr;
    ZEVO_RESULT result = createBankModel(source, &bank);
    if (result == ZEVO_OK) {
        bank->mLoadFlags = flags;
        shadow->mBank = bank;
        bank->setShadow(shadow);
        result = queueBankLoad(bank);
    }
    // A load that never started has failed: its bank tells why (a waiting load returns it), not that it is
    // still loading.
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        if (shadow->mLoadingState != ShadowBank::Unloading)
            shadow->mLoadingState = ShadowBank::Error;
        shadow->mLoadResult = result;
        shadow->mQueued = false;
    }
    return result;
}

ZEVO_RESULT Manager::lookupID(const char* path, ZEVO_GUID* id)
{
    if (!path || !id) {
        ZEVO_ASSERT_FAILED("path && id");
        return ZEVO_ERR_INVALID_PARAM;
    }
    RepositoryLockScope scope(mModels->mRepositoryLock);
    for (int i = 0; i < mPathBanks.count(); i++)
        if (mPathBanks[i]->mStringTable->findPath(path, id) == ZEVO_OK)
            return ZEVO_OK;
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

ZEVO_RESULT Manager::dispatchDeferredCallback(const DeferredCallback& entry)
{
    ShadowEventInstance* shadow = nullptr;
    if (ShadowEventInstance::resolve(entry.handle, &shadow) != ZEVO_OK)
        return ZEVO_OK;
    return shadow->dispatchDeferredCallback(entry);
}

} // namespace Zevo
