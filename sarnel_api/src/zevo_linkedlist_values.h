// The runtime's linked list of values: each value is copied into a node of its own taken from the memory
// pool.
#pragma once

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_linkedlist.h"

namespace Zevo {

template <typename T> class LinkedList
{
public:
    LinkedList() = default;
    ~LinkedList() { clear(); }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    /// Appends a copy of `value`; 38 when the pool has no room for its node.
    ZEVO_RESULT append(const T& value)
    {
        Node* node = poolNew<Node>(ZEVO_SRC, __LINE__, value);
        if (!node) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        mHead.addTail(&node->mLink);
        return ZEVO_OK;
    }
    /// The first value `match` accepts, or null.
    template <typename P> T* find(P match) const
    {
        for (LinkedListNode* n = mHead.getNext(); n != &mHead; n = n->getNext()) {
            Node* node = static_cast<Node*>(n->getData());
            if (match(node->mValue))
                return &node->mValue;
        }
        return nullptr;
    }
    bool isEmpty() const { return mHead.isEmpty(); }
    /// Frees every node.
    void clear()
    {
        while (!mHead.isEmpty()) {
            Node* node = static_cast<Node*>(mHead.getNext()->getData());
            node->mLink.removeNode();
            poolDelete(node, ZEVO_SRC, __LINE__);
        }
    }

private:
    struct Node
    {
        explicit Node(const T& value)
            : mValue(value)
        {
            mLink.setData(this);
        }
        LinkedListNode mLink;
        T mValue;
    };

    LinkedListNode mHead;
};

} // namespace Zevo
