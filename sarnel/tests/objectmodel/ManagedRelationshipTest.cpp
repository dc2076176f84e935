/*
 * Edits relationships from one end and checks that the inverse list at the other end follows, and
 * that undo brings back the earlier lists with their order. Tests read the raw lists through
 * stored(), which also shows destinations that lie outside the graph. Some edits go through the
 * objects' add, remove and move methods; others take a command from the relationship, or build
 * one, and run it by hand. Edits inside an UndoMacroScope become one step on stack() when the
 * scope's block ends, so undo() and count() come after that block.
 */
#include "ObjectModelTestSupport.h"

#include "ManagedRelationshipChangeEvent.h"
#include "ManagedRelationshipCommand.h"
#include "ManagedRelationshipCommandGroup.h"
#include "TestObjects.h"
#include "UndoMacroScope.h"

#include <iterator>
#include <memory>

// The moved item starts between two others, at index 1 of c's list. Undo therefore has to put it
// back at that index: appending it would give first, last, b and fail the comparison.
TEST_F(ObjectModelTest, AddingToAManyWhoseInverseIsSetMovesTheObjectInOneStep)
{
    ManagedObjectPtr a = createFolder();
    ManagedObjectPtr c = createFolder();
    ManagedObjectPtr first = createItem(c.data());
    ManagedObjectPtr b = createItem(c.data());
    ManagedObjectPtr last = createItem(c.data());
    {
        // The add touches three lists: b leaves c.items, joins a.items, and b.folder changes from
        // c to a. The scope closes before the count is read, and all three changes must sit in the
        // single step.
        UndoMacroScope scope(QStringLiteral("Move item"));
        a->addRelationshipDestination("items", b.data());
    }
    EXPECT_EQ(stored(c.data(), "items"), QList<ManagedObject*>({ first.data(), last.data() }));
    EXPECT_EQ(stored(a.data(), "items"), QList<ManagedObject*>({ b.data() }));
    EXPECT_EQ(stored(b.data(), "folder"), QList<ManagedObject*>({ a.data() }));
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    EXPECT_EQ(stored(c.data(), "items"), QList<ManagedObject*>({ first.data(), b.data(), last.data() }));
    EXPECT_TRUE(stored(a.data(), "items").isEmpty());
    EXPECT_EQ(stored(b.data(), "folder"), QList<ManagedObject*>({ c.data() }));
}

// A to-one end holds one destination, so setting it must also take the object out of the list at
// its former destination. The new link goes at the end of a's items, after the one already there.
TEST_F(ObjectModelTest, SettingAToOneReplacesBothOldLinks)
{
    ManagedObjectPtr a = createFolder();
    ManagedObjectPtr c = createFolder();
    ManagedObjectPtr item = createItem(c.data());
    ManagedObjectPtr other = createItem(a.data());
    // item.folder := a; other stays in a (a to-many), item leaves c.
    item->addRelationshipDestination("folder", a.data());
    EXPECT_EQ(stored(item.data(), "folder"), QList<ManagedObject*>({ a.data() }));
    EXPECT_EQ(stored(a.data(), "items"), QList<ManagedObject*>({ other.data(), item.data() }));
    EXPECT_TRUE(stored(c.data(), "items").isEmpty());

    // Two to-ones: partners swap cleanly.
    ManagedObjectPtr p1 = create("Pair");
    ManagedObjectPtr p2 = create("Pair");
    ManagedObjectPtr p3 = create("Pair");
    // The partner relationship is its own inverse: linking p1 to p2 fills p2's list too. When p3
    // then takes p2, p2 drops p1, and p1's list must become empty, or p1 would still point at an
    // object that no longer points back.
    p1->addRelationshipDestination("partner", p2.data());
    EXPECT_EQ(stored(p2.data(), "partner"), QList<ManagedObject*>({ p1.data() }));
    p3->addRelationshipDestination("partner", p2.data());
    EXPECT_TRUE(stored(p1.data(), "partner").isEmpty());
    EXPECT_EQ(stored(p2.data(), "partner"), QList<ManagedObject*>({ p3.data() }));
    // p2 and p3 still link each other here, so one of them is nullified before the local pointers
    // go.
    ManagedObject::nullify(p3.data());
}

TEST_F(ObjectModelTest, AddingNullToAToOneUnlinks)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    // For a to-one, adding null means removing the present destination, and the folder's items
    // list loses the item as well.
    item->addRelationshipDestination("folder", nullptr);
    EXPECT_TRUE(stored(item.data(), "folder").isEmpty());
    EXPECT_TRUE(stored(folder.data(), "items").isEmpty());
    // Nothing left to remove: no command at all.
    EXPECT_EQ(item->relationship("folder")->addDestinationCommand(nullptr), nullptr);
}

TEST_F(ObjectModelTest, InsertingAnExistingDestination)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr tag = create("Tag");
    folder->addRelationshipDestination("tags", tag.data());
    // Unordered: nothing to do.
    EXPECT_EQ(folder->relationship("tags")->insertDestinationCommand(0, tag.data()), nullptr);
    EXPECT_EQ(folder->relationship("tags")->addDestinationCommand(tag.data()), nullptr);
    // Ordered: a move.
    ManagedObjectPtr a = createItem(folder.data());
    ManagedObjectPtr b = createItem(folder.data());
    // The relationship hands back a command that has not run yet, owned by the caller. Nothing
    // changes until redo(), which here turns a, b into b, a.
    std::unique_ptr<EditCommand> move(folder->relationship("items")->insertDestinationCommand(0, b.data()));
    ASSERT_NE(move, nullptr);
    move->redo();
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ b.data(), a.data() }));
    move->undo();
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ a.data(), b.data() }));
    // A null command means there is nothing to do: index 1 to index 1 is no move, and the tag was
    // never among the items.
    EXPECT_EQ(folder->relationship("items")->moveDestinationCommand(1, 1), nullptr);
    EXPECT_EQ(folder->relationship("items")->removeDestinationCommand(tag.data()), nullptr);
}

// The link is stored at a different place in each of its two lists, and undo has to restore both
// positions, not just membership.
TEST_F(ObjectModelTest, RemoveAndUndoRestoresBothPositions)
{
    ManagedObjectPtr folder = createFolder();
    QList<ManagedObjectPtr> tags;
    for (int i = 0; i < 3; ++i) {
        tags.append(create("Tag"));
        workspace->addRelationshipDestination("tags", tags.last().data());
    }
    ManagedObjectPtr other = createFolder();
    tags.at(1)->addRelationshipDestination("folders", other.data());
    for (const ManagedObjectPtr& tag : tags)
        folder->addRelationshipDestination("tags", tag.data());
    // The tag's folders are now other, folder and this new one, so folder sits in the middle, at
    // index 1. The pointer returned by createFolder() is a temporary; the folder stays in the
    // tag's list after it, as the count of 2 further down shows.
    tags.at(1)->addRelationshipDestination("folders", createFolder().data());
    const QList<ManagedObject*> folderTags = stored(folder.data(), "tags");
    const QList<ManagedObject*> tagFolders = stored(tags.at(1).data(), "folders");
    // Checks the setup first: at the end of the list, a plain append on undo would pass unnoticed.
    ASSERT_EQ(tagFolders.indexOf(folder.data()), 1);
    {
        UndoMacroScope scope(QStringLiteral("Remove"));
        folder->removeRelationshipDestination("tags", tags.at(1).data());
    }
    EXPECT_EQ(stored(tags.at(1).data(), "folders").size(), 2);
    stack()->undo();
    EXPECT_EQ(stored(folder.data(), "tags"), folderTags);
    EXPECT_EQ(stored(tags.at(1).data(), "folders"), tagFolders);
}

// Taking the last destination first lets undo, running backwards, put indexes 0, 1 and 2 back in
// turn, each into a list that is already long enough.
TEST_F(ObjectModelTest, RemoveAllTakesTheLastFirstAndUndoRestoresOrder)
{
    ManagedObjectPtr folder = createFolder();
    for (int i = 0; i < 3; ++i)
        createItem(folder.data());
    const QList<ManagedObject*> before = stored(folder.data(), "items");
    // This command is built to look at its structure and never run; the clearing itself happens
    // further down through the object's own method.
    std::unique_ptr<EditCommand> removeAll(folder->relationship("items")->removeAllDestinationsCommand());
    // The casts are unchecked and rely on the nesting: an outer group with one inner group per
    // destination, whose first command is a relationship command that names the destination.
    const auto* group = static_cast<const EditCommandGroup*>(removeAll.get());
    ASSERT_EQ(group->commandCount(), 3);
    // The first group removes the last destination.
    const auto* firstRemoval = static_cast<const EditCommandGroup*>(group->commands().first());
    EXPECT_EQ(static_cast<const ManagedRelationshipCommand*>(firstRemoval->commands().first())->destination(),
        before.last());
    {
        UndoMacroScope scope(QStringLiteral("Clear"));
        folder->removeRelationshipDestinations("items");
    }
    EXPECT_TRUE(stored(folder.data(), "items").isEmpty());
    stack()->undo();
    EXPECT_EQ(stored(folder.data(), "items"), before);
    ManagedObjectPtr empty = createFolder();
    EXPECT_EQ(empty->relationship("items")->removeAllDestinationsCommand(), nullptr);
    empty->removeRelationshipDestinations("items"); // nothing to push
    EXPECT_EQ(stack()->count(), 1);
}

TEST_F(ObjectModelTest, EventsArriveAfterBothSidesChangedAndCarryMoveIndex)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr a = createItem(folder.data());
    ManagedObjectPtr b = createItem(folder.data());
    auto* itemA = static_cast<Item*>(a.data());
    auto* itemB = static_cast<Item*>(b.data());
    // Creating and linking the items may already have written to the logs, so they are emptied to
    // leave just the entries of the edit under test.
    itemA->log.clear();
    itemB->log.clear();
    // An item linking to another: both ends hear about it, each with the other as destination.
    a->addRelationshipDestination("links", b.data());
    // The same link has a name at either end: a logs it as links with b's id, b logs it as
    // linkedBy with a's id.
    EXPECT_EQ(itemA->log, QStringList({ QStringLiteral("added:links:") + b->id().toString() }));
    EXPECT_EQ(itemB->log, QStringList({ QStringLiteral("added:linkedBy:") + a->id().toString() }));
    ManagedObjectPtr c = createItem(folder.data());
    a->addRelationshipDestination("links", c.data());
    itemA->log.clear();
    a->moveRelationshipDestination("links", 1, 0);
    // The number after @ is the index the destination came from: c goes from 1 to 0, and the entry
    // ends in @1.
    EXPECT_EQ(itemA->log, QStringList({ QStringLiteral("moved:links:%1@1").arg(c->id().toString()) }));
    EXPECT_EQ(stored(a.data(), "links"), QList<ManagedObject*>({ c.data(), b.data() }));
}

// relationshipDestinations() leaves out destinations that are outside the graph when the owner is
// inside it, whereas stored() shows them.
TEST_F(ObjectModelTest, OwnerInGraphHidesDestinationsOutsideIt)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr pair = create("Pair"); // not in the graph without a partner
    ManagedObjectPtr item = createItem(folder.data());
    ASSERT_TRUE(folder->isInGraph());
    ASSERT_TRUE(item->isInGraph());
    ManagedObjectPtr loose = create("Item");
    loose->property("label")->applyValue(QStringLiteral("loose"));
    // Put a destination outside the graph directly into the stored list.
    folder->relationship("items")->insertBothSides(nullptr, 1, loose.data(), -1);
    // The list now stores item and loose. Writing the link directly did not bring loose into the
    // graph, so one of the two is visible.
    EXPECT_EQ(folder->relationshipDestinations("items"), QList<ManagedObject*>({ item.data() }));
    EXPECT_EQ(stored(folder.data(), "items").size(), 2);
    // The direct insert is taken back by its direct counterpart, which again updates both ends
    // without a command.
    folder->relationship("items")->removeBothSides(nullptr, loose.data());
    EXPECT_FALSE(pair->isInGraph());
}

TEST_F(ObjectModelTest, PreCachedRelationshipShowsAndAnnouncesEverything)
{
    ManagedObjectPtr profile = create("Profile"); // requires a pair: not in the graph
    auto* recorder = static_cast<Profile*>(profile.data());
    recorder->log.clear();
    workspace->addRelationshipDestination("profile", profile.data());
    ASSERT_TRUE(workspace->isInGraph());
    // The profile must be outside the graph here, or the next check would pass for any
    // relationship. Unlike the folder's items, this relationship lists such a destination, and the
    // profile is also told about the link.
    ASSERT_FALSE(profile->isInGraph());
    EXPECT_EQ(workspace->relationshipDestinations("profile"), QList<ManagedObject*>({ profile.data() }));
    EXPECT_EQ(
        recorder->log, QStringList({ QStringLiteral("added:workspace:") + workspace->id().toString() }));
}

TEST_F(ObjectModelTest, AddWithoutUndoBypassesTheMacro)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = create("Item");
    {
        // The scope is open while both links are made, yet no command reaches it, and a macro that
        // recorded nothing leaves no step on the stack. The second add finds the item already
        // there and does not list it twice.
        UndoMacroScope scope(QStringLiteral("Load"));
        folder->relationship("items")->addDestinationWithoutUndo(item.data());
        folder->relationship("items")->addDestinationWithoutUndo(item.data()); // already there
    }
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(stored(folder.data(), "items"), QList<ManagedObject*>({ item.data() }));
    EXPECT_EQ(stored(item.data(), "folder"), QList<ManagedObject*>({ folder.data() }));
}

// Many edits of one long list in one change batch (one command group): the items that leave the
// graph see the list as it was before the batch, and undo and redo give back the lists from before
// and after the edits, in order. The expected lists are the same edits applied to a plain list.
TEST_F(ObjectModelTest, ManyEditsOfALongListInOneBatchUndoAndRedoInOrder)
{
    ManagedObjectPtr folder = createFolder();
    QList<ManagedObjectPtr> held;
    for (int i = 0; i < 60; ++i)
        held.append(createItem(folder.data()));
    // These three are created but not linked to anything, so they are outside the graph until redo
    // inserts them.
    const ManagedObjectPtr added[] = { create("Item"), create("Item"), create("Item") };
    ManagedRelationship* items = folder->relationship("items");
    const QList<ManagedObject*> before = stored(folder.data(), "items");
    ASSERT_EQ(before.size(), 60);

    QList<ManagedObject*> after = before;
    auto group = std::make_unique<ManagedRelationshipCommandGroup>();
    QList<ManagedObject*> removed;
    // Each of the three helpers queues a command in the group and makes the same edit to the plain
    // list. The commands do not run until group->redo(), so an index refers to the list as the
    // earlier commands will have left it, which is just what the plain list holds at that moment.
    auto remove = [&](ManagedObject* item) {
        // Passing the group adds the command to it, so the new pointer is not kept here.
        new ManagedRelationshipRemoveCommand(items, item, group.get());
        after.removeOne(item);
        removed.append(item);
    };
    auto insert = [&](int index, ManagedObject* item) {
        new ManagedRelationshipInsertCommand(items, index, item, group.get());
        after.insert(index, item);
    };
    auto move = [&](int to, ManagedObject* item) {
        new ManagedRelationshipMoveCommand(items, to, item, group.get());
        // The target is the index the item has after the move, as in QList::move().
        after.move(after.indexOf(item), to);
    };
    remove(before.at(3));
    insert(0, added[0].data());
    remove(before.at(10));
    remove(before.at(11));
    insert(12, added[1].data());
    // By now before.at(30) stands at 29: three removals and two insertions came ahead of it. The
    // move takes it from 29 to 5.
    move(5, before.at(30));
    remove(before.at(0));
    // Moves an item that was itself inserted earlier in the batch, so the move depends on an edit
    // that has not been applied yet when it is queued.
    move(20, added[0].data());
    // The size is 58 at this point, so the item goes at the very end, behind before.at(59), which
    // the next edit removes.
    insert(after.size(), added[2].data());
    remove(before.at(59));
    move(0, before.at(45));

    // What the folder's list looks like to each item while it leaves the graph.
    QVector<QList<ManagedObject*>> seen;
    auto watch = [&](ManagedObject* item) {
        static_cast<RecordingObject*>(item)->whileLeaving
            = [&](RecordingObject*) { seen.append(stored(folder.data(), "items")); };
    };
    for (ManagedObject* item : qAsConst(removed))
        watch(item);
    for (const ManagedObjectPtr& item : added)
        watch(item.data());

    // The second round shows that undo leaves the group in a state from which redo gives the same
    // result again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        seen.clear();
        group->redo();
        EXPECT_EQ(stored(folder.data(), "items"), after);
        // Five items are removed, so there must be five entries, each equal to the untouched list.
        // An item leaving after the first edits were applied would have recorded a shorter or
        // reordered one.
        EXPECT_EQ(seen, QVector<QList<ManagedObject*>>(removed.size(), before));
        for (ManagedObject* item : qAsConst(removed)) {
            EXPECT_FALSE(item->isInGraph());
            EXPECT_TRUE(stored(item, "folder").isEmpty());
        }
        for (const ManagedObjectPtr& item : added) {
            EXPECT_TRUE(item->isInGraph());
            EXPECT_EQ(stored(item.data(), "folder"), QList<ManagedObject*>({ folder.data() }));
        }

        seen.clear();
        group->undo();
        EXPECT_EQ(stored(folder.data(), "items"), before);
        // On undo the roles swap: the three added items leave the graph, and they see the list
        // with all edits in place. The cast is there because std::size() is unsigned.
        EXPECT_EQ(seen, QVector<QList<ManagedObject*>>(int(std::size(added)), after));
        for (ManagedObject* item : qAsConst(removed)) {
            EXPECT_TRUE(item->isInGraph());
            EXPECT_EQ(stored(item, "folder"), QList<ManagedObject*>({ folder.data() }));
        }
        for (const ManagedObjectPtr& item : added)
            EXPECT_FALSE(item->isInGraph());
    }
    // The callbacks hold references to seen and folder, which end with this test. They are cleared
    // so that an item leaving the graph later does not call into dead locals.
    for (ManagedObject* item : qAsConst(removed))
        static_cast<RecordingObject*>(item)->whileLeaving = nullptr;
    for (const ManagedObjectPtr& item : added)
        static_cast<RecordingObject*>(item.data())->whileLeaving = nullptr;
}
