// The upgrade to 01.07.00 folds every event's mixer input into the event: an input that did
// more than a plain one becomes a group bus the event's new input feeds, nested events move
// under their parent and take their instrument's name.
#include "SchemaPairProject.h"

#include "LightWeightMigrationPolicy.h"
#include "ManagedProperty.h"

using namespace migration_test;

namespace {

// In this schema a mixer input is an object with a file of its own, and events only refer to it.
// Volume, effect chain, panner, VCA assignments (masters) and snapshots pointing at it are what
// can make an input more than a plain one; the rows of the first test vary these one at a time.
const char kOldSchema[] = R"(<model name="Test.Inputs" rootEntity="Event"><entities>
    <entity name="Event" filePath="Events/{id}.event">
        <property name="name" dataType="string"/>
        <relationship name="mixerInput" destinationType="MixerInput" cardinality="toone" encodingMethod="reference"/>
        <relationship name="sounds" inverseName="event" destinationType="EventSound" cardinality="toone" encodingMethod="reference"/>
        <relationship name="nested" destinationType="Event" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="tracks" inverseName="event" destinationType="AudioTrack" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="AudioTrack">
        <relationship name="event" inverseName="tracks" destinationType="Event" cardinality="toone"/>
        <relationship name="modules" inverseName="audioTrack" destinationType="EventSound" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="EventSound"><property name="name" dataType="string"/>
        <relationship name="audioTrack" inverseName="modules" destinationType="AudioTrack" cardinality="toone"/>
        <relationship name="event" inverseName="sounds" destinationType="Event" cardinality="toone" encodingMethod="reference"/></entity>
    <entity name="MixerInput" filePath="Mixing Desk/{id}.input">
        <property name="volume" dataType="float" defaultValue="0"/>
        <relationship name="effectChain" inverseName="bus" destinationType="EffectChain" cardinality="toone" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="panner" inverseName="bus" destinationType="Panner" cardinality="toone" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="masters" destinationType="MixerGroup" cardinality="tomany" encodingMethod="reference"/>
        <relationship name="output" destinationType="MixerGroup" cardinality="toone" encodingMethod="reference"/></entity>
    <entity name="EffectChain">
        <relationship name="bus" inverseName="effectChain" destinationType="MixerInput" cardinality="toone"/>
        <relationship name="effects" inverseName="chain" destinationType="Effect" cardinality="tomany" ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="Effect"><relationship name="chain" inverseName="effects" destinationType="EffectChain" cardinality="toone"/></entity>
    <entity name="Panner"><property name="stereoPan" dataType="float" defaultValue="0"/>
        <relationship name="bus" inverseName="panner" destinationType="MixerInput" cardinality="toone"/></entity>
    <entity name="MixerGroup" filePath="Mixing Desk/{id}.group"><property name="name" dataType="string"/></entity>
    <entity name="SnapshotProperty" filePath="Mixing Desk/{id}.snapshot">
        <relationship name="target" destinationType="MixerInput" cardinality="toone" encodingMethod="reference"/></entity>
</entities></model>)";

// Here the input has no file path and is embedded in its event, required and generated with it,
// and it keeps nothing but an output. Volume and a further output now exist on MixerGroup, so an
// input that used them can only live on as a group. Effect chain, panner and snapshot entities are
// gone. Event gains the folder reference that the second test reads.
const char kNewSchema[] = R"(<model name="Test.Folded" rootEntity="Event"><entities>
    <entity name="Event" filePath="Events/{id}.event">
        <property name="name" dataType="string"/>
        <relationship name="mixerInput" inverseName="event" destinationType="MixerInput" cardinality="toone" encodingMethod="embed"
                      nullifyBehavior="cascade" autoGenerate="MixerInput" isRequired="true"/>
        <relationship name="folder" destinationType="Event" cardinality="toone" encodingMethod="reference"/>
        <relationship name="sounds" inverseName="event" destinationType="EventSound" cardinality="toone" encodingMethod="reference"/>
        <relationship name="nested" destinationType="Event" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="tracks" inverseName="event" destinationType="AudioTrack" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="AudioTrack">
        <relationship name="event" inverseName="tracks" destinationType="Event" cardinality="toone"/>
        <relationship name="modules" inverseName="audioTrack" destinationType="EventSound" cardinality="tomany" encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="EventSound"><property name="name" dataType="string"/>
        <relationship name="audioTrack" inverseName="modules" destinationType="AudioTrack" cardinality="toone"/>
        <relationship name="event" inverseName="sounds" destinationType="Event" cardinality="toone" encodingMethod="reference"/></entity>
    <entity name="MixerInput">
        <relationship name="event" inverseName="mixerInput" destinationType="Event" cardinality="toone"/>
        <relationship name="output" destinationType="MixerGroup" cardinality="toone" encodingMethod="reference"/></entity>
    <entity name="MixerGroup" filePath="Mixing Desk/{id}.group"><property name="name" dataType="string"/>
        <property name="volume" dataType="float" defaultValue="0"/>
        <relationship name="output" destinationType="MixerGroup" cardinality="toone" encodingMethod="reference"/></entity>
</entities></model>)";

// Both mappings name the same policy, and the file filters split the work by extension: one run
// sees the .event files, the other the .input files. The ids are retained, and both tests depend
// on that, because they find migrated objects by the ids the old objects had.
const char kStep[] = R"(<model name="Test.InputsToTest.Folded" source="Test.Inputs" destination="Test.Folded" transferUnaffectedSource="true">
    <mapping source="Event" retainId="true" fileFilter="\.event$"><policy name="MixerInputFoldInMigrationPolicy"/></mapping>
    <mapping source="MixerInput" retainId="true" fileFilter="\.input$"><policy name="MixerInputFoldInMigrationPolicy"/></mapping>
</model>)";

// Shared by both tests, so the schemas and the step are set up once. The tests keep apart by
// building a SchemaPairProject each on top of it.
ModelManager& inputManager()
{
    // A function-local static is initialised on the first call only. The three file names repeat
    // the model names inside the texts, with the step's file named source, "To", destination.
    static ModelManager& sManager = managerOverFiles({ { QStringLiteral("inputs.model"), kOldSchema },
        { QStringLiteral("folded.model"), kNewSchema }, { QStringLiteral("Test.InputsToTest.Folded.mmodel"), kStep } });
    return sManager;
}

// Writes one input and one event per row into a single project, migrates once, then checks for
// each row whether a group file appeared and where the event's new input leads.
TEST(MixerInputFoldIn, InputsThatDidMoreThanAPlainOneBecomeGroupsAndTheEventsNewInputFeedsThem)
{
    SchemaPairProject project(inputManager(), QStringLiteral("Test.Inputs"), QStringLiteral("Test.Folded"));
    ManagedObject* bus = project.make("MixerGroup", { { "name", QStringLiteral("SFX") } });
    // Inputs refer to the bus by reference and do not embed it, so it needs a file of its own to
    // be there after the migration.
    project.write(bus, QStringLiteral("Mixing Desk/%1.group").arg(bus->id().toString()));
    // An input with the fader alone and every value at its default, stored or not.
    const auto input = [&](const char* fileName, const QVariantMap& values, int effects) {
        // Only the values a row passes are applied. An empty map leaves volume at its schema
        // default of 0 without storing it.
        ManagedObject* made = project.make("MixerInput", values);
        ManagedObject* chain = project.make("EffectChain");
        made->relationship("effectChain")->addDestinationWithoutUndo(chain);
        // One effect stands for the fader that a plain input has too, so a count of 1 must not
        // lead to a group while 2 must. The chain itself is present in every row and therefore
        // decides nothing.
        for (int i = 0; i < effects; ++i)
            chain->relationship("effects")->addDestinationWithoutUndo(project.make("Effect"));
        // The panner is also there in every row, with stereoPan left at its default of 0. Its mere
        // presence must not turn an input into a group.
        made->relationship("panner")->addDestinationWithoutUndo(project.make("Panner"));
        // All inputs feed the same bus, which gives the plain rows a known target to be compared
        // with after the migration.
        made->relationship("output")->addDestinationWithoutUndo(bus);
        // The file name is the given name, a blank and the id. The name part matters: the entity
        // has no name property, so this is the one place where the old data holds a name for the
        // input.
        project.write(made, QStringLiteral("Mixing Desk/%1 %2.input").arg(QLatin1String(fileName), made->id().toString()));
        return made;
    };
    // The event refers to the input by id, and both are in separate files. That link is what the
    // migration has to replace by an embedded input.
    const auto event = [&](ManagedObject* in) {
        ManagedObject* made = project.make("Event", { { "name", QStringLiteral("Shot") } });
        made->relationship("mixerInput")->addDestinationWithoutUndo(in);
        project.write(made, QStringLiteral("Events/%1.event").arg(made->id().toString()));
        return made;
    };
    // One kind of input and the outcome it should have; the text goes into the failure trace.
    struct Row
    {
        const char* what;
        ManagedObject* input;
        // True if the input should come back as a MixerGroup in a file of its own, false if it
        // should vanish and leave the event feeding the bus directly.
        bool group;
    };
    ManagedObject* referenced = input("Referenced", {}, 1);
    // Nothing in the input's own file tells of this reference. It can only be found from the
    // snapshot's file, so the row covers a decision that depends on another file of the project.
    ManagedObject* snapshot = project.make("SnapshotProperty");
    snapshot->relationship("target")->addDestinationWithoutUndo(referenced);
    project.write(snapshot, QStringLiteral("Mixing Desk/%1.snapshot").arg(snapshot->id().toString()));
    ManagedObject* assigned = input("Assigned", {}, 1);
    assigned->relationship("masters")->addDestinationWithoutUndo(bus);
    // The lambda wrote the input before the assignment was made, so it is written again. The path
    // is built from the same name and id as before, which keeps the project at one file for this
    // input.
    project.write(assigned, QStringLiteral("Mixing Desk/Assigned %1.input").arg(assigned->id().toString()));
    ManagedObject* panned = input("Panned", {}, 1);
    // The first destination is the panner the lambda attached. 0.5 differs from the default of 0,
    // and this difference alone should make the group.
    panned->relationship("panner")->storedDestinations().first()->property("stereoPan")->applyValue(0.5f);
    project.write(panned, QStringLiteral("Mixing Desk/Panned %1.input").arg(panned->id().toString()));
    // The first two rows differ only in whether the default volume is stored, and both must stay
    // plain: the value counts, not its presence in the file. The order matters as well, since the
    // name check at the end picks its row by index.
    const Row rows[] = {
        { "the fader alone, defaults", input("Plain", {}, 1), false },
        { "a default stored explicitly", input("Stored", { { "volume", 0.0f } }, 1), false },
        { "an extra effect", input("Effected", {}, 2), true },
        { "a changed volume", input("Louder", { { "volume", 3.0f } }, 1), true },
        { "a changed panner", panned, true },
        { "a snapshot refers to it", referenced, true },
        { "a VCA assignment", assigned, true },
    };
    // Holds pointers into the rows array, which is neither changed nor left before the last check.
    QList<std::pair<const Row*, ManagedObject*>> events;
    for (const Row& row : rows)
        events.append({ &row, event(row.input) });
    // One run covers all rows, so an input that becomes a group must not affect its plain
    // neighbours.
    project.migrate();

    for (const auto& [row, madeEvent] : events) {
        SCOPED_TRACE(row->what);
        // The group's file is named by the id alone, without the name part the input's file had.
        // For a plain input no objects are expected under this path, and an empty list is read as
        // "no group".
        const auto inputFile = project.migratedObjects(
            QStringLiteral("Mixing Desk/%1.group").arg(row->input->id().toString()));
        const bool grouped = !inputFile->objects().isEmpty();
        EXPECT_EQ(grouped, row->group);
        if (grouped) {
            EXPECT_EQ(inputFile->objects().first()->entity()->name(), QStringLiteral("MixerGroup"));
            // The group takes over the id of the input. The check of the event's output below
            // depends on it.
            EXPECT_EQ(inputFile->objects().first()->id(), row->input->id());
        }
        const auto eventFile = project.migratedObjects(QStringLiteral("Events/%1.event").arg(madeEvent->id().toString()));
        // Ends the test here if the event is lost, because first() must not be called on an empty
        // list.
        ASSERT_FALSE(eventFile->objects().isEmpty());
        const ManagedObject* newInput
            = LightWeightMigrationPolicy::firstDestination(eventFile->objects().first(), "mixerInput");
        ASSERT_NE(newInput, nullptr);
        const ManagedObject* feeds = LightWeightMigrationPolicy::firstDestination(newInput, "output");
        ASSERT_NE(feeds, nullptr);
        // For the louder input (volume 3) the chain is event, new input, group with the old
        // input's id. For the plain one the new input goes straight to the SFX bus, as the old
        // input did.
        EXPECT_EQ(feeds->id(), row->group ? row->input->id() : bus->id());
    }
    // A group takes the name part of its input's file.
    const auto louder = project.migratedObjects(QStringLiteral("Mixing Desk/%1.group").arg(rows[3].input->id().toString()));
    ASSERT_FALSE(louder->objects().isEmpty());
    EXPECT_EQ(louder->objects().first()->property("name")->value().toString(), QStringLiteral("Louder"));
}

// Builds one parent with four nested events, each playing an instrument on the parent's track, and
// checks names and folder of each after the migration.
TEST(MixerInputFoldIn, NestedEventsMoveUnderTheirParentNamedAfterTheirInstruments)
{
    SchemaPairProject project(inputManager(), QStringLiteral("Test.Inputs"), QStringLiteral("Test.Folded"));
    ManagedObject* parent = project.make("Event", { { "name", QStringLiteral("Battle") } });
    ManagedObject* track = project.make("AudioTrack");
    parent->relationship("tracks")->addDestinationWithoutUndo(track);
    // Pairs of instrument and nested event, in the order of creation. The index is the link to the
    // expected names further down.
    QList<std::pair<ManagedObject*, ManagedObject*>> nested;
    // A repeated name and a repeated empty name, so that both the numbering of duplicates and the
    // fallback name are covered, each with a first and a second use.
    for (const char* instrumentName : { "Hit", "Hit", "", "" }) {
        ManagedObject* instrument = project.make("EventSound", { { "name", QString::fromLatin1(instrumentName) } });
        // The track embeds the instrument, while the nested event below only refers to it through
        // sounds. The instrument's name thus has to be looked up through a reference.
        track->relationship("modules")->addDestinationWithoutUndo(instrument);
        // Made without a name, so whatever name is found after the migration was set by it.
        ManagedObject* child = project.make("Event");
        child->relationship("sounds")->addDestinationWithoutUndo(instrument);
        parent->relationship("nested")->addDestinationWithoutUndo(child);
        nested.append(std::make_pair(instrument, child));
    }
    const QString file = QStringLiteral("Events/%1.event").arg(parent->id().toString());
    // Writing the parent is enough: tracks, modules and nested events are embedded, so all of them
    // land in this one file, which is also the only one read back.
    project.write(parent, file);
    project.migrate();

    const auto migrated = project.migratedObjects(file);
    // Looked up by id so that the check does not depend on where the migration puts an object
    // within the file.
    QHash<QUuid, const ManagedObject*> byId;
    for (const ManagedObject* object : migrated->objects())
        byId.insert(object->id(), object);
    // The first use of a name stays bare and the second gets " (2)": Hit, Hit gives "Hit" and "Hit
    // (2)". An empty instrument name falls back to "Nested Event", which is numbered by the same
    // rule.
    const QStringList expected = { "Hit", "Hit (2)", "Nested Event", "Nested Event (2)" };
    for (int i = 0; i < nested.size(); ++i) {
        SCOPED_TRACE(expected.at(i).toStdString());
        // value() gives a null pointer for an id that is not in the file, so a lost or renumbered
        // event stops at the next line and is not dereferenced.
        const ManagedObject* child = byId.value(nested.at(i).second->id());
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->property("name")->value().toString(), expected.at(i));
        const ManagedObject* folder = LightWeightMigrationPolicy::firstDestination(child, "folder");
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->id(), parent->id());
        const ManagedObject* instrument = byId.value(nested.at(i).first->id());
        ASSERT_NE(instrument, nullptr);
        // Qt compares a null and an empty string as equal, so a name stored as empty and one not
        // stored at all both pass.
        EXPECT_EQ(instrument->property("name")->value().toString(), QString()) << "the name moved to the event";
    }
}

} // namespace
