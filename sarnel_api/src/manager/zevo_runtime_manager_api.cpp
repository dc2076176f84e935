// What the public interface asks of a runtime manager beyond its own update: bank loads bound to their public
// bank, paths turned into ids, and deferred event callbacks handed to their instances.
#include "zevo_bankmodel.h"
#include "zevo_banksource.h"
#include "zevo_debug.h"
#include "zevo_radixtree.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"

#include <string.h>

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

namespace {

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool samePath(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (foldCase(*a) != foldCase(*b))
            return false;
    return *a == *b;
}

} // namespace

ZEVO_RESULT Manager::lookupID(const char* path, ZEVO_GUID* id)
{
    if (!path || !id) {
        ZEVO_ASSERT_FAILED("path && id");
        return ZEVO_ERR_INVALID_PARAM;
    }
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ZEVO_RESULT result = ZEVO_ERR_OBJECT_NOTFOUND;
    char candidate[512];
    mModels->mRuntimeBankModelRepository.forEach([&](RuntimeBankModel* bank) {
        const StringTable* table = bank->mStringTable;
        if (result == ZEVO_OK || !table)
            return;
        // Each path is rebuilt from the table, whose reads stay inside its arrays.
        for (int i = 0; i < table->guidCount() && result != ZEVO_OK; i++) {
            ZEVO_GUID found;
            int needed = 0;
            if (table->pathAt(i, &found, candidate, sizeof(candidate), &needed) == ZEVO_OK && samePath(candidate, path)) {
                *id = found;
                result = ZEVO_OK;
            }
        }
    });
    return result;
}

ZEVO_RESULT Manager::dispatchDeferredCallback(const DeferredCallback& entry)
{
    ShadowEventInstance* shadow = nullptr;
    if (ShadowEventInstance::resolve(entry.handle, &shadow) != ZEVO_OK)
        return ZEVO_OK;
    return shadow->dispatchDeferredCallback(entry);
}

} // namespace Zevo
