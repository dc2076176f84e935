// A project saved and opened again holds the same objects, property by property and
// link by link; writing it again gives the same bytes.
#include "ProjectGraph.h"

#include "UndoMacroScope.h"

#include <QDateTime>
#include <QSet>

using namespace persistence_test;

namespace {

// Returns void because the ASSERT macros leave the function they stand in with a plain return. A
// fatal failure therefore ends only this comparison, and the calling test carries on.
void expectSameObjects(const QMap<QUuid, ObjectSnapshot>& expected, Project& reopened)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        ManagedObject* object = reopened.registry()->loadObjectWithId(it.key());
        // The message looks for the id in the file recorded at save time, which tells an object
        // that was never written from one that was written but not found on reading.
        ASSERT_NE(object, nullptr) << it->entity.toStdString() << " " << it.key().toString().toStdString()
                                   << " of " << it->file.toStdString()
                                   << (readAll(it->file).contains(it.key().toString().toLatin1())
                                              ? " (in the file)"
                                              : " (not in the file)");
        object->ensureLoaded();
        // The load was requested just before, so an object still NotLoaded here is one whose load
        // failed.
        ASSERT_NE(object->state(), ManagedObject::NotLoaded) << it->entity.toStdString();
        // The flag must match the default used by snapshotProject for the expected side, otherwise
        // the two snapshots could cover different properties.
        const ObjectSnapshot actual = snapshotObject(object, false);
        const std::string where = it->entity.toStdString();
        EXPECT_EQ(actual.entity, it->entity);
        for (auto p = it->properties.cbegin(); p != it->properties.cend(); ++p) {
            // A deck unit's drawer states are view state only: never saved, every drawer closed again.
            const bool viewState = p.key() == "uiTriggerBehaviorDrawerVisible" || p.key() == "uiModulationDrawerVisible";
            const QVariant wanted = viewState ? QVariant(false) : p.value();
            EXPECT_EQ(actual.properties.value(p.key()), wanted)
                << where << "." << p.key().constData() << " reads "
                << actual.properties.value(p.key()).toString().toStdString() << " instead of "
                << wanted.toString().toStdString();
        }
        // Lists compare element by element, so a changed order fails here, while the sets below
        // compare membership only. A name missing from the reopened snapshot reads as an empty
        // list, which equals an expected empty one.
        for (auto r = it->orderedRelationships.cbegin(); r != it->orderedRelationships.cend(); ++r)
            EXPECT_EQ(actual.orderedRelationships.value(r.key()), r.value())
                << where << "." << r.key().constData();
        for (auto r = it->unorderedRelationships.cbegin(); r != it->unorderedRelationships.cend(); ++r)
            EXPECT_EQ(actual.unorderedRelationships.value(r.key()), r.value())
                << where << "." << r.key().constData();
    }
}

} // namespace

class ProjectRoundTripTest : public PersistenceTest
{
};

TEST_F(ProjectRoundTripTest, EveryEntitySurvivesSaveAndOpenAndRewritesByteForByte)
{
    // Entities that share a to-one slot (the source-control providers) need a project each:
    // every round builds a project of the entities not stored yet.
    QSet<QString> remaining;
    {
        Project schema(projectFolder());
        for (Entity* entity : storableEntities(schema.model.get()))
            remaining.insert(entity->name());
    }
    for (int round = 0; round < 4 && !remaining.isEmpty(); ++round) {
        SCOPED_TRACE(round);
        // Declared before the projects of the round, so it is destroyed after them and the folder
        // outlives every project opened in it.
        QTemporaryDir folderHolder;
        const QString folder = folderHolder.path();
        QMap<QUuid, ObjectSnapshot> saved;
        {
            Project project(folder);
            // An empty set means no limit, so round 0 builds everything. Later rounds pass a set
            // that the loop condition has shown not to be empty.
            buildFullProject(project, round == 0 ? QSet<QString>() : remaining);
            ASSERT_TRUE(project.unit->save()) << mBoxes.texts.join(QStringLiteral("\n")).toStdString();
            // The snapshot is plain data and stays usable after the project is closed at the end
            // of this block.
            saved = snapshotProject(project);
            const int before = remaining.size();
            for (const ObjectSnapshot& snapshot : qAsConst(saved))
                remaining.remove(snapshot.entity);
            // Each round must store at least one new entity: going from 3 remaining to 2 passes,
            // staying at 3 ends the test.
            ASSERT_LT(remaining.size(), before) << "no progress";
        }
        EXPECT_TRUE(
            QDir(folder).entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden).isEmpty());

        // Taken before the project is reopened, so a byte changed by opening it shows up in the
        // comparisons below as well.
        const QMap<QString, QByteArray> firstFiles = snapshotFiles(folder);
        Project reopened(folder);
        ASSERT_NO_THROW(reopened.registry()->load());
        expectSameObjects(saved, reopened);

        // Saving without edits changes no byte.
        ASSERT_TRUE(reopened.unit->save());
        // The maps hold names and contents, so an added or missing file fails too.
        EXPECT_TRUE(snapshotFiles(folder) == firstFiles);

        // Writing every object file and per-user file again from the reopened objects gives
        // the same bytes.
        for (ManagedObjectFileMapper* mapper : reopened.registry()->fileMappers())
            mapper->markModifiedUntilSaved();
        ASSERT_TRUE(reopened.unit->save());
        const QMap<QString, QByteArray> secondFiles = snapshotFiles(folder);
        // Map keys come sorted, so equal sets of files give equal text and a failure prints both
        // lists.
        EXPECT_EQ(QStringList(secondFiles.keys()).join(QLatin1Char('\n')).toStdString(),
            QStringList(firstFiles.keys()).join(QLatin1Char('\n')).toStdString());
        for (auto it = firstFiles.cbegin(); it != firstFiles.cend(); ++it)
            EXPECT_TRUE(secondFiles.value(it.key()) == it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(remaining.isEmpty())
        << "never stored: " << QStringList(remaining.values()).join(QStringLiteral(", ")).toStdString();
}

TEST_F(ProjectRoundTripTest, SavingOneEditedObjectWritesOnlyItsFileAndThePerUserFiles)
{
    // Only the id is carried over, since the object pointers end with the first project.
    QUuid editedId;
    {
        Project project(projectFolder());
        buildMinimalProject(project);
        const QList<ManagedObject*> folders = addEventFolders(project, 50);
        editedId = folders.at(17)->id();
        ASSERT_TRUE(project.unit->save());
    }
    // Old enough timestamps so that any rewrite shows.
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());
    QMap<QString, QDateTime> times;
    for (const QString& relative : before.keys()) {
        const QString path = QDir(projectFolder()).filePath(relative);
        QFile file(path);
        // ReadWrite does not truncate, so the content stays; setFileTime needs the file open.
        file.open(QIODevice::ReadWrite);
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
        file.setFileTime(old, QFileDevice::FileModificationTime);
        // Read back rather than taken from `old`, because a file system may store times more
        // coarsely and the file would then look rewritten.
        times.insert(relative, QFileInfo(path).lastModified());
    }

    Project project(projectFolder());
    project.registry()->load();
    ManagedObject* edited = project.find(editedId);
    ASSERT_NE(edited, nullptr);
    {
        UndoMacroScope scope(QStringLiteral("Rename"));
        edited->setPropertyValue("name", QStringLiteral("Renamed"));
    }
    EXPECT_EQ(project.unit->uncommittedFiles().size(), 1);
    ASSERT_TRUE(project.unit->save());

    // Relative like the keys of `before`, because it is compared with them as text; the id keeps
    // the braces that QUuid::toString writes.
    const QString editedFile = QStringLiteral("Metadata/EventFolder/%1.xml").arg(editedId.toString());
    QStringList rewritten;
    for (const QString& relative : before.keys()) {
        if (QFileInfo(QDir(projectFolder()).filePath(relative)).lastModified() != times.value(relative))
            rewritten.append(relative);
    }
    for (const QString& relative : qAsConst(rewritten)) {
        const bool allowed = relative == editedFile || relative.startsWith(QLatin1String(".user/"));
        EXPECT_TRUE(allowed) << "rewritten: " << relative.toStdString();
    }
    // The loop above also passes when nothing was rewritten, so this shows that the edit reached
    // the disk.
    EXPECT_TRUE(rewritten.contains(editedFile));
    EXPECT_TRUE(readAll(QDir(projectFolder()).filePath(editedFile)).contains("Renamed"));
}
