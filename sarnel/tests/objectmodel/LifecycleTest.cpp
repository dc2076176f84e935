#include "ObjectModelTestSupport.h"

#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "RestorePoint.h"
#include "UndoMacroScope.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// An object class that owns files on disk.
class FileOwner : public ManagedObject
{
public:
    QStringList paths;
    QStringList ownedFilePaths() const override { return paths; }
};
} // namespace

TEST_F(ObjectModelTest, CascadeDeleteIsOneStepAndUndoRestoresEverything)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr child = create("Folder");
    folder->addRelationshipDestination("children", child.data());
    ManagedObjectPtr item = createItem(child.data());
    ManagedObjectPtr tag = create("Tag");
    workspace->addRelationshipDestination("tags", tag.data());
    folder->addRelationshipDestination("tags", tag.data());
    child->addRelationshipDestination("tags", tag.data());
    {
        UndoMacroScope scope(QStringLiteral("Delete"));
        folder->deleteObject();
    }
    ASSERT_EQ(stack()->count(), 1);
    for (ManagedObject* removed : { folder.data(), child.data(), item.data() })
        EXPECT_EQ(removed->state(), ManagedObject::Removed);
    // Severed on both sides; the deleted subtree keeps its own links.
    EXPECT_TRUE(stored(tag.data(), "folders").isEmpty());
    EXPECT_TRUE(stored(workspace.data(), "folders").isEmpty());
    EXPECT_EQ(stored(folder.data(), "children"), QList<ManagedObject*>({ child.data() }));
    EXPECT_EQ(stored(child.data(), "items"), QList<ManagedObject*>({ item.data() }));
    EXPECT_FALSE(folder->isInGraph());
    EXPECT_FALSE(item->isInGraph());

    stack()->undo();
    for (ManagedObject* restored : { folder.data(), child.data(), item.data() }) {
        EXPECT_EQ(restored->state(), ManagedObject::Inserted);
        EXPECT_TRUE(restored->isInGraph());
    }
    EXPECT_EQ(stored(tag.data(), "folders"), QList<ManagedObject*>({ folder.data(), child.data() }));
    EXPECT_EQ(stored(workspace.data(), "folders"), QList<ManagedObject*>({ folder.data() }));
}

TEST_F(ObjectModelTest, DeletingAnObjectWithoutUndoSupportIsNotUndone)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr asset = create("Asset");
    folder->addRelationshipDestination("assets", asset.data());
    {
        UndoMacroScope scope(QStringLiteral("Delete folder"));
        folder->deleteObject();
        EXPECT_EQ(asset->state(), ManagedObject::Removed);
    }
    stack()->undo();
    EXPECT_EQ(folder->state(), ManagedObject::Inserted);
    EXPECT_EQ(asset->state(), ManagedObject::Removed);
}

TEST_F(ObjectModelTest, CascadeCycleIsWalkedOnce)
{
    ManagedObjectPtr a = createFolder();
    ManagedObjectPtr b = create("Folder");
    a->addRelationshipDestination("children", b.data());
    // b owns a as well: a cycle of cascade links.
    b->relationship("children")->insertBothSides(nullptr, 0, a.data(), -1);
    const QList<ManagedObjectPtr> removed = ManagedObject::deleteCascade(a.data(), false);
    EXPECT_EQ(removed.size(), 2);
    ManagedObject::nullify(a.data());
    ManagedObject::nullify(b.data());
}

TEST_F(ObjectModelTest, NullifyEmptiesEveryRelationshipOnBothSides)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    ManagedObjectPtr tag = create("Tag");
    folder->addRelationshipDestination("tags", tag.data());
    ManagedObject::nullify(folder.data());
    for (ManagedRelationship* relationship : folder->relationships())
        EXPECT_TRUE(relationship->storedDestinations().isEmpty()) << relationship->name().constData();
    EXPECT_TRUE(stored(item.data(), "folder").isEmpty());
    EXPECT_TRUE(stored(tag.data(), "folders").isEmpty());
    EXPECT_TRUE(stored(workspace.data(), "folders").isEmpty());
    EXPECT_EQ(stack()->count(), 0);
}

TEST_F(ObjectModelTest, DetachFromGraphNullifiesTheOwnedSubtree)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    ManagedObject::detachFromGraph(folder.data());
    EXPECT_TRUE(stored(folder.data(), "items").isEmpty());
    EXPECT_TRUE(stored(item.data(), "folder").isEmpty());
    EXPECT_EQ(folder->state(), ManagedObject::Inserted); // states are left alone
}

TEST_F(ObjectModelTest, ConnectedFlagFollowsCascadeOwners)
{
    ManagedObjectPtr folder = createFolder();
    ManagedObjectPtr item = createItem(folder.data());
    ManagedObjectPtr second = createFolder();
    EXPECT_TRUE(workspace->isConnectedToGraph());
    EXPECT_TRUE(folder->isConnectedToGraph());
    EXPECT_TRUE(item->isConnectedToGraph());

    QSignalSpy changed(folder.data(), &ManagedObject::isConnectedToGraphChanged);
    workspace->removeRelationshipDestination("folders", folder.data());
    EXPECT_FALSE(folder->isConnectedToGraph());
    EXPECT_FALSE(item->isConnectedToGraph());
    EXPECT_EQ(changed.count(), 1);

    // A child with a second connected owner stays connected.
    ManagedObjectPtr child = create("Folder");
    second->addRelationshipDestination("children", child.data());
    ManagedObjectPtr item2 = createItem(child.data());
    EXPECT_TRUE(item2->isConnectedToGraph());
    workspace->addRelationshipDestination("folders", folder.data());
    EXPECT_TRUE(item->isConnectedToGraph());
}

namespace {

// Writes what it hears into a shared log; its handler may do more.
class GraphLog : public ManagedObjectGraphListener
{
public:
    GraphLog(const char* name, std::vector<std::string>* log)
        : mName(name)
        , mLog(log)
    {
    }
    ~GraphLog()
    {
        if (graphSource())
            graphSource()->removeGraphListener(this);
    }
    void connectedToGraphChanged() override
    {
        mLog->push_back(mName + " " + (graphSource()->isConnectedToGraph() ? "connected" : "disconnected"));
        if (onChange)
            onChange();
    }
    std::function<void()> onChange;

private:
    std::string mName;
    std::vector<std::string>* mLog;
};

} // namespace

// An object tells its graph listeners of each change before its signal, in the order they were
// added; one removed while the others hear is not told, one added meanwhile hears the next
// change, and listeners that outlive the object no longer point at it.
TEST_F(ObjectModelTest, GraphListenersHearTheChangesOfTheirObjectBeforeItsSignal)
{
    ManagedObjectPtr folder = createFolder();
    std::vector<std::string> log;
    GraphLog a("a", &log);
    GraphLog b("b", &log);
    auto c = std::make_unique<GraphLog>("c", &log);
    GraphLog d("d", &log);
    for (GraphLog* listener : { &a, &b, c.get() })
        folder->addGraphListener(listener);
    QObject::connect(folder.data(), &ManagedObject::isConnectedToGraphChanged, [&] { log.push_back("signal"); });
    b.onChange = [&] {
        if (!c)
            return;
        c.reset();
        folder->addGraphListener(&d);
    };

    workspace->removeRelationshipDestination("folders", folder.data());
    EXPECT_EQ(log, (std::vector<std::string> { "a disconnected", "b disconnected", "signal" }));
    log.clear();
    workspace->addRelationshipDestination("folders", folder.data());
    EXPECT_EQ(log, (std::vector<std::string> { "a connected", "b connected", "d connected", "signal" }));

    folder->removeGraphListener(&a);
    EXPECT_EQ(a.graphSource(), nullptr);
    log.clear();
    workspace->removeRelationshipDestination("folders", folder.data());
    EXPECT_EQ(log, (std::vector<std::string> { "b disconnected", "d disconnected", "signal" }));

    ManagedObject* source = folder.data();
    EXPECT_EQ(b.graphSource(), source);
    folder.reset();
    EXPECT_EQ(b.graphSource(), nullptr);
    EXPECT_EQ(d.graphSource(), nullptr);
}

TEST_F(ObjectModelTest, RemoveOwnedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("owned.txt"));
    const QString folderPath = dir.filePath(QStringLiteral("folder"));
    const QString busyFolder = dir.filePath(QStringLiteral("busy"));
    QFile(file).open(QIODevice::WriteOnly);
    QDir().mkpath(folderPath);
    QDir().mkpath(busyFolder);
    QFile(busyFolder + QStringLiteral("/inside")).open(QIODevice::WriteOnly);

    Entity* folderEntity = entity("Folder");
    auto* owner = new FileOwner;
    ManagedObjectPtr hold(owner);
    owner->initialize(folderEntity, QUuid::createUuid(), 0);
    owner->paths
        = QStringList { file, folderPath, dir.filePath(QStringLiteral("missing")), busyFolder, file };

    // Connected objects keep their files.
    owner->updateConnectedToGraph(true);
    QString error;
    EXPECT_TRUE(owner->removeOwnedFiles(&error));
    EXPECT_TRUE(QFile::exists(file));
    owner->updateConnectedToGraph(false);

    EXPECT_FALSE(owner->removeOwnedFiles(&error));
    EXPECT_EQ(error,
        QStringLiteral("Error removing to %1. Make sure you have write permission to the file.")
            .arg(busyFolder));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(folderPath));
}

TEST_F(ObjectModelTest, AddFilesToRestorePointSkipsDuplicatesAndStopsOnRefusal)
{
    QTemporaryDir dir;
    auto* registry = new ManagedObjectDataSetRegistry(dataSet);
    dataSet->setRegistry(registry);
    registry->setProjectFolder(dir.path());
    ManagedObjectPtr folder = createFolder();
    registry->addFileMapper(
        new ManagedObjectFileMapper(registry, folder.data(), QStringLiteral("f.xml")), { folder->id() });
    // An empty file counts as absent and is not copied.
    QFile file(dir.filePath(QStringLiteral("f.xml")));
    file.open(QIODevice::WriteOnly);
    file.write("x");
    file.close();
    RestorePoint point(dir.filePath(QStringLiteral("restore")));
    EXPECT_TRUE(folder->addFilesToRestorePoint(&point));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("restore/f.xml"))));
    // A second time the restore point refuses the file.
    EXPECT_FALSE(folder->addFilesToRestorePoint(&point));
}
