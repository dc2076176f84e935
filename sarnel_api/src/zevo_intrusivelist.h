// The runtime's intrusive doubly linked list: a head node inside the owner and one node embedded in every
// listed object; an unlinked node points to itself.
#pragma once

#include "zevo_debug.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class IntrusiveList : public LinkedListNode
{
public:
    IntrusiveList() = default;

    /// Appends `node` at the end. A null node or one still in a list fails the assertion
    /// "node && node->count() == 0" with 28 and changes nothing.
    ZEVO_RESULT insert(LinkedListNode* node)
    {
        if (!node || node->isLinked()) {
            ZEVO_ASSERT_FAILED("node && node->count() == 0");
            return ZEVO_ERR_INTERNAL;
        }
        addTail(node);
        return ZEVO_OK;
    }
};

} // namespace Zevo
