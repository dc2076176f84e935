#pragma once

#include <QUuid>

#include <cstddef>
#include <cstring>
#include <vector>

// Object ids to pointers in one flat table (open addressing, linear probing), a null pointer
// standing for no entry: the registry looks up the file of an object for every object an edit,
// a load or an undo touches, and a hashed table of nodes cost a cache miss for its bucket and
// another for its node on each of them once a project holds a few hundred thousand objects.
template <typename T> class ObjectIdTable
{
public:
    int size() const { return int(mCount); }

    T* value(const QUuid& id) const
    {
        if (mSlots.empty())
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        for (size_t slot = slotOf(id); mSlots[slot].value; slot = (slot + 1) & mask)
            if (mSlots[slot].id == id)
                return mSlots[slot].value;
        return nullptr;
    }

    // Sets the id's entry; a null value removes it.
    void insert(const QUuid& id, T* value)
    {
        if (!value) {
            remove(id);
            return;
        }
        if ((mCount + 1) * 2 > mSlots.size())
            rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
        place(id, value);
    }

    // The entries that follow in the removed one's run move back into its place, so lookups
    // need no markers of removed entries.
    void remove(const QUuid& id)
    {
        if (mSlots.empty())
            return;
        const size_t mask = mSlots.size() - 1;
        size_t gap = slotOf(id);
        while (!(mSlots[gap].value && mSlots[gap].id == id)) {
            if (!mSlots[gap].value)
                return;
            gap = (gap + 1) & mask;
        }
        closeGap(gap);
    }

    // Removes every entry whose value is `value`.
    void removeValue(const T* value)
    {
        for (size_t slot = 0; slot < mSlots.size();) {
            // A removal moves a later entry into the slot: it is looked at again.
            if (mSlots[slot].value && mSlots[slot].value == value)
                closeGap(slot);
            else
                ++slot;
        }
    }

private:
    struct Slot
    {
        QUuid id;
        T* value = nullptr;
    };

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

    void place(const QUuid& id, T* value)
    {
        const size_t mask = mSlots.size() - 1;
        size_t slot = slotOf(id);
        while (mSlots[slot].value) {
            if (mSlots[slot].id == id) {
                mSlots[slot].value = value;
                return;
            }
            slot = (slot + 1) & mask;
        }
        mSlots[slot] = { id, value };
        ++mCount;
    }

    void closeGap(size_t gap)
    {
        const size_t mask = mSlots.size() - 1;
        mSlots[gap] = Slot();
        --mCount;
        for (size_t slot = (gap + 1) & mask; mSlots[slot].value; slot = (slot + 1) & mask) {
            const size_t home = slotOf(mSlots[slot].id);
            // The entry may fill the gap when its home is not in the cyclic range (gap, slot].
            const bool homeAfterGap = gap <= slot ? (home > gap && home <= slot) : (home > gap || home <= slot);
            if (homeAfterGap)
                continue;
            mSlots[gap] = mSlots[slot];
            mSlots[slot] = Slot();
            gap = slot;
        }
    }

    void rehash(size_t slotCount)
    {
        std::vector<Slot> previous(slotCount);
        previous.swap(mSlots);
        mCount = 0;
        for (const Slot& slot : previous)
            if (slot.value)
                place(slot.id, slot.value);
    }

    std::vector<Slot> mSlots;
    size_t mCount = 0;
};
