/*
 * Checks what Model's copy constructor duplicates and what it shares, what happens when copies and
 * managers are destroyed, and how file paths turn into a folder map. A copy gets its own
 * non-global entities, linked among themselves, while global entities stay the very objects of the
 * model that was copied. The source model therefore has to outlive its copies, and the tests
 * declare it first. The destruction tests install process-wide hooks that write to sEvents, so the
 * hooks have to be taken out again before the list goes away.
 */
#include "SchemaTestSupport.h"

#include "Entity.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const char* const kSettingsModel = R"(<model name="M.1" rootEntity="Workspace">
    <entity name="Workspace" isSingleton="true" filePath="Workspace.kavro">
        <property name="blob" dataType="bytearray" defaultValue="aGVsbG8="/>
        <relationship name="folders" inverseName="workspace" destinationType="Folder" cardinality="tomany"
                      encodingMethod="reference" typeOrdering="Folder"/></entity>
    <entity name="Folder" filePath="Metadata/Folder/{id}.xml">
        <relationship name="workspace" inverseName="folders" destinationType="Workspace" cardinality="toone"/>
        <relationship name="settings" destinationType="EditorSettings" cardinality="toone"/></entity>
    <entity name="SubFolder" superEntity="Folder" filePath="Metadata/Folder/{id}.xml"/>
    <entity name="Preferences" isGlobal="true" isAbstract="true">
        <property name="size" dataType="int" defaultValue="3"/></entity>
    <entity name="EditorSettings" superEntity="Preferences" isGlobal="true" isSingleton="optional">
        <relationship name="lastFolder" destinationType="Folder" cardinality="toone"/></entity>
    </model>)";

class ModelCopies : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use model
    // without checking it for null.
    void SetUp() override
    {
        model = loadModelText(kSettingsModel);
        ASSERT_TRUE(model);
    }
    // Owns the global entities that the copies use. Copies are locals of the test bodies and are
    // gone before the fixture releases this.
    std::unique_ptr<Model> model;
};

TEST_F(ModelCopies, CopiesShareGlobalEntitiesOnly)
{
    // Two copies are needed to show that non-global entities differ between copies as well, not
    // just from the original.
    std::unique_ptr<Model> first(new Model(*model));
    std::unique_ptr<Model> second(new Model(*model));
    EXPECT_EQ(first->name(), model->name());
    EXPECT_EQ(first->entities().keys().size(), model->entities().size());
    EXPECT_EQ(first->currentDataSet(), nullptr);
    for (const QString& name : model->entities().keys()) {
        Entity* original = model->entity(name);
        if (original->isGlobal()) {
            EXPECT_EQ(first->entity(name), original) << qPrintable(name);
            EXPECT_EQ(second->entity(name), original) << qPrintable(name);
        } else {
            EXPECT_NE(first->entity(name), original) << qPrintable(name);
            EXPECT_NE(first->entity(name), second->entity(name)) << qPrintable(name);
            // A copied entity names the copy as its model and is also its QObject child, so it is
            // deleted together with the copy.
            EXPECT_EQ(first->entity(name)->model(), first.get());
            EXPECT_EQ(first->entity(name)->parent(), first.get());
        }
    }
    EXPECT_EQ(first->rootEntity(), first->entity(QStringLiteral("Workspace")));
}

TEST_F(ModelCopies, CopiedDescriptionsResolveInsideTheCopy)
{
    std::unique_ptr<Model> copy(new Model(*model));
    Entity* folder = copy->entity(QStringLiteral("Folder"));
    Entity* workspace = copy->entity(QStringLiteral("Workspace"));
    const RelationshipDescription* toWorkspace = folder->relationshipDescription("workspace");
    // Pointers are compared, not names: a description that still pointed into the source model
    // would have the right name and yet be the wrong object.
    EXPECT_EQ(toWorkspace->destinationEntity, workspace);
    EXPECT_EQ(toWorkspace->inverse, workspace->relationshipDescription("folders"));
    EXPECT_EQ(workspace->relationshipDescription("folders")->typeOrderingEntities, QList<Entity*> { folder });
    EXPECT_NE(toWorkspace, model->entity(QStringLiteral("Folder"))->relationshipDescription("workspace"));
    // Super entities are linked within the copy.
    Entity* subFolder = copy->entity(QStringLiteral("SubFolder"));
    EXPECT_EQ(subFolder->superEntities(), QList<Entity*> { folder });
    EXPECT_TRUE(folder->derivedEntities().contains(subFolder));
    // Converted defaults are not converted a second time.
    EXPECT_EQ(workspace->propertyDescription("blob")->defaultValue, QVariant(QByteArray("hello")));
    EXPECT_EQ(workspace->propertyDescription("blob")->index, 0);
}

TEST_F(ModelCopies, SharedGlobalEntitiesKeepPointingIntoTheirOwnModel)
{
    std::unique_ptr<Model> copy(new Model(*model));
    Entity* settings = copy->entity(QStringLiteral("EditorSettings"));
    EXPECT_EQ(settings->model(), model.get());
    // Following a relationship of a shared entity leaves the copy: lastFolder ends at the source
    // model's Folder, not at the copy's.
    EXPECT_EQ(settings->relationshipDescription("lastFolder")->destinationEntity,
        model->entity(QStringLiteral("Folder")));
    EXPECT_EQ(copy->entity(QStringLiteral("Folder"))->relationshipDescription("settings")->destinationEntity,
        settings);
    // The size property is inherited from Preferences, and its default text "3" is held as the
    // integer 3.
    EXPECT_EQ(settings->propertyDescription("size")->defaultValue, QVariant(3));
}

TEST_F(ModelCopies, DestroyingACopyKeepsSharedEntitiesIntact)
{
    // QPointer becomes null when its object is deleted, so the check after the copy is gone does
    // not touch freed memory.
    QPointer<Entity> settings = model->entity(QStringLiteral("EditorSettings"));
    QPointer<Entity> preferences = model->entity(QStringLiteral("Preferences"));
    // Taken before a copy exists, so the later comparison notices both entries a copy left behind
    // and entries its destruction removed.
    const QSet<Entity*> derivedBefore = preferences->derivedEntities();
    {
        std::unique_ptr<Model> copy(new Model(*model));
        QPointer<Entity> copiedFolder = copy->entity(QStringLiteral("Folder"));
        copy.reset();
        EXPECT_TRUE(copiedFolder.isNull());
    }
    ASSERT_FALSE(settings.isNull());
    ASSERT_FALSE(preferences.isNull());
    EXPECT_EQ(preferences->derivedEntities(), derivedBefore);
    // The set of all derived entities includes the entity itself, so one without descendants gives
    // a set of one.
    EXPECT_EQ(settings->allDerivedEntities(), QSet<Entity*> { settings.data() });
}

TEST(ModelCopy, GlobalRootIsTheSharedEntity)
{
    auto model = loadModelText(R"(<model name="S" rootEntity="Settings">
        <entity name="Settings" isGlobal="true"/><entity name="Other"/></model>)");
    ASSERT_TRUE(model);
    std::unique_ptr<Model> first(new Model(*model));
    std::unique_ptr<Model> second(new Model(*model));
    EXPECT_EQ(first->rootEntity(), model->rootEntity());
    EXPECT_EQ(second->rootEntity(), model->rootEntity());
}

TEST(ModelCopy, DescriptionFieldsAreCarriedOver)
{
    // The values "x.y" and "!r" are neither true nor false and have to survive as strings. B
    // overrides just the encoding of r and takes the rest from A.
    auto model = loadModelText(R"(<model name="S" rootEntity="A">
        <entity name="A" isSingleton="optional" isLazyLoadSupported="x.y" filePath="A/{id}.a" isUndoSupported="false">
            <relationship name="r" destinationType="A" cardinality="tomany" isRequired="!r"/>
        </entity><entity name="B" superEntity="A"><relationship-override name="r" encodingMethod="embed"/></entity>
        </model>)");
    ASSERT_TRUE(model);
    std::unique_ptr<Model> copy(new Model(*model));
    const Entity* a = copy->entity(QStringLiteral("A"));
    // The single attribute value "optional" sets both flags.
    EXPECT_TRUE(a->isSingleton());
    EXPECT_TRUE(a->isOptional());
    EXPECT_EQ(a->isLazyLoadSupported(), QVariant(QStringLiteral("x.y")));
    EXPECT_EQ(a->filePath(), QVariant(QStringLiteral("A/{id}.a")));
    EXPECT_FALSE(a->isUndoSupported());
    // The override in B shows embed from its own element next to "!r" from A, and its destination
    // is the copy's A.
    const RelationshipDescription* r = copy->entity(QStringLiteral("B"))->relationshipDescription("r");
    EXPECT_TRUE(r->isOverride);
    EXPECT_EQ(r->encodingMethod, EncodingMethod::Embed);
    EXPECT_EQ(r->isRequired, QVariant(QStringLiteral("!r")));
    EXPECT_EQ(r->destinationEntity, copy->entity(QStringLiteral("A")));
}

// The hooks are plain functions without a context argument, so they reach the running test's list
// through this pointer. It has to be set whenever one of them can fire.
QList<QString>* sEvents = nullptr;
void recordRelease(ManagedObject*)
{
    sEvents->append(QStringLiteral("release"));
}
void recordDestruction(Model* model)
{
    // A null model stands for the end of all models; otherwise the name is still readable while
    // the hook runs.
    sEvents->append(model ? QStringLiteral("destroyed ") + model->name() : QStringLiteral("all destroyed"));
}

TEST(ModelCopy, DestructionReleasesOwnInstancesThenReportsTheModel)
{
    auto model = loadModelText(R"(<model name="S" rootEntity="A">
        <entity name="A"/><entity name="G" isGlobal="true"/></model>)");
    ASSERT_TRUE(model);
    std::unique_ptr<Model> copy(new Model(*model));
    // The address of this byte is all that is used as an instance; recordRelease does not look at
    // its argument.
    static char object;
    copy->entity(QStringLiteral("A"))
        ->addInstance(QUuid::createUuid(), reinterpret_cast<ManagedObject*>(&object));
    // Instances of the shared global entity belong to the original model.
    copy->entity(QStringLiteral("G"))
        ->addInstance(QUuid::createUuid(), reinterpret_cast<ManagedObject*>(&object));

    QList<QString> events;
    sEvents = &events;
    Entity::setInstanceReleaser(&recordRelease);
    Model::setDestructionHook(&recordDestruction);
    copy.reset();
    // The hooks go before sEvents is cleared. The original model is destroyed at the end of the
    // test and would otherwise report through a null pointer.
    Entity::setInstanceReleaser(nullptr);
    Model::setDestructionHook(nullptr);
    sEvents = nullptr;
    // Two instances were added through the copy, but just one release is seen: the one in A's
    // table. The other stays in the shared G, as the next line checks.
    EXPECT_EQ(events, (QList<QString> { "release", "destroyed S" }));
    EXPECT_EQ(model->entity(QStringLiteral("G"))->instanceTable().size(), 1);
}

TEST(ModelCopy, ManagerReportsTheEndOfAllItsModels)
{
    QList<QString> events;
    sEvents = &events;
    {
        // Declared before the manager and so destroyed after it, which keeps the log messages of
        // loading and of destruction out of the test output.
        MessageCapture quiet;
        ModelManager manager;
        manager.load(QStringLiteral(":/SchemaModelTests/registry"));
        // Older models are read when first asked for: ask for all, so that each has an end to report.
        EXPECT_EQ(manager.models().size(), 2);
        // Installed last, so that the events come from the manager's destruction at the closing
        // brace and not from loading.
        Model::setDestructionHook(&recordDestruction);
    }
    Model::setDestructionHook(nullptr);
    sEvents = nullptr;
    // The order in which the two models end is not fixed, so the whole list is compared sorted,
    // and the final event is checked on its own.
    QList<QString> sorted = events;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<QString> { "all destroyed", "destroyed Test.01", "destroyed Test.02" }));
    EXPECT_EQ(events.last(), QStringLiteral("all destroyed"));
}

TEST(FolderMap, FoldersAndSuffixesOfEveryFilePath)
{
    auto model = loadFixtureModel(QStringLiteral(":/SchemaModelTests/registry/main.model"));
    ASSERT_TRUE(model);
    const Model::FolderMap expected {
        { QStringLiteral("."), { QStringLiteral("kavro") } },
        { QStringLiteral("./Events"), { QStringLiteral("event") } },
        { QStringLiteral("./Metadata/EventFolder"), { QStringLiteral("xml") } },
        // Timeline and Clip share a folder and a suffix.
        { QStringLiteral("./Metadata/Timeline"), { QStringLiteral("xml") } },
    };
    EXPECT_EQ(model->folderMap(), expected);

    auto old = loadFixtureModel(QStringLiteral(":/SchemaModelTests/registry/old.model"));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->folderMap(), (Model::FolderMap { { QStringLiteral("."), { QStringLiteral("kavro") } } }));
}

TEST(FolderMap, SeveralSuffixesInOneFolder)
{
    auto model = loadModelText(R"(<model name="S" rootEntity="A">
        <entity name="A" filePath=".user/Data/{id}.user"/><entity name="B" filePath=".user/Data/{id}.xml"/>
        <entity name="C" filePath=".user/Profiler/Session/{id}/{id}.xml"/></model>)");
    ASSERT_TRUE(model);
    const Model::FolderMap map = model->folderMap();
    // For ".user/Data/{id}.xml" the folder is "./.user/Data" and the suffix "xml", without its
    // dot. A and B share the folder, so their suffixes join in one set and three paths give two
    // folders.
    EXPECT_EQ(map.value(QStringLiteral("./.user/Data")), (QSet<QString> { "user", "xml" }));
    // An {id} within the folder part becomes the wildcard, while one in the file name drops out
    // with the name.
    EXPECT_EQ(map.value(QStringLiteral("./.user/Profiler/Session/") + idWildcard()), QSet<QString> { "xml" });
    EXPECT_EQ(map.size(), 2);
}

} // namespace
