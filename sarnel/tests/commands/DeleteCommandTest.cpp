/*
 * Exercises DeleteCommand on the kinds of objects a user can select: events, folders, buses, curve
 * points, snapshot tracks and profiler tracks. A test builds its objects inside edit(), creates
 * the command from a selection, checks text() and canExecute(), executes, and then compares object
 * states and the undo stack with a count taken just before. Where referenced items are deleted, an
 * AnsweringInterceptor answers the message box and records its texts. Two tests replace the
 * fixture's project with one opened from disk, so that the deletion meets events that are not
 * loaded yet.
 */
#include "CommandsTestSupport.h"

#include "AssetBrowser/AssetCommands.h"
#include "LargeProject.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/GroupTrack.h"
#include "Model/MarkerTrack.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/SnapshotTrack.h"
#include "Model/EventMixer.h"
#include "Model/Timeline.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

class DeleteCommandTest : public CommandsTest
{
protected:
    // Searches the snapshot's tracks for the one that belongs to the strip. The result is null
    // when the snapshot has no track for it, so callers assert before using it.
    SnapshotTrack* trackOf(Snapshot* snapshot, MixerStrip* strip) const
    {
        for (SnapshotTrack* track : snapshot->snapshotTracks()) {
            if (track->mixerStrip() == strip)
                return track;
        }
        return nullptr;
    }
};

TEST_F(DeleteCommandTest, WhatBelongsToItsOwnerIsNotDeletable)
{
    Event* event = newEvent(QStringLiteral("Owner"));
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    MixerMaster* master = mixer()->masterBus();
    // Without an effect chain this stays null, and the ASSERT_NE in the loop below then reports
    // "bus fader" instead of the test dereferencing a null chain.
    ManagedObject* masterFader = master->effectChain() ? master->effectChain()->fader() : nullptr;
    const struct
    {
        const char* what;
        ManagedObject* object;
    } kept[] = {
        { "master track", event->masterTrack() },
        { "marker track", event->markerTracks().value(0) },
        { "event input bus", event->mixerInput() },
        { "snapshot master track", snapshot->snapshotMasterTrack() },
        { "master bus", master },
        { "bus fader", masterFader },
        // Parts their holders require: deleted alone, each would take its holder out of the project.
        { "event timeline", event->timeline() },
        { "event mixer", event->mixer() },
        { "bus effect chain", master->effectChain() },
        { "snapshot timeline", snapshot->relationshipDestinations("timeline").value(0) },
    };
    for (const auto& c : kept) {
        // The trace adds the name of the part to a failure message; without it the shared
        // assertions would not tell which row failed.
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.object, nullptr);
        DeleteCommand command(c.object);
        EXPECT_EQ(command.text(), "Delete");
        EXPECT_FALSE(command.canExecute());
    }
    // A snapshot track of an event's input bus cannot leave the scope through this command.
    edit([&] { snapshot->addStrip(event->mixerInput(), false); });
    SnapshotTrack* inputTrack = trackOf(snapshot, event->mixerInput());
    ASSERT_NE(inputTrack, nullptr) << "adding the strip makes its snapshot track";
    {
        DeleteCommand command(inputTrack);
        EXPECT_EQ(command.text(), "Remove from Scope");
        EXPECT_FALSE(command.canExecute());
    }
    // The event whose timeline, mixer and tracks were refused above can itself be deleted: the
    // refusal concerns the parts, not their owner.
    EXPECT_TRUE(DeleteCommand(event).canExecute());
}

TEST_F(DeleteCommandTest, SnapshotTracksLeaveEachSnapshotAsItsOwnUndoStep)
{
    auto* group = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    Snapshot* quiet = newSnapshot(QStringLiteral("Quiet"));
    Snapshot* loud = newSnapshot(QStringLiteral("Loud"));
    edit([&] {
        quiet->addStrip(group, true);
        loud->addStrip(group, true);
    });
    SnapshotTrack* first = trackOf(quiet, group);
    SnapshotTrack* second = trackOf(loud, group);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DeleteCommand command(QList<ManagedObject*> { first, second });
    EXPECT_EQ(command.text(), "Remove from Scope");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    // One command, but one undo step for each snapshot: two tracks from two snapshots give steps +
    // 2. That is why two undo() calls follow before both scopes are checked.
    EXPECT_EQ(undoStack()->count(), steps + 2);
    EXPECT_EQ(undoStack()->undoText(), "Remove Strip from Snapshot");
    EXPECT_FALSE(quiet->scopedStrips().contains(group));
    EXPECT_FALSE(loud->scopedStrips().contains(group));
    undoStack()->undo();
    undoStack()->undo();
    EXPECT_TRUE(quiet->scopedStrips().contains(group));
    EXPECT_TRUE(loud->scopedStrips().contains(group));
}

TEST_F(DeleteCommandTest, ADeletedGroupHandsItsEventBusesToItsOutputAndTakesItsNestedGroups)
{
    MixerMaster* master = mixer()->masterBus();
    auto* outer = newBus<MixerGroup>("MixerGroup", QStringLiteral("Outer"), master);
    auto* inner = newBus<MixerGroup>("MixerGroup", QStringLiteral("Inner"), outer);
    Event* direct = newEvent(QStringLiteral("Direct"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    edit([&] {
        direct->mixerInput()->setOutput(outer);
        nested->mixerInput()->setOutput(inner);
    });
    // QList equality includes the order: the bus routed to the inner group is expected before the
    // one routed to the outer group directly.
    EXPECT_EQ(collectRoutedInputs(outer), QList<MixerBus*>({ nested->mixerInput(), direct->mixerInput() }));

    // The nested group is selected too: it goes with the first and is skipped.
    DeleteCommand command(QList<ManagedObject*> { outer, inner });
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Delete Buses");
    EXPECT_EQ(direct->mixerInput()->output(), master);
    // This bus played into the inner group, which goes as well, so it must pass over both groups
    // and land on the master, the output of the outermost deleted group.
    EXPECT_EQ(nested->mixerInput()->output(), master);
    EXPECT_FALSE(master->inputs().contains(outer));
    // Negated twice: the expectation holds when the state is Removed. The same form is used for
    // the other removal checks with EXPECT_FALSE.
    EXPECT_FALSE(outer->state() != ManagedObject::Removed);
    EXPECT_FALSE(inner->state() != ManagedObject::Removed);

    undoStack()->undo();
    EXPECT_EQ(direct->mixerInput()->output(), outer);
    // Undo restores the former routing of each bus, so this one returns to the inner group and not
    // to the outer one that was deleted with it.
    EXPECT_EQ(nested->mixerInput()->output(), inner);
}

TEST_F(DeleteCommandTest, ReferencedEventsAreNamedBeforeTheirFolderGoes)
{
    Folder* folder = newFolder(QStringLiteral("Footsteps"), masterEvents());
    Folder* below = newFolder(QStringLiteral("Gravel"), folder);
    Event* walk = newEvent(QStringLiteral("Walk"), folder);
    Event* run = newEvent(QStringLiteral("Run"), below);
    Event* user = newEvent(QStringLiteral("Player"));
    player(user, walk);
    player(user, run);

    {
        // With Cancel as the answer, execute() must leave no undo step and keep the folder,
        // although the box has been shown.
        AnsweringInterceptor cancel(QMessageBox::Cancel);
        DeleteCommand command(QList<ManagedObject*> { folder, walk });
        const int steps = undoStack()->count();
        command.execute();
        ASSERT_EQ(cancel.titles, QStringList({ "Delete Items" }));
        // "Run" is not selected but lies two levels down in the selected folder. "Walk" is both
        // selected and in the folder, yet is named once.
        EXPECT_EQ(cancel.texts.first(),
            "The following items are currently referenced by one or more modules:\n"
            "\"Walk\"\n\"Run\"\nAre you sure you want to remove these items from the project?");
        EXPECT_EQ(cancel.informativeTexts.first(),
            "Selecting 'Delete' will remove any modules that reference the items.");
        EXPECT_EQ(undoStack()->count(), steps);
        EXPECT_TRUE(folder->state() != ManagedObject::Removed);
    }
    {
        AnsweringInterceptor answer(QMessageBox::Yes);
        DeleteCommand command(QList<ManagedObject*> { walk });
        // This command is only asked whether it could run; the deletion is done by the second one.
        ASSERT_TRUE(command.canExecute());
        // The folder first, then its event: the event goes with the folder and is skipped.
        DeleteCommand both(QList<ManagedObject*> { folder, walk });
        const int steps = undoStack()->count();
        both.execute();
        // The whole list of recorded texts is compared, so a second box for the event inside the
        // folder would fail here as well as a wrong text.
        EXPECT_EQ(answer.texts,
            QStringList({ "The following items are currently referenced by one or more modules:\n"
                          "\"Walk\"\n\"Run\"\nAre you sure you want to remove these items from the "
                          "project?" }));
        EXPECT_EQ(undoStack()->count(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), "Delete Items");
        EXPECT_FALSE(folder->state() != ManagedObject::Removed);
        EXPECT_FALSE(walk->state() != ManagedObject::Removed);
        EXPECT_FALSE(run->state() != ManagedObject::Removed);
        EXPECT_FALSE(masterEvents()->items().contains(folder));
    }
    // A single undo has to bring back the folder, the sub-folder and both events, each in the
    // folder it was in.
    undoStack()->undo();
    EXPECT_TRUE(masterEvents()->items().contains(folder));
    EXPECT_EQ(walk->folder(), folder);
    EXPECT_EQ(run->folder(), below);

    // One referenced item alone.
    AnsweringInterceptor answer(QMessageBox::Cancel);
    DeleteCommand(QList<ManagedObject*> { run }).execute();
    EXPECT_EQ(answer.texts,
        QStringList({ "\"Run\" is currently referenced by one or more modules. Are you sure you "
                      "want to remove this item from the project?" }));
    EXPECT_EQ(answer.informativeTexts.first(),
        "Selecting 'Delete' will remove any modules that reference the item.");
    // Unreferenced items go without a box.
    AnsweringInterceptor unasked(QMessageBox::Cancel);
    // This event holds the instruments that play the other two, but nothing plays it. Referring to
    // others does not bring up the box; being referred to does.
    DeleteCommand(QList<ManagedObject*> { user }).execute();
    EXPECT_TRUE(unasked.titles.isEmpty());
    EXPECT_FALSE(user->state() != ManagedObject::Removed);
}

TEST_F(DeleteCommandTest, TheLastPointsOfACurveTakeTheCurveWithThem)
{
    Event* event = newEvent(QStringLiteral("Swell"));
    AutomationCurve* curve = nullptr;
    QList<ManagedObject*> points;
    edit([&] {
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("AutomationCurve"));
        // The test goes on with raw pointers after this lambda ends, so the owning pointer is
        // stored in held beyond the lambda's own scope.
        held.append(made);
        curve = qobject_cast<AutomationCurve*>(made.data());
        ASSERT_NE(curve, nullptr);
        curve->setParameter(event->timeline());
        for (double position : { 0.0, 1.0, 2.0 }) {
            ManagedObjectPtr point = createNewObject(event, QStringLiteral("AutomationPoint"));
            held.append(point);
            auto* typed = qobject_cast<AutomationPoint*>(point.data());
            ASSERT_NE(typed, nullptr);
            typed->setPosition(position);
            curve->addAutomationPoint(typed);
            points << typed;
        }
    });
    // Takes the points at 0.0 and 1.0 and leaves the one at 2.0, which is enough to keep the curve
    // in the project.
    DeleteCommand some(points.mid(0, 2));
    EXPECT_EQ(some.text(), "Remove Points");
    some.execute();
    EXPECT_EQ(curve->automationPoints().size(), 1);
    EXPECT_TRUE(curve->state() != ManagedObject::Removed);

    // The remaining point is the only one selected, so the text is singular, and its removal
    // empties the curve.
    DeleteCommand last(points.mid(2));
    EXPECT_EQ(last.text(), "Remove Point");
    const int steps = undoStack()->count();
    last.execute();
    // Point and curve leave in the same step; with a step each, the one undo() below would not
    // bring back both.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_FALSE(curve->state() != ManagedObject::Removed);
    undoStack()->undo();
    EXPECT_TRUE(curve->state() != ManagedObject::Removed);
    EXPECT_EQ(curve->automationPoints().size(), 1);
}

// A saved project reopened: the events of a folder are not loaded until the deletion loads them
// on the data set's thread.
TEST_F(DeleteCommandTest, AFolderOfUnloadedEventsIsLoadedOnTheDataSetThreadAndDeletedWhole)
{
    // The folder is deleted from disk when this object is destroyed, so it has to outlast the
    // deletion, which still loads the events from the saved files.
    QTemporaryDir saved;
    ASSERT_TRUE(saved.isValid());
    const QString projectFile = QDir(saved.path()).filePath(QStringLiteral("Game.kavro"));
    // Pointers do not outlive the project that is closed below, so the objects are found again in
    // the reopened one by their ids.
    QUuid folderId;
    QList<QUuid> eventIds;
    {
        Folder* folder = newFolder(QStringLiteral("Ambience"), masterEvents());
        Folder* below = newFolder(QStringLiteral("Wind"), folder);
        Event* gust = newEvent(QStringLiteral("Gust"), below);
        Event* calm = newEvent(QStringLiteral("Calm"), folder);
        // An instrument in a third event makes Gust referenced while Calm is not, so the box must
        // name Gust alone.
        player(newEvent(QStringLiteral("Scene")), gust);
        folderId = folder->id();
        eventIds = { gust->id(), calm->id() };
        ASSERT_TRUE(project->saveAs(projectFile));
    }
    // The held pointers belong to objects of the old data set and are let go before that data set
    // is destroyed.
    held.clear();
    // Assigning the new data set directly would construct it while the old one still existed,
    // since the old one is destroyed only by the assignment. The reset closes it first.
    project.reset();
    project = std::make_unique<WorkspaceDataSet>(projectFile, nullptr);
    ASSERT_NE(project->workspace(), nullptr);
    ManagedObject* folder
        = project->model()->entity(QStringLiteral("EventFolder"))->instanceWithId(folderId, true);
    ASSERT_NE(folder, nullptr);
    QList<ManagedObject*> events;
    for (const QUuid& id : eventIds) {
        ManagedObject* event = project->model()->entity(QStringLiteral("Event"))->instanceWithId(id, true);
        ASSERT_NE(event, nullptr);
        // A precondition of the test: if the lookup had already loaded the event, the deletion
        // below would have nothing to load.
        EXPECT_EQ(event->state(), ManagedObject::NotLoaded);
        events << event;
    }

    AnsweringInterceptor answer(QMessageBox::Yes);
    DeleteCommand command(folder);
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(answer.texts,
        QStringList({ "\"Gust\" is currently referenced by one or more modules. Are you sure you "
                      "want to remove this item from the project?" }));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(folder->state(), ManagedObject::Removed);
    for (ManagedObject* event : events)
        EXPECT_EQ(event->state(), ManagedObject::Removed);
    undoStack()->undo();
    // Only the absence of Removed is checked here, so the test does not fix which other state an
    // undone object has.
    EXPECT_NE(folder->state(), ManagedObject::Removed);
    for (ManagedObject* event : events)
        EXPECT_NE(event->state(), ManagedObject::Removed);
}

TEST_F(DeleteCommandTest, ProfilerTracksLeaveTheirSessionButTheMasterBusKeepsItsTrack)
{
    Entity* sessionType = project->model()->entity(QStringLiteral("ProfilerSession"));
    Entity* trackType = project->model()->entity(QStringLiteral("ProfilerTrack"));
    ASSERT_NE(sessionType, nullptr);
    ASSERT_NE(trackType, nullptr);
    auto* group = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    ManagedObject* session = nullptr;
    QList<ManagedObject*> tracks;
    edit([&] {
        ManagedObjectPtr made(
            ManagedObjectFactory(project->model()).create(*sessionType, QUuid::createUuid()));
        held.append(made);
        session = made.data();
        // The braced list needs one element type to be deduced, and a group pointer and a master
        // bus pointer differ, hence the casts to the common base.
        for (ManagedObject* strip :
            { static_cast<ManagedObject*>(group), static_cast<ManagedObject*>(mixer()->masterBus()) }) {
            ManagedObjectPtr track(
                ManagedObjectFactory(project->model()).create(*trackType, QUuid::createUuid()));
            held.append(track);
            track->addRelationshipDestination("mixerStrip", strip);
            session->addRelationshipDestination("profilerTracks", track.data());
            tracks << track.data();
        }
    });
    ASSERT_EQ(session->relationshipDestinations("profilerTracks").size(), 2);
    // The tracks were appended in the order of the strips, so index 1 is the master bus's track
    // and index 0 the group's.
    EXPECT_FALSE(DeleteCommand(tracks.at(1)).canExecute());
    DeleteCommand command(tracks.at(0));
    EXPECT_EQ(command.text(), "Remove Track");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Remove Strip from Session");
    // The removed track leaves the session's list, and the master bus's track stays as its only
    // entry.
    EXPECT_EQ(session->relationshipDestinations("profilerTracks"), QList<ManagedObject*>({ tracks.at(1) }));
}

// Deleting events as one edit, and its undo and redo, leave the group they played into with the
// format of the inputs it has after each step, and the events out of and back in the graph.
TEST_F(DeleteCommandTest, AGroupDerivesItsFormatFromTheInputsLeftByADeleteAndItsUndo)
{
    auto* group = newBus<MixerGroup>("MixerGroup", QStringLiteral("Ambience"), mixer()->masterBus());
    Event* wide = newEvent(QStringLiteral("Wide"));
    Event* stereo = newEvent(QStringLiteral("Stereo"));
    Event* mono = newEvent(QStringLiteral("Mono"));
    const struct
    {
        Event* event;
        int format;
    } routed[] = { { wide, MixerEffect::Surround }, { stereo, MixerEffect::Stereo }, { mono, MixerEffect::Mono } };
    edit([&] {
        for (const auto& r : routed) {
            ASSERT_TRUE(r.event->mixerInput()->setOutput(group));
            // The override gives each input a fixed format of its own, so the group's format shows
            // which inputs are left.
            r.event->mixerInput()->setOutputFormatOverridden(true);
            r.event->mixerInput()->setOverridingOutputFormat(r.format);
        }
    });
    // The widest input decides: Surround, Stereo and Mono together give Surround.
    ASSERT_EQ(group->inputFormat(), int(MixerEffect::Surround));

    // Without the Surround input the widest left is Stereo; without Surround and Stereo it is
    // Mono. With no input left at all the expected format is Mono too.
    const struct
    {
        const char* step;
        QList<ManagedObject*> deleted;
        int formatAfter;
    } cases[] = {
        { "the widest", { wide }, MixerEffect::Stereo },
        { "both wide ones", { wide, stereo }, MixerEffect::Mono },
        { "all", { wide, stereo, mono }, MixerEffect::Mono },
    };
    // Each round ends with an undo, so the next case starts again with all three events routed
    // into the group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        DeleteCommand command(c.deleted);
        ASSERT_TRUE(command.canExecute());
        command.execute();
        EXPECT_EQ(group->inputFormat(), c.formatAfter);
        for (ManagedObject* event : c.deleted)
            EXPECT_FALSE(event->isInGraph());
        undoStack()->undo();
        EXPECT_EQ(group->inputFormat(), int(MixerEffect::Surround));
        for (ManagedObject* event : c.deleted)
            EXPECT_TRUE(event->isInGraph());
        // Redo takes a different path from execute(), so the format is checked again after it: it
        // must follow the inputs here too.
        undoStack()->redo();
        EXPECT_EQ(group->inputFormat(), c.formatAfter);
        undoStack()->undo();
    }
}

namespace {

// Every file of the project below the folder by its path there; the per-user files (".user": the
// windows' state, a profiler folder made anew at each open) are not the project's.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    // The keys are paths relative to the given folder, which lets two copies of a project in
    // different places be compared entry by entry. A file that cannot be opened gets no entry.
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        const QString path = root.relativeFilePath(file.fileName());
        if (!path.startsWith(QLatin1String(".user/")) && file.open(QIODevice::ReadOnly))
            files.insert(path, file.readAll());
    }
    return files;
}

} // namespace

// A generated project (events in folders, group buses, banks, automation, multi instruments,
// sends) whose every event goes, as select all and Delete in the events browser take them (the
// folders of the master folder, what is below them loaded by the deletion), comes back by undo,
// goes again by redo and back by undo: saved into a new folder, it writes the files the
// project untouched (every event loaded) writes there.
TEST_F(DeleteCommandTest, EveryEventOfAProjectDeletedAndUndoneSavesTheFilesItWasSavedWithBefore)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString generated = QDir(work.path()).filePath(QStringLiteral("Generated"));
    QString error;
    ASSERT_TRUE(writeLargeProject(generated, 60, &error)) << error.toStdString();
    // Opens the generated project afresh and saves it under another folder, so both calls start
    // from the same files. The flag alone decides whether the events are deleted and restored in
    // between. Returns the folder written, or an empty string if the project did not open.
    const auto saveInto = [&](const QString& name, bool deleteAndUndo) {
        held.clear();
        project.reset();
        project = std::make_unique<WorkspaceDataSet>(largeProjectFile(generated), nullptr);
        EXPECT_NE(project->workspace(), nullptr);
        // The fatal assertions return without a value and cannot be used in a lambda that returns
        // a QString, so the check is followed by an explicit return.
        if (!project->workspace())
            return QString();
        // The selection is just what stands directly in the master folder; the events are gathered
        // from every depth, to check that those below the selected folders go too.
        const QList<WorkspaceItem*> top = masterEvents()->items();
        const QList<WorkspaceItem*> events = masterEvents()->descendantLeafItems();
        EXPECT_EQ(events.size(), 60);
        const auto gone = [&] {
            return std::count_if(events.cbegin(), events.cend(),
                [](const WorkspaceItem* event) { return event->state() == ManagedObject::Removed; });
        };
        if (deleteAndUndo) {
            AnsweringInterceptor answer(QMessageBox::Yes);
            // Lists of different pointer types do not convert into each other, so the list is
            // built from the iterators, each pointer converting to its base.
            DeleteCommand command(QList<ManagedObject*>(top.cbegin(), top.cend()));
            command.execute();
            EXPECT_EQ(gone(), 60);
            undoStack()->undo();
            EXPECT_EQ(gone(), 0);
            undoStack()->redo();
            EXPECT_EQ(gone(), 60);
            undoStack()->undo();
            EXPECT_TRUE(undoStack()->lastUndoFailures().isEmpty()) << undoStack()->lastUndoFailures().join('\n').toStdString();
        } else {
            // The deletion loads the events in the other branch, so they are loaded here as well;
            // otherwise the two saves would start from different states.
            ManagedObject::ensureAllLoaded(QList<ManagedObject*>(events.cbegin(), events.cend()));
        }
        EXPECT_EQ(gone(), 0);
        const QString folder = QDir(work.path()).filePath(name);
        // The project file keeps its name in both folders; a name of its own would show up as one
        // missing and one added file.
        EXPECT_TRUE(project->saveAs(QDir(folder).filePath(QFileInfo(largeProjectFile(generated)).fileName())));
        return folder;
    };
    const QMap<QString, QByteArray> untouched = filesBelow(saveInto(QStringLiteral("Untouched"), false));
    const QMap<QString, QByteArray> restored = filesBelow(saveInto(QStringLiteral("Restored"), true));
    // Guards the comparison: two empty maps would be equal and prove nothing. With 60 events, more
    // than 60 files are expected.
    ASSERT_GT(untouched.size(), 60);
    // Differences are collected and reported together, so a failure lists the affected files at
    // once.
    QStringList differing;
    for (auto it = untouched.cbegin(); it != untouched.cend(); ++it) {
        if (!restored.contains(it.key()))
            differing << QStringLiteral("missing: ") + it.key();
        else if (restored.value(it.key()) != it.value())
            differing << QStringLiteral("changed: ") + it.key();
    }
    // The first loop walks only the files of the untouched project, so files that exist only after
    // the undo need this second pass.
    for (auto it = restored.cbegin(); it != restored.cend(); ++it) {
        if (!untouched.contains(it.key()))
            differing << QStringLiteral("added: ") + it.key();
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.join('\n').toStdString();
}
