// Who names whom among the loaded models, for the link pass of a bank load: for each id a registered model
// names in one of the relations the pass completes (its output bus, its effects, its return bus, its
// side-chain targets, its strips, its event's parts, its layout's instruments, the event it plays), the
// models that name it. A load then links only its own models and the models that name them, whichever
// bank brought those.
#pragma once

#include "zevo_array.h"
#include "zevo_guid.h"
#include "zevo_map.h"
#include "zevo_open_slots.h"

#include <stdint.h>
#include <string.h>
#include "zevo_model_base.h"

namespace Zevo {

/// An entry index per id, in open-addressed slots of 32 bytes aligned to their size: a lookup reads the one
/// cache line of the id's slot (past a collision, the next), so that a walk can start the reads of several
/// ids at once with `prefetch`. At most half the slots are used; a removal moves the later slots of its run
/// back, so no slot is left marked deleted. Only `findOrInsert` allocates.
class LinkIndex
{
public:
    int count() const { return (int)mCount; }

    /// The stored index, or null.
    int* find(const ZEVO_GUID& id) const
    {
        Slot* slot = slotOf(id);
        return slot ? &slot->value : nullptr;
    }

    /// Sets `*existing` to the stored index when the id is there; stores `value` otherwise.
    ZEVO_RESULT findOrInsert(const ZEVO_GUID& id, int value, int** existing)
    {
        *existing = nullptr;
        if (Slot* slot = slotOf(id)) {
            *existing = &slot->value;
            return ZEVO_OK;
        }
        if (2 * (mCount + 1) > mSlotCount)
            ZEVO_CHECK_RESULT(grow(mSlotCount == 0 ? 128 : 2 * mSlotCount));
        place(id, value);
        mCount++;
        return ZEVO_OK;
    }

    /// Removes the id; a missing id is no error.
    void erase(const ZEVO_GUID& id)
    {
        if (Slot* slot = slotOf(id))
            eraseSlot((uint32_t)(slot - mSlots));
    }

    /// Starts reading the id's slot into the cache, for a lookup soon after; changes nothing.
    void prefetch(const ZEVO_GUID& id) const
    {
        if (mSlotCount != 0)
            __builtin_prefetch(&mSlots[home(id)]);
    }

    void clear()
    {
        mStorage.clear();
        mSlots = nullptr;
        mSlotCount = 0;
        mCount = 0;
    }

private:
    struct Slot
    {
        ZEVO_GUID id;
        int value;
        uint32_t used;
        uint64_t unused;
    };
    static_assert(sizeof(Slot) == 32, "a slot is a half cache line");

    uint32_t home(const ZEVO_GUID& id) const { return (hashKey<ZEVO_GUID>(id) * 2654435761u) >> mShift; }

    Slot* slotOf(const ZEVO_GUID& id) const
    {
        if (mSlotCount == 0)
            return nullptr;
        const uint32_t mask = mSlotCount - 1;
        for (uint32_t i = home(id);; i = (i + 1) & mask) {
            if (!mSlots[i].used)
                return nullptr;
            if (mSlots[i].id == id)
                return &mSlots[i];
        }
    }

    void place(const ZEVO_GUID& id, int value)
    {
        const uint32_t mask = mSlotCount - 1;
        uint32_t i = home(id);
        while (mSlots[i].used)
            i = (i + 1) & mask;
        mSlots[i].id = id;
        mSlots[i].value = value;
        mSlots[i].used = 1;
    }

    /// Empties slot `hole`, moving back each later slot of its run that may stand there.
    void eraseSlot(uint32_t hole)
    {
        mCount--;
        hole = closeOpenSlot(
            mSlots, mSlotCount, hole, [](const Slot& slot) { return slot.used != 0; },
            [this](const Slot& slot) { return home(slot.id); });
        mSlots[hole].used = 0;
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
            if (old[i].used)
                place(old[i].id, old[i].value);
        return ZEVO_OK;
    }

    DynamicArray<Slot> mStorage;
    Slot* mSlots = nullptr;
    uint32_t mSlotCount = 0;
    uint32_t mCount = 0;
    uint32_t mShift = 32;
};

class LinkReferrers
{
public:
    /// Records that `source` (of model type `type`) names `target`.
    ZEVO_RESULT add(const ZEVO_GUID& target, const ZEVO_GUID& source, ModelType type)
    {
        int index = INDEX_NONE;
        if (mFree != INDEX_NONE) {
            index = mFree;
            mFree = mEntries[index].nextBySource;
        } else {
            index = mEntries.count();
            ZEVO_CHECK_RESULT(mEntries.add(Entry()));
        }
        Entry& entry = mEntries[index];
        entry.target = target;
        entry.source = source;
        entry.type = type;
        entry.prevByTarget = INDEX_NONE;
        int* head = nullptr;
        ZEVO_RESULT result = mByTarget.findOrInsert(target, index, &head);
        if (result == ZEVO_OK && head) {
            entry.nextByTarget = *head;
            mEntries[*head].prevByTarget = index;
            *head = index;
        } else if (result == ZEVO_OK) {
            entry.nextByTarget = INDEX_NONE;
        }
        if (result == ZEVO_OK) {
            int* first = nullptr;
            result = mBySource.findOrInsert(source, index, &first);
            if (result == ZEVO_OK && first) {
                entry.nextBySource = *first;
                *first = index;
            } else if (result == ZEVO_OK) {
                entry.nextBySource = INDEX_NONE;
            } else {
                unlinkTarget(index);
            }
        }
        if (result != ZEVO_OK) {
            mEntries[index].nextBySource = mFree;
            mFree = index;
        }
        return result;
    }

    /// Forgets everything `source` names (a model that goes, or one about to be recorded afresh).
    ZEVO_RESULT removeSource(const ZEVO_GUID& source)
    {
        int* first = mBySource.find(source);
        if (!first)
            return ZEVO_OK;
        for (int index = *first; index != INDEX_NONE;) {
            const int next = mEntries[index].nextBySource;
            unlinkTarget(index);
            mEntries[index].nextBySource = mFree;
            mFree = index;
            index = next;
        }
        mBySource.erase(source);
        if (mBySource.count() == 0) {
            // Nothing recorded: give the storage back.
            mBySource.clear();
            mByTarget.clear();
            mEntries.clear();
            mFree = INDEX_NONE;
        }
        return ZEVO_OK;
    }

    bool contains(const ZEVO_GUID& source) { return mBySource.find(source) != nullptr; }

    // A walk that removes the sources of many models starts the reads of a group of them at once, one
    // step for the whole group at a time, so that the cache misses of the group overlap: each step reads
    // what the one before brought in.
    /// Step 1: the source's slot.
    void prefetchSource(const ZEVO_GUID& source) const { mBySource.prefetch(source); }
    /// Step 2: its first record.
    void prefetchRecord(const ZEVO_GUID& source) const
    {
        if (const int* first = mBySource.find(source))
            __builtin_prefetch(&mEntries[*first]);
    }
    /// Step 3: the first record's target slot and neighbours by target.
    void prefetchTarget(const ZEVO_GUID& source) const
    {
        const int* first = mBySource.find(source);
        if (!first)
            return;
        const Entry& entry = mEntries[*first];
        mByTarget.prefetch(entry.target);
        if (entry.prevByTarget != INDEX_NONE)
            __builtin_prefetch(&mEntries[entry.prevByTarget]);
        if (entry.nextByTarget != INDEX_NONE)
            __builtin_prefetch(&mEntries[entry.nextByTarget]);
        if (entry.nextBySource != INDEX_NONE)
            __builtin_prefetch(&mEntries[entry.nextBySource]);
    }

    /// Calls `f(source id, source type)` for each model recorded as naming `target`.
    template <typename F> ZEVO_RESULT forEachReferrer(const ZEVO_GUID& target, F f)
    {
        int* head = mByTarget.find(target);
        for (int index = head ? *head : INDEX_NONE; index != INDEX_NONE; index = mEntries[index].nextByTarget)
            ZEVO_CHECK_RESULT(f(mEntries[index].source, mEntries[index].type));
        return ZEVO_OK;
    }

    int count() const { return mBySource.count(); }

private:
    struct Entry
    {
        ZEVO_GUID target;
        ZEVO_GUID source;
        ModelType type;
        int prevByTarget;
        int nextByTarget;
        /// The next entry of the same source; of a free entry, the next free one.
        int nextBySource;
    };

    void unlinkTarget(int index)
    {
        Entry& entry = mEntries[index];
        if (entry.nextByTarget != INDEX_NONE)
            mEntries[entry.nextByTarget].prevByTarget = entry.prevByTarget;
        if (entry.prevByTarget != INDEX_NONE) {
            mEntries[entry.prevByTarget].nextByTarget = entry.nextByTarget;
        } else if (entry.nextByTarget != INDEX_NONE) {
            if (int* head = mByTarget.find(entry.target))
                *head = entry.nextByTarget;
        } else {
            mByTarget.erase(entry.target);
        }
    }

    LinkIndex mByTarget;
    LinkIndex mBySource;
    DynamicArray<Entry> mEntries;
    int mFree = INDEX_NONE;
};

} // namespace Zevo
