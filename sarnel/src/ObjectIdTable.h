#pragma once

#include <QSet>
#include <QUuid>

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

// What stands for no entry in an id table: a null pointer, an empty set.
template <typename T> inline bool isAbsentIdValue(T* value)
{
    return !value;
}
template <typename T> inline bool isAbsentIdValue(const QSet<T>& value)
{
    return value.isEmpty();
}

// Object ids to values (pointers or sets) in one flat table (open addressing, linear probing), a
// null pointer or an empty set standing for no entry: the registry looks up the file of an object,
// and the files that refer to it, for every object an edit, a load or an undo touches, and a hashed
// table of nodes cost a cache miss for its bucket and another for its node on each of them once a
// project holds a few hundred thousand objects.
template <typename V> class ObjectIdTable
{
public:
    int size() const { return int(mCount); }

    // The id's value, or a null pointer or empty set.
    V value(const QUuid& id) const
    {
        const Slot* found = find(id);
        return found ? found->value : V();
    }

    // The id's value where it is kept, or null: read without a copy (a counted pointer is not counted).
    const V* valueAt(const QUuid& id) const
    {
        const Slot* found = find(id);
        return found ? &found->value : nullptr;
    }

    bool contains(const QUuid& id) const { return find(id) != nullptr; }

    // Removes the id's entry and hands its value to the caller; absent, a null pointer or empty set.
    V take(const QUuid& id)
    {
        Slot* found = find(id);
        if (!found)
            return V();
        V value = std::move(found->value);
        closeGap(size_t(found - mSlots.data()));
        return value;
    }

    // Calls `visit` with each value, in no particular order.
    template <typename F> void forEachValue(F&& visit) const
    {
        for (const Slot& slot : mSlots)
            if (!isAbsentIdValue(slot.value))
                visit(slot.value);
    }

    // Sets the id's entry; a null pointer or an empty set removes it.
    void insert(const QUuid& id, const V& value)
    {
        if (isAbsentIdValue(value)) {
            remove(id);
            return;
        }
        if (Slot* found = find(id)) {
            found->value = value;
            return;
        }
        grow();
        place(id, value);
    }

    // Changes the id's value in place (an absent one starts as a null pointer or empty set); a value
    // left absent removes the entry. A set shared with no copy is changed without being copied.
    template <typename F> void update(const QUuid& id, F&& change)
    {
        if (Slot* found = find(id)) {
            change(found->value);
            if (isAbsentIdValue(found->value))
                closeGap(size_t(found - mSlots.data()));
            return;
        }
        V value;
        change(value);
        if (isAbsentIdValue(value))
            return;
        grow();
        place(id, std::move(value));
    }

    // The entries that follow in the removed one's run move back into its place, so lookups
    // need no markers of removed entries.
    void remove(const QUuid& id)
    {
        if (mSlots.empty())
            return;
        const size_t mask = mSlots.size() - 1;
        size_t gap = slotOf(id);
        while (!(!isAbsentIdValue(mSlots[gap].value) && mSlots[gap].id == id)) {
            if (isAbsentIdValue(mSlots[gap].value))
                return;
            gap = (gap + 1) & mask;
        }
        closeGap(gap);
    }

    // Removes every entry whose value is `value`.
    void removeValue(const V& value)
    {
        for (size_t slot = 0; slot < mSlots.size();) {
            // A removal moves a later entry into the slot: it is looked at again.
            if (!isAbsentIdValue(mSlots[slot].value) && mSlots[slot].value == value)
                closeGap(slot);
            else
                ++slot;
        }
    }

private:
    struct Slot
    {
        QUuid id;
        V value = V();
    };

    const Slot* find(const QUuid& id) const
    {
        if (mSlots.empty())
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        for (size_t slot = slotOf(id); !isAbsentIdValue(mSlots[slot].value); slot = (slot + 1) & mask)
            if (mSlots[slot].id == id)
                return &mSlots[slot];
        return nullptr;
    }
    Slot* find(const QUuid& id) { return const_cast<Slot*>(static_cast<const ObjectIdTable*>(this)->find(id)); }

    void grow()
    {
        if ((mCount + 1) * 2 > mSlots.size())
            rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
    }

    size_t slotOf(const QUuid& id) const
    {
        quint64 low = 0;
        quint64 high = 0;
        std::memcpy(&low, &id, sizeof(low));
        std::memcpy(&high, reinterpret_cast<const char*>(&id) + sizeof(low), sizeof(high));
        quint64 hash = low ^ (high * 0x9e3779b97f4a7c15ull);
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return size_t(hash) & (mSlots.size() - 1);
    }

    // Places an id that is not in the table. A value moved in is not copied (a rehash moves every
    // entry: a counted pointer's object is then not touched).
    template <typename T> void place(const QUuid& id, T&& value)
    {
        const size_t mask = mSlots.size() - 1;
        size_t slot = slotOf(id);
        while (!isAbsentIdValue(mSlots[slot].value))
            slot = (slot + 1) & mask;
        mSlots[slot].id = id;
        mSlots[slot].value = std::forward<T>(value);
        ++mCount;
    }

    void closeGap(size_t gap)
    {
        const size_t mask = mSlots.size() - 1;
        mSlots[gap] = Slot();
        --mCount;
        for (size_t slot = (gap + 1) & mask; !isAbsentIdValue(mSlots[slot].value); slot = (slot + 1) & mask) {
            const size_t home = slotOf(mSlots[slot].id);
            // The entry may fill the gap when its home is not in the cyclic range (gap, slot].
            const bool homeAfterGap = gap <= slot ? (home > gap && home <= slot) : (home > gap || home <= slot);
            if (homeAfterGap)
                continue;
            mSlots[gap] = std::move(mSlots[slot]);
            mSlots[slot] = Slot();
            gap = slot;
        }
    }

    void rehash(size_t slotCount)
    {
        std::vector<Slot> previous(slotCount);
        previous.swap(mSlots);
        mCount = 0;
        for (Slot& slot : previous)
            if (!isAbsentIdValue(slot.value))
                place(slot.id, std::move(slot.value));
    }

    std::vector<Slot> mSlots;
    size_t mCount = 0;
};
