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
    ZEVO_CHECK_RESULT(createBankModel(source, &bank));
    bank->mLoadFlags = flags;
    shadow->mBank = bank;
    bank->setShadow(shadow);
    return ZEVO_TRACE(queueBankLoad(bank));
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
