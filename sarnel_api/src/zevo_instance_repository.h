// Playing instances keyed by (model id, instance index). Instances added inside a transaction stay pending
// until the transaction commits; a rollback forgets them again so that a failed creation leaves no trace.
// Committed instances keep their insertion order; a hash index finds them, and a removal leaves a hole that a
// later addition packs away, so lookup, addition and removal cost the same at any count.
#pragma once

#include "zevo_array.h"
#include "zevo_debug.h"
#include "zevo_guid.h"

#include <tuple>

namespace Zevo {

/// Index of a model's one shared instance.
static const int GLOBAL_INDEX = -1;
/// Index of the authoring tool's audition instances.
static const int TOOL_INDEX = -2;

template <typename T> class InstanceRepository
{
public:
    struct Entry
    {
        ZEVO_GUID id;
        int index;
        T* item;
    };

    InstanceRepository() = default;
    InstanceRepository(const InstanceRepository&) = delete;
    InstanceRepository& operator=(const InstanceRepository&) = delete;

    /// The instance of (id, index), pending ones first; null when absent.
    T* get(const ZEVO_GUID& id, int index) const
    {
        int at = findPending(id, index);
        if (at >= 0)
            return mPending[at].item;
        at = findCommitted(id, index);
        return at >= 0 ? mItems[mSlots[at]].item : nullptr;
    }
    /// Adds a pending instance (committed at once outside a transaction). The committed storage and its
    /// index are reserved here, so a commit cannot fail. An existing key gives 28.
    ZEVO_RESULT add(const ZEVO_GUID& id, int index, T* item)
    {
        if (!item || get(id, index)) {
            ZEVO_ASSERT_FAILED("item && !get(id, index)");
            return ZEVO_ERR_INTERNAL;
        }
        // Holes are packed away once they are as many as the instances, which keeps that cost constant per
        // removal.
        if (mHoles > 0 && mHoles * 2 >= mItems.count())
            pack();
        const int needed = mItems.count() + mPending.count() + 1;
        if (mItems.capacity() < needed)
            ZEVO_CHECK_RESULT(mItems.reserve(needed * 2));
        ZEVO_CHECK_RESULT(reserveSlots(committedCount() + mPending.count() + 1));
        if (mTransactions == 0) {
            mItems.add(Entry { id, index, item });
            insertSlot(mItems.count() - 1);
            return ZEVO_OK;
        }
        return ZEVO_TRACE(mPending.add(Entry { id, index, item }));
    }
    /// Forgets (id, index); false when absent. Never moves other entries, so a walk over the committed
    /// entries may remove the one it stands on.
    bool remove(const ZEVO_GUID& id, int index)
    {
        int at = findPending(id, index);
        if (at >= 0) {
            mPending.erase(at);
            return true;
        }
        at = findCommitted(id, index);
        if (at < 0)
            return false;
        mItems[mSlots[at]].item = nullptr;
        mSlots[at] = DELETED;
        mDeleted++;
        mHoles++;
        return true;
    }
    /// Starts loading the slot a lookup of committed (id, index) reads first, at a place no order of the keys
    /// predicts: a teardown of many instances asks for one after another.
    void prefetch(const ZEVO_GUID& id, int index) const
    {
        const int size = mSlots.count();
        if (size > 0)
            __builtin_prefetch(&mSlots[(int)(hashOf(id, index) & ((unsigned int)size - 1))]);
    }
    void beginTransaction() { mTransactions++; }
    /// Moves the pending instances into the repository when the outermost transaction ends.
    void commit()
    {
        if (!ZEVO_ASSERT(mTransactions > 0))
            return;
        if (--mTransactions > 0)
            return;
        for (int i = 0; i < mPending.count(); i++) {
            mItems.add(mPending[i]);
            insertSlot(mItems.count() - 1);
        }
        mPending.clear();
    }
    /// Forgets the pending instances; returns how many there were (their owners destroy them).
    int rollback()
    {
        if (!ZEVO_ASSERT(mTransactions > 0))
            return 0;
        int dropped = 0;
        if (--mTransactions == 0) {
            dropped = mPending.count();
            mPending.clear();
        }
        return dropped;
    }
    int count() const { return committedCount() + mPending.count(); }
    int pendingCount() const { return mPending.count(); }
    int committedCount() const { return mItems.count() - mHoles; }
    /// The committed instance added last; null when there is none.
    T* lastCommitted() const
    {
        for (int i = mItems.count() - 1; i >= 0; i--)
            if (mItems[i].item)
                return mItems[i].item;
        return nullptr;
    }
    /// Calls `f` with every committed instance, then every pending one.
    template <typename F> void forEach(F f) const
    {
        for (int i = 0; i < mItems.count(); i++)
            if (mItems[i].item)
                f(mItems[i].item);
        for (int i = 0; i < mPending.count(); i++)
            f(mPending[i].item);
    }
    /// Calls `f` with every committed entry, latest first; `f` may remove the entry it is given.
    template <typename F> void forEachCommittedFromLast(F f) const
    {
        for (int i = mItems.count() - 1; i >= 0; i--)
            if (mItems[i].item) {
                const Entry entry = mItems[i];
                f(entry);
            }
    }
    void clear()
    {
        mPending.clear();
        mItems.clear();
        mSlots.clear();
        mDeleted = 0;
        mHoles = 0;
    }

private:
    static const int EMPTY = -1;
    static const int DELETED = -2;

    static unsigned int hashOf(const ZEVO_GUID& id, int index)
    {
        unsigned int h = hashKey(id) ^ ((unsigned int)index * 0x9E3779B1u);
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        return h;
    }
    int findPending(const ZEVO_GUID& id, int index) const
    {
        for (int i = 0; i < mPending.count(); i++)
            if (mPending[i].index == index && mPending[i].id == id)
                return i;
        return -1;
    }
    /// The slot holding (id, index), or -1.
    int findCommitted(const ZEVO_GUID& id, int index) const
    {
        const int size = mSlots.count();
        if (size == 0)
            return -1;
        const unsigned int mask = (unsigned int)size - 1;
        for (unsigned int s = hashOf(id, index) & mask;; s = (s + 1) & mask) {
            const int at = mSlots[(int)s];
            if (at == EMPTY)
                return -1;
            if (at >= 0 && mItems[at].index == index && mItems[at].id == id)
                return (int)s;
        }
    }
    /// Files position `at` of the entries; the slots have room (reserveSlots).
    void insertSlot(int at)
    {
        const unsigned int mask = (unsigned int)mSlots.count() - 1;
        unsigned int s = hashOf(mItems[at].id, mItems[at].index) & mask;
        while (mSlots[(int)s] >= 0)
            s = (s + 1) & mask;
        if (mSlots[(int)s] == DELETED)
            mDeleted--;
        mSlots[(int)s] = at;
    }
    /// Empties the slots and files every committed entry again.
    void refill()
    {
        for (int i = 0; i < mSlots.count(); i++)
            mSlots[i] = EMPTY;
        mDeleted = 0;
        for (int i = 0; i < mItems.count(); i++)
            if (mItems[i].item)
                insertSlot(i);
    }
    /// Room in the index for `live` entries with at most half its slots taken (live or deleted).
    ZEVO_RESULT reserveSlots(int live)
    {
        const int taken = committedCount() + mDeleted;
        if (mSlots.count() > 0 && (taken + (live - committedCount())) * 2 <= mSlots.count())
            return ZEVO_OK;
        int size = 16;
        while (size < live * 4)
            size *= 2;
        if (size != mSlots.count()) {
            DynamicArray<int> fresh;
            ZEVO_CHECK_RESULT(fresh.resize(size));
            mSlots.swap(fresh);
        }
        refill();
        return ZEVO_OK;
    }
    /// Closes the holes, keeping the order, and refiles the index (no allocation).
    void pack()
    {
        int to = 0;
        for (int i = 0; i < mItems.count(); i++)
            if (mItems[i].item)
                mItems[to++] = mItems[i];
        while (mItems.count() > to)
            mItems.erase(mItems.count() - 1);
        mHoles = 0;
        if (mSlots.count() > 0)
            refill();
    }

    DynamicArray<Entry> mItems;
    DynamicArray<Entry> mPending;
    /// Open addressing over the positions in mItems: EMPTY, DELETED or a position.
    DynamicArray<int> mSlots;
    int mDeleted = 0;
    int mHoles = 0;
    int mTransactions = 0;
};

/// One transaction over several repositories: opened on all of them at construction, then committed or
/// rolled back on all together. One that is neither when it goes is rolled back, so that a creation that
/// returns early leaves nothing pending.
template <typename... Repositories> class RepositoryTransaction
{
public:
    explicit RepositoryTransaction(Repositories&... repositories) : mRepositories(repositories...)
    {
        std::apply([](auto&... r) { (r.beginTransaction(), ...); }, mRepositories);
    }
    ~RepositoryTransaction()
    {
        if (mOpen)
            rollback();
    }
    RepositoryTransaction(const RepositoryTransaction&) = delete;
    RepositoryTransaction& operator=(const RepositoryTransaction&) = delete;

    void commit()
    {
        mOpen = false;
        std::apply([](auto&... r) { (r.commit(), ...); }, mRepositories);
    }
    void rollback()
    {
        mOpen = false;
        std::apply([](auto&... r) { (r.rollback(), ...); }, mRepositories);
    }

private:
    std::tuple<Repositories&...> mRepositories;
    bool mOpen = true;
};

} // namespace Zevo
