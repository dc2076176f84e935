// The embedded legacy models and migration models as the model manager loads them.

#include "ResourceXml.h"

#include "Entity.h"
#include "MigrationModel.h"
#include "Model.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>

namespace {

// Entities found in a loaded model that its files do not declare. The tests skip them, or the
// totals would no longer agree with the files.
const QSet<QString> kBuiltInEntities = { "ManagedObject", "ObsoleteObject" };

// An index of zero or more means that the name was found. An entity without super entities gets
// false, so all its properties count as its own.
bool superHasProperty(const Entity& entity, const QByteArray& name)
{
    for (const Entity* super : entity.superEntities())
        if (super->propertyIndex(name) >= 0)
            return true;
    return false;
}

bool superHasRelationship(const Entity& entity, const QByteArray& name)
{
    for (const Entity* super : entity.superEntities())
        if (super->relationshipIndex(name) >= 0)
            return true;
    return false;
}

// After finalisation an entity also lists what it inherits; its own members are those
// that no direct super entity lists, and its overrides.
void addOwnMembers(const Entity& entity, Totals& totals)
{
    // Adds to what the caller has gathered so far, so one Totals can take in many entities and is
    // not reset here.
    ++totals.entities;
    for (const PropertyDescription* property : entity.properties())
        if (!superHasProperty(entity, property->name))
            ++totals.properties;
    for (const RelationshipDescription* relationship : entity.relationships()) {
        // Tested before the super entities are searched, because the name of an override is by
        // nature found in one of them. In the other order it would be taken for an inherited
        // relationship and not counted at all.
        if (relationship->isOverride)
            ++totals.overrides;
        else if (!superHasRelationship(entity, relationship->name))
            ++totals.relationships;
    }
}

// Loads all models once and shares the manager among the tests of this suite. The tests only read
// from it; one that changed a model would affect those that run after it.
class LegacyModelsLoaded : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder lies in the embedded resources, so they have to be registered before the
        // manager loads it.
        ensureMigrationResources();
        sManager = std::make_unique<ModelManager>();
        sManager->load(QString::fromLatin1(ModelManager::DefaultModelFolder));
    }
    // Releases the manager at the end of the suite, so no model or entity pointer may be kept
    // beyond the tests.
    static void TearDownTestSuite() { sManager.reset(); }

    static Model* model(const char* name)
    {
        Model* found = sManager->model(QString::fromLatin1(name));
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. The failure is recorded here and null is handed back, so each caller has to
        // assert on the result before using it.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static std::unique_ptr<ModelManager> sManager;
};

std::unique_ptr<ModelManager> LegacyModelsLoaded::sManager;

// Names as the manager knows the models, without the ".model" suffix of the files.
const char* const kLegacyModels[] = { "MorvikProject", "MorvikWorkspace" };

} // namespace

TEST_F(LegacyModelsLoaded, OwnMembersMatchTheKnownTotals)
{
    struct Case
    {
        const char* model;
        const char* root;
        Totals own;
    };
    // The same numbers as counted in MorvikCommon.pmodel itself. Both models include that file, so
    // both have to arrive at them after loading.
    const Totals common = { 27, 194, 46, 1 };
    const Case cases[] = {
        { "MorvikProject", "Project", { 2, 3, 7, 0 } },
        { "MorvikWorkspace", "Workspace", { 2, 3, 9, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const Model* legacy = model(c.model);
        ASSERT_NE(legacy, nullptr);
        ASSERT_NE(legacy->rootEntity(), nullptr);
        EXPECT_EQ(legacy->rootEntity()->name(), c.root);

        // The model's own entities are Project and Workspace; the rest come from the include.
        Totals own, included;
        for (const Entity* entity : legacy->entities()) {
            if (kBuiltInEntities.contains(entity->name()))
                continue;
            // Told apart by name, as the loop sees own and included entities in one list. An
            // entity added to one of the two model files would be counted as included until it is
            // named here.
            const bool isOwn = entity->name() == "Project" || entity->name() == "Workspace";
            addOwnMembers(*entity, isOwn ? own : included);
        }
        EXPECT_EQ(own, c.own);
        EXPECT_EQ(included, common);
    }
}

// Checks after loading what the file tests check in the text: each name in a relationship has
// become a pointer, and both ends point at each other.
TEST_F(LegacyModelsLoaded, EveryMemberResolves)
{
    for (const char* name : kLegacyModels) {
        SCOPED_TRACE(name);
        const Model* legacy = model(name);
        ASSERT_NE(legacy, nullptr);
        QSet<QString> abstract;
        for (const Entity* entity : legacy->entities()) {
            if (kBuiltInEntities.contains(entity->name()))
                continue;
            if (entity->isAbstract())
                abstract << entity->name();
            for (const PropertyDescription* property : entity->properties())
                EXPECT_NE(property->dataType, DataType::Invalid)
                    << entity->name().toStdString() << "." << property->name.constData();
            for (const RelationshipDescription* relationship : entity->relationships()) {
                const std::string where = entity->name().toStdString() + "." + relationship->name.constData();
                EXPECT_NE(relationship->cardinality, Cardinality::Invalid) << where;
                // This and the next check are asserted since the lines after them go through the
                // inverse.
                ASSERT_NE(relationship->destinationEntity, nullptr) << where;
                ASSERT_NE(relationship->inverse, nullptr) << where;
                EXPECT_EQ(relationship->inverse->inverseName, relationship->name) << where;
                // The list also holds inherited relationships, whose inverse leads to the super
                // entity that declares them. The entity therefore has to be of that type, not
                // equal to it.
                EXPECT_TRUE(entity->isOfType(relationship->inverse->destinationType, true)) << where;
            }
        }
        // Both abstract entities come from the common file, so the set is the same for either
        // model. The outer parentheses keep the comma between the names from splitting the macro's
        // arguments.
        EXPECT_EQ(abstract, (QSet<QString> { "SoundDefEntry", "EventSound" }));

        // The event always gets a layer, and the timeline hangs off the event's "timeline".
        const Entity* event = legacy->entity("Event");
        ASSERT_NE(event, nullptr);
        const RelationshipDescription* layers = event->relationshipDescription("eventlayers");
        ASSERT_NE(layers, nullptr);
        ASSERT_NE(layers->autoGenerateEntity, nullptr);
        EXPECT_EQ(layers->autoGenerateEntity->name(), "EventLayer");
        const Entity* timeline = legacy->entity("TimelineParameter");
        ASSERT_NE(timeline, nullptr);
        const RelationshipDescription* owner = timeline->relationshipDescription("event");
        ASSERT_NE(owner, nullptr);
        // This is the single override in the totals above. It has to come out with its inverse,
        // cardinality and destination all resolved, whether they are given by the override or
        // inherited.
        EXPECT_TRUE(owner->isOverride);
        EXPECT_EQ(owner->inverseName, "timeline");
        EXPECT_EQ(owner->cardinality, Cardinality::ToOne);
        ASSERT_NE(owner->destinationEntity, nullptr);
        EXPECT_EQ(owner->destinationEntity->name(), "Event");
    }

    // A project of a workspace refers to the workspace's categories; a lone project holds its own.
    struct Case
    {
        const char* model;
        EncodingMethod::Method categories;
    };
    for (const Case& c : { Case { "MorvikProject", EncodingMethod::Embed },
             Case { "MorvikWorkspace", EncodingMethod::Reference } }) {
        const Model* legacy = model(c.model);
        ASSERT_NE(legacy, nullptr);
        // Each model has a Project entity of its own, so the lookup has to go through the right
        // model to see the encoding that differs.
        const Entity* project = legacy->entity("Project");
        ASSERT_NE(project, nullptr);
        const RelationshipDescription* categories = project->relationshipDescription("eventcategories");
        ASSERT_NE(categories, nullptr) << c.model;
        EXPECT_EQ(categories->encodingMethod, c.categories) << c.model;
    }
}

TEST_F(LegacyModelsLoaded, MigrationModelsAreFiledUnderTheirEnds)
{
    struct Case
    {
        const char* source;
        const char* destination;
        const char* name;
        bool transfersUnaffected;
    };
    // The first row shows that a step is found by its two ends and not by its name: the name says
    // 1.3.1 where the destination is 01.03.01. The last column is false for the legacy steps,
    // which drop what no mapping takes.
    const Case cases[] = {
        { "Sarnel.1.DeveloperPreview.0", "Sarnel.01.03.01", "Sarnel.1.DeveloperPreview.0ToSarnel.1.3.1",
            true },
        { "Sarnel.01.03.01", "Sarnel.01.05.00", "Sarnel.01.03.01ToSarnel.01.05.00", true },
        { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.05.00ToSarnel.01.07.00", true },
        { "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.07.00ToSarnel.01.08.00", true },
        { "Sarnel.01.08.00", "Sarnel.01.09.00", "Sarnel.01.08.00ToSarnel.01.09.00", true },
        { "MorvikProject", "Sarnel.01.03.01", "MorvikProjectToSarnel.01.03.01", false },
        { "MorvikWorkspace", "Sarnel.01.03.01", "MorvikWorkspaceToSarnel.01.03.01", false },
    };
    for (const Case& c : cases) {
        const MigrationModel* step = sManager->migrationModel(c.source, c.destination);
        ASSERT_NE(step, nullptr) << c.source << " -> " << c.destination;
        EXPECT_EQ(step->name, c.name);
        EXPECT_EQ(step->transferUnaffectedSource, c.transfersUnaffected) << c.name;
    }

    const QStringList fromFirstRelease
        = { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" };
    // A path lists the versions to be reached, in order. It leaves out the starting version and
    // ends with the requested one, so five steps give five entries.
    EXPECT_EQ(sManager->migrationPath("Sarnel.1.DeveloperPreview.0", "Sarnel.01.09.00"),
        QStringList { "Sarnel.01.03.01" } + fromFirstRelease);
    EXPECT_EQ(sManager->migrationPath("Sarnel.01.07.00", "Sarnel.01.09.00"),
        (QStringList { "Sarnel.01.08.00", "Sarnel.01.09.00" }));
    // Both legacy models join the chain at Sarnel.01.03.01 and share the rest of it with the
    // projects of that version.
    for (const char* legacy : kLegacyModels)
        EXPECT_EQ(sManager->migrationPath(legacy, "Sarnel.01.09.00"),
            QStringList { "Sarnel.01.03.01" } + fromFirstRelease)
            << legacy;
}
