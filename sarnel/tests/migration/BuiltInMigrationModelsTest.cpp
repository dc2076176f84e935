// The seven migration models the tool carries, as the model manager reads them with the
// generic policies registered: their mappings, a spot check of filters and configurations,
// every version step complete, and the refusal of the legacy steps while their policies are missing.
#include "MigrationTestSupport.h"
#include "../schemamodel/SchemaTestSupport.h"

#include "EncodingMethodMigrationPolicy.h"
#include "Exception.h"
#include "LightWeightMigrationPolicy.h"
#include "MigrationModel.h"
#include "MigrationResources.h"
#include "MigrationServices.h"
#include "SchemaResources.h"

#include <QBuffer>
#include <QSet>
#include <QTemporaryDir>

using namespace migration_test;

namespace {

// One shipped migration step: the schema it starts from, the schema it leads to, and how many
// mappings its model must contain.
struct Step
{
    const char* source;
    const char* destination;
    int mappings;
};

// The first five rows form a chain in which each destination is the source of the next row. The
// last two bring the Morvik schemas to Sarnel.01.03.01, where they join the chain at its second
// step. Two tests loop over this table, so a step without a row here is not covered by them, and
// adding or removing a mapping means changing its count.
const Step kShippedSteps[] = {
    { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", 9 },
    { "Sarnel.01.03.01", "Sarnel.01.05.00", 8 },
    { "Sarnel.01.05.00", "Sarnel.01.07.00", 17 },
    { "Sarnel.01.07.00", "Sarnel.01.08.00", 7 },
    { "Sarnel.01.08.00", "Sarnel.01.09.00", 9 },
    { "MorvikProject", "Sarnel.01.03.01", 18 },
    { "MorvikWorkspace", "Sarnel.01.03.01", 19 },
};

// Three steps share the destination Sarnel.01.03.01, so a step is looked up by the pair of names
// and not by its destination alone.
MigrationModel* shippedStep(const char* source, const char* destination)
{
    return shippedManager().migrationModel(QString::fromLatin1(source), QString::fromLatin1(destination));
}

} // namespace

TEST(BuiltInMigrationModels, EveryModelIsReadWithAllItsMappings)
{
    for (const Step& step : kShippedSteps) {
        SCOPED_TRACE(step.source);
        MigrationModel* model = shippedStep(step.source, step.destination);
        // A fatal assertion leaves the whole test, so the steps after a missing model are not
        // checked in that run.
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(int(model->mappings.size()), step.mappings);
        // This shows only that a policy name was read from the model. Whether that name is
        // registered is checked through missingParts() in EveryStepHasItsParts.
        for (const auto& mapping : model->mappings)
            EXPECT_FALSE(mapping->policyName.isEmpty()) << mapping->source.toStdString();
    }
}

TEST(BuiltInMigrationModels, FiltersAndConfigurationsAsWritten)
{
    // The variables are named after the step's place in the chain of kShippedSteps. The mapping
    // indexes used below are positions within each model, so inserting or reordering mappings
    // there shifts them.
    MigrationModel* first = shippedStep("Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01");
    MigrationModel* third = shippedStep("Sarnel.01.05.00", "Sarnel.01.07.00");
    MigrationModel* fourth = shippedStep("Sarnel.01.07.00", "Sarnel.01.08.00");
    MigrationModel* morvik = shippedStep("MorvikWorkspace", "Sarnel.01.03.01");
    ASSERT_TRUE(first && third && fourth && morvik);

    struct FilterCase
    {
        const MigrationMapping* mapping;
        const char* path;
        bool applies;
    };
    // The filters are regular expressions tested against the path. "a.reverb.bak" is refused
    // because the match has to reach the end of the path, and the Event filter wants a full id in
    // braces, so the shortened {0a1b2c3d} fails. Mapping 5 of the fourth step accepts two kinds of
    // path, an .audiofile and an AudioFile metadata file.
    const FilterCase filters[] = {
        { first->mappings[0].get(), "/p/Project.kavro", true },
        // Written without escapes: the dot matches any character.
        { first->mappings[0].get(), "/p/Projectxkavro", true },
        { first->mappings[0].get(), "/p/Project.kav", false },
        { first->mappings[7].get(), "/p/x.return", true },
        { third->mappings[9].get(), "/p/a.reverb", true },
        { third->mappings[9].get(), "/p/a.reverb.bak", false },
        { fourth->mappings[1].get(), "/p/Metadata/Event/{0a1b2c3d-0000-4000-8000-00000000abcd}.xml", true },
        { fourth->mappings[1].get(), "/p/Metadata/Event/{0a1b2c3d}.xml", false },
        { fourth->mappings[5].get(), "/p/Audio Bin/kick.audiofile", true },
        { fourth->mappings[5].get(), "/p/Metadata/AudioFile/{0a1b2c3d-0000-4000-8000-00000000abcd}.xml", true },
        // No filter: every file.
        { morvik->mappings[3].get(), "/anything", true },
    };
    for (const FilterCase& c : filters)
        EXPECT_EQ(c.mapping->appliesTo(QString::fromLatin1(c.path)), c.applies)
            << c.mapping->fileFilter.toStdString() << " on " << c.path;

    const MigrationMapping& workspace = *first->mappings[0];
    EXPECT_TRUE(workspace.retainId);
    // qobject_cast gives null when the policy is missing or of another class, so the assertion
    // after it checks the policy's type as well as guarding the calls that follow.
    auto* lightWeight = qobject_cast<LightWeightMigrationPolicy*>(workspace.policy.get());
    ASSERT_NE(lightWeight, nullptr);
    // The size is asserted fatally because the lines below index into the list.
    ASSERT_EQ(lightWeight->relationshipMappings().size(), 2);
    EXPECT_EQ(lightWeight->relationshipMappings()[0].to, QByteArray("masterBankFolder"));
    EXPECT_EQ(lightWeight->relationshipMappings()[0].froms, QList<QByteArray> { "banklist" });
    EXPECT_EQ(lightWeight->relationshipMappings()[1].to, QByteArray("masterTagFolder"));

    const MigrationMapping& reverb = *third->mappings[9];
    EXPECT_EQ(reverb.source, QStringLiteral("MixerGlobalReverb"));
    EXPECT_EQ(reverb.destination, QStringLiteral("MixerReturn"));
    auto* encoding = qobject_cast<EncodingMethodMigrationPolicy*>(reverb.policy.get());
    ASSERT_NE(encoding, nullptr);
    ASSERT_EQ(encoding->transfers().size(), 1u);
    const RelationshipEncodingTransfer& transfer = encoding->transfers().front();
    EXPECT_EQ(transfer.name, QStringLiteral("masters"));
    EXPECT_EQ(transfer.inverse, QStringLiteral("slaves"));
    EXPECT_EQ(transfer.sourceType, QStringLiteral("MixerGlobalReverb"));
    EXPECT_EQ(transfer.destinationType, QStringLiteral("MixerVCA"));
    // The filter is kept exactly as written in the model, unescaped dot included, and is not
    // turned into a file name or suffix.
    EXPECT_EQ(transfer.destinationFileFilter, QStringLiteral(".vca$"));
    EXPECT_TRUE(encoding->relationshipMappings().isEmpty()) << "this family reads transfers only";

    // Keeping the id is decided per mapping: the workspace mapping of the first step has retainId
    // set, this one does not.
    EXPECT_FALSE(third->mappings[16]->retainId) << "the workspace gets a new id";
    EXPECT_TRUE(fourth->mappings[1]->includeDerivedTypes);

    auto* project = qobject_cast<LightWeightMigrationPolicy*>(morvik->mappings[1]->policy.get());
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(project->relationshipMappings().size(), 2);
    // A destination may be a dotted path through several relationships. It is stored whole, as one
    // byte array, and is not split when the model is read.
    EXPECT_EQ(project->relationshipMappings()[1].to, QByteArray("folder.workspace.masterBankFolder.items"));
    EXPECT_EQ(morvik->mappings[1]->destination, QStringLiteral("Folder"));

    // Each mapping owns its policy, also where several name the same class.
    MigrationModel* last = shippedStep("Sarnel.01.08.00", "Sarnel.01.09.00");
    // A policy object holds the configuration read for its mapping, such as relationship mappings
    // or transfers. One object shared by two mappings would mix their settings, so the pointers
    // must differ.
    EXPECT_NE(last->mappings[7]->policy.get(), last->mappings[8]->policy.get());
}

TEST(BuiltInMigrationModels, EveryStepHasItsParts)
{
    for (const Step& step : kShippedSteps) {
        SCOPED_TRACE(step.source);
        MigrationModel* model = shippedStep(step.source, step.destination);
        // Comparing with an empty list, and not just testing for emptiness, makes a failure print
        // the names of the missing parts.
        ASSERT_NE(model, nullptr);
        // Every schema of the chain and of the legacy models ships and every policy a step names
        // is registered.
        EXPECT_EQ(model->missingParts(shippedManager()), QStringList());
    }
}

TEST(BuiltInMigrationModels, AStepNamesEachMissingPart)
{
    // Policies are made by registered name as the model is read: register them first.
    ModelManager& manager = fixtureManager();
    QBuffer buffer;
    // Each mapping has a different gap: the first a destination entity that Test.B lacks, the
    // second an unregistered policy and an unknown source entity, the third no policy at all.
    buffer.setData(R"(<model source="Test.A" destination="Test.B">
        <mapping source="Library" destination="Nowhere"><policy name="LightWeightMigrationPolicy"/></mapping>
        <mapping source="Ghost"><policy name="UnknownPolicy"/></mapping>
        <mapping source="Book"/>
    </model>)");
    buffer.open(QIODevice::ReadOnly);
    // An unregistered policy name does not make the read fail. The model is still returned, and
    // the gap shows up only when missingParts() is asked.
    std::unique_ptr<MigrationModel> model(MigrationModel::read(&buffer));
    ASSERT_TRUE(model);
    const QStringList missing = model->missingParts(manager);
    // The list is compared in order: mappings are counted from 1, and within mapping 2 the policy
    // comes before the entity. Mappings 2 and 3 name no destination, and nothing is reported for
    // that.
    EXPECT_EQ(missing,
        (QStringList { "mapping 1 (Library): entity \"Nowhere\" of \"Test.B\"",
            "mapping 2 (Ghost): policy \"UnknownPolicy\" is not registered",
            "mapping 2 (Ghost): entity \"Ghost\" of \"Test.A\"", "mapping 3 (Book): no policy" }));
}
