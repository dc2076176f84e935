// The data set's content folders, unsaved-changes answer and singleton repair.
#include "ProjectGraph.h"

#include "UndoMacroScope.h"
#include "UndoStack.h"

using namespace persistence_test;

class DataSetTest : public PersistenceTest
{
};

TEST_F(DataSetTest, ContentFoldersListEveryObjectFileAndThePerUserFiles)
{
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        addEventFolders(project, 2);
        ASSERT_TRUE(project.unit->save());
    }
    Project project(projectFolder());
    QStringList listed;
    for (const ContentFile& file : project.dataSet->fileSystem()->contentFiles(0))
        listed.append(file.savedRelativePath());
    EXPECT_TRUE(listed.contains(QStringLiteral("Metadata/Workspace.xml")))
        << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(listed.filter(QStringLiteral("Metadata/EventFolder/")).size(), 3);
    // Companion files are read with their object file, never as files of their own.
    EXPECT_TRUE(listed.filter(QStringLiteral(".user.xml")).isEmpty());
}

TEST_F(DataSetTest, UnsavedChangesFollowTheUndoStackAndStagedFiles)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    ASSERT_TRUE(project.unit->save());
    EXPECT_FALSE(project.dataSet->hasUnsavedChanges());
    ManagedObject* folder = addEventFolders(project, 1).first();
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        folder->setPropertyValue("name", QStringLiteral("Renamed"));
    }
    EXPECT_TRUE(project.dataSet->hasUnsavedChanges());
    project.dataSet->undoStack()->undo();
    EXPECT_FALSE(project.dataSet->hasUnsavedChanges());
    // Staged files waiting in the staging folder count as unsaved work.
    QDir(projectFolder()).mkpath(QStringLiteral(".unsaved"));
    const QString mapping
        = QDir(projectFolder()).filePath(QStringLiteral(".unsaved/metadataFileMapping.data"));
    project.dataSet->fileSystem()->writeFileMapping({}, mapping);
    EXPECT_TRUE(project.dataSet->hasUnsavedChanges());
}

TEST_F(DataSetTest, KeepingOneSingletonKeepsTheMostRetainedInstance)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    Entity* entity = project.entity(QStringLiteral("MasterTagFolder"));
    ASSERT_NE(entity, nullptr);
    ManagedObject* existing = entity->singletonInstance();
    ASSERT_NE(existing, nullptr);
    ManagedObject* duplicate = project.create(QStringLiteral("MasterTagFolder"));
    ASSERT_NE(duplicate, nullptr);
    // The dropped instance stays alive for the checks below.
    const ManagedObjectPtr keepExisting(existing);
    // More holders than the instance in the project has.
    QList<ManagedObjectPtr> holds;
    while (duplicate->referenceCount() <= existing->referenceCount())
        holds.append(ManagedObjectPtr(duplicate));

    const QSet<ManagedObject*> instances = entity->instances(false);
    ASSERT_EQ(instances.size(), 2);
    EXPECT_EQ(project.dataSet->keepOneSingleton(instances), duplicate);
    EXPECT_EQ(entity->instances(false), QSet<ManagedObject*> { duplicate });
    EXPECT_TRUE(existing->relationshipDestinations("workspace").isEmpty())
        << "the dropped instance is detached";
    EXPECT_NE(duplicate->fileMapper(), nullptr) << "the kept instance gets a file";
    EXPECT_EQ(project.dataSet->keepOneSingleton({}), nullptr);
}

TEST_F(DataSetTest, RecoveryNeedsTheRootObject)
{
    Project project(projectFolder());
    EXPECT_FALSE(project.dataSet->recoverSingletons());
    EXPECT_FALSE(project.dataSet->hasRequiredSingletons());
}
