// Observer lists: notification order, the first failure stops the walk, forwarding, and changes of the list
// while it is being notified.
#include "runtime_test_support.h"

#include "zevo_observerinterfaces.h"

#include <functional>

using namespace Zevo;

namespace {

/// An observer of the mixer-strip interface that logs "<name>" and runs an optional action.
class StripObserver : public MixerStripObserver
{
public:
    // The log is borrowed, so it must outlive the observer; the tests declare it before the
    // observers that write to it.
    StripObserver(std::vector<std::string>* log, const char* name) : mLog(log), mName(name) { }
    ZEVO_RESULT onSetVolume(MixerStrip*, float volume) override
    {
        // The entry goes in before the action runs, so whatever the action causes is logged after
        // it. The cast drops any fraction: 7.0f from observer A becomes "A 7".
        mLog->push_back(mName + " " + std::to_string((int)volume));
        if (action)
            action();
        // Read after the action has run, so an action may unlink this observer or free another
        // one, but must not free this one.
        return result;
    }
    std::function<void()> action;
    ZEVO_RESULT result = ZEVO_OK;

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

// Binds the arguments to the member function once and hands the resulting functor to the walk. The
// strip can be null because StripObserver never looks at it.
ZEVO_RESULT notifyVolume(Observable<MixerStripObserver>& o, float volume)
{
    return o.notify(Functor::call(&MixerStripObserver::onSetVolume)(nullptr, volume));
}

} // namespace

TEST(ObserverTest, EmptyObservableCallsNothing)
{
    Observable<MixerStripObserver> o;
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
    // The second half covers a forward list that is set but empty, which must give ZEVO_OK just
    // like having no forward list.
    ObserverList shared;
    o.setForward(&shared);
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
}

TEST(ObserverTest, OwnObserversInRegistrationOrderThenForwardList)
{
    std::vector<std::string> log;
    StripObserver a(&log, "A"), b(&log, "B"), c(&log, "C"), f1(&log, "F1"), f2(&log, "F2");
    Observable<MixerStripObserver> o;
    ObserverList shared;
    ASSERT_EQ(ObserverLists::registerObserver(shared, &f1), ZEVO_OK);
    ASSERT_EQ(ObserverLists::registerObserver(shared, &f2), ZEVO_OK);
    // The forward list is filled and attached before the observable gets observers of its own.
    // They are still told first, so the order between the two lists does not depend on which was
    // filled earlier.
    o.setForward(&shared);
    for (StripObserver* s : { &a, &b, &c })
        ASSERT_EQ(o.registerObserver(s), ZEVO_OK);
    EXPECT_EQ(notifyVolume(o, 7), ZEVO_OK);
    EXPECT_EQ(log, (std::vector<std::string> { "A 7", "B 7", "C 7", "F1 7", "F2 7" }));
    // Unlinks f1 and f2 by hand, because the shared list belongs to the test and not to the
    // observable that forwards to it.
    ObserverLists::detachAll(shared);
}

TEST(ObserverTest, FirstFailureStopsOwnAndForwardList)
{
    struct Case
    {
        const char* failing;
        std::vector<std::string> called;
    };
    // A failure of B, in the observable's own list, must keep C and the whole forward list from
    // being called. A failure of F1 comes after A, B and C have been told and keeps only F2 from
    // being called.
    const Case cases[] = {
        { "B", { "A 1", "B 1" } },
        { "F1", { "A 1", "B 1", "C 1", "F1 1" } },
    };
    for (const Case& tc : cases) {
        std::vector<std::string> log;
        StripObserver a(&log, "A"), b(&log, "B"), c(&log, "C"), f1(&log, "F1"), f2(&log, "F2");
        Observable<MixerStripObserver> o;
        ObserverList shared;
        ObserverLists::registerObserver(shared, &f1);
        ObserverLists::registerObserver(shared, &f2);
        o.setForward(&shared);
        o.registerObserver(&a);
        o.registerObserver(&b);
        o.registerObserver(&c);
        (std::string(tc.failing) == "B" ? b : f1).result = ZEVO_ERR_INVALID_PARAM;
        // The failing observer's own code comes back to the sender unchanged.
        EXPECT_EQ(notifyVolume(o, 1), ZEVO_ERR_INVALID_PARAM) << tc.failing;
        EXPECT_EQ(log, tc.called) << tc.failing;
        ObserverLists::detachAll(shared);
    }
}

TEST(ObserverTest, RegistrationRefusesNullDuplicatesAndObserversOfAnotherList)
{
    // Captures the log so that the text of the failed check can be compared below.
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    std::vector<std::string> log;
    StripObserver a(&log, "A");
    Observable<MixerStripObserver> o, other;
    EXPECT_EQ(o.registerObserver(nullptr), ZEVO_ERR_INTERNAL);
    ASSERT_EQ(o.registerObserver(&a), ZEVO_OK);
    EXPECT_EQ(o.registerObserver(&a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.count(), 1);
    // The observer is still linked in the first list, so a second list must refuse it and stay
    // empty. It has to be unregistered before it can move.
    EXPECT_EQ(other.registerObserver(&a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(other.count(), 0);
    // The refused attempts must not have disturbed the registration that succeeded.
    EXPECT_TRUE(o.contains(&a));
    EXPECT_TRUE(capture.contains("observer != 0 && !contains(list, observer)"));
}

TEST(ObserverTest, UnregisteringAnUnknownObserverChangesNothing)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    std::vector<std::string> log;
    StripObserver a(&log, "A"), b(&log, "B");
    Observable<MixerStripObserver> o;
    o.registerObserver(&a);
    // B was never registered and null never can be; both end in the same error, and A stays in the
    // list.
    EXPECT_EQ(o.unregisterObserver(&b), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.unregisterObserver(nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.count(), 1);
    EXPECT_TRUE(capture.contains("*e != &mHead"));
    EXPECT_EQ(o.unregisterObserver(&a), ZEVO_OK);
    EXPECT_EQ(o.count(), 0);
    // After a successful removal the node is free again, which is what lets an observer be
    // registered anew.
    EXPECT_FALSE(a.observerNode()->isLinked());
}

TEST(ObserverTest, ObserverUnregisteringItselfIsCalledOnceMore)
{
    std::vector<std::string> log;
    StripObserver a(&log, "A"), b(&log, "B"), c(&log, "C");
    Observable<MixerStripObserver> o;
    o.registerObserver(&a);
    o.registerObserver(&b);
    o.registerObserver(&c);
    // B unlinks itself while its own call is still running. The walk must nevertheless find its
    // way on to C, so the first round logs A, B, C and the second only A and C.
    b.action = [&] { o.unregisterObserver(&b); };
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
    EXPECT_EQ(notifyVolume(o, 2), ZEVO_OK);
    EXPECT_EQ(log, (std::vector<std::string> { "A 1", "B 1", "C 1", "A 2", "C 2" }));
}

TEST(ObserverTest, ObserverRegisteredDuringNotificationWaitsForTheNext)
{
    std::vector<std::string> log;
    StripObserver a(&log, "A"), late(&log, "L");
    Observable<MixerStripObserver> o;
    o.registerObserver(&a);
    a.action = [&] {
        // A's action runs in both rounds. Without this test the second one would register the same
        // observer again, which is refused with an error.
        if (!o.contains(&late))
            o.registerObserver(&late);
    };
    notifyVolume(o, 1);
    notifyVolume(o, 2);
    EXPECT_EQ(log, (std::vector<std::string> { "A 1", "A 2", "L 2" }));
}

TEST(ObserverTest, ObserverRemovedByAnEarlierOneIsNotCalled)
{
    // B may be freed by whoever unregistered it; the walk must not call it.
    std::vector<std::string> log;
    StripObserver a(&log, "A"), c(&log, "C");
    // On the heap because A's action deletes it in the middle of the walk.
    StripObserver* b = new StripObserver(&log, "B");
    Observable<MixerStripObserver> o;
    o.registerObserver(&a);
    o.registerObserver(b);
    o.registerObserver(&c);
    a.action = [&] {
        // The pointer is cleared after the delete, so a further call of A would not free B twice.
        if (b) {
            o.unregisterObserver(b);
            delete b;
            b = nullptr;
        }
    };
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
    EXPECT_EQ(log, (std::vector<std::string> { "A 1", "C 1" }));
}

TEST(ObserverTest, ListChangedDuringTheWalkCallsEachStillListedObserverOnce)
{
    // What the first observer does to the others while it is told; B and D may be freed by it.
    struct Case
    {
        const char* what;
        // The pointers are passed by reference so that a case which frees an observer can also
        // null the caller's pointer; the deletes at the end of the loop then do nothing for it.
        std::function<void(Observable<MixerStripObserver>&, StripObserver*&, StripObserver*&)> change;
        std::vector<std::string> told;
        // Observers still listed after the change. It is checked twice: from C's action, while the
        // walk is under way, and again when the walk is over.
        int countAfter;
    };
    const std::vector<Case> cases = {
        { "unregisters and frees the next",
            [](Observable<MixerStripObserver>& o, StripObserver*& b, StripObserver*&) {
                o.unregisterObserver(b);
                delete b;
                b = nullptr;
            },
            { "A 1", "C 1", "D 1" }, 3 },
        { "frees the last, which unlinks itself",
            [](Observable<MixerStripObserver>&, StripObserver*&, StripObserver*& d) {
                // Unlinks through the node itself, without going through the observable, so the
                // walk gets no notice from the list's own interface.
                d->observerNode()->removeNode();
                delete d;
                d = nullptr;
            },
            { "A 1", "B 1", "C 1" }, 3 },
        { "frees both ahead of it",
            [](Observable<MixerStripObserver>& o, StripObserver*& b, StripObserver*& d) {
                o.unregisterObserver(d);
                b->observerNode()->removeNode();
                delete b;
                delete d;
                b = d = nullptr;
            },
            { "A 1", "C 1" }, 2 },
        { "moves the next to the end",
            [](Observable<MixerStripObserver>& o, StripObserver*& b, StripObserver*&) {
                // B leaves its place ahead of the walk and comes back as a new entry at the end.
                // Like any observer registered during a notification it is not told in this round,
                // though it counts as listed: four remain.
                o.unregisterObserver(b);
                o.registerObserver(b);
            },
            { "A 1", "C 1", "D 1" }, 4 },
        { "tells the list again from within",
            [](Observable<MixerStripObserver>& o, StripObserver*& b, StripObserver*&) {
                o.unregisterObserver(b);
                delete b;
                b = nullptr;
                // The inner walk runs to its end while the outer one is still at A. The log
                // therefore reads A 1, then A 2, C 2, D 2 from within, then C 1, D 1 as the outer
                // walk goes on.
                notifyVolume(o, 2);
            },
            { "A 1", "A 2", "C 2", "D 2", "C 1", "D 1" }, 3 },
        { "detaches every observer",
            [](Observable<MixerStripObserver>& o, StripObserver*&, StripObserver*&) { o.detachAll(); },
            { "A 1" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        StripObserver a(&log, "A"), cObserver(&log, "C");
        StripObserver* b = new StripObserver(&log, "B");
        StripObserver* d = new StripObserver(&log, "D");
        Observable<MixerStripObserver> o;
        for (StripObserver* observer : { &a, b, &cObserver, d })
            o.registerObserver(observer);
        bool changed = false;
        a.action = [&] {
            if (!changed) {
                // Set before the change is made, because a nested notification calls A again; set
                // afterwards, the change would start over from within itself.
                changed = true;
                c.change(o, b, d);
            }
        };
        // The walk's own place in the list is no observer.
        cObserver.action = [&] { EXPECT_EQ(o.count(), c.countAfter); };
        EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
        EXPECT_EQ(log, c.told);
        EXPECT_EQ(o.count(), c.countAfter);
        // Empties the list before B and D are freed, so that no listed node is deleted. Deleting a
        // null pointer has no effect.
        o.detachAll();
        delete b;
        delete d;
    }
}

TEST(ObserverTest, DestroyedObservableUnlinksItsObserversUntold)
{
    // The observers live outside the inner block so that their nodes can be examined after the
    // observable is gone.
    std::vector<std::string> log;
    StripObserver a(&log, "A"), b(&log, "B");
    {
        Observable<MixerStripObserver> o;
        o.registerObserver(&a);
        o.registerObserver(&b);
    }
    EXPECT_FALSE(a.observerNode()->isLinked());
    EXPECT_FALSE(b.observerNode()->isLinked());
    EXPECT_TRUE(log.empty());
}

TEST(ObserverTest, BoundArgumentsAreCopiesOfTheSendersValues)
{
    struct Bus : BusModelObserver
    {
        ZEVO_GUID seen;
        // Starts at a value that is never sent, so a call that did not arrive would show.
        int index = -1;
        ZEVO_RESULT onAddPreFaderEffect(BusModel*, int i, const ZEVO_GUID& id) override
        {
            index = i;
            seen = id;
            return ZEVO_OK;
        }
    } observer;
    Observable<BusModelObserver> o;
    o.registerObserver(&observer);
    ZEVO_GUID id = RuntimeTest::guid(3);
    EXPECT_EQ(o.notify(Functor::call(&BusModelObserver::onAddPreFaderEffect)(nullptr, 2, id)), ZEVO_OK);
    EXPECT_EQ(observer.index, 2);
    EXPECT_TRUE(observer.seen == id);
}
