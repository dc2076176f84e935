// Creation of engine instances and the memory statistics entry.
#include "zevo.h"

#include "zevo_autocleanup.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

ZEVO_RESULT createSystem(System** system)
{
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    SystemI* instance = ZEVO_NEW(SystemI);
    *system = (System*)instance;
    if (!instance)
        return ZEVO_ERR_MEMORY;
    // Another thread may claim or free a slot meanwhile: the first free slot is taken by a compare-exchange.
    for (int slot = 0; slot < ZEVO_MAX_SYSTEMS; slot++) {
        SystemI* expected = nullptr;
        instance->mIndex = slot;
        if (__atomic_compare_exchange_n(&gGlobals->mSystems[slot], &expected, instance, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            return ZEVO_OK;
    }
    ZEVO_DELETE(instance);
    *system = nullptr;
    return ZEVO_ERR_MEMORY;
}

ZEVO_RESULT getMemoryStats(int* currentAlloced, int* maxAlloced, bool blocking)
{
    if (blocking) {
        for (int slot = 0; slot < ZEVO_MAX_SYSTEMS; slot++) {
            SystemI* instance = gGlobals->system(slot);
            if (!instance)
                continue;
            AutoUpdateLock lock;
            ZEVO_RESULT result = lock.set(instance);
            if (result != ZEVO_OK)
                traceResult(result, ZEVO_SRC, __LINE__);
            instance->update(true);
        }
    }
    MemPool* pool = gGlobals->mMemPool;
    if (currentAlloced)
        *currentAlloced = (int)pool->getCurrentAlloced();
    if (maxAlloced)
        *maxAlloced = (int)pool->getMaxAlloced();
    return ZEVO_OK;
}

} // namespace Zevo
