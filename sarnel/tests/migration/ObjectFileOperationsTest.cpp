// Operations on object files that are not loaded: removing and adding references, listing
// ids, reading one property, identifying a file's object and re-stamping its header.
#include "MigrationTestSupport.h"
#include "ObjectFileText.h"

#include "ObjectDocument.h"
#include "ObjectFileOperations.h"

#include <QFile>
#include <QTemporaryDir>

using namespace migration_test;
using namespace object_text;

namespace {

// Checks each operation by what it leaves on disk: a test writes small files as text, runs the
// operation on their paths, then reads bytes, ids or destinations back. GoogleTest builds a new
// fixture object per test, so each test starts with an empty folder of its own and names such as
// holder.xml cannot clash.
class ObjectFileOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override { fixtureManager(); }
    QString path(const QString& name) const { return mFolder.filePath(name); }
    Model* current() const { return fixtureManager().currentModel(); }

    QTemporaryDir mFolder;
};

// Loads the file afresh on each call, so it sees what an operation wrote. A file that does not
// load gives an empty list, just like an object without such destinations, so compare the result
// with a list that is not empty.
QList<QUuid> destinationsOf(const QString& path, char letter, const char* name)
{
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path);
    if (!document)
        return {};
    return destinationIds(splitObjectChildren(objectElements(document->dom).value(id(letter))).relationships.value(name));
}

// Keeps the order of the letters, which matters because QList compares element by element:
// ids("xy") differs from ids("yx").
QList<QUuid> ids(const char* letters)
{
    QList<QUuid> result;
    for (const char* c = letters; *c; ++c)
        result.append(id(*c));
    return result;
}

} // namespace

TEST_F(ObjectFileOperationsTest, RemovingObjectsTouchesOnlyFilesThatHoldThem)
{
    const QByteArray holder = file(object("Collection", 'c', relationship("items", "xy") + relationship("mix", "m"))
        + object("Book", 'x') + object("Book", 'y') + object("Mix", 'm'));
    // One line: a rewrite would change its layout.
    const QByteArray other = "<?xml version=\"1.0\"?><objects serializationModel=\"Test.C\">"
        + object("Author", 'a', relationship("books", "z")).toUtf8() + "</objects>";
    writeAll(path("holder.xml"), holder);
    writeAll(path("other.xml"), other);

    EXPECT_TRUE(removeObjectsFromFiles({ path("holder.xml"), path("missing.xml") }, {}, current()))
        << "an empty id set opens no file";
    EXPECT_EQ(readAll(path("holder.xml")), holder);

    // With the missing file first in the list, the checks below also show that its failure does
    // not stop the work on later files. Only c is named, but x, y and m hang on it through items
    // and mix and must go too.
    EXPECT_FALSE(removeObjectsFromFiles(
        { path("missing.xml"), path("holder.xml"), path("other.xml") }, { id('c') }, current()))
        << "one unreadable file makes the result false";
    EXPECT_TRUE(objectIdsInFile(path("holder.xml")).isEmpty()) << "the collection went with its cascade closure";
    EXPECT_EQ(readAll(path("other.xml")), other) << "a file without those ids is not rewritten";

    // The call before emptied holder.xml, so it is written anew. Removing x keeps its owner c, but
    // c's items must shrink from x, y to y, or the file would refer to an object that is gone.
    writeAll(path("holder.xml"), holder);
    EXPECT_TRUE(removeObjectsFromFiles({ path("holder.xml") }, { id('x') }, current()));
    EXPECT_EQ(objectIdsInFile(path("holder.xml")), (QSet<QUuid> { id('c'), id('y'), id('m') }));
    EXPECT_EQ(destinationsOf(path("holder.xml"), 'c', "items"), ids("y"));
}

TEST_F(ObjectFileOperationsTest, AddingDestinations)
{
    Entity* collection = current()->entity("Collection");
    Entity* author = current()->entity("Author");
    ASSERT_TRUE(collection && author);
    const QByteArray source = file(object("Collection", 'c', property("label", "l") + relationship("items", "xy")));
    writeAll(path("f.xml"), source);

    // The file already lists x and y. Of y, n and z only n and z are new, so y keeps its place and
    // the result is x, y, n, z.
    EXPECT_TRUE(addRelationshipDestinations(path("f.xml"), *collection, "items", ids("ynz")));
    EXPECT_EQ(destinationsOf(path("f.xml"), 'c', "items"), ids("xynz")) << "only the missing ones, behind";

    EXPECT_TRUE(addRelationshipDestinations(path("f.xml"), *collection, "stickers", ids("s")));
    std::unique_ptr<ObjectDocument> document = loadObjectDocument(path("f.xml"));
    const QDomElement last = objectElements(document->dom).value(id('c')).lastChildElement();
    EXPECT_EQ(last.attribute("name"), QStringLiteral("stickers")) << "a new relationship is the last child";
    EXPECT_EQ(destinationIds(last), ids("s"));

    const QByteArray oneLine = "<?xml version=\"1.0\"?><objects serializationModel=\"Test.C\">"
        + object("Collection", 'c').toUtf8() + "</objects>";
    writeAll(path("g.xml"), oneLine);
    // The file holds a Collection and the entity asked for is Author, so nothing is added. The
    // one-line layout makes the write visible, as it changes the bytes even when the content stays
    // the same.
    EXPECT_TRUE(addRelationshipDestinations(path("g.xml"), *author, "books", ids("b")));
    EXPECT_NE(readAll(path("g.xml")), oneLine) << "written back although no object matched";
    EXPECT_TRUE(addRelationshipDestinations(QString(), *author, "books", ids("b")));
    EXPECT_FALSE(addRelationshipDestinations(path("missing.xml"), *author, "books", ids("b")));
}

TEST_F(ObjectFileOperationsTest, IdsReferencesAndProperties)
{
    // The two objects refer to each other, but the file holds both ids, so neither counts as
    // external.
    writeAll(path("self.xml"),
        file(object("Collection", 'c', relationship("items", "x")) + object("Book", 'x', relationship("collection", "c"))));
    EXPECT_TRUE(externalReferencesOfFile(path("self.xml")).isEmpty());
    EXPECT_EQ(objectIdsInFile(path("self.xml")), (QSet<QUuid> { id('c'), id('x') }));

    // Text that is no id is not skipped: it turns into a null QUuid, which joins a in the result.
    writeAll(path("refs.xml"),
        file(object("Book", 'x', relationship("author", "a") + "<relationship name=\"collection\"><destination>nonsense</destination></relationship>")));
    EXPECT_EQ(externalReferencesOfFile(path("refs.xml")), (QSet<QUuid> { id('a'), QUuid() }));
    EXPECT_TRUE(externalReferencesOfFile(path("missing.xml")).isEmpty());

    writeAll(path("values.xml"),
        file(object("Book", 'x', property("name", "n") + "<property name=\"empty\"><value/></property>")
            + object("Book", 'y', property("name", "other"))));
    struct Case
    {
        QUuid object;
        const char* name;
        QVariant expected;
    };
    const Case cases[] = {
        { id('x'), "name", QStringLiteral("n") },
        { id('y'), "name", QStringLiteral("other") },
        { id('x'), "empty", QString(QLatin1String("")) },
        { id('x'), "absent", QVariant() },
        { QUuid(), "name", QVariant() },
    };
    for (const Case& c : cases) {
        const QVariant value = readPropertyFromObjectFile(path("values.xml"), c.object, c.name);
        // Validity is compared on its own because an invalid QVariant also gives an empty string,
        // so the text alone could not tell an absent property from an empty one.
        EXPECT_EQ(value.isValid(), c.expected.isValid()) << c.name;
        EXPECT_EQ(value.toString(), c.expected.toString()) << c.name;
    }
}

TEST_F(ObjectFileOperationsTest, TheObjectOfAFile)
{
    struct Case
    {
        const char* path;
        QUuid expected;
    };
    // An id is taken from a name in braces that ends in .xml or .user.xml. Mixer is no id,
    // 1234567g has a character that is not hexadecimal and the last path has no extension, so
    // these three give a null id.
    const Case cases[] = {
        { "/p/Metadata/Event/{12345678-90ab-cdef-1234-567890abcdef}.xml",
            QUuid("{12345678-90ab-cdef-1234-567890abcdef}") },
        { "/p/.user/Event/{12345678-90ab-cdef-1234-567890abcdef}.user.xml",
            QUuid("{12345678-90ab-cdef-1234-567890abcdef}") },
        { "/p/Metadata/Mixer.xml", QUuid() },
        { "/p/Event/{1234567g-90ab-cdef-1234-567890abcdef}.xml", QUuid() },
        { "/p/Event/{12345678-90ab-cdef-1234-567890abcdef}", QUuid() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(idFromObjectFileName(c.path), c.expected) << c.path;

    // This name carries no id, so the answer has to come from the content. The first object, c,
    // counts as the root; the Book behind it does not.
    writeAll(path("Mixer.xml"), file(object("Collection", 'c') + object("Book", 'x')));
    EXPECT_EQ(objectIdOfFile(path("Mixer.xml")), id('c'));
    EXPECT_TRUE(rootObjectIsOfEntity(path("Mixer.xml"), *fixtureManager().currentModel()->entity("Collection")));
    EXPECT_FALSE(rootObjectIsOfEntity(path("Mixer.xml"), *fixtureManager().currentModel()->entity("Book")));
    EXPECT_TRUE(objectIdOfFile(path("missing.xml")).isNull());
}

TEST_F(ObjectFileOperationsTest, StampingTheHeader)
{
    struct Case
    {
        const char* what;
        QByteArray before;
        bool stamped;
        QByteArray after;
    };
    // Stamping needs the root element on the second line. Where it succeeds, the line ends change
    // as well: in the first case \r\n becomes \n, Test.A becomes Test.C and the final newline
    // goes. Where it returns false, after equals before, so a refused file must keep its bytes.
    const Case cases[] = {
        { "an object file", "<?xml version=\"1.0\"?>\r\n<objects serializationModel=\"Test.A\">\n<x/>\n</objects>\n", true,
            "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Test.C\">\n<x/>\n</objects>" },
        { "a file without objects stays self-closing", "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Test.A\"/>\n",
            true, "<?xml version=\"1.0\"?>\n<objects serializationModel=\"Test.C\"/>" },
        { "one line", "<objects serializationModel=\"Test.A\"/>", false, "<objects serializationModel=\"Test.A\"/>" },
        { "second line is not the root", "<?xml version=\"1.0\"?>\n<other/>\n", false,
            "<?xml version=\"1.0\"?>\n<other/>\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path("h.xml"), c.before);
        EXPECT_EQ(stampSerializationModel(path("h.xml"), "Test.C"), c.stamped);
        EXPECT_EQ(readAll(path("h.xml")), c.after);
    }
    EXPECT_FALSE(stampSerializationModel(path("missing.xml"), "Test.C"));
}
