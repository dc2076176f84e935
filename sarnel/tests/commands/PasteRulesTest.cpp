// What a paste drops or redirects on the way: the filter and reference rules, each through the
// clipboard as the Paste action runs them.
#include "PasteTestSupport.h"
#include "../app/BadImportFiles.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "Model/AutopitchModulator.h"
#include "Model/EffectChain.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerMaster.h"
#include "Model/Modulator.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"
#include "Model/SnapshotTrack.h"
#include "ModelCheck.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "ObjectCopyResult.h"

#include <QFile>

namespace {

// The instruments here keep the length that player() gives them, as these tests look at what is
// kept, dropped or redirected and not at the layout.
class PasteRulesTest : public PasteCommandTest
{
protected:
    // A nested-event instrument on the parameter.
    EventSound* playerOn(Event* event, Event* nested, Parameter* parameter, double start)
    {
        // Made on the event's track first; the parameter is set afterwards, which also allows a
        // transition timeline in place of the event's own.
        EventSound* sound = player(event, nested);
        edit([&] {
            sound->setParameter(parameter);
            sound->setStart(start);
        });
        return sound;
    }
};

} // namespace

// A snapshot property refers to a bus that is not part of the copy. The same clipboard is pasted
// before and after that bus is deleted, so the missing bus is the one thing that differs.
TEST_F(PasteRulesTest, ASnapshotPropertyOfAnObjectGoneSinceTheCopyIsNotPasted)
{
    auto* music = newBus<MixerGroup>("MixerGroup", QStringLiteral("Music"), mixer()->masterBus());
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    edit([&] {
        // An ASSERT inside the lambda leaves the lambda alone, but it still marks the test as
        // failed.
        ASSERT_TRUE(snapshot->canHoldProperty(music, QStringLiteral("volume")));
        ASSERT_NE(snapshot->addSnapshotProperty(music, QStringLiteral("volume")), nullptr);
    });
    copyToClipboard({ snapshot });
    // Reached through the relation's name. Both a missing list and a list of another type end up
    // as null here and stop the test.
    auto* list = qobject_cast<Folder*>(mixer()->relationshipDestinations("snapshotList").value(0));
    ASSERT_NE(list, nullptr);

    PasteFromClipboardCommand kept(new WorkspaceItemPasteDestination(list));
    ASSERT_TRUE(pasteChecked(kept));
    auto* pasted = qobject_cast<Snapshot*>(list->items().last());
    // A paste appends at the end of the list. The comparison with the original rules out that
    // nothing was added.
    ASSERT_TRUE(pasted && pasted != snapshot);
    ASSERT_EQ(pasted->snapshotProperties().size(), 1);
    // While the bus exists the pasted property refers to that very bus, not to a copy of it.
    EXPECT_EQ(pasted->snapshotProperties().first()->automatableObject(), music);

    // Deleted after the copy, so the clipboard still holds a property that names the bus.
    edit([&] { music->deleteObject(); });
    ASSERT_FALSE(music->isConnectedToGraph());
    PasteFromClipboardCommand dropped(new WorkspaceItemPasteDestination(list));
    ASSERT_TRUE(pasteChecked(dropped));
    pasted = qobject_cast<Snapshot*>(list->items().last());
    ASSERT_NE(pasted, nullptr);
    // The number shows that this is the third snapshot of that name and not the one pasted before,
    // which still has its property.
    EXPECT_EQ(pasted->name(), "Quiet (3)");
    // Losing the property does not stop the snapshot itself from being pasted.
    EXPECT_TRUE(pasted->snapshotProperties().isEmpty());
    // Nor its track of the bus: what the paste keeps is placed in the project, and the save writes it.
    for (const SnapshotTrack* track : pasted->snapshotTracks())
        EXPECT_TRUE(track->isInGraph()) << model_check::objectText(track).toStdString();
}

// Automation and modulators of an effect have their place inside an event. The same effect is
// pasted onto a project bus and onto another event's track, and just the second takes them along.
TEST_F(PasteRulesTest, EffectsPastedOntoAProjectBusLeaveTheirAutomationAndModulatorsBehind)
{
    Event* source = newEvent(QStringLiteral("Source"));
    GroupTrack* track = source->groupTracks().first();
    auto* bus = qobject_cast<MixerBus*>(track->bus());
    ASSERT_NE(bus, nullptr);
    auto* compressor = qobject_cast<AutomatableObject*>(addEffect(bus, "CompressorEffect"));
    ASSERT_NE(compressor, nullptr);
    AutomationTrack* automation = nullptr;
    edit([&] {
        // An effect's automation lies on the group track, while the property it drives belongs to
        // the effect. That is why the track is made on one and pointed at the other.
        ManagedObjectPtr automationMade = createNewObject(track, QStringLiteral("AutomationTrack"));
        held.append(automationMade);
        automation = qobject_cast<AutomationTrack*>(automationMade.data());
        ASSERT_NE(automation, nullptr);
        automation->setAutomatedProperty(compressor, QStringLiteral("threshold"));
        track->addAutomationTrack(automation);
        ManagedObjectPtr made = createNewObject(compressor, QStringLiteral("RandomizerModulator"));
        held.append(made);
        auto* modulator = qobject_cast<Modulator*>(made.data());
        ASSERT_NE(modulator, nullptr);
        // On the same property as the automation, so that one lookup by name is enough to see both
        // kinds after the paste.
        modulator->attachTo(compressor, QStringLiteral("threshold"));
    });
    ASSERT_NE(automation, nullptr);
    curveOf(automation, source->timeline(), { { 0.0, -20.0f }, { 1.0, -10.0f } });
    ASSERT_EQ(compressor->modulators().size(), 1);
    // The effect alone is selected; its automation has to be found by the copy, since it belongs
    // to the track.
    copyToClipboard({ compressor });

    struct Case
    {
        const char* name;
        MixerBus* bus;
        // Whether the modulator and the automation are expected on the pasted effect.
        bool automated;
    };
    Event* other = newEvent(QStringLiteral("Other"));
    auto* otherBus = qobject_cast<MixerBus*>(other->groupTracks().first()->bus());
    // Hangs below the master bus of the mixer, outside of any event, so there is no timeline its
    // automation could follow.
    auto* sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), mixer()->masterBus());
    const Case cases[] = { { "project bus", sfx, false }, { "another event's track", otherBus, true } };
    for (const Case& row : cases) {
        EffectChainPasteDestination* destination = new EffectChainPasteDestination(row.bus->effectChain(), nullptr);
        PasteFromClipboardCommand command(destination);
        ASSERT_TRUE(command.canExecute()) << row.name;
        // Leaving the automation behind happens without a question. Should one come up, Cancel
        // would stop the paste and the test.
        AnsweringInterceptor unasked(QMessageBox::Cancel);
        ASSERT_TRUE(pasteChecked(command)) << row.name;
        EXPECT_TRUE(unasked.titles.isEmpty()) << row.name;
        AutomatableObject* pasted = nullptr;
        // The effect is looked up by its entity, so the test does not depend on what else the
        // chain holds or where the paste puts it.
        for (MixerEffect* effect : row.bus->effectChain()->effects()) {
            if (effect->entity()->name() == "CompressorEffect")
                pasted = effect;
        }
        ASSERT_NE(pasted, nullptr) << row.name;
        EXPECT_EQ(pasted->modulators().size(), row.automated ? 1 : 0) << row.name;
        AutomationTrack* pastedAutomation = pasted->automationTrackForProperty(QStringLiteral("threshold"));
        // Compares presence with the expectation, so an automation track on the project bus fails
        // just as a missing one on the event does.
        EXPECT_EQ(pastedAutomation != nullptr, row.automated) << row.name;
        if (pastedAutomation) {
            // The automation has to move to the destination's track along with the effect; the
            // track it was copied from belongs to the other event.
            EXPECT_EQ(pastedAutomation->audioTrack(), other->groupTracks().first());
            ASSERT_EQ(pastedAutomation->automationCurves().size(), 1);
            // The curve follows the destination event's own timeline.
            EXPECT_EQ((*pastedAutomation->automationCurves().begin())->parameter(), other->timeline());
        }
    }
}

// Autopitch is allowed on a game parameter but not on a timeline, so the paste has to ask before
// it removes the modulator. Declining gives up the whole paste.
TEST_F(PasteRulesTest, AutopitchIsRemovedFromSoundsPastedOntoATimelineAfterConfirming)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    GameParameter* rpm = gameParameter(source, QStringLiteral("RPM"), 0.0, 100.0);
    ASSERT_NE(rpm, nullptr);
    EventSound* sound = playerOn(source, nested, rpm, 10.0);
    edit([&] {
        ManagedObjectPtr made = createNewObject(sound, QStringLiteral("AutopitchModulator"));
        held.append(made);
        auto* autopitch = qobject_cast<AutopitchModulator*>(made.data());
        ASSERT_NE(autopitch, nullptr);
        // Set up through its own call instead of attachTo, which the other modulators in these
        // tests use.
        autopitch->setupForProperty(sound, QStringLiteral("pitch"));
    });
    // Makes sure there is a modulator to remove; otherwise the first row would pass without the
    // rule.
    ASSERT_EQ(sound->modulators().size(), 1);
    copyToClipboard({ sound });
    const QString message = QStringLiteral(
        "Autopitch modulation is not supported on the timeline. The modulator will be removed from its sound.");

    struct Case
    {
        const char* name;
        bool onTimeline;
        // Yes continues and No cancels. The last row uses Cancel because no question is expected
        // there.
        int answer;
        bool pasted;
        // Looked at for pasted rows alone, so the 0 of the cancelled row has no meaning.
        int modulators;
    };
    const Case cases[] = {
        { "timeline, continue", true, QMessageBox::Yes, true, 0 },
        { "timeline, cancel", true, QMessageBox::No, false, 0 },
        { "game parameter", false, QMessageBox::Cancel, true, 1 },
    };
    for (const Case& row : cases) {
        Event* event = newEvent(QStringLiteral("Shot"));
        // The cast gives both branches of the conditional a common type. The game parameter has
        // the same range as the copied one, 0..100, so no question about scaling mixes with the
        // one under test.
        Parameter* parameter
            = row.onTimeline ? static_cast<Parameter*>(event->timeline()) : gameParameter(event, "RPM", 0.0, 100.0);
        GroupTrack* track = event->groupTracks().first();
        AnsweringInterceptor answer(row.answer);
        PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, parameter, 0.0));
        EXPECT_EQ(pasteChecked(command), row.pasted) << row.name;
        // The list must match exactly: one message on the timeline, none at all on the game
        // parameter.
        EXPECT_EQ(answer.detailedTexts, row.onTimeline ? QStringList { message } : QStringList()) << row.name;
        const QList<Module*> modules = modulesOf(track);
        ASSERT_EQ(modules.size(), row.pasted ? 1 : 0) << row.name;
        if (row.pasted) {
            EXPECT_EQ(modules.first()->modulators().size(), row.modulators) << row.name;
        }
    }
}

// A track can hold sounds of the event's timeline next to sounds of a transition timeline. The
// transition belongs to the source event, so its sounds may be pasted there and are dropped
// elsewhere.
TEST_F(PasteRulesTest, InstrumentsOfATransitionTimelineStayInTheirOwnEvent)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    TransitionMarker* marker = nullptr;
    TransitionTimeline* transition = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(source, QStringLiteral("TransitionMarker"));
        held.append(made);
        marker = qobject_cast<TransitionMarker*>(made.data());
        ASSERT_NE(marker, nullptr);
        // The marker is placed completely, on timeline and marker track, before the transition
        // timeline is given to it.
        marker->setPosition(2.0);
        source->timeline()->addMarker(marker);
        marker->setMarkerTrack(source->markerTracks().first());
        ManagedObjectPtr timeline = createNewObject(source, QStringLiteral("TransitionTimeline"));
        held.append(timeline);
        transition = qobject_cast<TransitionTimeline*>(timeline.data());
        ASSERT_NE(transition, nullptr);
        transition->setPropertyValue("length", 2.0);
        transition->addRelationshipDestination("event", marker);
        // The timeline is tied to the marker twice, through the relation and as its owner.
        transition->setOwner(marker);
    });
    ASSERT_TRUE(marker && transition);
    GroupTrack* track = source->groupTracks().first();
    // Setting up the transition timeline may already have put modules on this track. They are
    // remembered before the test adds its own, so that the expected count can include them.
    const QSet<Module*> before = track->modules();
    for (Module* module : before)
        ASSERT_EQ(module->parameter(), transition);
    playerOn(source, nested, source->timeline(), 4.0);
    // Starts at 0.5 on the transition's own axis, which is 2.0 long, and not at 0.5 of the event.
    EventSound* inTransition = playerOn(source, nested, transition, 0.5);
    ASSERT_EQ(inTransition->parameter(), transition);
    copyToClipboard({ track });

    struct Case
    {
        const char* name;
        Event* event;
        // In its own event the copy has the added sound plus those noted before, all still on the
        // same transition timeline. In another event none of them may remain.
        int transitionSounds;
    };
    Event* other = newEvent(QStringLiteral("Other"));
    const Case cases[] = { { "own event", source, 1 + before.size() }, { "another event", other, 0 } };
    for (const Case& row : cases) {
        // Remembered so that the last track can be shown to be new; without it a paste that adds
        // nothing would be judged by an old track.
        const QList<GroupTrack*> tracks = row.event->groupTracks();
        PasteFromClipboardCommand command(new EventPasteDestination(row.event, nullptr, true));
        ASSERT_TRUE(command.canExecute()) << row.name;
        ASSERT_TRUE(pasteChecked(command)) << row.name;
        GroupTrack* pasted = row.event->groupTracks().last();
        ASSERT_FALSE(tracks.contains(pasted)) << row.name;
        int onTimeline = 0;
        int onTransition = 0;
        // A module on neither of the two parameters is counted nowhere, so it shows up as a total
        // that is too low.
        for (Module* module : pasted->modules()) {
            if (module->parameter() == row.event->timeline())
                ++onTimeline;
            else if (module->parameter() == transition)
                ++onTransition;
        }
        // The ordinary sound lands on the timeline of the event pasted into, whichever event that
        // is.
        EXPECT_EQ(onTimeline, 1) << row.name;
        // The transition timeline's own sounds sit on the track as well.
        EXPECT_EQ(onTransition, row.transitionSounds) << row.name;
    }
}

// Checks the rule twice: first the filter by itself on the copied reference, then the complete
// paste and the output the bus ends up with.
TEST_F(PasteRulesTest, ATrackPastedIntoAnotherEventDoesNotKeepTheRoutingIntoItsOldEventsTrack)
{
    Event* source = newEvent(QStringLiteral("Source"));
    GroupTrack* group = source->groupTracks().first();
    GroupTrack* routed = nullptr;
    edit([&] {
        routed = source->addGroupTrack(QStringLiteral("Routed"));
        ASSERT_NE(routed, nullptr);
        // Sends the new track's bus into the bus of the first track of the same event, which is
        // not copied along.
        ASSERT_TRUE(qobject_cast<MixerBus*>(routed->bus())->setOutput(qobject_cast<MixerGroup*>(group->bus())));
    });
    ManagedObjectCopyMimeData* data = copyToClipboard({ routed });
    // The copied graph is read directly, because the rule works on the copy's reference and not on
    // the bus it stands for.
    const ObjectCopyResult graph = data->pasteContext()->result();
    ManagedObject* trackCopy = data->pasteContext()->copiesOf({ routed }).value(0);
    ASSERT_NE(trackCopy, nullptr);
    ManagedObject* busCopy = trackCopy->relationshipDestinations("mixerGroup").value(0);
    ASSERT_NE(busCopy, nullptr);
    ManagedObject* outputReference = busCopy->relationshipDestinations("output").value(0);
    // Confirms that the reference found is the one to the first track's bus; the filter check
    // below would otherwise be about something else.
    ASSERT_EQ(graph.referencedObjectByPath(outputReference, QString()), group->bus());

    Event* other = newEvent(QStringLiteral("Other"));
    {
        // The filter is run by hand: the destination accepts the logic object, which then knows
        // whether the reference may come along.
        EventPasteDestination destination(other, nullptr, true);
        PasteReport report;
        PasteCommandLogicToFilterDestination logic(project->model(), &graph, &report, outputReference);
        destination.accept(&logic);
        EXPECT_TRUE(logic.isRejected());
        // The routing is dropped silently. An entry in the report would be something to confirm
        // with the user.
        EXPECT_TRUE(report.modifications().isEmpty());
    }
    PasteFromClipboardCommand command(new EventPasteDestination(other, nullptr, true));
    ASSERT_TRUE(pasteChecked(command));
    GroupTrack* pasted = other->groupTracks().last();
    EXPECT_EQ(pasted->name(), "Routed");
    // With its old output gone, the bus goes to the master bus of the event it was pasted into.
    EXPECT_EQ(qobject_cast<MixerBus*>(pasted->bus())->output(), other->masterTrack()->bus());
}

// The destination has no Speed parameter at first, so the paste makes one, with the range kept in
// the clipboard. The second paste has to find it again instead of making another.
TEST_F(PasteRulesTest, AutomationOfAPastedInstrumentFindsOrMakesTheDestinationsParameterWithTheCopiedRange)
{
    Event* source = newEvent(QStringLiteral("Source"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    GameParameter* speed = gameParameter(source, QStringLiteral("Speed"), 0.0, 10.0);
    ASSERT_NE(speed, nullptr);
    EventSound* sound = playerOn(source, nested, source->timeline(), 1.0);
    AutomationTrack* automation = nullptr;
    edit([&] { automation = sound->createAutomationTrack(QStringLiteral("volume")); });
    ASSERT_NE(automation, nullptr);
    curveOf(automation, speed, { { 0.0, 0.0f }, { 10.0, -6.0f } });
    copyToClipboard({ sound });
    // The copy keeps the range the parameter had when it was copied.
    edit([&] { speed->setRange(0.0, 4.0); });

    Event* event = newEvent(QStringLiteral("Shot"));
    GroupTrack* track = event->groupTracks().first();
    // A parameter made with the copied range fits the curve exactly, so there is nothing to ask
    // about scaling.
    AnsweringInterceptor unasked(QMessageBox::Cancel);
    PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, event->timeline(), 1.0));
    ASSERT_TRUE(pasteChecked(command));
    EXPECT_TRUE(unasked.titles.isEmpty());
    const QList<Module*> modules = modulesOf(track);
    ASSERT_EQ(modules.size(), 1);
    AutomationTrack* pasted = modules.first()->automationTrackForProperty(QStringLiteral("volume"));
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->automationCurves().size(), 1);
    AutomationCurve* curve = *pasted->automationCurves().begin();
    auto* made = qobject_cast<GameParameter*>(curve->parameter());
    ASSERT_NE(made, nullptr);
    // The curve must not go on pointing at the parameter of the source event.
    EXPECT_NE(made, speed);
    EXPECT_EQ(made->event(), event);
    EXPECT_EQ(made->name(), "Speed");
    // The range from the time of the copy, 0..10, and not the 0..4 that the source parameter has
    // by now.
    EXPECT_EQ(made->range(), (Parameter::Range { 0.0, 10.0 }));
    // Kept as copied: with a range of 0..4 the point at 10 would lie outside.
    EXPECT_EQ(pointsOf(curve), (QList<QPair<double, float>> { { 0.0, 0.0f }, { 10.0, -6.0f } }));

    // A second paste finds that parameter.
    PasteFromClipboardCommand again(new AudioTrackPasteDestination(track, event->timeline(), 5.0));
    ASSERT_TRUE(pasteChecked(again));
    for (Module* module : modulesOf(track)) {
        AutomationTrack* volume = module->automationTrackForProperty(QStringLiteral("volume"));
        ASSERT_NE(volume, nullptr);
        EXPECT_EQ((*volume->automationCurves().begin())->parameter(), made);
    }
}

// Each row pastes into a new project that has a matching file, a file of another size, or none at
// the same path. The first is shared; in the others the file is brought over.
TEST_F(PasteRulesTest, AnAudioFileOfAnotherProjectIsReusedWhenPathAndSizeMatchElseImported)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Hits/Hit.wav"), 8000));
    AudioFile* file = audioFile(QStringLiteral("Hits/Hit.wav"));
    ASSERT_NE(file, nullptr);
    Event* event = newEvent(QStringLiteral("Shot"));
    ASSERT_NE(soundOf(event, file), nullptr);
    copyToClipboard({ event });

    struct Case
    {
        const char* name;
        int frames; // of the destination's own file at that path, 0 for none
        // True if the pasted sound has to use the destination's own AudioFile object.
        bool reused;
    };
    const Case cases[] = {
        { "same path and size", 8000, true },
        { "same path, other size", 4000, false },
        { "not there", 0, false },
    };
    for (const Case& row : cases) {
        auto other = std::make_unique<WorkspaceDataSet>();
        QTemporaryDir folder;
        // The new project is saved first, before its assets folder is used.
        ASSERT_FALSE(savedFiles(other.get(), folder.path()).isEmpty()) << row.name;
        auto* assets = MasterAssetFolder::existingInstance(other->model());
        ASSERT_NE(assets, nullptr);
        // The subfolder has to exist before the sound is written into it.
        ASSERT_TRUE(QDir().mkpath(assets->assetsFolder().absoluteFilePath(QStringLiteral("Hits"))));
        AudioFile* own = nullptr;
        ManagedObjectPtr ownHeld;
        // With no frames there is no own file and own stays null. The pasted file is known not to
        // be null, so the comparison further down then gives false as expected.
        if (row.frames) {
            const QString path = assets->assetsFolder().absoluteFilePath(QStringLiteral("Hits/Hit.wav"));
            WavFixture wav;
            wav.rate = 8000;
            // Just the number of frames varies: 8000 matches the copied file, while 4000 makes a
            // shorter file under the same path.
            ASSERT_TRUE(wav.writeSine(path, row.frames, 440.0)) << row.name;
            UndoMacroScope macro(QStringLiteral("Own File"));
            Entity* type = other->model()->entity(QStringLiteral("AudioFile"));
            // Created with a fresh id, so a reuse cannot come from equal ids; path and size have
            // to decide.
            ownHeld = ManagedObjectPtr(ManagedObjectFactory(other->model()).create(*type, QUuid::createUuid()));
            own = qobject_cast<AudioFile*>(ownHeld.data());
            ASSERT_NE(own, nullptr);
            own->initializeAssetPath(QStringLiteral("Hits/Hit.wav"), false);
        }
        auto* events = qobject_cast<Folder*>(other->workspace()->masterEventFolder());
        PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(events));
        // Undone, an imported file leaves the assets folder again.
        ASSERT_TRUE(pasteChecked(command, other.get())) << row.name;
        auto* pasted = qobject_cast<Event*>(events->items().last());
        ASSERT_NE(pasted, nullptr) << row.name;
        QList<SingleSound*> sounds;
        for (Module* module : pasted->groupTracks().first()->modules())
            sounds << qobject_cast<SingleSound*>(module);
        ASSERT_EQ(sounds.size(), 1) << row.name;
        ASSERT_NE(sounds.first(), nullptr) << row.name;
        AudioFile* used = sounds.first()->audioFile();
        ASSERT_NE(used, nullptr) << row.name;
        // Whether reused or imported, the file object has to belong to the destination project and
        // not to the one copied from.
        EXPECT_EQ(used->model(), other->model()) << row.name;
        EXPECT_EQ(used == own, row.reused) << row.name;
        EXPECT_TRUE(QFile::exists(used->absoluteFilePath())) << row.name;
        if (!row.reused) {
            // An import is recognised by the size of the file on disk. In the row with 4000 frames
            // this also shows that the sound does not play the shorter file.
            EXPECT_EQ(QFileInfo(used->absoluteFilePath()).size(), QFileInfo(file->absoluteFilePath()).size()) << row.name;
        }
        // The entry is keyed by the address of the data set, so it goes before the data set does.
        // A later row may get the same address and would otherwise find the old folder.
        saveFolders.erase(other.get());
    }
}

// A paste into another project imports the audio files its sounds play where every import does: a file that cannot
// be read, has more channels than a sound, is no audio or does not read as audio is named with its reason in the
// paste's confirmation and the sound comes without it; one cut short is imported and named.
TEST_F(PasteRulesTest, AnAudioFileAPasteCannotImportWellIsNamedWithItsReasonBeforeThePaste)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Hits/Hit.wav"), 8000));
    AudioFile* file = audioFile(QStringLiteral("Hits/Hit.wav"));
    ASSERT_NE(file, nullptr);
    Event* event = newEvent(QStringLiteral("Shot"));
    ASSERT_NE(soundOf(event, file), nullptr);
    copyToClipboard({ event });
    // The path is noted before the file is replaced, as the messages are expected to name it.
    const QString source = file->absoluteFilePath();
    for (const bad_import_files::BadFile& bad : bad_import_files::badFiles()) {
        // The assertions below carry no row name, so the trace tells which bad file a failure
        // belongs to.
        SCOPED_TRACE(bad.what);
        // The pasted sound's file keeps its name: bytes that are no audio under a sound file's name are a file
        // that does not read as audio, the table's empty one.
        if (QFileInfo(bad.name).suffix() != QFileInfo(source).suffix())
            continue;
        // The copied sound's file on disk becomes the bad one.
        ASSERT_TRUE(QFile::remove(source));
        // The event was copied while the file was still good and is not copied again, so the paste
        // meets the bad file when it reads the disk.
        ASSERT_TRUE(bad.make(source));
        auto other = std::make_unique<WorkspaceDataSet>();
        QTemporaryDir folder;
        ASSERT_FALSE(savedFiles(other.get(), folder.path()).isEmpty());
        auto* assets = MasterAssetFolder::existingInstance(other->model());
        ASSERT_NE(assets, nullptr);
        auto* events = qobject_cast<Folder*>(other->workspace()->masterEventFolder());
        // Yes accepts the confirmation, so the paste goes on in spite of the problem it names.
        AnsweringInterceptor answer(QMessageBox::Yes);
        PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(events));
        ASSERT_TRUE(pasteChecked(command, other.get()));
        // The messages are joined and searched for the expected sentence, so other remarks in the
        // same confirmation do no harm.
        const QString told = answer.detailedTexts.join(QLatin1Char('\n'));
        auto* pasted = qobject_cast<Event*>(events->items().last());
        ASSERT_NE(pasted, nullptr);
        const auto modules = pasted->groupTracks().first()->modules();
        // The sound comes in both cases; what differs is whether it has an audio file.
        ASSERT_EQ(modules.size(), 1);
        auto* sound = qobject_cast<SingleSound*>(*modules.begin());
        ASSERT_NE(sound, nullptr);
        // A file that is cut short still has sound to play, so it is imported and the message just
        // warns about it.
        if (bad.imported) {
            EXPECT_TRUE(told.contains(QStringLiteral("The audio file \"%1\" is cut short: %2. It is imported with what it "
                                                     "holds.").arg(source, bad.said)))
                << told.toStdString();
            ASSERT_NE(sound->audioFile(), nullptr);
            EXPECT_EQ(sound->audioFile()->model(), other->model());
        } else {
            EXPECT_TRUE(told.contains(QStringLiteral("Cannot import \"%1\": %2. The pasted sound has no audio file.")
                                          .arg(source, bad.said)))
                << told.toStdString();
            EXPECT_EQ(sound->audioFile(), nullptr);
            // A refused file must not leave anything in the destination's assets folder either.
            EXPECT_FALSE(QFileInfo::exists(assets->assetsFolder().absoluteFilePath(QStringLiteral("Hits/Hit.wav"))));
        }
        saveFolders.erase(other.get());
    }
}

// A spatial effect needs an event around it. The project bus refuses it with a message, while the
// track of another event takes it without one.
TEST_F(PasteRulesTest, ASpatialEffectIsPastedOntoAnEventsTrackButNotOntoAProjectBus)
{
    Event* source = newEvent(QStringLiteral("Source"));
    ManagedObject* panner = addEffect(qobject_cast<MixerBus*>(source->groupTracks().first()->bus()), "SpatialiserEffect");
    ASSERT_NE(panner, nullptr);
    copyToClipboard({ panner });
    Event* other = newEvent(QStringLiteral("Other"));
    auto* sfx = newBus<MixerGroup>("MixerGroup", QStringLiteral("Sfx"), mixer()->masterBus());

    struct Case
    {
        const char* name;
        MixerBus* bus;
        // Cancel in the row that should ask nothing, Yes in the row that has a message to accept.
        int answer;
        QStringList messages;
        bool pasted;
    };
    const Case cases[] = {
        { "another event's track", qobject_cast<MixerBus*>(other->groupTracks().first()->bus()), QMessageBox::Cancel, {}, true },
        { "project bus", sfx, QMessageBox::Yes,
            { "A spatial effect can only be placed on the effect chain of an event. The effect will not be pasted." },
            false },
    };
    for (const Case& row : cases) {
        // The chain may hold effects from the start, so the result is measured against the count
        // before the paste.
        const int effects = row.bus->effectChain()->effects().size();
        AnsweringInterceptor answer(row.answer);
        PasteFromClipboardCommand command(new EffectChainPasteDestination(row.bus->effectChain(), nullptr));
        // True for both rows: when the one copied effect is left out, the confirmed paste still
        // counts as carried out.
        ASSERT_TRUE(pasteChecked(command)) << row.name;
        EXPECT_EQ(answer.detailedTexts, row.messages) << row.name;
        EXPECT_EQ(row.bus->effectChain()->effects().size(), effects + (row.pasted ? 1 : 0)) << row.name;
    }
}

// The format of a bus follows from what it plays. A pasted event has to end up with the same
// formats as the original on its tracks and on its master.
TEST_F(PasteRulesTest, APastedEventsBusesCarryTheFormatsOfWhatTheyPlay)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Wide.wav"), 8000, 2));
    AudioFile* file = audioFile(QStringLiteral("Wide.wav"));
    ASSERT_NE(file, nullptr);
    Event* event = newEvent(QStringLiteral("Shot"));
    // The second track gets no sound, so it serves as the contrast to the first.
    edit([&] { event->addGroupTrack(QStringLiteral("Dry")); });
    ASSERT_NE(soundOf(event, file), nullptr);
    auto* wide = qobject_cast<MixerBus*>(event->groupTracks().first()->bus());
    auto* dry = qobject_cast<MixerBus*>(event->groupTracks().last()->bus());
    auto* master = qobject_cast<MixerBus*>(event->masterTrack()->bus());
    ASSERT_TRUE(wide && dry && master);
    // If both buses had the same format, a paste that lost the formats could still pass the
    // comparison below.
    ASSERT_NE(wide->outputFormat(), dry->outputFormat());
    copyToClipboard({ event });

    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(masterEvents()));
    ASSERT_TRUE(pasteChecked(command));
    auto* pasted = qobject_cast<Event*>(masterEvents()->items().last());
    ASSERT_TRUE(pasted && pasted != event);
    // Has to match before the loop, which uses one index for the tracks of both events.
    ASSERT_EQ(pasted->groupTracks().size(), event->groupTracks().size());
    for (int i = 0; i < event->groupTracks().size(); ++i) {
        // Compared pair by pair, so formats that ended up on the wrong track are noticed too.
        EXPECT_EQ(qobject_cast<MixerBus*>(pasted->groupTracks().at(i)->bus())->outputFormat(),
            qobject_cast<MixerBus*>(event->groupTracks().at(i)->bus())->outputFormat())
            << i;
    }
    EXPECT_EQ(qobject_cast<MixerBus*>(pasted->masterTrack()->bus())->outputFormat(), master->outputFormat());
}

// Removal happens per sound: those that play the destination event go, and a sound of another
// event copied along with them stays.
TEST_F(PasteRulesTest, AnEventSoundPastedIntoTheEventItPlaysIsRemoved)
{
    // The copy carries the played browser event, which the paste would share with the
    // destination's event of that name: the sound would play the event it is in.
    Event* source = newEvent(QStringLiteral("Source"));
    Event* shot = newEvent(QStringLiteral("Shot"));
    Event* other = newEvent(QStringLiteral("Other"));
    struct Case
    {
        // How many sounds play the destination event. One and three are used because the message
        // has a singular and a plural wording.
        int count;
        QString message;
    };
    const Case cases[] = {
        { 1, "Pasting an event sound that references \"Shot\" would cause infinite recursion. The event sound will be removed." },
        { 3, "Pasting event sounds that reference \"Shot\" would cause infinite recursion. The event sounds will be removed." },
    };
    for (const Case& row : cases) {
        QList<ManagedObject*> copied;
        for (int i = 0; i < row.count; ++i)
            copied << player(source, shot);
        // The one sound that may be pasted. It shows that the rule does not empty the whole
        // clipboard.
        copied << player(source, other);
        copyToClipboard(copied);
        GroupTrack* track = shot->groupTracks().first();
        // Taken anew for each row, as both rows paste onto the same track.
        const int before = track->modules().size();
        AnsweringInterceptor answer(QMessageBox::Yes);
        PasteFromClipboardCommand command(new AudioTrackPasteDestination(track, shot->timeline(), 1.0));
        ASSERT_TRUE(command.canExecute());
        ASSERT_TRUE(pasteChecked(command)) << row.count;
        // Three sounds are reported together in one message and not in three.
        EXPECT_EQ(answer.detailedTexts, QStringList { row.message }) << row.count;
        // Only the sound of the other event is pasted.
        ASSERT_EQ(track->modules().size(), before + 1) << row.count;
        // Goes through the whole track and not just the new module, so a sound that plays its own
        // event is found wherever it came from.
        for (Module* module : track->modules())
            EXPECT_NE(module->relationshipDestinations("event").value(0), shot) << "the event plays itself";
    }
}
