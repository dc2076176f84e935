// Command-line saves of copies of the example that a script edited: what the designer did reaches the
// files, what the save cannot place or had to leave out is named, and no file is removed that the
// designer did not delete. Every saved copy opens again.
#include "Entity.h"
#include "ExampleCommandLineTest.h"
#include "Model.h"
#include "ModelManager.h"
#include "PropertyDescription.h"
#include "ProjectTestSupport.h"
#include "RelationshipDescription.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

namespace kept_work {

// The root object of each of the example's object files.
struct RootObject
{
    QString file; // relative to the project folder
    QString className;
    QString id;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QList<RootObject> rootObjects(const QString& project)
{
    QList<RootObject> roots;
    static const QRegularExpression first(QStringLiteral("<object class=\"(\\w+)\" id=\"(\\{[^}]*\\})\""));
    QDirIterator files(QDir(project).filePath(QStringLiteral("Metadata")), { QStringLiteral("*.xml") }, QDir::Files,
        QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths.append(files.next());
    paths.sort();
    for (const QString& path : qAsConst(paths)) {
        const QRegularExpressionMatch match = first.match(QString::fromUtf8(readAll(path)));
        if (match.hasMatch())
            roots.append({ QDir(project).relativeFilePath(path), match.captured(1), match.captured(2) });
    }
    return roots;
}

// The file (relative) whose text defines the object.
QString fileDefining(const QString& project, const QString& id)
{
    const QByteArray needle = "id=\"" + id.toUtf8() + "\"";
    QDirIterator files(QDir(project).filePath(QStringLiteral("Metadata")), { QStringLiteral("*.xml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (readAll(path).contains(needle))
            return QDir(project).relativeFilePath(path);
    }
    return {};
}

// The destination the root object's own element names in the relationship, or empty.
QString storedDestination(const QString& text, const QString& id, const QByteArray& relationship)
{
    const int start = text.indexOf(QStringLiteral("id=\"%1\"").arg(id));
    const int end = text.indexOf(QStringLiteral("</object>"), start);
    const QRegularExpression link(QStringLiteral("<relationship name=\"%1\">\\s*<destination>(\\{[^}]*\\})</destination>")
                                      .arg(QString::fromLatin1(relationship)));
    const QRegularExpressionMatch match = link.match(text, start);
    return start >= 0 && match.hasMatch() && match.capturedStart() < end ? match.captured(1) : QString();
}

// A relationship of the entity that places it in the tree: the object is part of the graph through it
// when its destination is (the inverse cascades).
bool placesInTree(const RelationshipDescription* relationship)
{
    const RelationshipDescription* inverse = relationship->inverse;
    return relationship->storageType == StorageType::Persistent
        && relationship->encodingMethod == EncodingMethod::Reference && inverse
        && inverse->nullifyBehavior == NullifyBehavior::Cascade;
}

// A stored property of the entity a script can set, for the edit each case makes: its note or name, else a
// number, else a text.
QByteArray editableProperty(const Entity& entity)
{
    for (const QByteArray& name : { QByteArrayLiteral("note"), QByteArrayLiteral("name") }) {
        const PropertyDescription* property = entity.propertyDescription(name);
        if (property && property->storageType == StorageType::Persistent && property->dataType == DataType::String)
            return name;
    }
    for (const DataType::Type type : { DataType::Float, DataType::Double, DataType::Int, DataType::String }) {
        for (const PropertyDescription* property : entity.properties()) {
            if (property->storageType == StorageType::Persistent && property->dataType == type)
                return property->name;
        }
    }
    return {};
}

// Edits the property of the object with the id: a text is set, a number moved by the first step the model
// takes; prints "edited: <value>" and saves.
QString editScript(const QString& id, const QByteArray& property)
{
    return QStringLiteral("var o = sarnel.project.lookup('%1'), p = '%2';\n"
                          "if (typeof o[p] == 'string') { o[p] = 'kept by the save'; } else {\n"
                          "    var was = o[p];\n"
                          "    [1, -1, 0.5, -0.5].some(function (d) { try { o[p] = was + d; } catch (e) {} return o[p] != was; });\n"
                          "}\n"
                          "console.log('edited: ' + o[p]);\n"
                          "console.log('saved: ' + sarnel.project.save());\n")
        .arg(id, QString::fromLatin1(property));
}

QString writeScript(const QString& folder, const QString& name, const QString& text)
{
    const QString path = QDir(folder).filePath(name);
    writeAll(path, text.toUtf8());
    return path;
}

} // namespace kept_work

using namespace kept_work;

class SaveKeepsWorkCommandLineTest : public ExampleCommandLineTest
{
protected:
    static void SetUpTestSuite() { loadProjectModel(); }

    void SetUp() override
    {
        ExampleCommandLineTest::SetUp();
        model = ModelManager::instance()->currentModel();
        ASSERT_NE(model, nullptr);
    }

    std::vector<CommandLineResult> runAll(const std::vector<QStringList>& runs) const { return runAllCli(runs, 4); }

    Model* model = nullptr;
};

// For every class of the example's object files that a link places in the tree (from the schema), the link
// is made not to resolve: its destination an unknown id, the file holding the destination removed, or that
// file damaged. A script edits the object and saves: the save names the file as not placed and writes the
// edit to it, removes no file, and once the link resolves again the project opens with the edit. A damaged file
// leaves the project incomplete: the script is refused naming it, and no file is written.
TEST_F(SaveKeepsWorkCommandLineTest, AnObjectTheTreeCannotPlaceIsWrittenWhereItWasAndNamedNeverRemoved)
{
    const QString example = QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH);
    struct Case
    {
        std::string what;
        RootObject object;
        QByteArray property;
        // The destination of the link that places the object, and the unknown id put in its place.
        QString parentId;
        QString unknownId;
        // The file changed to break the link, relative, and its bytes before.
        QString brokenFile;
        QByteArray brokenBytes;
        bool removed = false;
        std::unique_ptr<QTemporaryDir> folder;
        QString project;
        // The value the script's edit left, as it printed it.
        QString edited;
        // The project's files once broken, before the script ran.
        QMap<QString, QByteArray> broken;
        bool damaged() const { return !removed && unknownId.isEmpty(); }
    };
    std::vector<Case> cases;
    // Per class: the first object, with its link given an unknown id; the first whose link's destination is
    // in a file that can go (not a singleton's), with that file removed and damaged.
    QSet<QString> classes;
    QSet<QString> classesWithHolderFile;
    const QList<RootObject> roots = rootObjects(example);
    for (const RootObject& object : roots) {
        const Entity* entity = model->entity(object.className);
        // A singleton the tree cannot place fails the open (the project is not opened, nothing is saved).
        if (!entity || entity->isSingleton() || classesWithHolderFile.contains(object.className))
            continue;
        const QString text = QString::fromUtf8(readAll(QDir(example).filePath(object.file)));
        for (const RelationshipDescription* relationship : entity->relationships()) {
            if (!placesInTree(relationship))
                continue;
            const QString parent = storedDestination(text, object.id, relationship->name);
            const QString parentFile = parent.isEmpty() ? QString() : fileDefining(example, parent);
            if (parentFile.isEmpty() || parentFile == object.file)
                continue;
            const QByteArray property = editableProperty(*entity);
            bool holderRemovable = false;
            for (const RootObject& root : roots) {
                const Entity* holderEntity = root.file == parentFile ? model->entity(root.className) : nullptr;
                if (holderEntity)
                    holderRemovable = !holderEntity->isSingleton();
            }
            const std::string base = object.className.toStdString() + " " + relationship->name.toStdString();
            if (!classes.contains(object.className))
                cases.push_back({ base + " naming an unknown id", object, property, parent,
                    QUuid::createUuid().toString(), object.file, {}, false, nullptr, {}, {}, {} });
            classes.insert(object.className);
            if (holderRemovable) {
                classesWithHolderFile.insert(object.className);
                cases.push_back({ base + ": the file holding its destination removed", object, property, parent, {},
                    parentFile, {}, true, nullptr, {}, {}, {} });
                cases.push_back({ base + ": the file holding its destination damaged", object, property, parent, {},
                    parentFile, {}, false, nullptr, {}, {}, {} });
            }
            break;
        }
    }
    // Events, folders, banks, buses, VCAs, snapshots, assets and more: the schema's classes the files hold.
    for (const char* expected : { "Event", "EventFolder", "Bank", "MixerGroup", "MixerVCA" })
        EXPECT_TRUE(classes.contains(QString::fromLatin1(expected))) << expected;
    // Events in a folder, folders in a folder, buses routed into a bus, each with a file of its own.
    for (const char* expected : { "Event", "EventFolder", "MixerGroup" })
        EXPECT_TRUE(classesWithHolderFile.contains(QString::fromLatin1(expected))) << expected;
    ASSERT_GT(cases.size(), size_t(10));

    std::vector<QStringList> runs;
    for (Case& c : cases) {
        ASSERT_FALSE(c.property.isEmpty()) << c.what;
        c.folder = std::make_unique<QTemporaryDir>();
        c.project = copyExample(*c.folder);
        const QString broken = QDir(c.folder->path()).filePath(c.brokenFile);
        c.brokenBytes = readAll(broken);
        if (c.removed) {
            ASSERT_TRUE(QFile::remove(broken));
        } else if (!c.unknownId.isEmpty()) {
            QByteArray bytes = c.brokenBytes;
            bytes.replace(c.parentId.toUtf8(), c.unknownId.toUtf8());
            ASSERT_TRUE(writeAll(broken, bytes));
        } else {
            // One stray "<" after the header.
            QByteArray bytes = c.brokenBytes;
            bytes.insert(bytes.indexOf("<objects"), "<");
            ASSERT_TRUE(writeAll(broken, bytes));
        }
        const QString script = writeScript(c.folder->path(), QStringLiteral("edit.js"),
            editScript(c.object.id, c.property));
        c.broken = folderContents(c.folder->path());
        runs.push_back({ QStringLiteral("-script"), script, c.project });
    }
    const std::vector<CommandLineResult> saved = runAll(runs);

    std::vector<QStringList> reopens;
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const CommandLineResult& result = saved[i];
        const QString objectFile = QDir(c.folder->path()).filePath(c.object.file);
        if (c.damaged()) {
            // A file that does not read leaves the project incomplete: the script is told so, naming the file,
            // and nothing is written.
            EXPECT_NE(result.exitCode, 0) << result.out.toStdString();
            EXPECT_TRUE(result.out.contains(QStringLiteral("The project is incomplete"))) << result.out.toStdString();
            EXPECT_TRUE(result.out.contains(QDir::toNativeSeparators(QDir(c.folder->path()).filePath(c.brokenFile))))
                << result.out.toStdString();
            EXPECT_FALSE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
            EXPECT_EQ(folderContents(c.folder->path()), c.broken) << "a file changed";
            ASSERT_TRUE(writeAll(QDir(c.folder->path()).filePath(c.brokenFile), c.brokenBytes));
            const QString check = writeScript(c.folder->path(), QStringLiteral("check.js"),
                QStringLiteral("var o = sarnel.project.lookup('%1');\n"
                               "console.log('placed: ' + o.isValid + ' ');\n")
                    .arg(c.object.id));
            reopens.push_back({ QStringLiteral("-diagnostic"), QStringLiteral("-script"), check, c.project });
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
        EXPECT_TRUE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
        // Named as not placed, with its file.
        const int named = result.out.indexOf(QStringLiteral("These objects are not placed in the project's tree"));
        EXPECT_GE(named, 0) << result.out.toStdString();
        EXPECT_TRUE(result.out.indexOf(QDir::toNativeSeparators(objectFile) + QStringLiteral(": the ") + c.object.className, named) > named)
            << result.out.toStdString();
        // The edit is in the object's file, and no file of the original is gone but the one the case removed.
        const QRegularExpressionMatch edit = QRegularExpression(QStringLiteral("edited: (.*)\n")).match(result.out);
        ASSERT_TRUE(edit.hasMatch()) << result.out.toStdString();
        c.edited = edit.captured(1);
        EXPECT_NE(readAll(objectFile), readAll(QDir(example).filePath(c.object.file)));
        const QMap<QString, QByteArray> before = folderContents(example);
        const QMap<QString, QByteArray> after = folderContents(c.folder->path());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != c.brokenFile || !c.removed) {
                EXPECT_TRUE(after.contains(it.key())) << it.key().toStdString() << " was removed";
            }
        }
        // The link made whole again: every file opens, and the project validates with the edit.
        if (!c.unknownId.isEmpty()) {
            QByteArray bytes = readAll(objectFile);
            EXPECT_TRUE(bytes.contains(c.unknownId.toUtf8())) << "the link that did not resolve was kept";
            bytes.replace(c.unknownId.toUtf8(), c.parentId.toUtf8());
            ASSERT_TRUE(writeAll(objectFile, bytes));
        } else {
            ASSERT_TRUE(writeAll(QDir(c.folder->path()).filePath(c.brokenFile), c.brokenBytes));
        }
        const QString check = writeScript(c.folder->path(), QStringLiteral("check.js"),
            QStringLiteral("var o = sarnel.project.lookup('%1');\n"
                           "console.log('placed: ' + o.isValid + ' ' + o.%2);\n")
                .arg(c.object.id, QString::fromLatin1(c.property)));
        reopens.push_back({ QStringLiteral("-diagnostic"), QStringLiteral("-script"), check, c.project });
    }
    const std::vector<CommandLineResult> reopened = runAll(reopens);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(reopened[i].exitCode, 0) << reopened[i].out.toStdString();
        EXPECT_TRUE(reopened[i].out.contains(QStringLiteral("Project validation completed successfully.")))
            << reopened[i].out.toStdString();
        EXPECT_TRUE(reopened[i].out.contains(QStringLiteral("placed: true ") + cases[i].edited))
            << reopened[i].out.toStdString();
    }
}

namespace kept_work {

// Sets the properties on the object the walk reaches (`o`) before anything reads it, through its attribute
// or through its property map, to the first of its candidates the model takes; prints "set <name>=<value as
// JSON>", then saves.
QString setEveryKindScript(const QString& walk, const QMap<QString, QStringList>& candidates, bool throughMap)
{
    QStringList entries;
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it)
        entries.append(QStringLiteral("['%1', [%2]]").arg(it.key(), it.value().join(QStringLiteral(", "))));
    return QStringLiteral(
        "%1\n"
        "if (!o) throw new Error('the walk reached nothing');\n"
        "[%2].forEach(function (e) {\n"
        "    var p = e[0];\n"
        "    e[1].some(function (v) { try { if (%3) o.properties[p].setValue(v); else o[p] = v; return true; } catch (x) { return false; } });\n"
        "});\n"
        "[%2].forEach(function (e) { console.log('set ' + e[0] + '=' + JSON.stringify(o[e[0]])); });\n"
        "console.log('saved: ' + sarnel.project.save());\n")
        .arg(walk, entries.join(QStringLiteral(", ")), QLatin1String(throughMap ? "true" : "false"));
}

// The value the object's file gives the property, else the schema's default.
QString storedValue(const QString& text, const QString& id, const PropertyDescription& property)
{
    const int start = text.indexOf(QStringLiteral("id=\"%1\"").arg(id));
    const int end = text.indexOf(QStringLiteral("</object>"), start);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<property name=\"%1\">\\s*<value>([^<]*)</value>").arg(QString::fromLatin1(property.name)))
              .match(text, start);
    return start >= 0 && match.hasMatch() && match.capturedStart() < end ? match.captured(1) : property.defaultValue.toString();
}

// Values that differ from the stored one, as script literals: a text, the other truth, the next numbers.
QStringList candidatesFor(const PropertyDescription& property, const QString& stored)
{
    switch (property.dataType) {
    case DataType::String:
        return { QStringLiteral("'walked %1'").arg(QString::fromLatin1(property.name)) };
    case DataType::Bool:
        return { stored == QLatin1String("true") || stored == QLatin1String("1") ? QStringLiteral("false") : QStringLiteral("true") };
    default: {
        const double value = stored.toDouble();
        return { QString::number(value + 1), QString::number(value - 1), QString::number(value + 0.5) };
    }
    }
}

QString readBackScript(const QString& id, const QStringList& properties)
{
    return QStringLiteral("var o = sarnel.project.lookup('%1');\n"
                          "[%2].forEach(function (p) { console.log('set ' + p + '=' + JSON.stringify(o[p])); });\n")
        .arg(id, QStringLiteral("'") + properties.join(QStringLiteral("', '")) + QStringLiteral("'"));
}

QStringList linesStarting(const QString& out, const QString& start)
{
    QStringList lines;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(start))
            lines.append(line);
    }
    return lines;
}

} // namespace kept_work

// Objects read lazily (their files read in part as the project opens), reached by each walk the script API
// offers from a fresh open: the holder's attribute and its relationship map, a lookup by id, the class's
// instances. Each stored property kind of the class is set, through the attribute or the property map; the
// save writes them all, and the files read back give them.
TEST_F(SaveKeepsWorkCommandLineTest, EveryPropertyKindSetOnAnObjectReadLazilyReachesItsFileWhateverTheWalk)
{
    const QString example = QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH);
    struct Case
    {
        std::string what;
        QString id;
        QMap<QString, QStringList> candidates;
        std::unique_ptr<QTemporaryDir> folder;
        QString project;
    };
    std::vector<Case> cases;
    QSet<QString> lazyClasses;
    const QList<RootObject> roots = rootObjects(example);
    for (const RootObject& object : roots) {
        const Entity* entity = model->entity(object.className);
        if (!entity || !entity->isLazyLoadSupported().toBool() || lazyClasses.contains(object.className))
            continue;
        // One stored property of each kind.
        const QString text = QString::fromUtf8(readAll(QDir(example).filePath(object.file)));
        QMap<QString, QStringList> candidates;
        QSet<int> kinds;
        for (const PropertyDescription* property : entity->properties()) {
            if (property->storageType == StorageType::Persistent && !kinds.contains(property->dataType)) {
                kinds.insert(property->dataType);
                candidates.insert(QString::fromLatin1(property->name),
                    candidatesFor(*property, storedValue(text, object.id, *property)));
            }
        }
        // The holder that lists it: the destination of the link that places it in the tree.
        QString holder;
        QByteArray listing;
        for (const RelationshipDescription* relationship : entity->relationships()) {
            if (placesInTree(relationship) && !storedDestination(text, object.id, relationship->name).isEmpty()) {
                holder = storedDestination(text, object.id, relationship->name);
                listing = relationship->inverseName;
                break;
            }
        }
        if (holder.isEmpty())
            continue;
        lazyClasses.insert(object.className);
        const QString pick = QStringLiteral(".filter(function (x) { return x.id == '%1'; })[0]").arg(object.id);
        const struct
        {
            const char* what;
            QString walk;
            bool throughMap;
        } walks[] = {
            { "the holder's attribute", QStringLiteral("var o = sarnel.project.lookup('%1').%2%3;").arg(holder, QString::fromLatin1(listing), pick), false },
            { "the holder's relationship map", QStringLiteral("var o = sarnel.project.lookup('%1').relationships.%2.destinations%3;").arg(holder, QString::fromLatin1(listing), pick), true },
            { "a lookup by id", QStringLiteral("var o = sarnel.project.lookup('%1');").arg(object.id), false },
            { "the class's instances", QStringLiteral("var o = sarnel.project.model.%1.findInstances()%2;").arg(object.className, pick), true },
        };
        // Each property on a fresh open of its own: an edit that reads the object in full would hide the loss
        // of the others.
        for (const auto& walk : walks) {
            for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
                const QMap<QString, QStringList> one { { it.key(), it.value() } };
                Case c { object.className.toStdString() + "." + it.key().toStdString() + " reached by " + walk.what,
                    object.id, one, std::make_unique<QTemporaryDir>(), {} };
                c.project = copyExample(*c.folder);
                writeScript(c.folder->path(), QStringLiteral("edit.js"), setEveryKindScript(walk.walk, one, walk.throughMap));
                cases.push_back(std::move(c));
            }
        }
    }
    ASSERT_TRUE(lazyClasses.contains(QStringLiteral("Event")));

    std::vector<QStringList> runs;
    for (const Case& c : cases)
        runs.push_back({ QStringLiteral("-script"), QDir(c.folder->path()).filePath(QStringLiteral("edit.js")), c.project });
    const std::vector<CommandLineResult> edited = runAll(runs);
    std::vector<QStringList> reads;
    for (const Case& c : cases) {
        const QString script = writeScript(c.folder->path(), QStringLiteral("read.js"), readBackScript(c.id, c.candidates.keys()));
        reads.push_back({ QStringLiteral("-script"), script, c.project });
    }
    const std::vector<CommandLineResult> read = runAll(reads);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(edited[i].exitCode, 0) << edited[i].out.toStdString();
        EXPECT_TRUE(edited[i].out.contains(QStringLiteral("saved: true"))) << edited[i].out.toStdString();
        const QStringList set = linesStarting(edited[i].out, QStringLiteral("set "));
        // Each property holds one of its new values: none kept the value its file gave it.
        ASSERT_EQ(set.size(), cases[i].candidates.size()) << edited[i].out.toStdString();
        for (const QString& line : set) {
            const QString name = line.mid(4, line.indexOf(QLatin1Char('=')) - 4);
            QStringList wanted = cases[i].candidates.value(name);
            wanted.replaceInStrings(QStringLiteral("'"), QStringLiteral("\""));
            EXPECT_TRUE(wanted.contains(line.mid(line.indexOf(QLatin1Char('=')) + 1))) << line.toStdString();
        }
        EXPECT_EQ(linesStarting(read[i].out, QStringLiteral("set ")), set) << read[i].out.toStdString();
    }
}

// A script that walks every folder and gives each event a note: every event's file holds it after the save.
TEST_F(SaveKeepsWorkCommandLineTest, ANoteGivenToEveryEventOfAFolderWalkIsInEveryEventFile)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QString script = writeScript(folder.path(), QStringLiteral("notes.js"),
        QStringLiteral("var edited = 0;\n"
                       "(function walk(f) {\n"
                       "    f.items.forEach(function (x) {\n"
                       "        if (x.isOfType('EventFolder')) walk(x); else if (x.isOfType('Event')) { x.note = 'walked'; ++edited; }\n"
                       "    });\n"
                       "})(sarnel.project.workspace.masterEventFolder);\n"
                       "console.log('edited ' + edited);\n"
                       "console.log('saved: ' + sarnel.project.save());\n"));
    const CommandLineResult result = runCli({ QStringLiteral("-script"), script, project });
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
    const QDir events(QDir(folder.path()).filePath(QStringLiteral("Metadata/Event")));
    int noted = 0;
    const QStringList files = events.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    for (const QString& file : files)
        noted += readAll(events.filePath(file)).contains("<value>walked</value>") ? 1 : 0;
    EXPECT_GT(files.size(), 10);
    EXPECT_EQ(noted, files.size());
    EXPECT_TRUE(result.out.contains(QStringLiteral("edited %1\n").arg(files.size()))) << result.out.toStdString();
}

// A link the open left out (it names an object of another class than the relationship takes): a script edits the object that held it and saves. The save writes the file without the link, and
// says so, naming the file, the object and the relationship; it says it once.
TEST_F(SaveKeepsWorkCommandLineTest, ASaveThatWritesAFileWithoutALinkTheOpenLeftOutNamesIt)
{
    const QString example = QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH);
    struct Case
    {
        std::string what;
        RootObject object;
        QByteArray relationship;
        QString destination;
    };
    std::vector<Case> cases;
    const QList<RootObject> roots = rootObjects(example);
    // From the schema: for each class, its first stored reference that is not its place in the tree, pointed at
    // an object of a class it does not take.
    QSet<QString> classes;
    for (const RootObject& object : roots) {
        const Entity* entity = model->entity(object.className);
        if (!entity || entity->isSingleton() || classes.contains(object.className))
            continue;
        const QString text = QString::fromUtf8(readAll(QDir(example).filePath(object.file)));
        for (const RelationshipDescription* relationship : entity->relationships()) {
            if (relationship->storageType != StorageType::Persistent
                || relationship->encodingMethod != EncodingMethod::Reference || placesInTree(relationship)
                || storedDestination(text, object.id, relationship->name).isEmpty() || !relationship->destinationEntity)
                continue;
            for (const RootObject& stranger : roots) {
                const Entity* strangerEntity = model->entity(stranger.className);
                if (stranger.file != object.file && strangerEntity
                    && !strangerEntity->isOfType(relationship->destinationEntity->name(), true)) {
                    cases.push_back({ object.className.toStdString() + "." + relationship->name.toStdString()
                            + " naming a " + stranger.className.toStdString(),
                        object, relationship->name, stranger.id });
                    classes.insert(object.className);
                    break;
                }
            }
            if (classes.contains(object.className))
                break;
        }
    }
    ASSERT_GE(cases.size(), size_t(3));
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<QStringList> runs;
    for (const Case& c : cases) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString project = copyExample(*folders.back());
        const QString file = QDir(folders.back()->path()).filePath(c.object.file);
        QByteArray bytes = readAll(file);
        const QString was = storedDestination(QString::fromUtf8(bytes), c.object.id, c.relationship);
        ASSERT_FALSE(was.isEmpty()) << c.what;
        const int at = bytes.indexOf("<relationship name=\"" + c.relationship + "\">");
        bytes.replace(bytes.indexOf(was.toUtf8(), at), was.size(), c.destination.toUtf8());
        ASSERT_TRUE(writeAll(file, bytes));
        const QString script = writeScript(folders.back()->path(), QStringLiteral("edit.js"),
            editScript(c.object.id, editableProperty(*model->entity(c.object.className)))
                + QStringLiteral("console.log('saved again: ' + sarnel.project.save());\n"));
        runs.push_back({ QStringLiteral("-script"), script, project });
    }
    const std::vector<CommandLineResult> results = runAll(runs);
    const QString told = QStringLiteral("The save wrote these object files without the links the open left out");
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QString& out = results[i].out;
        EXPECT_EQ(results[i].exitCode, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("saved: true"))) << out.toStdString();
        const QString file = QDir::toNativeSeparators(QDir(folders[i]->path()).filePath(cases[i].object.file));
        const int at = out.indexOf(told);
        EXPECT_GE(at, 0) << out.toStdString();
        if (at < 0)
            continue;
        EXPECT_EQ(out.count(told), 1) << out.toStdString();
        EXPECT_LT(at, out.indexOf(QStringLiteral("saved: true")));
        bool named = false;
        for (const QString& line : out.mid(at).split(QLatin1Char('\n'))) {
            named = named
                || (line.startsWith(file + QLatin1Char(':')) && line.contains(cases[i].object.id)
                    && line.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(cases[i].relationship))));
        }
        EXPECT_TRUE(named) << out.toStdString();
    }
}

// Each required relationship the event files store, left out of an event's file or naming an id no file holds:
// validation names the file, the object and the relationship.
TEST_F(SaveKeepsWorkCommandLineTest, AMissingRequiredRelationshipIsNamedWithItsFileByValidation)
{
    const QString example = QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH);
    QString beep;
    for (const RootObject& root : rootObjects(example)) {
        if (root.className == QLatin1String("Event") && readAll(QDir(example).filePath(root.file)).contains("<value>Beep</value>"))
            beep = QDir(example).filePath(root.file);
    }
    ASSERT_FALSE(beep.isEmpty());
    const QString text = QString::fromUtf8(readAll(beep));
    const QString id = QFileInfo(beep).completeBaseName();
    const Entity* event = model->entity(QStringLiteral("Event"));
    ASSERT_NE(event, nullptr);
    struct Case
    {
        std::string what;
        QByteArray relationship;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    for (const RelationshipDescription* relationship : event->relationships()) {
        if (relationship->isRequired.type() != QVariant::Bool || !relationship->isRequired.toBool()
            || relationship->encodingMethod != EncodingMethod::Reference)
            continue;
        const QString destination = storedDestination(text, id, relationship->name);
        if (destination.isEmpty())
            continue;
        const QRegularExpression element(QStringLiteral("\\s*<relationship name=\"%1\">.*?</relationship>")
                                             .arg(QString::fromLatin1(relationship->name)),
            QRegularExpression::DotMatchesEverythingOption);
        QString without = text;
        without.remove(element.match(text, text.indexOf(id)).capturedStart(), element.match(text, text.indexOf(id)).capturedLength());
        cases.push_back({ relationship->name.toStdString() + " left out", relationship->name, without.toUtf8() });
        QString dangling = text;
        dangling.replace(destination, QUuid::createUuid().toString());
        cases.push_back({ relationship->name.toStdString() + " naming an id no file holds", relationship->name, dangling.toUtf8() });
    }
    ASSERT_FALSE(cases.empty());
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<QStringList> runs;
    for (const Case& c : cases) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        const QString project = copyExample(*folders.back());
        ASSERT_TRUE(writeAll(QDir(folders.back()->path()).filePath(QDir(example).relativeFilePath(beep)), c.bytes));
        runs.push_back({ QStringLiteral("-diagnostic"), project });
    }
    const std::vector<CommandLineResult> results = runAll(runs);
    const QString file = QDir::toNativeSeparators(QDir(example).relativeFilePath(beep));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(results[i].exitCode, 1) << results[i].out.toStdString();
        bool named = false;
        for (const QString& line : results[i].out.split(QLatin1Char('\n'))) {
            named = named
                || (line.contains(QStringLiteral("(%1): the Event \"Beep\" %2: ").arg(file, id))
                    && line.contains(QStringLiteral("its required \"%1\" names ").arg(QString::fromLatin1(cases[i].relationship))));
        }
        EXPECT_TRUE(named) << results[i].out.toStdString();
    }
}

// Files changed on disk while a script runs (as a checkout or another tool's save changes them): the save writes
// over none of them. One the script edited is named and the save fails, nothing written, the outside change kept;
// one it did not edit is read again, so that the script sees it.
TEST_F(SaveKeepsWorkCommandLineTest, AScriptsSaveWritesOverNoFileChangedOnDiskSinceTheOpen)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    QString edited;
    QString other;
    for (const RootObject& root : rootObjects(folder.path())) {
        const QByteArray bytes = readAll(QDir(folder.path()).filePath(root.file));
        if (root.className == QLatin1String("Event") && bytes.contains("<value>Beep</value>"))
            edited = root.id;
        if (root.className == QLatin1String("Event") && bytes.contains("<value>Impact</value>"))
            other = root.id;
    }
    ASSERT_FALSE(edited.isEmpty() || other.isEmpty());
    const QString editedFile = QDir(folder.path()).filePath(QStringLiteral("Metadata/Event/%1.xml").arg(edited));
    const QString otherFile = QDir(folder.path()).filePath(QStringLiteral("Metadata/Event/%1.xml").arg(other));
    const QString script = writeScript(folder.path(), QStringLiteral("outside.js"),
        QStringLiteral("function rewrite(path, from, to) {\n"
                       "    var f = sarnel.system.getFile(path); f.open(sarnel.system.openMode.ReadOnly);\n"
                       "    var t = f.readText(1000000); f.close();\n"
                       "    f = sarnel.system.getFile(path); f.open(sarnel.system.openMode.WriteOnly); f.writeText(t.replace(from, to)); f.close();\n"
                       "}\n"
                       "var edited = sarnel.project.lookup('%1'), other = sarnel.project.lookup('%2');\n"
                       "console.log('other before: ' + other.name);\n"
                       "edited.note = 'edited by the script';\n"
                       "rewrite('%3', '<value>Beep</value>', '<value>Beep Outside</value>');\n"
                       "rewrite('%4', '<value>Impact</value>', '<value>Impact Outside</value>');\n"
                       "console.log('saved: ' + sarnel.project.save());\n"
                       "console.log('other after: ' + sarnel.project.lookup('%2').name);\n")
            .arg(edited, other, editedFile, otherFile));
    const CommandLineResult result = runCli({ QStringLiteral("-script"), script, project });
    const QString& out = result.out;
    EXPECT_TRUE(out.contains(QStringLiteral("other before: Impact\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("saved: false"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("These object files changed on disk since Zevo Sarnel read or saved them")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QDir::toNativeSeparators(editedFile) + QStringLiteral(" (Event Beep)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("other after: Impact Outside\n"))) << out.toStdString();
    EXPECT_TRUE(readAll(editedFile).contains("<value>Beep Outside</value>"));
    EXPECT_FALSE(readAll(editedFile).contains("edited by the script"));
    EXPECT_TRUE(readAll(otherFile).contains("<value>Impact Outside</value>"));
}
