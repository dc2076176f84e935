// Command-line saves of copies of the example that a script edited: what the designer did reaches the
// files, what the save cannot place or had to leave out is named, and no file is removed that the
// designer did not delete. Every saved copy opens again.
#include "Entity.h"
#include "ExampleCommandLineTest.h"
#include "LargeProject.h"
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

#include <unistd.h>

#include <algorithm>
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
            EXPECT_NE(result.exitCode, 0) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(QStringLiteral("The project is incomplete"))) << result.said().toStdString();
            EXPECT_TRUE(result.said().contains(QDir::toNativeSeparators(QDir(c.folder->path()).filePath(c.brokenFile))))
                << result.said().toStdString();
            EXPECT_FALSE(result.said().contains(QStringLiteral("saved: true"))) << result.said().toStdString();
            EXPECT_EQ(folderContents(c.folder->path()), c.broken) << "a file changed";
            ASSERT_TRUE(writeAll(QDir(c.folder->path()).filePath(c.brokenFile), c.brokenBytes));
            const QString check = writeScript(c.folder->path(), QStringLiteral("check.js"),
                QStringLiteral("var o = sarnel.project.lookup('%1');\n"
                               "console.log('placed: ' + o.isValid + ' ');\n")
                    .arg(c.object.id));
            reopens.push_back({ QStringLiteral("-diagnostic"), QStringLiteral("-script"), check, c.project });
            continue;
        }
        EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("saved: true"))) << result.said().toStdString();
        // Named as not placed, with its file.
        const int named = result.said().indexOf(QStringLiteral("These objects are not placed in the project's tree"));
        EXPECT_GE(named, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().indexOf(QDir::toNativeSeparators(objectFile) + QStringLiteral(": the ") + c.object.className, named) > named)
            << result.said().toStdString();
        // The edit is in the object's file, and no file of the original is gone but the one the case removed.
        const QRegularExpressionMatch edit = QRegularExpression(QStringLiteral("edited: (.*)\n")).match(result.said());
        ASSERT_TRUE(edit.hasMatch()) << result.said().toStdString();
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
        EXPECT_EQ(reopened[i].exitCode, 0) << reopened[i].said().toStdString();
        EXPECT_TRUE(reopened[i].said().contains(QStringLiteral("Project validation completed successfully.")))
            << reopened[i].said().toStdString();
        EXPECT_TRUE(reopened[i].said().contains(QStringLiteral("placed: true ") + cases[i].edited))
            << reopened[i].said().toStdString();
    }
}

namespace kept_work {

// Lists every link the script API's relationship readers give, from the project's workspace outwards: each
// attribute of an object whose value is an object or a list of them (the attributes are those the object's
// wrapper enumerates) and each destination of its relationship map, one line per link:
// "walk <holder id> <holder class> <name> attribute|map <destination id> <destination class>".
const char* const kWalkListScript = R"(
var seen = {}, queue = [];
function isObject(v) { return v !== null && typeof v == 'object' && typeof v.isOfType == 'function' && typeof v.id == 'string'; }
function visit(o) { if (isObject(o) && !seen[o.id]) { seen[o.id] = true; queue.push(o); } }
visit(sarnel.project.workspace);
while (queue.length) {
    var o = queue.shift();
    for (var n in o) {
        if (n.charAt(0) == '_' || n == 'relationships' || n == 'properties') continue;
        var v = o[n];
        (v instanceof Array ? v : [v]).forEach(function (d) {
            if (isObject(d)) { console.log('walk ' + o.id + ' ' + o.entity + ' ' + n + ' attribute ' + d.id + ' ' + d.entity); visit(d); }
        });
    }
    for (var n in o.relationships) {
        var r = o.relationships[n];
        if (r && r.destinations instanceof Array)
            r.destinations.forEach(function (d) { console.log('walk ' + o.id + ' ' + o.entity + ' ' + n + ' map ' + d.id + ' ' + d.entity); visit(d); });
    }
}
)";

// What the edit and read-back scripts share: `pick` finds the object with the id in a reader's value, `shown`
// gives a property's value or a relationship's destination ids as JSON.
const char* const kWalkHelpers = R"(
function isObject(v) { return v !== null && typeof v == 'object' && typeof v.isOfType == 'function' && typeof v.id == 'string'; }
function pick(v, id) { return (v instanceof Array ? v : [v]).filter(function (x) { return isObject(x) && x.id == id; })[0]; }
function shown(o, p) {
    var v = o[p];
    return JSON.stringify(v instanceof Array ? v.map(function (x) { return x.id; }) : isObject(v) ? v.id : v);
}
)";

struct WalkLink
{
    QString holder;
    QString holderClass;
    QString name;
    bool throughMap = false;
    QString destination;
    QString className;
};

QList<WalkLink> listedLinks(const QString& out)
{
    QList<WalkLink> links;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() == 7 && words[0] == QLatin1String("walk"))
            links.append({ words[1], words[2], words[3], words[4] == QLatin1String("map"), words[5], words[6] });
    }
    return links;
}

// The file (relative) that defines each object of the project.
QHash<QString, QString> definingFiles(const QString& project)
{
    QHash<QString, QString> files;
    static const QRegularExpression object(QStringLiteral("<object class=\"\\w+\" id=\"(\\{[^}]*\\})\""));
    QDirIterator paths(QDir(project).filePath(QStringLiteral("Metadata")), { QStringLiteral("*.xml") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (paths.hasNext()) {
        const QString path = paths.next();
        QRegularExpressionMatchIterator it = object.globalMatch(QString::fromUtf8(readAll(path)));
        while (it.hasNext())
            files.insert(it.next().captured(1), QDir(project).relativeFilePath(path));
    }
    return files;
}

// The text of the object's own element in a file's text (the elements stand side by side), or empty.
QString objectElement(const QString& text, const QString& id)
{
    const int start = text.indexOf(QStringLiteral("id=\"%1\"").arg(id));
    if (start < 0)
        return {};
    const int next = text.indexOf(QStringLiteral("<object "), start);
    const int end = text.indexOf(QStringLiteral("</object>"), start);
    return text.mid(start, (next < 0 || (end >= 0 && end < next) ? end : next) - start);
}

// The destinations the element stores in the relationship.
QStringList storedLinks(const QString& element, const QByteArray& relationship)
{
    const QRegularExpressionMatch block
        = QRegularExpression(QStringLiteral("<relationship name=\"%1\">(.*?)</relationship>").arg(QString::fromLatin1(relationship)),
            QRegularExpression::DotMatchesEverythingOption)
              .match(element);
    QStringList links;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("<destination>(\\{[^}]*\\})</destination>")).globalMatch(block.captured(1));
    while (it.hasNext())
        links.append(it.next().captured(1));
    return links;
}

// The value the object's file gives the property, else the schema's default.
QString storedValue(const QString& text, const QString& id, const PropertyDescription& property)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<property name=\"%1\">\\s*<value>([^<]*)</value>").arg(QString::fromLatin1(property.name)))
              .match(objectElement(text, id));
    return match.hasMatch() ? match.captured(1) : property.defaultValue.toString();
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

// A relationship the object's file or its destination's file stores by reference: a script's edit of it must
// reach one of those files.
bool storedByReference(const RelationshipDescription& relationship)
{
    const RelationshipDescription* inverse = relationship.inverse;
    return relationship.storageType == StorageType::Persistent && relationship.encodingMethod != EncodingMethod::Embed
        && (!inverse || inverse->encodingMethod != EncodingMethod::Embed)
        && (relationship.encodingMethod == EncodingMethod::Reference || (inverse && inverse->encodingMethod == EncodingMethod::Reference));
}

// One edit of one object: reached by a walk from a fresh open, one property or relationship set.
struct WalkStep
{
    std::string what;
    QString id;
    QString className;
    QString file;
    // Script text that leaves the object the walk reaches in `o`.
    QString walk;
    bool throughMap = false;
    QString name;
    // Script literals for a property; destination ids for a relationship.
    QStringList candidates;
    const RelationshipDescription* relationship = nullptr;
    // Files the walk and the edit read besides the object's own: no other step of the run may edit an object
    // of them (its reading would read that object in full before its edit).
    QSet<QString> touched;
    // Files whose objects the edit changes: the object's, a new destination's.
    QSet<QString> changed;
};

// The edit of the step, then the value it left: "set <id> <name>=<JSON>".
QString stepScript(const WalkStep& step, const QString& name, int index)
{
    QString set;
    if (!step.relationship) {
        set = QStringLiteral("if (%1) o.properties[p].setValue(v); else o[p] = v;").arg(QLatin1String(step.throughMap ? "true" : "false"));
    } else {
        const bool assign = step.relationship->cardinality == Cardinality::ToOne && !step.throughMap;
        set = QStringLiteral("v = sarnel.project.lookup(v); %1").arg(assign ? QStringLiteral("o[p] = v;") : QStringLiteral("o.relationships[p].add(v);"));
    }
    return QStringLiteral("(function () {\n"
                          "    %1\n"
                          "    var p = '%2', id = '%3', errors = [];\n"
                          "    if (!o) { console.log('unreached ' + id + ' ' + p); return; }\n"
                          "    var taken = [%4].some(function (v) { try { %5 return true; } catch (x) { errors.push(String(x)); return false; } });\n"
                          "    if (!taken) console.log('refused ' + id + ' ' + p + ': ' + errors.join('; '));\n"
                          "    edited[%6] = o;\n"
                          "})();\n")
        .arg(step.walk, name, step.id,
            step.relationship ? QStringLiteral("'") + step.candidates.join(QStringLiteral("', '")) + QStringLiteral("'") : step.candidates.join(QStringLiteral(", ")),
            set)
        .arg(index);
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

// Objects read lazily (their files read in part as the project opens), reached from a fresh open by every
// relationship walk the script API offers (each attribute and relationship-map reader that reaches an object
// of the class from another file, as the API lists them, a lookup by id, the class's instances). Each stored
// property kind of the class and each relationship a file stores by reference is set, property through the
// attribute or the property map, relationship by assignment or the map's add; the save writes them all: the
// files hold the links, and a fresh open reads every value back.
TEST_F(SaveKeepsWorkCommandLineTest, EveryPropertyKindSetOnAnObjectReadLazilyReachesItsFileWhateverTheWalk)
{
    const QString example = QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH);
    QTemporaryDir listing;
    const QString listed = copyExample(listing);
    const QString listScript = writeScript(listing.path(), QStringLiteral("walks.js"), QString::fromLatin1(kWalkListScript));
    const CommandLineResult walked = runCli({ QStringLiteral("-script"), listScript, listed });
    ASSERT_EQ(walked.exitCode, 0) << walked.said().toStdString();
    const QList<WalkLink> links = listedLinks(walked.said());
    ASSERT_GT(links.size(), 100) << walked.said().toStdString();

    const QHash<QString, QString> files = definingFiles(example);
    const QList<RootObject> roots = rootObjects(example);
    QHash<QString, QString> rootFiles;
    QHash<QString, QSet<QString>> classFiles;
    for (const RootObject& root : roots) {
        rootFiles.insert(root.id, root.file);
        classFiles[root.className].insert(root.file);
    }

    // The files a walk through the holder's relationship may read: the holder's, its destinations'.
    const auto listedFiles = [&links, &files](const QString& holder, const QString& name) {
        QSet<QString> listed { files.value(holder) };
        for (const WalkLink& link : links) {
            if (link.holder == holder && link.name == name)
                listed.insert(files.value(link.destination));
        }
        return listed;
    };

    // Every step: per lazily read class, each walk that reaches its objects (each reader of each holder
    // class's relationship that reaches one from another file, a lookup, the class's instances) with each
    // kind; the object of each step taken in turn among those the walk reaches, so that runs share out.
    std::vector<WalkStep> steps;
    QSet<QString> classesWithRelationshipSet;
    QSet<QString> readers;
    QSet<QString> lazyClasses;
    for (const RootObject& root : roots) {
        const Entity* entity = model->entity(root.className);
        if (entity && entity->isLazyLoadSupported().toBool())
            lazyClasses.insert(root.className);
    }
    for (const QString& className : qAsConst(lazyClasses)) {
        const Entity* entity = model->entity(className);
        struct Walk
        {
            QString what;
            bool throughMap;
            // (holder id or empty, object id) of each object the walk reaches.
            QList<QPair<QString, QString>> reached;
        };
        QMap<QString, Walk> walks;
        QList<QPair<QString, QString>> everyObject;
        for (const RootObject& root : roots) {
            if (root.className == className)
                everyObject.append({ QString(), root.id });
        }
        for (const WalkLink& link : links) {
            const QString holderFile = files.value(link.holder);
            if (link.className != className || !rootFiles.contains(link.destination) || holderFile.isEmpty()
                || holderFile == rootFiles.value(link.destination))
                continue;
            const QString reader = QStringLiteral("%1 %2.%3 %4").arg(className, link.holderClass, link.name,
                link.throughMap ? QStringLiteral("map") : QStringLiteral("attribute"));
            Walk& walk = walks[reader];
            walk.what = QStringLiteral("%1's %2%3").arg(link.holderClass, link.throughMap ? QStringLiteral("relationship map ") : QString(), link.name);
            walk.throughMap = link.throughMap;
            walk.reached.append({ link.holder, link.destination });
        }
        walks.insert(className + QStringLiteral(" lookup"), { QStringLiteral("a lookup by id"), false, everyObject });
        walks.insert(className + QStringLiteral(" instances"), { QStringLiteral("the class's instances"), true, everyObject });

        // The kinds: one stored property of each data type, every relationship stored by reference.
        QList<const PropertyDescription*> properties;
        QSet<int> dataTypes;
        for (const PropertyDescription* property : entity->properties()) {
            if (property->storageType == StorageType::Persistent && !dataTypes.contains(property->dataType)) {
                dataTypes.insert(property->dataType);
                properties.append(property);
            }
        }
        QList<const RelationshipDescription*> relationships;
        for (const RelationshipDescription* relationship : entity->relationships()) {
            if (storedByReference(*relationship) && relationship->destinationEntity)
                relationships.append(relationship);
        }
        int turn = 0;
        for (auto walk = walks.cbegin(); walk != walks.cend(); ++walk) {
            readers.insert(walk.key());
            const auto make = [&](const QString& holder, const QString& id, const QString& name, const QStringList& candidates,
                                  const RelationshipDescription* relationship) {
                const QString file = rootFiles.value(id);
                QString text;
                QSet<QString> touched;
                if (walk.key().endsWith(QLatin1String(" lookup"))) {
                    text = QStringLiteral("var o = sarnel.project.lookup('%1');").arg(id);
                } else if (walk.key().endsWith(QLatin1String(" instances"))) {
                    text = QStringLiteral("var o = pick(sarnel.project.model['%1'].findInstances(), '%2');").arg(className, id);
                    touched = classFiles.value(className);
                } else {
                    const QString relationshipName = walk.key().section(QLatin1Char('.'), 1).section(QLatin1Char(' '), 0, 0);
                    text = QStringLiteral("var o = pick(sarnel.project.lookup('%1')%2, '%3');")
                               .arg(holder,
                                   walk->throughMap ? QStringLiteral(".relationships['%1'].destinations").arg(relationshipName)
                                                    : QStringLiteral("['%1']").arg(relationshipName),
                                   id);
                    touched = listedFiles(holder, relationshipName);
                }
                WalkStep step { className.toStdString() + "." + name.toStdString() + " reached by " + walk->what.toStdString() + " (" + id.toStdString() + ")",
                    id, className, file, text, walk->throughMap, name, candidates, relationship, touched, { file } };
                for (const QString& candidate : candidates) {
                    if (relationship)
                        step.changed.insert(rootFiles.value(candidate));
                }
                steps.push_back(std::move(step));
            };
            for (const PropertyDescription* property : qAsConst(properties)) {
                const QPair<QString, QString> at = walk->reached.at(turn++ % walk->reached.size());
                const QString text = QString::fromUtf8(readAll(QDir(example).filePath(rootFiles.value(at.second))));
                make(at.first, at.second, QString::fromLatin1(property->name), candidatesFor(*property, storedValue(text, at.second, *property)), nullptr);
            }
            for (const RelationshipDescription* relationship : qAsConst(relationships)) {
                // The object taken in turn, with two new destinations (other files' root objects of the type),
                // also taken in turn; an object that holds every one is passed over.
                for (int tries = 0; tries < walk->reached.size(); ++tries) {
                    const QPair<QString, QString> at = walk->reached.at(turn++ % walk->reached.size());
                    QSet<QString> held;
                    for (const WalkLink& link : links) {
                        if (link.holder == at.second && link.name == QLatin1String(relationship->name))
                            held.insert(link.destination);
                    }
                    QStringList eligible;
                    for (const RootObject& other : roots) {
                        const Entity* type = model->entity(other.className);
                        if (type && type->isOfType(relationship->destinationType, true) && other.id != at.second && !held.contains(other.id))
                            eligible.append(other.id);
                    }
                    if (eligible.isEmpty())
                        continue;
                    QStringList candidates;
                    for (int i = 0; i < qMin(2, eligible.size()); ++i)
                        candidates.append(eligible.at((turn + i) % eligible.size()));
                    classesWithRelationshipSet.insert(className);
                    make(at.first, at.second, QString::fromLatin1(relationship->name), candidates, relationship);
                    break;
                }
            }
        }
    }
    ASSERT_TRUE(classesWithRelationshipSet.contains(QStringLiteral("Event")));
    ASSERT_TRUE(readers.contains(QStringLiteral("Event EventFolder.items attribute")));

    // The steps packed into runs, each on a fresh copy: no step reads another's object before its edit, and
    // no two change the same file.
    struct Run
    {
        std::vector<const WalkStep*> steps;
        std::unique_ptr<QTemporaryDir> folder;
        QString project;
    };
    std::vector<Run> runs;
    for (const WalkStep& step : steps) {
        const auto fits = [&step](const Run& run) {
            for (const WalkStep* other : run.steps) {
                if (other->changed.intersects(step.changed)
                    || other->touched.intersects(step.changed) || step.touched.intersects(other->changed))
                    return false;
            }
            return true;
        };
        auto run = std::find_if(runs.begin(), runs.end(), fits);
        if (run == runs.end()) {
            runs.push_back({});
            run = runs.end() - 1;
        }
        run->steps.push_back(&step);
    }
    std::vector<QStringList> edits;
    std::vector<QStringList> reads;
    for (Run& run : runs) {
        run.folder = std::make_unique<QTemporaryDir>();
        run.project = copyExample(*run.folder);
        QString edit = QString::fromLatin1(kWalkHelpers) + QStringLiteral("var edited = [];\n");
        QString read = QString::fromLatin1(kWalkHelpers);
        for (size_t i = 0; i < run.steps.size(); ++i) {
            const WalkStep& step = *run.steps[i];
            const QString name = step.relationship ? QString::fromLatin1(step.relationship->name) : step.name;
            edit += stepScript(step, name, int(i));
            read += QStringLiteral("console.log('set %1 %2=' + shown(sarnel.project.lookup('%1'), '%2'));\n").arg(step.id, name);
        }
        for (size_t i = 0; i < run.steps.size(); ++i) {
            const WalkStep& step = *run.steps[i];
            const QString name = step.relationship ? QString::fromLatin1(step.relationship->name) : step.name;
            edit += QStringLiteral("if (edited[%1]) console.log('set %2 %3=' + shown(edited[%1], '%3'));\n").arg(i).arg(step.id, name);
        }
        edit += QStringLiteral("console.log('saved: ' + sarnel.project.save());\n");
        edits.push_back({ QStringLiteral("-script"), writeScript(run.folder->path(), QStringLiteral("edit.js"), edit), run.project });
        reads.push_back({ QStringLiteral("-script"), writeScript(run.folder->path(), QStringLiteral("read.js"), read), run.project });
    }
    const std::vector<CommandLineResult> edited = runAll(edits);
    const std::vector<CommandLineResult> read = runAll(reads);

    for (size_t r = 0; r < runs.size(); ++r) {
        const QString& out = edited[r].said();
        EXPECT_EQ(edited[r].exitCode, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("saved: true"))) << out.toStdString();
        EXPECT_EQ(read[r].exitCode, 0) << read[r].said().toStdString();
        EXPECT_TRUE(read[r].said().contains(QStringLiteral("Successfully opened project."))) << read[r].said().toStdString();
        const QStringList set = linesStarting(out, QStringLiteral("set "));
        const QStringList readBack = linesStarting(read[r].said(), QStringLiteral("set "));
        for (const WalkStep* step : runs[r].steps) {
            SCOPED_TRACE(step->what);
            const QString name = step->relationship ? QString::fromLatin1(step->relationship->name) : step->name;
            const QString start = QStringLiteral("set %1 %2=").arg(step->id, name);
            const QStringList mine = linesStarting(set.join(QLatin1Char('\n')), start);
            if (mine.size() != 1) {
                ADD_FAILURE() << "not set: " << out.toStdString();
                continue;
            }
            const QString value = mine.first().mid(start.size());
            EXPECT_TRUE(readBack.contains(mine.first())) << mine.first().toStdString() << "\n" << read[r].said().toStdString();
            if (!step->relationship) {
                // The property holds one of its new values: none kept the value its file gave it.
                QStringList wanted = step->candidates;
                wanted.replaceInStrings(QStringLiteral("'"), QStringLiteral("\""));
                EXPECT_TRUE(wanted.contains(value)) << mine.first().toStdString() << "\n" << out.toStdString();
                continue;
            }
            // The relationship holds a new destination, and the file that stores the link holds it.
            QString destination;
            for (const QString& id : step->candidates) {
                if (value.contains(id))
                    destination = id;
            }
            if (destination.isEmpty()) {
                ADD_FAILURE() << "no new destination: " << mine.first().toStdString() << "\n" << out.toStdString();
                continue;
            }
            const bool here = step->relationship->encodingMethod == EncodingMethod::Reference;
            const QString holder = here ? step->id : destination;
            const QString file = QDir(runs[r].folder->path()).filePath(here ? step->file : files.value(destination));
            EXPECT_TRUE(storedLinks(objectElement(QString::fromUtf8(readAll(file)), holder),
                here ? step->relationship->name : step->relationship->inverseName)
                            .contains(here ? destination : step->id))
                << file.toStdString();
        }
    }
}

// A script that walks every folder and gives each event a note: every event's file holds it after the save.
// The example (events one folder down) and a generated project (events two folders down, in folders of 25;
// 300 events, or $ZEVO_NOTE_WALK_EVENTS).
TEST_F(SaveKeepsWorkCommandLineTest, ANoteGivenToEveryEventOfAFolderWalkIsInEveryEventFile)
{
    const int generatedEvents = qEnvironmentVariableIsSet("ZEVO_NOTE_WALK_EVENTS") ? qEnvironmentVariableIntValue("ZEVO_NOTE_WALK_EVENTS") : 300;
    QTemporaryDir example;
    QTemporaryDir generated;
    const QString generatedFolder = QDir(generated.path()).filePath(QStringLiteral("Project"));
    QString error;
    ASSERT_TRUE(writeLargeProject(generatedFolder, generatedEvents, &error)) << error.toStdString();
    const struct
    {
        const char* what;
        QString folder;
        QString project;
        int events;
    } cases[] = {
        { "the example", example.path(), copyExample(example), -1 },
        { "a generated project", generatedFolder, largeProjectFile(generatedFolder), generatedEvents },
    };
    const QString script = writeScript(generated.path(), QStringLiteral("notes.js"),
        QStringLiteral("var edited = 0;\n"
                       "(function walk(f) {\n"
                       "    f.items.forEach(function (x) {\n"
                       "        if (x.isOfType('EventFolder')) walk(x); else if (x.isOfType('Event')) { x.note = 'walked'; ++edited; }\n"
                       "    });\n"
                       "})(sarnel.project.workspace.masterEventFolder);\n"
                       "console.log('edited ' + edited);\n"
                       "console.log('saved: ' + sarnel.project.save());\n"));
    std::vector<QStringList> runs;
    for (const auto& c : cases)
        runs.push_back({ QStringLiteral("-script"), script, c.project });
    const std::vector<CommandLineResult> results = runAll(runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const CommandLineResult& result = results[i];
        EXPECT_EQ(result.exitCode, 0) << result.said().toStdString();
        EXPECT_TRUE(result.said().contains(QStringLiteral("saved: true"))) << result.said().toStdString();
        const QDir events(QDir(cases[i].folder).filePath(QStringLiteral("Metadata/Event")));
        int noted = 0;
        const QStringList files = events.entryList({ QStringLiteral("*.xml") }, QDir::Files);
        for (const QString& file : files)
            noted += readAll(events.filePath(file)).contains("<value>walked</value>") ? 1 : 0;
        EXPECT_GT(files.size(), 10);
        if (cases[i].events > 0) {
            EXPECT_EQ(files.size(), cases[i].events);
        }
        EXPECT_EQ(noted, files.size());
        EXPECT_TRUE(result.said().contains(QStringLiteral("edited %1\n").arg(files.size()))) << result.said().toStdString();
    }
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
        const QString& out = results[i].said();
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
        EXPECT_EQ(results[i].exitCode, 1) << results[i].said().toStdString();
        bool named = false;
        for (const QString& line : results[i].said().split(QLatin1Char('\n'))) {
            named = named
                || (line.contains(QStringLiteral("(%1): the Event \"Beep\" %2: ").arg(file, id))
                    && line.contains(QStringLiteral("its required \"%1\" names ").arg(QString::fromLatin1(cases[i].relationship))));
        }
        EXPECT_TRUE(named) << results[i].said().toStdString();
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
    const QString& out = result.said();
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

TEST_F(SaveKeepsWorkCommandLineTest, AnObjectFileThatIsALinkStaysALinkAndTheFileItLeadsToTakesTheSave)
{
    QTemporaryDir elsewhere;
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/zevo-link-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid() && otherDisk.isValid());
    const struct
    {
        const char* what;
        QString folder; // where the linked file lives
        bool relative;  // the link's text is relative to its own folder
    } cases[] = {
        { "a file elsewhere on the same disk", elsewhere.path(), false },
        { "a file on another file system", otherDisk.path(), false },
        { "a relative link", QString(), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString project = copyExample(folder);
        QString beep;
        QString id;
        for (const RootObject& root : rootObjects(folder.path())) {
            if (root.className == QLatin1String("Event") && readAll(QDir(folder.path()).filePath(root.file)).contains("<value>Beep</value>")) {
                beep = root.file;
                id = root.id;
            }
        }
        ASSERT_FALSE(beep.isEmpty());
        const QString link = QDir(folder.path()).filePath(beep);
        const QString linked = c.relative ? QDir(folder.path()).filePath(QStringLiteral("Shared/Beep.xml"))
                                          : QDir(c.folder).filePath(QFileInfo(beep).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(linked).absolutePath()));
        QFile::remove(linked);
        ASSERT_TRUE(QFile::copy(link, linked));
        ASSERT_TRUE(QFile::remove(link));
        const QString text = c.relative ? QFileInfo(link).absoluteDir().relativeFilePath(linked) : linked;
        ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0);
        const QString script = writeScript(folder.path(), QStringLiteral("edit.js"),
            QStringLiteral("var beep = sarnel.project.lookup('%1');\n"
                           "beep.note = 'saved through the link';\n"
                           "console.log('saved: ' + sarnel.project.save());\n").arg(id));
        const CommandLineResult result = runCli({ QStringLiteral("-script"), script, project });
        EXPECT_TRUE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
        const QFileInfo after(link);
        EXPECT_TRUE(after.isSymLink()) << "the save put a plain file in the link's place";
        EXPECT_EQ(after.symLinkTarget(), QFileInfo(linked).absoluteFilePath());
        EXPECT_TRUE(readAll(linked).contains("saved through the link"));
        // Nothing of the save is left beside the file the link leads to.
        EXPECT_EQ(QDir(QFileInfo(linked).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << QDir(QFileInfo(linked).absolutePath()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
        const QString check = writeScript(folder.path(), QStringLiteral("check.js"),
            QStringLiteral("console.log('note: ' + sarnel.project.lookup('%1').note);\n").arg(id));
        const CommandLineResult reopened = runCli({ QStringLiteral("-script"), check, project });
        EXPECT_TRUE(reopened.out.contains(QStringLiteral("note: saved through the link"))) << reopened.out.toStdString();
        QFile::remove(linked);
    }
}

TEST_F(SaveKeepsWorkCommandLineTest, AnAudioFileWhoseNameDiffersOnlyInCaseFromAnotherIsImportedAsAnAssetOfItsOwn)
{
    QTemporaryDir folder;
    const QString project = copyExample(folder);
    const QDir assets(QDir(folder.path()).filePath(QStringLiteral("Assets")));
    QString beepId;
    for (const RootObject& root : rootObjects(folder.path())) {
        if (root.className == QLatin1String("AudioFile") && readAll(QDir(folder.path()).filePath(root.file)).contains("<value>SFX/Beep.wav</value>"))
            beepId = root.id;
    }
    ASSERT_FALSE(beepId.isEmpty());
    // Two files on this case-sensitive disk, in both of the folder's spellings too.
    ASSERT_TRUE(QFile::copy(assets.filePath(QStringLiteral("SFX/Beep.wav")), assets.filePath(QStringLiteral("SFX/beep.wav"))));
    ASSERT_TRUE(assets.mkpath(QStringLiteral("sfx")));
    ASSERT_TRUE(QFile::copy(assets.filePath(QStringLiteral("SFX/Beep.wav")), assets.filePath(QStringLiteral("sfx/Beep.wav"))));
    const QString script = writeScript(folder.path(), QStringLiteral("import.js"),
        QStringLiteral("var known = sarnel.project.lookup('%1');\n"
                       "['SFX/beep.wav', 'sfx/Beep.wav', 'SFX/Beep.wav'].forEach(function (path) {\n"
                       "    var a = sarnel.project.importAudioFile(path);\n"
                       "    console.log(path + ': ' + a.assetPath + (a.id === known.id ? ' (the known one)' : ' (new)'));\n"
                       "});\n"
                       "console.log('saved: ' + sarnel.project.save());\n")
            .arg(beepId));
    const CommandLineResult result = runCli({ QStringLiteral("-script"), script, project });
    EXPECT_TRUE(result.out.contains(QStringLiteral("SFX/beep.wav: SFX/beep.wav (new)\n"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("sfx/Beep.wav: sfx/Beep.wav (new)\n"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("SFX/Beep.wav: SFX/Beep.wav (the known one)\n"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("saved: true"))) << result.out.toStdString();
    // Each file is one audio file of the project, read again as saved.
    QMap<QString, int> paths;
    for (const RootObject& root : rootObjects(folder.path())) {
        if (root.className != QLatin1String("AudioFile"))
            continue;
        const QRegularExpressionMatch path = QRegularExpression(QStringLiteral("<property name=\"assetPath\">\\s*<value>([^<]*)</value>"))
                                                 .match(QString::fromUtf8(readAll(QDir(folder.path()).filePath(root.file))));
        if (path.hasMatch())
            ++paths[path.captured(1)];
    }
    for (const char* path : { "SFX/Beep.wav", "SFX/beep.wav", "sfx/Beep.wav" })
        EXPECT_EQ(paths.value(QString::fromLatin1(path)), 1) << path;
}
