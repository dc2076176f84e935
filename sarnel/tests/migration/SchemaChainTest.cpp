// The shipped schemas of every version and the steps between them: each schema is consistent,
// and every entity, property and relationship name that a step's mappings or its policies use
// resolves in the schema it is read from or written to.
#include "MigrationTestSupport.h"

#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QDomDocument>
#include <QFile>

using namespace migration_test;

namespace {

// Kept oldest first. The last check in this file takes the first four entries as the versions up
// to 01.07.00, so an entry added before or among them shifts that range.
const QStringList kVersions = { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.01.05.00",
    "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" };

// The entity and, when the mapping takes them, the entities derived from it.
QList<const Entity*> candidates(const Entity* entity, bool derived)
{
    // A null entity gives an empty list, so callers can pass the result of a lookup straight in.
    // No path resolves from an empty list.
    QList<const Entity*> all;
    if (!entity)
        return all;
    all.append(entity);
    if (derived) {
        for (const Entity* below : entity->allDerivedEntities())
            all.append(below);
    }
    return all;
}

// Null both when the entity has no such relationship and when the relationship's destination type
// is not an entity of the same model. resolvePath therefore also fails on a relationship that
// leads to an unknown type.
const Entity* relationshipTarget(const Entity* entity, const QByteArray& name)
{
    const RelationshipDescription* relationship = entity->relationshipDescription(name);
    return relationship ? entity->model()->entity(relationship->destinationType) : nullptr;
}

// Follows a dotted path of relationships from any of the entities; the last part is a property
// (or a relationship when `lastIsRelationship`). Empty when it resolves, else what failed.
QString resolvePath(const QList<const Entity*>& from, const QString& path, bool lastIsRelationship)
{
    // Say Bank has a relationship audioTable to AudioTable, which has a property sourceDirectory.
    // Then "audioTable.sourceDirectory" from Bank moves to AudioTable in the first pass and finds
    // the property in the second. An empty path still splits into one empty part, so a mapping
    // that lacks the attribute is looked up and not skipped.
    const QStringList parts = path.split(QLatin1Char('.'));
    QList<const Entity*> current = from;
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).toLatin1();
        const bool last = i == parts.size() - 1;
        // It is enough that one entity of the set knows the name. A mapping over derived types may
        // use a property that only some of them have; the entities without it simply drop out of
        // the next set.
        QList<const Entity*> next;
        for (const Entity* entity : qAsConst(current)) {
            if (last && !lastIsRelationship) {
                if (entity->propertyDescription(part))
                    return QString();
            } else if (const Entity* target = relationshipTarget(entity, part)) {
                if (last)
                    return QString();
                // Derived entities are always taken here, whatever the mapping says, because a
                // relationship to a base type can lead to an object of a derived type. Two
                // entities may add the same target twice, which costs a repeated lookup and does
                // not change the result.
                next += candidates(target, true);
            }
        }
        // Also the way out when the last part fails, since nothing is added to the set in the last
        // pass. The message gives the part that failed and the whole path.
        if (next.isEmpty())
            return QStringLiteral("\"%1\" of \"%2\"").arg(parts.at(i), path);
        current = next;
    }
    return QString();
}

// The file name serves the failure messages. Copies of a QDomDocument share one tree, so storing a
// step in the list does not duplicate its content.
struct Step
{
    QString file;
    QDomDocument document;
};

// Parses the files anew on each call and returns them in name order. A file that can't be opened
// or parsed is recorded as a failure, but its step is still in the list.
QList<Step> shippedSteps()
{
    // The result is dropped; the call stands before the resource folder is listed.
    shippedManager();
    QList<Step> steps;
    const QDir folder(QStringLiteral(":/ManagedObjectModel"));
    for (const QString& name : folder.entryList({ QStringLiteral("*.mmodel") }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        Step step { name, QDomDocument() };
        // The document is parsed only if the file opened, and either failure names the file.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && step.document.setContent(&file)) << name.toStdString();
        steps.append(step);
    }
    return steps;
}

// Direct children only, in document order. A null parent gives an empty list, so a mapping without
// a policy element just has nothing to check.
QList<QDomElement> children(const QDomElement& parent, const QString& tag)
{
    QList<QDomElement> found;
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag))
        found.append(child);
    return found;
}

} // namespace

// A missing schema or root entity ends the whole test, as the next lines need the pointers. A
// wrong root name or an inconsistent schema is only recorded, and the remaining versions are still
// checked.
TEST(SchemaChain, EveryVersionShipsAConsistentSchemaWithTheWorkspaceAtItsRoot)
{
    for (const QString& version : kVersions) {
        SCOPED_TRACE(version.toStdString());
        const Model* model = shippedManager().model(version);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->rootEntity(), nullptr);
        EXPECT_EQ(model->rootEntity()->name(), QStringLiteral("Workspace"));
        QString report;
        // checkConsistency writes its findings into the report, which becomes the failure message.
        EXPECT_TRUE(model->checkConsistency(report)) << report.toStdString();
    }
}

// Works from the XML of the steps alone. Names that are written in the policies' own code don't
// appear there and are covered by the table in the last test.
TEST(SchemaChain, EveryNameAStepsMappingsUseResolvesInItsSchemas)
{
    // Guards against a test that passes without doing anything: with no step files or no mappings
    // found, all the loops below would be empty.
    int checked = 0;
    for (const Step& step : shippedSteps()) {
        const QDomElement root = step.document.documentElement();
        const Model* source = shippedManager().model(root.attribute("source"));
        const Model* destination = shippedManager().model(root.attribute("destination"));
        ASSERT_NE(destination, nullptr) << step.file.toStdString();
        // The legacy steps read the legacy schemas, whose names their own tests check; what
        // they write must exist in the first release schema.
        const bool checkSource = root.attribute("source").startsWith(QLatin1String("Sarnel"));
        // Raised before use, so the first mapping is number 1. Several mappings in a step can have
        // the same source, and the number tells them apart in a message.
        int number = 0;
        for (const QDomElement& mapping : children(root, "mapping")) {
            ++number;
            SCOPED_TRACE(QStringLiteral("%1 mapping %2 (%3)")
                             .arg(step.file)
                             .arg(number)
                             .arg(mapping.attribute("source"))
                             .toStdString());
            // A missing attribute reads as an empty string and so counts as false.
            const bool derived = mapping.attribute("includeDerivedTypes") == QLatin1String("true");
            // Stays empty for the legacy steps, whose source names are not looked up.
            QList<const Entity*> from;
            if (checkSource) {
                ASSERT_NE(source, nullptr);
                const Entity* entity = source->entity(mapping.attribute("source"));
                ASSERT_NE(entity, nullptr) << "source entity";
                from = candidates(entity, derived);
            }
            // Without a destination the policy picks the entity (checked with the policies).
            const QString named = mapping.attribute("destination", mapping.attribute("source"));
            // The name falls back to the source's, so a mapping from Bank without a destination is
            // checked against the newer Bank. If there is no such entity, the target is null and
            // the checks of the "to" names are left out.
            const Entity* target = destination->entity(named);
            // Only a destination that the step spells out has to exist.
            if (mapping.hasAttribute("destination")) {
                EXPECT_NE(target, nullptr) << "destination entity " << named.toStdString();
            }
            const QList<const Entity*> to = candidates(target, derived);
            const QDomElement policy = mapping.firstChildElement("policy");
            // Property mappings end in a property, relationship mappings in a relationship.
            for (const bool relationships : { false, true }) {
                // The two passes differ in the tag they read and in what the last part of a path
                // must be, so one body serves both.
                for (const QDomElement& map :
                    children(policy, relationships ? "relationshipMapping" : "propertyMapping")) {
                    if (checkSource) {
                        // Compared with an empty string, not tested for emptiness, so that a
                        // failure prints the part that did not resolve.
                        EXPECT_EQ(resolvePath(from, map.attribute("from"), relationships).toStdString(), "");
                    }
                    // The legacy parameter mappings into rangeStep and sustainPoint name
                    // properties the first release never had: they carry nothing.
                    const bool carriesNothing = !checkSource && !relationships
                        && (map.attribute("to") == QLatin1String("rangeStep")
                            || map.attribute("to") == QLatin1String("sustainPoint"));
                    if (target && carriesNothing) {
                        // Expects the opposite of the normal case: the name must not resolve. If
                        // the schema ever gains such a property, this fails and the exception has
                        // to be looked at again.
                        EXPECT_NE(resolvePath(to, map.attribute("to"), relationships).toStdString(), "");
                    } else if (target) {
                        EXPECT_EQ(resolvePath(to, map.attribute("to"), relationships).toStdString(), "");
                    }
                    // Counts every mapping that was visited, also where the source or target check
                    // did not apply.
                    ++checked;
                }
            }
            for (const QDomElement& transfer : children(policy, "transferRelationshipEncoding")) {
                // Both types are entities of the older schema: the relationship is looked up under
                // "name" on the source type and under "inverse" on the destination type.
                const Entity* owner = source->entity(transfer.attribute("sourceType"));
                const Entity* holder = source->entity(transfer.attribute("destinationType"));
                ASSERT_NE(owner, nullptr) << "sourceType";
                ASSERT_NE(holder, nullptr) << "destinationType";
                EXPECT_EQ(
                    resolvePath(candidates(owner, true), transfer.attribute("name"), true).toStdString(), "");
                // Looks at the destination type alone, without its derived entities, unlike the
                // check of the source type above.
                EXPECT_EQ(resolvePath({ holder }, transfer.attribute("inverse"), true).toStdString(), "");
                // The relationship is filled on what the mapping or its policy makes.
                QList<const Entity*> made = to;
                // Entities that can be made in place of the mapping's target. A schema without one
                // of them skips it, and one entity in the list with the relationship is enough to
                // pass.
                for (const QString& entity : { QStringLiteral("MixerGroup"), QStringLiteral("EventFolder") })
                    if (const Entity* alternative = destination->entity(entity))
                        made.append(alternative);
                EXPECT_EQ(resolvePath(made, transfer.attribute("name"), true).toStdString(), "");
                ++checked;
            }
        }
    }
    // Mappings and relationship transfers count together.
    EXPECT_GT(checked, 20);
}

// The names the upgrade policies read from the older schema or write into the newer one.
TEST(SchemaChain, EveryNameAPolicyReadsOrWritesResolvesInItsSchema)
{
    // One row asks whether an entity exists in one version and knows the listed names. With an
    // empty list, only the entity itself is checked.
    struct Case
    {
        const char* version;
        const char* entity;
        const char* names; // properties and relationships, blank-separated
    };
    // Grouped by the version an upgrade starts from, with rows for the schema it reads and the one
    // it writes. A renamed thing therefore has two rows: MixerSend has "return" in 01.05.00 and
    // "mixerReturn" in 01.07.00. The names are typed in by hand, so a policy that starts to use
    // another name needs it added here.
    const Case cases[] = {
        // From the developer preview.
        { "Sarnel.1.DeveloperPreview.0", "Workspace", "banklist taglist" },
        { "Sarnel.1.DeveloperPreview.0", "BankList", "banks" },
        { "Sarnel.1.DeveloperPreview.0", "Bank", "banklist" },
        { "Sarnel.1.DeveloperPreview.0", "Tag", "taglist" },
        { "Sarnel.1.DeveloperPreview.0", "TagList", "tags" },
        { "Sarnel.1.DeveloperPreview.0", "SnapshotList", "snapshots" },
        { "Sarnel.1.DeveloperPreview.0", "BuildSetting", "compressionSettings activeCompressionSetting" },
        { "Sarnel.1.DeveloperPreview.0", "CompressionSetting", "type" },
        { "Sarnel.1.DeveloperPreview.0", "PluginEffect", "identifier uiName pluginParameters" },
        { "Sarnel.1.DeveloperPreview.0", "EditorSettings", "" },
        { "Sarnel.01.03.01", "Workspace", "masterBankFolder masterTagFolder" },
        { "Sarnel.01.03.01", "MasterBankFolder", "items" },
        { "Sarnel.01.03.01", "MasterTagFolder", "items" },
        { "Sarnel.01.03.01", "Bank", "folder" },
        { "Sarnel.01.03.01", "Tag", "folder" },
        { "Sarnel.01.03.01", "SnapshotList", "items" },
        { "Sarnel.01.03.01", "PluginEffect", "plugin" },
        { "Sarnel.01.03.01", "Plugin", "identifier uiName pluginParameters" },
        // From 01.03.01.
        { "Sarnel.01.03.01", "EventAutomatableProperties", "voiceStealing vkr_MaxPlaybacksBehavior" },
        { "Sarnel.01.03.01", "Triggerable", "triggerProbabilityEnabled" },
        { "Sarnel.01.03.01", "Snapshot", "snapshotMasterTrack" },
        { "Sarnel.01.05.00", "Snapshot", "snapshotMasterTrack" },
        // From 01.05.00.
        { "Sarnel.01.05.00", "Workspace", "automationScales" },
        { "Sarnel.01.05.00", "Event", "sounds mixerInput folder name" },
        { "Sarnel.01.05.00", "EventSound", "audioTrack owner name event" },
        { "Sarnel.01.05.00", "EventReferenceSound", "voiceStealing triggerCondition event parameters" },
        { "Sarnel.01.05.00", "ReferencedParameterProperty", "parameter owner" },
        { "Sarnel.01.05.00", "MixerInput", "effectChain panner masters output" },
        { "Sarnel.01.05.00", "MixerBusEffectChain", "effects" },
        { "Sarnel.01.05.00", "Module", "voiceStealing triggerCondition" },
        { "Sarnel.01.05.00", "LoopRegion", "triggerCondition" },
        { "Sarnel.01.05.00", "TransitionMarker", "triggerCondition" },
        { "Sarnel.01.05.00", "TransitionRegion", "triggerCondition" },
        { "Sarnel.01.05.00", "SoundScatterer", "soundStealing" },
        { "Sarnel.01.05.00", "EventAutomatableProperties", "voiceStealing vkr_MaxPlaybacksBehavior" },
        { "Sarnel.01.05.00", "MixerSend", "return" },
        { "Sarnel.01.05.00", "MixerGlobalReverb", "masters name" },
        { "Sarnel.01.05.00", "MixerVCA", "slaves" },
        { "Sarnel.01.05.00", "GameParameter", "automationScale" },
        { "Sarnel.01.05.00", "AutomationScale", "curve" },
        { "Sarnel.01.05.00", "Folder", "items folder name" },
        { "Sarnel.01.05.00", "MasterFolder", "workspace" },
        { "Sarnel.01.05.00", "EditorSettings", "" },
        { "Sarnel.01.07.00", "Event", "mixerInput folder name" },
        { "Sarnel.01.07.00", "MixerInput", "output" },
        { "Sarnel.01.07.00", "MixerGroup", "name" },
        { "Sarnel.01.07.00", "EventSound", "name event" },
        { "Sarnel.01.07.00", "ParameterProperty", "parameter owner" },
        { "Sarnel.01.07.00", "Triggerable", "triggerConditions" },
        { "Sarnel.01.07.00", "MixerSend", "mixerReturn" },
        { "Sarnel.01.07.00", "MixerReturn", "masters" },
        { "Sarnel.01.07.00", "GameParameter", "minimum maximum" },
        { "Sarnel.01.07.00", "EventFolder", "items" },
        { "Sarnel.01.07.00", "BankFolder", "items" },
        { "Sarnel.01.07.00", "SnapshotGroup", "items" },
        { "Sarnel.01.07.00", "MasterEventFolder", "workspace" },
        // From 01.07.00.
        { "Sarnel.01.07.00", "Workspace", "outputFormat audioBinManager" },
        { "Sarnel.01.07.00", "AudioBinManager", "audioBaseDirectory masterAudioBinFolder" },
        { "Sarnel.01.07.00", "ContainerItem", "name container" },
        { "Sarnel.01.07.00", "MasterAudioBinFolder", "name container" },
        { "Sarnel.01.07.00", "AudioFile", "audioFilePath length" },
        { "Sarnel.01.07.00", "Bank", "buildSettings audioTable" },
        { "Sarnel.01.07.00", "MasterBank", "buildSettings" },
        { "Sarnel.01.07.00", "BuildSetting", "compressionSettings activeCompressionSetting" },
        { "Sarnel.01.07.00", "PCMCompressionSetting", "type sampleRate" },
        { "Sarnel.01.07.00", "LossyCompressionSetting", "type quality" },
        { "Sarnel.01.07.00", "Module", "startOffset start length" },
        { "Sarnel.01.07.00", "SingleSound", "audioFile" },
        { "Sarnel.01.07.00", "MultiSound", "sounds" },
        { "Sarnel.01.07.00", "ProgrammerSound", "placeholder" },
        { "Sarnel.01.07.00", "Event", "timeline banks" },
        { "Sarnel.01.07.00", "Timeline", "modules markers" },
        { "Sarnel.01.07.00", "Region", "position length" },
        { "Sarnel.01.07.00", "TransitionMarker", "transitionTimeline destination" },
        { "Sarnel.01.07.00", "TransitionTimeline", "leadInLength leadOutLength" },
        { "Sarnel.01.07.00", "AutomationPoint", "value automationCurve" },
        { "Sarnel.01.07.00", "AutomationCurve", "automationTrack parameter" },
        { "Sarnel.01.07.00", "AutomationTrack",
            "objectBeingAutomated nameOfPropertyBeingAutomated automationCurves" },
        { "Sarnel.01.07.00", "RandomizerModulator",
            "objectBeingModulated nameOfPropertyBeingModulated amount" },
        { "Sarnel.01.07.00", "ADSRModulator", "initialValue peakValue sustainValue" },
        { "Sarnel.01.07.00", "GroupTrack", "streaming modules" },
        { "Sarnel.01.08.00", "Workspace", "platforms masterAssetFolder" },
        { "Sarnel.01.08.00", "Platform", "name hardwareType subDirectory speakerFormat encodingSettings" },
        { "Sarnel.01.08.00", "EncodingSetting",
            "encodingFormat quality sampleRate loadingMode platform encodable" },
        { "Sarnel.01.08.00", "AudioTable", "encodingSettings" },
        { "Sarnel.01.08.00", "EncodableAsset", "assetPath masterAssetFolder encodingSettings" },
        { "Sarnel.01.08.00", "MasterAssetFolder", "assetDirectory" },
        { "Sarnel.01.08.00", "AudioFile", "isStreaming assetPath" },
        // From 01.08.00.
        { "Sarnel.01.08.00", "Module", "timeLockedOverride parameter automationTracks modulators" },
        { "Sarnel.01.08.00", "SingleSound", "looping owner volume" },
        { "Sarnel.01.08.00", "MultiSound", "looping sounds" },
        { "Sarnel.01.08.00", "ProgrammerSound", "looping" },
        { "Sarnel.01.08.00", "SoundScatterer", "sound" },
        { "Sarnel.01.08.00", "AutopitchModulator",
            "root pitchAtMinimum vkr_startAutoPitchAtZero objectBeingModulated" },
        { "Sarnel.01.08.00", "GameParameter", "minimum" },
        { "Sarnel.01.08.00", "SidechainModulator", "sidechains" },
        { "Sarnel.01.08.00", "EventMixerMaster", "effectChain" },
        { "Sarnel.01.08.00", "PluginEffect", "plugin" },
        { "Sarnel.01.08.00", "Plugin", "identifier pluginParameters owner" },
        { "Sarnel.01.08.00", "FloatPluginParameter", "name value" },
        { "Sarnel.01.08.00", "SnapshotProperty", "automatableObject propertyName" },
        { "Sarnel.01.09.00", "Module", "isAsync isCutoff" },
        { "Sarnel.01.09.00", "Sidechain", "" },
        { "Sarnel.01.09.00", "TransceiverEffect", "transmitMode level channel speakerMode" },
        { "Sarnel.01.09.00", "TremoloEffect", "frequency depth shape skew duty square phase spread" },
        { "Sarnel.01.09.00", "HighpassSimpleEffect", "cutoff" },
        { "Sarnel.01.09.00", "LowpassSimpleEffect", "cutoff" },
        { "Sarnel.01.09.00", "DistortionEffect", "level" },
        { "Sarnel.01.09.00", "PitchShifterEffect", "pitch fftSize overlap maxChannels" },
        { "Sarnel.01.09.00", "ITEchoEffect", "wetDryMix feedback leftDelay rightDelay panDelay" },
        { "Sarnel.01.09.00", "ConvolutionReverbEffect", "impulseResponse wetLevel dryLevel linkChannels" },
    };
    for (const Case& c : cases) {
        // The rows have no number, so version and entity identify the failing one.
        SCOPED_TRACE(std::string(c.version) + " " + c.entity);
        const Model* model = shippedManager().model(QString::fromLatin1(c.version));
        ASSERT_NE(model, nullptr);
        const Entity* entity = model->entity(QString::fromLatin1(c.entity));
        ASSERT_NE(entity, nullptr);
        // Skipping empty parts is what makes an empty list valid: "" would otherwise split into
        // one empty name and be looked up.
        for (const QString& name : QString::fromLatin1(c.names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QByteArray bytes = name.toLatin1();
            // A row doesn't say which names are properties and which are relationships, so either
            // kind passes. Each unresolved name is reported, not just the first.
            EXPECT_TRUE(entity->propertyDescription(bytes) || entity->relationshipDescription(bytes))
                << name.toStdString();
        }
    }
    // The build-setting kinds stand for the hardware types up to 01.07.00.
    for (const char* kind : { "DesktopBuildSetting", "MobileBuildSetting", "XboxBuildSetting",
             "XboxOneBuildSetting", "PlayStation3BuildSetting", "PlayStationBuildSetting",
             "PlayStationVitaBuildSetting", "WiiUBuildSetting" }) {
        // The first four versions, from the developer preview to 01.07.00. With eight kinds that
        // makes 32 checks.
        for (const QString& version : kVersions.mid(0, 4)) {
            const Entity* entity = shippedManager().model(version)->entity(QString::fromLatin1(kind));
            // The entity is tested first, so a kind missing from a version is reported with its
            // version and name. It must also count as a BuildSetting, the type that the
            // buildSettings relationship of a bank leads to.
            EXPECT_TRUE(entity && entity->isOfType(QStringLiteral("BuildSetting"), true))
                << version.toStdString() << " " << kind;
        }
    }
}
