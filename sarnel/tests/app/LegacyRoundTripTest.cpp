// A legacy project and a legacy workspace holding every kind of object the decoder reads are
// converted, upgraded through every schema version, opened, saved, opened again and built; what
// they held is found again in the saved project, and what the project cannot keep is told.
#include "WorkspaceDataSet.h"
#include "../legacyimport/LegacyTestFiles.h"
#include "../persistence/PersistenceTestSupport.h"
#include "BankBuilderCommandLine.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MessageBoxInterceptor.h"
#include "Model.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "ProjectTestSupport.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "Workspace.h"
#include "FileSystem.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace legacy_round_trip {

// Continues the migration the converted project asks for.
class ContinueMigration : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        return box->buttonText(QMessageBox::Yes) == QLatin1String("Continue") ? int(QMessageBox::Yes) : 0;
    }
};

using legacy_test::writeFile;
using legacy_test::writeWave;

// A legacy project named `name` with every kind of object the decoder reads: platform
// settings, nested categories, sound definitions of every entry kind in nested folders, an
// event group holding a 3D event with two layers (sounds of all four kinds, effect envelopes of
// a plug-in, a built-in and the volume), parameters with sustain points and a distance
// parameter, a user property, a simple event, a streamed bank and a reverb definition.
QByteArray legacyProject(const QByteArray& name)
{
    return "<?xml version=\"1.0\"?>\n<project><name>" + name + "</name><version>4</version>"
        "<_PC_audiosourcedirectory>audio</_PC_audiosourcedirectory>"
        "<eventcategory><name>Music</name><eventcategory><name>Score</name></eventcategory></eventcategory>"
        "<sounddeffolder><name>Defs</name>"
        "<sounddef><name>Step</name><volume_db>0.5</volume_db><waveform><filename>step.wav</filename>"
        "<weight>1</weight></waveform></sounddef>"
        "<sounddef><name>Rain</name><type>randomnorepeat</type><waveform><filename>rain.wav</filename>"
        "<weight>1</weight></waveform><waveform><filename>drip.wav</filename><weight>3</weight></waveform>"
        "<nullentry><weight>1</weight></nullentry></sounddef>"
        "<sounddeffolder><name>More</name>"
        "<sounddef><name>Tone</name><oscillator><type>0</type><frequency>440</frequency></oscillator></sounddef>"
        "<sounddef><name>Voice</name><programmer><weight>1</weight></programmer></sounddef>"
        "<sounddef><name>Birds</name><spawntime_min>100</spawntime_min><spawntime_max>200</spawntime_max>"
        "<spawn_max>4</spawn_max><spawncount>40</spawncount><waveform><filename>bird.wav</filename></waveform>"
        "</sounddef></sounddeffolder></sounddeffolder>"
        "<eventgroup><name>Level</name><eventgroup><name>Inner</name>"
        "<event><name>Door</name><volume_db>0.5</volume_db><priority>160</priority><maxplaybacks>100</maxplaybacks>"
        "<maxplaybacks_behavior>Steal_oldest</maxplaybacks_behavior><mode>x_3d</mode><panlevel3d>1</panlevel3d>"
        "<mindistance>2</mindistance><maxdistance>40</maxdistance><rolloff>Linear</rolloff>"
        "<doppler_scale>1</doppler_scale><reverblevel_db>0.25</reverblevel_db><fadein_time>100</fadein_time>"
        "<category>Music/Score</category>"
        "<layer><name>Main</name><controlparameter>speed</controlparameter>"
        "<sound><name>Step</name><x>0</x><width>0.5</width><loopmode>1</loopmode><startmode>1</startmode></sound>"
        "<sound><name>Rain</name><x>0.25</x><width>0.5</width><loopmode>1</loopmode><startmode>1</startmode>"
        "<fadeintype>0</fadeintype></sound>"
        "<envelope><name>LP</name><dsp_name>Zevo Lowpass Simple</dsp_name><dsp_paramindex>0</dsp_paramindex>"
        "<parametername>speed</parametername><point>0,1,0</point><point>1,0.5,0</point></envelope>"
        "<envelope><name>Vol</name><dsp_name>Volume</dsp_name><parametername>speed</parametername>"
        "<point>0,1,0</point><point>1,0.5,0</point></envelope>"
        "<envelope><name>HP</name><dsp_name>Zevo Highpass</dsp_name><dsp_paramindex>0</dsp_paramindex>"
        "<parametername>speed</parametername><point>0,0,0</point><point>1,1,0</point></envelope></layer>"
        "<layer><name>Extra</name>"
        "<sound><name>Tone</name><x>0</x><width>1</width><loopmode>1</loopmode></sound>"
        "<sound><name>Voice</name><x>0</x><width>1</width></sound>"
        "<sound><name>Birds</name><x>0</x><width>1</width><loopmode>1</loopmode><startmode>0</startmode></sound>"
        "</layer>"
        "<parameter><name>speed</name><rangemin>0</rangemin><rangemax>10</rangemax><rangeunits>m/s</rangeunits>"
        "<rangespacing>0.5</rangespacing><velocity>0</velocity><primary>1</primary></parameter>"
        "<parameter><name>time</name><rangemin>0</rangemin><rangemax>4</rangemax><velocity>1</velocity>"
        "<sustainpoint><value>0.5</value></sustainpoint></parameter>"
        "<parameter><name>(distance)</name><rangemin>0</rangemin><rangemax>40</rangemax></parameter>"
        "<userproperty><name>Owner</name><type>2</type><value>Audio</value></userproperty>"
        "</event></eventgroup>"
        "<simpleevent><event><name>Click</name><layer><name>Only</name><sound><name>Step</name><x>0</x>"
        "<width>1</width></sound></layer></event></simpleevent></eventgroup>"
        "<soundbank><name>SFX</name><_XBOX360_banktype>Stream</_XBOX360_banktype>"
        "<waveform><filename>step.wav</filename></waveform><waveform><filename>rain.wav</filename></waveform>"
        "<waveform><filename>drip.wav</filename></waveform><waveform><filename>bird.wav</filename></waveform>"
        "</soundbank>"
        "<reverbdef><name>Hall</name><_PC_room>-1000</_PC_room><_PC_room_hf>0</_PC_room_hf>"
        "<_PC_decay_time>1.5</_PC_decay_time><_PC_reflections>-10000</_PC_reflections><_PC_reverb>-1000</_PC_reverb>"
        "<_PC_hf_reference>5000</_PC_hf_reference></reverbdef>"
        "</project>\n";
}

// The objects of a saved or opened project, as the legacy tests read them.
using SavedObject = legacy_test::ConvertedObject;
using SavedProject = legacy_test::Converted;

// Every object file of the saved project folder, with the links each file stores on one side
// added to the other side.
SavedProject readSavedProject(const QString& folder)
{
    SavedProject saved;
    ModelManager* manager = ModelManager::instance();
    std::unique_ptr<Model> schema(manager->createModelCopy(manager->currentModelName()));
    QStringList paths;
    QDirIterator files(folder, { QStringLiteral("*.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (!relative.startsWith(QLatin1String(".user/")) && !relative.startsWith(QLatin1String(".unsaved/")))
            paths.append(path);
    }
    legacy_test::readObjectFiles(schema.get(), paths, saved);
    return saved;
}

// Every object the opened project holds, loaded, as the tool sees it.
SavedProject loadedProject(WorkspaceDataSet& dataSet)
{
    SavedProject loaded;
    // Loading a file makes the objects it holds: load until nothing new comes.
    for (int known = -1, count = 0; count != known;) {
        known = count;
        count = 0;
        for (Entity* entity : dataSet.model()->entities()) {
            for (ManagedObject* object : entity->instances(false)) {
                object->ensureLoaded();
                ++count;
            }
        }
    }
    for (Entity* entity : dataSet.model()->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            SavedObject read;
            read.entity = entity->name();
            read.id = object->id();
            for (const ManagedProperty* property : object->properties())
                read.values.insert(QString::fromLatin1(property->description()->name), property->value());
            for (ManagedRelationship* relationship : object->relationships()) {
                QList<QUuid> ids;
                for (ManagedObject* destination : object->relationshipDestinations(relationship->name()))
                    ids.append(destination->id());
                if (!ids.isEmpty())
                    read.links.insert(QString::fromLatin1(relationship->name()), ids);
            }
            loaded.byId.insert(read.id, read);
        }
    }
    return loaded;
}

QStringList namesOf(const QList<SavedObject>& objects)
{
    QStringList names;
    for (const SavedObject& object : objects)
        names.append(object.values.value(QStringLiteral("name")).toString());
    names.sort();
    return names;
}

class LegacyRoundTripTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        const QDir legacy(QDir(folder.path()).filePath(QStringLiteral("legacy")));
        for (const char* wave : { "step.wav", "rain.wav", "drip.wav", "bird.wav" })
            writeWave(legacy.filePath(QStringLiteral("audio/%1").arg(QString::fromLatin1(wave))), 4410, 44100);
    }

    QString legacyPath(const QString& name) const
    {
        return QDir(folder.path()).filePath(QStringLiteral("legacy/") + name);
    }

    // Opens the legacy file (converted and upgraded through every version), reads what the
    // upgrade wrote, adds a platform, builds the banks, saves into a new folder and opens that.
    struct RoundTrip
    {
        QStringList warnings;
        SavedProject migrated;
        SavedProject opened;
        SavedProject saved;
        QStringList banks;
        QStringList rebuiltBanks;
        bool reopened = false;
    };
    RoundTrip roundTrip(const QString& legacy)
    {
        RoundTrip result;
        const QString saved = QDir(folder.path()).filePath(QStringLiteral("saved/Game.kavro"));
        ContinueMigration migration;
        {
            WorkspaceDataSet opened(legacy, nullptr);
            EXPECT_NE(opened.workspace(), nullptr) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
            if (!opened.workspace())
                return result;
            result.warnings = opened.loadWarnings();
            result.migrated = readSavedProject(opened.fileSystem()->sourceDirectory().filePath(QStringLiteral(".unsaved")));
            result.opened = loadedProject(opened);
            // A legacy bank has no build settings, so the converted project has no platform:
            // the user adds one, as the platforms editor does, before building.
            EXPECT_TRUE(opened.workspace()->platforms().isEmpty());
            addDesktopPlatform(opened.workspace());
            result.banks = build(opened.workspace(), opened.fileSystem()->sourceDirectory().absolutePath());
            EXPECT_TRUE(opened.saveAs(saved)) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
        }
        WorkspaceDataSet reopened(saved, nullptr);
        result.reopened = reopened.workspace() != nullptr;
        EXPECT_TRUE(result.reopened) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
        if (!result.reopened)
            return result;
        // The saved project is of the current schema: it opens without a migration or a word.
        EXPECT_TRUE(reopened.loadWarnings().isEmpty()) << qPrintable(reopened.loadWarnings().join(QLatin1Char('\n')));
        result.saved = loadedProject(reopened);
        result.rebuiltBanks = build(reopened.workspace(), QFileInfo(saved).absolutePath());
        return result;
    }

    static void addDesktopPlatform(Workspace* workspace)
    {
        ManagedObjectPtr made = createNewObject(workspace, QStringLiteral("Platform"));
        auto* platform = qobject_cast<Platform*>(made.data());
        ASSERT_NE(platform, nullptr);
        platform->initializeForHardwareType(Platform::Desktop);
        if (!workspace->relationshipDestinations("platforms").contains(platform))
            workspace->addRelationshipDestination("platforms", platform);
    }

    // Builds every bank for every platform; the bank files written, by name.
    QStringList build(Workspace* workspace, const QString& projectFolder)
    {
        QList<Platform*> platforms;
        for (ManagedObject* platform : workspace->platforms())
            platforms.append(qobject_cast<Platform*>(platform));
        EXPECT_FALSE(platforms.isEmpty());
        BankBuilderCommandLine builder(workspace, {}, platforms);
        EXPECT_TRUE(builder.build()) << qPrintable(boxes.texts.join(QLatin1Char('\n')));
        QStringList banks;
        QDirIterator files(projectFolder, { QStringLiteral("*.bank") }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            banks.append(QFileInfo(files.next()).fileName());
        banks.sort();
        return banks;
    }

    persistence_test::RecordingInterceptor boxes;
};

} // namespace legacy_round_trip

using namespace legacy_round_trip;


namespace legacy_round_trip {

// What the fixture holds, as the current project must show it: object (entity and name, or
// the only one of the entity), property and value, each derived from the legacy file by the
// conversion's rules.
struct Expected
{
    const char* entity;
    const char* name;
    const char* property;
    QVariant value;
    // When set, the object is the first destination of this relationship of the one named.
    const char* via = nullptr;
};

void expectHeld(const SavedProject& project, const QString& projectName)
{
    const QString bank = projectName + QStringLiteral("_SFX");
    const Expected table[] = {
        { "Event", "Door", "name", QStringLiteral("Door") },
        { "Event", "Click", "name", QStringLiteral("Click") },
        { "EventFolder", "Level", "name", QStringLiteral("Level") },
        { "EventFolder", "Inner", "name", QStringLiteral("Inner") },
        { "Bank", nullptr, "name", bank },
        { "MasterBank", nullptr, "name", QStringLiteral("MasterBank") },
        { "MixerGroup", "Music", "name", QStringLiteral("Music") },
        { "MixerGroup", "Score", "name", QStringLiteral("Score") },
        { "MixerReturn", "Reverb", "overridingInputFormat", 2 },
        { "MixerMaster", nullptr, "name", QStringLiteral("Master Bus") },
        // priority 160 lies in 154..204; 100 playbacks are at most 65; oldest-stealing is 0.
        { "Event", "Door", "priority", 1, "automatableProperties" },
        { "Event", "Door", "maxVoices", 65, "automatableProperties" },
        { "Event", "Door", "voiceStealing", 0, "automatableProperties" },
        { "GameParameter", "speed", "maximum", 10.0f },
        { "GameParameter", "speed", "minimum", 0.0f },
        { "GameParameter", "speed", "rangeUnits", QStringLiteral("m/s") },
        { "GameParameter", "time", "maximum", 4.0f },
        { "UserProperty", nullptr, "key", QStringLiteral("Owner") },
        { "SpatialiserEffect", nullptr, "minimumDistance", 2.0f },
        { "SpatialiserEffect", nullptr, "maximumDistance", 40.0f },
        { "SpatialiserEffect", nullptr, "distanceRolloffType", 1 },
        { "ADSRModulator", nullptr, "attackTime", 100.0f },
        { "Snapshot", "Hall", "name", QStringLiteral("Hall") },
        { "SoundScatterer", nullptr, "totalSounds", 32 },
        { "SoundScatterer", nullptr, "polyphony", 4 },
        { "MultiSound", "Rain", "name", QStringLiteral("Rain") },
        { "PlayPercentage", nullptr, "percentage", 60.0f },
        { "ProgrammerSound", "Voice", "name", QStringLiteral("Voice") },
        { "MultiSound", "Tone", "name", QStringLiteral("Tone") },
        { "SingleSound", "Step", "name", QStringLiteral("Step") },
        { "LowpassSimpleEffect", nullptr, "cutoff", 5000.0f },
        { "HighpassEffect", nullptr, "bypass", false },
    };
    for (const Expected& row : table) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(row.entity), QString::fromLatin1(row.name ? row.name : ""),
                                                       QString::fromLatin1(row.property))
                         .toStdString());
        QList<SavedObject> candidates = row.name
            ? QList<SavedObject> { project.named(QString::fromLatin1(row.entity), QString::fromLatin1(row.name)) }
            : project.ofEntity(QString::fromLatin1(row.entity));
        if (row.via && !candidates.isEmpty())
            candidates = { project.first(candidates.first(), row.via) };
        if (candidates.isEmpty() || candidates.first().id.isNull()) {
            ADD_FAILURE() << "not found";
            continue;
        }
        const QVariant value = candidates.first().values.value(QString::fromLatin1(row.property));
        if (row.value.type() == QVariant::Double || int(row.value.type()) == int(QMetaType::Float))
            EXPECT_NEAR(value.toDouble(), row.value.toDouble(), 1e-3) << value.toString().toStdString();
        else
            EXPECT_EQ(value.toString(), row.value.toString());
    }
    QStringList assets;
    for (const SavedObject& file : project.ofEntity(QStringLiteral("AudioFile")))
        assets.append(file.values.value(QStringLiteral("assetPath")).toString());
    assets.sort();
    EXPECT_EQ(assets, QStringList({ "bird.wav", "drip.wav", "rain.wav", "step.wav" }));
}

} // namespace legacy_round_trip

TEST_F(LegacyRoundTripTest, ALegacyProjectAndWorkspaceMigrateThroughEveryVersionOpenBuildSaveAndReopen)
{
    writeFile(legacyPath(QStringLiteral("Game.vkr")), legacyProject("Game"));
    writeFile(legacyPath(QStringLiteral("Game.zjm")),
        "<workspace><project><filename>Game.vkr</filename></project></workspace>");
    for (const char* file : { "Game.vkr", "Game.zjm" }) {
        SCOPED_TRACE(file);
        QDir(QDir(folder.path()).filePath(QStringLiteral("saved"))).removeRecursively();
        const RoundTrip trip = roundTrip(legacyPath(QString::fromLatin1(file)));
        {
            SCOPED_TRACE("as the upgrade wrote it");
            expectHeld(trip.migrated, QStringLiteral("Game"));
        }
        {
            SCOPED_TRACE("opened");
            expectHeld(trip.opened, QStringLiteral("Game"));
        }
        {
            SCOPED_TRACE("saved into a new folder and opened again");
            expectHeld(trip.saved, QStringLiteral("Game"));
        }
        EXPECT_EQ(trip.banks, QStringList({ "Game_SFX.bank", "MasterBank.bank", "MasterBank.strings.bank" }));
        EXPECT_TRUE(trip.reopened);
        EXPECT_EQ(trip.rebuiltBanks, trip.banks);
        // What the project cannot keep is told, once per kind, after the decoder's messages.
        EXPECT_EQ(trip.warnings.mid(trip.warnings.size() - 2),
            QStringList({ "The converted project cannot keep the rangespacing \"0.5\" of EventParameter \"speed\".",
                "The converted project cannot keep the loadingMode 2 of SingleSound \"Step\". Nor that of 4 more of "
                "its kind." }))
            << trip.warnings.join(QLatin1Char('\n')).toStdString();
    }
}
