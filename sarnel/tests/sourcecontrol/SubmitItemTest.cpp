// Submit items: how a change of one item's submit state or conflict method reaches the items
// linked to it, and what read-only, members and revert dependents do.
#include "SourceControl/SubmitItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Owns the items a test makes, none of which gets a QObject parent. Tests declare it first, so
// signal spies declared later are destroyed before the items they watch.
struct Items
{
    std::vector<std::unique_ptr<SubmitItem>> owned;
    // The name serves as the first text and also as the key. The returned pointer stays good while
    // more items are made, because a growing vector moves the owning pointers and not the items.
    SubmitItem* make(const char* name)
    {
        owned.push_back(std::make_unique<SubmitItem>(QLatin1String(name), QIcon(), QLatin1String(name), SourceControlFileStat()));
        return owned.back().get();
    }
};

// The other tests build on this starting state without setting it: they expect untouched items to
// be in the changes, and a leader to hold itself back without being told to follow.
TEST(SubmitItemTest, NewItemsAreInTheChangesUnresolvedShownAndAutoHolding)
{
    Items items;
    SubmitItem* a = items.make("a");
    EXPECT_EQ(a->submitState(), SubmitItem::InChanges);
    EXPECT_EQ(a->conflictResolutionMethod(), SubmitItem::Unresolved);
    EXPECT_TRUE(a->isShown());
    EXPECT_TRUE(a->followsOthers());
    EXPECT_FALSE(a->isFixed());
}

TEST(SubmitItemTest, DependenciesFollowEveryStateButRevertAndListTheirLeaderAsRevertDependent)
{
    Items items;
    SubmitItem* leader = items.make("leader");
    SubmitItem* follower = items.make("follower");
    // One call sets up both directions: states flow from leader to follower, while the follower
    // lists the leader among the items to revert with it.
    leader->addDependent(follower);
    EXPECT_TRUE(follower->revertDependents().contains(leader));
    QSignalSpy changed(follower, &SubmitItem::submitStateChanged);
    leader->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(follower->submitState(), SubmitItem::OnHold);
    leader->setSubmitState(SubmitItem::InChanges, false);
    EXPECT_EQ(follower->submitState(), SubmitItem::InChanges);
    // One signal for each real change: into OnHold, then back to InChanges.
    EXPECT_EQ(changed.count(), 2);
    leader->setSubmitState(SubmitItem::Reverted, false);
    EXPECT_EQ(follower->submitState(), SubmitItem::InChanges);
    // A reverted item is no longer listed for reverting.
    EXPECT_TRUE(follower->revertDependents().isEmpty());
    // The follower alone moves without its leader.
    follower->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(leader->submitState(), SubmitItem::Reverted);
}

TEST(SubmitItemTest, MutualDependenciesMoveTogetherOnce)
{
    Items items;
    SubmitItem* from = items.make("from");
    SubmitItem* to = items.make("to");
    from->addDependent(to);
    // The two links form a loop, so a change has to stop after reaching the other side. A state
    // handed back and forth would show up as extra signals, or never end.
    to->addDependent(from);
    QSignalSpy fromChanged(from, &SubmitItem::submitStateChanged);
    QSignalSpy toChanged(to, &SubmitItem::submitStateChanged);
    to->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(from->submitState(), SubmitItem::OnHold);
    EXPECT_EQ(fromChanged.count(), 1);
    EXPECT_EQ(toChanged.count(), 1);
}

TEST(SubmitItemTest, SubmitDependenciesFollowOnlyIntoTheChanges)
{
    Items items;
    SubmitItem* snapshot = items.make("snapshot");
    SubmitItem* list = items.make("list");
    snapshot->addCoSubmitted(list);
    EXPECT_TRUE(list->revertDependents().contains(snapshot));
    // The list is held back by hand because the snapshot's hold does not reach it. Both items are
    // then out of the changes, so the snapshot's return is a real change and the list can be seen
    // to come along.
    list->setSubmitState(SubmitItem::OnHold, false);
    snapshot->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(list->submitState(), SubmitItem::OnHold);
    snapshot->setSubmitState(SubmitItem::InChanges, false);
    EXPECT_EQ(list->submitState(), SubmitItem::InChanges);
}

TEST(SubmitItemTest, MembersAreHeldBackWithCascadeAndAnAutoHoldingLeaderFollowsThem)
{
    Items items;
    SubmitItem* folder = items.make("folder");
    SubmitItem* first = items.make("first");
    SubmitItem* second = items.make("second");
    folder->addFollowed(first);
    folder->addFollowed(second);
    // Without cascade the members stay.
    folder->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(first->submitState(), SubmitItem::InChanges);
    // The folder has to leave OnHold first, so that the next call is a change again and differs
    // from the earlier one only in its cascade argument.
    folder->setSubmitState(SubmitItem::InChanges, false);
    folder->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(first->submitState(), SubmitItem::OnHold);
    EXPECT_EQ(second->submitState(), SubmitItem::OnHold);

    // Holding back the last member still in the changes holds the leader back too.
    folder->setSubmitState(SubmitItem::InChanges, false);
    // Both members are put back explicitly, so this part starts from a known state whatever the
    // folder's own return did to them.
    first->setSubmitState(SubmitItem::InChanges, false);
    second->setSubmitState(SubmitItem::InChanges, false);
    // One of two members is held and the other is still in the changes, so the folder has to stay.
    // Only the second hold leaves it without a member to submit.
    first->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(folder->submitState(), SubmitItem::InChanges);
    second->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(folder->submitState(), SubmitItem::OnHold);

    // Without auto-hold it stays in the changes.
    folder->setSubmitState(SubmitItem::InChanges, false);
    folder->setFollowsOthers(false);
    // The member goes in and out again, so that a fresh hold happens while the folder's following
    // is switched off.
    second->setSubmitState(SubmitItem::InChanges, false);
    second->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(folder->submitState(), SubmitItem::InChanges);
}

TEST(SubmitItemTest, ReadOnlyItemsKeepTheirStateAndMethodsReachDependencies)
{
    Items items;
    SubmitItem* fixed = items.make("fixed");
    SubmitItem* leader = items.make("leader");
    leader->addDependent(fixed);
    // The flag is set after linking and blocks both ways in: the state passed on by the leader and
    // the state set directly on the item.
    fixed->setFixed(true);
    leader->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(fixed->submitState(), SubmitItem::InChanges);
    fixed->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(fixed->submitState(), SubmitItem::InChanges);

    QSignalSpy method(fixed, &SubmitItem::conflictResolutionMethodChanged);
    // The read-only flag covers the submit state only, so the method still arrives through the
    // dependency. Setting the same method a second time must not signal again, hence a count of 1
    // after two calls.
    leader->setConflictResolutionMethod(SubmitItem::AcceptTheirs);
    EXPECT_EQ(fixed->conflictResolutionMethod(), SubmitItem::AcceptTheirs);
    leader->setConflictResolutionMethod(SubmitItem::AcceptTheirs);
    EXPECT_EQ(method.count(), 1);
}

TEST(SubmitItemTest, StatesReachLinkedItemsOneStepWithoutPropagation)
{
    Items items;
    SubmitItem* leader = items.make("leader");
    SubmitItem* dependent = items.make("dependent");
    SubmitItem* coSubmitted = items.make("coSubmitted");
    SubmitItem* followedByDependent = items.make("followedByDependent");
    leader->addDependent(dependent);
    leader->addCoSubmitted(coSubmitted);
    // Makes a chain of two links, leader to dependent to followed item. The hold below is sent
    // with cascade, so the last item staying put shows that the dependent took the state without
    // handing it on.
    dependent->addFollowed(followedByDependent);

    // On hold: the dependent follows, the co-submitted item does not, and the dependent passes
    // nothing on.
    leader->setSubmitState(SubmitItem::OnHold, true);
    EXPECT_EQ(dependent->submitState(), SubmitItem::OnHold);
    EXPECT_EQ(coSubmitted->submitState(), SubmitItem::InChanges);
    EXPECT_EQ(followedByDependent->submitState(), SubmitItem::InChanges);

    // Into the changes: dependents and co-submitted items.
    coSubmitted->setSubmitState(SubmitItem::OnHold, false);
    leader->setSubmitState(SubmitItem::InChanges, false);
    EXPECT_EQ(dependent->submitState(), SubmitItem::InChanges);
    EXPECT_EQ(coSubmitted->submitState(), SubmitItem::InChanges);

    // State 3 changes the item alone; a reverted co-submitting item leaves the revert set.
    leader->setSubmitState(3, true);
    EXPECT_EQ(dependent->submitState(), SubmitItem::InChanges);
    // The leader is still listed in state 3; it takes Reverted to drop it from the set.
    EXPECT_TRUE(coSubmitted->revertDependents().contains(leader));
    leader->setSubmitState(SubmitItem::Reverted, false);
    EXPECT_EQ(dependent->submitState(), SubmitItem::InChanges);
    EXPECT_TRUE(coSubmitted->revertDependents().isEmpty());
}

TEST(SubmitItemTest, AnItemWithDependentsDoesNotGoOnHoldByItself)
{
    Items items;
    SubmitItem* folder = items.make("folder");
    SubmitItem* child = items.make("child");
    SubmitItem* dependent = items.make("dependent");
    folder->addFollowed(child);
    folder->addDependent(dependent);
    // The child is the folder's only member, so this hold would take an auto-holding folder along,
    // as in the members test. The dependent is what keeps the folder in the changes.
    child->setSubmitState(SubmitItem::OnHold, false);
    EXPECT_EQ(folder->submitState(), SubmitItem::InChanges);
}

TEST(SubmitItemTest, ItemsBelongToTheirParent)
{
    QObject owner;
    // The parent deletes the item when it leaves scope, so no unique_ptr holds it here. The third
    // argument is the one that comes back as the key.
    auto* item = new SubmitItem(QStringLiteral("a"), QIcon(), QStringLiteral("/p/a.xml"), SourceControlFileStat(), &owner);
    EXPECT_EQ(item->parent(), &owner);
    EXPECT_EQ(item->key(), QStringLiteral("/p/a.xml"));
}

} // namespace
