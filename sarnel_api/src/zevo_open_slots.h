#pragma once

#include "zevo_array.h"

#include <stdint.h>
#include <string.h>

namespace Zevo {

// The slots of an open-addressed table: a power of two of them, at most half used. An entry's home is its
// 32-bit hash's top bits, and its run goes on in the slots after it; a removal moves the later slots of its
// run back, so that no slot is ever left marked deleted.

/// The shift that takes a hash's top bits to one of `capacity` slots.
inline uint32_t openSlotShift(uint32_t capacity)
{
    uint32_t shift = 32;
    for (uint32_t n = capacity; n > 1; n >>= 1)
        shift--;
    return shift;
}

/// Makes `storage` hold `capacity` empty slots starting on a multiple of their size (one slot more is
/// allocated for that) and gives the first; what `storage` held goes to `previous`, to be read still.
template <typename Slot>
ZEVO_RESULT makeOpenSlots(DynamicArray<Slot>& storage, DynamicArray<Slot>& previous, uint32_t capacity, Slot** first)
{
    static_assert((sizeof(Slot) & (sizeof(Slot) - 1)) == 0, "a slot's size is a power of two");
    DynamicArray<Slot> fresh;
    ZEVO_CHECK_RESULT(fresh.resize((int)capacity + 1));
    memset((void*)fresh.data(), 0, sizeof(Slot) * (capacity + 1));
    storage.swap(fresh);
    previous.swap(fresh);
    *first = reinterpret_cast<Slot*>(((uintptr_t)storage.data() + sizeof(Slot) - 1) & ~(uintptr_t)(sizeof(Slot) - 1));
    return ZEVO_OK;
}

/// Moves back each later slot of `hole`'s run that may stand in it, `isUsed(slot)` and `homeOf(slot)` reading a
/// slot; returns the slot left over at the run's end, for the caller to empty.
template <typename Slot, typename Used, typename Home>
uint32_t closeOpenSlot(Slot* table, uint32_t slotCount, uint32_t hole, Used isUsed, Home homeOf)
{
    const uint32_t mask = slotCount - 1;
    for (uint32_t j = (hole + 1) & mask; isUsed(table[j]); j = (j + 1) & mask) {
        const uint32_t k = homeOf(table[j]);
        // Slot j stays when its home lies cyclically after the hole and at or before j.
        const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (stays)
            continue;
        table[hole] = table[j];
        hole = j;
    }
    return hole;
}

} // namespace Zevo
