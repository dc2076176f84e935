// Damaged project folders: each fault is reported with the file's path, the other files
// still open (or the open fails with the loader's message), and the folder is not changed.
#include "ProjectGraph.h"

#include "Exception.h"
#include "Log.h"
#include "ManagedObjectDecoder.h"
#include "Model/MixerBusPanner.h"

#include <QRegularExpression>

using namespace persistence_test;

namespace {

// Collects warnings while it lives.
class WarningCollector
{
public:
    WarningCollector()
    {
        // Qt's message handler is a plain function without a context argument, so the live
        // collector is reached through this static. It is set before the handler is installed.
        // Only one collector may live at a time, since a second would take the pointer over and
        // clear it on leaving.
        sSelf = this;
        mPrevious = qInstallMessageHandler(&WarningCollector::handle);
    }
    ~WarningCollector()
    {
        // The old handler is back before the pointer is cleared.
        qInstallMessageHandler(mPrevious);
        sSelf = nullptr;
    }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Other message types are dropped, and nothing is passed on to the previous handler while
        // a collector lives.
        if (sSelf && type == QtWarningMsg)
            sSelf->warnings.append(message);
    }
    static WarningCollector* sSelf;
    QtMessageHandler mPrevious;
};

WarningCollector* WarningCollector::sSelf = nullptr;

// One row of the fault table: how to damage an intact saved project, and what opening it must then
// report and keep.
struct Damage
{
    // Becomes part of the test's name. The test also compares it with "duplicate id" to choose the
    // file the warning must name.
    const char* label;
    // Changes one event folder file; returns what the warning must contain.
    void (*apply)(const QString& path, const QString& otherPath);
    // The folder's objects are still there after opening.
    bool objectsStay;
    // Only a part of the message; the file name is checked on its own.
    const char* expectedText;
};

// Keeps the first half of the bytes, so a file of 1000 bytes ends after 500, before its closing
// tags.
void truncate(const QString& path, const QString&)
{
    const QByteArray bytes = readAll(path);
    writeAll(path, bytes.left(bytes.size() / 2));
}

// The file stays well-formed XML; only the entity it names is unknown to the model.
void unknownEntity(const QString& path, const QString&)
{
    QByteArray bytes = readAll(path);
    bytes.replace("class=\"EventFolder\"", "class=\"NoSuchEntity\"");
    writeAll(path, bytes);
}

void duplicateId(const QString& path, const QString& otherPath)
{
    // The other folder's file now claims this folder's id as well.
    const QByteArray mine = readAll(path);
    // Takes the first id attribute in a file and captures the id with its braces but without the
    // quotes.
    const QRegularExpression idPattern(QStringLiteral("id=\"(\\{[^\"]+\\})\""));
    const QString id = idPattern.match(QString::fromUtf8(mine)).captured(1);
    QByteArray other = readAll(otherPath);
    const QString otherId = idPattern.match(QString::fromUtf8(other)).captured(1);
    // Replaces each occurrence of the old id, while the file keeps its name. That is why the test
    // can still find the losing file under the other folder's id.
    other.replace(otherId.toUtf8(), id.toUtf8());
    writeAll(otherPath, other);
}

// Damages only the link to the parent folder, so the object itself can still be read. The path
// climbs two levels, from Metadata/EventFolder to the project folder, to reach the per-user files.
void missingReference(const QString& path, const QString&)
{
    // Without the per-user files, whose folder contents would link the folder again.
    QDir(QFileInfo(path).absoluteDir().filePath(QStringLiteral("../../.user"))).removeRecursively();
    QByteArray bytes = readAll(path);
    // The first group holds the markup before the id and is put back unchanged; the second is the
    // id to be replaced.
    const QRegularExpression folderLink(
        QStringLiteral("(<relationship name=\"folder\">\\s*<destination>)(\\{[^<]+\\})"));
    QString text = QString::fromUtf8(bytes);
    // A well-formed id that no object has. The fault table expects this same id in the warning, so
    // the two must change together.
    text.replace(folderLink, QStringLiteral("\\1{00000000-0000-0000-0000-0000000000ab}"));
    writeAll(path, text.toUtf8());
}

void notXml(const QString& path, const QString&)
{
    writeAll(path, QByteArray("this is not an object file\n\x01\x02"));
}

void emptyFile(const QString& path, const QString&)
{
    writeAll(path, QByteArray());
}

} // namespace

// Saves an intact project with three event folders before each test. The project object is gone
// when SetUp() ends, so the tests open it anew from disk and know the folders by id alone.
class BadInputTest : public PersistenceTest, public ::testing::WithParamInterface<Damage>
{
protected:
    void SetUp() override
    {
        PersistenceTest::SetUp();
        Project project(projectFolder());
        buildMinimalProject(project);
        const QList<ManagedObject*> folders = addEventFolders(project, 3);
        mDamagedId = folders.at(0)->id();
        mOtherId = folders.at(1)->id();
        mKeptId = folders.at(2)->id();
        ASSERT_TRUE(project.unit->save());
    }

    QString folderFile(const QUuid& id) const
    {
        // The id is written with its braces, so the name has the form {...}.xml.
        return QDir(projectFolder())
            .filePath(QStringLiteral("Metadata/EventFolder/%1.xml").arg(id.toString()));
    }

    // The first folder's file takes the damage, the second serves the duplicate id, and the third
    // is handed to no fault, which makes it the witness that the rest opens.
    QUuid mDamagedId;
    QUuid mOtherId;
    QUuid mKeptId;
};

TEST_P(BadInputTest, FaultNamesTheFileAndTheRestOpens)
{
    const Damage& damage = GetParam();
    const QString damaged = folderFile(mDamagedId);
    damage.apply(damaged, folderFile(mOtherId));
    // Taken after the damage, so that the comparison at the end shows only what opening and
    // closing the project changed.
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());

    // Lives outside the block, so warnings given while the project closes are collected too.
    WarningCollector collector;
    {
        Project project(projectFolder());
        ASSERT_NO_THROW(project.registry()->load());
        ASSERT_NE(project.root(), nullptr);
        EXPECT_NE(project.find(mKeptId), nullptr) << "an intact file did not open";
        // With a duplicate id the folder's own file still provides the object, and with a broken
        // link only the link is lost. In the other cases the file gives no object.
        if (damage.objectsStay)
            EXPECT_NE(project.find(mDamagedId), nullptr);
        else
            EXPECT_EQ(project.find(mDamagedId), nullptr);
    }
    const QString text = collector.warnings.join(QLatin1Char('\n'));
    const QString expected = QString::fromLatin1(damage.expectedText);
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    // The warning names the damaged file (for a duplicate, the file that lost).
    const QString named = QString::fromLatin1(damage.label) == QLatin1String("duplicate id")
        ? QFileInfo(folderFile(mOtherId)).fileName()
        : QFileInfo(damaged).fileName();
    EXPECT_TRUE(text.contains(named)) << text.toStdString();
    // Compared after the project is destroyed, so closing must not write either.
    EXPECT_EQ(snapshotFiles(projectFolder()), before) << "opening changed the project folder";
}

INSTANTIATE_TEST_SUITE_P(Faults, BadInputTest,
    ::testing::Values(
        Damage { "truncated file", &truncate, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "unknown entity", &unknownEntity, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "duplicate id", &duplicateId, true,
            "contains objects with IDs that have already been loaded from" },
        Damage { "missing reference", &missingReference, true,
            "Could not find object with ID {00000000-0000-0000-0000-0000000000ab}" },
        Damage { "not xml", &notXml, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "empty file", &emptyFile, false, "is empty." }),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // A test name may hold only letters, digits and underscores, so "truncated file" becomes
        // "truncated_file". Labels must stay distinct after this.
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// Uses the fixture without a parameter, so GetParam() must not be called here.
TEST_F(BadInputTest, ProjectWithoutRootFailsCleanlyAndLeavesTheFolderAlone)
{
    // This file holds the root object; the rest of the project stays intact.
    QFile::remove(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Workspace.xml")));
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());
    {
        Project project(projectFolder());
        // The explicit catch lets the message be compared, not just the exception's type.
        try {
            project.registry()->load();
            FAIL() << "a project without root opened";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.message(),
                QStringLiteral("The project could not be loaded as it contains no root project object."));
        }
        // A failed load must not leave the registry or the unit in their loading state: lazy
        // loading is on again and changes are noticed.
        EXPECT_TRUE(project.registry()->isLazyLoadingEnabled());
        EXPECT_FALSE(project.unit->isIgnoringChanges());
    }
    EXPECT_EQ(snapshotFiles(projectFolder()), before);
}

namespace {

QString enumerationWarning(const QString& path, const QString& property, const QUuid& id,
    const QString& written, const QString& enumeration)
{
    // The arguments are filled in together in one pass, so a percent sign in a path or a written
    // value is not taken for a placeholder.
    return QStringLiteral(
        "The file %1 gives the property %2 of object with ID %3 the value \"%4\", which is not one "
        "of the values of %5. The property keeps its default value.")
        .arg(path, property, id.toString(), written, enumeration);
}

// Keeps only this kind of warning, so that unrelated ones do not upset an exact comparison.
QStringList enumerationWarnings(const WarningCollector& collector)
{
    return collector.warnings.filter(QStringLiteral("which is not one of the values of"));
}

// One property value as it stands in a file, with the verdict expected from the decoder.
struct EnumerationCase
{
    const char* label;
    const char* entity;
    const char* property;
    // The text an object file holds for the property.
    const char* written;
    // The enumeration the warning names when the value is not one of its values; null when it is
    // (or when the class declares no enumeration for the property) and the value is read.
    const char* refusedBy;
};

} // namespace

// A value of an enumeration property that the enumeration lacks (a damaged file, or one of a later
// version) is not read, with a warning; the file's other values are.
class EnumerationValueTest : public PersistenceTest, public ::testing::WithParamInterface<EnumerationCase>
{
};

TEST_P(EnumerationValueTest, OnlyValuesOfThePropertysEnumerationAreRead)
{
    const EnumerationCase& given = GetParam();
    // A copy, so that binding a class to the bus panner below does not reach the shared model or
    // other tests.
    std::unique_ptr<Model> model(modelManager().createCurrentModelCopy());
    // This executable registers the effect classes but not the mixer's; the bus panner's entity is
    // bound to its class in this copy only.
    model->entity(QStringLiteral("MixerBusPanner"))->description().classMetaObject
        = &MixerBusPanner::staticMetaObject;
    Entity* entity = model->entity(QString::fromLatin1(given.entity));
    ASSERT_NE(entity, nullptr);
    const int index = entity->propertyIndex(given.property);
    // The neighbouring property in the same object, expected to be read in each case; it shows
    // that a refused value costs only itself.
    const int other = entity->propertyIndex("bypass");
    ASSERT_GE(index, 0);
    ASSERT_GE(other, 0);

    const QUuid id = QUuid::createUuid();
    // The content is passed in memory; the path only has to turn up in the warning.
    const QString path = QStringLiteral("/project/Metadata/Damaged.xml");
    const QByteArray content
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<objects serializationModel=\"%1\">\n"
                         "\t<object class=\"%2\" id=\"%3\">\n"
                         "\t\t<property name=\"%4\">\n\t\t\t<value>%5</value>\n\t\t</property>\n"
                         "\t\t<property name=\"bypass\">\n\t\t\t<value>true</value>\n\t\t</property>\n"
                         "\t</object>\n"
                         "</objects>\n")
              .arg(model->name(), QLatin1String(given.entity), id.toString(), QLatin1String(given.property),
                  QLatin1String(given.written))
              .toUtf8();
    // Must exist before the decoder, which does its work in its constructor.
    WarningCollector collector;
    const ManagedObjectDecoder decoded(content, path, model.get());
    ASSERT_EQ(decoded.records.size(), 1);
    const DecodedObjectRecord& record = decoded.records.first();
    EXPECT_EQ(record.properties.value(other), QVariant(true));

    const QString name
        = QStringLiteral("%1.%2").arg(QLatin1String(given.entity), QLatin1String(given.property));
    const QStringList warned = enumerationWarnings(collector);
    if (!given.refusedBy) {
        // An accepted value is stored as an integer, so the text "255" is expected as the number
        // 255.
        EXPECT_EQ(record.properties.value(index), QVariant(QByteArray(given.written).toInt()))
            << record.properties.value(index).toString().toStdString();
        EXPECT_TRUE(warned.isEmpty()) << warned.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // The refused property has no entry at all. The decoder puts no default in its place, which
    // leaves the object's own default in force.
    EXPECT_FALSE(record.properties.contains(index))
        << record.properties.value(index).toString().toStdString();
    // The joined text must equal one full message, so a second warning of this kind would fail the
    // test as well.
    EXPECT_EQ(warned.join(QLatin1Char('\n')).toStdString(),
        enumerationWarning(path, name, id, QLatin1String(given.written), QLatin1String(given.refusedBy))
            .toStdString());
}

// For plain enumerations the number itself must be a value: crossoverSlope takes 2 but not 3.
// Flags may be combined as long as each bit is known: 3 and 255 are read, 256 is refused, and 259,
// which is 256 + 3, is refused whole instead of being cut down to 3. The warning names the class
// that declares the enumeration, which for SpatialiserEffect is MixerBusPanner.
INSTANTIATE_TEST_SUITE_P(Values, EnumerationValueTest,
    ::testing::Values(
        EnumerationCase { "first value", "SpatialiserEffect", "stereoToSurroundUserPanMode", "0", nullptr },
        EnumerationCase { "last value", "SpatialiserEffect", "stereoToSurroundUserPanMode", "1", nullptr },
        EnumerationCase { "past the last value", "SpatialiserEffect", "stereoToSurroundUserPanMode", "4",
            "MixerBusPanner::StereoToSurroundPanMode" },
        EnumerationCase { "below the first value", "SpatialiserEffect", "stereoToSurroundUserPanMode", "-1",
            "MixerBusPanner::StereoToSurroundPanMode" },
        EnumerationCase { "name instead of number", "SpatialiserEffect", "stereoToSurroundUserPanMode",
            "StereoToSurroundDiscrete", "MixerBusPanner::StereoToSurroundPanMode" },
        EnumerationCase {
            "gap in three values", "ThreeEQEffect", "crossoverSlope", "3", "ThreeEQEffect::CrossoverSlope" },
        EnumerationCase { "third value", "ThreeEQEffect", "crossoverSlope", "2", nullptr },
        EnumerationCase { "own class", "MixerBusPanner", "stereoToSurroundPanMode", "2",
            "MixerBusPanner::StereoToSurroundPanMode" },
        // A plain integer in its class: any integer is read.
        EnumerationCase {
            "no enumeration declared", "SpatialiserEffect", "distanceRolloffType", "7", nullptr },
        EnumerationCase { "combination of flags", "MixerBusPanner", "enabledSurroundSpeakers", "3", nullptr },
        EnumerationCase { "every flag", "MixerBusPanner", "enabledSurroundSpeakers", "255", nullptr },
        EnumerationCase { "no flag", "MixerBusPanner", "enabledSurroundSpeakers", "0", nullptr },
        EnumerationCase { "unknown flag", "MixerBusPanner", "enabledSurroundSpeakers", "256",
            "MixerBusPanner::SpeakerFlags" },
        EnumerationCase { "unknown flag among known ones", "MixerBusPanner", "enabledSurroundSpeakers", "259",
            "MixerBusPanner::SpeakerFlags" },
        EnumerationCase { "negative flags", "MixerBusPanner", "enabledSurroundSpeakers", "-1",
            "MixerBusPanner::SpeakerFlags" }),
    [](const ::testing::TestParamInfo<EnumerationCase>& info) {
        // The same rule as for the fault labels: "no flag" becomes "no_flag".
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

// A project whose file gives an effect's enumeration property a value it lacks opens: the
// property holds its default (the effect never sees the value) and the rest of the file is read.
TEST_F(BadInputTest, AnEnumerationValueTheEnumerationLacksOpensWithTheDefault)
{
    // Outlives the first project, since the effect is found by this id after reopening.
    QUuid effectId;
    {
        Project project(projectFolder());
        project.registry()->load();
        const QSet<ManagedObject*> chains
            = project.entity(QStringLiteral("MixerBusEffectChain"))->instances(false);
        // Fatal, because the only chain is taken from the set without a further check.
        ASSERT_EQ(chains.size(), 1);
        ManagedObject* effect = project.create(QStringLiteral("SpatialiserEffect"));
        ASSERT_NE(effect, nullptr);
        effectId = effect->id();
        (*chains.begin())->relationship("effects")->addDestinationWithoutUndo(effect);
        // Set to 0, which is not the default of 1, so the final check can tell a restored default
        // from the saved value.
        effect->property("stereoToSurroundUserPanMode")->applyValue(0);
        // A second value in the same object, to show later that it is still read.
        effect->property("userPanDirection")->applyValue(45.0f);
        // The effect was attached without an undo step, so each file is marked by hand to have
        // save() write it.
        for (ManagedObjectFileMapper* mapper : project.registry()->fileMappers())
            mapper->markModifiedUntilSaved();
        ASSERT_TRUE(project.unit->save());
    }
    const QString master = QDir(projectFolder()).filePath(QStringLiteral("Metadata/Master.xml"));
    QString text = QString::fromUtf8(readAll(master));
    const QRegularExpressionMatch saved = QRegularExpression(
        QStringLiteral("<property name=\"stereoToSurroundUserPanMode\">\\s*<value>(0)</value>"))
                                              .match(text);
    // Without a match the captured position would be -1 and the replacement below would have no
    // place to go.
    ASSERT_TRUE(saved.hasMatch()) << text.toStdString();
    // Replaces just the captured digit by its position; any other 0 in the file stays.
    text.replace(saved.capturedStart(1), saved.capturedLength(1), QStringLiteral("4"));
    writeAll(master, text.toUtf8());

    // Starts only now, so warnings from preparing the project do not count.
    WarningCollector collector;
    Project project(projectFolder());
    ASSERT_NO_THROW(project.registry()->load());
    EXPECT_NE(project.find(mKeptId), nullptr);
    ManagedObject* effect = project.find(effectId);
    ASSERT_NE(effect, nullptr);
    // Neither the saved 0 nor the written 4, but the default.
    EXPECT_EQ(effect->property("stereoToSurroundUserPanMode")->value().toString().toStdString(), "1");
    EXPECT_EQ(effect->property("userPanDirection")->value(), QVariant(45.0f));
    // Exactly one warning is allowed, with the real file's path and the effect's id.
    EXPECT_EQ(enumerationWarnings(collector).join(QLatin1Char('\n')).toStdString(),
        enumerationWarning(master, QStringLiteral("SpatialiserEffect.stereoToSurroundUserPanMode"), effectId,
            QStringLiteral("4"), QStringLiteral("MixerBusPanner::StereoToSurroundPanMode"))
            .toStdString());
}
