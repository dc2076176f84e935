// A per-thread cache of the answers that ObjectLookup::get gives for model types. Handles resolve the same
// few ids again and again while an edit runs; a hit costs no repository lock. An answer is dropped as soon as
// any repository gives up a model whose id falls in the same of 256 id groups, so a cached pointer never
// outlives its model's registration.
#pragma once

#include "zevo_guid.h"

#include <atomic>
#include <stdint.h>

namespace Zevo {
namespace LookupCache {

const uint32_t kGroups = 256;
const uint32_t kEntries = 128;

/// Per id group, the models unregistered so far; an entry is valid while its group's count is unchanged.
inline std::atomic<uint32_t> gRemovals[kGroups];

inline uint32_t groupOf(const ZEVO_GUID& id) { return (hashKey<ZEVO_GUID>(id) * 2654435761u) >> 24; }

/// The removal count of the id's group, to be read before the search whose answer is stored.
inline uint32_t removals(const ZEVO_GUID& id) { return gRemovals[groupOf(id)].load(std::memory_order_acquire); }

/// Drops the cached answers for `id` (and its group) on every thread; called before the model can be freed.
inline void invalidate(const ZEVO_GUID& id) { gRemovals[groupOf(id)].fetch_add(1, std::memory_order_acq_rel); }

/// Drops every cached answer.
inline void invalidateAll()
{
    for (uint32_t g = 0; g < kGroups; g++)
        gRemovals[g].fetch_add(1, std::memory_order_acq_rel);
}

struct Entry
{
    const void* lookup;
    void* model;
    ZEVO_GUID id;
    uint32_t type;
    uint32_t removals;
};

inline thread_local Entry tEntries[kEntries];

inline Entry& slot(const ZEVO_GUID& id, uint32_t type)
{
    return tEntries[((hashKey<ZEVO_GUID>(id) + type * 40503u) * 2654435761u >> 25) & (kEntries - 1)];
}

/// The model cached for (lookup, type, id), or null.
inline void* find(const void* lookup, uint32_t type, const ZEVO_GUID& id)
{
    const Entry& e = slot(id, type);
    if (e.model && e.lookup == lookup && e.type == type && e.id == id && e.removals == removals(id))
        return e.model;
    return nullptr;
}

inline void store(const void* lookup, uint32_t type, const ZEVO_GUID& id, void* model, uint32_t removalsBefore)
{
    Entry& e = slot(id, type);
    e.lookup = lookup;
    e.model = model;
    e.id = id;
    e.type = type;
    e.removals = removalsBefore;
}

} // namespace LookupCache
} // namespace Zevo
