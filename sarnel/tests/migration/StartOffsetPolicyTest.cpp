// Start offsets in milliseconds become percentages of the instrument's source length: the
// offset, automation points on it and modulator depths on it, with lengths from audio files,
// multi instruments and nested events read from their own files.
#include "OlderProject.h"

#include <QBuffer>

using namespace migration_test;

namespace {

// The start-offset mappings of the upgrade from 01.07.00, run here over 01.08.00 files.
std::unique_ptr<MigrationModel> startOffsetStep()
{
    shippedManager();
    QBuffer buffer;
    // All three mappings use one policy and take event files only. QUuid::toString() puts braces
    // around the id, so Metadata/Event/{...}.xml matches the filter and
    // Metadata/AudioFile/{...}.xml does not. The raw string passes the backslashes on to the
    // expression as they stand.
    buffer.setData(R"(<model name="StartOffsets" source="Sarnel.01.08.00" destination="Sarnel.01.09.00" transferUnaffectedSource="true">
        <mapping source="Module" retainId="true" includeDerivedTypes="true" fileFilter="Event\/\{\w{8}-\w{4}-\w{4}-\w{4}-\w{12}\}\.xml$">
            <policy name="ModuleStartOffsetSecondsToPercentagePolicy"/></mapping>
        <mapping source="AutomationPoint" retainId="true" fileFilter="Event\/\{\w{8}-\w{4}-\w{4}-\w{4}-\w{12}\}\.xml$">
            <policy name="ModuleStartOffsetSecondsToPercentagePolicy"/></mapping>
        <mapping source="Modulator" retainId="true" includeDerivedTypes="true" fileFilter="Event\/\{\w{8}-\w{4}-\w{4}-\w{4}-\w{12}\}\.xml$">
            <policy name="ModuleStartOffsetSecondsToPercentagePolicy"/></mapping>
    </model>)");
    buffer.open(QIODevice::ReadOnly);
    return std::unique_ptr<MigrationModel>(MigrationModel::read(&buffer));
}

// The project is built case by case and each case adds a row with the object, the property and the
// value expected. One migration then serves all rows, and the mappings keep the ids, so each
// migrated object is found by the id of the old one.
TEST(StartOffsetPolicy, OffsetsAutomationAndModulationBecomeShareOfTheSourceLength)
{
    OlderProject project(QStringLiteral("Sarnel.01.08.00"));
    // Zero seconds leaves the length unset instead of storing 0, which makes the "no length" case.
    // Each audio file goes into a file of its own, so the step has to look beyond the event file
    // to learn a length.
    const auto audioFile = [&](double seconds) {
        ManagedObject* file = project.create("AudioFile");
        if (seconds > 0)
            set(file, "length", seconds);
        project.write(file, QStringLiteral("Metadata/AudioFile/%1.xml").arg(file->id().toString()));
        return file;
    };
    ManagedObject* fourSeconds = audioFile(4);
    ManagedObject* twoSeconds = audioFile(2);
    ManagedObject* eightSeconds = audioFile(8);
    ManagedObject* tenSecondsAndAHalf = audioFile(2.5);
    ManagedObject* noLength = audioFile(0);

    // The nested event: an instrument at 1 s for 3 s and a region at 2 s for 5 s make 7 s.
    ManagedObject* nested = project.create("Event");
    ManagedObject* nestedTimeline = project.create("Timeline");
    link(nested, "timeline", nestedTimeline);
    ManagedObject* nestedSound = project.create("SingleSound");
    set(nestedSound, "start", 1.0);
    set(nestedSound, "length", 3.0);
    link(nestedTimeline, "modules", nestedSound);
    ManagedObject* region = project.create("LoopRegion");
    set(region, "position", 2.0);
    set(region, "length", 5.0);
    // The sound ends at 1 + 3 = 4 s and the region at 2 + 5 = 7 s, and the later end counts. With
    // the sound alone, the 3500 ms offset used below would come out as 87.5 instead of 50.
    link(nestedTimeline, "markers", region);
    project.write(nested, QStringLiteral("Metadata/Event/%1.xml").arg(nested->id().toString()));

    ManagedObject* event = project.create("Event");
    ManagedObject* timeline = project.create("Timeline");
    link(event, "timeline", timeline);
    ManagedObject* track = project.create("GroupTrack");
    link(event, "groupTracks", track);
    // Puts an instrument on the track and ties it to the timeline as its parameter. The offset is
    // given in milliseconds, the unit of the old schema.
    const auto instrument = [&](const char* entity, double offset) {
        ManagedObject* module = project.create(entity);
        link(track, "modules", module);
        link(module, "parameter", timeline);
        set(module, "startOffset", float(offset));
        return module;
    };
    const auto single = [&](ManagedObject* file, double offset) {
        ManagedObject* module = instrument("SingleSound", offset);
        link(module, "audioFile", file);
        return module;
    };
    struct Row
    {
        const char* what;
        ManagedObject* object;
        const char* property;
        float expected;
    };
    QList<Row> rows;
    // 1000 ms of 4000 ms is 25 percent.
    rows.append({ "a quarter of 4 s", single(fourSeconds, 1000), "startOffset", 25.0f });
    // 6000 ms of 4000 ms would be 150 percent; the result is limited to 100.
    rows.append({ "beyond the end", single(fourSeconds, 6000), "startOffset", 100.0f });
    rows.append({ "zero stays zero", single(fourSeconds, 0), "startOffset", 0.0f });
    // Without a length the source is taken as 10 s, so 1000 ms gives 10 percent. The modulator
    // rows below fetch this instrument as rows.at(3), so its place in the list matters.
    rows.append({ "no length counts as 10 s", single(noLength, 1000), "startOffset", 10.0f });
    ManagedObject* multi = instrument("MultiSound", 1000);
    for (ManagedObject* file : { twoSeconds, eightSeconds }) {
        ManagedObject* entry = project.create("SingleSound");
        link(entry, "audioFile", file);
        link(multi, "sounds", entry);
    }
    // The entries last 2 s and 8 s. The shorter one sets the length, so 1000 ms is 50 percent; the
    // longer one would give 12.5.
    rows.append({ "a multi instrument plays its shortest entry", multi, "startOffset", 50.0f });
    rows.append({ "an empty multi instrument counts as 10 s", instrument("MultiSound", 1000), "startOffset", 10.0f });
    ManagedObject* eventSound = instrument("EventSound", 3500);
    link(eventSound, "event", nested);
    rows.append({ "half of a 7 s nested event", eventSound, "startOffset", 50.0f });

    // Automation of the first sound's start offset: 500 ms of 4 s.
    ManagedObject* automated = rows.first().object;
    ManagedObject* automationTrack = project.create("AutomationTrack");
    set(automationTrack, "nameOfPropertyBeingAutomated", QStringLiteral("startOffset"));
    link(track, "automationTracks", automationTrack);
    // The point itself says neither what it automates nor on which object. Both stand on the track
    // above its curve: the property name and this link. From them come the 4 s length and 500 /
    // 4000 = 12.5 percent.
    link(automationTrack, "objectBeingAutomated", automated);
    ManagedObject* curve = project.create("AutomationCurve");
    link(automationTrack, "automationCurves", curve);
    link(timeline, "automationCurves", curve);
    ManagedObject* point = project.create("AutomationPoint");
    set(point, "value", 500.0f);
    link(curve, "automationPoints", point);
    rows.append({ "an automation point on the offset", point, "value", 12.5f });
    // A point of another property keeps its value.
    ManagedObject* volumeTrack = project.create("AutomationTrack");
    set(volumeTrack, "nameOfPropertyBeingAutomated", QStringLiteral("volume"));
    link(track, "automationTracks", volumeTrack);
    // The same instrument as before, so only the property name on the track keeps this point from
    // being converted.
    link(volumeTrack, "objectBeingAutomated", automated);
    ManagedObject* volumeCurve = project.create("AutomationCurve");
    link(volumeTrack, "automationCurves", volumeCurve);
    link(timeline, "automationCurves", volumeCurve);
    ManagedObject* volumePoint = project.create("AutomationPoint");
    set(volumePoint, "value", -3.0f);
    link(volumeCurve, "automationPoints", volumePoint);
    rows.append({ "a point of another property", volumePoint, "value", -3.0f });

    // Every modulator gets the same depth of 50, so the expected values differ only through the
    // property and the length of the instrument.
    const auto randomizer = [&](ManagedObject* on, const char* property) {
        ManagedObject* modulator = project.create("RandomizerModulator");
        set(modulator, "nameOfPropertyBeingModulated", QString::fromLatin1(property));
        set(modulator, "amount", 50.0f);
        link(on, "modulators", modulator);
        return modulator;
    };
    // The old depth is a share of a 10 s range: 50 percent is 5 s, which is again 50 percent of an
    // instrument counted as 10 s.
    rows.append({ "half the 10 s range of a 10 s instrument", randomizer(rows.at(3).object, "startOffset"), "amount", 50.0f });
    // The same 5 s is 200 percent of a 2.5 s source and is limited to 100.
    rows.append({ "of a 2.5 s instrument, limited", randomizer(single(tenSecondsAndAHalf, 0), "startOffset"), "amount", 100.0f });
    rows.append({ "a modulator of another property", randomizer(rows.at(3).object, "pitch"), "amount", 50.0f });

    const QString eventFile = QStringLiteral("Metadata/Event/%1.xml").arg(event->id().toString());
    // Written only now, because the rows above keep adding instruments, curves and modulators to
    // the event, and the file has to hold them all.
    project.write(event, eventFile);
    std::unique_ptr<MigrationModel> step = startOffsetStep();
    ASSERT_TRUE(step);
    // Checked before the run, with the missing parts printed, so that a misspelt name in the model
    // text does not show up as a puzzling wrong value later.
    ASSERT_TRUE(step->missingParts(shippedManager()).isEmpty()) << step->missingParts(shippedManager()).join("; ").toStdString();
    project.migrate(step.get());

    const Migrated out(project.staging() + QLatin1Char('/') + eventFile);
    for (const Row& row : qAsConst(rows)) {
        SCOPED_TRACE(row.what);
        // Compares with a tolerance of a few units in the last place, as the percentages come from
        // floating-point division.
        EXPECT_FLOAT_EQ(out.stored(row.object->id(), row.property).toFloat(), row.expected);
    }
}

} // namespace
