// The upgrade to 01.08.00 makes the project's platforms from the master bank's build settings and
// gives each audio table an encoding setting per platform from its own bank's build settings.
#include "SchemaPairProject.h"

#include "LightWeightMigrationPolicy.h"
#include "ManagedProperty.h"

using namespace migration_test;

namespace {

// A function and not a constant because kBuildSettingEntities has to be joined in at run time. The
// literal stops inside the open entities element, so the last piece must close both entities and
// model. The build settings and the audio table are embedded in Bank, so one bank file holds all
// that the upgrade needs to know about that bank. Workspace keeps only outputFormat.
QByteArray oldSchema()
{
    return QByteArray(R"(<model name="Test.Banks" rootEntity="Workspace"><entities>
        <entity name="Workspace" isSingleton="true" filePath="Metadata/Workspace.xml">
            <property name="outputFormat" dataType="enum" defaultValue="0"/></entity>
        <entity name="Bank" filePath="Metadata/Bank/{id}.xml">
            <property name="name" dataType="string"/>
            <relationship name="buildSettings" inverseName="bank" destinationType="BuildSetting" cardinality="tomany"
                          ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
            <relationship name="audioTable" inverseName="bank" destinationType="AudioTable" cardinality="toone"
                          encodingMethod="embed" nullifyBehavior="cascade"/></entity>
        <entity name="MasterBank" superEntity="Bank" filePath="Metadata/Bank/{id}.xml"/>
        <entity name="AudioTable"><property name="sourceDirectory" dataType="string"/>
            <relationship name="bank" inverseName="audioTable" destinationType="Bank" cardinality="toone"/></entity>)")
        + kBuildSettingEntities + "</entities></model>";
}

// Neither outputFormat nor buildSettings exists here, so their values can survive only through the
// policies of the step. An EncodingSetting is embedded either in a Platform or in an AudioTable,
// both through a relationship named encodingSettings. Its link to the platform is stored as a
// reference, since a table's settings lie in a bank file and the platforms in the workspace file.
// The defaults 0, 80 and 48000 show up in the expected values wherever the old setting gives none.
const char kNewSchema[] = R"(<model name="Test.Platforms" rootEntity="Workspace"><entities>
    <entity name="Workspace" isSingleton="true" filePath="Metadata/Workspace.xml">
        <relationship name="platforms" inverseName="workspace" destinationType="Platform" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="Platform">
        <property name="hardwareType" dataType="enum"/><property name="name" dataType="string"/>
        <property name="subDirectory" dataType="string"/><property name="speakerFormat" dataType="enum" defaultValue="0"/>
        <relationship name="workspace" inverseName="platforms" destinationType="Workspace" cardinality="toone"/>
        <relationship name="encodingSettings" inverseName="platform" destinationType="EncodingSetting" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="EncodingSetting">
        <property name="encodingFormat" dataType="enum" defaultValue="0"/>
        <property name="quality" dataType="int" defaultValue="80"/>
        <property name="sampleRate" dataType="int" defaultValue="48000"/>
        <relationship name="platform" inverseName="encodingSettings" destinationType="Platform" cardinality="toone"
                      encodingMethod="reference"/>
        <relationship name="encodable" inverseName="encodingSettings" destinationType="AudioTable" cardinality="toone"/></entity>
    <entity name="Bank" filePath="Metadata/Bank/{id}.xml"><property name="name" dataType="string"/>
        <relationship name="audioTable" inverseName="bank" destinationType="AudioTable" cardinality="toone"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="MasterBank" superEntity="Bank" filePath="Metadata/Bank/{id}.xml"/>
    <entity name="AudioTable"><property name="sourceDirectory" dataType="string"/>
        <relationship name="bank" inverseName="audioTable" destinationType="Bank" cardinality="toone"/>
        <relationship name="encodingSettings" inverseName="encodable" destinationType="EncodingSetting" cardinality="tomany"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
</entities></model>)";

// The raw literal keeps the backslashes for the file filters, which are regular expressions. The
// AudioTable filter names bank files, as tables are embedded there, and wants an id in braces with
// groups of 8-4-4-4-12 characters. The Bank mapping takes derived types, which brings in
// MasterBank. The kept ids let the test find a migrated table by the id it had before.
const char kStep[] = R"(<model name="Test.BanksToTest.Platforms" source="Test.Banks" destination="Test.Platforms" transferUnaffectedSource="true">
    <mapping source="Workspace" retainId="true" fileFilter="Metadata\/Workspace\.xml$"><policy name="WorkspacePlatformsFromBanksPolicy"/></mapping>
    <mapping source="AudioTable" retainId="true" fileFilter="Bank\/\{\w{8}-\w{4}-\w{4}-\w{4}-\w{12}\}\.xml$">
        <policy name="AddEncodingSettingToAudioTablePolicy"/></mapping>
    <mapping source="Bank" retainId="true" includeDerivedTypes="true" fileFilter="Bank\/"><policy name="LightWeightMigrationPolicy"/></mapping>
</model>)";

// Built on the first call and then shared by both tests, so the schemas are set up once. Project
// data is not shared: each test makes its own SchemaPairProject over this manager.
ModelManager& platformManager()
{
    static ModelManager& sManager = managerOverFiles({ { QStringLiteral("banks.model"), oldSchema() },
        { QStringLiteral("platforms.model"), kNewSchema }, { QStringLiteral("Test.BanksToTest.Platforms.mmodel"), kStep } });
    return sManager;
}

// Plain copy of one encoding setting, so that whole lists compare with ==. The platform is held by
// id because a table's setting and the platform it names come from different files. The tests fill
// it with braces, so the order of the fields matters: { 3, 60, 48000, {} } is format, quality,
// sample rate and a null platform id.
struct Encoding
{
    int format;
    int quality;
    int sampleRate;
    QUuid platform;
    bool operator==(const Encoding& other) const
    {
        return format == other.format && quality == other.quality && sampleRate == other.sampleRate
            && platform == other.platform;
    }
};

// GoogleTest prints mismatching values through this operator. It has to stay in the namespace of
// Encoding to be found.
std::ostream& operator<<(std::ostream& out, const Encoding& e)
{
    return out << "(" << e.format << ", q" << e.quality << ", " << e.sampleRate << " Hz, "
               << e.platform.toString().toStdString() << ")";
}

// Serves platforms and audio tables alike, since both name the relationship encodingSettings. The
// owner must not be null. Settings keep their stored order, and the comparisons in the test depend
// on it.
QList<Encoding> settingsOf(const ManagedObject* owner)
{
    QList<Encoding> result;
    for (const ManagedObjectPtr& setting : owner->relationship("encodingSettings")->storedDestinations()) {
        const ManagedObject* platform = LightWeightMigrationPolicy::firstDestination(setting.data(), "platform");
        // A setting without a platform gets a null id, so a lost link shows up as a failed
        // comparison instead of a crash.
        result.append({ setting->property("encodingFormat")->value().toInt(), setting->property("quality")->value().toInt(),
            setting->property("sampleRate")->value().toInt(), platform ? platform->id() : QUuid() });
    }
    return result;
}

TEST(PlatformsFromBanks, TheMasterBanksBuildSettingsMakeThePlatformsAndEveryAudioTableGetsItsBanksEncodings)
{
    SchemaPairProject project(platformManager(), QStringLiteral("Test.Banks"), QStringLiteral("Test.Platforms"));
    // The caller names the property that suits the setting's type, quality for the lossy ones and
    // sampleRate for PCM. The value goes in as a float; 60, 80 and 44100 are all exact in that
    // type, so toInt() can give them back unchanged.
    const auto buildSetting = [&](const char* entity, const char* settingEntity, const char* type, const char* valueName,
                                  double value) {
        ManagedObject* made = project.make(entity);
        ManagedObject* active = project.make(settingEntity, { { "type", QString::fromLatin1(type) } });
        active->property(valueName)->applyValue(float(value));
        // The same object goes into both relationships: the list has one entry, and that entry is
        // also the active one.
        made->relationship("compressionSettings")->addDestinationWithoutUndo(active);
        made->relationship("activeCompressionSetting")->addDestinationWithoutUndo(active);
        return made;
    };
    // Settings are added in list order. Every table gets the same sourceDirectory, so tables are
    // told apart by id and not by content.
    const auto bank = [&](const char* entity, const QList<ManagedObject*>& settings) {
        ManagedObject* made = project.make(entity);
        for (ManagedObject* setting : settings)
            made->relationship("buildSettings")->addDestinationWithoutUndo(setting);
        ManagedObject* table = project.make("AudioTable", { { "sourceDirectory", QStringLiteral("Dialogue") } });
        made->relationship("audioTable")->addDestinationWithoutUndo(table);
        return std::pair { made, table };
    };
    // Expected to become two platforms in this order: Vorbis at 60 gives { 3, 60, 48000 } for
    // hardware type 0, and AT9 at 80 gives { 4, 80, 48000 } for type 5.
    const auto [master, masterTable] = bank("MasterBank",
        { buildSetting("DesktopBuildSetting", "LossyCompressionSetting", "Vorbis", "quality", 60),
            buildSetting("PlayStationBuildSetting", "LossyCompressionSetting", "AT9", "quality", 80) });
    const auto [level, levelTable] = bank(
        "Bank", { buildSetting("DesktopBuildSetting", "PCMCompressionSetting", "PCM", "sampleRate", 44100) });
    // The 3 must come back as speakerFormat on both platforms. It differs from the default 0 in
    // both schemas, so a value that was not carried over would be noticed.
    ManagedObject* workspace = project.make("Workspace", { { "outputFormat", 3 } });
    // The level bank's file sorts before the master's, and both before the workspace's would
    // in plain path order: the step's order puts the workspace first.
    const QString levelFile = project.write(level, QStringLiteral("Metadata/Bank/%1.xml").arg(level->id().toString()));
    // QUuid::toString() writes the braces that the AudioTable filter asks for. The returned path
    // is kept to read the migrated file back.
    const QString masterFile = project.write(master, QStringLiteral("Metadata/Bank/%1.xml").arg(master->id().toString()));
    project.write(workspace, QStringLiteral("Metadata/Workspace.xml"));
    project.reorderFiles([](QStringList& files) {
        // Comparing the two bools with > puts true first: workspace against bank is 1 > 0, while
        // two banks give 0 > 0 and count as equal. std::sort is not stable, so the order between
        // the two bank files is left open.
        std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
            return a.endsWith(QLatin1String("Workspace.xml")) > b.endsWith(QLatin1String("Workspace.xml"));
        });
    });
    project.migrate();

    const auto workspaceObjects = project.migratedObjects(QStringLiteral("Metadata/Workspace.xml"));
    ASSERT_FALSE(workspaceObjects->objects().isEmpty());
    const QList<ManagedObjectPtr>& platforms
        = workspaceObjects->objects().first()->relationship("platforms")->storedDestinations();
    // An assertion that stops the test, because the loop below indexes both entries.
    ASSERT_EQ(platforms.size(), 2);
    struct PlatformRow
    {
        int hardwareType;
        const char* name;
        const char* subDirectory;
        Encoding encoding;
    };
    // The platform ids are made by the migration and can't be known here, so they stay null until
    // the loop fills them in.
    const PlatformRow expected[] = { { 0, "Desktop", "Desktop", { 3, 60, 48000, {} } },
        { 5, "PlayStation 4", "PS4", { 4, 80, 48000, {} } } };
    // Keyed by hardware type, so the table checks further down can name the platform that each
    // setting must point to.
    QMap<int, QUuid> platformIds;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        const ManagedObject* platform = platforms.at(i).data();
        platformIds.insert(expected[i].hardwareType, platform->id());
        EXPECT_EQ(platform->property("hardwareType")->value().toInt(), expected[i].hardwareType);
        EXPECT_EQ(platform->property("name")->value().toString(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(platform->property("subDirectory")->value().toString(), QString::fromLatin1(expected[i].subDirectory));
        EXPECT_EQ(platform->property("speakerFormat")->value().toInt(), 3);
        // Takes the id of the platform that owns the setting, so the comparison also proves that
        // the setting links back to its owner.
        Encoding own = expected[i].encoding;
        own.platform = platform->id();
        EXPECT_EQ(settingsOf(platform), QList<Encoding> { own });
    }

    const auto masterObjects = project.migratedObjects(masterFile);
    const auto levelObjects = project.migratedObjects(levelFile);
    // The return type is spelled out because the two returns, a pointer and nullptr, would not
    // deduce to one type.
    const auto tableIn = [](const MigrationFileObjects& objects, const QUuid& id) -> const ManagedObject* {
        for (const ManagedObject* object : objects.objects()) {
            if (object->id() == id)
                return object;
        }
        return nullptr;
    };
    const ManagedObject* migratedMasterTable = tableIn(*masterObjects, masterTable->id());
    const ManagedObject* migratedLevelTable = tableIn(*levelObjects, levelTable->id());
    ASSERT_NE(migratedMasterTable, nullptr);
    ASSERT_NE(migratedLevelTable, nullptr);
    // One setting per platform, in platform order. The ids must be those found in the workspace
    // file, which ties the two files together.
    EXPECT_EQ(settingsOf(migratedMasterTable),
        (QList<Encoding> { { 3, 60, 48000, platformIds.value(0) }, { 4, 80, 48000, platformIds.value(5) } }));
    // The level bank has no PlayStation build setting: no setting for that platform.
    EXPECT_EQ(settingsOf(migratedLevelTable), (QList<Encoding> { { 0, 80, 44100, platformIds.value(0) } }));
}

// The workspace is the only file written, so there are no build settings to make platforms from.
// The upgrade must still give a workspace, only with an empty platforms list.
TEST(PlatformsFromBanks, WithoutAMasterBankNoPlatformIsMade)
{
    SchemaPairProject project(platformManager(), QStringLiteral("Test.Banks"), QStringLiteral("Test.Platforms"));
    project.write(project.make("Workspace"), QStringLiteral("Metadata/Workspace.xml"));
    project.migrate();
    const auto objects = project.migratedObjects(QStringLiteral("Metadata/Workspace.xml"));
    // Checked first, since first() on an empty list is not allowed.
    ASSERT_FALSE(objects->objects().isEmpty());
    EXPECT_TRUE(objects->objects().first()->relationship("platforms")->storedDestinations().isEmpty());
}

} // namespace
