/*
 * Checks the commands that take mixer strips or single properties into a snapshot's scope and out
 * again. The fixture gives every test one snapshot and three groups under the master bus, none of
 * them in scope at first. Each command gets a selection and the snapshot; the tests then compare
 * the scoped strips, the snapshot's properties and the undo text. The toggles choose their
 * direction from the state of the whole selection.
 */
#include "CommandsTestSupport.h"

#include "Commands/SnapshotScopeCommands.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/SnapshotTrack.h"

class SnapshotScopeCommandsTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        snapshot = newSnapshot(QStringLiteral("Quiet"));
        for (const char* name : { "A", "B", "C" })
            groups << newBus<MixerGroup>("MixerGroup", QString::fromLatin1(name), mixer()->masterBus());
    }

    // Written out by index because the commands take a list of ManagedObject pointers, to which a
    // list of MixerGroup pointers does not convert by itself.
    QList<ManagedObject*> all() const { return { groups.at(0), groups.at(1), groups.at(2) }; }

    Snapshot* snapshot = nullptr;
    QList<MixerGroup*> groups;
};

TEST_F(SnapshotScopeCommandsTest, NoStripCommandRunsForAnEventBusOrAnotherObject)
{
    Event* event = newEvent(QStringLiteral("Line"));
    // In the first selection one strip would do, but the event's input beside it does not: a
    // single unfit object refuses the whole selection. The empty selection is refused as well.
    const QList<QList<ManagedObject*>> refused = { { groups.at(0), event->mixerInput() }, { event }, {} };
    for (const QList<ManagedObject*>& selection : refused) {
        EXPECT_FALSE(AddToSnapshotScopeCommand(selection, snapshot).canExecute());
        EXPECT_FALSE(RemoveFromSnapshotScopeCommand(selection, snapshot).canExecute());
        EXPECT_FALSE(ToggleScopeInSnapshotCommand(selection, snapshot).canExecute());
    }
    EXPECT_FALSE(AddToSnapshotScopeCommand({ groups.at(0) }, nullptr).canExecute());
    // The master bus is a strip like any other.
    AddToSnapshotScopeCommand master({ mixer()->masterBus() }, snapshot);
    ASSERT_TRUE(master.canExecute());
    master.execute();
    EXPECT_TRUE(snapshot->scopedStrips().contains(mixer()->masterBus()));
    RemoveFromSnapshotScopeCommand out({ mixer()->masterBus() }, snapshot);
    out.execute();
    EXPECT_FALSE(snapshot->scopedStrips().contains(mixer()->masterBus()));
}

TEST_F(SnapshotScopeCommandsTest, AddingOneStripIsOneStepThatUndoTakesBack)
{
    AddToSnapshotScopeCommand add({ groups.at(0) }, snapshot);
    EXPECT_EQ(add.text(), "Add to Scope");
    const int steps = undoStack()->count();
    add.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Strip to Snapshot");
    EXPECT_TRUE(snapshot->scopedStrips().contains(groups.at(0)));
    // Adding the strip also gives the snapshot properties, so the undo below is checked for both
    // the strip and these.
    EXPECT_FALSE(snapshot->snapshotProperties().isEmpty());
    undoStack()->undo();
    EXPECT_TRUE(snapshot->scopedStrips().isEmpty());
    EXPECT_TRUE(snapshot->snapshotProperties().isEmpty());
}

TEST_F(SnapshotScopeCommandsTest, TheToggleScopesAMixedSelectionInAndAFullOneOut)
{
    // One strip of the three is in scope, which makes the selection mixed. The toggle then shows
    // unticked and brings the rest in.
    edit([&] { snapshot->addStrip(groups.at(0), true); });
    SnapshotTrack* kept = snapshot->snapshotTracks().value(0);
    ToggleScopeInSnapshotCommand toggle(all(), snapshot);
    EXPECT_EQ(toggle.text(), "Scope In");
    QWidget parent;
    QAction* action = toggle.createAction(&parent);
    EXPECT_TRUE(action->isCheckable());
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_EQ(undoStack()->undoText(), "Scope In Strips");
    EXPECT_EQ(snapshot->scopedStrips().size(), 3);
    // The strip that was in scope already keeps its very track; taking it out and adding it anew
    // would make a different object.
    EXPECT_TRUE(snapshot->snapshotTracks().contains(kept));

    ToggleScopeInSnapshotCommand two({ groups.at(1), groups.at(2) }, snapshot);
    // Both strips of this smaller selection are in scope, so the toggle is ticked and takes them
    // out, leaving the first group alone.
    EXPECT_TRUE(two.createAction(&parent)->isChecked());
    two.execute();
    EXPECT_EQ(undoStack()->undoText(), "Scope Out Strips");
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*>({ groups.at(0) }));
}

TEST_F(SnapshotScopeCommandsTest, AFaderStandsForItsBusInThePropertyToggle)
{
    MixerGroup* bus = groups.at(1);
    ManagedObject* fader = bus->effectChain() ? bus->effectChain()->fader() : nullptr;
    ASSERT_NE(fader, nullptr);
    TogglePropertyScopeInSnapshotCommand toggle({ fader }, snapshot);
    ASSERT_TRUE(toggle.canExecute());
    EXPECT_FALSE(toggle.isChecked());
    toggle.execute();
    EXPECT_EQ(undoStack()->undoText(), "Scope In Properties");
    // The same command object is asked again, so its tick follows the snapshot's present state,
    // and the second execute() goes the other way.
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_FALSE(snapshot->snapshotProperties().isEmpty());
    toggle.execute();
    EXPECT_EQ(undoStack()->undoText(), "Scope Out Properties");
    EXPECT_FALSE(toggle.isChecked());

    EXPECT_FALSE(
        TogglePropertyScopeInSnapshotCommand({ newEvent(QStringLiteral("E")) }, snapshot).canExecute());
    EXPECT_FALSE(TogglePropertyScopeInSnapshotCommand({ fader }, nullptr).canExecute());
}
