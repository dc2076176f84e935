// A form-A project made with the object writer, migrated through two steps to form C: what
// every kind of mapping makes of it, where files go, and what a failed step leaves behind.
#include "MigrationTestSupport.h"

#include "Exception.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationModel.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

using namespace migration_test;

namespace {

// The form the fixture files are written in and the form both steps lead to. A task's source moves
// from kA to "Test.B" to kC, so these names also tell how far a migration got.
const QString kA = QStringLiteral("Test.A");
const QString kC = QStringLiteral("Test.C");

// The objects of the fixture project, by role.
struct Ids
{
    QUuid project, library, shelf, book1, book2, magazine, sticker, scrap, author, note, tag, strip, vca1, vca2,
        misc;
    // Passed to normalizedStaging as the ids already known before a migration. An id left out here
    // would be taken for one the migration drew and be replaced by a token, so a new fixture
    // object needs its id in this set too.
    QSet<QUuid> all() const
    {
        return { project, library, shelf, book1, book2, magazine, sticker, scrap, author, note, tag, strip, vca1,
            vca2, misc };
    }
};

// QUuid writes the id in lower case with braces around it, so the file names in these tests look
// like "{...}.xml".
QString idText(const QUuid& id)
{
    return id.toString();
}

// Each root is linked up before it is written, because write() puts the object's state of that
// moment on disk and a later link would not reach the file. The raw pointers stay valid because
// the project keeps the objects; only the ids leave this function.
Ids buildProject(FormAProject& project)
{
    Ids ids;
    ManagedObject* root = project.create(QStringLiteral("Project"));
    FormAProject::set(root, "name", QStringLiteral("Shop"));
    project.write(root);
    ids.project = root->id();

    // Created ahead of the library because the second book links to it, but written as a root of
    // its own. That makes the book's link a reference from one file into another.
    ManagedObject* author = project.create(QStringLiteral("Author"));
    FormAProject::set(author, "name", QStringLiteral("Ann"));
    ids.author = author->id();

    ManagedObject* library = project.create(QStringLiteral("Library"));
    FormAProject::set(library, "title", QStringLiteral("Main"));
    // 0.25 is exact in binary floating point, so the value set here as a float still equals the
    // double 0.25 the mapping test expects after conversion.
    FormAProject::set(library, "volume", 0.25f);
    ManagedObject* shelf = project.create(QStringLiteral("Shelf"));
    FormAProject::set(shelf, "label", QStringLiteral("North"));
    FormAProject::link(library, "shelf", shelf);
    // This book gets no "pages" on purpose, while the next one gets 50. The mapping test tells a
    // value filled in from the source default (100) from a value carried over (50) by this
    // difference.
    ManagedObject* book1 = project.create(QStringLiteral("Book"));
    FormAProject::set(book1, "name", QStringLiteral("One"));
    ManagedObject* book2 = project.create(QStringLiteral("Book"));
    FormAProject::set(book2, "name", QStringLiteral("Two"));
    FormAProject::set(book2, "pages", 50);
    FormAProject::link(book2, "author", author);
    ManagedObject* magazine = project.create(QStringLiteral("Magazine"));
    FormAProject::set(magazine, "name", QStringLiteral("Mag"));
    ManagedObject* sticker = project.create(QStringLiteral("Sticker"));
    FormAProject::set(sticker, "colour", QStringLiteral("red"));
    // Present only to be dropped: the mapping test expects no "Scrap" in the migrated collection.
    ManagedObject* scrap = project.create(QStringLiteral("Scrap"));
    FormAProject::set(scrap, "note", QStringLiteral("gone"));
    FormAProject::link(library, "books", book1);
    FormAProject::link(library, "books", book2);
    FormAProject::link(library, "magazines", magazine);
    FormAProject::link(library, "stickers", sticker);
    FormAProject::link(library, "scraps", scrap);
    project.write(library);
    project.write(author);
    ids.library = library->id();
    ids.shelf = shelf->id();
    ids.book1 = book1->id();
    ids.book2 = book2->id();
    ids.magazine = magazine->id();
    ids.sticker = sticker->id();
    ids.scrap = scrap->id();

    // The root of this file is dropped by the migration while its embedded tag survives, which is
    // the case that leaves a stub file behind.
    ManagedObject* note = project.create(QStringLiteral("Note"));
    FormAProject::set(note, "text", QStringLiteral("n"));
    ManagedObject* tag = project.create(QStringLiteral("Tag"));
    FormAProject::set(tag, "word", QStringLiteral("word"));
    FormAProject::link(note, "tags", tag);
    project.write(note);
    ids.note = note->id();
    ids.tag = tag->id();

    // The strip lists the first VCA itself; both VCA files list the strip.
    ManagedObject* strip = project.create(QStringLiteral("Strip"));
    FormAProject::set(strip, "name", QStringLiteral("strip"));
    ManagedObject* vca1 = project.create(QStringLiteral("Vca"));
    ManagedObject* vca2 = project.create(QStringLiteral("Vca"));
    FormAProject::link(strip, "masters", vca1);
    project.write(strip);
    // Linked after the strip is on disk, so the strip's file cannot name the second VCA. The
    // migration has to find that link in the VCA's own file.
    FormAProject::link(vca2, "slaves", strip);
    project.write(vca1);
    project.write(vca2);
    ids.strip = strip->id();
    ids.vca1 = vca1->id();
    ids.vca2 = vca2->id();

    ManagedObject* misc = project.create(QStringLiteral("Misc"));
    FormAProject::set(misc, "text", QStringLiteral("keep"));
    project.write(misc);
    ids.misc = misc->id();
    return ids;
}

// Returns the first match, or null when there is none. The pointer goes into the caller's list, so
// that list must be a named variable that outlives it; a temporary passed here would leave it
// dangling.
const ReadObject* findObject(const QList<ReadObject>& objects, const QString& entity)
{
    for (const ReadObject& object : objects) {
        if (object.entity == entity)
            return &object;
    }
    return nullptr;
}

QList<QString> entitiesOf(const QList<ReadObject>& objects)
{
    QList<QString> result;
    for (const ReadObject& object : objects)
        result.append(object.entity);
    return result;
}

// GoogleTest makes a new fixture object for each test, so each one gets its own temporary folder
// and freshly drawn ids. The manager behind fixtureManager() is shared by them all.
class MigrationStepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixtureManager();
        ids = buildProject(project);
        // Taken once the project is complete, keyed by relative path and without the staging
        // folder. Tests compare against it to show the project was not written to, and the failure
        // test restores the files from it.
        before = project.projectFiles();
    }

    QString staged(const QString& relative) const { return project.staging() + QLatin1Char('/') + relative; }

    FormAProject project;
    Ids ids;
    QMap<QString, QByteArray> before;
};

} // namespace

TEST_F(MigrationStepTest, AFormAProjectMigratesToTheCurrentFormAndOpens)
{
    auto task = project.task();
    fixtureManager().migrate(*task);

    // The task's source is moved on by each finished step, so after two steps it names form C.
    EXPECT_EQ(task->source, kC);
    EXPECT_EQ(project.projectFiles(), before) << "the project folder itself is never written";
    EXPECT_TRUE(fixtureManager().migrationPath(task->source, QString()).isEmpty());

    // The library's file changes folder with the renamed entity but keeps its name, because the id
    // is kept.
    const QString collection = staged("Collection/" + idText(ids.library) + ".xml");
    const QString misc = project.path("Misc/" + idText(ids.misc) + ".xml");
    ASSERT_TRUE(task->files.contains(collection)) << task->files.join("\n").toStdString();
    ASSERT_TRUE(task->files.contains(misc));
    // The list mixes staged paths with project paths of files that were passed on. All must open
    // with form C, but only the staged ones are checked for a form C header, since a passed-on
    // file keeps the header it was written with.
    for (const QString& path : qAsConst(task->files)) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(readObjects(path, kC).isEmpty()) << "every file opens with the current form";
        if (path.startsWith(project.staging())) {
            EXPECT_EQ(readObjectFileHeader(path), kC);
        }
    }
    // Migrated files are read back in form C and hold the migrated objects.
    const QList<ReadObject> read = readObjects(staged("Project.kavro"), kC);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().values.value("name"), QStringLiteral("Shop"));
    EXPECT_EQ(read.first().id, ids.project);
    // The move is looked up by the original project path and gives the place after both steps, not
    // the place after the first one.
    EXPECT_EQ(task->metadataFileMoves.to(project.path("Library/" + idText(ids.library) + ".xml")), collection);
}

TEST_F(MigrationStepTest, EveryKindOfMappingGivesItsResult)
{
    auto task = project.task();
    fixtureManager().migrate(*task);

    const QList<ReadObject> collection = readObjects(staged("Collection/" + idText(ids.library) + ".xml"), kC);
    const ReadObject* renamed = findObject(collection, "Collection");
    ASSERT_NE(renamed, nullptr) << "renamed entity";
    const ReadObject* mix = findObject(collection, "Mix");
    ASSERT_NE(mix, nullptr) << "generated embedded object";
    // Not asserted here: the table below checks this pointer before each use, so a missing sticker
    // shows up as failed cases and the other cases still run.
    const ReadObject* sticker = findObject(collection, "Sticker");

    struct Case
    {
        const char* what;
        QVariant actual;
        QVariant expected;
    };
    // The library sets no "rating", so the 3 can come only from the source default. The volume was
    // set on the library and is expected on the generated "Mix" object instead. value(0) on an
    // empty link list gives a null id, so a missing link fails the comparison and does not crash.
    const Case cases[] = {
        { "renamed entity keeps its id", renamed->id, ids.library },
        { "direct property mapping, then a second step's mapping", renamed->values.value("label"),
            QStringLiteral("Main") },
        { "dotted source property", renamed->values.value("shelfLabel"), QStringLiteral("North") },
        { "unset value written with the source default", renamed->values.value("rating"), 3 },
        { "pass-3 path property, converted", mix->values.value("volume"), 0.25 },
        { "the generated object is linked", renamed->links.value("mix").value(0), mix->id },
        { "unaffected object carried", sticker ? sticker->values.value("colour") : QVariant(),
            QStringLiteral("red") },
        { "carried object keeps its id", sticker ? sticker->id : QUuid(), ids.sticker },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // Two relationship mappings fill one "to", the first mapping's destinations first.
    EXPECT_EQ(renamed->links.value("items"), (QList<QUuid> { ids.book1, ids.book2, ids.magazine }));
    EXPECT_EQ(renamed->links.value("stickers"), QList<QUuid> { ids.sticker });
    // The shelf must be gone as an object although its label lives on: "North" was copied into the
    // collection's "shelfLabel" through the dotted source property.
    const QList<QString> entities = entitiesOf(collection);
    EXPECT_FALSE(entities.contains("Scrap")) << "an entity the destination lacks is dropped";
    EXPECT_FALSE(entities.contains("Shelf"));
    for (const ReadObject& object : collection) {
        if (object.id == ids.book1) {
            // readObjects() leaves out unset properties, so this also shows that the default was
            // written into the file. Without that the lookup would give an invalid value, not 100.
            EXPECT_EQ(object.values.value("pages"), 100) << "the old default, not the new one";
        }
        if (object.id == ids.book2) {
            EXPECT_EQ(object.values.value("pages"), 50);
            EXPECT_EQ(object.links.value("author"), QList<QUuid> { ids.author })
                << "a reference into another file keeps its id";
        }
    }
}

TEST_F(MigrationStepTest, NewIdsStubsUnselectedFilesAndEncodingTransfers)
{
    auto task = project.task();
    fixtureManager().migrate(*task);

    // retainId false: a new id, so a new path; the old file's move entry is gone.
    const QString oldAuthor = project.path("Author/" + idText(ids.author) + ".xml");
    // The new id is drawn during the migration, so the path cannot be built in advance. The file
    // is found by its folder in the task's list, where the project's one author leaves one entry.
    QString newAuthor;
    for (const QString& path : qAsConst(task->files)) {
        if (path.startsWith(staged("Author/")))
            newAuthor = path;
    }
    ASSERT_FALSE(newAuthor.isEmpty());
    EXPECT_FALSE(newAuthor.contains(idText(ids.author)));
    const QList<ReadObject> author = readObjects(newAuthor, kC);
    ASSERT_EQ(author.size(), 1);
    EXPECT_NE(author.first().id, ids.author);
    EXPECT_EQ(author.first().values.value("name"), QStringLiteral("Ann"));
    EXPECT_FALSE(task->metadataFileMoves.forward().contains(oldAuthor));
    EXPECT_FALSE(task->files.contains(oldAuthor));

    // A dropped root whose embedded object survives leaves a stub with a new id.
    const QString stub = staged("Note/" + idText(ids.note) + ".xml");
    ASSERT_TRUE(task->files.contains(stub));
    const QList<ReadObject> stubObjects = readObjects(stub, kC);
    ASSERT_EQ(stubObjects.size(), 1);
    EXPECT_EQ(stubObjects.first().entity, QStringLiteral("ObsoleteObject"));
    // The stub's file name still carries the note's old id while the object inside has a new one.
    // The move entry checked next therefore leads to a path built from the old id.
    EXPECT_NE(stubObjects.first().id, ids.note);
    EXPECT_EQ(task->metadataFileMoves.to(project.path("Note/" + idText(ids.note) + ".xml")), stub);

    // A file no filter selects passes with its path and bytes.
    const QString misc = "Misc/" + idText(ids.misc) + ".xml";
    EXPECT_TRUE(task->files.contains(project.path(misc)));
    EXPECT_FALSE(QFileInfo::exists(staged(misc)));
    EXPECT_EQ(readAll(project.path(misc)), before.value(misc));

    // The strip gets the VCA that only the other VCA's file listed, and the one both list once.
    const QList<ReadObject> strip = readObjects(staged("Strip/" + idText(ids.strip) + ".xml"), kC);
    ASSERT_EQ(strip.size(), 1);
    // Order does not matter here, so the ids are compared as a set. The size is checked separately
    // because a set would hide the first VCA being added twice, once from the strip's own list and
    // once from the VCA's file.
    QList<QUuid> masters = strip.first().links.value("masters");
    EXPECT_EQ(masters.size(), 2);
    EXPECT_EQ(QSet<QUuid>(masters.begin(), masters.end()), (QSet<QUuid> { ids.vca1, ids.vca2 }));
    // The VCA files only supply links to the strip; this one is itself passed on at its project
    // path.
    EXPECT_TRUE(task->files.contains(project.path("Vca/" + idText(ids.vca1) + ".xml")));
}

TEST_F(MigrationStepTest, ProgressAddsUpToAHundredPerStep)
{
    auto task = project.task();
    QMap<QString, int> perStep;
    QList<int> totals;
    // The target is read while the signal is being delivered, so each delta is booked on the step
    // running at that moment. The connection has to be made before migrate() or the first reports
    // would be missed. With two steps of 100 each, every report must carry the total 200.
    QObject::connect(task.get(), &MigrationTask::progressMade, [&](int delta, int total) {
        perStep[task->target] += delta;
        totals.append(total);
        EXPECT_GE(delta, 0);
    });
    fixtureManager().migrate(*task);
    EXPECT_EQ(perStep, (QMap<QString, int> { { "Test.B", 100 }, { "Test.C", 100 } }));
    for (int total : qAsConst(totals))
        EXPECT_EQ(total, 200);
}

namespace {


} // namespace

TEST_F(MigrationStepTest, MigratingTwiceGivesTheSameBytesWhateverTheHashSeed)
{
    // Each run in a process of its own: the seed reaches every hash, the models' loaded at its start too.
    const QString first = migrateProjectFolderInChild(project.folder(), QStringLiteral("Test.A"), 1);
    ASSERT_TRUE(first.isEmpty()) << first.toStdString();
    const QMap<QString, QByteArray> once = normalizedStaging(project.staging(), ids.all());
    // The staging folder has to be emptied after the first result is read and before the second
    // run starts, since a staged copy left from the first run can make a step fail. The project
    // folder needs no reset because a migration does not write to it.
    ASSERT_TRUE(QDir(project.staging()).removeRecursively());

    const QString second = migrateProjectFolderInChild(project.folder(), QStringLiteral("Test.A"), 7);
    ASSERT_TRUE(second.isEmpty()) << second.toStdString();
    const QMap<QString, QByteArray> twice = normalizedStaging(project.staging(), ids.all());
    // Two empty maps would compare equal, so this makes sure the first run staged something.
    ASSERT_FALSE(once.isEmpty());
    EXPECT_EQ(once.keys(), twice.keys());
    EXPECT_EQ(once, twice);
}

TEST_F(MigrationStepTest, AReadOnlyStagedFileIsMadeWritableAndRewritten)
{
    const QString target = staged("Collection/" + idText(ids.library) + ".xml");
    writeAll(target, "old bytes");
    // Takes the owner's write permission away, so the step can succeed only by restoring it or
    // replacing the file. This path belongs to a file the step writes anew; an existing copy at
    // the path of a file the step copies is an error, as the failure test shows.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    auto task = project.task();
    fixtureManager().migrate(*task);
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);
    const QList<ReadObject> objects = readObjects(target, kC);
    const ReadObject* collection = findObject(objects, "Collection");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->values.value("label"), QStringLiteral("Main"));
}

TEST_F(MigrationStepTest, AFailedStepLeavesTheProjectFolderAlone)
{
    const QString library = project.path("Library/" + idText(ids.library) + ".xml");
    const QString note = project.path("Note/" + idText(ids.note) + ".xml");
    // This path is not part of the fixture, so restoring the files from `before` does not remove
    // it; the loop below deletes it itself.
    const QString bad = project.path("Bad/" + idText(QUuid::createUuid()) + ".xml");
    // One way to make a migration fail: arrange damages the project or the staging folder, message
    // is the exact text of the exception, and sourceAfter is the form the task must still name.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        QString message;
        // A failing step leaves the source where it was. When the first step fails that is
        // "Test.A"; in the last case the first step finishes and the second refuses the file, so
        // it is "Test.B".
        QString sourceAfter;
    };
    const Case cases[] = {
        { "not an object file", [&] { writeAll(library, "not xml at all"); },
            QStringLiteral("Invalid Sarnel file %1").arg(library), kA },
        { "global and project objects mixed",
            [&] {
                // A second project serves only as a maker of objects. The file is written by hand
                // into the first project, because FormAProject::write() takes a single root and
                // this case needs two roots in one file.
                FormAProject other;
                // The note takes the id of the original, so the file's name and its object still
                // agree and only the mixture is wrong.
                ManagedObject* n = other.create("Note", ids.note);
                ManagedObject* prefs = other.create("Prefs");
                QFile file(note);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                const ProjectFileFilter filter;
                ManagedObjectXmlWriter writer;
                writer.writeHeader(&file, kA, &filter);
                writer.writeObjects({ n, prefs });
                writer.finish();
            },
            QStringLiteral("Potential corrupted Sarnel file %1. The file contains a mixture of global and project objects")
                .arg(note),
            kA },
        { "a staged copy exists already",
            [&] { writeAll(staged("Note/" + idText(ids.note) + ".xml"), "staged earlier"); },
            QStringLiteral("Failed to copy %1 for patching").arg(note), kA },
        { "the patch file cannot be opened",
            [&] { QDir().mkpath(staged("Collection/" + idText(ids.library) + ".xml")); },
            // A folder in the patch file's place is not replaced.
            QStringLiteral("Failed to write \"%1\": Is a directory").arg(staged("Collection/" + idText(ids.library) + ".xml")),
            kA },
        // Older files are decoded with reconstructed schemas: a name the schema lacks refuses the
        // file rather than dropping what it holds.
        { "a property the schema lacks",
            [&] {
                // The damage is a text edit of the written XML. If the writer's output changed and
                // the searched text were no longer found, replace() would alter nothing, the step
                // would succeed and the loop would report that it did not fail.
                QByteArray bytes = readAll(library);
                bytes.replace("<property name=\"title\">", "<property name=\"subtitle\"><value>x</value></property><property name=\"title\">");
                writeAll(library, bytes);
            },
            QStringLiteral("Invalid Sarnel file %1").arg(library), kA },
        { "a class the schema lacks",
            [&] {
                QByteArray bytes = readAll(library);
                bytes.replace("class=\"Shelf\"", "class=\"Bookcase\"");
                writeAll(library, bytes);
            },
            QStringLiteral("Invalid Sarnel file %1").arg(library), kA },
        { "a relationship the schema lacks",
            [&] {
                QByteArray bytes = readAll(library);
                bytes.replace("<relationship name=\"shelf\">", "<relationship name=\"ladder\">");
                writeAll(library, bytes);
            },
            QStringLiteral("Invalid Sarnel file %1").arg(library), kA },
        { "the second step fails", [&] { writeAll(bad, "<objects/>"); },
            QStringLiteral("Invalid Sarnel file %1").arg(bad), QStringLiteral("Test.B") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same state: no staging folder, the original bytes in every
        // fixture file and no extra file. Leaving out any of these would let one case's damage
        // decide the outcome of the next.
        QDir(project.staging()).removeRecursively();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            writeAll(project.path(it.key()), it.value());
        QFile::remove(bad);
        c.arrange();
        // Compared with the state after the damage, not with `before`, because arrange() may have
        // changed the project folder itself. The task is also made only now, so that its file list
        // includes a file the case added.
        const QMap<QString, QByteArray> arranged = project.projectFiles();
        auto task = project.task();
        try {
            fixtureManager().migrate(*task);
            // Reached only when migrate() returns normally. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "the step did not fail";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(project.projectFiles(), arranged);
        EXPECT_EQ(task->source, c.sourceAfter);
    }
}

TEST_F(MigrationStepTest, AFileWhoseObjectsAllDropIsPassedOnUnchanged)
{
    QBuffer buffer;
    // A step of its own with a single mapping that names no destination, so the note is dropped
    // and nothing takes over its embedded tag. In the fixture steps the tag survives, which is why
    // the same file leaves a stub there.
    buffer.setData(R"(<model source="Test.A" destination="Test.B">
        <mapping source="Note" fileFilter="Note/"><policy name="LightWeightMigrationPolicy"/></mapping>
    </model>)");
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<MigrationModel> step(MigrationModel::read(&buffer));
    ASSERT_TRUE(step);
    const QString note = project.path("Note/" + idText(ids.note) + ".xml");
    auto task = project.task();
    task->files = QStringList { note };
    // The step is run directly and not through the manager, so the test names the target and
    // narrows the file list itself.
    task->target = QStringLiteral("Test.B");
    step->migrate(*task);
    EXPECT_EQ(task->files, QStringList { note });
    // A file passed on unchanged still has a move entry, one that leads to itself.
    EXPECT_EQ(task->metadataFileMoves.to(note), note);
    EXPECT_EQ(readAll(note), before.value("Note/" + idText(ids.note) + ".xml"));
    // Not even the folder may appear when the step has nothing to write.
    EXPECT_FALSE(QFileInfo::exists(project.staging()));
}
