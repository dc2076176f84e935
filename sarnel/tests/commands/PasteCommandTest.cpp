/*
 * Checks what pasting does to a project: which destinations take which copied objects, what is
 * renamed, dropped, asked about or rebuilt on the way, and what undo and redo leave behind. Most
 * tests build objects through the fixture, put them on the clipboard with copyToClipboard, give a
 * destination to a PasteFromClipboardCommand and compare the model after execute(). Narrower tests
 * ask a destination about a single copy with canPaste, or send one copy through
 * PasteCommandLogicToFilterDestination and read the rejection and the PasteReport. The clipboard
 * is shared state, so the copy has to come before the command is asked anything. Message boxes are
 * answered by an AnsweringInterceptor, which must already exist when the paste asks and which
 * records titles and texts. Tests between projects open a second WorkspaceDataSet and paste the
 * same clipboard there.
 */
#include "PasteTestSupport.h"

#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "Entity.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/EffectChain.h"
#include "Model/GameParameter.h"
#include "Model/Module.h"
#include "Model/ParameterCondition.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerSend.h"
#include "Model/MultiSound.h"
#include "ObjectCopyResult.h"
#include "ObjectPasteContext.h"
#include "WorkspaceDataSet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

// A message is a template, and its count picks the form in each pluralize(one|many): 1 takes the
// word before the bar, 2 and 5 the word after it. The count belongs to the whole message, so both
// pluralize parts of one text switch together.
TEST(PasteReportTest, MessagesArePluralisedByTheirCountsAndListedInTextOrder)
{
    struct Case
    {
        // How often the same message was reported, not a number that is shown in the text.
        int count;
        QString expected;
    };
    const QString message = QStringLiteral("pluralize(An item|Items) pluralize(is|are) gone.");
    for (const Case& row : { Case { 1, "An item is gone." }, Case { 2, "Items are gone." }, Case { 5, "Items are gone." } }) {
        PasteReport::Messages messages;
        messages.insert(message, row.count);
        EXPECT_EQ(PasteReport::expandedMessages(messages), QStringList { row.expected }) << row.count;
    }

    PasteReport report;
    // This template is added twice with another message in between, so the two have to be merged
    // by their text and not by being neighbours. The merged count of 2 then selects "xs" and gives
    // the single line "b xs".
    report.addModification(QStringLiteral("b pluralize(x|xs)"));
    report.addModification(QStringLiteral("a"));
    report.addModification(QStringLiteral("b pluralize(x|xs)"));
    report.addModification(QStringLiteral("Z"));
    // Upper case sorts before lower case; each message is one line.
    EXPECT_EQ(PasteReport::expandedMessages(report.modifications()), (QStringList { "Z", "a", "b xs" }));
    EXPECT_EQ(report.modifications().value(QStringLiteral("b pluralize(x|xs)")), 2);
}

// An error and a modification end differently: an error cancels the report whatever button is
// pressed, while a modification leaves the choice to the user.
TEST(PasteReportTest, AnErrorAlwaysStopsThePasteAndCancelStopsAConfirmation)
{
    {
        PasteReport quiet;
        // The answer is No, so a dialog opened for an empty report would show up both as a
        // recorded title and as a cancelled report.
        AnsweringInterceptor unasked(QMessageBox::No);
        quiet.showErrors();
        quiet.confirmModifications();
        EXPECT_TRUE(unasked.titles.isEmpty());
        EXPECT_FALSE(quiet.isCancelled());
    }
    {
        PasteReport report;
        report.addError(QStringLiteral("pluralize(A snapshot|Snapshots) cannot be pasted between projects."));
        // The same error twice still gives one line of details, but in the plural: count 2 turns
        // "A snapshot" into "Snapshots".
        report.addError(QStringLiteral("pluralize(A snapshot|Snapshots) cannot be pasted between projects."));
        // Yes is the most agreeable answer there is, and the report must be cancelled all the
        // same.
        AnsweringInterceptor answer(QMessageBox::Yes);
        report.showErrors();
        EXPECT_TRUE(report.isCancelled());
        ASSERT_EQ(answer.titles, QStringList { "Paste Error" });
        EXPECT_EQ(answer.texts.first(), "The paste operation could not be completed.");
        EXPECT_EQ(answer.informativeTexts.first(), "Please see below for further details.");
        EXPECT_EQ(answer.detailedTexts.first(), "Snapshots cannot be pasted between projects.");
        // A cancelled report asks nothing more.
        report.addModification(QStringLiteral("changed"));
        report.confirmModifications();
        // The size is still 1 from the error dialog, so confirmModifications() opened nothing
        // although there was a modification to confirm.
        EXPECT_EQ(answer.titles.size(), 1);
    }
    // Only No cancels. The details come out as "Second" before "first", the order of the texts and
    // not that in which they were added.
    for (const int button : { int(QMessageBox::Yes), int(QMessageBox::No) }) {
        PasteReport report;
        report.addModification(QStringLiteral("first"));
        report.addModification(QStringLiteral("Second"));
        AnsweringInterceptor answer(button);
        report.confirmModifications();
        ASSERT_EQ(answer.titles, QStringList { "Paste" });
        EXPECT_EQ(answer.texts.first(), "Pasted objects have been modified to match the pasted destination.");
        EXPECT_EQ(answer.informativeTexts.first(), "Are you sure you want to continue pasting?");
        EXPECT_EQ(answer.detailedTexts.first(), "Second\nfirst");
        EXPECT_EQ(report.isCancelled(), button == QMessageBox::No);
    }
}

// A folder takes both events and folders, an event takes only events, and a mixer bus or a null
// destination takes neither.
TEST_F(PasteCommandTest, BrowserItemsArePastedOnlyIntoTheirOwnTree)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Folder* folder = newFolder(QStringLiteral("Weapons"), masterEvents());
    auto* group = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    // The cast gives null if the bus is not a Folder; the table below then uses the group itself,
    // so the row tests a bus in either case.
    Folder* busFolder = qobject_cast<Folder*>(group);
    ManagedObjectCopyMimeData* data = copyToClipboard({ event, folder });
    // The indexes used below rely on the copies coming back in the order in which the originals
    // are listed here: 0 is the event, 1 the folder.
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ event, folder });
    ASSERT_EQ(copies.size(), 2);
    ManagedObject* eventCopy = copies.at(0);
    ManagedObject* folderCopy = copies.at(1);

    struct Case
    {
        const char* name;
        ManagedObject* destination;
        bool event;
        bool folder;
    };
    // The two flags of a row are the expected answers for the event copy and for the folder copy.
    // The static_cast in the bus row gives both branches of the conditional one common pointer
    // type.
    const Case cases[] = {
        { "event folder", folder, true, true },
        { "master event folder", masterEvents(), true, true },
        { "event: only events", event, true, false },
        { "a bus: another tree", busFolder ? static_cast<ManagedObject*>(busFolder) : group, false, false },
        { "no item", nullptr, false, false },
    };
    for (const Case& row : cases) {
        WorkspaceItemPasteDestination destination(row.destination);
        EXPECT_EQ(destination.canPaste(eventCopy), row.event) << row.name;
        EXPECT_EQ(destination.canPaste(folderCopy), row.folder) << row.name;
        EXPECT_EQ(destination.text(), "Paste");
    }
    // The command answers from the clipboard and its destination together: with the same clipboard
    // it can run for the folder but not for the bus.
    PasteFromClipboardCommand enabled(new WorkspaceItemPasteDestination(folder));
    EXPECT_TRUE(enabled.canExecute());
    EXPECT_EQ(enabled.text(), "Paste");
    PasteFromClipboardCommand refused(new WorkspaceItemPasteDestination(group));
    EXPECT_FALSE(refused.canExecute());

    // Text from another program is nothing to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    // The same command could run a moment ago. It has to look at the clipboard again on every
    // question, since a remembered answer would still offer the old objects.
    EXPECT_TRUE(enabled.sourceObjects().isEmpty());
    EXPECT_FALSE(enabled.canExecute());
}

// Index 0 of the copies is the group and index 1 the snapshot. Groups do not nest, so the group is
// refused by a group and by a snapshot, and taken by the list alone.
TEST_F(PasteCommandTest, SnapshotFoldersGoOnlyOntoTheSnapshotListItself)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    // value(0) gives null for an empty relationship where first() would not be allowed, so the
    // ASSERT below also catches a mixer without a snapshot list.
    auto* list = qobject_cast<Folder*>(mixer()->relationshipDestinations("snapshotList").value(0));
    ASSERT_NE(list, nullptr);
    // The third argument names the entity to create, so this is a SnapshotGroup inside the
    // snapshot list and not an ordinary browser folder.
    Folder* group = newFolder(QStringLiteral("Combat"), list, "SnapshotGroup");
    ManagedObjectCopyMimeData* data = copyToClipboard({ group, snapshot });
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ group, snapshot });
    ASSERT_EQ(copies.size(), 2);
    EXPECT_TRUE(WorkspaceItemPasteDestination(list).canPaste(copies.at(0)));
    EXPECT_FALSE(WorkspaceItemPasteDestination(group).canPaste(copies.at(0)));
    // A snapshot goes onto the list, into a group and next to another snapshot; a group not
    // next to a snapshot.
    EXPECT_TRUE(WorkspaceItemPasteDestination(list).canPaste(copies.at(1)));
    EXPECT_TRUE(WorkspaceItemPasteDestination(group).canPaste(copies.at(1)));
    EXPECT_TRUE(WorkspaceItemPasteDestination(snapshot).canPaste(copies.at(1)));
    EXPECT_FALSE(WorkspaceItemPasteDestination(snapshot).canPaste(copies.at(0)));
    EXPECT_FALSE(WorkspaceItemPasteDestination(masterEvents()).canPaste(copies.at(1)));
}

// Pasting onto a snapshot means pasting beside it: the new snapshot joins the folder that holds
// the destination snapshot, here the same group that the first pass names directly.
TEST_F(PasteCommandTest, SnapshotsPastedIntoAGroupOrOntoASnapshotLandInThatGroup)
{
    auto* list = qobject_cast<Folder*>(mixer()->relationshipDestinations("snapshotList").value(0));
    ASSERT_NE(list, nullptr);
    Folder* group = newFolder(QStringLiteral("Combat"), list, "SnapshotGroup");
    Snapshot* quiet = newSnapshot(QStringLiteral("Quiet"));
    Snapshot* inGroup = newSnapshot(QStringLiteral("Loud"));
    // Moved into the group as an edit of its own. The ASSERT after it makes sure that the snapshot
    // used as a destination really sits in the group, as the second pass would prove nothing
    // otherwise.
    edit([&] { group->addItem(inGroup); });
    ASSERT_EQ(inGroup->folder(), group);
    copyToClipboard({ quiet });

    // Both passes paste the same clipboard into the same group, and the second one starts from
    // what the first left. The group grows from Loud to Loud, Quiet and then to Loud, Quiet, Quiet
    // (2).
    for (ManagedObject* destination : { static_cast<ManagedObject*>(group), static_cast<ManagedObject*>(inGroup) }) {
        const QStringList before = names(group->items());
        PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(destination));
        ASSERT_TRUE(command.canExecute());
        ASSERT_TRUE(pasteChecked(command));
        const QStringList after = names(group->items());
        // Has to be an ASSERT: the lines below take the last element and the leading part of the
        // list, which makes sense only when exactly one item was added.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(after.mid(0, before.size()), before);
        EXPECT_TRUE(after.last().startsWith(QStringLiteral("Quiet"))) << after.last().toStdString();
    }
    EXPECT_EQ(names(group->items()), (QStringList { "Loud", "Quiet", "Quiet (2)" }));
    // The copied group goes onto the list only.
    copyToClipboard({ group });
    EXPECT_FALSE(PasteFromClipboardCommand(new WorkspaceItemPasteDestination(inGroup)).canExecute());
    EXPECT_FALSE(PasteFromClipboardCommand(new WorkspaceItemPasteDestination(group)).canExecute());
    EXPECT_TRUE(PasteFromClipboardCommand(new WorkspaceItemPasteDestination(list)).canExecute());
}

// Each kind of destination is asked about copies it takes and copies it must refuse. Nothing is
// pasted here; canPaste alone is tested.
TEST_F(PasteCommandTest, DestinationsTakeOnlyTheirKindsOfObject)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* other = newEvent(QStringLiteral("Other"));
    MultiSound* playlist = multiSoundOf(event);
    // A sound placed in "Shot" that plays "Other"; it serves as the instrument copy for the
    // playlist and track checks.
    EventSound* nested = player(event, other);
    auto* chain = qobject_cast<EffectChain*>(mixer()->masterBus()->relationshipDestinations("effectChain").value(0));
    ASSERT_NE(chain, nullptr);
    ManagedObject* fader = chain->effects().value(0);
    // The fader check matters: the refusal further down is meant to be about a fader, not about
    // whatever effect happens to come first.
    ASSERT_TRUE(fader && fader->entity()->name() == "MixerBusFader");
    ManagedObject* track = event->groupTracks().first();
    ManagedObject* otherTrack = other->groupTracks().first();

    ManagedObjectCopyMimeData* data = copyToClipboard({ nested, fader, playlist, track });
    // The four copies are read back by position, so this list and the one given to copyToClipboard
    // are kept in the same order as the at() calls below.
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ nested, fader, playlist, track });
    ASSERT_EQ(copies.size(), 4);
    ManagedObject* soundCopy = copies.at(0);
    ManagedObject* faderCopy = copies.at(1);
    ManagedObject* multiCopy = copies.at(2);
    ManagedObject* trackCopy = copies.at(3);

    // A playlist takes a single sound but not another playlist, while the track further down takes
    // both. Without a playlist there is nothing to paste into.
    EXPECT_TRUE(MultiSoundPasteDestination(playlist).canPaste(soundCopy));
    EXPECT_FALSE(MultiSoundPasteDestination(playlist).canPaste(multiCopy));
    EXPECT_FALSE(MultiSoundPasteDestination(nullptr).canPaste(soundCopy));

    // The fader is an effect of this very chain and is still refused, so being an effect is not
    // enough to be pasted onto a chain.
    EXPECT_FALSE(EffectChainPasteDestination(chain, nullptr).canPaste(faderCopy));
    EXPECT_FALSE(EffectChainPasteDestination(chain, nullptr).canPaste(soundCopy));

    // The position is optional: this call gives one, the next leaves it out, and both are
    // accepted.
    EXPECT_TRUE(AudioTrackPasteDestination(track, event->timeline(), 2.0).canPaste(soundCopy));
    EXPECT_TRUE(AudioTrackPasteDestination(track, event->timeline()).canPaste(multiCopy));
    // A track of another event than the parameter's takes no instrument.
    EXPECT_FALSE(AudioTrackPasteDestination(otherTrack, event->timeline()).canPaste(soundCopy));
    EXPECT_FALSE(AudioTrackPasteDestination(track, event->timeline()).canPaste(trackCopy));

    // An event takes tracks and no instruments, the reverse of what an audio track takes.
    EXPECT_TRUE(EventPasteDestination(other, nullptr, false).canPaste(trackCopy));
    EXPECT_FALSE(EventPasteDestination(other, nullptr, false).canPaste(soundCopy));
    EXPECT_FALSE(EventPasteDestination(nullptr, nullptr, false).canPaste(trackCopy));

    // The null destination refuses a copy that other destinations in this test accept.
    EXPECT_FALSE(NullPasteDestination().canPaste(soundCopy));
    EXPECT_EQ(AutomationCurvePasteDestination(nullptr, nullptr).text(), "Paste Curve");
}

// The effects are judged one by one by the filter, so one may be dropped while the other is still
// pasted. A spatial effect is refused on both buses, a send only where the chain already has one
// to the same return.
TEST_F(PasteCommandTest, ProjectBusChainsRefuseSpatialEffectsAndASecondSendToOneReturn)
{
    MixerReturn* reverb = nullptr;
    edit([&] { reverb = mixer()->createReturnBus(QStringLiteral("Reverb")); });
    ASSERT_NE(reverb, nullptr);
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    auto* sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), mixer()->masterBus());
    // Not the master bus: the return feeds it, so a send of its to the return would feed itself.
    auto* dialogue = newBus<MixerGroup>("MixerGroup", QStringLiteral("Dialogue"), mixer()->masterBus());
    auto* send = qobject_cast<MixerSend*>(addEffect(music, "MixerSend"));
    auto* existing = qobject_cast<MixerSend*>(addEffect(dialogue, "MixerSend"));
    ASSERT_TRUE(send && existing);
    // Both sends must point at Reverb before the copy is made. The copied send then refers to the
    // return that the chain of Dialogue already feeds, while the chain of Sfx has no send at all.
    edit([&] {
        send->setMixerReturn(reverb);
        existing->setMixerReturn(reverb);
    });
    ManagedObject* panner = addEffect(music, "SpatialiserEffect");
    ManagedObjectCopyMimeData* data = copyToClipboard({ send, panner });
    // Kept in a local because each filter below is given its address; it has to live as long as
    // the filters do.
    const ObjectCopyResult graph = data->pasteContext()->result();
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ send, panner });
    ASSERT_EQ(copies.size(), 2);

    struct Case
    {
        const char* name;
        MixerBus* bus;
        // One entry per copy in copying order: the send first, then the spatial effect.
        QList<bool> rejected;
        QStringList messages;
    };
    const QString spatial = QStringLiteral(
        "A spatial effect can only be placed on the effect chain of an event. The effect will not be pasted.");
    const QString twice = QStringLiteral("There is already a send to the return \"Reverb\". The send will not be pasted.");
    const Case cases[] = {
        { "chain with a send to the return", dialogue, { true, true }, { spatial, twice } },
        { "chain without one", sfx, { false, true }, { spatial } },
    };
    for (const Case& row : cases) {
        EffectChainPasteDestination destination(row.bus->effectChain(), nullptr);
        // canPaste accepts the send even for the chain that will reject it. It judges the kind of
        // object; whether it fits what is already on the chain is found out only by the filter.
        EXPECT_TRUE(destination.canPaste(copies.at(0))) << row.name;
        // One report per row but one filter per copy: the messages of a row are collected
        // together, while isRejected() speaks for a single copy.
        PasteReport report;
        QList<bool> rejected;
        for (ManagedObject* copy : copies) {
            PasteCommandLogicToFilterDestination logic(project->model(), &graph, &report, copy);
            destination.accept(&logic);
            rejected.append(logic.isRejected());
        }
        EXPECT_EQ(rejected, row.rejected) << row.name;
        // The messages come in text order and not in copy order. For Dialogue the send is rejected
        // first, yet "A spatial effect" is listed before "There is already".
        EXPECT_EQ(PasteReport::expandedMessages(report.modifications()), row.messages) << row.name;
        // A dropped effect is reported as a modification. An error would cancel the whole paste,
        // including the effects that do fit.
        EXPECT_TRUE(report.errors().isEmpty()) << row.name;
    }
}

// One command is executed twice on an unchanged clipboard. Each run has to make fresh objects and
// add exactly one undo step, whatever the number of objects and properties it touches.
TEST_F(PasteCommandTest, PastedEventsAreNewObjectsInOneUndoStep)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Folder* folder = newFolder(QStringLiteral("Weapons"), masterEvents());
    copyToClipboard({ event });
    const QSet<QUuid> before = idsOf(folder->items());

    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(folder));
    ASSERT_TRUE(command.canExecute());
    QSet<QUuid> pastedIds;
    for (int run = 0; run < 2; ++run) {
        const int steps = undoStack()->count();
        command.execute();
        EXPECT_TRUE(command.succeeded());
        EXPECT_EQ(undoStack()->count(), steps + 1);
        EXPECT_EQ(undoStack()->undoText(), "Paste");
        const QList<WorkspaceItem*> items = folder->items();
        // The folder grows by one item per run: before.size() + 1 after the first and
        // before.size() + 2 after the second.
        ASSERT_EQ(items.size(), before.size() + run + 1);
        WorkspaceItem* pasted = items.last();
        // The first copy can keep its name, as the original is in another folder. The second meets
        // the first and gets the suffix.
        EXPECT_EQ(pasted->name(), run == 0 ? QStringLiteral("Shot") : QStringLiteral("Shot (2)"));
        EXPECT_EQ(pasted->entity()->name(), "Event");
        // Never the id of the copied object, nor of an earlier paste.
        EXPECT_NE(pasted->id(), event->id());
        EXPECT_FALSE(pastedIds.contains(pasted->id()));
        pastedIds.insert(pasted->id());
        EXPECT_TRUE(pasted->isConnectedToGraph());
        auto* pastedEvent = qobject_cast<Event*>(pasted);
        ASSERT_NE(pastedEvent, nullptr);
        // The tracks of the event are copied with it, so a paste that made only a bare event would
        // fail here.
        EXPECT_EQ(pastedEvent->groupTracks().size(), event->groupTracks().size());
    }
    QTemporaryDir pasted;
    // Saved with both pastes in place; this is the state that the two redos at the end have to
    // reach again, file by file.
    const QMap<QString, QByteArray> saved = savedFiles(project.get(), pasted.path());
    ASSERT_FALSE(saved.isEmpty());
    undoStack()->undo();
    undoStack()->undo();
    // Two runs made two steps, so two undos are needed. Comparing ids and not just the number of
    // items shows that the same objects remain.
    EXPECT_EQ(idsOf(folder->items()), before);
    undoStack()->redo();
    EXPECT_EQ(folder->items().size(), before.size() + 1);
    // The first redo brings back the first paste, so the name is "Shot" and not yet "Shot (2)".
    EXPECT_EQ(folder->items().last()->name(), "Shot");
    undoStack()->redo();
    // Undone and redone, the project saves as it did after the pastes.
    QTemporaryDir redone;
    EXPECT_EQ(savedFiles(project.get(), redone.path()), saved);
}

// Position and length on a timeline mean nothing inside a playlist, so the paste resets them and
// does not carry them over from the copied sound.
TEST_F(PasteCommandTest, SoundsPastedIntoAPlaylistStartAtZeroWithLengthOne)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* other = newEvent(QStringLiteral("Other"));
    MultiSound* playlist = multiSoundOf(event);
    EventSound* sound = player(event, other);
    edit([&] {
        // Start 3.0 and length 2.5 differ from the expected 0.0 and 1.0, so the check fails if the
        // paste keeps the values of the source.
        sound->setStart(3.0);
        sound->setLength(2.5);
    });
    copyToClipboard({ sound });
    // Counted before the paste to show later that no second copy of the nested event turned up in
    // the browser.
    const int browserItems = masterEvents()->items().size();
    PasteFromClipboardCommand command(new MultiSoundPasteDestination(playlist));
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_TRUE(command.succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    const QList<Sound*> sounds = playlist->relationshipDestinations<Sound>("sounds");
    ASSERT_EQ(sounds.size(), 1);
    EXPECT_NE(sounds.first(), sound);
    EXPECT_EQ(sounds.first()->start(), 0.0);
    EXPECT_EQ(sounds.first()->length(), 1.0);
    // The copied event lives in the browser, so the pasted sound plays that very event.
    auto* pasted = qobject_cast<EventSound*>(sounds.first());
    ASSERT_NE(pasted, nullptr);
    // Pointer comparison: the pasted sound must refer to the existing event itself, not to an
    // equal one.
    EXPECT_EQ(pasted->relationshipDestinations("event").value(0), other);
    EXPECT_EQ(masterEvents()->items().size(), browserItems);
    undoStack()->undo();
    EXPECT_TRUE(playlist->relationshipDestinations("sounds").isEmpty());
    undoStack()->redo();
    EXPECT_EQ(playlist->relationshipDestinations("sounds").size(), 1);
}

// The tracks are inserted one after another at the same spot behind the anchor, which reverses
// their order, and a name already used in the event gets a number.
TEST_F(PasteCommandTest, TracksArePastedRightAfterTheAnchorWithUniqueNames)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* event = newEvent(QStringLiteral("Shot"));
    GroupTrack* first = event->groupTracks().first();
    GroupTrack* copiedA = source->groupTracks().first();
    GroupTrack* drums = nullptr;
    edit([&] {
        first->setName(QStringLiteral("A"));
        event->addGroupTrack(QStringLiteral("B"));
        // Named like the anchor track on purpose: pasted next to it, this copy has to become "A
        // (2)", while "Drums" is free and stays as it is.
        copiedA->setName(QStringLiteral("A"));
        drums = source->addGroupTrack(QStringLiteral("Drums"));
    });
    ASSERT_NE(drums, nullptr);
    copyToClipboard({ copiedA, drums });
    // Taken before the paste. It is used to build the expected names, to tell pasted tracks from
    // old ones and to check the undo.
    const QList<GroupTrack*> before = event->groupTracks();
    PasteFromClipboardCommand command(new EventPasteDestination(event, first, true));
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    ASSERT_TRUE(command.succeeded());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    QStringList names;
    for (GroupTrack* track : event->groupTracks())
        names << track->name();
    QStringList expected;
    for (GroupTrack* track : before)
        expected << track->name();
    // Each pasted track goes directly after the anchor: the later copy ends up first.
    expected.insert(1, QStringLiteral("A (2)"));
    // Both inserts use index 1, directly behind the anchor at index 0. If the tracks were A and B,
    // the list goes from A, A (2), B to A, Drums, A (2), B.
    expected.insert(1, QStringLiteral("Drums"));
    EXPECT_EQ(names, expected);
    auto* master = qobject_cast<MixerGroup*>(event->masterTrack()->bus());
    for (GroupTrack* track : event->groupTracks()) {
        if (!before.contains(track)) {
            // A pasted track comes from another event, so its bus has to be connected to the
            // master track of the event it lands in; kept as copied, it would not be part of this
            // event's mix.
            EXPECT_EQ(qobject_cast<MixerBus*>(track->bus())->output(), master) << track->name().toStdString();
        }
    }
    undoStack()->undo();
    EXPECT_EQ(event->groupTracks(), before);
    undoStack()->redo();
    EXPECT_EQ(event->groupTracks().size(), before.size() + 2);
}

// The earliest copied instrument goes to the paste position and the others move by the same
// distance. Here the earliest start is 2.0 and the position 10.0, so all move by 8.0: 2 becomes
// 10, 3 becomes 11 and 5 becomes 13.
TEST_F(PasteCommandTest, InstrumentsPastedOntoATimelineKeepTheirSpacingFromThePastePosition)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    Event* event = newEvent(QStringLiteral("Shot"));
    QList<ManagedObject*> sounds;
    // The first sound created is the latest one on the timeline, so a paste that measured from the
    // first copied object instead of the earliest would give other starts.
    for (const double start : { 5.0, 2.0, 3.0 }) {
        EventSound* sound = player(source, nested);
        edit([&] { sound->setStart(start); });
        sounds.append(sound);
    }
    copyToClipboard(sounds);
    GroupTrack* track = event->groupTracks().first();
    PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, event->timeline(), 10.0));
    ASSERT_TRUE(command.canExecute());
    command.execute();
    ASSERT_TRUE(command.succeeded());
    QList<double> starts;
    for (ManagedObject* object : track->relationshipDestinations("modules")) {
        auto* module = qobject_cast<Module*>(object);
        ASSERT_NE(module, nullptr);
        // The copied modules belonged to the timeline of "Source". They have to be moved to the
        // destination's timeline, but still play the same nested event.
        EXPECT_EQ(module->relationshipDestinations("parameter").value(0), event->timeline());
        EXPECT_EQ(module->relationshipDestinations("event").value(0), nested);
        starts << module->start();
    }
    // Sorted because only the positions matter here, not the order in which the track lists its
    // modules.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (QList<double> { 10.0, 11.0, 13.0 }));
}

// Unlike tracks, which go behind their anchor and end up reversed, effects go in front of it and
// keep the order they were copied in.
TEST_F(PasteCommandTest, EffectsArePastedBeforeTheAnchorInTheirOrder)
{
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    auto* sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), mixer()->masterBus());
    QList<ManagedObject*> copied;
    edit([&] {
        for (const char* entity : { "CompressorEffect", "MultibandEqEffect" }) {
            ManagedObjectPtr made = createNewObject(music, QString::fromLatin1(entity));
            ASSERT_TRUE(made) << entity;
            // The pointer is stored in the fixture's list, as the local one ends with this pass of
            // the loop.
            held.append(made);
            music->effectChain()->addRelationshipDestination("effects", made.data());
            copied.append(made.data());
        }
    });
    copyToClipboard(copied);
    MixerBusEffectChain* chain = sfx->effectChain();
    const QList<MixerEffect*> before = chain->effects();
    // A new group has a single effect, shown by the final check to be the fader. It serves as the
    // anchor, so it has to stay behind everything that is pasted.
    ASSERT_EQ(before.size(), 1);
    PasteFromClipboardCommand command(new EffectChainPasteDestination(chain, before.first()));
    ASSERT_TRUE(command.canExecute());
    command.execute();
    ASSERT_TRUE(command.succeeded());
    QStringList entities;
    for (MixerEffect* effect : chain->effects())
        entities << effect->entity()->name();
    EXPECT_EQ(entities, (QStringList { "CompressorEffect", "MultibandEqEffect", "MixerBusFader" }));
    // The very same fader is still there; the paste neither replaced it nor added another.
    EXPECT_EQ(chain->effects().last(), before.first());
}

// The send refers to a return that a fresh project does not have, so the paste asks. Yes generates
// the return and pastes both effects, No skips the send and pastes the compressor alone, Cancel
// stops the paste and changes nothing.
TEST_F(PasteCommandTest, ASendToAReturnMissingInTheDestinationIsGeneratedSkippedOrCancelled)
{
    MixerReturn* reverb = nullptr;
    auto* fx = newBus<MixerGroup>("MixerGroup", QStringLiteral("FX"), mixer()->masterBus());
    // Created inside the FX group, which gives the return the path "FX/Reverb". The question names
    // that path, and it is also used to look for the return in the destination.
    edit([&] { reverb = mixer()->createReturnBus(QStringLiteral("Reverb"), fx); });
    ASSERT_NE(reverb, nullptr);
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    MixerSend* send = nullptr;
    ManagedObject* compressor = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(music, QStringLiteral("MixerSend"));
        held.append(made);
        send = qobject_cast<MixerSend*>(made.data());
        music->effectChain()->addRelationshipDestination("effects", send);
        send->setMixerReturn(reverb);
        ManagedObjectPtr other = createNewObject(music, QStringLiteral("CompressorEffect"));
        held.append(other);
        compressor = other.data();
        music->effectChain()->addRelationshipDestination("effects", compressor);
    });
    // This check stands outside the lambda, where a failing ASSERT ends the test; within the
    // lambda it would only leave the lambda.
    ASSERT_TRUE(send && compressor);
    copyToClipboard({ send, compressor });

    struct Case
    {
        int answer;
        bool succeeded;
        // How many effects the chain gains: send and compressor, the compressor alone, or none.
        int pastedEffects;
        bool returnMade;
    };
    for (const Case& row : { Case { QMessageBox::Yes, true, 2, true }, Case { QMessageBox::No, true, 1, false },
             Case { QMessageBox::Cancel, false, 0, false } }) {
        // A new project for each answer. The return generated by the Yes row would otherwise be
        // found by the following rows, and they would not be asked at all.
        auto other = std::make_unique<WorkspaceDataSet>();
        auto* otherMixer = qobject_cast<Mixer*>(other->workspace()->mixer());
        ASSERT_NE(otherMixer, nullptr);
        // A group's chain: the return, routed towards the master bus, would feed a send of the master bus itself.
        MixerGroup* otherGroup = nullptr;
        {
            // The scope closes the undo macro at the end of the block, so the step that creates
            // the group is complete before the steps are counted.
            UndoMacroScope macro(QStringLiteral("Test Edit"));
            otherGroup = otherMixer->createGroupBus(QStringLiteral("Music"));
        }
        ASSERT_NE(otherGroup, nullptr);
        MixerBusEffectChain* chain = otherGroup->effectChain();
        const int effectsBefore = chain->effects().size();
        const int steps = other->undoStack()->count();
        AnsweringInterceptor answer(row.answer);
        PasteFromClipboardCommand command(new EffectChainPasteDestination(chain, nullptr));
        ASSERT_TRUE(command.canExecute());
        command.execute();
        EXPECT_EQ(command.succeeded(), row.succeeded) << row.answer;
        // Exactly one dialog per paste, in every row; a second question or an additional
        // confirmation would add a title.
        ASSERT_EQ(answer.titles, QStringList { "Paste" }) << row.answer;
        EXPECT_EQ(answer.texts.first(), "Pasting a send to the return \"FX/Reverb\" is not possible as it does not "
                                        "exist. Do you want to remove the send or generate its return?");
        EXPECT_EQ(answer.informativeTexts.first(), "Selecting 'Skip' will prevent the send from being pasted.\n"
                                                   "Selecting 'Generate' will recreate the destination return \"FX/Reverb\".");
        EXPECT_EQ(chain->effects().size(), effectsBefore + row.pastedEffects) << row.answer;
        // A cancelled paste must not leave an empty step on the undo stack.
        EXPECT_EQ(other->undoStack()->count(), steps + (row.succeeded ? 1 : 0)) << row.answer;
        // Looked up by path and kind of bus. A null result is expected for No and Cancel, where
        // nothing may be generated.
        MixerBus* made = otherMixer->masterBus()->findInputByPath(QStringLiteral("FX/Reverb"), MixerGroup::ReturnBus);
        EXPECT_EQ(made != nullptr, row.returnMade) << row.answer;
        if (row.returnMade) {
            // Without an anchor the effects go behind the existing ones, so the send, copied
            // first, is at the index that was the old size of the chain.
            auto* pastedSend = qobject_cast<MixerSend*>(chain->effects().value(effectsBefore));
            ASSERT_NE(pastedSend, nullptr);
            EXPECT_EQ(pastedSend->mixerReturn(), made);
        }
    }
}

// Tags and output bus are not copied with the event when source and destination are the same
// project; the pasted event refers to the existing ones.
TEST_F(PasteCommandTest, WithinAProjectPastedEventsKeepTheirTagsAndRouting)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    edit([&] {
        event->addTag(QStringLiteral("Loud"));
        ASSERT_TRUE(event->mixerInput()->setOutput(music));
    });
    ASSERT_EQ(event->tags().size(), 1);
    copyToClipboard({ event });
    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(masterEvents()));
    command.execute();
    ASSERT_TRUE(command.succeeded());
    auto* pasted = qobject_cast<Event*>(masterEvents()->items().last());
    // The last item must not be the original, as comparing an event with itself would make the
    // checks below pass without a paste.
    ASSERT_TRUE(pasted && pasted != event);
    // The lists hold pointers, so equality means the same tag object and not merely a tag of the
    // same name.
    EXPECT_EQ(pasted->tags(), event->tags());
    EXPECT_EQ(pasted->mixerInput()->output(), music);
    // Still one tag in the workspace, so the paste did not register a second "Loud".
    EXPECT_EQ(workspace()->tags().size(), 1);
}

// References to the source project cannot be kept in another one. A tag is looked up by name and
// created if there is none, while an output bus that the destination lacks is replaced by the
// master bus.
TEST_F(PasteCommandTest, BetweenProjectsTagsMatchByExactNameAndRoutingFallsBackToTheMasterBus)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    edit([&] {
        event->addTag(QStringLiteral("Loud"));
        event->addTag(QStringLiteral("Quiet"));
        ASSERT_TRUE(event->mixerInput()->setOutput(music));
    });
    copyToClipboard({ event });

    auto other = std::make_unique<WorkspaceDataSet>();
    Workspace* destination = other->workspace();
    ASSERT_NE(destination, nullptr);
    auto* events = qobject_cast<Folder*>(destination->masterEventFolder());
    ASSERT_NE(events, nullptr);
    ManagedObjectPtr loud;
    ManagedObjectPtr quiet;
    {
        UndoMacroScope macro(QStringLiteral("Tags"));
        // The destination gets "Loud" exactly as in the source, but "quiet" in lower case, so one
        // tag of the event has a match and the other only nearly.
        for (const auto& [made, name] : { std::pair<ManagedObjectPtr*, const char*> { &loud, "Loud" },
                 std::pair<ManagedObjectPtr*, const char*> { &quiet, "quiet" } }) {
            *made = createNewObject(events, QStringLiteral("Tag"));
            ASSERT_TRUE(*made);
            (*made)->setPropertyValue("name", QString::fromLatin1(name));
            destination->addTag(made->data());
        }
    }
    const int itemsBefore = events->items().size();

    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(events));
    ASSERT_TRUE(command.canExecute());
    command.execute();
    ASSERT_TRUE(command.succeeded());
    ASSERT_EQ(events->items().size(), itemsBefore + 1);
    auto* pasted = qobject_cast<Event*>(events->items().last());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->model(), other->model());
    const QList<ManagedObject*> tags = pasted->tags();
    ASSERT_EQ(tags.size(), 2);
    // "Loud" is the destination's own tag; "Quiet" differs from "quiet" in case, so it is new.
    EXPECT_EQ(tags.at(0), loud.data());
    EXPECT_NE(tags.at(1), quiet.data());
    EXPECT_EQ(tags.at(1)->stringPropertyValue("name"), "Quiet");
    EXPECT_EQ(tags.at(1)->model(), other->model());
    // The two tags made above and the new "Quiet"; a second "Loud" would make it four.
    EXPECT_EQ(destination->tags().size(), 3);
    auto* otherMixer = qobject_cast<Mixer*>(destination->mixer());
    ASSERT_NE(otherMixer, nullptr);
    // The event was routed to Music, which this new project does not have.
    EXPECT_EQ(pasted->mixerInput()->output(), otherMixer->masterBus());

    other->undoStack()->undo();
    EXPECT_EQ(events->items().size(), itemsBefore);
    // One undo removes the event and also the tag created for it, which takes the count from 3
    // back to 2.
    EXPECT_EQ(destination->tags().size(), 2);
    pasted = nullptr;
    // Emptied while both projects still exist, so the copied data does not stay on the clipboard
    // after they are gone.
    QGuiApplication::clipboard()->clear();
}

// A project opened from saved files has buses with the same ids as the original, so the output bus
// can be found by id and the routing kept. Where the bus is absent or deleted the event goes to
// the master bus.
TEST_F(PasteCommandTest, BetweenCopiesOfOneProjectAnEventKeepsItsRoutingWhereTheDestinationHasTheBus)
{
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    auto* sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), mixer()->masterBus());
    QTemporaryDir saved;
    // Writes the state that every row opens as its second project. Music and Sfx have to exist
    // before this point to be part of it.
    ASSERT_FALSE(savedFiles(project.get(), saved.path()).isEmpty());
    // Made after the save: a bus the copy does not have.
    auto* later = newBus<MixerGroup>("MixerGroup", QStringLiteral("Later"), mixer()->masterBus());

    struct Case
    {
        const char* name;
        MixerGroup* output;
        bool deletedInCopy; // the copy's own bus of that id deleted before the paste
        bool kept;
    };
    const Case cases[] = {
        { "a bus the copy has", music, false, true },
        { "another bus the copy has", sfx, false, true },
        { "a bus made after the copy", later, false, false },
        { "a bus the copy deleted", music, true, false },
    };
    for (const Case& row : cases) {
        Event* event = newEvent(QStringLiteral("Shot"));
        edit([&] { ASSERT_TRUE(event->mixerInput()->setOutput(row.output)); });
        copyToClipboard({ event });
        // Opened anew for each row, so the bus deleted in the last row cannot affect another one.
        auto other = std::make_unique<WorkspaceDataSet>(QDir(saved.path()).filePath(QStringLiteral("Project.kavro")), nullptr);
        Workspace* destination = other->workspace();
        ASSERT_NE(destination, nullptr) << row.name;
        auto* otherMixer = qobject_cast<Mixer*>(destination->mixer());
        ASSERT_NE(otherMixer, nullptr) << row.name;
        Entity* groups = other->model()->entity(QStringLiteral("MixerGroup"));
        // Looked up before the deletion below. For the bus made after the save there may be
        // nothing to find, so null is checked only in the rows that need the object.
        ManagedObject* same = groups->instanceWithId(row.output->id(), true);
        if (row.deletedInCopy) {
            ASSERT_NE(same, nullptr) << row.name;
            // The macro ends with this block, so the deletion is finished before the paste starts
            // and is a step of its own.
            UndoMacroScope macro(QStringLiteral("Delete Bus"));
            same->deleteObject();
        }
        auto* events = qobject_cast<Folder*>(destination->masterEventFolder());
        PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(events));
        ASSERT_TRUE(pasteChecked(command, other.get())) << row.name;
        auto* pasted = qobject_cast<Event*>(events->items().last());
        ASSERT_NE(pasted, nullptr) << row.name;
        ASSERT_EQ(pasted->model(), other->model()) << row.name;
        ManagedObject* output = pasted->mixerInput()->output();
        if (row.kept) {
            // Checked first because otherwise a missing bus and a missing output would be two
            // nulls and count as equal.
            ASSERT_NE(same, nullptr) << row.name;
            EXPECT_EQ(output, same) << row.name;
            EXPECT_EQ(output->stringPropertyValue("name"), row.output->name()) << row.name;
        } else {
            EXPECT_EQ(output, otherMixer->masterBus()) << row.name;
        }
        // The key is the address of the data set, which is destroyed at the end of this pass. A
        // leftover entry could be taken for that of a later data set created at the same address.
        saveFolders.erase(other.get());
        QGuiApplication::clipboard()->clear();
    }
}

// A condition on Speed is rejected for an instrument placed on Speed itself and inside a playlist,
// but kept on the timeline. It is dropped silently, without a message to the user.
TEST_F(PasteCommandTest, ConditionsOfPastedInstrumentsAreDroppedWhereTheyCannotHold)
{
    Event* event = newEvent(QStringLiteral("Shot"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    Parameter* speed = nullptr;
    edit([&] { speed = event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, "Speed", 0.0, 10.0); });
    auto* game = qobject_cast<GameParameter*>(speed);
    ASSERT_NE(game, nullptr);
    EventSound* sound = player(event, nested);
    ParameterCondition* condition = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(sound, QStringLiteral("ParameterCondition"));
        held.append(made);
        condition = qobject_cast<ParameterCondition*>(made.data());
        ASSERT_NE(condition, nullptr);
        // Ties the condition to both the parameter it tests and the sound it belongs to; this has
        // to be done before the sound is copied.
        condition->setUp(game, sound);
    });
    ManagedObjectCopyMimeData* data = copyToClipboard({ sound });
    const ObjectCopyResult graph = data->pasteContext()->result();
    // Only the sound was put on the clipboard, yet there is a copy of its condition, so conditions
    // travel with their instrument. The filter is asked about that copy directly.
    const QList<ManagedObject*> copies = data->pasteContext()->copiesOf({ condition });
    ASSERT_EQ(copies.size(), 1);
    GroupTrack* track = event->groupTracks().first();
    MultiSound* playlist = multiSoundOf(event);

    struct Case
    {
        const char* name;
        // Held by pointer to the base class, so one table can mix kinds of destination. A
        // unique_ptr cannot be copied, which is why the loop below takes each row by reference.
        std::unique_ptr<PasteDestination> destination;
        bool rejected;
    };
    Case cases[] = {
        { "onto the condition's own parameter", std::make_unique<AudioTrackPasteDestination>(track, speed, 1.0), true },
        { "onto the timeline", std::make_unique<AudioTrackPasteDestination>(track, event->timeline(), 1.0), false },
        { "into a playlist", std::make_unique<MultiSoundPasteDestination>(playlist), true },
    };
    for (Case& row : cases) {
        PasteReport report;
        PasteCommandLogicToFilterDestination logic(project->model(), &graph, &report, copies.first());
        row.destination->accept(&logic);
        EXPECT_EQ(logic.isRejected(), row.rejected) << row.name;
        // Nothing is reported in any row, including the two that reject the condition.
        EXPECT_TRUE(report.modifications().isEmpty()) << row.name;
    }
}

// Snapshots pass the check for the destination and are stopped only during the paste, with an
// error that leaves the other project untouched.
TEST_F(PasteCommandTest, SnapshotsAreNotPastedBetweenProjects)
{
    Snapshot* quiet = newSnapshot(QStringLiteral("Quiet"));
    Snapshot* loud = newSnapshot(QStringLiteral("Loud"));
    copyToClipboard({ quiet, loud });
    auto other = std::make_unique<WorkspaceDataSet>();
    auto* otherMixer = qobject_cast<Mixer*>(other->workspace()->mixer());
    ASSERT_NE(otherMixer, nullptr);
    auto* list = qobject_cast<Folder*>(otherMixer->relationshipDestinations("snapshotList").value(0));
    ASSERT_NE(list, nullptr);
    const int items = list->items().size();
    // Counted together with the items before the paste: a refused paste may add neither a snapshot
    // nor an undo step.
    const int steps = other->undoStack()->count();
    AnsweringInterceptor answer(QMessageBox::Yes);
    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(list));
    // The command is still offered, as canExecute() does not object to the foreign project. The
    // refusal comes from execute(), where the user can be told why.
    ASSERT_TRUE(command.canExecute());
    command.execute();
    EXPECT_FALSE(command.succeeded());
    ASSERT_EQ(answer.titles, QStringList { "Paste Error" });
    // Two snapshots were copied but the details have one line: both report the same message, and a
    // count of 2 selects the plural.
    EXPECT_EQ(answer.detailedTexts.first(), "Snapshots cannot be pasted between projects.");
    EXPECT_EQ(list->items().size(), items);
    EXPECT_EQ(other->undoStack()->count(), steps);

    // Within the project they paste.
    auto* own = qobject_cast<Folder*>(mixer()->relationshipDestinations("snapshotList").value(0));
    // Uses the same clipboard as the refused paste, so what differs is only the project it goes
    // into.
    PasteFromClipboardCommand within(new WorkspaceItemPasteDestination(own));
    within.execute();
    EXPECT_TRUE(within.succeeded());
    // Still the one error dialog from before; the interceptor is alive and would have recorded
    // another.
    EXPECT_EQ(answer.titles.size(), 1);
    // The first two names are the originals. Both are taken, so each copy gets "(2)", and the
    // copies keep their order.
    EXPECT_EQ(names(own->items()).mid(2), (QStringList { "Quiet (2)", "Loud (2)" }));
}
