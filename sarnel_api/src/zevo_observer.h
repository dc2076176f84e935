// Observer lists: an observable keeps its observers in registration order and tells them of a change in
// order, stopping at the first failure, then forwards the same call to one shared list.
#pragma once

#include "zevo_debug.h"
#include "zevo_linkedlist.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace Zevo {

/// The list part of every observer: one node, in at most one list at a time, and the list it was registered
/// in, so that membership is known without a walk of the list.
class ObserverBase
{
public:
    ObserverBase() { mObserverNode.setData(this); }
    ObserverBase(const ObserverBase&) = delete;
    ObserverBase& operator=(const ObserverBase&) = delete;
    LinkedListNode* observerNode() { return &mObserverNode; }
    const LinkedListNode* observerNode() const { return &mObserverNode; }

private:
    friend struct ObserverListAccess;
    LinkedListNode mObserverNode;
    const LinkedListNode* mListedIn = nullptr;
};

/// A plain list head: the runtime's shared list of one interface (no forward list of its own).
typedef LinkedListNode ObserverList;

namespace ObserverLists {
/// True when `observer` is linked into `list` (constant time; reads the observer).
bool contains(const ObserverList& list, ObserverBase* observer);
/// Appends at the end; a null or already listed observer, or one linked elsewhere, gives 28.
ZEVO_RESULT registerObserver(ObserverList& list, ObserverBase* observer);
/// Unlinks; a null observer or one that is not in the list gives 28.
ZEVO_RESULT unregisterObserver(ObserverList& list, ObserverBase* observer);
/// Unlinks every observer without telling it.
void detachAll(ObserverList& list);
/// Copies the list's observers into `out` (at most `capacity`); returns the count.
int snapshot(const ObserverList& list, ObserverBase** out, int capacity);
/// The number of observers in the list (the markers of walks in progress not counted).
int count(const ObserverList& list);
/// The observer of a node of the list, or null for a walk's marker.
inline ObserverBase* observerOf(const LinkedListNode* node) { return static_cast<ObserverBase*>(node->getData()); }
} // namespace ObserverLists

/// One bound call of an interface operation: the operation and its arguments after the observer, by value.
template <typename I, typename... P> class BoundCall
{
public:
    typedef I Interface;
    typedef ZEVO_RESULT (I::*Operation)(P...);

    template <typename... A>
    BoundCall(Operation op, A&&... args) : mOperation(op), mArgs(std::forward<A>(args)...)
    {
    }

    ZEVO_RESULT operator()(I* observer) const { return invoke(observer, std::index_sequence_for<P...>()); }

private:
    template <size_t... N> ZEVO_RESULT invoke(I* observer, std::index_sequence<N...>) const
    {
        return (observer->*mOperation)(std::get<N>(mArgs)...);
    }

    Operation mOperation;
    std::tuple<std::decay_t<P>...> mArgs;
};

/// Builds bound calls: `Functor::call(&MixerStripObserver::onSetVolume)(strip, volume)`.
struct Functor
{
    template <typename I, typename... P> struct Binder
    {
        ZEVO_RESULT (I::*mOperation)(P...);
        template <typename... A> BoundCall<I, P...> operator()(A&&... args) const
        {
            return BoundCall<I, P...>(mOperation, std::forward<A>(args)...);
        }
    };

    template <typename I, typename... P> static Binder<I, P...> call(ZEVO_RESULT (I::*op)(P...))
    {
        return Binder<I, P...> { op };
    }
};

/// A walk over a list's observers that keeps its place with two marker nodes linked into the list (a cursor,
/// and an end before anything registered meanwhile). Unlinking an observer, however it is done, leaves them in
/// place, so each step is constant time and an observer unlinked (perhaps freed) before its turn is never
/// reached. Unlinking the markers too (every observer detached) ends the walk. The markers change no
/// observer's membership and are not counted as observers.
class ObserverWalk
{
public:
    explicit ObserverWalk(const ObserverList& list);
    ~ObserverWalk();
    ObserverWalk(const ObserverWalk&) = delete;
    ObserverWalk& operator=(const ObserverWalk&) = delete;
    /// The next observer still listed that was listed when the walk began, or null at the end.
    ObserverBase* next();

private:
    const ObserverList* mList;
    LinkedListNode mCursor;
    LinkedListNode mEnd;
};

/// Calls `call` on each observer of `list` that is still listed when its turn comes, in order; registrations
/// during the walk wait for the next notification.
template <typename I, typename C> ZEVO_RESULT notifyList(const ObserverList& list, const C& call)
{
    if (list.isEmpty())
        return ZEVO_OK;
    ObserverWalk walk(list);
    while (ObserverBase* observer = walk.next()) {
        ZEVO_RESULT result = call(static_cast<I*>(observer));
        if (result != ZEVO_OK)
            return result;
    }
    return ZEVO_OK;
}

/// The observable part of one interface I (I derives from ObserverBase).
template <typename I> class Observable
{
public:
    Observable() : mForward(nullptr) { }
    ~Observable() { ObserverLists::detachAll(mObservers); }
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    ZEVO_RESULT registerObserver(I* observer) { return ObserverLists::registerObserver(mObservers, observer); }
    ZEVO_RESULT unregisterObserver(I* observer) { return ObserverLists::unregisterObserver(mObservers, observer); }
    bool contains(I* observer) const { return ObserverLists::contains(mObservers, observer); }
    int count() const { return ObserverLists::count(mObservers); }
    /// The first of its own observers (not the forward list's), or null.
    I* firstObserver() const
    {
        ObserverBase* first = nullptr;
        return ObserverLists::snapshot(mObservers, &first, 1) == 1 ? static_cast<I*>(first) : nullptr;
    }

    /// Own observers first, then the forward list; the first failure ends the notification.
    template <typename C> ZEVO_RESULT notify(const C& call) const
    {
        static_assert(std::is_same<typename C::Interface, I>::value, "call of another interface");
        ZEVO_RESULT result = notifyList<I>(mObservers, call);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            return result;
        }
        if (!mForward)
            return ZEVO_OK;
        result = notifyList<I>(*mForward, call);
        if (result != ZEVO_OK)
            traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }

    /// Set once, when a factory wires the object to the runtime's shared list of this interface.
    void setForward(ObserverList* list) { mForward = list; }
    ObserverList* forward() const { return mForward; }
    /// Unlinks every observer without telling it (the carrier is going away).
    void detachAll() { ObserverLists::detachAll(mObservers); }

private:
    ObserverList mObservers;
    ObserverList* mForward;
};

} // namespace Zevo
