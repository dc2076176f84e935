// Creation of engine instances and the memory statistics entry.
#include "zevo.h"

#include "zevo_autocleanup.h"
#include "zevo_net.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

namespace Zevo {

namespace {
// Per instance slot: set by a runtime that owns the instance there. Only the runtime's update runs such an
// instance (its unit parameter calls take no lock), so the blocking memory statistics leave it alone.
uint8_t sDrivenByOwner[ZEVO_MAX_SYSTEMS];
// Per instance slot: the serial of the last instance made there (16 bits, never 0).
uint32_t sSlotSerials[ZEVO_MAX_SYSTEMS];
} // namespace

void setDrivenByOwner(System* system)
{
    SystemI* instance = (SystemI*)system;
    if (instance && (unsigned int)instance->mIndex < ZEVO_MAX_SYSTEMS)
        __atomic_store_n(&sDrivenByOwner[instance->mIndex], (uint8_t)1, __ATOMIC_RELEASE);
}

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
                                        __ATOMIC_ACQUIRE)) {
            // A runtime that had the slot before may have marked it; its new instance is the caller's own.
            __atomic_store_n(&sDrivenByOwner[slot], (uint8_t)0, __ATOMIC_RELEASE);
            openInstanceGate(slot, true);
            // A voice handle kept from an earlier instance in the slot names that instance's serial.
            uint32_t serial = (__atomic_load_n(&sSlotSerials[slot], __ATOMIC_ACQUIRE) + 1u) & 0xFFFFu;
            if (serial == 0)
                serial = 1;
            __atomic_store_n(&sSlotSerials[slot], serial, __ATOMIC_RELEASE);
            instance->mHandleSerial = serial;
            return ZEVO_OK;
        }
    }
    ZEVO_DELETE(instance);
    *system = nullptr;
    return ZEVO_ERR_MEMORY;
}

ZEVO_RESULT setNetworkTimeout(int timeoutMs)
{
    if (timeoutMs <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    netSetTimeout(timeoutMs);
    return ZEVO_OK;
}

ZEVO_RESULT getNetworkTimeout(int* timeoutMs)
{
    if (!timeoutMs)
        return ZEVO_ERR_INVALID_PARAM;
    *timeoutMs = netGetTimeout();
    return ZEVO_OK;
}

ZEVO_RESULT getMemoryStats(int* currentAlloced, int* maxAlloced, bool blocking)
{
    if (blocking) {
        for (int slot = 0; slot < ZEVO_MAX_SYSTEMS; slot++) {
            SystemI* instance = gGlobals->system(slot);
            // A runtime's engine is run by the runtime's own update, whose unit parameter calls take no lock:
            // an update from here would race them.
            if (!instance || __atomic_load_n(&sDrivenByOwner[slot], __ATOMIC_ACQUIRE))
                continue;
            AutoUpdateLock lock;
            ZEVO_RESULT result = lock.set(instance);
            // An instance being released is not updated.
            if (result != ZEVO_OK)
                continue;
            instance->update(true);
        }
    }
    MemPool* pool = gGlobals->mMemPool;
    // Another thread's allocation may land between the two loads: the peak given is never below the count.
    const int current = (int)pool->getCurrentAlloced();
    int peak = (int)pool->getMaxAlloced();
    if (peak < current)
        peak = current;
    if (currentAlloced)
        *currentAlloced = current;
    if (maxAlloced)
        *maxAlloced = peak;
    return ZEVO_OK;
}

} // namespace Zevo
