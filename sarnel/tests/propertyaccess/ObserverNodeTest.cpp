/*
 * Tests for trees of observer nodes, in which a root passes on changes of the objects its nodes
 * watch. Adding a node, alone or with a subtree, enters it in the root's registry under its
 * target. A change event of a target reaches the root's event filter, and the matching nodes then
 * emit their signals. Parents own their children, so removing a node or deleting the root destroys
 * everything below. The harder cases are listeners that delete nodes or whole trees while a change
 * is still being delivered.
 */
#include "AccessTestSupport.h"

#include "PropertyObserverNode.h"
#include "RelationshipObserverNode.h"
#include "RootObserverNode.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

using ObserverNodeTest = AccessTest;

TEST_F(ObserverNodeTest, SubtreeAddedBelowARootIsRegisteredAndHearsItsTargets)
{
    TestBus* a = bus();
    TestBus* b = bus();
    RootObserverNode root(a);
    auto* branch = new ObserverNode(a);
    root.addChild(branch);
    // A child with its own subtree joins a node that is already below the root.
    auto* volume = new PropertyObserverNode(b, "volume");
    auto* effects = new RelationshipObserverNode(b, "effects");
    auto* inner = new ObserverNode(b);
    inner->addChild(volume);
    inner->addChild(effects);
    branch->addChild(inner);
    // The branch, inner, volume and effects nodes. The root is not counted, and three of the four
    // have b as their target.
    EXPECT_EQ(root.registrySize(), 4);
    EXPECT_EQ(root.registeredNodes(b).size(), 3);

    QSignalSpy volumeChanged(volume, &ObserverNode::targetChanged);
    QSignalSpy effectsChanged(effects, &ObserverNode::targetChanged);
    QSignalSpy added(effects, &RelationshipObserverNode::destinationAdded);
    QSignalSpy removed(effects, &RelationshipObserverNode::destinationRemoved);
    b->setPropertyValue("pitch", 3.0f); // another property: nothing
    a->setPropertyValue("volume", -3.0f); // another target: nothing
    EXPECT_EQ(volumeChanged.count(), 0);
    b->setPropertyValue("volume", -6.0f);
    EXPECT_EQ(volumeChanged.count(), 1);

    // Creating the effects on b also puts them into its "effects" relationship, which is what the
    // added spy hears.
    TestEffect* eq = effect(b, "eq");
    TestEffect* delay = effect(b, "delay");
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(0).at(0).value<ManagedObject*>(), eq);
    // The move brings the delay to the front. It counts as a change of the relationship but as
    // neither an addition nor a removal.
    b->moveRelationshipDestination("effects", 1, 0);
    b->removeRelationshipDestination("effects", delay);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<ManagedObject*>(), delay);
    // Added twice, moved once, removed once.
    EXPECT_EQ(effectsChanged.count(), 4);
}

TEST_F(ObserverNodeTest, RemovedSubtreeIsDeregisteredAndSilent)
{
    TestBus* a = bus();
    TestBus* b = bus();
    RootObserverNode root(a);
    auto* inner = new ObserverNode(b);
    auto* volume = new PropertyObserverNode(b, "volume");
    inner->addChild(volume);
    root.addChild(inner);
    auto* kept = new PropertyObserverNode(a, "volume");
    root.addChild(kept);
    // The QPointer turns null when the node is destroyed, so it can still be asked after
    // removeChild has left the raw pointers dangling.
    QPointer<PropertyObserverNode> watch(volume);
    QSignalSpy keptChanged(kept, &ObserverNode::targetChanged);

    root.removeChild(inner);
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(root.registeredNodes(b).isEmpty());
    // Only the kept node is left, as the removed node took its child out of the registry with it.
    EXPECT_EQ(root.registrySize(), 1);
    // b has no node any more, so this change must pass without touching the destroyed ones. The
    // change of a then shows that the rest of the tree still works.
    b->setPropertyValue("volume", -6.0f);
    a->setPropertyValue("volume", -6.0f);
    EXPECT_EQ(keptChanged.count(), 1);
}

// One target can have several nodes in the registry, so entering the second must not replace the
// first.
TEST_F(ObserverNodeTest, TwoNodesWithOneTargetBothHearIt)
{
    TestBus* a = bus();
    RootObserverNode root(a);
    auto* first = new PropertyObserverNode(a, "volume");
    auto* second = new PropertyObserverNode(a, "volume");
    root.addChild(first);
    root.addChild(second);
    QSignalSpy firstChanged(first, &ObserverNode::targetChanged);
    QSignalSpy secondChanged(second, &ObserverNode::targetChanged);
    a->setPropertyValue("volume", -1.0f);
    EXPECT_EQ(firstChanged.count(), 1);
    EXPECT_EQ(secondChanged.count(), 1);
}

TEST_F(ObserverNodeTest, ListenerThatDeletesANodeDoesNotReachIt)
{
    TestBus* a = bus();
    RootObserverNode root(a);
    auto* first = new PropertyObserverNode(a, "volume");
    auto* second = new PropertyObserverNode(a, "volume");
    root.addChild(first);
    root.addChild(second);
    // Exactly one listener may run, whatever the order. A delivery that walked a list of nodes
    // without noticing deletions would go on to the destroyed one.
    int heard = 0;
    // Whichever node hears the change first removes the other one.
    QObject::connect(first, &ObserverNode::targetChanged, [&] {
        ++heard;
        root.removeChild(second);
    });
    QObject::connect(second, &ObserverNode::targetChanged, [&] {
        ++heard;
        root.removeChild(first);
    });
    a->setPropertyValue("volume", -1.0f);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(root.registrySize(), 1);
}

TEST_F(ObserverNodeTest, SearchesLookBelowTheStartNodeOnly)
{
    TestBus* a = bus();
    TestBus* b = bus();
    RootObserverNode root(a);
    auto* level1 = new ObserverNode(a);
    auto* level2 = new PropertyObserverNode(b, "volume");
    auto* relationship = new RelationshipObserverNode(b, "effects");
    level1->addChild(level2);
    level1->addChild(relationship);
    root.addChild(level1);

    // A property node is found at any depth, but target and name must both match: a has no such
    // node, and b has none for "pitch".
    EXPECT_EQ(root.findPropertyNode(b, "volume"), level2);
    EXPECT_EQ(root.findPropertyNode(a, "volume"), nullptr);
    EXPECT_EQ(root.findPropertyNode(b, "pitch"), nullptr);
    EXPECT_EQ(root.findRelationshipNode(b, "effects"), relationship);
    // "volume" does exist below the root with this target, but as a property node, which this
    // search passes over.
    EXPECT_EQ(root.findRelationshipNode(b, "volume"), nullptr);
    // The root has the target a as well, yet its child is the answer.
    EXPECT_EQ(root.findNodeWithTarget(a), level1);
    // The start node itself is not tested.
    EXPECT_EQ(level1->findNodeWithTarget(a), nullptr);
}

TEST_F(ObserverNodeTest, DeletingTheRootDeletesEveryNodeOnce)
{
    TestBus* a = bus();
    auto* root = new RootObserverNode(a);
    auto* level1 = new ObserverNode(a);
    auto* level2 = new ObserverNode(a);
    auto* level3 = new PropertyObserverNode(a, "volume");
    level2->addChild(level3);
    level1->addChild(level2);
    root->addChild(level1);
    int destroyed = 0;
    for (QObject* node :
        { static_cast<QObject*>(level1), static_cast<QObject*>(level2), static_cast<QObject*>(level3) })
        QObject::connect(node, &QObject::destroyed, [&] { ++destroyed; });
    // Only the root is deleted by hand. Three signals for three nodes show that ownership reaches
    // down every level and that no node is left over.
    delete root;
    EXPECT_EQ(destroyed, 3);
    // The application filter went with the root.
    a->setPropertyValue("volume", -2.0f);
}

namespace {

// A root that counts the events handed to it and notes its turn in a shared list.
class CountingRoot : public RootObserverNode
{
public:
    // Without a list the root only counts.
    CountingRoot(ManagedObject* target, QList<CountingRoot*>* turns = nullptr)
        : RootObserverNode(target)
        , mTurns(turns)
    {
    }

    // The notes are taken before the base class passes the event on. A listener reached from there
    // can delete trees, so no member is touched after that call.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++handed;
        if (mTurns)
            mTurns->append(this);
        return RootObserverNode::eventFilter(watched, event);
    }

    int handed = 0;

private:
    // Not owned. The trees of a test share it, and its order shows who was handed the event first.
    QList<CountingRoot*>* mTurns;
};

} // namespace

// One tree is made per selected object: were every event of the application handed to every tree,
// selecting thousands of events would cost the square of their number.
TEST_F(ObserverNodeTest, ATreeIsHandedOnlyTheChangeEventsOfTheObjectsItWatches)
{
    TestBus* watched = bus();
    TestBus* other = bus();
    std::vector<std::unique_ptr<CountingRoot>> roots;
    for (int i = 0; i < 50; ++i) {
        roots.push_back(std::make_unique<CountingRoot>(watched));
        roots.back()->addChild(new PropertyObserverNode(watched, "volume"));
    }
    // Two events that concern no tree: an unrelated one sent to an unwatched object, and a
    // property change of a bus that no node watches. Neither may reach a single filter.
    QObject bystander;
    QEvent unrelated(QEvent::User);
    QCoreApplication::sendEvent(&bystander, &unrelated);
    other->setPropertyValue("volume", -3.0f);
    for (const auto& root : roots)
        EXPECT_EQ(root->handed, 0);

    QSignalSpy heard(roots.front()->findPropertyNode(watched, "volume"), &ObserverNode::targetChanged);
    watched->setPropertyValue("volume", -6.0f);
    EXPECT_EQ(heard.count(), 1);
    // One change means one event for each of the fifty trees.
    for (const auto& root : roots)
        EXPECT_EQ(root->handed, 1);
}

TEST_F(ObserverNodeTest, TheLatestTreeHearsAChangeFirstAndATreeDeletedMeanwhileNotAtAll)
{
    TestBus* a = bus();
    QList<CountingRoot*> turns;
    // Raw pointers, because the test deletes these two trees itself: the first from within a
    // listener, the second further down.
    auto* first = new CountingRoot(a, &turns);
    auto* second = new CountingRoot(a, &turns);
    auto third = std::make_unique<CountingRoot>(a, &turns);
    // The first tree starts watching last: the order is the trees' order of making.
    third->addChild(new PropertyObserverNode(a, "volume"));
    second->addChild(new PropertyObserverNode(a, "volume"));
    auto* firstNode = new PropertyObserverNode(a, "volume");
    first->addChild(firstNode);
    QPointer<CountingRoot> firstGone(first);
    // The second tree's turn comes before the first's, so the first is gone when its own turn
    // would come. It must be skipped and leave no entry in the list.
    QObject::connect(
        second->findPropertyNode(a, "volume"), &ObserverNode::targetChanged, [&] { delete first; });
    a->setPropertyValue("volume", -1.0f);
    EXPECT_EQ(turns, (QList<CountingRoot*> { third.get(), second }));
    EXPECT_TRUE(firstGone.isNull());

    // A deleted tree no longer hears; the others still do.
    delete second;
    turns.clear();
    a->setPropertyValue("volume", -2.0f);
    EXPECT_EQ(turns, (QList<CountingRoot*> { third.get() }));
}
