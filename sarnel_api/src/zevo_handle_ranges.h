// Entries keyed by an id with a float range (layout placements, transition parameter conditions): their order
// and the distance by which a removal picks the nearest one.
#pragma once

#include "zevo_guid.h"

namespace Zevo {
namespace RangeEntry {

/// True when the entry (id, a, b) orders at or before (id', a', b'): id bytes, then a, then b.
inline bool atOrBefore(const ZEVO_GUID& entryId, float entryA, float entryB, const ZEVO_GUID& id, float a, float b)
{
    const int c = guidCompareBytes(entryId, id);
    if (c != 0)
        return c < 0;
    if (entryA != a)
        return entryA < a;
    return entryB <= b;
}

/// The squared distance between the entry's range and the given one.
inline float distance(float entryA, float entryB, float a, float b)
{
    const float db = entryB - b;
    const float da = entryA - a;
    return db * db + da * da;
}

/// No distance is this large: the start of a nearest-entry search.
const float kFarthest = 3.4028235e38f;

} // namespace RangeEntry
} // namespace Zevo
