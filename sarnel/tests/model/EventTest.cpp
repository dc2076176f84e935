// A new event is made whole (mixer, tracks, timeline, marker track), keeps its structure
// through a save and a reopen, and its lookups, tags, group tracks and marker tracks behave
// as the editors rely on.
#include "EventModelTestSupport.h"

#include "../app/ProjectTestSupport.h"
#include "AudioFile.h"
#include "UnitOfWork.h"
#include "Model/Sound.h"
#include "Model/BuiltInParameters.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMixer.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/Timeline.h"
#include "Model/UserProperty.h"
#include "Model/Runtime/RuntimeParameter.h"

#include <QSignalSpy>

using namespace persistence_test;

namespace {

// Each test builds its events in a project supplied by the fixture, changes them inside edit, and
// reads the model back through pointers, lookups and instance counts. An edit closes as one undo
// step, so a single undo() has to take back everything done in it. The reopen test goes further
// and compares the stored graph with that of a second project read from the same folder. Objects
// that a test creates directly are appended to held when they have to outlive the local pointer
// that made them.
class EventTest : public EventModelTest
{
};

// Turns a chain into the entity names of its effects, in chain order, so that it can be compared
// with plain strings. Each pointer in the list must be non-null.
QStringList entityNames(const QList<MixerEffect*>& effects)
{
    QStringList names;
    for (MixerEffect* effect : effects)
        names.append(effect->entity()->name());
    return names;
}

} // namespace

TEST_F(EventTest, ANewEventHasItsMixerTracksTimelineAndMarkerTrack)
{
    struct Case
    {
        bool is2D;
        QStringList masterEffects;
    };
    // The expected names are written in sorted order, because the names read from the chain are
    // sorted before the comparison.
    const Case cases[] = {
        { false, { QStringLiteral("MixerBusFader"), QStringLiteral("SpatialiserEffect") } },
        { true, { QStringLiteral("MixerBusFader") } },
    };
    // Both passes run in the same project, so the 3D event still exists when the 2D one is made.
    // That is why the instance count at the end of the loop is 1 in the first pass and 2 in the
    // second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.is2D ? "2D" : "3D");
        Event* event = newEvent(c.is2D);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->name(), QStringLiteral("New Event"));
        EXPECT_EQ(event->folder(), workspace->masterEventFolder());
        EXPECT_TRUE(event->isInGraph());

        EventMixer* eventMixer = event->mixer();
        ASSERT_NE(eventMixer, nullptr);
        EXPECT_EQ(eventMixer->event(), event);
        MasterTrack* master = event->masterTrack();
        ASSERT_NE(master, nullptr);
        ASSERT_NE(eventMixer->masterBus(), nullptr);
        // The master track and the event's mixer must lead to one and the same bus. Were they two
        // buses, edits on the track would not reach what the mixer plays through.
        EXPECT_EQ(master->mixerGroup(), eventMixer->masterBus());
        EXPECT_EQ(eventMixer->masterBus()->entity()->name(), QStringLiteral("EventMixerMaster"));
        ASSERT_NE(master->mixerMaster()->effectChain(), nullptr);
        QStringList effects = entityNames(master->mixerMaster()->effectChain()->effects());
        // Only the set of effects matters here, not their order in the chain.
        effects.sort();
        EXPECT_EQ(effects, c.masterEffects);

        const QList<GroupTrack*> groups = event->groupTracks();
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups.first()->name(), QStringLiteral("Audio 1"));
        EXPECT_EQ(groups.first()->outputTrack(), master);
        // The routing exists twice, between the tracks and between their mixer groups, and both
        // have to agree.
        EXPECT_EQ(groups.first()->mixerGroup()->output(), master->mixerGroup());
        EXPECT_TRUE(event->returnTracks().isEmpty());

        ASSERT_NE(event->mixerInput(), nullptr);
        // This mixer is the fixture's, whose master bus lies outside the event, and not the local
        // eventMixer.
        EXPECT_EQ(event->mixerInput()->output(), mixer->masterBus());
        EXPECT_NE(event->automatableProperties(), nullptr);
        ASSERT_NE(event->timeline(), nullptr);
        EXPECT_EQ(event->timeline()->name(), QStringLiteral("Timeline"));
        EXPECT_EQ(event->timeline()->event(), event);
        EXPECT_EQ(event->markerTracks().size(), 1);
        // The timeline is an axis of the event too, but it does not count among the parameters, so
        // the list starts empty.
        EXPECT_TRUE(event->parameters().isEmpty());
        // The group tracks come first and the master track last. The comparison depends on that
        // order.
        EXPECT_EQ(event->audioTracks(), (QList<AudioTrack*> { groups.first(), master }));
        // The parts are the only ones of their kind in the event.
        EXPECT_EQ(project->entity(QStringLiteral("EventMixer"))->instances(false).size(), c.is2D ? 2 : 1);
    }
}

TEST_F(EventTest, CompletedByTheSchemaFirstTheSetUpAddsNoSecondParts)
{
    ManagedObjectPtr made;
    // Creating the object by its entity name already gives it the parts that the schema asks for,
    // before any event set-up has run.
    edit([&] { made = createNewObject(workspace, QStringLiteral("Event")); });
    auto* event = qobject_cast<Event*>(made.data());
    ASSERT_NE(event, nullptr);
    held.append(made);
    // The set-up now meets an event that has parts. It has to take those over and add just what is
    // still absent, such as the routing to the master bus checked at the end.
    edit([&] { event->setUpNewEvent(workspace, false); });

    // These counts cover the whole project and not just what the event links to, so a second mixer
    // left lying about without a link would still show up as 2.
    EXPECT_EQ(project->entity(QStringLiteral("EventMixer"))->instances(false).size(), 1);
    EXPECT_EQ(project->entity(QStringLiteral("EventMixerMaster"))->instances(false).size(), 1);
    EXPECT_EQ(project->entity(QStringLiteral("MasterTrack"))->instances(false).size(), 1);
    EXPECT_EQ(project->entity(QStringLiteral("Timeline"))->instances(false).size(), 1);
    EXPECT_EQ(event->markerTracks().size(), 1);
    EXPECT_EQ(event->groupTracks().size(), 1);
    ASSERT_NE(event->masterTrack(), nullptr);
    // One instance of each part is not enough. The master track must also be linked to the bus of
    // the mixer that was kept.
    EXPECT_EQ(event->masterTrack()->mixerGroup(), event->mixer()->masterBus());
    EXPECT_EQ(event->mixerInput()->output(), mixer->masterBus());
}

TEST_F(EventTest, ANewEventSurvivesASaveAndAReopenUnchanged)
{
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    GameParameter* distance = nullptr;
    // One edit touches different kinds of stored data: a parameter with its range, a further track
    // in an ordered list, a shared tag and a plain text value.
    edit([&] {
        distance = qobject_cast<GameParameter*>(
            event->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 50.0));
        event->addGroupTrack(QStringLiteral("Footsteps"));
        event->addTag(QStringLiteral("loud"));
        event->setNote(QStringLiteral("a note"));
    });
    ASSERT_NE(distance, nullptr);
    // The id is copied out now because the event pointer is of no use once the project has been
    // reset. The id is what finds the event again after the reopen.
    const QUuid eventId = event->id();
    const QString projectFile = QDir(projectFolder()).filePath(QStringLiteral("Game.kavro"));
    workspace->setProjectPath(projectFile);
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    // Saving writes the event to a file of its own, named after its id, in the folder of its
    // entity.
    ASSERT_TRUE(project->unit->save());
    EXPECT_TRUE(QFileInfo::exists(
        QDir(projectFolder()).filePath(QStringLiteral("Metadata/Event/%1.xml").arg(eventId.toString()))));
    // The snapshot is taken while the first project still exists, as plain strings that do not
    // depend on its objects.
    const QMap<QString, QString> saved = storedGraph(*project->model);
    // The held references are released before the project they belong to goes away. After the
    // reset, event and distance must not be used any more.
    held.clear();
    project.reset();

    Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    // The objects are loaded before the graph is read, so that the comparison does not depend on
    // which of them some earlier access happened to pull in.
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    const QMap<QString, QString> read = storedGraph(*reopened.model);
    // The loop below walks the saved keys only. An object that the reopen adds would go unnoticed
    // there and is caught by comparing the two key lists.
    EXPECT_EQ(read.keys(), saved.keys());
    for (auto it = saved.begin(); it != saved.end(); ++it)
        EXPECT_EQ(read.value(it.key()).toStdString(), it.value().toStdString());

    auto* loaded = qobject_cast<Event*>(reopened.find(eventId));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->distanceParameter(), nullptr);
    EXPECT_EQ(loaded->distanceParameter()->maximum(), 50.0);
    // The ruler holds a maximum of its own, which must come back in step with that of the
    // parameter.
    EXPECT_EQ(loaded->distanceParameter()->ruler()->maximum(), 50.0);
    // The two are "Audio 1", which the new event brought along, and "Footsteps" at index 1, so the
    // order of the tracks is kept as well.
    EXPECT_EQ(loaded->groupTracks().size(), 2);
    EXPECT_EQ(loaded->groupTracks().at(1)->name(), QStringLiteral("Footsteps"));
    // The lookup ignores case, while the tag itself keeps the spelling it was given.
    EXPECT_EQ(loaded->tagNamed(QStringLiteral("LOUD"))->stringPropertyValue("name"), QStringLiteral("loud"));
}

TEST_F(EventTest, GroupTracksWithoutANameTakeTheFirstFreeAudioNumber)
{
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    GroupTrack* third = nullptr;
    GroupTrack* second = nullptr;
    GroupTrack* named = nullptr;
    // The new event already has "Audio 1", so this leaves a gap at 2.
    edit([&] { third = event->addGroupTrack(QStringLiteral("Audio 3")); });
    // An empty name asks for a generated one. With 1 and 3 taken the first free number is 2,
    // whereas counting on from the highest would give "Audio 4".
    edit([&] { second = event->addGroupTrack(QString()); });
    edit([&] { named = event->addGroupTrack(QStringLiteral("Audio 1")); });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), QStringLiteral("Audio 2"));
    // A given name is used unchanged, even when another track has it.
    EXPECT_EQ(named->name(), QStringLiteral("Audio 1"));
    // A group track made without any routing goes to the master track.
    EXPECT_EQ(third->outputTrack(), event->masterTrack());

    // Deleting a group that others route into routes them where it was routed.
    edit([&] {
        second->setOutputTrack(third);
        named->setOutputTrack(third);
    });
    // Both tracks started out on the master track, so without this check the expectations after
    // the deletion would hold even if the rerouting had done nothing.
    ASSERT_EQ(second->outputTrack(), third);
    edit([&] { third->deleteObject(); });
    EXPECT_EQ(second->outputTrack(), event->masterTrack());
    EXPECT_EQ(named->outputTrack(), event->masterTrack());
    // The deletion and the rerouting it caused are one step, so one undo brings back the track and
    // the routes into it.
    project->dataSet->undoStack()->undo();
    EXPECT_EQ(second->outputTrack(), third);
}

TEST_F(EventTest, BuiltInParametersAreFoundOrCreatedWithTheirNamesAndTheCallersRange)
{
    struct Case
    {
        const QMetaObject* kind;
        // The name handed to the call. It decides the result only in the last row; the other kinds
        // bring their own name.
        const char* name;
        const char* expectedName;
        // The kind that the twin reports. 0 is the plain parameter, and the test expects
        // isBuiltIn() to be true for the other values.
        int runtimeKind;
    };
    // The first row passes a name that has to be dropped in favour of "Distance", and the last one
    // a name that has to be kept.
    const Case cases[] = {
        { &DistanceParameter::staticMetaObject, "ignored", "Distance", 1 },
        { &AngleParameter::staticMetaObject, "", "Event Cone Angle", 2 },
        { &EventOrientationParameter::staticMetaObject, "", "Event Orientation", 3 },
        { &DirectionParameter::staticMetaObject, "", "Direction", 4 },
        { &ElevationParameter::staticMetaObject, "", "Elevation", 5 },
        { &GameParameter::staticMetaObject, "Speed", "Speed", 0 },
    };
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedName);
        Parameter* made = nullptr;
        // The range differs from what a kind would choose for itself. An angle parameter created
        // on its own runs from 0 to 180, but here it must run from -5 to 50.
        edit([&] { made = event->findOrCreateBuiltInParameter(c.kind, QString::fromLatin1(c.name), -5.0, 50.0); });
        auto* parameter = qobject_cast<GameParameter*>(made);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->name(), QString::fromLatin1(c.expectedName));
        EXPECT_EQ(parameter->minimum(), -5.0);
        EXPECT_EQ(parameter->maximum(), 50.0);
        EXPECT_EQ(parameter->runtimeGameParameter()->kind(), c.runtimeKind);
        EXPECT_EQ(parameter->isBuiltIn(), c.runtimeKind != 0);
        // A new parameter is appended, so the list keeps the order of creation.
        EXPECT_EQ(event->parameters().last(), parameter);
        // A second call finds it and leaves its range alone.
        Parameter* again = nullptr;
        // The second call asks for 0 to 20. As the parameter exists, those numbers are ignored and
        // its maximum stays at 50.
        edit([&] { again = event->findOrCreateBuiltInParameter(c.kind, QString::fromLatin1(c.name), 0.0, 20.0); });
        EXPECT_EQ(again, parameter);
        EXPECT_EQ(parameter->maximum(), 50.0);
    }
    // Six rows with two calls each leave six parameters, so none of the second calls made another.
    EXPECT_EQ(event->parameters().size(), 6);
    // Names of plain parameters compare case-sensitively.
    EXPECT_EQ(event->parameterNamed(QStringLiteral("speed")), nullptr);
    Parameter* other = nullptr;
    edit([&] {
        // Since "speed" does not match "Speed", this call creates a further parameter beside the
        // existing one.
        other = event->findOrCreateBuiltInParameter(&GameParameter::staticMetaObject, QStringLiteral("speed"), 0, 1);
    });
    EXPECT_NE(other, event->parameterNamed(QStringLiteral("Speed")));
    // The same lookup also answers for the timeline, although parameters() does not list it.
    EXPECT_EQ(event->builtInParameter(&Timeline::staticMetaObject, QString()), event->timeline());
}

TEST_F(EventTest, ANewBuiltInParameterOfTypedCreationNamesItselfWhileALoadedOneKeepsItsValues)
{
    ManagedObjectPtr made;
    // Creation by entity name runs the set-up for new objects, which fills in the name and the
    // range from 0 to 180.
    edit([&] { made = createNewObject(workspace, QStringLiteral("AngleParameter")); });
    auto* angle = qobject_cast<GameParameter*>(made.data());
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->name(), QStringLiteral("Event Cone Angle"));
    EXPECT_EQ(angle->minimum(), 0.0);
    EXPECT_EQ(angle->maximum(), 180.0);
    // A plain object of the entity (as the loader makes it) runs no new-object set-up.
    ManagedObjectPtr plain(project->entity(QStringLiteral("AngleParameter"))->createInstance(QUuid::createUuid()));
    auto* loaded = qobject_cast<GameParameter*>(plain.data());
    ASSERT_NE(loaded, nullptr);
    // The maximum is 1.0 and not 180.0, which shows that the set-up did not run. If it ran for
    // loaded objects as well, it would overwrite the values read from their file.
    EXPECT_EQ(loaded->maximum(), 1.0);
}

TEST_F(EventTest, LookupsTagsAndUserPropertiesFollowTheirCaseRules)
{
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    edit([&] {
        event->addTag(QStringLiteral("loud"));
        event->addTag(QStringLiteral("gun"));
        event->addTag(QStringLiteral("old"));
    });
    ASSERT_EQ(event->tags().size(), 3);
    // The tag was added as "loud", so finding it under "LOUD" shows that case does not count for
    // tags.
    EXPECT_EQ(event->tagNamed(QStringLiteral("LOUD")), event->tags().first());
    // The search text is the name followed by the tags in their order, each with a leading #.
    EXPECT_EQ(event->searchText(), QStringLiteral("New Event #loud #gun #old"));
    Event* other = newEvent(true);
    ASSERT_NE(other, nullptr);
    // This puts "bang" into the project without giving it to the first event, which is the
    // situation the next rename needs.
    edit([&] { other->addTag(QStringLiteral("bang")); });
    // value(0) yields null for an empty list, where at(0) would not be allowed.
    ManagedObject* bang = other->tags().value(0);
    ManagedObject* gun = event->tags().at(1);
    // The rename changes what the event points to and not the tag object, since other events may
    // share that tag.
    edit([&] { event->renameTag(gun, QStringLiteral("bang")); });
    ASSERT_EQ(event->tags().size(), 3);
    // The existing project tag of that name takes the renamed tag's place; the old tag
    // keeps its name.
    EXPECT_EQ(event->tags().at(1), bang);
    EXPECT_EQ(gun->stringPropertyValue("name"), QStringLiteral("gun"));
    // No tag is called "fresh" yet, so there is none to switch to. The event must end up with a
    // tag of that name at the same index, and the workspace must be able to find it.
    edit([&] { event->renameTag(event->tags().at(2), QStringLiteral("fresh")); });
    EXPECT_EQ(event->tags().at(2)->stringPropertyValue("name"), QStringLiteral("fresh"));
    EXPECT_EQ(workspace->findTag(QStringLiteral("fresh")), event->tags().at(2));

    // The key is set in the initialiser, so the property already has it when it is inserted into
    // the event.
    ManagedObjectPtr made = createNewObject(event, QStringLiteral("UserProperty"),
        [&](ManagedObject* object) { object->setPropertyValue("key", QStringLiteral("Category")); });
    auto* property = qobject_cast<UserProperty*>(made.data());
    ASSERT_NE(property, nullptr);
    edit([&] { event->insertUserProperty(0, property); });
    // The key was stored as "Category", so user properties are found without regard to case,
    // unlike plain parameters.
    EXPECT_EQ(event->userProperty(QStringLiteral("category")), property);
    EXPECT_EQ(event->userProperty(QStringLiteral("other")), nullptr);

    // The plain text form is the id, a space and the event's path.
    const QString text = event->mimeData().value(QStringLiteral("text/plain")).toString();
    EXPECT_EQ(text, QStringLiteral("%1 event:/New Event").arg(event->id().toString()));
}

TEST_F(EventTest, EmptyMarkerTracksGoOnlyFromTheEnds)
{
    struct Case
    {
        // One entry for each track, in order: true if the track gets a marker, false if it stays
        // empty.
        QList<bool> full;
        QList<bool> expected;
    };
    // In the first row the tracks at index 0 and 4 go, while the empty one at index 2 stays
    // because it lies between two full ones. In the second row nothing is full, and one track is
    // left nevertheless.
    const Case cases[] = {
        { { false, true, false, true, false }, { true, false, true } },
        { { false, false }, { false } },
        { { true }, { true } },
    };
    for (const Case& c : cases) {
        Event* event = newEvent(true);
        ASSERT_NE(event, nullptr);
        edit([&] {
            // The count starts at 1 because the new event already has its first marker track.
            for (int i = 1; i < c.full.size(); ++i)
                createNewObject(event, QStringLiteral("MarkerTrack"),
                    [&](ManagedObject* track) { event->insertMarkerTrack(i, track); });
            // Markers are added only after all the tracks are in place, so that index i means the
            // same track here as in the case.
            for (int i = 0; i < c.full.size(); ++i) {
                if (!c.full.at(i))
                    continue;
                MarkerTrack* track = event->markerTracks().at(i);
                // A marker needs both links: one to the track it is shown on and one to the
                // timeline that holds it.
                createNewObject(event, QStringLiteral("NamedMarker"), [&](ManagedObject* marker) {
                    marker->addRelationshipDestination("markerTrack", track);
                    event->timeline()->addMarker(qobject_cast<Marker*>(marker));
                });
            }
        });
        ASSERT_EQ(event->markerTracks().size(), c.full.size());
        edit([&] { event->removeEmptyMarkerTracks(); });
        // Recording whether each remaining track is full checks their number and their order in
        // one comparison.
        QList<bool> left;
        for (MarkerTrack* track : event->markerTracks())
            left.append(!track->markers().isEmpty());
        EXPECT_EQ(left, c.expected);
    }
}

TEST_F(EventTest, OutputFormatIsWrittenOnlyInsideAnUndoMacro)
{
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    const int before = event->outputFormat();
    // The test needs 5 to be a real change. If the event already had it, neither the ignored call
    // nor the accepted one could be told apart.
    ASSERT_NE(before, 5);
    QSignalSpy changes(event, &Event::outputFormatChanged);
    // Outside an edit the call must leave both the value and the listeners untouched.
    event->setOutputFormat(5);
    EXPECT_EQ(event->outputFormat(), before);
    EXPECT_EQ(changes.count(), 0);
    edit([&] { event->setOutputFormat(5); });
    EXPECT_EQ(event->outputFormat(), 5);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.first().first().toInt(), 5);
}

// What an edit makes of the format an event's buses report: an unknown one (a bus deriving its
// format anew) is never kept; a known change is; a first format is kept only by an edit that
// writes the event's own file anyway, not by an edit of something else.
TEST_F(EventTest, AReportedOutputFormatIsKeptOnlyWhenItIsAChangeOfTheEvent)
{
    UnitOfWork* unit = project->dataSet->unitOfWork();
    ASSERT_NE(unit, nullptr);
    // Its only use is to be edited in place of the event under test, which gives the edit a
    // different file.
    Event* other = newEvent(true);
    ASSERT_NE(other, nullptr);
    struct Case
    {
        const char* what;
        int stored; // -1: none kept yet
        bool ownFileEdited;
        // The value passed to setOutputFormat, where -1 stands for an unknown format.
        int reported;
        int kept;
    };
    const Case cases[] = {
        { "unknown, over a kept one", 2, false, -1, 2 },
        { "unknown, none kept", -1, true, -1, -1 },
        { "a change of a kept one", 2, false, 5, 5 },
        { "the kept one again", 2, false, 2, 2 },
        { "a first one with an edit of the event", -1, true, 5, 5 },
        { "a first one with an edit of another event", -1, false, 5, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Event* event = newEvent(true);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->fileMapper(), nullptr);
        // The starting value is written directly to the property, because setOutputFormat is what
        // is being tested and would apply its own rules to it.
        event->property("outputFormat")->applyValue(c.stored);
        // Creating the event has edited its file as well. Ending the session clears that, as
        // otherwise the last row would look like an edit of the event itself and keep its 5.
        unit->finalizeEditSession();
        ASSERT_FALSE(unit->editedFiles().contains(event->fileMapper()));
        // The note is written before the format is reported, so the edited file is already known
        // when setOutputFormat decides. With none kept yet, a reported 5 stays if the note went to
        // this event and is dropped if it went to the other.
        edit([&] {
            (c.ownFileEdited ? event : other)->setNote(QStringLiteral("edited"));
            event->setOutputFormat(c.reported);
        });
        EXPECT_EQ(event->outputFormat(), c.kept);
    }
}

TEST_F(EventTest, TransportWithoutARuntimeDoesNothingAndAnswersFalse)
{
    Event* event = newEvent(true);
    ASSERT_NE(event, nullptr);
    // Neither call may fail or change any state here. The expectations that follow read the state
    // as if nothing had been asked.
    event->play();
    event->stopImmediate();
    EXPECT_FALSE(event->isPlaying());
    EXPECT_FALSE(event->isStopping());
    EXPECT_FALSE(event->isAuditionInstanceHeld());
    // The twin object exists even without a runtime. It reports itself as not valid and has no
    // instance, yet it still knows its path.
    EXPECT_FALSE(event->runtimeEvent()->isValid());
    EXPECT_EQ(event->runtimeEvent()->eventInstance(), nullptr);
    EXPECT_EQ(event->runtimeEvent()->host()->objectPath(), QStringLiteral("event:/New Event"));
    // The timeline's and the parameters' twins are owned by the event's twin.
    EXPECT_EQ(event->timeline()->runtimeParameter()->ownerEvent(), event->runtimeEvent());
}

TEST_F(EventTest, AnEventMadeFromADefaultIsADeepCopyThatNamesTheDefault)
{
    Event* source = newEvent();
    ASSERT_NE(source, nullptr);
    // The instance is created directly and not through an edit, so it goes into held to stay alive
    // for the whole test.
    ManagedObjectPtr file(project->entity(QStringLiteral("AudioFile"))->createInstance(QUuid::createUuid()));
    auto* audioFile = qobject_cast<AudioFile*>(file.data());
    ASSERT_NE(audioFile, nullptr);
    held.append(file);
    // A file without a path is missing and is left out of copies.
    audioFile->setPropertyValue("assetPath", QStringLiteral("kick.wav"));
    audioFile->addRelationshipDestination("masterAssetFolder", workspace->masterAssetFolder());
    SingleSound* sound = nullptr;
    // The source gets one of each thing whose treatment in the copy is checked below: a tag, a
    // parameter with its own range, and a sound on a track with an audio file.
    edit([&] {
        source->setIsDefault(true);
        source->setName(QStringLiteral("Template"));
        source->addTag(QStringLiteral("loud"));
        source->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 20.0);
        // The sound is tied to its track and its axis in the initialiser, before its file and its
        // placement are set.
        sound = make<SingleSound>("SingleSound", [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", source->groupTracks().first());
            object->addRelationshipDestination("parameter", source->timeline());
        });
        sound->setAudioFile(audioFile);
        sound->setStart(1.0, false);
        sound->setLength(2.0, false);
    });
    ASSERT_NE(sound, nullptr);

    Event* copy = nullptr;
    // The whole copy is made in one edit, which is what lets a single undo remove it at the end.
    edit([&] { copy = source->createFromDefault(); });
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id(), source->id());
    // The flag and the list of clones belong to the default and are not carried over to the copy.
    EXPECT_FALSE(copy->isDefault());
    EXPECT_TRUE(copy->clonedEvents().isEmpty());
    EXPECT_EQ(copy->defaultEvent(), source);
    EXPECT_EQ(source->clonedEvents(), QList<Event*> { copy });
    EXPECT_TRUE(source->isDefault());
    EXPECT_EQ(copy->name(), QStringLiteral("Template"));
    EXPECT_EQ(copy->folder(), workspace->masterEventFolder());
    EXPECT_TRUE(copy->isInGraph());

    // Its parts are new objects linked like the default's.
    ASSERT_NE(copy->mixer(), nullptr);
    EXPECT_NE(copy->mixer(), source->mixer());
    ASSERT_NE(copy->masterTrack(), nullptr);
    EXPECT_NE(copy->masterTrack(), source->masterTrack());
    // Links between parts of the default must lead to the matching parts of the copy. A link left
    // on the old mixer would join the two events.
    EXPECT_EQ(copy->masterTrack()->mixerGroup(), copy->mixer()->masterBus());
    ASSERT_NE(copy->timeline(), nullptr);
    EXPECT_NE(copy->timeline(), source->timeline());
    EXPECT_EQ(copy->markerTracks().size(), 1);
    EXPECT_NE(copy->markerTracks().first(), source->markerTracks().first());
    ASSERT_NE(copy->distanceParameter(), nullptr);
    EXPECT_NE(copy->distanceParameter(), source->distanceParameter());
    EXPECT_EQ(copy->distanceParameter()->maximum(), 20.0);
    ASSERT_EQ(copy->groupTracks().size(), 1);
    GroupTrack* track = copy->groupTracks().first();
    EXPECT_NE(track, source->groupTracks().first());
    EXPECT_EQ(track->outputTrack(), copy->masterTrack());
    ASSERT_NE(copy->mixerInput(), nullptr);
    EXPECT_NE(copy->mixerInput(), source->mixerInput());
    // This link leads out of the event, so it is kept as it is: both events feed the same master
    // bus.
    EXPECT_EQ(copy->mixerInput()->output(), mixer->masterBus());

    const QSet<Module*> modules = track->modules();
    ASSERT_EQ(modules.size(), 1);
    auto* copiedSound = qobject_cast<SingleSound*>(*modules.begin());
    ASSERT_NE(copiedSound, nullptr);
    EXPECT_NE(copiedSound, sound);
    // The sound's axis is replaced by its counterpart too, so the copied sound lies on the copy's
    // own timeline.
    EXPECT_EQ(copiedSound->parameter(), copy->timeline());
    EXPECT_EQ(copiedSound->start(), 1.0);
    EXPECT_EQ(copiedSound->length(), 2.0);
    // Shared: the audio file and the tags.
    EXPECT_EQ(copiedSound->audioFile(), audioFile);
    EXPECT_EQ(copy->tags(), source->tags());
    // Making the copy must not pull the original sound over to the new timeline.
    EXPECT_EQ(sound->parameter(), source->timeline());

    // One undo step takes the copy away again.
    project->dataSet->undoStack()->undo();
    EXPECT_TRUE(source->clonedEvents().isEmpty());
    // The pointer can still be read after the undo. The event is merely out of the graph and out
    // of its folder.
    EXPECT_FALSE(copy->isInGraph());
    EXPECT_FALSE(workspace->masterEventFolder()->relationshipDestinations("items").contains(copy));
    // The shared audio file is still linked to the original after the copy that also used it has
    // gone.
    EXPECT_EQ(sound->audioFile(), audioFile);
}

TEST_F(EventTest, ClearingTheDefaultFlagCutsTheEventsMadeFromIt)
{
    Event* source = newEvent(true);
    ASSERT_NE(source, nullptr);
    edit([&] { source->setIsDefault(true); });
    Event* first = nullptr;
    Event* second = nullptr;
    edit([&] {
        first = source->createFromDefault();
        second = source->createFromDefault();
    });
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The clones are listed in the order in which they were made.
    EXPECT_EQ(source->clonedEvents(), (QList<Event*> { first, second }));
    // A copy of a copy names the event it was made from.
    Event* third = nullptr;
    // This builds a chain of source, first and third, so that the effect of the flag on an
    // indirect copy can be seen.
    edit([&] {
        first->setIsDefault(true);
        third = first->createFromDefault();
    });
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->defaultEvent(), first);
    EXPECT_EQ(first->defaultEvent(), source);

    // Only the events made directly from the source lose their link. The third was made from the
    // first, which is still a default, so it keeps its own.
    edit([&] { source->setIsDefault(false); });
    EXPECT_TRUE(source->clonedEvents().isEmpty());
    EXPECT_EQ(first->defaultEvent(), nullptr);
    EXPECT_EQ(second->defaultEvent(), nullptr);
    EXPECT_EQ(third->defaultEvent(), first);
}
