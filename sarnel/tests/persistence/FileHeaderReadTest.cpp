// The quick read of a project or object file's header: the model name its root element gives, whatever
// comes before the root, inside its attribute values or after its start tag, and however many
// attributes it has.
#include "ManagedObjectXmlWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Writes small files into a temporary folder and compares what readObjectFileHeader() returns with
// the expected model name. One test walks a table of handwritten headers, the other hides the
// attribute among up to 100000 others. Both pass raw bytes through write() and read back the path
// it returns, so broken markup and a byte order mark reach the reader unchanged.
class FileHeaderReadTest : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        // The counter gives each call its own file, file1.xml, then file2.xml, so no case
        // overwrites another.
        const QString path = folder.filePath(QStringLiteral("file%1.xml").arg(++count));
        QFile file(path);
        // The ASSERT macros need a function returning void, so this helper uses EXPECT. The file
        // is closed when it goes out of scope, before the caller reads the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    QTemporaryDir folder;
    int count = 0;
};

} // namespace

TEST_F(FileHeaderReadTest, TheRootsModelNameIsReadAsWrittenAndNothingElseIsTakenForIt)
{
    const struct
    {
        const char* what;
        const char* bytes;
        // An empty string means that no header is found. The table also fixes the precedence: a
        // non-empty managedObjectVersionString wins over serializationModel, an empty one does
        // not.
        const char* header;
    } cases[] = {
        { "a project file", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects serializationModel=\"Sarnel.01.09.00\"/>\n",
            "Sarnel.01.09.00" },
        { "an object file", "<objects serializationModel=\"M\">\n    <object class=\"Event\" id=\"{x}\"/>\n</objects>", "M" },
        { "an older file's version string first", "<objects managedObjectVersionString=\"Old\" serializationModel=\"M\"/>",
            "Old" },
        { "an empty version string", "<objects managedObjectVersionString=\"\" serializationModel=\"M\"/>", "M" },
        { "single quotes", "<objects serializationModel='M'/>", "M" },
        { "a > and a quote in another value", "<objects note=\"a > b ' c\" serializationModel=\"M\"/>", "M" },
        { "an entity in the value", "<objects serializationModel=\"A&amp;B\"/>", "A&B" },
        { "comments, a declaration and instructions first",
            "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- <objects serializationModel=\"No\"/> --><!DOCTYPE objects>"
            "<?pi x?>\n<objects serializationModel=\"M\"/>",
            "M" },
        { "content after the root's start tag that is no XML", "<objects serializationModel=\"M\"><object <<< &&", "M" },
        { "another root", "<project serializationModel=\"M\"/>", "" },
        { "no model name", "<objects/>", "" },
        { "no element", "<?xml version=\"1.0\"?>\n<!-- nothing -->", "" },
        { "an empty file", "", "" },
        { "a root cut short", "<objects serializationModel=\"M", "" },
        { "text", "serializationModel=\"M\"", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // QString compares null and empty as equal, so these checks do not tell the two apart.
        EXPECT_EQ(readObjectFileHeader(write(QByteArray(c.bytes))), QString::fromUtf8(c.header));
    }
    EXPECT_EQ(readObjectFileHeader(folder.filePath(QStringLiteral("absent.xml"))), QString());
}

TEST_F(FileHeaderReadTest, TheModelNameIsFoundAmongAnyNumberOfOtherAttributes)
{
    // Seeded: the model name at any place among up to a hundred thousand other attributes, some values
    // holding markup characters.
    QRandomGenerator random(20261231);
    // This count hides the fixture's member of the same name; write() still numbers files with the
    // member.
    for (int count : { 0, 1, 7, 1000, 100000 }) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << count << " attributes, round " << round);
            // bounded() excludes its limit, so the place runs from 0 to count, and count itself
            // means after the last attribute.
            const int at = count == 0 ? 0 : int(random.bounded(count + 1));
            QByteArray bytes = "<?xml version=\"1.0\"?>\n<objects";
            // One turn more than there are other attributes: with count 7 and place 7, the eighth
            // turn adds only the model name.
            for (int i = 0; i <= count; ++i) {
                if (i == at)
                    bytes += " serializationModel=\"Model." + QByteArray::number(count) + "\"";
                // About one value in four holds angle brackets and a double quote inside single
                // quotes. XML forbids a bare < there, yet the name must still be found.
                if (i < count)
                    bytes += " a" + QByteArray::number(i) + (random.bounded(4) == 0 ? "='<x>\"'" : "=\"v\"");
            }
            bytes += "/>\n";
            EXPECT_EQ(readObjectFileHeader(write(bytes)), QStringLiteral("Model.%1").arg(count));
        }
    }
}
