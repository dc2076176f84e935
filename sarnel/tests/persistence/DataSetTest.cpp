// The data set's content folders, unsaved-changes answer and singleton repair.
#include "ProjectGraph.h"

#include "UndoMacroScope.h"
#include "UndoStack.h"

using namespace persistence_test;

// Each test fills a project in the fixture's folder and checks what its data set answers or
// repairs. The repair tests follow one path: they count an entity's instances, let
// keepOneSingleton() or recoverSingletons() run, then compare the survivors by pointer. Some tests
// open the same folder again through a new Project, to see what the first one left on disk.
// Recovery works only once the project has a root object, so most tests call buildMinimalProject()
// or load the registry first.
class DataSetTest : public PersistenceTest
{
};

TEST_F(DataSetTest, ContentFoldersListEveryObjectFileAndThePerUserFiles)
{
    {
        // The block ends this project before the folder is opened again, so the listing below
        // cannot lean on objects still in memory.
        Project project(projectFolder());
        buildMinimalProject(project);
        addEventFolders(project, 2);
        ASSERT_TRUE(project.unit->save());
    }
    Project project(projectFolder());
    QStringList listed;
    // The second project never asks its registry to load, so the listing has to work before any
    // object is read.
    for (const ContentFile& file : project.dataSet->fileSystem()->contentFiles(0))
        listed.append(file.savedRelativePath());
    EXPECT_TRUE(listed.contains(QStringLiteral("Metadata/Workspace.xml")))
        << listed.join(QLatin1Char(' ')).toStdString();
    // Two of the three files come from addEventFolders(project, 2); the third belongs to the
    // folder the minimal project already has.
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
        // The inner block closes the macro before the data set is asked, so the single undo()
        // below takes back the whole rename.
        UndoMacroScope scope(QStringLiteral("Rename"));
        folder->setPropertyValue("name", QStringLiteral("Renamed"));
    }
    EXPECT_TRUE(project.dataSet->hasUnsavedChanges());
    project.dataSet->undoStack()->undo();
    // The folder itself was added after the save and is still unsaved, yet the answer is false
    // again: here only the rename on the undo stack counted.
    EXPECT_FALSE(project.dataSet->hasUnsavedChanges());
    // Staged files waiting in the staging folder count as unsaved work.
    QDir(projectFolder()).mkpath(QStringLiteral(".unsaved"));
    const QString mapping
        = QDir(projectFolder()).filePath(QStringLiteral(".unsaved/metadataFileMapping.data"));
    // An empty mapping is enough. The undo stack has just been shown to be unchanged, so the next
    // answer can only come from the staging folder.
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
    // Each pointer added to the list raises the duplicate's count by one, so the loop stops just
    // above the existing instance. With counts of 5 and 2 it adds four holders and ends at 6.
    // keepExisting has to be taken before the loop, or its own reference would be missing from the
    // comparison.
    while (duplicate->referenceCount() <= existing->referenceCount())
        holds.append(ManagedObjectPtr(duplicate));

    // This set is a copy, so it still names both instances after the repair has removed one from
    // the entity.
    const QSet<ManagedObject*> instances = entity->instances(false);
    ASSERT_EQ(instances.size(), 2);
    EXPECT_EQ(project.dataSet->keepOneSingleton(instances), duplicate);
    EXPECT_EQ(entity->instances(false), QSet<ManagedObject*> { duplicate });
    EXPECT_TRUE(existing->relationshipDestinations("workspace").isEmpty())
        << "the dropped instance is detached";
    EXPECT_NE(duplicate->fileMapper(), nullptr) << "the kept instance gets a file";
    // With nothing to choose from, the answer is null.
    EXPECT_EQ(project.dataSet->keepOneSingleton({}), nullptr);
}

TEST_F(DataSetTest, AmongEquallyRetainedSingletonsTheFirstMetStays)
{
    Project project(projectFolder());
    Entity* entity = project.entity(QStringLiteral("MasterTagFolder"));
    ASSERT_NE(entity, nullptr);
    // No minimal project is built here, so no workspace relationship retains one of the three more
    // than the others.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(project.create(QStringLiteral("MasterTagFolder")), nullptr);
    const QSet<ManagedObject*> instances = entity->instances(false);
    ASSERT_EQ(instances.size(), 3);
    // QSet has no meaningful order, but walking the same unchanged set repeats the same order. The
    // first element here is therefore also the first one met when the set is passed on.
    ManagedObject* first = *instances.cbegin();
    // Equal counts are the precondition: with a higher count somewhere, retention and not order
    // would decide.
    for (ManagedObject* instance : instances)
        ASSERT_EQ(instance->referenceCount(), first->referenceCount());
    EXPECT_EQ(project.dataSet->keepOneSingleton(instances), first);
    EXPECT_EQ(entity->instances(false), QSet<ManagedObject*> { first });
}

TEST_F(DataSetTest, RecoveryNeedsTheRootObject)
{
    Project project(projectFolder());
    // Without a root the repair reports failure, although every singleton is missing.
    EXPECT_FALSE(project.dataSet->recoverSingletons());
    EXPECT_FALSE(project.dataSet->hasRequiredSingletons());
}

TEST_F(DataSetTest, RecoveryCreatesMissingSingletonsAndCompletesThem)
{
    Project project(projectFolder());
    // The bare workspace lacks the master bank and the snapshot list, so the mixer that
    // needs the list, and the workspace that needs the mixer, are not valid either.
    buildMinimalProject(project);
    for (const char* missing : { "MasterBank", "SnapshotList" })
        ASSERT_TRUE(project.entity(QLatin1String(missing))->instances(false).isEmpty()) << missing;
    EXPECT_FALSE(project.dataSet->hasRequiredSingletons());

    ASSERT_TRUE(project.dataSet->recoverSingletons());
    EXPECT_TRUE(project.dataSet->hasRequiredSingletons());
    ManagedObject* list = project.entity(QStringLiteral("SnapshotList"))->singletonInstance();
    ASSERT_NE(list, nullptr);
    // value(0) gives null for an empty list, so a missing mixer fails the next assertion instead
    // of reading out of range.
    ManagedObject* mixer = project.root()->relationshipDestinations("mixer").value(0);
    ASSERT_NE(mixer, nullptr);
    // Creating the list is not enough: the mixer that was already there must also be linked to it.
    EXPECT_EQ(mixer->relationshipDestinations("snapshotList").value(0), list);
    EXPECT_TRUE(project.root()->isInGraph());
    for (const char* created : { "MasterBank", "SnapshotList" }) {
        ManagedObject* object = project.entity(QLatin1String(created))->singletonInstance();
        ASSERT_NE(object, nullptr) << created;
        ASSERT_NE(object->fileMapper(), nullptr) << created;
        // A recreated object must have its file among the uncommitted ones, otherwise the next
        // save would not write it.
        EXPECT_TRUE(project.unit->uncommittedFiles().contains(object->fileMapper())) << created;
    }
}

TEST_F(DataSetTest, RecoveryKeepsOneOfDuplicateSingletonsAndPassesAfterwards)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    // This first repair fills all gaps, so the failed check further down can only be caused by the
    // duplicate.
    ASSERT_TRUE(project.dataSet->recoverSingletons());
    Entity* entity = project.entity(QStringLiteral("MasterBankFolder"));
    ASSERT_NE(entity, nullptr);
    ManagedObject* existing = entity->singletonInstance();
    ASSERT_NE(existing, nullptr);
    const ManagedObjectPtr keepExisting(existing);
    // The duplicate is held only by the test: the project's instance is retained by more.
    ManagedObject* duplicate = project.create(QStringLiteral("MasterBankFolder"));
    ASSERT_NE(duplicate, nullptr);
    // The reverse of the earlier retention test: here the project's own instance has more holders
    // and must win.
    ASSERT_LT(duplicate->referenceCount(), existing->referenceCount());
    EXPECT_FALSE(project.dataSet->hasRequiredSingletons());

    EXPECT_TRUE(project.dataSet->recoverSingletons());
    EXPECT_EQ(entity->instances(false), QSet<ManagedObject*> { existing });
    EXPECT_EQ(project.root()->relationshipDestinations("masterBankFolder").value(0), existing);
    EXPECT_FALSE(duplicate->isConnectedToGraph());
    EXPECT_TRUE(project.dataSet->hasRequiredSingletons());
    // The second repair must not add another instance of a singleton that was already in order.
    EXPECT_EQ(project.entity(QStringLiteral("Mixer"))->instances(false).size(), 1);
}

TEST_F(DataSetTest, SingletonWhoseFileWasLostIsRecreatedAndWrittenByTheNextSave)
{
    // Kept outside the block because the project that knows the id is gone when it is compared.
    QUuid lostId;
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        ASSERT_TRUE(project.dataSet->recoverSingletons());
        lostId = project.entity(QStringLiteral("MasterTagFolder"))->singletonInstance()->id();
        ASSERT_TRUE(project.unit->save());
    }
    const QString tagsFile = QDir(projectFolder()).filePath(QStringLiteral("Metadata/Tags.xml"));
    ASSERT_TRUE(QFile::remove(tagsFile));
    {
        Project project(projectFolder());
        project.registry()->load();
        // The root is set before the repair, which returns false without one.
        project.dataSet->setRootObject(project.root());
        EXPECT_TRUE(project.entity(QStringLiteral("MasterTagFolder"))->instances(false).isEmpty());
        EXPECT_FALSE(project.dataSet->hasRequiredSingletons());

        ASSERT_TRUE(project.dataSet->recoverSingletons());
        ManagedObject* created = project.entity(QStringLiteral("MasterTagFolder"))->singletonInstance();
        ASSERT_NE(created, nullptr);
        // A different id shows that a new object was made and the lost one was not brought back.
        EXPECT_NE(created->id(), lostId);
        EXPECT_EQ(project.root()->relationshipDestinations("masterTagFolder").value(0), created);
        ASSERT_TRUE(project.unit->save());
    }
    EXPECT_TRUE(QFileInfo::exists(tagsFile));
    // A third opening reads only what the save wrote, so it proves the repair lasts beyond memory.
    Project project(projectFolder());
    project.registry()->load();
    EXPECT_TRUE(project.dataSet->hasRequiredSingletons());
}

TEST_F(DataSetTest, OptionalSingletonsAreNotRequiredAndGlobalOnesAreNeverCreated)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    ASSERT_TRUE(project.dataSet->recoverSingletons());
    ManagedObject* sessions = project.entity(QStringLiteral("ProfilerSessionFolder"))->singletonInstance();
    ASSERT_NE(sessions, nullptr) << "optional non-global singletons are made by the repair too";
    // Without it the project still has every required singleton.
    const ManagedObjectPtr keepSessions(sessions);
    // keepSessions is taken first because the object is still used after nullify(), for its id and
    // for its removal from the entity.
    ManagedObject::nullify(sessions);
    project.entity(QStringLiteral("ProfilerSessionFolder"))->removeInstance(sessions->id(), sessions);
    EXPECT_TRUE(project.dataSet->hasRequiredSingletons());

    // The counts are noted before the repair and compared by entity name afterwards, so an entity
    // with 0 instances must still have 0.
    QMap<QString, int> globalCounts;
    for (Entity* entity : project.model->entities()) {
        if (entity->isSingleton() && entity->isGlobal())
            globalCounts.insert(entity->name(), entity->instances(false).size());
    }
    // With no global singleton in the model the closing loop would check nothing and pass.
    ASSERT_FALSE(globalCounts.isEmpty());
    EXPECT_TRUE(project.dataSet->recoverSingletons());
    for (auto it = globalCounts.cbegin(); it != globalCounts.cend(); ++it)
        EXPECT_EQ(project.entity(it.key())->instances(false).size(), it.value()) << it.key().toStdString();
}
