// One repository per model type: the registered models of that type by id, guarded by the runtime's
// repository lock (shared by all repositories; none while the runtime is being built or torn down).
#pragma once

#include "zevo_guid.h"
#include "zevo_lookup_cache.h"
#include "zevo_map.h"
#include "zevo_model_base.h"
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

template <typename T> class Repository
{
public:
    Repository() : mLock(nullptr) { }
    ~Repository()
    {
        if (mMap.count() > 0)
            LookupCache::invalidateAll();
        mMap.clear();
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
        T** found = nullptr;
        ZEVO_GUID id = model->id();
        if (existing)
            *existing = nullptr;
        if (!existing && mMap.find(id)) {
            ZEVO_ASSERT_FAILED("0");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_RESULT result = mMap.findOrInsert(id, model, &found);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            return result;
        }
        if (found && existing)
            *existing = *found;
        return ZEVO_OK;
    }

    /// Unregisters `model`; an id that is not registered is no error.
    ZEVO_RESULT remove(T* model)
    {
        RepositoryLockScope scope(mLock);
        if (mMap.count() == 0)
            return ZEVO_OK;
        // Cached lookups may name the model: drop them before it can be freed.
        LookupCache::invalidate(model->id());
        return mMap.erase(model->id());
    }

    /// The registered model or null; with `lock` false the caller holds the lock already.
    T* find(const ZEVO_GUID& id, bool lock) const
    {
        RepositoryLockScope scope(lock ? mLock : nullptr);
        if (mMap.count() == 0)
            return nullptr;
        T** found = const_cast<HashMap<ZEVO_GUID, T*>&>(mMap).find(id);
        return found ? *found : nullptr;
    }

    bool contains(const ZEVO_GUID& id) const { return find(id, true) != nullptr; }
    int count() const { return mMap.count(); }
    int bucketCount() const { return mMap.bucketCount(); }

    /// Destroys every registered model whatever its count, without telling anyone, then frees the map.
    void destroyAll()
    {
        RepositoryLockScope scope(mLock);
        if (mMap.count() > 0)
            LookupCache::invalidateAll();
        while (mMap.count() > 0) {
            HashMapIterator<ZEVO_GUID, T*> it(mMap);
            T* model = it.value();
            mMap.remove(it);
            destroyModel(model);
        }
        compact();
    }

    /// Gives the map's storage back once the repository is empty.
    ZEVO_RESULT compact()
    {
        RepositoryLockScope scope(mLock);
        if (mMap.count() == 0)
            mMap.clear();
        return ZEVO_OK;
    }

    /// Calls `f(model)` for each registered model (map order, no meaning); the caller holds the lock.
    template <typename F> void forEach(F f)
    {
        for (HashMapIterator<ZEVO_GUID, T*> it(mMap); it.isValid(); it.advance())
            f(it.value());
    }

private:
    HashMap<ZEVO_GUID, T*> mMap;
    ZEVO_OS_CRITICALSECTION* mLock;
};

} // namespace Zevo
