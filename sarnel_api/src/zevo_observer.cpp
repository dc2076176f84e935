#include "zevo_observer.h"

namespace Zevo {

struct ObserverListAccess
{
    static const LinkedListNode*& listedIn(ObserverBase* observer) { return observer->mListedIn; }
};

namespace ObserverLists {

// A node is in one list at most; the list it was registered in is remembered, and a node unlinked by its
// owner directly (a destructor) is in none. Membership is thus constant time, whatever the list's length.
bool contains(const ObserverList& list, ObserverBase* observer)
{
    if (!observer)
        return false;
    return observer->observerNode()->isLinked() && ObserverListAccess::listedIn(observer) == &list;
}

ZEVO_RESULT registerObserver(ObserverList& list, ObserverBase* observer)
{
    if (!ZEVO_ASSERT(observer != 0 && !contains(list, observer)))
        return ZEVO_ERR_INTERNAL;
    LinkedListNode* node = observer->observerNode();
    if (!ZEVO_ASSERT(node && !node->isLinked()))
        return ZEVO_ERR_INTERNAL;
    list.addTail(node);
    ObserverListAccess::listedIn(observer) = &list;
    return ZEVO_OK;
}

ZEVO_RESULT unregisterObserver(ObserverList& list, ObserverBase* observer)
{
    if (!ZEVO_ASSERT(observer != 0))
        return ZEVO_ERR_INTERNAL;
    if (!contains(list, observer)) {
        ZEVO_ASSERT_FAILED("*e != &mHead");
        traceResult(ZEVO_ERR_INTERNAL, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_INTERNAL;
    }
    observer->observerNode()->removeNode();
    if (!ZEVO_ASSERT(!contains(list, observer)))
        return ZEVO_ERR_INTERNAL;
    return ZEVO_OK;
}

void detachAll(ObserverList& list)
{
    while (!list.isEmpty())
        list.getNext()->removeNode();
}

int snapshot(const ObserverList& list, ObserverBase** out, int capacity)
{
    int n = 0;
    for (const LinkedListNode* node = list.getNext(); node != &list && n < capacity; node = node->getNext())
        if (ObserverBase* observer = observerOf(node))
            out[n++] = observer;
    return n;
}

int count(const ObserverList& list)
{
    int n = 0;
    for (const LinkedListNode* node = list.getNext(); node != &list; node = node->getNext())
        if (observerOf(node))
            n++;
    return n;
}

} // namespace ObserverLists

ObserverWalk::ObserverWalk(const ObserverList& list) : mList(&list)
{
    LinkedListNode& walked = const_cast<LinkedListNode&>(list);
    walked.addHead(&mCursor);
    walked.addTail(&mEnd);
}

ObserverWalk::~ObserverWalk()
{
    mCursor.removeNode();
    mEnd.removeNode();
}

ObserverBase* ObserverWalk::next()
{
    while (mCursor.isLinked()) {
        LinkedListNode* node = mCursor.getNext();
        if (node == &mEnd || node == mList)
            return nullptr;
        node->addAfter(&mCursor);
        if (ObserverBase* observer = ObserverLists::observerOf(node))
            return observer;
        // the marker of another walk of the same list
    }
    return nullptr;
}
} // namespace Zevo
