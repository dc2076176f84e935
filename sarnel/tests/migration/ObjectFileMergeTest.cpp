// Three-way merge of object files: which version of each object, property and destination
// the merged file holds, and the cases that leave the workspace file untouched.
#include "MigrationTestSupport.h"
#include "ObjectFileText.h"

#include "ObjectDocument.h"
#include "ObjectFileMerge.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace migration_test;
using namespace object_text;

namespace {

// The merged file as read back: objects in file order, values and destinations by letter.
struct Merged
{
    // Owns the parsed document the methods below read from, which makes Merged movable but not
    // copyable.
    std::unique_ptr<ObjectDocument> document;

    // Takes the elements in document order, so a test can check the placement of objects as well
    // as their presence.
    QList<QUuid> objectOrder() const
    {
        QList<QUuid> ids;
        const QDomNodeList objects = document->dom.elementsByTagName("object");
        for (int i = 0; i < objects.size(); ++i)
            ids.append(QUuid(objects.at(i).toElement().attribute("id")));
        return ids;
    }
    QDomElement objectOf(char letter) const { return objectElements(document->dom).value(id(letter)); }
    // Returns a list, not a single value, so that a lost property (empty list) and a doubled one
    // (two entries) both differ from the expected single text.
    QStringList propertyTexts(char letter, const char* name) const
    {
        QStringList texts;
        const QDomElement object = objectOf(letter);
        for (QDomElement child = object.firstChildElement("property"); !child.isNull();
             child = child.nextSiblingElement("property")) {
            if (child.attribute("name") == QLatin1String(name))
                texts.append(valueText(child));
        }
        return texts;
    }
    QList<QUuid> destinations(char letter, const char* name) const
    {
        return destinationIds(splitObjectChildren(objectOf(letter)).relationships.value(name));
    }
    // Properties and relationships together, in the order they have in the file. This shows both
    // the sorting by schema and whether an element was dropped.
    QStringList childNames(char letter) const
    {
        QStringList names;
        const QDomElement object = objectOf(letter);
        for (QDomElement child = object.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            names.append(child.attribute("name"));
        return names;
    }
};

// One id per character, in the order given; an empty string gives an empty list.
QList<QUuid> ids(const char* letters)
{
    QList<QUuid> result;
    for (const char* c = letters; *c; ++c)
        result.append(id(*c));
    return result;
}

class ObjectFileMergeTest : public ::testing::Test
{
protected:
    // Gets the shared model manager ready before a test writes or merges files.
    void SetUp() override { fixtureManager(); }

    // Writes the three versions, merges, and reads the workspace file back.
    Merged merge(const QByteArray& base, const QByteArray& local, const QByteArray& remote, bool* result = nullptr)
    {
        // The local file is input and output at once: the merge result replaces it. It is
        // therefore written anew for each call.
        writeAll(path("local.xml"), local);
        writeAll(path("base.xml"), base);
        writeAll(path("remote.xml"), remote);
        // The merge expects local, base, remote, whereas this helper takes base, local, remote. As
        // all are of one type, the compiler would not notice a mix-up.
        const bool merged = mergeObjectFiles(path("local.xml"), path("base.xml"), path("remote.xml"), &fixtureManager());
        if (result)
            *result = merged;
        // The file is read back even if the merge failed, and then still holds the local version.
        // Pass a result pointer where the two must be told apart.
        return Merged { loadObjectDocument(path("local.xml")) };
    }

    QString path(const char* name) const { return mFolder.filePath(QLatin1String(name)); }

    QTemporaryDir mFolder;
};

// Each book is named after its letter, so a book written by this helper is identical in every
// version and counts as unedited.
QString books(const char* letters)
{
    QString text;
    for (const char* c = letters; *c; ++c)
        text += object("Book", *c, property("name", QString(QLatin1Char(*c))));
    return text;
}

} // namespace

TEST_F(ObjectFileMergeTest, PropertiesLocalWinsBothKeptResetAndEmptyRemote)
{
    // The three texts are the contents of the same collection in each version; an empty text means
    // the property is not stored.
    struct Case
    {
        const char* what;
        QString base, local, remote;
        const char* name;
        QStringList expected;
    };
    // A property missing locally but present in the base counts as a local change. With rating 4
    // in the base, none locally and 6 in the remote, the reset wins and no rating is left.
    const Case cases[] = {
        { "both changed one property: local wins", property("label", "b"), property("label", "l"),
            property("label", "r"), "label", { "l" } },
        { "remote change of an untouched property stays", property("shelfLabel", "b"), property("shelfLabel", "b"),
            property("shelfLabel", "r"), "shelfLabel", { "r" } },
        { "local value for a property the remote lacks is added", QString(), property("rating", "7"), QString(),
            "rating", { "7" } },
        { "reset to its default locally: removed from the remote", property("rating", "4"), QString(),
            property("rating", "6"), "rating", {} },
        { "an empty remote value is replaced, not doubled", property("label", "b"), property("label", "l"),
            "<property name=\"label\"><value/></property>", "label", { "l" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        const Merged merged = merge(file(object("Collection", 'c', c.base)), file(object("Collection", 'c', c.local)),
            file(object("Collection", 'c', c.remote)), &ok);
        ASSERT_TRUE(ok);
        // Comparing the whole list also catches the remote's empty value being kept next to the
        // local one.
        EXPECT_EQ(merged.propertyTexts('c', c.name), c.expected);
    }

    // Changes of different properties on each side are both kept, in schema order.
    const Merged both = merge(file(object("Collection", 'c', property("rating", "1"))),
        file(object("Collection", 'c', property("rating", "2"))),
        file(object("Collection", 'c', property("shelfLabel", "s") + property("rating", "1") + property("label", "r"))));
    // Only the local side changed the rating from 1 to 2; the remote still has the base value, so
    // its 1 is no competing edit.
    EXPECT_EQ(both.propertyTexts('c', "rating"), QStringList { "2" });
    EXPECT_EQ(both.propertyTexts('c', "shelfLabel"), QStringList { "s" });
    // The remote file has shelfLabel, rating, label in this order. The merged one is sorted again,
    // so the order of the remote file does not survive.
    EXPECT_EQ(both.childNames('c'), (QStringList { "label", "shelfLabel", "rating" }));
}

// Each case gives the destinations of one relationship as letters, for base, local and remote, and
// the list the merge should produce.
TEST_F(ObjectFileMergeTest, OrderedAndUnorderedDestinations)
{
    struct Case
    {
        const char* what;
        const char* relationship;
        const char *base, *local, *remote, *expected;
    };
    // For the unordered case, local yz against base xy means x removed and z added. Applied to the
    // remote's xyw this leaves yw and appends z, giving ywz. In the first ordered case both sides
    // append to x, and the local n comes before the remote m.
    const Case cases[] = {
        { "both added to an ordered list", "items", "x", "xn", "xm", "xnm" },
        { "local reordered and added", "items", "xy", "yxn", "xym", "nxym" },
        { "local unchanged keeps the remote order", "items", "xy", "xy", "yxm", "yxm" },
        { "remote unchanged takes the local list", "items", "xy", "yx", "xy", "yx" },
        { "unordered: removal and addition", "stickers", "xy", "yz", "xyw", "ywz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The destination objects have to be of the class the relationship holds: books for items,
        // stickers for the other one.
        const QString holder = QString::fromLatin1(c.relationship) == "items" ? "Book" : "Sticker";
        // Writes an object for each destination as well, so that no version refers to an object it
        // does not contain.
        auto version = [&](const char* letters) {
            QString text = object("Collection", 'c', relationship(c.relationship, letters));
            for (const char* l = letters; *l; ++l)
                text += object(holder.toLatin1().constData(), *l);
            return file(text);
        };
        const Merged merged = merge(version(c.base), version(c.local), version(c.remote));
        EXPECT_EQ(merged.destinations('c', c.relationship), ids(c.expected));
    }
}

// Checks a deletion against an edit in both directions; whichever side deletes, the object does
// not come back.
TEST_F(ObjectFileMergeTest, DeletionsWinOverEdits)
{
    // Deleted locally, edited remotely: gone with its cascade closure and every destination
    // naming one of them.
    const QString author = object("Author", 'a', relationship("books", "x"));
    const QByteArray base = file(object("Collection", 'c', relationship("items", "xy") + relationship("mix", "m"))
        + books("xy") + object("Mix", 'm') + author);
    const QByteArray remoteEdited = file(object("Collection", 'c', relationship("items", "xyw") + relationship("mix", "m"))
        + object("Book", 'x', property("name", "edited")) + books("yw") + object("Mix", 'm') + author);
    // The local file keeps just the author, whose books still name x. The remote has edited x and
    // added w to the collection. Only the author remains: even w, unknown to the local side, goes
    // with the collection that holds it.
    const Merged gone = merge(base, file(author), remoteEdited);
    EXPECT_EQ(gone.objectOrder(), ids("a"));
    EXPECT_TRUE(gone.destinations('a', "books").isEmpty());

    // Deleted remotely, edited locally: gone as well.
    const QByteArray localEdited = file(object("Collection", 'c', relationship("items", "xy")) + books("x")
        + object("Book", 'y', property("name", "edited")));
    const Merged remoteDeleted
        = merge(file(object("Collection", 'c', relationship("items", "xy")) + books("xy")), localEdited,
            file(object("Collection", 'c', relationship("items", "x")) + books("x")));
    // The remote dropped book y while the local side renamed it. The edit is lost, and the
    // collection's items shrink from xy to x along with it.
    EXPECT_EQ(remoteDeleted.objectOrder(), ids("cx"));
    EXPECT_EQ(remoteDeleted.destinations('c', "items"), ids("x"));
}

TEST_F(ObjectFileMergeTest, AdditionsAreKept)
{
    // Collection c with book x. Most cases add a book n to this, and its name tells which side's
    // element ended up in the merged file.
    const QByteArray base = file(object("Collection", 'c', relationship("items", "x")) + books("x"));
    struct Case
    {
        const char* what;
        QByteArray base, local, remote;
        // Empty if the case leaves the order of objects unchecked.
        QList<QUuid> order;
        QString nameOfN;
    };
    // In the third case neither u nor n is a destination of anything, so both go behind the
    // remote's objects in local order: c, x, then u, n. In the last one base and remote hold no
    // objects, and the local file supplies the order.
    const Case cases[] = {
        { "added on both sides: the remote element", base,
            file(object("Collection", 'c', relationship("items", "xn")) + books("x")
                + object("Book", 'n', property("name", "local"))),
            file(object("Collection", 'c', relationship("items", "xn")) + books("x")
                + object("Book", 'n', property("name", "remote"))),
            ids("cxn"), "remote" },
        { "added locally under the top object: placed breadth-first", base,
            file(object("Collection", 'c', relationship("items", "xn")) + books("x")
                + object("Book", 'n', property("name", "local"))),
            file(object("Author", 'a') + object("Collection", 'c', relationship("items", "x")) + books("x")), {},
            "local" },
        { "added locally, reached by nothing: kept at the end", base,
            file(object("Collection", 'c', relationship("items", "x")) + books("x") + object("Author", 'u')
                + object("Book", 'n', property("name", "local"))),
            file(object("Collection", 'c', relationship("items", "x")) + books("x")), ids("cxun"), "local" },
        { "remote without objects: every local addition in local order", file(QString()),
            file(object("Collection", 'c', relationship("items", "n")) + object("Book", 'n', property("name", "local"))),
            file(QString()), ids("cn"), "local" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        const Merged merged = merge(c.base, c.local, c.remote, &ok);
        ASSERT_TRUE(ok);
        // The name check below still runs for a case without an expected order.
        if (!c.order.isEmpty()) {
            EXPECT_EQ(merged.objectOrder(), c.order);
        }
        EXPECT_EQ(merged.propertyTexts('n', "name"), QStringList { c.nameOfN });
    }
    // Reached from the remote's first object, the new book follows the collection.
    const Merged placed = merge(base,
        file(object("Collection", 'c', relationship("items", "xn")) + books("xn")),
        file(object("Collection", 'c', relationship("items", "x")) + object("Author", 'a') + books("x")));
    // The remote order is c, a, x. Starting from c, its items x and n are placed right behind it,
    // and the author, which the collection does not reach, moves to the end.
    EXPECT_EQ(placed.objectOrder(), ids("cxna"));
}

// Covers what the schema cannot match up: a relationship it does not define, and one id with
// different classes in two versions.
TEST_F(ObjectFileMergeTest, UnknownSchemaFactsAndClassChanges)
{
    // A relationship the schema does not know is dropped from the remote; a class change on
    // one side leaves the remote object as it is.
    const Merged unknown = merge(file(object("Collection", 'c', property("label", "b"))),
        file(object("Collection", 'c', property("label", "l"))),
        file(object("Collection", 'c', property("label", "b") + relationship("ghosts", "g"))));
    // The local label change is still merged into the same object, so the unknown relationship
    // costs only itself.
    EXPECT_EQ(unknown.childNames('c'), QStringList { "label" });
    EXPECT_EQ(unknown.propertyTexts('c', "label"), QStringList { "l" });

    const Merged classChanged = merge(file(object("Book", 'b', property("name", "b"))),
        file(object("Magazine", 'b', property("name", "l"))), file(object("Book", 'b', property("name", "r"))));
    // The id b is a Book in base and remote but a Magazine locally. The properties are not merged
    // across classes: the remote's edit r stands and the local l is dropped.
    EXPECT_EQ(classChanged.propertyTexts('b', "name"), QStringList { "r" });
}

// Calls the merge directly instead of through the fixture's helper, because it compares the raw
// bytes of the local file and not a parsed document.
TEST_F(ObjectFileMergeTest, UnreadableVersionsLeaveTheWorkspaceFileUntouched)
{
    // Used for the versions that are in order, so each case has a single cause for the failure.
    const QByteArray good = file(object("Collection", 'c', property("label", "x")));
    struct Case
    {
        const char* what;
        QByteArray local, base, remote;
        // The base is written and then deleted, which also clears away the file an earlier case
        // may have left.
        bool removeBase;
    };
    const Case cases[] = {
        { "missing base", good, good, good, true },
        { "remote not XML", good, good, "<objects><object", false },
        { "local header names an unknown model", file(object("Collection", 'c'), "Test.Q"), good, good, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path("local.xml"), c.local);
        writeAll(path("base.xml"), c.base);
        writeAll(path("remote.xml"), c.remote);
        if (c.removeBase)
            QFile::remove(path("base.xml"));
        EXPECT_FALSE(mergeObjectFiles(path("local.xml"), path("base.xml"), path("remote.xml"), &fixtureManager()));
        // Compared byte by byte: even a rewrite with the same content but other formatting would
        // fail.
        EXPECT_EQ(readAll(path("local.xml")), c.local);
    }
}

// Needs no files or models, only lists of ids, hence no fixture.
TEST(ObjectFileMerge, RelativeOrder)
{
    struct Case
    {
        const char *reference, *other;
        bool kept;
    };
    // The rows agree with one rule: the reference ids must occur in the other list in the same
    // order, with anything in between. So xy is kept in xny and in xxy, but not in yx, and a
    // reference id that is missing, as x from the empty list, breaks it.
    const Case cases[] = {
        { "", "", true },
        { "x", "", false },
        { "xy", "xny", true },
        { "xy", "yx", false },
        { "xy", "zw", false },
        { "xyz", "zx", false },
        { "xy", "xxy", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRelativeOrderKept(ids(c.reference), ids(c.other)), c.kept) << c.reference << " / " << c.other;
}
