// Intrusive circular doubly linked list: a list is a sentinel node; an unlinked node points to itself.
#pragma once

#include "zevo_debug.h"

namespace Zevo {

class LinkedListNode
{
public:
    constexpr LinkedListNode() : mNext(this), mPrev(this), mData(nullptr) { }
    LinkedListNode(const LinkedListNode&) = delete;
    LinkedListNode& operator=(const LinkedListNode&) = delete;

    /// Sentinel use: true when no node is linked.
    bool isEmpty() const { return mNext == this; }
    /// Node use: true while linked into a list.
    bool isLinked() const { return mNext != this; }

    LinkedListNode* getNext() const { return mNext; }
    LinkedListNode* getPrev() const { return mPrev; }
    void* getData() const { return mData; }
    void setData(void* data) { mData = data; }

    /// Links `node` just before this node (at the tail when this is the sentinel).
    void addBefore(LinkedListNode* node)
    {
        node->removeNode();
        node->mNext = this;
        node->mPrev = mPrev;
        mPrev->mNext = node;
        mPrev = node;
    }

    /// Links `node` just after this node (at the head when this is the sentinel).
    void addAfter(LinkedListNode* node)
    {
        node->removeNode();
        node->mPrev = this;
        node->mNext = mNext;
        mNext->mPrev = node;
        mNext = node;
    }

    void addTail(LinkedListNode* node) { addBefore(node); }
    void addHead(LinkedListNode* node) { addAfter(node); }

    /// Unlinks this node and points it at itself.
    void removeNode()
    {
        mPrev->mNext = mNext;
        mNext->mPrev = mPrev;
        mNext = this;
        mPrev = this;
    }

    /// Sentinel use: number of linked nodes.
    int count() const
    {
        int n = 0;
        for (const LinkedListNode* node = mNext; node != this; node = node->mNext)
            n++;
        return n;
    }

    /// Sentinel use: the node at `index`, or null.
    LinkedListNode* getNodeAt(int index) const
    {
        LinkedListNode* node = mNext;
        for (int i = 0; node != this; node = node->mNext, i++)
            if (i == index)
                return node;
        return nullptr;
    }

private:
    LinkedListNode* mNext;
    LinkedListNode* mPrev;
    void* mData;
};

/// Iterator over a sentinel list whose nodes carry their object in the data pointer.
template <typename T> class LinkedListIterator
{
public:
    explicit LinkedListIterator(LinkedListNode& head) : mHead(&head), mNode(head.getNext()) { }

    bool isValid() const { return mNode != mHead; }

    T* operator*() const
    {
        if (!isValid()) {
            ZEVO_ASSERT_FAILED("isValid()");
            return nullptr;
        }
        return static_cast<T*>(mNode->getData());
    }

    void advance()
    {
        if (!isValid()) {
            ZEVO_ASSERT_FAILED("isValid()");
            return;
        }
        mNode = mNode->getNext();
    }

    LinkedListNode* node() const { return mNode; }

private:
    LinkedListNode* mHead;
    LinkedListNode* mNode;
};

} // namespace Zevo
