// One repository per model type: the registered models of that type by id, guarded by the runtime's
// repository lock (shared by all repositories; none while the runtime is being built or torn down).
#pragma once

#include "zevo_guid.h"
#include "zevo_lookup_cache.h"
#include "zevo_map.h"
#include "zevo_model_base.h"
#include "zevo_open_slots.h"
#include "zevo_os_misc.h"

namespace Zevo {

/// Enters a critical section for its scope; a null section takes nothing.
class RepositoryLockScope
{
public:
    explicit RepositoryLockScope(ZEVO_OS_CRITICALSECTION* lock) : mLock(lock)
    {
        if (mLock)
            ZEVO_OS_CriticalSection_Enter(mLock);
    }
    ~RepositoryLockScope()
    {
        if (mLock)
            ZEVO_OS_CriticalSection_Leave(mLock);
    }
    RepositoryLockScope(const RepositoryLockScope&) = delete;
    RepositoryLockScope& operator=(const RepositoryLockScope&) = delete;

private:
    ZEVO_OS_CRITICALSECTION* mLock;
};

/// The models of one type by id, in open-addressed slots of 16 bytes aligned to their size: a lookup reads
/// the one cache line of the id's slot (and, past a collision, the next), at any count. A slot keeps the
/// id's hash and the model, which holds the id: only a model whose hash matches is read to compare ids, and
/// four slots share a line, so that the table every loaded bank shares takes little of the cache. At most
/// half the slots are used; a removal moves the later slots of its run back, so no slot is ever left marked
/// deleted.
template <typename T> class Repository
{
public:
    Repository() : mLock(nullptr) { }
    ~Repository()
    {
        if (mCount > 0)
            LookupCache::invalidateAll();
        clearSlots();
    }
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    void setLock(ZEVO_OS_CRITICALSECTION* lock) { mLock = lock; }
    ZEVO_OS_CRITICALSECTION* lock() const { return mLock; }

    /// Registers `model`. Without `existing` a registered id gives 28; with it the registered model is
    /// handed back and nothing is inserted.
    ZEVO_RESULT add(T* model, T** existing = nullptr)
    {
        RepositoryLockScope scope(mLock);
        const ZEVO_GUID id = model->id();
        if (existing)
            *existing = nullptr;
        if (Slot* found = slotOf(id)) {
            if (!existing) {
                ZEVO_ASSERT_FAILED("0");
                return ZEVO_ERR_INTERNAL;
            }
            *existing = found->model;
            return ZEVO_OK;
        }
        if (2 * (mCount + 1) > mSlotCount) {
            const ZEVO_RESULT result = grow(mSlotCount == 0 ? 128 : 2 * mSlotCount);
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                return result;
            }
        }
        place(hashOf(id), model);
        model->mRegistered = 1;
        mCount++;
        return ZEVO_OK;
    }

    /// Unregisters `model`; an id that is not registered is no error.
    ZEVO_RESULT remove(T* model)
    {
        RepositoryLockScope scope(mLock);
        if (mCount == 0)
            return ZEVO_OK;
        // Cached lookups may name the model: drop them before it can be freed.
        LookupCache::invalidate(model->id());
        if (Slot* found = slotOf(model->id()))
            erase((uint32_t)(found - mSlots));
        return ZEVO_OK;
    }

    /// The registered model or null; with `lock` false the caller holds the lock already.
    T* find(const ZEVO_GUID& id, bool lock) const
    {
        RepositoryLockScope scope(lock ? mLock : nullptr);
        if (mCount == 0)
            return nullptr;
        const Slot* found = slotOf(id);
        return found ? found->model : nullptr;
    }

    bool contains(const ZEVO_GUID& id) const { return find(id, true) != nullptr; }
    int count() const { return (int)mCount; }
    /// The models the storage holds before it grows (0 without storage): 64, then doubling.
    int bucketCount() const { return (int)(mSlotCount / 2); }

    /// Destroys every registered model whatever its count, without telling anyone, then frees the storage.
    void destroyAll()
    {
        RepositoryLockScope scope(mLock);
        if (mCount > 0)
            LookupCache::invalidateAll();
        // Each model leaves its slot before it is destroyed; a pass again finds any moved back behind it.
        while (mCount > 0) {
            for (uint32_t i = 0; i < mSlotCount && mCount > 0; i++) {
                while (mSlots[i].model) {
                    T* model = mSlots[i].model;
                    erase(i);
                    destroyModel(model);
                }
            }
        }
        compact();
    }

    /// Gives the storage back once the repository is empty.
    ZEVO_RESULT compact()
    {
        RepositoryLockScope scope(mLock);
        if (mCount == 0)
            clearSlots();
        return ZEVO_OK;
    }

    /// Calls `f(model)` for each registered model (slot order, no meaning); the caller holds the lock.
    template <typename F> void forEach(F f)
    {
        for (uint32_t i = 0; i < mSlotCount; i++)
            if (T* model = mSlots[i].model)
                f(model);
    }

private:
    struct Slot
    {
        uint32_t hash;
        uint32_t unused;
        T* model; // null: empty
    };
    static_assert(sizeof(Slot) == 16, "four slots to a cache line");

    static uint32_t hashOf(const ZEVO_GUID& id) { return hashKey<ZEVO_GUID>(id) * 2654435761u; }
    /// The first slot an id of hash `hash` may stand in: the hash's top bits.
    uint32_t home(uint32_t hash) const { return hash >> mShift; }

    Slot* slotOf(const ZEVO_GUID& id) const
    {
        if (mSlotCount == 0)
            return nullptr;
        const uint32_t mask = mSlotCount - 1;
        const uint32_t hash = hashOf(id);
        for (uint32_t i = home(hash);; i = (i + 1) & mask) {
            if (!mSlots[i].model)
                return nullptr;
            if (mSlots[i].hash == hash && mSlots[i].model->id() == id)
                return &mSlots[i];
        }
    }

    void place(uint32_t hash, T* model)
    {
        const uint32_t mask = mSlotCount - 1;
        uint32_t i = home(hash);
        while (mSlots[i].model)
            i = (i + 1) & mask;
        mSlots[i].hash = hash;
        mSlots[i].model = model;
    }

    /// Empties slot `hole`, moving back each later slot of its run that may stand there.
    void erase(uint32_t hole)
    {
        mCount--;
        mSlots[hole].model->mRegistered = 0;
        hole = closeOpenSlot(
            mSlots, mSlotCount, hole, [](const Slot& slot) { return slot.model != nullptr; },
            [this](const Slot& slot) { return home(slot.hash); });
        mSlots[hole].model = nullptr;
    }

    ZEVO_RESULT grow(uint32_t capacity)
    {
        DynamicArray<Slot> previous;
        Slot* old = mSlots;
        const uint32_t oldCount = mSlotCount;
        ZEVO_CHECK_RESULT(makeOpenSlots(mStorage, previous, capacity, &mSlots));
        mSlotCount = capacity;
        mShift = openSlotShift(capacity);
        for (uint32_t i = 0; i < oldCount; i++)
            if (old[i].model)
                place(old[i].hash, old[i].model);
        return ZEVO_OK;
    }

    void clearSlots()
    {
        mStorage.clear();
        mSlots = nullptr;
        mSlotCount = 0;
        mCount = 0;
    }

    DynamicArray<Slot> mStorage;
    Slot* mSlots = nullptr;
    uint32_t mSlotCount = 0;
    uint32_t mCount = 0;
    uint32_t mShift = 32;
    ZEVO_OS_CRITICALSECTION* mLock;
};

} // namespace Zevo
