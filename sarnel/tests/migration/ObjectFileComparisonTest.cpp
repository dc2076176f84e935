// Comparing two versions of an object file object by object, and two versions of one object.
#include "MigrationTestSupport.h"
#include "ObjectFileText.h"

#include "ManagedObjectChange.h"
#include "ObjectFileComparison.h"
#include "PropertyDescription.h"

#include <QTemporaryDir>

#include <vector>

using namespace migration_test;
using namespace object_text;

namespace {

// Gives each test a temporary folder for the files it compares and a model copy to decode them
// with.
class ObjectFileComparisonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixtureManager();
        // A fresh copy for each test, owned by the fixture. The objects made in a test come from
        // the entities of this copy.
        model.reset(fixtureManager().createCurrentModelCopy());
    }
    // Returns the full path, ready to be passed to the comparison. Some loops below write the same
    // name again and count on the new bytes replacing the old ones.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = mFolder.filePath(QLatin1String(name));
        writeAll(path, bytes);
        return path;
    }

    QTemporaryDir mFolder;
    std::unique_ptr<Model> model;
};

// Reduces a comparison to the kind of change per object. As the expectations below show, 0 is
// removed, 1 added, 2 changed and 3 unchanged. The map is sorted by id, so values() does not
// follow the file order.
QMap<QUuid, int> kinds(const ObjectFileComparison& comparison)
{
    QMap<QUuid, int> result;
    for (auto it = comparison.changes.cbegin(); it != comparison.changes.cend(); ++it)
        result.insert(it.key(), it->kind);
    return result;
}

// The version most cases start from: collection c holding books x and y. Letters stand for ids, so
// the same letter in two files means the same object.
const QByteArray kVersion = file(object("Collection", 'c', property("label", "l") + relationship("items", "xy"))
    + object("Book", 'x', property("name", "x")) + object("Book", 'y', property("name", "y")));

} // namespace

TEST_F(ObjectFileComparisonTest, VersionsOfAFile)
{
    const QString same = write("same.xml", kVersion);
    const QString old = write("old.xml", kVersion);
    const ObjectFileComparison identical = compareObjectFiles(old, same, model.get());
    EXPECT_TRUE(identical.added.isEmpty());
    EXPECT_TRUE(identical.removed.isEmpty());
    // Unchanged objects are listed too, with kind 3, so an empty change map does not mean "no
    // difference".
    EXPECT_EQ(kinds(identical), (QMap<QUuid, int> { { id('c'), 3 }, { id('x'), 3 }, { id('y'), 3 } }));
    EXPECT_TRUE(identical.oldExists && identical.newExists);
    EXPECT_EQ(identical.oldObjects.size(), 3);

    // Moved within the file without another change: unchanged.
    const QString moved = write("moved.xml",
        file(object("Book", 'y', property("name", "y")) + object("Collection", 'c', property("label", "l") + relationship("items", "xy"))
            + object("Book", 'x', property("name", "x"))));
    // Book y was last in the old file and is first in the new one. Position in the file is no part
    // of the comparison.
    EXPECT_EQ(kinds(compareObjectFiles(old, moved, model.get())).value(id('y')), 3);

    // An empty path stands for a version that does not exist, so every object of the other file
    // counts as added.
    const ObjectFileComparison added = compareObjectFiles(QString(), same, model.get());
    EXPECT_EQ(added.added, (QSet<QUuid> { id('c'), id('x'), id('y') }));
    EXPECT_EQ(kinds(added).values(), (QList<int> { 1, 1, 1 }));
    ASSERT_NE(added.newRoot.data(), nullptr);
    // The root is the collection, the first object in the file.
    EXPECT_EQ(added.newRoot->id(), id('c'));
    EXPECT_FALSE(added.oldExists);

    // No file of this name was written. A missing new version makes every old object removed, the
    // mirror image of the case above.
    const ObjectFileComparison deleted = compareObjectFiles(old, mFolder.filePath("gone.xml"), model.get());
    EXPECT_EQ(deleted.removed, (QSet<QUuid> { id('c'), id('x'), id('y') }));
    EXPECT_EQ(kinds(deleted).values(), (QList<int> { 0, 0, 0 }));
    ASSERT_NE(deleted.oldRoot.data(), nullptr);
    // With the new version missing, the map of old objects stays empty although the old file was
    // read; the old root is still set. Code that handles a deleted file can use the root but not
    // this map.
    EXPECT_TRUE(deleted.oldObjects.isEmpty());
    EXPECT_EQ(deleted.newRoot.data(), nullptr);

    // Three edits at once against the base version: label l becomes m, book y is dropped, and book
    // z is new and takes y's place in items.
    const QString edited = write("edited.xml",
        file(object("Collection", 'c', property("label", "m") + relationship("items", "xz")) + object("Book", 'x', property("name", "x"))
            + object("Book", 'z')));
    const ObjectFileComparison changed = compareObjectFiles(old, edited, model.get());
    EXPECT_EQ(changed.added, QSet<QUuid> { id('z') });
    EXPECT_EQ(changed.removed, QSet<QUuid> { id('y') });
    const ManagedObjectChange collection = changed.changes.value(id('c'));
    EXPECT_EQ(collection.kind, 2);
    // The pair holds the old value first and the new one second.
    EXPECT_EQ(collection.propertyChanges.value("label"), qMakePair(QVariant("l"), QVariant("m")));
    EXPECT_EQ(removedDestinationIds(collection), QSet<QUuid> { id('y') });
    EXPECT_EQ(addedDestinationIds(collection), QSet<QUuid> { id('z') });

    // An empty file and one cut off within a tag. Unlike a missing file, an unreadable one gives
    // no result at all: the intact new file is not reported as added, and even its exists flag is
    // false.
    for (const QByteArray& broken : { QByteArray(), QByteArray("<objects><object") }) {
        const ObjectFileComparison empty = compareObjectFiles(write("broken.xml", broken), same, model.get());
        EXPECT_TRUE(empty.changes.isEmpty() && empty.added.isEmpty() && empty.newObjects.isEmpty());
        EXPECT_FALSE(empty.oldExists || empty.newExists);
    }
}

TEST_F(ObjectFileComparisonTest, VersionsOfAnObject)
{
    Entity* book = model->entity("Book");
    Entity* collection = model->entity("Collection");
    // Two calls with one letter give separate instances with the same id, as two decoded versions
    // of one object would be.
    auto make = [](Entity* entity, char letter) { return ManagedObjectPtr(entity->createGenericInstance(id(letter))); };
    ManagedObjectPtr before = make(collection, 'c');
    ManagedObjectPtr after = make(collection, 'c');
    ManagedObjectPtr x = make(book, 'x');
    ManagedObjectPtr y = make(book, 'y');
    ManagedObjectPtr xAgain = make(book, 'x');
    ManagedObjectPtr yAgain = make(book, 'y');

    ManagedObjectChange none;
    // With no object on either side there is nothing to report, and the kind is 3, as for equal
    // objects.
    EXPECT_EQ(compareManagedObjects(none, nullptr, nullptr), 3);

    // The default set explicitly equals the default held implicitly; the same ids in another
    // order and as other instances are no change.
    after->property("rating")->applyValue(after->property("rating")->description()->defaultValue);
    before->relationship("items")->addDestinationWithoutUndo(x);
    before->relationship("items")->addDestinationWithoutUndo(y);
    // Before holds x, y and after holds y, x, as different instances. Only the set of ids counts
    // here, so no destination is reported.
    after->relationship("items")->addDestinationWithoutUndo(yAgain);
    after->relationship("items")->addDestinationWithoutUndo(xAgain);
    ManagedObjectChange same;
    EXPECT_EQ(compareManagedObjects(same, before, after), 3);
    EXPECT_TRUE(same.propertyChanges.isEmpty() && same.addedDestinations.isEmpty() && same.removedDestinations.isEmpty());

    ManagedObjectChange removed;
    EXPECT_EQ(compareManagedObjects(removed, before, nullptr), 0);
    // For a removed object each property of the entity is recorded, not just the stored ones.
    // Rating was not set on this object, yet its default of 5 appears as the old value, with an
    // invalid variant as the new one.
    EXPECT_EQ(removed.propertyChanges.size(), collection->properties().size()) << "defaults are recorded too";
    EXPECT_EQ(removed.propertyChanges.value("rating").first, QVariant(5));
    EXPECT_FALSE(removed.propertyChanges.value("rating").second.isValid());
    EXPECT_EQ(removedDestinationIds(removed), (QSet<QUuid> { id('x'), id('y') }));
    EXPECT_EQ(removed.entity, collection);

    ManagedObjectChange addedObject;
    EXPECT_EQ(compareManagedObjects(addedObject, nullptr, after), 1);
    EXPECT_EQ(addedDestinationIds(addedObject), (QSet<QUuid> { id('x'), id('y') }));

    // Unlinks the objects before the local pointers go. Locals are destroyed in reverse order, so
    // the books would go first while the collections still listed them.
    for (const ManagedObjectPtr& object : { before, after, x, y, xAgain, yAgain }) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
}

// Each file of a comparison is decoded alone: its references to objects of other files are no
// missing objects, and the comparison logs none of them while it still names them as destinations.
TEST_F(ObjectFileComparisonTest, ReferencesOutOfTheFileAreComparedWithoutAWarning)
{
    // The message handler is a plain function pointer, so the lambda below cannot capture the
    // list. A static pointer is usable without a capture.
    static QStringList* sWarnings = nullptr;
    QStringList warnings;
    sWarnings = &warnings;
    // The handler applies to the whole process and passes nothing on to the previous one. Debug
    // and info messages are dropped, the rest is recorded.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            sWarnings->append(text);
    });
    struct Case
    {
        const char* name;
        QByteArray older;
        QByteArray newer;
        QSet<QUuid> added;
        QSet<QUuid> removed;
    };
    const QString inner = object("Book", 'x', property("name", "x"));
    // The letters q, r and s occur only as destinations; no object with such an id is in either
    // file. In the third case qr becomes rs: r is on both sides and is no change, q is removed and
    // s is added.
    const std::vector<Case> cases = {
        { "the newer file refers out", kVersion, file(object("Collection", 'c', property("label", "l") + relationship("items", "xyq")) + inner
                                                     + object("Book", 'y', property("name", "y"))),
            { id('q') }, {} },
        { "the older file refers out", file(object("Collection", 'c', relationship("items", "xq")) + inner),
            file(object("Collection", 'c', relationship("items", "x")) + inner), {}, { id('q') } },
        { "both refer out, to other objects", file(object("Collection", 'c', relationship("items", "qr")) + inner),
            file(object("Collection", 'c', relationship("items", "rs")) + inner), { id('s') }, { id('q') } },
        { "only references out", file(object("Collection", 'c', relationship("items", "q"))),
            file(object("Collection", 'c', relationship("items", "qrs"))), { id('r'), id('s') }, {} },
    };
    for (const Case& test : cases) {
        // Emptied for each case, so that a warning is reported with the case that caused it.
        warnings.clear();
        const ObjectFileComparison compared
            = compareObjectFiles(write("older.xml", test.older), write("newer.xml", test.newer), model.get());
        // Compared as joined text, so a failure prints the warnings themselves.
        EXPECT_EQ(warnings.join(QLatin1Char('\n')).toStdString(), "") << test.name;
        const ManagedObjectChange collection = compared.changes.value(id('c'));
        EXPECT_EQ(addedDestinationIds(collection), test.added) << test.name;
        EXPECT_EQ(removedDestinationIds(collection), test.removed) << test.name;
    }
    // The old handler has to be back before the pointer is cleared and the list goes out of scope,
    // as ours writes through both. The loop uses EXPECT only, because a failing ASSERT would
    // return without getting here.
    qInstallMessageHandler(previous);
    sWarnings = nullptr;
}
