// Checks the embedded migration models as data: the reader takes unknown attributes,
// misspelt flags and mistyped enumerations silently, so a transcription slip would only
// show as a project that migrates wrongly.

#include "ResourceXml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>

namespace {

// The end of every path below. A new schema version needs this changed together with the expected
// steps, their headers and the paths.
const QString kCurrentVersion = QStringLiteral("Sarnel.01.09.00");

// Every "*.mmodel" of the model folder, read once, keyed by file name.
const std::map<QString, XmlElement>& migrationFiles()
{
    // Filled on the first call and kept until the program ends, so references and element pointers
    // into it stay valid across tests. The resources are registered inside, before the folder is
    // listed.
    static const std::map<QString, XmlElement> files = [] {
        ensureMigrationResources();
        std::map<QString, XmlElement> out;
        const QDir folder(QString::fromLatin1(kModelFolder));
        for (const QString& name : folder.entryList({ QStringLiteral("*.mmodel") }, QDir::Files)) {
            XmlElement root;
            QString error;
            // A file that cannot be read is reported and left out, and the others are still
            // loaded. As this runs once only, the failure appears in whichever test calls first;
            // later tests just find the file missing.
            if (readXmlFile(folder.filePath(name), root, error))
                out.emplace(name, std::move(root));
            else
                ADD_FAILURE() << error.toStdString();
        }
        return out;
    }();
    return files;
}

const XmlElement& migrationFile(const QString& fileName)
{
    // Stands in for a missing file, so that callers get a reference in any case. It has no
    // mappings, which is why tests that pick a mapping by number check the count first.
    static const XmlElement empty;
    const auto& files = migrationFiles();
    const auto it = files.find(fileName);
    if (it == files.end()) {
        ADD_FAILURE() << "missing resource " << fileName.toStdString();
        return empty;
    }
    return it->second;
}

// The "mapping" elements of a model, in file order.
std::vector<const XmlElement*> mappingsOf(const XmlElement& model)
{
    // The pointers lead into the given model and are valid only as long as it is.
    return model.childrenNamed(QStringLiteral("mapping"));
}

// Null when there is no policy and also when there are several, so a result means that the mapping
// has exactly one.
const XmlElement* policyOf(const XmlElement& mapping)
{
    const auto policies = mapping.childrenNamed(QStringLiteral("policy"));
    return policies.size() == 1 ? policies.front() : nullptr;
}

// Registered policy classes that steps may name, and which configuration family reads them.
enum class PolicyFamily
{
    LightWeight,
    EncodingMethod
};

// The family decides which attributes and child elements MappingsUseOnlyWhatTheReaderUnderstands
// allows under a policy. A step that names a policy missing from this table fails there, so a new
// policy class is entered here with the family whose configuration it reads.
const std::map<QString, PolicyFamily>& knownPolicies()
{
    static const std::map<QString, PolicyFamily> policies = {
        { "LightWeightMigrationPolicy", PolicyFamily::LightWeight },
        { "EncodingMethodMigrationPolicy", PolicyFamily::EncodingMethod },
        { "MigrateFolderSubtypesPolicy", PolicyFamily::EncodingMethod },
        { "MixerInputFoldInMigrationPolicy", PolicyFamily::EncodingMethod },
        { "AddEncodingSettingToAudioTablePolicy", PolicyFamily::LightWeight },
        { "AdjustAutomationPointForSoundVolumePolicy", PolicyFamily::LightWeight },
        { "AudioBinItemToEncodableAssetPolicy", PolicyFamily::LightWeight },
        { "ConvertZEVOPluginEffectToBuiltInPolicy", PolicyFamily::LightWeight },
        { "MorvikEventEnvelopeToAutomationCurvePolicy", PolicyFamily::LightWeight },
        { "MorvikToWorkspaceMigrationPolicy", PolicyFamily::LightWeight },
        { "EventAutomatablePropertiesVoiceStealingBoolToIntPolicy", PolicyFamily::LightWeight },
        { "InitializeAutoPitchAtMinimumPolicy", PolicyFamily::LightWeight },
        { "ModuleStartOffsetSecondsToPercentagePolicy", PolicyFamily::LightWeight },
        { "PatchUnconnectedSidechainModulatorPolicy", PolicyFamily::LightWeight },
        { "RemapAsyncCutoffAndLoopingPolicy", PolicyFamily::LightWeight },
        { "RemapVoiceStealingBehaviourEnumPolicy", PolicyFamily::LightWeight },
        { "RemoveParameterAutomationScaleMigrationPolicy", PolicyFamily::LightWeight },
        { "Sarnel1DP0ToSarnel131BuildSettingsPolicy", PolicyFamily::LightWeight },
        { "Sarnel1DP0ToSarnel131PluginEffectPolicy", PolicyFamily::LightWeight },
        { "WorkspacePlatformsFromBanksPolicy", PolicyFamily::LightWeight },
    };
    return policies;
}

// The number is counted from 1 in file order, the same way as in the case tables, so a failure
// message can be compared with them directly.
QString describe(const QString& file, int mappingNumber)
{
    return QStringLiteral("%1 mapping %2").arg(file).arg(mappingNumber);
}

// Next version after `source`, with the file that makes the step; empty when none.
std::pair<QString, QString> stepFrom(const QString& source)
{
    // Files are visited in the order of their names and the first match is taken. The result is
    // definite only because no two files share a source, which the path test checks before it
    // relies on this.
    for (const auto& [fileName, root] : migrationFiles())
        if (root.attribute("source") == source)
            return { root.attribute("destination"), fileName };
    return {};
}

} // namespace

TEST(MigrationModelFiles, TheSevenStepsAreEmbeddedAndWellFormed)
{
    // The order does not matter, as both lists are compared as sets. File names are map keys and
    // cannot repeat, so nothing is lost by that.
    const QStringList expected = {
        "Sarnel.1.DeveloperPreview.0ToSarnel.01.03.01.mmodel",
        "Sarnel.01.03.01ToSarnel.01.05.00.mmodel",
        "Sarnel.01.05.00ToSarnel.01.07.00.mmodel",
        "Sarnel.01.07.00ToSarnel.01.08.00.mmodel",
        "Sarnel.01.08.00ToSarnel.01.09.00.mmodel",
        "MorvikProjectToSarnel.01.03.01.mmodel",
        "MorvikWorkspaceToSarnel.01.03.01.mmodel",
    };
    QStringList found;
    // Gathered as a list as well, so that a mismatch can print the names that were found.
    for (const auto& entry : migrationFiles())
        found << entry.first;
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()), QSet<QString>(expected.begin(), expected.end()))
        << found.join(", ").toStdString();

    for (const auto& [fileName, root] : migrationFiles()) {
        SCOPED_TRACE(fileName.toStdString());
        EXPECT_EQ(root.name, "model");
        EXPECT_FALSE(root.attribute("name").isEmpty());
        // The file is named after the step it makes; the name attribute is informative only.
        EXPECT_EQ(fileName, root.attribute("source") + "To" + root.attribute("destination") + ".mmodel");
        // The reader skips any other element together with its content, so a container
        // around the mappings would hide them.
        for (const XmlElement& child : root.children)
            EXPECT_EQ(child.name, "mapping");
        // A step without mappings would pass the loop above, since there would be no child to
        // object to.
        EXPECT_FALSE(mappingsOf(root).empty());
    }
}

TEST(MigrationModelFiles, StepHeaders)
{
    struct Case
    {
        const char* file;
        const char* name;
        bool transfersUnaffected;
        size_t mappings;
    };
    // The last two counts belong together: the workspace step replaces the first of the 18 project
    // mappings with two of its own, and 18 - 1 + 2 gives 19. A mapping added to the shared part
    // raises both.
    const Case cases[] = {
        { "Sarnel.1.DeveloperPreview.0ToSarnel.01.03.01.mmodel", "Sarnel.1.DeveloperPreview.0ToSarnel.1.3.1",
            true, 9 },
        { "Sarnel.01.03.01ToSarnel.01.05.00.mmodel", "Sarnel.01.03.01ToSarnel.01.05.00", true, 8 },
        { "Sarnel.01.05.00ToSarnel.01.07.00.mmodel", "Sarnel.01.05.00ToSarnel.01.07.00", true, 17 },
        { "Sarnel.01.07.00ToSarnel.01.08.00.mmodel", "Sarnel.01.07.00ToSarnel.01.08.00", true, 7 },
        { "Sarnel.01.08.00ToSarnel.01.09.00.mmodel", "Sarnel.01.08.00ToSarnel.01.09.00", true, 9 },
        { "MorvikProjectToSarnel.01.03.01.mmodel", "MorvikProjectToSarnel.01.03.01", false, 18 },
        { "MorvikWorkspaceToSarnel.01.03.01.mmodel", "MorvikWorkspaceToSarnel.01.03.01", false, 19 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // For a missing file this is the empty element, so the name and the count below fail too,
        // after the failure that names the file.
        const XmlElement& root = migrationFile(c.file);
        EXPECT_EQ(root.attribute("name"), c.name);
        // The reader takes "true" in any letter case; anything else is false.
        EXPECT_EQ(root.attribute("transferUnaffectedSource").compare("true", Qt::CaseInsensitive) == 0,
            c.transfersUnaffected);
        EXPECT_EQ(mappingsOf(root).size(), c.mappings);
    }
}

TEST(MigrationModelFiles, EveryKnownVersionHasOnePathToTheCurrentSchema)
{
    // Each source has exactly one step, or the path would depend on the listing order.
    QStringList sources;
    for (const auto& entry : migrationFiles())
        sources << entry.second.attribute("source");
    // Two files with the same source would make the set smaller than the list.
    EXPECT_EQ(QSet<QString>(sources.begin(), sources.end()).size(), sources.size())
        << sources.join(", ").toStdString();

    struct Case
    {
        const char* from;
        QStringList path;
    };
    // The part of the chain that everything passing through Sarnel.01.03.01 has in common. The
    // developer preview and both legacy models only put that version in front.
    const QStringList fromFirstRelease
        = { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" };
    const Case cases[] = {
        { "Sarnel.1.DeveloperPreview.0", QStringList { "Sarnel.01.03.01" } + fromFirstRelease },
        { "Sarnel.01.03.01", fromFirstRelease },
        { "Sarnel.01.05.00", { "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.07.00", { "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.08.00", { "Sarnel.01.09.00" } },
        { "Sarnel.01.09.00", {} },
        { "MorvikProject", QStringList { "Sarnel.01.03.01" } + fromFirstRelease },
        { "MorvikWorkspace", QStringList { "Sarnel.01.03.01" } + fromFirstRelease },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        QStringList path;
        QString version = c.from;
        // The size limit ends the walk if steps should ever form a circle: it stops at nine
        // entries, while the longest expected path has five. Starting at the current version, the
        // loop does not run and the path stays empty, as the case for Sarnel.01.09.00 expects.
        while (version != kCurrentVersion && path.size() <= 8) {
            const QString next = stepFrom(version).first;
            // A dead end leaves the path short of the current version, and the comparison below
            // then prints how far it got.
            if (next.isEmpty())
                break;
            path << next;
            version = next;
        }
        EXPECT_EQ(path, c.path) << path.join(" -> ").toStdString();
    }
}

TEST(MigrationModelFiles, MappingsUseOnlyWhatTheReaderUnderstands)
{
    const QSet<QString> mappingAttributes
        = { "source", "destination", "retainId", "includeDerivedTypes", "fileFilter" };
    // Serves mappings and policies alike; the first two are attributes of a mapping, the last one
    // of a policy.
    const QSet<QString> booleans = { "retainId", "includeDerivedTypes", "generateNonEmbeddedRelationships" };
    for (const auto& [fileName, root] : migrationFiles()) {
        int number = 0;
        for (const XmlElement* mapping : mappingsOf(root)) {
            ++number;
            SCOPED_TRACE(describe(fileName, number).toStdString());
            EXPECT_FALSE(mapping->attribute("source").isEmpty());
            for (const QString& key : mapping->attributes.keys()) {
                EXPECT_TRUE(mappingAttributes.contains(key)) << "unknown attribute " << key.toStdString();
                if (booleans.contains(key)) {
                    // Stricter than the reader, which does not mind letter case: only the
                    // lower-case words pass, so a misspelt flag cannot quietly count as false.
                    EXPECT_TRUE(mapping->attribute(key) == "true" || mapping->attribute(key) == "false")
                        << key.toStdString() << "=" << mapping->attribute(key).toStdString();
                }
            }
            // A mapping may do without a destination, but one that is written down must not be
            // empty.
            if (mapping->hasAttribute("destination")) {
                EXPECT_FALSE(mapping->attribute("destination").isEmpty());
            }

            // Exactly one policy, and nothing else that the reader would skip unseen.
            ASSERT_EQ(mapping->children.size(), 1u);
            // The one child counted above may still be some other element; the result is null in
            // that case.
            const XmlElement* policy = policyOf(*mapping);
            ASSERT_NE(policy, nullptr);
            // Looked up by the exact name. The assertion below has to come before the family is
            // read, as the end iterator must not be dereferenced.
            const auto known = knownPolicies().find(policy->attribute("name"));
            ASSERT_NE(known, knownPolicies().end())
                << "unknown policy " << policy->attribute("name").toStdString();

            if (known->second == PolicyFamily::LightWeight) {
                for (const QString& key : policy->attributes.keys()) {
                    EXPECT_TRUE(key == "name" || key == "generateNonEmbeddedRelationships")
                        << key.toStdString();
                    if (booleans.contains(key)) {
                        // The flag is either left out or "true". Spelling out "false" fails,
                        // although the mapping attributes above allow it.
                        EXPECT_EQ(policy->attribute(key), "true");
                    }
                }
                for (const XmlElement& child : policy->children) {
                    EXPECT_TRUE(child.name == "propertyMapping" || child.name == "relationshipMapping")
                        << "the light-weight policy does not read " << child.name.toStdString();
                    // The keys come sorted, so the order in the file does not matter, while a
                    // missing or an additional attribute makes the lists differ.
                    EXPECT_EQ(child.attributes.keys(), (QStringList { "from", "to" }));
                    EXPECT_FALSE(child.attribute("from").isEmpty());
                    EXPECT_FALSE(child.attribute("to").isEmpty());
                }
            } else {
                // Policies of this family take no flag besides their name. They may have no
                // children at all, in which case the loop below has nothing to check.
                EXPECT_EQ(policy->attributes.keys(), QStringList { "name" });
                for (const XmlElement& child : policy->children) {
                    EXPECT_EQ(child.name, "transferRelationshipEncoding")
                        << "the encoding-method policy does not read " << child.name.toStdString();
                    // All five attributes are required on each transfer. The expected list is in
                    // alphabetical order because that is how the keys are returned.
                    EXPECT_EQ(child.attributes.keys(),
                        (QStringList {
                            "destinationFileFilter", "destinationType", "inverse", "name", "sourceType" }));
                }
            }
        }
    }
}

TEST(MigrationModelFiles, EveryFilterIsAValidExpression)
{
    for (const auto& [fileName, root] : migrationFiles()) {
        std::vector<const XmlElement*> transfers;
        // The transfers lie inside the policies, so they are collected from the whole file and not
        // from the mappings directly.
        root.collect("transferRelationshipEncoding", transfers);
        QStringList filters;
        for (const XmlElement* mapping : mappingsOf(root))
            filters << mapping->attribute("fileFilter");
        for (const XmlElement* transfer : transfers)
            filters << transfer->attribute("destinationFileFilter");
        for (const QString& filter : filters) {
            // An expression that does not compile matches nothing. Such a filter would select no
            // file and raise no error during a migration, so its validity is checked apart from
            // what it selects.
            const QRegularExpression expression(filter);
            EXPECT_TRUE(expression.isValid()) << fileName.toStdString() << ": " << filter.toStdString()
                                              << ": " << expression.errorString().toStdString();
        }
    }
}

// File filters are searched anywhere in a file's absolute path, case-sensitively.
TEST(MigrationModelFiles, FileFiltersSelectTheIntendedFiles)
{
    // Has the braces that the id-named files carry. The cases also try the bare id and a shortened
    // one, which the filters must refuse.
    const QString id = QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
    struct Case
    {
        const char* file;
        int mapping; // 1-based, in file order
        QString path;
        bool selected;
    };
    const char* dp0 = "Sarnel.1.DeveloperPreview.0ToSarnel.01.03.01.mmodel";
    const char* step2 = "Sarnel.01.03.01ToSarnel.01.05.00.mmodel";
    const char* step3 = "Sarnel.01.05.00ToSarnel.01.07.00.mmodel";
    const char* step4 = "Sarnel.01.07.00ToSarnel.01.08.00.mmodel";
    const char* step5 = "Sarnel.01.08.00ToSarnel.01.09.00.mmodel";
    // Mappings are identified by position, so inserting or moving one in a model file shifts the
    // numbers of all rows behind it. The rows expecting false matter as much as the others: they
    // show where one mapping's files end and another's begin, as with Master.vca, which mapping 9
    // of the third step leaves to mapping 13.
    const Case cases[] = {
        // The oldest step's filters are not escaped: the dot matches any character.
        { dp0, 1, "/p/Game.kavro", true },
        { dp0, 1, "/p/Gamexkavro", true },
        { dp0, 1, "/p/Game.bank", false },
        { dp0, 3, "/p/Banks/Music.bank", true },
        { dp0, 8, "/p/Events/Explosion.event", true },
        { dp0, 8, "/p/Mixer/Reverb.reverb", true },
        { dp0, 8, "/p/Tags/all.tags", false },
        { dp0, 9, "/home/u/Settings/Sarnel.1.DeveloperPreview.0.config", true },
        // Later steps anchor and escape their suffixes.
        { step2, 1, "/p/Snapshots/Quiet.snapshot", true },
        { step2, 1, "/p/Snapshots/Quiet.snapshot.bak", false },
        { step2, 6, "/p/Events/Explosion.event", true },
        { step2, 6, "/p/Snapshots/Quiet.snapshot", true },
        { step2, 6, "/p/Events/Explosionxevent", false },
        { step2, 8, "/p/Game.kavro", true },
        { step2, 8, "/p/Game.kavro~", false },
        { step3, 8, "/p/Events/Explosionxevent", true },
        { step3, 9, "/p/Mixer/Music.group", true },
        { step3, 9, "/p/Mixer/Dialog.input", true },
        { step3, 9, "/p/Mixer/Master.vca", false },
        { step3, 13, "/p/Mixer/Master.vca", true },
        { step3, 13, "/p/Mixer/Dialog.input", false },
        { step3, 14, "/p/Folders/Ambience.folder", true },
        // Files are named by id from here on.
        { step4, 1, "/p/Metadata/Workspace.xml", true },
        { step4, 1, "/p/Metadata/Event/Workspace.xml", false },
        { step4, 2, "/p/Metadata/Event/" + id + ".xml", true },
        { step4, 2, "/p/Metadata/Event/0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9.xml", false },
        { step4, 2, "/p/Metadata/Event/{0a1b2c3d}.xml", false },
        { step4, 2, "/p/Metadata/Bank/" + id + ".xml", false },
        { step4, 5, "/p/Metadata/Bank/" + id + ".xml", true },
        { step4, 6, "/p/Audio Bin/Weapons/Shot.audiofile", true },
        { step4, 6, "/p/Audio Bin/Weapons.binfolder", true },
        { step4, 6, "/p/Metadata/AudioFile/" + id + ".xml", true },
        { step4, 6, "/p/Metadata/AudioFolder/" + id + ".xml", true },
        { step4, 6, "/p/Metadata/Event/" + id + ".xml", false },
        { step5, 4, "/p/Metadata/Master.xml", true },
        { step5, 4, "/p/Metadata/Group/" + id + ".xml", true },
        { step5, 4, "/p/Metadata/Return/" + id + ".xml", true },
        { step5, 4, "/p/Metadata/Snapshot/" + id + ".xml", true },
        { step5, 4, "/p/Metadata/Bank/" + id + ".xml", false },
        { step5, 6, "/p/Metadata/Snapshot/" + id + ".xml", true },
        { step5, 6, "/p/Metadata/Event/" + id + ".xml", false },
        { step5, 8, "/p/Metadata/Workspace.xml", true },
        { step5, 9, "/home/u/Settings/Sarnel.01.08.00.config", true },
    };
    for (const Case& c : cases) {
        const auto mappings = mappingsOf(migrationFile(c.file));
        // Keeps the index below within the list. Numbers start at 1, so mapping 8 is element 7,
        // and a row must not use 0.
        ASSERT_LE(c.mapping, static_cast<int>(mappings.size())) << c.file;
        const QString filter = mappings[c.mapping - 1]->attribute("fileFilter");
        // The match is not anchored by the test, so a filter that needs the end of the path has to
        // say so itself. That is why "/p/Game.kavro~" is refused only by a filter with its own end
        // anchor.
        EXPECT_EQ(QRegularExpression(filter).match(c.path).hasMatch(), c.selected)
            << describe(c.file, c.mapping).toStdString() << ": " << filter.toStdString() << " on "
            << c.path.toStdString();
    }
}

TEST(MigrationModelFiles, TransferFiltersSelectTheDestinationFiles)
{
    struct Case
    {
        int mapping;
        QString path;
        bool selected;
    };
    const Case cases[] = {
        { 10, "/p/Mixer/Master.vca", true },
        { 10, "/p/Mixer/Masterxvca", true }, // unescaped as stored
        { 12, "/p/Mixer/Master.vca", true },
        { 12, "/p/Mixer/Masterxvca", false },
        { 13, "/p/Mixer/Master.vca", true },
        { 14, "/p/Snapshots/Quiet.snapshot", true },
        { 14, "/p/Snapshots/Quiet.event", false },
    };
    // All rows refer to the third step, whose mappings 10 and 12 to 14 are tried here with their
    // transfers. Their numbers shift together with those of the third step in the file filter
    // test.
    const auto mappings = mappingsOf(migrationFile("Sarnel.01.05.00ToSarnel.01.07.00.mmodel"));
    for (const Case& c : cases) {
        ASSERT_LE(c.mapping, static_cast<int>(mappings.size()));
        const XmlElement* policy = policyOf(*mappings[c.mapping - 1]);
        ASSERT_NE(policy, nullptr);
        const auto transfers = policy->childrenNamed("transferRelationshipEncoding");
        // With exactly one transfer, the front element below is certain to be the one that the row
        // describes.
        ASSERT_EQ(transfers.size(), 1u) << "mapping " << c.mapping;
        const QString filter = transfers.front()->attribute("destinationFileFilter");
        EXPECT_EQ(QRegularExpression(filter).match(c.path).hasMatch(), c.selected)
            << "mapping " << c.mapping << ": " << filter.toStdString() << " on " << c.path.toStdString();
    }
}

// The per-user settings file goes through the same chain as the project, so every step
// between project versions must select it under the name of its source version.
TEST(MigrationModelFiles, EveryVersionStepTakesTheSettingsFile)
{
    for (const auto& [fileName, root] : migrationFiles()) {
        const QString source = root.attribute("source");
        // The legacy steps start from a model name and not from a project version, so no settings
        // file is named after their source.
        if (!source.startsWith("Sarnel"))
            continue;
        SCOPED_TRACE(fileName.toStdString());
        // Built from the source so that each step is tried with its own file name: the last step
        // has to accept a path ending in "Settings/Sarnel.01.08.00.config".
        const QString settingsPath = "/home/u/.local/share/Zevo Sarnel/Settings/" + source + ".config";
        // Stays false when a step has no mapping for EditorSettings, so a forgotten mapping fails
        // just like a filter that does not match.
        bool selected = false;
        for (const XmlElement* mapping : mappingsOf(root)) {
            if (mapping->attribute("source") != "EditorSettings")
                continue;
            selected = QRegularExpression(mapping->attribute("fileFilter")).match(settingsPath).hasMatch();
            EXPECT_EQ(mapping->attribute("retainId"), "true");
        }
        EXPECT_TRUE(selected);
    }
}

TEST(MigrationModelFiles, LegacyStepsApplyToEveryFileAndShareTheirEventMappings)
{
    const XmlElement& project = migrationFile("MorvikProjectToSarnel.01.03.01.mmodel");
    const XmlElement& workspace = migrationFile("MorvikWorkspaceToSarnel.01.03.01.mmodel");
    // Without a filter a mapping is not limited to certain files, whatever the files of a legacy
    // project are called.
    for (const XmlElement* root : { &project, &workspace })
        for (const XmlElement* mapping : mappingsOf(*root))
            EXPECT_FALSE(mapping->hasAttribute("fileFilter")) << mapping->attribute("source").toStdString();

    // The workspace step is its own two mappings followed by the project step without its first.
    const auto projectMappings = mappingsOf(project);
    const auto workspaceMappings = mappingsOf(workspace);
    // Besides checking the count, this makes the index i + 1 in the last loop valid for each
    // project mapping.
    ASSERT_EQ(workspaceMappings.size(), projectMappings.size() + 1);
    EXPECT_EQ(projectMappings[0]->attribute("source"), "Project");
    EXPECT_EQ(projectMappings[0]->attribute("destination"), "Workspace");
    EXPECT_EQ(workspaceMappings[0]->attribute("source"), "Workspace");
    EXPECT_EQ(workspaceMappings[1]->attribute("source"), "Project");
    EXPECT_EQ(workspaceMappings[1]->attribute("destination"), "Folder");

    // Compares name, attributes and children, the children in order and to any depth. It is a
    // std::function because the lambda calls itself through this variable, which a lambda held by
    // auto could not do.
    const std::function<bool(const XmlElement&, const XmlElement&)> same
        = [&](const XmlElement& a, const XmlElement& b) {
              if (a.name != b.name || a.attributes != b.attributes || a.children.size() != b.children.size())
                  return false;
              for (size_t i = 0; i < a.children.size(); ++i)
                  if (!same(a.children[i], b.children[i]))
                      return false;
              return true;
          };
    // Starts at 1 as the first mappings differ on purpose. Project mapping 1 is paired with
    // workspace mapping 2, counted from 0, and the last pair is 17 with 18. A change to a shared
    // mapping has to be made in both files.
    for (size_t i = 1; i < projectMappings.size(); ++i)
        EXPECT_TRUE(same(*projectMappings[i], *workspaceMappings[i + 1]))
            << "project mapping " << i + 1 << " (" << projectMappings[i]->attribute("source").toStdString()
            << ") differs in the workspace step";
}

TEST(MigrationModelFiles, OnlyTheThirdStepGivesTheWorkspaceANewId)
{
    for (const auto& [fileName, root] : migrationFiles()) {
        // The legacy steps are left out, so what they do with ids is not checked here.
        if (!root.attribute("source").startsWith("Sarnel"))
            continue;
        int number = 0;
        for (const XmlElement* mapping : mappingsOf(root)) {
            ++number;
            // Both conditions are needed: other mappings of the third step keep their ids, and so
            // do the Workspace mappings of the other version steps.
            const bool newId = fileName == "Sarnel.01.05.00ToSarnel.01.07.00.mmodel"
                && mapping->attribute("source") == "Workspace";
            // Compared with the exact text, so every mapping of a version step has to write
            // retainId out and cannot leave it to a default.
            EXPECT_EQ(mapping->attribute("retainId"), newId ? "false" : "true")
                << describe(fileName, number).toStdString();
        }
    }
}
