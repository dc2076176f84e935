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
    StripObserver(std::vector<std::string>* log, const char* name) : mLog(log), mName(name) { }
    ZEVO_RESULT onSetVolume(MixerStrip*, float volume) override
    {
        mLog->push_back(mName + " " + std::to_string((int)volume));
        if (action)
            action();
        return result;
    }
    std::function<void()> action;
    ZEVO_RESULT result = ZEVO_OK;

private:
    std::vector<std::string>* mLog;
    std::string mName;
};

ZEVO_RESULT notifyVolume(Observable<MixerStripObserver>& o, float volume)
{
    return o.notify(Functor::call(&MixerStripObserver::onSetVolume)(nullptr, volume));
}

} // namespace

TEST(ObserverTest, EmptyObservableCallsNothing)
{
    Observable<MixerStripObserver> o;
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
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
    o.setForward(&shared);
    for (StripObserver* s : { &a, &b, &c })
        ASSERT_EQ(o.registerObserver(s), ZEVO_OK);
    EXPECT_EQ(notifyVolume(o, 7), ZEVO_OK);
    EXPECT_EQ(log, (std::vector<std::string> { "A 7", "B 7", "C 7", "F1 7", "F2 7" }));
    ObserverLists::detachAll(shared);
}

TEST(ObserverTest, FirstFailureStopsOwnAndForwardList)
{
    struct Case
    {
        const char* failing;
        std::vector<std::string> called;
    };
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
        EXPECT_EQ(notifyVolume(o, 1), ZEVO_ERR_INVALID_PARAM) << tc.failing;
        EXPECT_EQ(log, tc.called) << tc.failing;
        ObserverLists::detachAll(shared);
    }
}

TEST(ObserverTest, RegistrationRefusesNullDuplicatesAndObserversOfAnotherList)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    std::vector<std::string> log;
    StripObserver a(&log, "A");
    Observable<MixerStripObserver> o, other;
    EXPECT_EQ(o.registerObserver(nullptr), ZEVO_ERR_INTERNAL);
    ASSERT_EQ(o.registerObserver(&a), ZEVO_OK);
    EXPECT_EQ(o.registerObserver(&a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.count(), 1);
    EXPECT_EQ(other.registerObserver(&a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(other.count(), 0);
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
    EXPECT_EQ(o.unregisterObserver(&b), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.unregisterObserver(nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(o.count(), 1);
    EXPECT_TRUE(capture.contains("*e != &mHead"));
    EXPECT_EQ(o.unregisterObserver(&a), ZEVO_OK);
    EXPECT_EQ(o.count(), 0);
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
    StripObserver* b = new StripObserver(&log, "B");
    Observable<MixerStripObserver> o;
    o.registerObserver(&a);
    o.registerObserver(b);
    o.registerObserver(&c);
    a.action = [&] {
        if (b) {
            o.unregisterObserver(b);
            delete b;
            b = nullptr;
        }
    };
    EXPECT_EQ(notifyVolume(o, 1), ZEVO_OK);
    EXPECT_EQ(log, (std::vector<std::string> { "A 1", "C 1" }));
}

TEST(ObserverTest, DestroyedObservableUnlinksItsObserversUntold)
{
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
