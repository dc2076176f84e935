#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <vector>

class ManagedObject;

// A set of object addresses in one flat table (open addressing, linear probing): readers create
// and walk graphs of a few hundred thousand objects, and a hashed set of nodes would spend much
// of that time allocating and freeing one node per object. It never shrinks.
class ManagedObjectAddressSet
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ManagedObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = ManagedObject* const*;
        using reference = ManagedObject* const&;

        const_iterator(const ManagedObject* const* slot, const ManagedObject* const* end)
            : mSlot(slot)
            , mEnd(end)
        {
            skipEmpty();
        }
        ManagedObject* operator*() const { return const_cast<ManagedObject*>(*mSlot); }
        const_iterator& operator++()
        {
            ++mSlot;
            skipEmpty();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return mSlot == other.mSlot; }
        bool operator!=(const const_iterator& other) const { return mSlot != other.mSlot; }

    private:
        void skipEmpty()
        {
            while (mSlot != mEnd && !*mSlot)
                ++mSlot;
        }
        const ManagedObject* const* mSlot;
        const ManagedObject* const* mEnd;
    };

    explicit ManagedObjectAddressSet(int expected = 0) { reserve(expected); }

    int size() const { return int(mCount); }
    bool isEmpty() const { return mCount == 0; }
    // How many objects fit before the table grows.
    int capacity() const { return int(mSlots.size() / 2); }

    void reserve(int count)
    {
        if (count <= 0 || size_t(count) <= mSlots.size() / 2)
            return;
        size_t slotCount = 64;
        while (slotCount < size_t(count) * 2)
            slotCount *= 2;
        rehash(slotCount);
    }

    // False when the object was in the set already.
    bool insert(ManagedObject* object)
    {
        if ((mCount + 1) * 2 > mSlots.size())
            rehash(mSlots.empty() ? 64 : mSlots.size() * 2);
        return place(object);
    }

    bool contains(const ManagedObject* object) const
    {
        if (mSlots.empty())
            return false;
        const size_t mask = mSlots.size() - 1;
        for (size_t slot = slotOf(object); mSlots[slot]; slot = (slot + 1) & mask)
            if (mSlots[slot] == object)
                return true;
        return false;
    }

    // False when the object was not in the set. The following entries of its run move back into
    // the gap, so lookups never need markers of removed entries.
    bool remove(const ManagedObject* object)
    {
        if (mSlots.empty())
            return false;
        const size_t mask = mSlots.size() - 1;
        size_t gap = slotOf(object);
        while (mSlots[gap] != object) {
            if (!mSlots[gap])
                return false;
            gap = (gap + 1) & mask;
        }
        mSlots[gap] = nullptr;
        --mCount;
        for (size_t slot = (gap + 1) & mask; mSlots[slot]; slot = (slot + 1) & mask) {
            const size_t home = slotOf(mSlots[slot]);
            // The entry may fill the gap when its home is not in the cyclic range (gap, slot].
            const bool homeAfterGap
                = gap <= slot ? (home > gap && home <= slot) : (home > gap || home <= slot);
            if (homeAfterGap)
                continue;
            mSlots[gap] = mSlots[slot];
            mSlots[slot] = nullptr;
            gap = slot;
        }
        return true;
    }

    const_iterator begin() const { return const_iterator(mSlots.data(), mSlots.data() + mSlots.size()); }
    const_iterator end() const
    {
        return const_iterator(mSlots.data() + mSlots.size(), mSlots.data() + mSlots.size());
    }

private:
    size_t slotOf(const ManagedObject* object) const
    {
        quint64 hash = quintptr(object);
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        hash ^= hash >> 33;
        return size_t(hash) & (mSlots.size() - 1);
    }

    bool place(ManagedObject* object)
    {
        const size_t mask = mSlots.size() - 1;
        size_t slot = slotOf(object);
        while (mSlots[slot]) {
            if (mSlots[slot] == object)
                return false;
            slot = (slot + 1) & mask;
        }
        mSlots[slot] = object;
        ++mCount;
        return true;
    }

    void rehash(size_t slotCount)
    {
        std::vector<const ManagedObject*> previous(slotCount, nullptr);
        previous.swap(mSlots);
        mCount = 0;
        for (const ManagedObject* object : previous)
            if (object)
                place(const_cast<ManagedObject*>(object));
    }

    std::vector<const ManagedObject*> mSlots;
    size_t mCount = 0;
};
