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
    int slot = 0;
    while (slot < ZEVO_MAX_SYSTEMS && gGlobals->mSystems[slot])
        slot++;
    if (slot == ZEVO_MAX_SYSTEMS) {
        ZEVO_DELETE(instance);
        *system = nullptr;
        return ZEVO_ERR_MEMORY;
    }
    gGlobals->mSystems[slot] = instance;
    instance->mIndex = slot;
    return ZEVO_OK;
}

ZEVO_RESULT getMemoryStats(int* currentAlloced, int* maxAlloced, bool blocking)
{
    if (blocking) {
        for (SystemI* instance : gGlobals->mSystems) {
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
