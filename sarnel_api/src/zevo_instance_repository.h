// Playing instances keyed by (model id, instance index). Instances added inside a transaction stay pending
// until the transaction commits; a rollback forgets them again so that a failed creation leaves no trace.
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
        int at = find(mPending, id, index);
        if (at >= 0)
            return mPending[at].item;
        at = find(mItems, id, index);
        return at >= 0 ? mItems[at].item : nullptr;
    }
    /// Adds a pending instance (committed at once outside a transaction). The committed storage is reserved
    /// here, so a commit cannot fail. An existing key gives 28.
    ZEVO_RESULT add(const ZEVO_GUID& id, int index, T* item)
    {
        if (get(id, index)) {
            ZEVO_ASSERT_FAILED("!get(id, index)");
            return ZEVO_ERR_INTERNAL;
        }
        const int needed = mItems.count() + mPending.count() + 1;
        if (mItems.capacity() < needed)
            ZEVO_CHECK_RESULT(mItems.reserve(needed * 2));
        if (mTransactions == 0)
            return ZEVO_TRACE(mItems.add(Entry { id, index, item }));
        return ZEVO_TRACE(mPending.add(Entry { id, index, item }));
    }
    /// Forgets (id, index); false when absent.
    bool remove(const ZEVO_GUID& id, int index)
    {
        int at = find(mPending, id, index);
        if (at >= 0) {
            mPending.erase(at);
            return true;
        }
        at = find(mItems, id, index);
        if (at < 0)
            return false;
        mItems.erase(at);
        return true;
    }
    void beginTransaction() { mTransactions++; }
    /// Moves the pending instances into the repository when the outermost transaction ends.
    void commit()
    {
        if (!ZEVO_ASSERT(mTransactions > 0))
            return;
        if (--mTransactions > 0)
            return;
        for (int i = 0; i < mPending.count(); i++)
            mItems.add(mPending[i]);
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
    int count() const { return mItems.count() + mPending.count(); }
    int pendingCount() const { return mPending.count(); }
    /// Committed entries in insertion order (pending ones are not visible here).
    const Entry& at(int i) const { return mItems[i]; }
    int committedCount() const { return mItems.count(); }
    /// Calls `f` with every committed instance, then every pending one.
    template <typename F> void forEach(F f) const
    {
        for (int i = 0; i < mItems.count(); i++)
            f(mItems[i].item);
        for (int i = 0; i < mPending.count(); i++)
            f(mPending[i].item);
    }
    void clear()
    {
        mPending.clear();
        mItems.clear();
    }

private:
    static int find(const DynamicArray<Entry>& list, const ZEVO_GUID& id, int index)
    {
        for (int i = 0; i < list.count(); i++)
            if (list[i].index == index && list[i].id == id)
                return i;
        return -1;
    }

    DynamicArray<Entry> mItems;
    DynamicArray<Entry> mPending;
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
