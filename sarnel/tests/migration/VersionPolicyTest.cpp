// The small policies of the upgrades from 01.03.01 and 01.05.00, run over files of two schemas
// that hold just what they read: voice stealing on or off to a behaviour, the behaviours
// renumbered, a parameter's scale curve to its range, and folders by the directory of their file.
#include "SchemaPairProject.h"

#include "Exception.h"
#include "MigrationModel.h"

#include <QBuffer>

using namespace migration_test;

namespace {

// Runs the voice stealing, parameter range and folder policies over two small schemas and a step,
// all given as text. versionManager loads the three texts once. The test then writes its objects
// to files, queues a row with the expected entity and value for each check, migrates everything in
// one pass and only afterwards compares the rows. File suffix and directory matter throughout: the
// suffix selects the mapping, the directory selects the folder type.
const char kOldSchema[] = R"(<model name="Test.Old" rootEntity="EventAutomatableProperties"><entities>
    <entity name="EventAutomatableProperties" filePath="Events/{id}.event">
        <property name="voiceStealing" dataType="bool" defaultValue="true"/>
        <property name="vkr_MaxPlaybacksBehavior" dataType="enum"/>
    </entity>
    <entity name="StealingNumbers" filePath="Events/{id}.numbers">
        <property name="voiceStealing" dataType="enum" defaultValue="0"/>
        <property name="vkr_MaxPlaybacksBehavior" dataType="enum"/>
    </entity>
    <entity name="Module" filePath="Events/{id}.module"><property name="voiceStealing" dataType="enum" defaultValue="2"/></entity>
    <entity name="SoundScatterer" superEntity="Module" filePath="Events/{id}.module">
        <property name="soundStealing" dataType="enum" defaultValue="2"/></entity>
    <entity name="AutomationScale"><property name="curve" dataType="string"/>
        <relationship name="parameter" inverseName="automationScale" destinationType="GameParameter" cardinality="toone"/></entity>
    <entity name="GameParameter" filePath="Events/{id}.parameter">
        <relationship name="automationScale" inverseName="parameter" destinationType="AutomationScale" cardinality="toone"
                      encodingMethod="embed" nullifyBehavior="cascade"/></entity>
    <entity name="Folder" filePath="Folders/{id}.folder"><property name="name" dataType="string"/></entity>
    <entity name="MasterFolder" superEntity="Folder" filePath="Folders/{id}.folder"/>
</entities></model>)";

// The defaults differ from the old schema on purpose: an unset Module behaviour meant 2 before and
// would read as 0 here, so the upgrade has to write a value even where none was stored.
// AutomationScale no longer exists, its content moves to minimum and maximum. Folder is abstract,
// with three concrete subtypes that live in different directories.
const char kNewSchema[] = R"(<model name="Test.New" rootEntity="EventAutomatableProperties"><entities>
    <entity name="EventAutomatableProperties" filePath="Events/{id}.event">
        <property name="voiceStealing" dataType="enum" defaultValue="0"/></entity>
    <entity name="StealingNumbers" filePath="Events/{id}.numbers"><property name="voiceStealing" dataType="enum" defaultValue="0"/></entity>
    <entity name="Module" filePath="Events/{id}.module"><property name="voiceStealing" dataType="enum" defaultValue="0"/></entity>
    <entity name="SoundScatterer" superEntity="Module" filePath="Events/{id}.module">
        <property name="soundStealing" dataType="enum" defaultValue="0"/></entity>
    <entity name="GameParameter" filePath="Events/{id}.parameter">
        <property name="minimum" dataType="float" defaultValue="0"/>
        <property name="maximum" dataType="float" defaultValue="1"/></entity>
    <entity name="Folder" isAbstract="true"><property name="name" dataType="string"/></entity>
    <entity name="EventFolder" superEntity="Folder" filePath="Folders/{id}.folder"/>
    <entity name="BankFolder" superEntity="Folder" filePath="Banks/{id}.folder"/>
    <entity name="SnapshotGroup" superEntity="Folder" filePath="Mixing Desk/{id}.folder"/>
</entities></model>)";

// The remapping policy is used twice: for StealingNumbers with a property mapping that names the
// legacy source, for Module without one. SoundScatterer has no mapping of its own and is reached
// through includeDerivedTypes. The curve is listed twice as a source because one scale fills two
// properties.
const char kStep[] = R"(<model name="Test.OldToTest.New" source="Test.Old" destination="Test.New" transferUnaffectedSource="true">
    <mapping source="EventAutomatableProperties" retainId="true" fileFilter="\.event$">
        <policy name="EventAutomatablePropertiesVoiceStealingBoolToIntPolicy"/></mapping>
    <mapping source="StealingNumbers" retainId="true" fileFilter="\.numbers$">
        <policy name="RemapVoiceStealingBehaviourEnumPolicy">
            <propertyMapping from="vkr_MaxPlaybacksBehavior" to="voiceStealing"/></policy></mapping>
    <mapping source="Module" retainId="true" includeDerivedTypes="true" fileFilter="\.module$">
        <policy name="RemapVoiceStealingBehaviourEnumPolicy"/></mapping>
    <mapping source="GameParameter" retainId="true" includeDerivedTypes="true" fileFilter="\.parameter$">
        <policy name="RemoveParameterAutomationScaleMigrationPolicy">
            <propertyMapping from="automationScale.curve" to="minimum"/>
            <propertyMapping from="automationScale.curve" to="maximum"/></policy></mapping>
    <mapping source="Folder" retainId="true" fileFilter="\.folder$"><policy name="MigrateFolderSubtypesPolicy"/></mapping>
</model>)";

// The two schemas and the step, in a manager of their own.
ModelManager& versionManager()
{
    // Built on the first call and kept as a reference, so later calls get the same manager without
    // loading the texts again.
    static ModelManager& sManager = managerOverFiles({ { QStringLiteral("old.model"), kOldSchema },
        { QStringLiteral("new.model"), kNewSchema }, { QStringLiteral("Test.OldToTest.New.mmodel"), kStep } });
    return sManager;
}

// Both arguments influence the result of the upgrade. With "Events" and "module" the path ends in
// .module, which the Module mapping's fileFilter accepts; with "Banks" and "folder" the directory
// makes the object a BankFolder.
QString file(const ManagedObject* object, const char* folder, const char* suffix)
{
    return QStringLiteral("%1/%2.%3").arg(QLatin1String(folder), object->id().toString(), QLatin1String(suffix));
}

TEST(VersionPolicies, VoiceStealingRangeAndFolderTypesAsTheUpgradesSay)
{
    SchemaPairProject project(versionManager(), QStringLiteral("Test.Old"), QStringLiteral("Test.New"));
    struct Row
    {
        const char* what;
        QString file;
        const char* property;
        QString entity;
        QVariant expected;
    };
    QList<Row> rows;
    // Writes the object at once but only queues the check, since there is nothing to read before
    // migrate(). The entity is the one expected after the upgrade, which for folders differs from
    // the one written.
    const auto add = [&](const char* what, ManagedObject* object, const char* folder, const char* suffix,
                         const char* property, const char* entity, const QVariant& expected) {
        rows.append({ what, project.write(object, file(object, folder, suffix)), property, QString::fromLatin1(entity),
            expected });
    };
    // Nothing is stored, so the policy has to fall back on the old schema's default of true, which
    // becomes 0.
    add("voice stealing never stored: the old default, on, is oldest", project.make("EventAutomatableProperties"),
        "Events", "event", "voiceStealing", "EventAutomatableProperties", 0);
    add("off becomes 2", project.make("EventAutomatableProperties", { { "voiceStealing", false } }), "Events", "event",
        "voiceStealing", "EventAutomatableProperties", 2);
    // The renumbering is 0 to 2, 1 to 0 and 2 to 3. It also has to be applied to an old default
    // that was never stored.
    add("an instrument's unset behaviour takes the old default 2 and becomes none", project.make("Module"), "Events",
        "module", "voiceStealing", "Module", 3);
    add("0 becomes virtualize", project.make("Module", { { "voiceStealing", 0 } }), "Events", "module", "voiceStealing",
        "Module", 2);
    add("1 becomes oldest", project.make("Module", { { "voiceStealing", 1 } }), "Events", "module", "voiceStealing",
        "Module", 0);
    // A number outside the renumbered ones passes through unchanged.
    add("7 is copied", project.make("Module", { { "voiceStealing", 7 } }), "Events", "module", "voiceStealing", "Module", 7);
    // soundStealing exists only on the derived entity and follows the same renumbering as
    // voiceStealing.
    add("a scatterer's unset sound stealing becomes none", project.make("SoundScatterer"), "Events", "module",
        "soundStealing", "SoundScatterer", 3);
    // The numbers are chosen so that only a plain copy gives 1: renumbering the legacy 1 would
    // give 0, and renumbering the stored voiceStealing of 0 would give 2.
    add("a stored legacy max-playback behaviour wins unremapped",
        project.make("StealingNumbers", { { "vkr_MaxPlaybacksBehavior", 1 }, { "voiceStealing", 0 } }), "Events",
        "numbers", "voiceStealing", "StealingNumbers", 1);
    add("without one, the behaviour is remapped", project.make("StealingNumbers", { { "voiceStealing", 0 } }), "Events",
        "numbers", "voiceStealing", "StealingNumbers", 2);

    // The scale is embedded in the parameter's file according to the old schema, so it gets linked
    // here but no file of its own.
    const auto parameter = [&](const char* curve) {
        ManagedObject* made = project.make("GameParameter");
        ManagedObject* scale = project.make("AutomationScale", { { "curve", QString::fromLatin1(curve) } });
        made->relationship("automationScale")->addDestinationWithoutUndo(scale);
        return made;
    };
    // The second number of each point is the parameter value: 0 at the start becomes the minimum,
    // 10 at the end the maximum.
    ManagedObject* linear = parameter("LinearCurveStrategy{(0.000000,0.000000)(1.000000,10.000000)}");
    add("a 0 to 10 scale: minimum", linear, "Events", "parameter", "minimum", "GameParameter", 0.0f);
    // Appended directly because add would write the parameter again. It takes the file from the
    // row before, so it has to stay right after the add for the same parameter.
    rows.append({ "a 0 to 10 scale: maximum", rows.last().file, "maximum", QStringLiteral("GameParameter"), 10.0f });
    // The points are taken by position and not sorted, so the minimum of 8 ends up above the
    // maximum of 2.
    ManagedObject* falling = parameter("LinearCurveStrategy{(0.000000,8.000000)(1.000000,2.000000)}");
    add("a falling scale keeps its order: minimum", falling, "Events", "parameter", "minimum", "GameParameter", 8.0f);
    rows.append({ "a falling scale: maximum", rows.last().file, "maximum", QStringLiteral("GameParameter"), 2.0f });
    // The maximum is checked because its new default is 1: a 0 there shows that the policy wrote
    // it. The minimum is 0 by default and would show nothing.
    add("a scale that does not parse: 0", parameter("not a curve"), "Events", "parameter", "maximum", "GameParameter", 0.0f);

    // Also checks that the name survives the change of entity.
    add("a folder in Mixing Desk", project.make("Folder", { { "name", QStringLiteral("Ambience") } }), "Mixing Desk",
        "folder", "name", "SnapshotGroup", QStringLiteral("Ambience"));
    add("a folder in Banks", project.make("Folder"), "Banks", "folder", "name", "BankFolder", QString());
    add("a folder in Folders", project.make("Folder"), "Folders", "folder", "name", "EventFolder", QString());
    // Elsewhere, or named with other letter case, the base rule applies: none of the three.
    ManagedObject* elsewhere = project.make("Folder");
    // Kept out of the rows because the test fixes no expected entity for it, only three that it
    // must not become. The suffix still matches the mapping, so the policy does see this file.
    const QString elsewhereFile = project.write(elsewhere, file(elsewhere, "folders", "folder"));

    // All files have to be written by now, as this single pass serves every row.
    project.migrate();
    for (const Row& row : qAsConst(rows)) {
        SCOPED_TRACE(row.what);
        const auto [entity, value] = project.migrated(row.file, row.property);
        EXPECT_EQ(entity, row.entity);
        // Compared as text, so that the stored number type does not matter: a float 10 and an
        // integer 10 both read "10".
        EXPECT_EQ(value.toString(), row.expected.toString());
    }
    const QString elsewhereEntity = project.migrated(elsewhereFile, "name").first;
    for (const char* subtype : { "EventFolder", "BankFolder", "SnapshotGroup" })
        EXPECT_NE(elsewhereEntity, QString::fromLatin1(subtype));
}

} // namespace
