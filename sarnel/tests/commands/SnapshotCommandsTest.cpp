/*
 * Drives the snapshot menus as a user would: it builds a command's submenu, triggers an entry by
 * its text and checks the model and the undo stack. One command places a snapshot instrument on a
 * track, either for an existing snapshot or for one named in a modal dialog; the other sets the
 * behaviour of snapshots and of whole groups. The fixture supplies the mixer's snapshot list and a
 * host event with a timeline. Dialogs are answered by a ModalWatcher that has to exist before the
 * entry is triggered.
 */
#include "CommandsTestSupport.h"

#include "Commands/SnapshotCommands.h"
#include "MenuEntries.h"
#include "ModalWatcher.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotModule.h"

#include <QLineEdit>
#include <QTest>

class SnapshotCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so it must be
        // asked for here before the mixer is used.
        if (HasFatalFailure())
            return;
        list = qobject_cast<SnapshotList*>(mixer()->relationshipDestinations("snapshotList").value(0));
        ASSERT_NE(list, nullptr);
        event = newEvent(QStringLiteral("Host"));
    }

    SnapshotGroup* newGroup(const QString& name, Folder* into)
    {
        return qobject_cast<SnapshotGroup*>(newFolder(name, into, "SnapshotGroup"));
    }
    void moveInto(Snapshot* snapshot, Folder* folder)
    {
        edit([&] { folder->addItem(snapshot); });
    }
    static QStringList texts(QMenu* menu) { return menuEntryTexts(menu); }
    static QAction* entry(QMenu* menu, const QString& text) { return menuEntry(menu, text); }
    // Goes through the track's modules and keeps the snapshot instruments, so other kinds of
    // instrument on the track do not disturb the counts.
    QList<SnapshotModule*> instrumentsOn(GroupTrack* track) const
    {
        QList<SnapshotModule*> found;
        for (Module* module : track->modules()) {
            if (auto* instrument = qobject_cast<SnapshotModule*>(module))
                found << instrument;
        }
        return found;
    }

    // Handed to createAction() as the parent. As a member of the fixture it outlives the commands,
    // which are local to the test bodies.
    QWidget parent;
    SnapshotList* list = nullptr;
    Event* event = nullptr;
};

TEST_F(SnapshotCommandsTest, TheSubmenuListsTopSnapshotsAGroupSubmenuAndTheTwoNewEntries)
{
    Snapshot* first = newSnapshot(QStringLiteral("Pause"));
    Snapshot* second = newSnapshot(QStringLiteral("Underwater"));
    SnapshotGroup* group = newGroup(QStringLiteral("Combat"), list);
    Snapshot* inner = newSnapshot(QStringLiteral("Intense"));
    moveInto(inner, group);
    // Groups inside the group are not shown.
    SnapshotGroup* deeper = newGroup(QStringLiteral("Deeper"), group);
    moveInto(newSnapshot(QStringLiteral("Deep")), deeper);

    AddSnapshotModuleCommand command(event->groupTracks().first(), event->timeline(), 2.0);
    EXPECT_EQ(command.text(), "Add Snapshot");
    ASSERT_TRUE(command.canExecute());
    QMenu* menu = command.createAction(&parent)->menu();
    EXPECT_EQ(menu->title(), "Add Snapshot");
    // Snapshots come before groups, and "-" stands for the separator ahead of the two entries that
    // make a new snapshot.
    EXPECT_EQ(texts(menu),
        QStringList({ "Pause", "Underwater", "Combat", "-", "New Overriding Snapshot...", "New Blending Snapshot..." }));
    QAction* groupEntry = entry(menu, "Combat");
    ASSERT_NE(groupEntry->menu(), nullptr);
    // Deeper is a group inside Combat and is left out, along with the snapshot in it.
    EXPECT_EQ(texts(groupEntry->menu()), QStringList({ "Intense" }));

    // Entries follow renames while the menu is open.
    edit([&] { second->setName(QStringLiteral("Submerged")); });
    // The menu is the one built before the rename, so the entry itself must have taken the new
    // name.
    EXPECT_EQ(menu->actions().at(1)->text(), "Submerged");

    const int steps = undoStack()->count();
    entry(menu, "Pause")->trigger();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Snapshot");
    const QList<SnapshotModule*> placed = instrumentsOn(event->groupTracks().first());
    ASSERT_EQ(placed.size(), 1);
    EXPECT_EQ(placed.first()->relationshipDestinations("event").value(0), first);
    // The position given to the command, 2.0 on the timeline, becomes the instrument's start.
    EXPECT_DOUBLE_EQ(placed.first()->start(), 2.0);
    EXPECT_EQ(placed.first()->relationshipDestinations("parameter").value(0), event->timeline());
}

TEST_F(SnapshotCommandsTest, ANewSnapshotIsProposedUniquelyAndUndoneWithItsInstrumentInOneStep)
{
    SnapshotGroup* group = newGroup(QStringLiteral("Combat"), list);
    // The name is taken by a snapshot inside a group, not by one directly in the list. The
    // proposal "New Snapshot (2)" thus shows that groups are searched too.
    moveInto(newSnapshot(QStringLiteral("New Snapshot")), group);
    AddSnapshotModuleCommand command(event->masterTrack(), event->timeline(), 0.5);
    ASSERT_TRUE(command.canExecute());
    const int snapshots = list->items().size();
    const int steps = undoStack()->count();

    QString proposed;
    QString title;
    {
        // The watcher is set up first because trigger() does not return until the modal dialog has
        // been closed. Without it the test would hang on the open dialog.
        ModalWatcher watcher([&](QWidget* modal) {
            title = modal->windowTitle();
            proposed = modal->findChild<QLineEdit*>()->text();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        entry(command.createAction(&parent)->menu(), "New Blending Snapshot...")->trigger();
        EXPECT_EQ(watcher.seen(), 1);
    }
    EXPECT_EQ(title, "Create New Snapshot");
    EXPECT_EQ(proposed, "New Snapshot (2)");
    // Escape closes the dialog, and a cancelled name must leave no step behind.
    EXPECT_EQ(undoStack()->count(), steps);

    {
        // Return is pressed in the line edit without typing, so the proposed name is accepted as
        // it stands.
        ModalWatcher watcher([&](QWidget* modal) { QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Return); });
        entry(command.createAction(&parent)->menu(), "New Blending Snapshot...")->trigger();
    }
    ASSERT_EQ(list->items().size(), snapshots + 1);
    // The new snapshot is expected at the end of the list.
    auto* made = qobject_cast<Snapshot*>(list->items().last());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "New Snapshot (2)");
    EXPECT_EQ(made->behavior(), Snapshot::Blend);
    ASSERT_EQ(instrumentsOn(event->masterTrack()).size(), 1);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add New Snapshot");
    // The snapshot and its instrument were made in one step, so one undo has to remove both. Were
    // they separate steps, one of the two checks below would fail.
    undoStack()->undo();
    EXPECT_EQ(list->items().size(), snapshots);
    EXPECT_TRUE(instrumentsOn(event->masterTrack()).isEmpty());
}

TEST_F(SnapshotCommandsTest, OnlyGroupTracksOfEventsWithAParameterOfferIt)
{
    Event* other = newEvent(QStringLiteral("Other"));
    ReturnTrack* returnTrack = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(other, QStringLiteral("ReturnTrack"));
        held.append(made);
        returnTrack = qobject_cast<ReturnTrack*>(made.data());
        ASSERT_NE(returnTrack, nullptr);
        other->insertReturnTrack(0, returnTrack);
    });
    // Each line spoils one condition and keeps the other valid: a track of the wrong kind, then no
    // parameter, then no track.
    EXPECT_FALSE(AddSnapshotModuleCommand(returnTrack, other->timeline(), 0).canExecute());
    EXPECT_FALSE(AddSnapshotModuleCommand(other->groupTracks().first(), nullptr, 0).canExecute());
    EXPECT_FALSE(AddSnapshotModuleCommand(nullptr, other->timeline(), 0).canExecute());
}

TEST_F(SnapshotCommandsTest, MixedBehavioursCheckNeitherAndOneChoiceSetsAllInOneStep)
{
    Snapshot* override = newSnapshot(QStringLiteral("A"));
    Snapshot* blend = newSnapshot(QStringLiteral("B"));
    // Both behaviours are set explicitly, so the test does not lean on what a new snapshot starts
    // with.
    edit([&] {
        override->setBehavior(Snapshot::Override);
        blend->setBehavior(Snapshot::Blend);
    });
    SetSnapshotBehaviorCommand command(QList<ManagedObject*>({ override, blend }));
    EXPECT_EQ(command.text(), "Set Behavior");
    ASSERT_TRUE(command.canExecute());
    QMenu* menu = command.createAction(&parent)->menu();
    EXPECT_EQ(texts(menu), QStringList({ "Override", "Blend" }));
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
    const int steps = undoStack()->count();
    entry(menu, "Blend")->trigger();
    EXPECT_EQ(override->behavior(), Snapshot::Blend);
    EXPECT_EQ(blend->behavior(), Snapshot::Blend);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Set Behavior");
    // A new menu is built for this check, so the tick is derived from the snapshots as they are
    // now, when both blend.
    EXPECT_TRUE(entry(command.createAction(&parent)->menu(), "Blend")->isChecked());
    undoStack()->undo();
    EXPECT_EQ(override->behavior(), Snapshot::Override);
}

TEST_F(SnapshotCommandsTest, AGroupSetsEverySnapshotInItAndItsSubGroups)
{
    SnapshotGroup* group = newGroup(QStringLiteral("Outer"), list);
    SnapshotGroup* sub = newGroup(QStringLiteral("Inner"), group);
    Snapshot* a = newSnapshot(QStringLiteral("A"));
    Snapshot* b = newSnapshot(QStringLiteral("B"));
    moveInto(a, group);
    moveInto(b, sub);
    SetSnapshotBehaviorCommand command(QList<ManagedObject*>({ group }));
    // Targets are the group's own snapshots followed by those of its subgroups. Inner was put in
    // Outer before A was, and still A comes first.
    EXPECT_EQ(command.targets(), QList<Snapshot*>({ a, b }));
    entry(command.createAction(&parent)->menu(), "Blend")->trigger();
    EXPECT_EQ(a->behavior(), Snapshot::Blend);
    EXPECT_EQ(b->behavior(), Snapshot::Blend);
    // An event, which is a folder of events, holds no snapshots; an empty group none either.
    EXPECT_FALSE(SetSnapshotBehaviorCommand(QList<ManagedObject*>({ event })).canExecute());
    EXPECT_FALSE(SetSnapshotBehaviorCommand(QList<ManagedObject*>({ newGroup(QStringLiteral("Empty"), list) })).canExecute());
}
