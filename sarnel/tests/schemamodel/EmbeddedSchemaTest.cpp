// The model manager on the embedded schema, migration and legacy models.
#include "SchemaTestSupport.h"

#include "Entity.h"
#include "Exception.h"
#include "MigrationTask.h"
#include "ModelManager.h"
#include "RelationshipDescription.h"

#include "MigrationResources.h"
#include "SchemaResources.h"

#include <gtest/gtest.h>

namespace {

// Shares one loaded manager between the tests, together with the warnings that loading produced.
// The tests treat both as read-only.
class EmbeddedSchema : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both resource sets are registered before the manager loads its default folder.
        initSchemaResources();
        initMigrationResources();
        sManager = new ModelManager;
        // The capture has to exist before load to catch its warnings, and it ends with this
        // function, so the list is copied to the heap for the tests.
        MessageCapture capture;
        sManager->load(QString::fromLatin1(ModelManager::DefaultModelFolder));
        sWarnings = new QStringList(capture.warnings);
    }
    static void TearDownTestSuite()
    {
        delete sManager;
        sManager = nullptr;
        delete sWarnings;
        sWarnings = nullptr;
    }

    static ModelManager* sManager;
    static QStringList* sWarnings;
};

ModelManager* EmbeddedSchema::sManager = nullptr;
QStringList* EmbeddedSchema::sWarnings = nullptr;

TEST_F(EmbeddedSchema, CurrentModelLoadsCleanly)
{
    EXPECT_EQ(sManager->currentModelName(), QStringLiteral("Sarnel.01.09.00"));
    Model* current = sManager->currentModel();
    ASSERT_TRUE(current);
    ASSERT_TRUE(current->rootEntity());
    EXPECT_EQ(current->rootEntity()->name(), QStringLiteral("Workspace"));
    QString report;
    EXPECT_TRUE(current->checkConsistency(report)) << qPrintable(report);
    // Looks at the warnings kept from SetUpTestSuite, so a complaint made while loading fails here
    // even if checkConsistency finds nothing now.
    EXPECT_TRUE(sWarnings->isEmpty()) << qPrintable(sWarnings->join('\n'));

    for (const Entity* entity : current->entities()) {
        for (const RelationshipDescription* relationship : entity->relationships()) {
            EXPECT_TRUE(relationship->destinationEntity)
                << qPrintable(entity->name()) << "." << relationship->name.constData();
        }
    }
}

TEST_F(EmbeddedSchema, LegacyModelsReadTheirSharedInclude)
{
    for (const char* name : { "MorvikProject", "MorvikWorkspace" }) {
        // Asked for by name, as these are not the current model. The null check is fatal because
        // the loops read through the pointer.
        Model* legacy = sManager->model(QString::fromLatin1(name));
        ASSERT_TRUE(legacy) << name;
        for (const Entity* entity : legacy->entities()) {
            for (const RelationshipDescription* relationship : entity->relationships()) {
                EXPECT_TRUE(relationship->destinationEntity)
                    << name << ": " << qPrintable(entity->name()) << "." << relationship->name.constData();
            }
        }
    }
    EXPECT_EQ(
        sManager->model(QStringLiteral("MorvikProject"))->rootEntity()->name(), QStringLiteral("Project"));
}

TEST_F(EmbeddedSchema, EveryVersionReachesTheCurrentOne)
{
    // A path leaves out the starting version and ends with the target: from 01.07.00 to 01.09.00
    // it is 01.08.00, then 01.09.00. Equal versions give an empty path, and both Morvik models
    // reach 01.03.01 in one step.
    const struct
    {
        const char* from;
        const char* to;
        QStringList expected;
    } cases[] = {
        { "Sarnel.01.07.00", "Sarnel.01.09.00", { "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.03.01", "",
            { "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00", "Sarnel.01.09.00" } },
        { "Sarnel.01.03.01", "Sarnel.01.05.00", { "Sarnel.01.05.00" } },
        { "Sarnel.1.DeveloperPreview.0", "",
            { "Sarnel.01.03.01", "Sarnel.01.05.00", "Sarnel.01.07.00", "Sarnel.01.08.00",
                "Sarnel.01.09.00" } },
        { "MorvikProject", "Sarnel.01.03.01", { "Sarnel.01.03.01" } },
        { "MorvikWorkspace", "Sarnel.01.03.01", { "Sarnel.01.03.01" } },
        { "Sarnel.01.09.00", "Sarnel.01.09.00", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sManager->migrationPath(QString::fromLatin1(c.from), QString::fromLatin1(c.to)), c.expected)
            << c.from << " -> " << c.to;
    }
}

TEST_F(EmbeddedSchema, MigratingTheCurrentVersionIsRefused)
{
    MigrationTask task;
    task.source = sManager->currentModelName();
    task.target = sManager->currentModelName();
    try {
        sManager->migrate(task);
        // Reached only if migrate returns normally; without it, a missing exception would let the
        // test pass.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("Unable to migrate project version from Sarnel.01.09.00 to Sarnel.01.09.00."));
    }
}

TEST_F(EmbeddedSchema, ProjectCopiesShareTheSettingsEntities)
{
    // The caller owns both copies. They are made through the two different calls, which must treat
    // global entities alike.
    std::unique_ptr<Model> first(sManager->createCurrentModelCopy());
    std::unique_ptr<Model> second(sManager->createModelCopy(sManager->currentModelName()));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    int shared = 0;
    for (const QString& name : sManager->currentModel()->entities().keys()) {
        Entity* original = sManager->currentModel()->entity(name);
        // Global entities are compared by address: both copies must point to the manager's own
        // entity, not to an equal one. This holds for 12 entities, the number SchemaModelTest
        // counts as global.
        if (original->isGlobal()) {
            ++shared;
            EXPECT_EQ(first->entity(name), original);
            EXPECT_EQ(second->entity(name), original);
        } else {
            // The other entities must be separate objects in the two copies. The check also fails
            // if both copies lack the entity, since two null pointers are equal.
            EXPECT_NE(first->entity(name), second->entity(name));
        }
    }
    EXPECT_EQ(shared, 12);
    EXPECT_EQ(first->folderMap(), sManager->currentModel()->folderMap());
    EXPECT_EQ(first->folderMap().value(QStringLiteral("./Metadata/Event")), QSet<QString> { "xml" });
}

} // namespace
