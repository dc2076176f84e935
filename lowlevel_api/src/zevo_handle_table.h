// Public handles of the engine objects a game keeps (units, sounds): a slot of a table of live objects and
// the slot's generation, which moves on when the object goes. A handle kept past its object's end is refused
// by the table, without the freed object being read, and never reaches a newer object made at the same
// address.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Zevo {

class SystemI;

static_assert(sizeof(uintptr_t) == 8, "handles carry a 32-bit generation above the slot");

/// Handle layout: bits 0-3 the kind's tag (bits 0 and 1 clear, so that it is neither a channel nor a group
/// handle), bits 4-31 the slot, bits 32-63 the slot's generation (never 0).
template <class T, uintptr_t Tag> class HandleTable
{
public:
    static_assert((Tag & 3u) == 0 && Tag != 0 && Tag < 16u, "a tag of bits 2 and 3 only");

    /// An object's place in the table: its generation above its slot (the bits of the handle without the
    /// tag), one word that an object's owner may swap for a new one atomically while other threads read it.
    typedef uint64_t Entry;

    static HandleTable& instance()
    {
        // Never destroyed: objects may be freed by static teardown after this unit's statics.
        static HandleTable* table = new HandleTable;
        return *table;
    }

    Entry add(T* object)
    {
        std::lock_guard<std::mutex> hold(mMutex);
        uint32_t slot = 0;
        if (!mFreeSlots.empty()) {
            slot = mFreeSlots.back();
            mFreeSlots.pop_back();
        } else {
            slot = (uint32_t)mSlots.size();
            mSlots.push_back({ nullptr, 1u });
            mSlotsSeen.store(mSlots.data(), std::memory_order_relaxed);
        }
        mSlots[slot].object = object;
        return ((uint64_t)mSlots[slot].generation << 32) | slot;
    }

    /// Ends the handle of `entry` (again: nothing); its slot is given to a later object under a new
    /// generation.
    void retire(Entry entry)
    {
        const uint32_t index = (uint32_t)entry;
        std::lock_guard<std::mutex> hold(mMutex);
        if (index >= mSlots.size() || mSlots[index].generation != (uint32_t)(entry >> 32)
            || !mSlots[index].object)
            return;
        Slot& slot = mSlots[index];
        slot.object = nullptr;
        slot.generation = slot.generation + 1u ? slot.generation + 1u : 1u;
        mFreeSlots.push_back(index);
    }

    /// Starts loading the slot of `entry` ahead of its retire or resolve, as a teardown of many objects asks
    /// for slot after slot in an order the table cannot predict. Without the lock: the storage is read through
    /// the copy of its address kept for this, and a slot moved since is merely not loaded.
    void prefetch(Entry entry) const
    {
        const uintptr_t storage = (uintptr_t)mSlotsSeen.load(std::memory_order_relaxed);
        if (storage)
            __builtin_prefetch((const void*)(storage + (uintptr_t)(uint32_t)entry * sizeof(Slot)));
    }

    static uintptr_t handleOf(Entry entry)
    {
        return Tag | ((uintptr_t)(uint32_t)entry << 4) | ((uintptr_t)(entry >> 32) << 32);
    }

    /// The live object of `handle`, or null; with `system` also its system, read while it cannot be freed (an
    /// object's handle is retired before its memory goes).
    T* resolve(const void* handle, SystemI** system = nullptr)
    {
        const uintptr_t value = (uintptr_t)handle;
        if ((value & 15u) != Tag)
            return nullptr;
        const uint32_t slot = (uint32_t)((value & 0xFFFFFFFFu) >> 4);
        const uint32_t generation = (uint32_t)(value >> 32);
        std::lock_guard<std::mutex> hold(mMutex);
        if (slot >= mSlots.size() || mSlots[slot].generation != generation || !mSlots[slot].object)
            return nullptr;
        T* object = mSlots[slot].object;
        if (system)
            *system = object->mSystem;
        return object;
    }

private:
    struct Slot
    {
        T* object;
        uint32_t generation;
    };

    std::mutex mMutex;
    std::vector<Slot> mSlots;
    /// The address of the slots' storage, written under the lock whenever it moves, for `prefetch`.
    std::atomic<const Slot*> mSlotsSeen { nullptr };
    std::vector<uint32_t> mFreeSlots;
};

} // namespace Zevo
