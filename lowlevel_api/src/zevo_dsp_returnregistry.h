// The return units of an engine instance by ID, so that sends can find the return they name.
#pragma once

#include "zevo_linkedlist.h"

namespace Zevo {

class DSPReturn;

#define RETURNID_INVALID (-1)

/// Returns are linked into one of 64 buckets through a node of their own: adding and removing never allocate,
/// as both run on the mixer thread.
class ReturnRegistry
{
public:
    enum
    {
        BUCKETS = 64
    };

    /// The ID for a new return (API thread): counts up from 0 and wraps to 0 after the largest int.
    int nextId();
    /// 28 when the ID is invalid, the unit null or the ID already taken.
    ZEVO_RESULT add(int id, DSPReturn* unit);
    void remove(int id);
    DSPReturn* find(int id) const;

private:
    LinkedListNode mBuckets[BUCKETS];
    int mNextId = 0;
};

} // namespace Zevo
