// Lazily loaded event files: relationships answered by files that are still skeletons,
// the files that must be read again with a changed event file, and reloads that lose the
// project's root.
#include "ProjectGraph.h"

#include "Exception.h"
#include "LoadObjectsOperation.h"
#include "ObjectGraphBatch.h"
#include "ReloadObjectsOperation.h"
#include "UndoManager.h"
#include "UndoStack.h"

#include <QSignalSpy>

using namespace persistence_test;

namespace {

QString eventFile(const QUuid& id)
{
    return QStringLiteral("Metadata/Event/%1.xml").arg(id.toString());
}

} // namespace

// A saved project with events A, B, C and D: B and D are clones of A (their "defaultEvent"
// is A), C is a clone of B and E stands alone. Every event is a skeleton after opening.
class LazyReferencesTest : public PersistenceTest
{
protected:
    enum EventName
    {
        A,
        B,
        C,
        D,
        E,
        EventCount
    };

    void SetUp() override
    {
        PersistenceTest::SetUp();
        Project project(projectFolder());
        buildMinimalProject(project);
        ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
        ASSERT_NE(master, nullptr);
        QList<ManagedObject*> events;
        for (int i = 0; i < EventCount; ++i) {
            ManagedObject* event = project.create(QStringLiteral("Event"));
            ASSERT_NE(event, nullptr);
            event->property("name")->applyValue(QStringLiteral("Event %1").arg(QChar('A' + i)));
            master->relationship("items")->addDestinationWithoutUndo(event);
            ObjectGraphBatch batch(event);
            ASSERT_TRUE(batch.complete());
            events.append(event);
            mIds.append(event->id());
        }
        link(events.at(B), events.at(A));
        link(events.at(D), events.at(A));
        link(events.at(C), events.at(B));
        ASSERT_TRUE(project.unit->save());
    }

    static void link(ManagedObject* clone, ManagedObject* original)
    {
        clone->relationship("defaultEvent")->addDestinationWithoutUndo(original);
    }

    QString path(EventName name) const { return eventFile(mIds.at(name)); }
    QString absolutePath(EventName name) const { return QDir(projectFolder()).filePath(path(name)); }

    // Opens the project; every event starts as a skeleton.
    std::unique_ptr<Project> open()
    {
        auto project = std::make_unique<Project>(projectFolder());
        project->registry()->load();
        for (int i = 0; i < EventCount; ++i) {
            ManagedObject* event = project->find(mIds.at(i));
            EXPECT_NE(event, nullptr);
            if (event) {
                EXPECT_EQ(event->state(), ManagedObject::NotLoaded) << "event " << i;
            }
        }
        return project;
    }

    QList<QUuid> mIds;
};

TEST_F(LazyReferencesTest, PendingReferencesAreAnsweredFromSkeletonsAndLoadedOnRequest)
{
    std::unique_ptr<Project> project = open();
    ManagedObjectDataSetRegistry* registry = project->registry();
    ManagedObject* a = project->find(mIds.at(A));
    ManagedRelationship* clonesOfA = a->relationship("clonedEvents");
    ASSERT_NE(clonesOfA, nullptr);

    // Before anything is read: answered from the stored reference index of B's and D's files.
    EXPECT_TRUE(registry->hasPendingReferences(clonesOfA));
    EXPECT_TRUE(clonesOfA->hasDestinations());
    EXPECT_FALSE(registry->hasPendingReferences(project->find(mIds.at(E))->relationship("clonedEvents")));
    EXPECT_FALSE(registry->hasPendingReferences(project->find(mIds.at(C))->relationship("clonedEvents")));
    // Another relationship of A that those files do not fill.
    EXPECT_FALSE(registry->hasPendingReferences(a->relationship("references")));

    // The answer does not depend on lazy loading, but loading does.
    registry->setLazyLoadingEnabled(false);
    EXPECT_TRUE(registry->hasPendingReferences(clonesOfA));
    registry->loadReferencingFiles(clonesOfA);
    ManagedObject* b = project->find(mIds.at(B));
    EXPECT_TRUE(registry->loadObjects({ b }).isEmpty());
    EXPECT_TRUE(LoadObjectsOperation(b).objects().isEmpty());
    EXPECT_EQ(b->state(), ManagedObject::NotLoaded);
    registry->setLazyLoadingEnabled(true);

    QSignalSpy lazy(registry, &ManagedObjectDataSetRegistry::lazyLoadInProgress);
    registry->loadReferencingFiles(clonesOfA);
    ASSERT_EQ(lazy.size(), 2);
    EXPECT_TRUE(lazy.at(0).at(0).toBool());
    EXPECT_FALSE(lazy.at(1).at(0).toBool());
    for (EventName name : { B, D })
        EXPECT_EQ(project->find(mIds.at(name))->state(), ManagedObject::Inserted) << name;
    // E refers to nothing and nothing refers to it; C refers only to B.
    EXPECT_EQ(project->find(mIds.at(E))->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(project->find(mIds.at(C))->state(), ManagedObject::NotLoaded);

    QSet<QUuid> clones;
    for (const ManagedObjectPtr& clone : clonesOfA->storedDestinations())
        clones.insert(clone->id());
    EXPECT_EQ(clones, (QSet<QUuid> { mIds.at(B), mIds.at(D) }));
    EXPECT_TRUE(registry->hasPendingReferences(clonesOfA)) << "loaded files still refer to A";

    // Everything referring to A is read: asking again reads nothing.
    QSignalSpy progress(registry, &ManagedObjectDataSetRegistry::progressMade);
    registry->loadReferencingFiles(clonesOfA);
    EXPECT_TRUE(progress.isEmpty());
}

// An edit that reads a skeleton in the middle of an undo macro: undoing the edit restores
// the edited value and leaves the objects read from the file as they were read.
TEST_F(LazyReferencesTest, SkeletonReadInsideAnUndoMacroStaysInTheGraphWhenTheMacroIsUndone)
{
    std::unique_ptr<Project> project = open();
    ManagedObject* e = project->find(mIds.at(E));
    UndoManager* undo = UndoManager::instance();
    undo->beginMacro(QStringLiteral("Rename"));
    e->ensureLoaded();
    e->setPropertyValue("name", QStringLiteral("Renamed"));
    undo->endMacro();
    ASSERT_EQ(e->state(), ManagedObject::Inserted);
    ManagedObjectFileMapper* mapper = project->registry()->fileMapperForId(e->id());
    ASSERT_NE(mapper, nullptr);
    const QList<ManagedObject*> read = mapper->memberObjects();
    ASSERT_GT(read.size(), 1) << "the event file holds embedded objects";
    QList<bool> inGraph;
    for (ManagedObject* object : read)
        inGraph.append(object->isInGraph());

    project->dataSet->undoStack()->undo();
    EXPECT_EQ(e->propertyValue<QString>("name"), QStringLiteral("Event E"));
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read.at(i)->state(), ManagedObject::Inserted) << qPrintable(read.at(i)->description());
        EXPECT_EQ(read.at(i)->isInGraph(), inGraph.at(i)) << qPrintable(read.at(i)->description());
    }
    project->dataSet->undoStack()->redo();
    EXPECT_EQ(e->propertyValue<QString>("name"), QStringLiteral("Renamed"));
    for (ManagedObject* object : read)
        EXPECT_EQ(object->state(), ManagedObject::Inserted) << qPrintable(object->description());
}

TEST_F(LazyReferencesTest, EmbeddedObjectOfASkeletonIsFoundById)
{
    QUuid trackId;
    {
        std::unique_ptr<Project> project = open();
        ManagedObject* e = project->find(mIds.at(E));
        trackId = e->relationshipDestinations("masterTrack").value(0)->id();
    }
    std::unique_ptr<Project> project = open();
    EXPECT_EQ(project->find(trackId), nullptr) << "a skeleton's embedded objects are not built";
    ManagedObject* track = project->registry()->loadObjectWithId(trackId);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->id(), trackId);
    EXPECT_EQ(project->find(mIds.at(E))->state(), ManagedObject::Inserted);
    EXPECT_EQ(track->relationshipDestinations("event").value(0), project->find(mIds.at(E)));
}

TEST_F(LazyReferencesTest, DependentFilesAreTheLoadedLazyFilesReferringToTheGivenOnes)
{
    std::unique_ptr<Project> project = open();
    ManagedObjectDataSetRegistry* registry = project->registry();
    // Nothing loaded refers to A yet.
    EXPECT_TRUE(registry->dependentLazyFiles({ path(A) }).isEmpty());

    // B and C are read in full; D stays a skeleton.
    project->find(mIds.at(C))->ensureLoaded();
    ASSERT_EQ(project->find(mIds.at(B))->state(), ManagedObject::Inserted);
    ASSERT_EQ(project->find(mIds.at(C))->state(), ManagedObject::Inserted);
    ASSERT_EQ(project->find(mIds.at(D))->state(), ManagedObject::NotLoaded);

    struct Case
    {
        const char* name;
        QStringList given;
        QStringList expected;
    };
    const QString workspaceFile = QStringLiteral("Metadata/Workspace.xml");
    const Case cases[] = {
        // B refers to A, C to B: found transitively, in discovery order.
        { "from A", { path(A) }, { absolutePath(B), absolutePath(C) } },
        { "absolute path", { absolutePath(A) }, { absolutePath(B), absolutePath(C) } },
        { "from B", { path(B) }, { absolutePath(C) } },
        // A given file is never its own dependent.
        { "A and B", { path(A), path(B) }, { absolutePath(C) } },
        { "nothing refers to C", { path(C) }, {} },
        { "not lazily loadable", { workspaceFile }, {} },
        { "unknown file", { eventFile(QUuid::createUuid()) }, {} },
    };
    for (const Case& c : cases) {
        QStringList found = registry->dependentLazyFiles(c.given);
        for (QString& file : found)
            file = QDir::cleanPath(file);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST_F(LazyReferencesTest, DependentFilesEndInACycle)
{
    // A becomes a clone of C: A <- B <- C <- A.
    {
        std::unique_ptr<Project> project = open();
        ManagedObject* a = project->find(mIds.at(A));
        a->ensureLoaded();
        project->find(mIds.at(C))->ensureLoaded();
        a->addRelationshipDestination("defaultEvent", project->find(mIds.at(C)));
        ASSERT_TRUE(project->unit->save());
    }
    std::unique_ptr<Project> project = open();
    for (EventName name : { A, B, C })
        project->find(mIds.at(name))->ensureLoaded();
    const QStringList found = project->registry()->dependentLazyFiles({ path(A) });
    EXPECT_EQ(found.size(), 2) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(
        QSet<QString>(found.begin(), found.end()), (QSet<QString> { absolutePath(B), absolutePath(C) }));
}

TEST_F(LazyReferencesTest, ChangedEventFileTurnsItAndItsLoadedDependentsBackIntoSkeletons)
{
    std::unique_ptr<Project> project = open();
    project->find(mIds.at(C))->ensureLoaded();
    project->find(mIds.at(E))->ensureLoaded();
    ASSERT_EQ(project->find(mIds.at(A))->state(), ManagedObject::Inserted);

    QByteArray bytes = readAll(absolutePath(A));
    ASSERT_TRUE(bytes.contains("Event A"));
    bytes.replace("Event A", "Changed on disk");
    writeAll(absolutePath(A), bytes);

    project->registry()->reloadFiles({ path(A) });
    ManagedObject* a = project->find(mIds.at(A));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->stringPropertyValue("name"), QStringLiteral("Changed on disk"));
    for (EventName name : { A, B, C })
        EXPECT_EQ(project->find(mIds.at(name))->state(), ManagedObject::NotLoaded) << name;
    // A loaded event that does not refer to A is left alone.
    EXPECT_EQ(project->find(mIds.at(E))->state(), ManagedObject::Inserted);
    EXPECT_TRUE(project->registry()->isLazyLoadingEnabled());

    // Completed again on the next need, with the clone link intact.
    ManagedObject* c = project->find(mIds.at(C));
    c->ensureLoaded();
    EXPECT_EQ(c->state(), ManagedObject::Inserted);
    const QList<ManagedObject*> originals = c->relationshipDestinations("defaultEvent");
    ASSERT_EQ(originals.size(), 1);
    EXPECT_EQ(originals.first()->id(), mIds.at(B));
}

TEST_F(LazyReferencesTest, NewAndDeletedEventFilesJoinAndLeaveTheGraph)
{
    // A copy of E's file under a new id is a new event on disk.
    const QUuid newId = QUuid::createUuid();
    QByteArray bytes = readAll(absolutePath(E));
    bytes.replace(mIds.at(E).toString().toLatin1(), newId.toString().toLatin1());
    bytes.replace("Event E", "Event F");
    std::unique_ptr<Project> project = open();
    ManagedObject* e = project->find(mIds.at(E));
    e->ensureLoaded();
    const QList<ManagedObject*> embedded = project->registry()->fileMapperForId(mIds.at(E))->memberObjects();
    ASSERT_GT(embedded.size(), 1);
    // Give the copy's embedded objects ids of their own.
    for (ManagedObject* object : embedded)
        bytes.replace(object->id().toString().toLatin1(), QUuid::createUuid().toString().toLatin1());
    writeAll(QDir(projectFolder()).filePath(eventFile(newId)), bytes);
    ASSERT_TRUE(QFile::remove(absolutePath(E)));

    project->registry()->reloadFiles({ eventFile(newId), path(E) });
    ManagedObject* added = project->find(newId);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->stringPropertyValue("name"), QStringLiteral("Event F"));
    EXPECT_TRUE(added->isConnectedToGraph());
    EXPECT_NE(project->registry()->fileMapperForId(newId), nullptr);
    EXPECT_EQ(project->registry()->fileMapperForId(mIds.at(E)), nullptr);
    ManagedObject* gone = project->find(mIds.at(E));
    EXPECT_TRUE(gone == nullptr || !gone->isConnectedToGraph());
}

TEST_F(LazyReferencesTest, DeletedFilesNamedWithoutIdLeaveTheGraphAndTheRootFileIsRequired)
{
    std::unique_ptr<Project> project = open();
    // A file known by its fixed name, not by an id in it.
    ManagedObject* tags = project->root()->relationshipDestinations("masterTagFolder").value(0);
    ASSERT_NE(tags, nullptr);
    const QUuid tagsId = tags->id();
    const QString tagsFile = QStringLiteral("Metadata/Tags.xml");
    ASSERT_EQ(project->registry()->fileMapperForId(tagsId)->patternPath(), tagsFile);
    ASSERT_TRUE(QFile::remove(QDir(projectFolder()).filePath(tagsFile)));
    project->registry()->reloadFiles({ tagsFile });
    EXPECT_EQ(project->registry()->fileMapperForId(tagsId), nullptr);
    EXPECT_TRUE(project->root()->relationshipDestinations("masterTagFolder").isEmpty());

    const QString workspaceFile = QStringLiteral("Metadata/Workspace.xml");
    ASSERT_TRUE(QFile::remove(QDir(projectFolder()).filePath(workspaceFile)));
    try {
        project->registry()->reloadFiles({ workspaceFile });
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("The project could not be loaded as it contains no root project object."));
    }
    EXPECT_TRUE(project->registry()->isLazyLoadingEnabled());
    EXPECT_FALSE(project->unit->isIgnoringChanges());
}

TEST_F(LazyReferencesTest, ReloadOperationReadsTheFilesOfLoadedObjectsOnly)
{
    std::unique_ptr<Project> project = open();
    ManagedObject* e = project->find(mIds.at(E));
    // A skeleton has nothing to read again.
    EXPECT_TRUE(ReloadObjectsOperation(e).objects().isEmpty());

    e->ensureLoaded();
    ManagedObject* track = e->relationshipDestinations("masterTrack").value(0);
    ASSERT_NE(track, nullptr);
    QByteArray bytes = readAll(absolutePath(E));
    bytes.replace("Event E", "Reloaded");
    writeAll(absolutePath(E), bytes);
    // Any object of the file reads the whole file again.
    ReloadObjectsOperation reload(track);
    ASSERT_EQ(reload.objects().size(), 1);
    reload.execute();
    EXPECT_EQ(project->find(mIds.at(E)), e);
    EXPECT_EQ(e->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(e->stringPropertyValue("name"), QStringLiteral("Reloaded"));

    // An object that was never saved has no file: the operation leaves it as it is.
    ManagedObject* folder = addEventFolders(*project, 1).first();
    folder->property("name")->applyValue(QStringLiteral("In memory"));
    ReloadObjectsOperation unsaved(folder);
    unsaved.execute();
    EXPECT_EQ(folder->stringPropertyValue("name"), QStringLiteral("In memory"));
    EXPECT_TRUE(folder->isConnectedToGraph());
}

TEST_F(LazyReferencesTest, SkeletonWhoseFileNoLongerDecodesStaysASkeleton)
{
    std::unique_ptr<Project> project = open();
    ManagedObject* e = project->find(mIds.at(E));
    ManagedObjectFileMapper* mapper = project->registry()->fileMapperForId(mIds.at(E));
    ASSERT_NE(mapper, nullptr);
    const QByteArray whole = readAll(absolutePath(E));
    writeAll(absolutePath(E), "not an object file");

    QSignalSpy lazy(project->registry(), &ManagedObjectDataSetRegistry::lazyLoadInProgress);
    e->ensureLoaded();
    EXPECT_EQ(lazy.size(), 2);
    EXPECT_EQ(e->state(), ManagedObject::NotLoaded);
    EXPECT_EQ(project->find(mIds.at(E)), e);
    EXPECT_EQ(project->registry()->fileMapperForId(mIds.at(E)), mapper);
    EXPECT_TRUE(e->isConnectedToGraph());

    // Once the file is whole again the next need reads it.
    writeAll(absolutePath(E), whole);
    e->ensureLoaded();
    EXPECT_EQ(e->state(), ManagedObject::Inserted);
    EXPECT_FALSE(e->relationshipDestinations("masterTrack").isEmpty());
}
