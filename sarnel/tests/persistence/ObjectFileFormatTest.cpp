// Writing and reading object files: the text of every value type, what is left out, the
// order objects are written in, and what the decoder makes of odd files.
#include "ProjectGraph.h"

#include "ManagedObjectDecoder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"

#include <QBuffer>
#include <QColor>

using namespace persistence_test;

namespace {

// Runs the whole writer sequence into memory: header, objects, finish. The bytes are taken only
// after finish, so the text includes the closing of the root element. The filter decides which
// properties and relationships get in, which lets one object be written in several forms and
// compared.
QByteArray writeObjects(const QList<ManagedObject*>& roots, const ManagedObjectWriteFilter& filter,
    const QString& modelName = QStringLiteral("Sarnel.01.09.00"))
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&buffer, modelName, &filter);
    writer.writeObjects(roots);
    writer.finish();
    return buffer.data();
}

// A property of the given type, searched in the whole schema.
const PropertyDescription* anyProperty(const Model* model, DataType::Type type, Entity** owner)
{
    // The entities come sorted by name, so the same schema gives the same property on each run.
    // Transient properties are passed over because the project file filter would leave them out.
    // The owner is set only when a property is found; otherwise it keeps the caller's value and
    // the result is null.
    QList<Entity*> entities = storableEntities(model);
    for (Entity* entity : qAsConst(entities)) {
        for (const PropertyDescription* description : entity->properties()) {
            if (description->dataType == type && description->storageType != StorageType::Transient) {
                *owner = entity;
                return description;
            }
        }
    }
    return nullptr;
}

} // namespace

class ObjectFileFormatTest : public PersistenceTest
{
protected:
    void SetUp() override
    {
        // The base must run first: it sets the per-user data folder and loads the model manager,
        // and the Project constructor uses the manager for its model copy.
        PersistenceTest::SetUp();
        project = std::make_unique<Project>(projectFolder());
    }
    // Closes the project while the fixture's temporary folders still exist.
    void TearDown() override { project.reset(); }

    std::unique_ptr<Project> project;
};

// Each case writes one object that has a single changed property, looks for the exact text, then
// decodes the bytes and compares the value. This pins both halves of the format: a change made to
// the writer and the decoder alike would still fail on the text.
TEST_F(ObjectFileFormatTest, ValuesOfEveryTypeRoundTripThroughTheirText)
{
    struct Case
    {
        DataType::Type type;
        QVariant value;
        QByteArray text;
    };
    // Floats are written with up to nine significant digits and doubles with up to seventeen,
    // enough to read the same number back; whole numbers get no decimal point. Byte arrays are
    // Base64: the bytes 00 ff 10 split into the six-bit groups 0, 15, 60 and 16, which gives AP8Q.
    const Case cases[] = {
        { DataType::String, QStringLiteral("a < b & \"c\""), "<value>a &lt; b &amp; &quot;c&quot;</value>" },
        { DataType::String, QStringLiteral("  padded  "), "<value>  padded  </value>" },
        { DataType::Float, 0.1f, "<value>0.100000001</value>" },
        { DataType::Float, 1.0f, "<value>1</value>" },
        { DataType::Float, -80.0f, "<value>-80</value>" },
        { DataType::Double, 0.1, "<value>0.10000000000000001</value>" },
        { DataType::Int, -12, "<value>-12</value>" },
        { DataType::UInt, 4000000000u, "<value>4000000000</value>" },
        { DataType::Guid, QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}")),
            "<value>{0a1b2c3d-0000-4000-8000-00000000abcd}</value>" },
        { DataType::StringList, QStringList { QStringLiteral("x"), QString(), QStringLiteral("y") },
            "<value>x</value>\n            <value>y</value>" },
        { DataType::ByteArray, QByteArray("\x00\xff\x10", 3), "<value>AP8Q</value>" },
        { DataType::Color, QColor(QStringLiteral("#00b0e9")), "<value>#00b0e9</value>" },
    };
    for (const Case& c : cases) {
        Entity* entity = nullptr;
        const PropertyDescription* description = anyProperty(project->model.get(), c.type, &entity);
        // A type that no stored property of the schema uses is skipped, so a case may go untested
        // without a failure.
        if (!description)
            continue;
        const std::string label
            = QString::fromLatin1(QMetaEnum::fromType<DataType::Type>().valueToKey(c.type)).toStdString();
        ManagedObject* object = project->create(entity->name());
        ASSERT_NE(object, nullptr) << label;
        // The description's index is the position in the object's property list and also the key
        // in the decoded record, so no lookup by name is needed.
        object->properties().at(description->index)->applyValue(c.value);
        const QByteArray file = writeObjects({ object }, ProjectFileFilter());
        EXPECT_TRUE(file.contains(c.text)) << label << "\n" << file.toStdString();

        const ManagedObjectDecoder decoded(file, QString(), project->model.get());
        ASSERT_EQ(decoded.records.size(), 1) << label;
        const QVariant read = decoded.records.first().properties.value(description->index);
        QVariant expected = c.value;
        // The empty middle entry is not written, so the three strings x, empty, y come back as the
        // two strings x, y.
        if (c.type == DataType::StringList)
            expected = QStringList { QStringLiteral("x"), QStringLiteral("y") };
        if (c.type == DataType::Double && description->dataType == DataType::Double)
            EXPECT_DOUBLE_EQ(read.toDouble(), expected.toDouble()) << label;
        else
            EXPECT_EQ(read, expected) << label;
    }
}

TEST_F(ObjectFileFormatTest, DefaultsAndEmptyValuesAreLeftOut)
{
    Entity* entity = nullptr;
    const PropertyDescription* text = anyProperty(project->model.get(), DataType::String, &entity);
    ASSERT_NE(text, nullptr);
    ManagedObject* object = project->create(entity->name());
    // An empty string: a property element without values, read back as unset.
    object->properties().at(text->index)->applyValue(QString());
    QByteArray file = writeObjects({ object }, ProjectFileFilter());
    const QByteArray element = "<property name=\"" + text->name + "\"/>";
    // Two outcomes are possible, depending on the schema. If the default is itself an empty
    // string, the value counts as unchanged and nothing is written. Otherwise an element without
    // values records that the default was replaced. In both cases the decoded record has no entry
    // for the property.
    if (text->defaultValue == QVariant(QString()))
        EXPECT_FALSE(file.contains("name=\"" + text->name + "\"")) << file.toStdString();
    else
        EXPECT_TRUE(file.contains(element)) << file.toStdString();
    ManagedObjectDecoder decoded(file, QString(), project->model.get());
    ASSERT_EQ(decoded.records.size(), 1);
    EXPECT_FALSE(decoded.records.first().properties.contains(text->index));

    // Every other property is at its default: none of them is written.
    for (const ManagedProperty* property : object->properties()) {
        if (property->description() != text) {
            EXPECT_FALSE(file.contains("name=\"" + property->description()->name + "\""))
                << property->description()->name.constData();
        }
    }
    // Compares the start of the file byte for byte: declaration, model name and four-space indent.
    // Lines end with a line feed alone on every platform, so the same project gives the same bytes
    // everywhere.
    EXPECT_TRUE(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects "
                                "serializationModel=\"Sarnel.01.09.00\">\n    <object class=\""));
    EXPECT_FALSE(file.contains('\r'));
}

// The workspace is passed twice, and the first platform is passed as a root although the workspace
// embeds it. Each must still be written a single time, with the owner ahead of its platforms and
// the platforms in the order they were added.
TEST_F(ObjectFileFormatTest, EmbeddedObjectsAreWrittenOnceBreadthFirst)
{
    ManagedObject* workspace = buildMinimalProject(*project);
    // Platforms are embedded in the workspace's file.
    ManagedObject* first = project->create(QStringLiteral("Platform"));
    ManagedObject* second = project->create(QStringLiteral("Platform"));
    ASSERT_NE(first, nullptr);
    workspace->relationship("platforms")->addDestinationWithoutUndo(first);
    workspace->relationship("platforms")->addDestinationWithoutUndo(second);
    const QByteArray file = writeObjects({ workspace, first, workspace }, ProjectFileFilter());
    const int rootAt = file.indexOf(workspace->id().toString().toLatin1() + "\"");
    const int firstAt = file.indexOf("id=\"" + first->id().toString().toLatin1());
    const int secondAt = file.indexOf("id=\"" + second->id().toString().toLatin1());
    // This is the only position that needs a check against -1. A missing first platform would fail
    // the comparison with rootAt, and a missing second one the comparison with firstAt.
    ASSERT_GE(rootAt, 0);
    EXPECT_LT(rootAt, firstAt);
    EXPECT_LT(firstAt, secondAt);
    // The id=" prefix restricts the count to object elements; a relationship names its
    // destinations as element text, without that prefix.
    EXPECT_EQ(file.count(QByteArray("id=\"" + first->id().toString().toLatin1())), 1);
}

TEST_F(ObjectFileFormatTest, DecoderSkipsUnknownContentAndIndexesOutsideReferences)
{
    // Three roles: folder is the one object that can be decoded, outside is referred to but not
    // defined in the file, and hidden is defined there under a class the model does not know.
    const QUuid folder(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
    const QUuid outside(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));
    const QUuid hidden(QStringLiteral("{00000000-0000-4000-8000-000000000003}"));
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<objects serializationModel=\"First\">\n"
                            "  <object class=\"EventFolder\" id=\""
        + folder.toString().toLatin1()
        + "\">\n"
          "    <property name=\"name\"><value>   </value></property>\n"
          "    <property name=\"noSuchProperty\"><value>1</value></property>\n"
          "    <relationship name=\"folder\"><destination>"
        + outside.toString().toLatin1()
        + "</destination></relationship>\n"
          "    <relationship name=\"items\"><destination>"
        + hidden.toString().toLatin1()
        + "</destination><destination>not an id</destination></relationship>\n"
          "  </object>\n"
          "  <object class=\"NoSuchEntity\" id=\""
        + hidden.toString().toLatin1()
        + "\"/>\n"
          "</objects>\n"
          "<objects serializationModel=\"Second\"/>\n";
    // A second root element is read as well (the writer never makes one); a file that does not parse at all is
    // a failure of the decoder, not a reason to skip.
    const ManagedObjectDecoder decoded(file, QStringLiteral("x.xml"), project->model.get());
    ASSERT_TRUE(decoded.isParsed());
    // The object of unknown class gives no record, and parsing goes on past it.
    ASSERT_EQ(decoded.records.size(), 1);
    const DecodedObjectRecord& record = decoded.records.first();
    EXPECT_EQ(record.id, folder);
    // Blank-only text is a value like any other (a name of spaces survives a save and an open).
    EXPECT_EQ(record.properties.value(record.entity->propertyIndex("name")), QVariant(QStringLiteral("   ")));
    // Only the name is left; the property that the entity does not have was dropped without an
    // error.
    EXPECT_EQ(record.properties.size(), 1);
    // Text that is not an id becomes a null id and keeps its place, so the list has as many
    // entries as the file has destinations.
    EXPECT_EQ(record.relationships.value(record.entity->relationshipIndex("items")),
        (QVector<QUuid> { hidden, QUuid() }));
    EXPECT_EQ(decoded.definedIds, QSet<QUuid> { folder });
    EXPECT_TRUE(decoded.externalReferences.contains(outside));
    // The index is seen from the outside object. The folder links to it through its relationship
    // "folder", and the entry is filed under the inverse name "items", with the folder as the
    // object at the other end.
    EXPECT_EQ(decoded.externalReferences.value(outside).values("items"), QList<QUuid> { folder });
    // The unknown object leaves no id, so references to it count as outside ones.
    EXPECT_TRUE(decoded.externalReferences.contains(hidden));
}

TEST_F(ObjectFileFormatTest, HeaderReaderPrefersTheVersionStringAndRejectsOtherFiles)
{
    struct Case
    {
        const char* label;
        QByteArray content;
        QString expected;
    };
    const Case cases[] = {
        { "model name", "<?xml version=\"1.0\"?><objects serializationModel=\"Sarnel.01.03.01\"/>",
            QStringLiteral("Sarnel.01.03.01") },
        { "version string",
            "<objects serializationModel=\"A\" managedObjectVersionString=\"B\"><object/></objects>",
            QStringLiteral("B") },
        { "other root", "<project serializationModel=\"A\"/>", QString() },
        { "not xml", "plain text", QString() },
        { "empty", "", QString() },
    };
    for (const Case& c : cases) {
        // All cases reuse one path; writeAll truncates, so nothing of the previous case is left in
        // the file.
        const QString path = QDir(projectFolder()).filePath(QStringLiteral("header.xml"));
        writeAll(path, c.content);
        EXPECT_EQ(readObjectFileHeader(path), c.expected) << c.label;
    }
    // A file that does not exist gives the same empty answer as one that is not an object file, so
    // callers cannot tell the two apart by the result.
    EXPECT_EQ(readObjectFileHeader(QDir(projectFolder()).filePath(QStringLiteral("missing.xml"))), QString());
}

// Uses one property of each kind: isSourceControlForBuiltBanksEnabled goes to the per-user file
// and builtBanksOutputDirectory to the project file. The patch filter is the union of the two and
// lets both through.
TEST_F(ObjectFileFormatTest, PerUserFileHoldsTheRootAndTransientValuesOnly)
{
    ManagedObject* workspace = buildMinimalProject(*project);
    // Before any edit the per-user form is a bare, self-closed workspace element: the root is
    // written even when it has nothing to store, and its embedded objects are absent.
    const QByteArray empty = writeObjects({ workspace }, UserFileFilter());
    EXPECT_TRUE(
        empty.contains("<object class=\"Workspace\" id=\"" + workspace->id().toString().toLatin1() + "\"/>"))
        << empty.toStdString();
    workspace->property("isSourceControlForBuiltBanksEnabled")->applyValue(false);
    workspace->property("builtBanksOutputDirectory")->applyValue(QStringLiteral("out"));
    const QByteArray user = writeObjects({ workspace }, UserFileFilter());
    EXPECT_TRUE(user.contains("isSourceControlForBuiltBanksEnabled"));
    EXPECT_FALSE(user.contains("builtBanksOutputDirectory"));
    const QByteArray project_ = writeObjects({ workspace }, ProjectFileFilter());
    EXPECT_FALSE(project_.contains("isSourceControlForBuiltBanksEnabled"));
    EXPECT_TRUE(project_.contains("builtBanksOutputDirectory"));
    const QByteArray patch = writeObjects({ workspace }, PatchFileFilter());
    EXPECT_TRUE(patch.contains("isSourceControlForBuiltBanksEnabled"));
    EXPECT_TRUE(patch.contains("builtBanksOutputDirectory"));
}
