// Snapshots of the project mixer: the scope of strips and properties with the values they
// store, the property index through undo, the tracks, the snapshot tree's priorities, the
// snapshot instrument and the master bank's runtime event set.
#include "EventModelTestSupport.h"

#include "AudioBin/ModelHelpers.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/AutomationPoint.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventMixer.h"
#include "Model/FadeCurve.h"
#include "Model/IntensityCurve.h"
#include "Model/MasterBank.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/Runtime/RuntimeSnapshotModule.h"
#include "Model/Runtime/RuntimeSnapshotProperty.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotModule.h"
#include "Model/SnapshotProperty.h"
#include "Model/SnapshotTrack.h"
#include "Model/ThreeEQEffect.h"
#include "Model/Timeline.h"
#include "ManagedObjectFactory.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipCommand.h"

#include "zevo_snapshotmodel.h"

#include <QSignalSpy>

namespace {

// The fixture adds to the project mixer a group bus with one equaliser in its chain, so that the
// tests can tell a strip's own properties from those of its effects. The helpers wrap their
// changes in edit(), which makes a snapshot from newSnapshot() one undo step, and priorities are
// read from the runtime twins.
class SnapshotTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        // The list is looked up, not created, so the base fixture must already have made it.
        list = existingSingletonInstance<SnapshotList>(project->model.get());
        ASSERT_NE(list, nullptr);
        bus = mixer->createGroupBus(QStringLiteral("Bus"));
        ASSERT_NE(bus, nullptr);
        eq = make<ThreeEQEffect>("ThreeEQEffect");
        ASSERT_NE(eq, nullptr);
        // An effect counts as part of the bus only once it is in the chain; the scoping tests
        // reach it through the bus.
        edit([&] { bus->effectChain()->addEffect(eq); });
    }

    // A snapshot as the create command makes it: in the list, on the project mixer.
    Snapshot* newSnapshot(const QString& name, int behavior = Snapshot::Override, Folder* folder = nullptr)
    {
        Snapshot* made = nullptr;
        edit([&] {
            // The folder is linked through the callback given to make(). Without one, the snapshot
            // ends up in the top-level list.
            made = make<Snapshot>("Snapshot", [&](ManagedObject* object) {
                if (folder)
                    object->addRelationshipDestination("folder", folder);
            });
            if (!made)
                return;
            // Parts, name and behaviour are set in the same edit that makes the snapshot, so one
            // undo() takes the whole snapshot out of the graph and one redo() brings it back.
            made->initializeNewSnapshot(mixer);
            made->setName(name);
            made->setBehavior(behavior);
        });
        return made;
    }

    // The new group joins the end of the top-level list. A nested group has to be made by hand, as
    // this helper takes no folder.
    SnapshotGroup* newGroup(const QString& name)
    {
        SnapshotGroup* group = nullptr;
        edit([&] {
            group = make<SnapshotGroup>("SnapshotGroup");
            if (group)
                group->setName(name);
        });
        return group;
    }

    // Float-described names of the object, in the descriptor set's order.
    static QStringList floatNames(AutomatableObject* object)
    {
        QStringList names;
        for (const QByteArray& name : object->descriptorSet().descriptorNames()) {
            // The cast gives null for a descriptor of another kind, so text and other properties
            // drop out.
            if (qobject_cast<FloatPropertyDescriptor*>(object->descriptor(name)))
                names.append(QString::fromLatin1(name));
        }
        return names;
    }

    // The names the snapshot holds for the object, sorted.
    static QStringList heldNames(Snapshot* snapshot, AutomatableObject* object)
    {
        QStringList names;
        for (SnapshotProperty* property : snapshot->snapshotProperties()) {
            // Objects are compared by pointer, so an effect's properties are not counted for the
            // bus that carries it.
            if (property->automatableObject() == object)
                names.append(property->propertyName());
        }
        // The order in which the snapshot lists its properties is not under test, so both sides of
        // a comparison are sorted; sorted() does it for the expected names.
        names.sort();
        return names;
    }

    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    // The priority is read from the runtime twin, so the checks cover both the numbering and its
    // arrival there.
    static int priorityOf(Snapshot* snapshot) { return snapshot->runtimeSnapshot()->priority(); }

    void undo() { project->dataSet->undoStack()->undo(); }
    void redo() { project->dataSet->undoStack()->redo(); }

    SnapshotList* list = nullptr;
    MixerGroup* bus = nullptr;
    ThreeEQEffect* eq = nullptr;
};

} // namespace

// The list is what completes the graph: a workspace with its master bank stays outside until the
// snapshot list is made as well. The test builds the project step by step to watch that moment.
TEST_F(SnapshotTest, TheWorkspaceJoinsTheGraphOnlyOnceTheSnapshotListExists)
{
    // A second project, built up by hand.
    persistence_test::Project other(projectFolder() + QStringLiteral("/other"));
    ManagedObject* root = other.create(QStringLiteral("Workspace"));
    ASSERT_NE(root, nullptr);
    initializeNewObject(root);
    root->objectCreated();
    other.dataSet->setRootObject(root);
    ManagedObjectFactory factory(other.model.get());
    // singletonInstance() with a factory creates the object if there is none, while
    // existingSingletonInstance() below just looks. Using the first for the list here would create
    // it and spoil the check.
    ASSERT_NE(singletonInstance<MasterBank>(factory), nullptr);
    EXPECT_EQ(existingSingletonInstance<SnapshotList>(other.model.get()), nullptr);
    EXPECT_FALSE(root->isInGraph());

    const ManagedObjectPtr made = singletonInstance<SnapshotList>(factory);
    auto* snapshots = qobject_cast<SnapshotList*>(made.data());
    ASSERT_NE(snapshots, nullptr);
    EXPECT_TRUE(root->isInGraph());
    EXPECT_TRUE(snapshots->isInGraph());
    ASSERT_NE(snapshots->mixer(), nullptr);
    // The list uses the workspace's own mixer and does not bring a second one.
    EXPECT_EQ(snapshots->mixer(), root->relationshipDestinations("mixer").value(0));
}

TEST_F(SnapshotTest, ANewSnapshotHasItsOwnPartsAndNoneOfAnEventsMixer)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->snapshotMixer(), mixer);
    // The two mixers are separate relationships: snapshotMixer() is the project mixer the snapshot
    // acts on, and mixer() is the one an event owns, which a snapshot lacks.
    EXPECT_EQ(snapshot->mixer(), nullptr);
    EXPECT_EQ(snapshot->folder(), list);
    ASSERT_NE(snapshot->snapshotMasterTrack(), nullptr);
    EXPECT_EQ(snapshot->snapshotMasterTrack()->event(), snapshot);
    // The master track stands for the snapshot as a whole, so it has no bus.
    EXPECT_EQ(snapshot->snapshotMasterTrack()->bus(), nullptr);
    ASSERT_NE(snapshot->timeline(), nullptr);
    EXPECT_EQ(snapshot->timeline()->name(), QStringLiteral("Timeline"));
    EXPECT_EQ(snapshot->markerTracks().size(), 1);
    ASSERT_NE(snapshot->automatableProperties(), nullptr);
    EXPECT_FLOAT_EQ(snapshot->automatableProperties()->snapshotIntensity(), 100.0f);
    EXPECT_EQ(snapshot->masterTrack(), nullptr);
    EXPECT_EQ(snapshot->mixerInput(), nullptr);
    EXPECT_TRUE(snapshot->isInGraph());
    EXPECT_EQ(snapshot->objectPath(), QStringLiteral("snapshot:/Quiet"));
    // Its twin is a snapshot twin with no input from the project mixer.
    ASSERT_NE(snapshot->runtimeSnapshot(), nullptr);
    EXPECT_TRUE(snapshot->runtimeEvent()->isSnapshot());
    // There is no link at all under this name, which is more than a link without a target. Code
    // that handles events in general must cope with null here.
    EXPECT_EQ(snapshot->runtimeEvent()->findLink("input"), nullptr);
    EXPECT_NE(snapshot->runtimeSnapshot()->privateMasterBus(), nullptr);
    EXPECT_EQ(snapshot->runtimeSnapshot()->eventMasterBus(), snapshot->runtimeSnapshot()->privateMasterBus());
    // The bus has no model object to take an id from, so its id is derived from the snapshot's id
    // and a fixed role.
    EXPECT_EQ(snapshot->runtimeSnapshot()->privateMasterBus()->id(),
        QUuid_munge(snapshot->id(), RuntimeSnapshot::masterBusRole));
    // Applying the same role twice gives the snapshot's id back, so the derived id can be traced
    // to its snapshot.
    EXPECT_EQ(QUuid_munge(QUuid_munge(snapshot->id(), RuntimeSnapshot::masterBusRole), RuntimeSnapshot::masterBusRole),
        snapshot->id());
}

TEST_F(SnapshotTest, ScopingABusCoversItsEffectsButNotItsPanner)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    ASSERT_NE(snapshot, nullptr);
    MixerBusPanner* panner = bus->panner();
    ASSERT_NE(panner, nullptr);
    // The panner must have float properties, or the check that none of them is held would pass
    // without proving anything.
    ASSERT_FALSE(floatNames(panner).isEmpty());

    QSignalSpy tracks(snapshot, &Snapshot::snapshotTrackAdded);
    // With true, the strip comes in with the float properties of the bus and of its effects, not
    // just with a track.
    edit([&] { snapshot->addStrip(bus, true); });
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });
    EXPECT_EQ(heldNames(snapshot, bus), sorted(floatNames(bus)));
    EXPECT_EQ(heldNames(snapshot, eq), sorted(floatNames(eq)));
    EXPECT_TRUE(heldNames(snapshot, panner).isEmpty());
    // Fader properties are the bus's own: nothing is held for the fader object.
    for (SnapshotProperty* property : snapshot->snapshotProperties())
        EXPECT_FALSE(qobject_cast<MixerBusFader*>(property->automatableObject()));

    // A second scope-in of the strip adds nothing, properties included.
    const int held = snapshot->snapshotProperties().size();
    // This takes out the equaliser's properties and leaves the bus in scope, which sets up the
    // second addStrip() below.
    edit([&] { snapshot->removeObjectFromScope(eq); });
    ASSERT_LT(snapshot->snapshotProperties().size(), held);
    edit([&] { snapshot->addStrip(bus, true); });
    // The strip is already in scope, so addStrip() does nothing, even with true. It cannot be used
    // to refill properties that were taken out one by one.
    EXPECT_TRUE(heldNames(snapshot, eq).isEmpty());
    EXPECT_EQ(tracks.size(), 1);

    // Scoping the bus out also takes a panner property scoped in on its own; the track stays.
    const QString pannerName = floatNames(panner).first();
    // The panner is left out when a bus is scoped in as a whole, but its properties can still be
    // held one at a time.
    ASSERT_TRUE(snapshot->canHoldProperty(panner, pannerName));
    edit([&] { snapshot->addSnapshotProperty(panner, pannerName); });
    ASSERT_EQ(heldNames(snapshot, panner), QStringList { pannerName });
    // removeObjectFromScope() on a strip clears what is held for everything on it but keeps the
    // track; removeStrip() is the call that deletes the track too.
    edit([&] { snapshot->removeObjectFromScope(bus); });
    EXPECT_TRUE(snapshot->snapshotProperties().isEmpty());
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });
}

TEST_F(SnapshotTest, APropertyCreatesItsStripsTrackAlone)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    ASSERT_NE(snapshot, nullptr);
    SnapshotProperty* low = nullptr;
    // The property belongs to the effect, yet the track made for it is the one of the bus that
    // carries the effect.
    edit([&] { low = snapshot->addSnapshotProperty(eq, QStringLiteral("lowGain")); });
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });
    // The track comes without the strip's other properties: lowGain is the one thing held.
    EXPECT_EQ(snapshot->snapshotProperties(), QList<SnapshotProperty*> { low });
    EXPECT_EQ(low->snapshot(), snapshot);
    EXPECT_EQ(low->automatableObject(), eq);
    EXPECT_EQ(low->mixerBus(), bus);
    ASSERT_NE(low->audioTrack(), nullptr);
    EXPECT_EQ(qobject_cast<SnapshotTrack*>(low->audioTrack())->mixerStrip(), bus);
    // The stored value is shown with the descriptor of the property it stands for.
    EXPECT_EQ(low->descriptor("value"), eq->descriptor("lowGain"));
    // The lookup takes the object and the name together and gives null for a name that is not
    // held, even when the same object has another property in scope.
    EXPECT_EQ(snapshot->snapshotProperty(eq, QStringLiteral("lowGain")), low);
    EXPECT_EQ(snapshot->snapshotProperty(eq, QStringLiteral("midGain")), nullptr);
}

TEST_F(SnapshotTest, NewPropertiesStoreTheCurrentValueWhenOverridingAndTheDefaultWhenBlending)
{
    struct Case
    {
        int behavior;
        bool set;
        float expected;
    };
    // An overriding snapshot copies the strip's volume, so -12 gives -12 and an untouched strip
    // gives 0. A blending snapshot starts from the default, so the strip at -12 still gives 0.
    const Case cases[] = {
        { Snapshot::Override, true, -12.0f },
        { Snapshot::Override, false, 0.0f },
        { Snapshot::Blend, true, 0.0f },
        { Snapshot::Blend, false, 0.0f },
    };
    for (const Case& c : cases) {
        // The trace names the case in a failure message, since the checks are the same lines on
        // each pass.
        SCOPED_TRACE(testing::Message() << "behavior " << c.behavior << " set " << c.set);
        // Each case gets a strip of its own, so the -12 of one case cannot leak into the next.
        MixerGroup* strip = mixer->createGroupBus(QStringLiteral("Strip"));
        ASSERT_NE(strip, nullptr);
        if (c.set)
            edit([&] { strip->setPropertyValue("volume", -12.0f); });
        Snapshot* snapshot = newSnapshot(QStringLiteral("S"), c.behavior);
        ASSERT_NE(snapshot, nullptr);
        SnapshotProperty* volume = nullptr;
        edit([&] { volume = snapshot->addSnapshotProperty(strip, QStringLiteral("volume")); });
        ASSERT_NE(volume, nullptr);
        EXPECT_FLOAT_EQ(volume->value().toFloat(), c.expected);
        // The runtime twin must hold the same starting value as the model.
        EXPECT_FLOAT_EQ(volume->runtimeSnapshotProperty()->value().toFloat(), c.expected);
    }
}

TEST_F(SnapshotTest, OnlyFloatPropertiesOfTheProjectMixersStripsCanBeHeld)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    Event* event = newEvent();
    ASSERT_TRUE(snapshot && event);
    ASSERT_NE(event->mixer(), nullptr);
    // This bus has a float volume just like the project's strips; it is refused because its mixer
    // is another one.
    AutomatableObject* eventMaster = event->mixer()->masterBus();
    ASSERT_NE(eventMaster, nullptr);
    struct Case
    {
        const char* what;
        AutomatableObject* object;
        const char* name;
        bool holds;
    };
    // The refusals cover separate reasons: a property that is not a float, a name that does not
    // exist, a strip of another mixer, an object on no strip, and null. A change that drops one
    // check shows up as the case named in the message.
    const Case cases[] = {
        { "bus volume", bus, "volume", true },
        { "effect gain", eq, "lowGain", true },
        { "master volume", master, "volume", true },
        { "text property", bus, "name", false },
        { "unknown name", bus, "noSuchProperty", false },
        { "event mixer bus", eventMaster, "volume", false },
        { "object on no strip", event->automatableProperties(), "snapshotIntensity", false },
        { "no object", nullptr, "volume", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapshot->canHoldProperty(c.object, QString::fromLatin1(c.name)), c.holds) << c.what;
}

TEST_F(SnapshotTest, RemovingAStripDeletesItsPropertiesFirstAndItsTrackLast)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    MixerGroup* other = mixer->createGroupBus(QStringLiteral("Other"));
    ASSERT_TRUE(snapshot && other);
    edit([&] { snapshot->addStrip(bus, true); });
    // The count is taken before the removal, as the order check below needs to know how many
    // property signals to expect.
    const int held = snapshot->snapshotProperties().size();
    ASSERT_GT(held, 0);

    // A strip out of scope: nothing happens.
    QSignalSpy properties(snapshot, &Snapshot::snapshotPropertyRemoved);
    QSignalSpy tracks(snapshot, &Snapshot::snapshotTrackRemoved);
    // Removing a strip that was not added must be harmless, so callers need not check first.
    edit([&] { snapshot->removeStrip(other); });
    EXPECT_TRUE(properties.isEmpty());
    EXPECT_TRUE(tracks.isEmpty());

    // Declared before the listening object and so destroyed after it: the connected functions
    // write to this list by reference and must not outlive it.
    QStringList order;
    // Ends the connections with the test, before the project goes.
    QObject listening;
    // The listening object is the connection's context, so Qt drops the connection when it is
    // destroyed at the end of the test.
    QObject::connect(snapshot, &Snapshot::snapshotPropertyRemoved, &listening,
        [&] { order.append(QStringLiteral("property")); });
    QObject::connect(snapshot, &Snapshot::snapshotTrackRemoved, &listening, [&] { order.append(QStringLiteral("track")); });
    edit([&] { snapshot->removeStrip(bus); });
    // There is one signal per property and one for the track: with 8 properties held, 9 entries,
    // the last of them "track". Listeners can thus still find the track while they handle the
    // properties.
    ASSERT_EQ(order.size(), held + 1);
    EXPECT_EQ(order.last(), QStringLiteral("track"));
    EXPECT_EQ(order.count(QStringLiteral("track")), 1);
    EXPECT_TRUE(snapshot->scopedStrips().isEmpty());
    EXPECT_TRUE(snapshot->snapshotProperties().isEmpty());

    // Undo brings both back, and the index with them.
    undo();
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });
    EXPECT_EQ(snapshot->snapshotProperties().size(), held);
    // The lookup is checked apart from the list, because the index has to be filled again when
    // undo restores the relationships.
    EXPECT_NE(snapshot->snapshotProperty(eq, QStringLiteral("lowGain")), nullptr);
}

TEST_F(SnapshotTest, ThePropertyIndexFollowsUndoAndRedo)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    ASSERT_NE(snapshot, nullptr);
    QSignalSpy added(snapshot, &Snapshot::snapshotPropertyAdded);
    QSignalSpy removed(snapshot, &Snapshot::snapshotPropertyRemoved);
    SnapshotProperty* mid = nullptr;
    // This one edit creates the property and, as no strip is in scope yet, the track of its bus
    // too. That is why a single undo() empties both.
    edit([&] { mid = snapshot->addSnapshotProperty(eq, QStringLiteral("midGain")); });
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(added.size(), 1);

    undo();
    EXPECT_EQ(snapshot->snapshotProperty(eq, QStringLiteral("midGain")), nullptr);
    EXPECT_TRUE(snapshot->scopedStrips().isEmpty());
    EXPECT_EQ(removed.size(), 1);
    redo();
    // Redo brings back the same object, not a new one with equal contents, so pointers kept across
    // undo and redo still match.
    EXPECT_EQ(snapshot->snapshotProperty(eq, QStringLiteral("midGain")), mid);
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });

    // Deleting the object deletes what the snapshot stores for it; its strip's track stays.
    edit([&] { eq->deleteObject(); });
    // The entry must leave the index together with the object, or the snapshot would go on
    // answering for an effect that is gone.
    EXPECT_EQ(snapshot->snapshotProperty(eq, QStringLiteral("midGain")), nullptr);
    EXPECT_TRUE(snapshot->snapshotProperties().isEmpty());
    // The track belongs to the strip and not to the effect, so it stays although nothing is held
    // on it now.
    EXPECT_EQ(snapshot->scopedStrips(), QSet<MixerStrip*> { bus });
    // Deleting the strip deletes its track.
    edit([&] { bus->deleteObject(); });
    EXPECT_TRUE(snapshot->snapshotTracks().isEmpty());
}

TEST_F(SnapshotTest, AVcaPropertyBelongsToTheVcasOwnTrack)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    MixerVCA* vca = mixer->createVca(QStringLiteral("VCA"));
    ASSERT_TRUE(snapshot && vca);
    // The VCA now controls the bus, so the bus would be a possible but wrong home for the VCA's
    // volume.
    ASSERT_TRUE(vca->addSlave(bus));
    // The bus gets its track first. With a track already there, the test shows that the VCA's
    // property does not settle for it.
    edit([&] { snapshot->addStrip(bus, false); });
    SnapshotProperty* level = nullptr;
    edit([&] { level = snapshot->addSnapshotProperty(vca, QStringLiteral("volume")); });
    ASSERT_NE(level, nullptr);
    auto* track = qobject_cast<SnapshotTrack*>(level->audioTrack());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->mixerStrip(), vca);
    EXPECT_EQ(snapshot->scopedStrips(), (QSet<MixerStrip*> { bus, vca }));
}

TEST_F(SnapshotTest, TracksFollowTheMixersStripOrderThenTheMasterTrackAndShowTheStripsName)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    MixerGroup* second = mixer->createGroupBus(QStringLiteral("Second"));
    ASSERT_TRUE(snapshot && second);
    // The strips are added as second, master, bus, to show that the order of adding does not
    // decide the order of the tracks.
    edit([&] {
        snapshot->addStrip(second, false);
        snapshot->addStrip(master, false);
        snapshot->addStrip(bus, false);
    });
    QList<MixerStrip*> expected;
    // The expected order is read from the mixer itself, so the test does not fix where the master
    // or the new groups stand.
    for (MixerStrip* strip : mixer->mixerStrips()) {
        if (strip == bus || strip == second || strip == master)
            expected.append(strip);
    }
    const QList<AudioTrack*> tracks = snapshot->audioTracks();
    // Four tracks: three for the strips and the snapshot's master track at the end. The marker
    // track a new snapshot has is not among them.
    ASSERT_EQ(tracks.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tracks.at(i)->bus(), expected.at(i)) << i;
    EXPECT_EQ(tracks.last(), snapshot->snapshotMasterTrack());

    auto* busTrack = qobject_cast<SnapshotTrack*>(tracks.at(expected.indexOf(bus)));
    ASSERT_NE(busTrack, nullptr);
    QSignalSpy renamed(busTrack, &AudioTrack::nameChanged);
    // The track has no name of its own to edit; renaming the strip must make the track announce
    // the new name, once.
    edit([&] { bus->setName(QStringLiteral("Renamed")); });
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed.first().first().toString(), QStringLiteral("Renamed"));
}

// Numbers count up from the bottom of the list. Inside a group the snapshots of one behaviour
// share a number, with Override below Blend, so a group uses one number for each behaviour it
// contains.
TEST_F(SnapshotTest, PrioritiesNumberTheListBottomUpAndAGroupByBehaviour)
{
    Snapshot* a = newSnapshot(QStringLiteral("A"));
    SnapshotGroup* g = newGroup(QStringLiteral("G"));
    ASSERT_TRUE(a && g);
    Snapshot* b = newSnapshot(QStringLiteral("B"), Snapshot::Override, g);
    Snapshot* c = newSnapshot(QStringLiteral("C"), Snapshot::Blend, g);
    Snapshot* d = newSnapshot(QStringLiteral("D"), Snapshot::Override, g);
    Snapshot* e = newSnapshot(QStringLiteral("E"));
    ASSERT_TRUE(b && c && d && e);
    ASSERT_EQ(list->items(), (QList<WorkspaceItem*> { a, g, e }));
    ASSERT_EQ(g->items(), (QList<WorkspaceItem*> { b, c, d }));
    // The list is A, G, E from the top. E at the bottom gets 0, the group's Override snapshots B
    // and D share 1, its Blend snapshot C gets 2, and A gets 3.
    EXPECT_EQ(priorityOf(e), 0);
    EXPECT_EQ(priorityOf(b), 1);
    EXPECT_EQ(priorityOf(d), 1);
    EXPECT_EQ(priorityOf(c), 2);
    EXPECT_EQ(priorityOf(a), 3);
    EXPECT_EQ(g->allSnapshots().size(), 3);

    // Reordering inside the group changes nothing.
    edit([&] { g->moveRelationshipDestination("items", 0, 2); });
    // B moved from the front of the group to its end. Only behaviour counts inside a group, so the
    // numbers stay as they were.
    ASSERT_EQ(g->items(), (QList<WorkspaceItem*> { c, d, b }));
    EXPECT_EQ(priorityOf(b), 1);
    EXPECT_EQ(priorityOf(d), 1);
    EXPECT_EQ(priorityOf(c), 2);

    // Reordering the list recomputes: A, E, G gives B and D 0, C 1, E 2, A 3.
    edit([&] { list->moveRelationshipDestination("items", 2, 1); });
    ASSERT_EQ(list->items(), (QList<WorkspaceItem*> { a, e, g }));
    EXPECT_EQ(priorityOf(b), 0);
    EXPECT_EQ(priorityOf(d), 0);
    EXPECT_EQ(priorityOf(c), 1);
    EXPECT_EQ(priorityOf(e), 2);
    EXPECT_EQ(priorityOf(a), 3);
    // Undo puts G back above E, and the numbers must follow although no edit was made.
    undo();
    EXPECT_EQ(priorityOf(e), 0);
    EXPECT_EQ(priorityOf(a), 3);

    // A behaviour change inside the group renumbers: C to Override joins B and D.
    edit([&] { c->setBehavior(Snapshot::Override); });
    // The group now holds one behaviour and needs one number, so A above it moves down from 3 to
    // 2.
    EXPECT_EQ(priorityOf(c), 1);
    EXPECT_EQ(priorityOf(a), 2);
}

TEST_F(SnapshotTest, EmptyGroupsUseNoNumberAndTopLevelBehaviourChangesRenumberNothing)
{
    Snapshot* a = newSnapshot(QStringLiteral("A"));
    SnapshotGroup* empty = newGroup(QStringLiteral("Empty"));
    // Two kinds of group without direct snapshots stand between A and B: one stays empty, the
    // other gets a sub-group.
    SnapshotGroup* outer = newGroup(QStringLiteral("Outer"));
    Snapshot* b = newSnapshot(QStringLiteral("B"));
    ASSERT_TRUE(a && empty && outer && b);
    // A group holding only a sub-group (with a snapshot in it) uses no number either.
    SnapshotGroup* inner = nullptr;
    // The inner group is linked to its folder while it is made, so it does not land in the
    // top-level list and take a place there.
    edit([&] {
        inner = make<SnapshotGroup>("SnapshotGroup", [&](ManagedObject* object) {
            object->addRelationshipDestination("folder", outer);
        });
    });
    ASSERT_NE(inner, nullptr);
    Snapshot* nested = newSnapshot(QStringLiteral("Nested"), Snapshot::Override, inner);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(priorityOf(b), 0);
    // A follows B directly: 0 and 1, with nothing skipped for the two groups between them.
    EXPECT_EQ(priorityOf(a), 1);
    // allSnapshots() does go down into sub-groups. The numbering of the list therefore must not
    // use it to decide whether a group is empty.
    EXPECT_EQ(outer->allSnapshots(), QList<Snapshot*> { nested });

    // Spoil A's number by hand: a behaviour change at the top of the list must not renumber.
    a->runtimeSnapshot()->setPriority(42);
    edit([&] { a->setBehavior(Snapshot::Blend); });
    // 42 is a number this short list would not give, so finding it again proves that the numbering
    // did not run.
    EXPECT_EQ(priorityOf(a), 42);
    // The behaviour itself still has to reach the twin, even when no renumbering follows.
    EXPECT_EQ(a->runtimeSnapshot()->behavior(), Snapshot::Blend);
    // Removing an item renumbers.
    edit([&] { list->removeRelationshipDestination("items", empty); });
    // Taking out the empty group changes no rank, but it runs the numbering again, which writes 1
    // over the 42.
    EXPECT_EQ(priorityOf(a), 1);
}

// The bank's set of events follows the graph: a twin is in it while its snapshot is in the graph,
// whether the snapshot arrives or leaves by an edit, an undo or a redo.
TEST_F(SnapshotTest, TheMasterBanksTwinCarriesEverySnapshotInTheGraph)
{
    auto* bank = existingSingletonInstance<MasterBank>(project->model.get());
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(bank->runtimeBank(), nullptr);
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"));
    ASSERT_NE(snapshot, nullptr);
    // The twin is kept in a variable so that the checks after undo and deletion look for the same
    // object.
    RuntimeEvent* twin = snapshot->runtimeEvent();
    EXPECT_TRUE(bank->runtimeBank()->eventLinks().contains(twin));
    // newSnapshot() makes the snapshot in one edit, so this single undo takes the whole snapshot
    // out of the graph.
    undo();
    EXPECT_FALSE(snapshot->isInGraph());
    EXPECT_FALSE(bank->runtimeBank()->eventLinks().contains(twin));
    redo();
    EXPECT_TRUE(bank->runtimeBank()->eventLinks().contains(twin));
    // Deletion is a separate way out of the graph and must clear the bank's link just as undo
    // does.
    edit([&] { snapshot->deleteObject(); });
    EXPECT_FALSE(bank->runtimeBank()->eventLinks().contains(twin));
}

TEST_F(SnapshotTest, BehaviourReachesTheTwin)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("S"), Snapshot::Blend);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->runtimeSnapshot()->behavior(), Snapshot::Blend);
    // The snapshot leaves the graph and comes back before its behaviour changes, to show that the
    // twin still follows it after the round trip.
    undo();
    redo();
    edit([&] { snapshot->setBehavior(Snapshot::Override); });
    EXPECT_EQ(snapshot->runtimeSnapshot()->behavior(), Snapshot::Override);
    // This takes back the change to Override and not the creation, so the twin returns to Blend.
    undo();
    EXPECT_EQ(snapshot->runtimeSnapshot()->behavior(), Snapshot::Blend);
}

TEST_F(SnapshotTest, ASnapshotInstrumentFadesOverZeroToOneHundredAndSharesOneIntensityDescriptor)
{
    Event* event = newEvent();
    ASSERT_NE(event, nullptr);
    auto* first = make<SnapshotModule>("SnapshotModule");
    auto* second = make<SnapshotModule>("SnapshotModule");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->typeDisplayName(), QStringLiteral("Snapshot"));
    // A new instrument starts at full intensity, the same 100 a new snapshot has, and its twin
    // must agree from the start.
    EXPECT_FLOAT_EQ(first->intensity(), 100.0f);
    ASSERT_NE(first->runtimeSnapshotModule(), nullptr);
    EXPECT_FLOAT_EQ(first->runtimeSnapshotModule()->intensity(), 100.0f);

    struct Fade
    {
        ManagedObjectPtr curve;
        float start;
        float end;
    };
    ManagedObjectPtr in;
    ManagedObjectPtr out;
    edit([&] {
        in = first->createFadeInCurve();
        out = first->createFadeOutCurve();
    });
    // The fade-in runs from 0 to 100 and the fade-out from 100 to 0. The ends are in the units of
    // intensity, a percentage, and not in a 0 to 1 range.
    for (const Fade& fade : { Fade { in, 0.0f, 100.0f }, Fade { out, 100.0f, 0.0f } }) {
        auto* curve = qobject_cast<FadeCurve*>(fade.curve.data());
        ASSERT_NE(curve, nullptr);
        ASSERT_TRUE(curve->startPoint() && curve->endPoint());
        EXPECT_FLOAT_EQ(curve->startPoint()->value(), fade.start);
        EXPECT_FLOAT_EQ(curve->endPoint()->value(), fade.end);
        // A shape of 0 is what both new curves start with.
        EXPECT_FLOAT_EQ(curve->startPoint()->curveShape(), 0.0f);
    }

    PropertyDescriptor* descriptor = first->descriptor("intensity");
    ASSERT_NE(descriptor, nullptr);
    // Both instruments return the same descriptor object, so a change made to it for one would
    // show in the other.
    EXPECT_EQ(descriptor, second->descriptor("intensity"));
    auto* percentage = qobject_cast<FloatPropertyDescriptor*>(descriptor);
    ASSERT_NE(percentage, nullptr);
    const CurveStrategyPointer curve = intensityCurveStrategy();
    // The curve strategy maps a position from 0 to 1 onto the intensity range: 0 gives 0 and 1
    // gives 100.
    EXPECT_FLOAT_EQ(curve->valueAt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve->valueAt(1.0f), 100.0f);

    QSignalSpy changed(first, &SnapshotModule::intensityChanged);
    edit([&] { first->setPropertyValue("intensity", 40.0f); });
    EXPECT_FLOAT_EQ(first->runtimeSnapshotModule()->intensity(), 40.0f);
    ASSERT_EQ(changed.size(), 1);
    // Text that is not a number is not refused; the twin receives it as 0. Callers that want to
    // keep the old intensity must check the text first.
    edit([&] { first->setPropertyValue("intensity", QStringLiteral("loud")); });
    EXPECT_FLOAT_EQ(first->runtimeSnapshotModule()->intensity(), 0.0f);
}

namespace {

// The same with the project's sound system running, so that the twins build.
class SnapshotTwinTest : public SnapshotTest
{
protected:
    // The base fixture asks this to decide whether to run the sound system. Without it the runtime
    // objects checked below would not be built.
    bool runsSoundSystem() const override { return true; }

    // The result can be null when nothing has been built, so callers check it or go through
    // entryOf().
    static Zevo::SnapshotModel* runtimeModel(Snapshot* snapshot)
    {
        return snapshot->runtimeSnapshot()->snapshotHandle().model();
    }

    // Finds the entry by the target and index in the property twin's handle, and gives null
    // without a model or a matching entry. The entry belongs to the model, so the tests fetch it
    // again after an edit and do not keep the pointer.
    static const Zevo::SnapshotEntry* entryOf(Snapshot* snapshot, SnapshotProperty* property)
    {
        const Zevo::SnapshotEntryHandle& entry = property->runtimeSnapshotProperty()->entryHandle();
        Zevo::SnapshotModel* model = runtimeModel(snapshot);
        return model ? model->findEntry(entry.target(), entry.targetIndex()) : nullptr;
    }
};

} // namespace

TEST_F(SnapshotTwinTest, TheRuntimeSnapshotCarriesBehaviourPriorityAndOneEntryPerProperty)
{
    Snapshot* blend = newSnapshot(QStringLiteral("Blend"), Snapshot::Blend);
    // Created second, so it stands below the blending snapshot in the list and gets priority 0,
    // while the other gets 1.
    Snapshot* snapshot = newSnapshot(QStringLiteral("Override"));
    ASSERT_TRUE(blend && snapshot);
    ASSERT_TRUE(snapshot->runtimeSnapshot()->isValid());
    Zevo::SnapshotModel* model = runtimeModel(snapshot);
    ASSERT_NE(model, nullptr);
    // The runtime model's id is derived from the snapshot's id and a role of its own, so it equals
    // neither the snapshot's id nor that of the private master bus.
    EXPECT_EQ(model->mID, QUuid_toZevoGuid(QUuid_munge(snapshot->id(), RuntimeSnapshot::snapshotModelRole)));
    // The flag is 0 for Override here and 1 for the blending snapshot below.
    EXPECT_EQ(model->mBlending, 0);
    EXPECT_EQ(model->mPriority, 0);
    EXPECT_EQ(model->mResolution, 3u);
    ASSERT_NE(runtimeModel(blend), nullptr);
    EXPECT_EQ(runtimeModel(blend)->mBlending, 1);
    EXPECT_EQ(runtimeModel(blend)->mPriority, 1);

    SnapshotProperty* volume = nullptr;
    // The bus is set to -6 before the property is added. The snapshot overrides, so it stores that
    // current value; in the other order it would store the earlier volume.
    edit([&] {
        bus->setPropertyValue("volume", -6.0f);
        volume = snapshot->addSnapshotProperty(bus, QStringLiteral("volume"));
    });
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->runtimeSnapshotProperty()->isValid());
    const Zevo::SnapshotEntry* entry = entryOf(snapshot, volume);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->mValue, -6.0f);
    // The value is given as text and has to arrive in the runtime entry as the number -3.5.
    edit([&] { volume->setValue(QStringLiteral("-3.5")); });
    EXPECT_FLOAT_EQ(entryOf(snapshot, volume)->mValue, -3.5f);

    // One undo takes back the text edit. The property stays, so its entry must show -6 again.
    undo();
    ASSERT_NE(entryOf(snapshot, volume), nullptr);
    EXPECT_FLOAT_EQ(entryOf(snapshot, volume)->mValue, -6.0f);

    // The snapshot's own intensity reaches its runtime model.
    edit([&] { snapshot->automatableProperties()->setSnapshotIntensity(40.0f); });
    // The model pointer fetched at the start is used again: the change of intensity must reach
    // that same model in place.
    EXPECT_FLOAT_EQ(model->mIntensity, 40.0f);

    // Leaving the snapshot destroys the entry; the twin keeps its value.
    const Zevo::SnapshotEntryHandle held = volume->runtimeSnapshotProperty()->entryHandle();
    edit([&] { snapshot->removeRelationshipDestination("snapshotProperties", volume); });
    // Once the property leaves the snapshot, its twin loses both the link and its valid state.
    EXPECT_EQ(volume->runtimeSnapshotProperty()->linkTarget("snapshot"), nullptr);
    EXPECT_FALSE(volume->runtimeSnapshotProperty()->isValid());
    // The lookup uses the copy of the handle taken before the removal, because it needs the target
    // and index the entry had.
    EXPECT_EQ(model->findEntry(held.target(), held.targetIndex()), nullptr);
    // The twin keeps -6 without an entry, and the undo below builds the entry again with that
    // value.
    EXPECT_FLOAT_EQ(volume->runtimeSnapshotProperty()->value().toFloat(), -6.0f);
    undo();
    ASSERT_NE(entryOf(snapshot, volume), nullptr);
    EXPECT_FLOAT_EQ(entryOf(snapshot, volume)->mValue, -6.0f);
}

// Covers what loading has to rebuild: the property index, the links to strips and mixer, the
// twins' values and the priorities. The checks run on a second project opened on the same folder.
TEST_F(SnapshotTest, ASavedSnapshotReopensWithItsScopeIndexAndPriorities)
{
    SnapshotGroup* group = newGroup(QStringLiteral("G"));
    Snapshot* top = newSnapshot(QStringLiteral("Top"));
    ASSERT_TRUE(group && top);
    // Blend differs from the behaviour newSnapshot() uses by default, so a reopened snapshot that
    // lost its setting would be noticed.
    Snapshot* inner = newSnapshot(QStringLiteral("Inner"), Snapshot::Blend, group);
    ASSERT_NE(inner, nullptr);
    edit([&] {
        // The gain is set before the property is added, so the overriding snapshot stores -4, a
        // value that differs from the default.
        eq->setPropertyValue("lowGain", -4.0f);
        top->addSnapshotProperty(eq, QStringLiteral("lowGain"));
        top->addStrip(master, false);
    });
    // The reopened project has objects of its own, so pointers from this one cannot be compared
    // with them. The ids link the two.
    const QUuid topId = top->id();
    const QUuid innerId = inner->id();
    const QUuid eqId = eq->id();
    ASSERT_TRUE(project->unit->save());

    persistence_test::Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    // The objects are loaded in full before the checks, so that the results do not depend on which
    // object a check touches first.
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    auto* loaded = qobject_cast<Snapshot*>(reopened.find(topId));
    auto* loadedInner = qobject_cast<Snapshot*>(reopened.find(innerId));
    auto* loadedEq = qobject_cast<AutomatableObject*>(reopened.find(eqId));
    ASSERT_TRUE(loaded && loadedInner && loadedEq);
    SnapshotProperty* low = loaded->snapshotProperty(loadedEq, QStringLiteral("lowGain"));
    ASSERT_NE(low, nullptr);
    EXPECT_FLOAT_EQ(low->value().toFloat(), -4.0f);
    // The twin is not saved with a value to compare; it must be given the loaded one.
    EXPECT_FLOAT_EQ(low->runtimeSnapshotProperty()->value().toFloat(), -4.0f);
    // Two strips: the bus, which came in with the equaliser's property, and the master, which was
    // added by itself.
    EXPECT_EQ(loaded->scopedStrips().size(), 2);
    EXPECT_NE(loaded->snapshotMixer(), nullptr);
    EXPECT_EQ(loadedInner->behavior(), Snapshot::Blend);
    EXPECT_EQ(loadedInner->runtimeSnapshot()->behavior(), Snapshot::Blend);
    // The list is G, Top from the top: Top gets 0, the group's Blend snapshot 1.
    EXPECT_EQ(priorityOf(loaded), 0);
    EXPECT_EQ(priorityOf(loadedInner), 1);
}

// A snapshot routes no audio: no edit links it to a mixer input, from either side, with the reason; and the
// model's own steps that link without asking (a decoder's, a file's) leave its twin, which has no input, as
// it is when they link and unlink one.
TEST_F(SnapshotTest, AMixerInputIsRefusedAndALinkMadeWithoutAskingLeavesTheTwinAsItIs)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->runtimeEvent()->findLink("input"), nullptr);
    const QString reason = QStringLiteral("A snapshot routes no audio into the mixer: it takes no mixer input.");
    // One link can be asked for from two sides: the snapshot's "mixerInput" and the input's
    // "event". Both have to refuse, or an edit could get round the rule from the other end.
    for (const char* side : { "mixerInput", "event" }) {
        SCOPED_TRACE(side);
        MixerInput* input = nullptr;
        // Each pass takes a new input, so nothing left from the first side can affect the second.
        edit([&] { input = make<MixerInput>("MixerInput"); });
        ASSERT_NE(input, nullptr);
        const bool fromSnapshot = qstrcmp(side, "mixerInput") == 0;
        // The casts give both branches a common type; a conditional expression cannot combine the
        // two unrelated pointer types itself.
        ManagedObject* owner = fromSnapshot ? static_cast<ManagedObject*>(snapshot) : input;
        ManagedObject* destination = fromSnapshot ? static_cast<ManagedObject*>(input) : snapshot;
        ManagedRelationship* relationship = owner->relationship(side);
        ASSERT_NE(relationship, nullptr);
        // The reason is compared with the end of the message, which leaves room for text in front
        // of it. The full message is printed on failure.
        EXPECT_TRUE(relationship->addRefusal(destination).endsWith(reason)) << relationship->addRefusal(destination).toStdString();
        // The refusal also means that no command is made. A caller gets null and must not push it
        // on the undo stack.
        EXPECT_EQ(relationship->addDestinationCommand(destination), nullptr);

        // The link step itself, as the commands and decoders run it, with its change events.
        ManagedRelationshipInsertCommand link(relationship, 0, destination);
        // The command is run directly and not through the undo stack or the refusal check, so the
        // link really is made.
        link.redo();
        EXPECT_EQ(snapshot->mixerInput(), input);
        // The model now has an input while the twin still has no "input" link. The handler of the
        // change must accept that missing link and not try to set a target on it.
        EXPECT_EQ(snapshot->runtimeEvent()->findLink("input"), nullptr);
        // Unlinking sends its own change events, so the twin's missing link is met a second time,
        // now with the input going away.
        link.undo();
        EXPECT_EQ(snapshot->mixerInput(), nullptr);
        EXPECT_EQ(snapshot->runtimeEvent()->findLink("input"), nullptr);
    }
}
