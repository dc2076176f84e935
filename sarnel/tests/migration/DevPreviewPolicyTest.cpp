// The two policies of the upgrade from the developer preview: MP3 and XWMA compression settings
// leave build settings, and a plug-in effect's own plug-in fields move into a `Plugin`.
#include "SchemaPairProject.h"

#include "LightWeightMigrationPolicy.h"
#include "ManagedProperty.h"

using namespace migration_test;

namespace {

// Runs each policy over a small project written in one schema and migrated to another, then reads
// the migrated file back and compares it. Both schemas are put together by schema() from a shared
// entity list and one version of the plug-in effect entities, and previewManager() serves them,
// with the step between them, to both tests. The order is fixed: objects are made and linked, the
// owning object is written to its file, migrate() runs, and only then is the result read from that
// same path.
const char kSettings[] = R"(
    <entity name="CompressionSetting"><property name="type" dataType="string"/>
        <relationship name="buildSetting" inverseName="compressionSettings" destinationType="BuildSetting" cardinality="toone"/></entity>
    <entity name="BuildSetting" filePath="Banks/{id}.bank">
        <relationship name="compressionSettings" inverseName="buildSetting" destinationType="CompressionSetting"
                      cardinality="tomany" ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="activeCompressionSetting" destinationType="CompressionSetting" cardinality="toone"
                      encodingMethod="reference"/></entity>
    <entity name="DesktopBuildSetting" superEntity="BuildSetting" filePath="Banks/{id}.bank"/>
    <entity name="PluginParameter"><property name="name" dataType="string"/><property name="value" dataType="float"/>)";

// The shared list stops inside the PluginParameter entity, so `effect` must supply that entity's
// last relationship and its closing tag before it adds entities of its own. With the two pieces
// swapped the XML would be malformed.
QByteArray schema(const char* name, const char* effect)
{
    return QByteArray("<model name=\"") + name + "\" rootEntity=\"PluginEffect\"><entities>" + kSettings + effect
        + "</entities></model>";
}

// In this version the effect holds the two text fields and the parameters itself, and a
// parameter's inverse points straight at the effect.
const char kOldEffect[] = R"(
        <relationship name="effect" inverseName="pluginParameters" destinationType="PluginEffect" cardinality="toone"/></entity>
    <entity name="PluginEffect" filePath="Effects/{id}.event">
        <property name="identifier" dataType="string"/><property name="uiName" dataType="string"/>
        <relationship name="pluginParameters" inverseName="effect" destinationType="PluginParameter" cardinality="tomany"
                      ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/></entity>)";

// The Plugin stands between effect and parameters. It is embedded and has no filePath, so it
// belongs in the effect's .event file, and a parameter's inverse is now `plugin` instead of
// `effect`.
const char kNewEffect[] = R"(
        <relationship name="plugin" inverseName="pluginParameters" destinationType="Plugin" cardinality="toone"/></entity>
    <entity name="Plugin"><property name="identifier" dataType="string"/><property name="uiName" dataType="string"/>
        <relationship name="pluginParameters" inverseName="plugin" destinationType="PluginParameter" cardinality="tomany"
                      ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="owner" inverseName="plugin" destinationType="PluginEffect" cardinality="toone"/></entity>
    <entity name="PluginEffect" filePath="Effects/{id}.event">
        <relationship name="plugin" inverseName="owner" destinationType="Plugin" cardinality="toone"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>)";

// Both mappings keep ids, which the tests depend on: file names are built from ids, so the result
// is looked for under the path that was written. The first mapping names only BuildSetting and
// reaches the DesktopBuildSetting used below through includeDerivedTypes.
const char kStep[] = R"(<model name="Test.PreviewToTest.Release" source="Test.Preview" destination="Test.Release" transferUnaffectedSource="true">
    <mapping source="BuildSetting" retainId="true" includeDerivedTypes="true" fileFilter=".bank">
        <policy name="Sarnel1DP0ToSarnel131BuildSettingsPolicy"/></mapping>
    <mapping source="PluginEffect" retainId="true" fileFilter=".event"><policy name="Sarnel1DP0ToSarnel131PluginEffectPolicy"/></mapping>
</model>)";

ModelManager& previewManager()
{
    // A local static is initialised on the first call only, so both tests work with the same
    // loaded models.
    static ModelManager& sManager = managerOverFiles({ { QStringLiteral("preview.model"), schema("Test.Preview", kOldEffect) },
        { QStringLiteral("release.model"), schema("Test.Release", kNewEffect) },
        { QStringLiteral("Test.PreviewToTest.Release.mmodel"), kStep } });
    return sManager;
}

QStringList typesOf(const ManagedObject* buildSetting, const char* relationship)
{
    // The types come out in stored order, so comparing them with an expected list also catches
    // settings that were reordered.
    QStringList types;
    for (const ManagedObjectPtr& setting : buildSetting->relationship(relationship)->storedDestinations())
        types.append(setting->property("type")->value().toString());
    return types;
}

TEST(DevPreviewPolicies, MP3AndXWMASettingsGoAndAnActiveOneGivesWayToTheLastVorbis)
{
    struct Case
    {
        const char* what;
        QStringList types;
        // Index into `types`, counted before anything is dropped.
        int active;
        QStringList left;
        int activeAfter; // index into `left`, -1 for none
    };
    // In the first case the active MP3 at 1 goes, and so does the XWMA at 3. PCM, Vorbis, Vorbis
    // remain, and the last Vorbis, now at 2, becomes active. In the third case no Vorbis exists,
    // so ADPCM at 0 takes over from the XWMA.
    const Case cases[] = {
        { "the last Vorbis takes over", { "PCM", "MP3", "Vorbis", "XWMA", "Vorbis" }, 1, { "PCM", "Vorbis", "Vorbis" }, 2 },
        { "an active setting that stays is kept", { "PCM", "MP3", "Vorbis" }, 0, { "PCM", "Vorbis" }, 0 },
        { "no Vorbis: the first setting left", { "ADPCM", "XWMA", "PCM" }, 1, { "ADPCM", "PCM" }, 0 },
        { "nothing left: no active setting", { "MP3" }, 0, {}, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchemaPairProject project(previewManager(), QStringLiteral("Test.Preview"), QStringLiteral("Test.Release"));
        ManagedObject* buildSetting = project.make("DesktopBuildSetting");
        QList<QUuid> ids;
        for (const QString& type : c.types) {
            ManagedObject* setting = project.make("CompressionSetting", { { "type", type } });
            buildSetting->relationship("compressionSettings")->addDestinationWithoutUndo(setting);
            ids.append(setting->id());
        }
        // Settings were added in the order of `types`, so the case's index picks the intended one.
        // The active link is a reference to an object that `compressionSettings` already owns, not
        // a second setting.
        ManagedObject* active = buildSetting->relationship("compressionSettings")->storedDestinations().at(c.active).data();
        buildSetting->relationship("activeCompressionSetting")->addDestinationWithoutUndo(active);
        const QString path = project.write(buildSetting, QStringLiteral("Banks/%1.bank").arg(buildSetting->id().toString()));
        project.migrate();

        const auto migrated = project.migratedObjects(path);
        // Stops the test here on an empty file, because first() below needs at least one object.
        ASSERT_FALSE(migrated->objects().isEmpty());
        const ManagedObject* after = migrated->objects().first();
        EXPECT_EQ(typesOf(after, "compressionSettings"), c.left);
        const ManagedObject* activeAfter = LightWeightMigrationPolicy::firstDestination(after, "activeCompressionSetting");
        // Two pointers are compared, so the active reference must resolve to the very object in
        // the list. An equal type would not be enough, as the first case has two Vorbis settings.
        if (c.activeAfter < 0)
            EXPECT_EQ(activeAfter, nullptr);
        else
            EXPECT_EQ(activeAfter, after->relationship("compressionSettings")->storedDestinations().at(c.activeAfter).data());
        // The dropped settings are not written at all.
        int written = 0;
        // Counts over the whole file, since a dropped setting could be gone from the relationship
        // and still be stored. The first case must leave 3 of its 5.
        for (const ManagedObject* object : migrated->objects())
            written += object->entity()->name() == QLatin1String("CompressionSetting") ? 1 : 0;
        EXPECT_EQ(written, c.left.size());
    }
}

TEST(DevPreviewPolicies, APluginEffectsOwnFieldsMoveIntoOnePluginHoldingItsParametersInOrder)
{
    SchemaPairProject project(previewManager(), QStringLiteral("Test.Preview"), QStringLiteral("Test.Release"));
    ManagedObject* effect = project.make("PluginEffect",
        { { "identifier", QStringLiteral("Acme Phaser") }, { "uiName", QStringLiteral("Phaser") } });
    QList<QUuid> parameters;
    for (const char* name : { "Rate", "Depth" }) {
        ManagedObject* parameter = project.make("PluginParameter", { { "name", QString::fromLatin1(name) } });
        effect->relationship("pluginParameters")->addDestinationWithoutUndo(parameter);
        parameters.append(parameter->id());
    }
    const QString path = project.write(effect, QStringLiteral("Effects/%1.event").arg(effect->id().toString()));
    project.migrate();

    const auto migrated = project.migratedObjects(path);
    ASSERT_FALSE(migrated->objects().isEmpty());
    const ManagedObject* after = migrated->objects().first();
    EXPECT_EQ(after->id(), effect->id());
    const ManagedObject* plugin = LightWeightMigrationPolicy::firstDestination(after, "plugin");
    // The checks below go through this pointer, so a missing Plugin has to end the test.
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->property("identifier")->value().toString(), QStringLiteral("Acme Phaser"));
    EXPECT_EQ(plugin->property("uiName")->value().toString(), QStringLiteral("Phaser"));
    QList<QUuid> held;
    for (const ManagedObjectPtr& parameter : plugin->relationship("pluginParameters")->storedDestinations())
        held.append(parameter->id());
    // List equality covers order as well as ids: the same two parameter objects must arrive, Rate
    // before Depth, without new ids.
    EXPECT_EQ(held, parameters);
}

} // namespace
