// A whole project opened with its object files damaged, as a user opens a project whose file was damaged
// or badly merged. The project is made once: a minimal project with three event folders (the second inside
// the first), three group buses (each routed into the one before, the first into the master bus) and three
// VCAs (each controlling the one before), saved by the tool itself. An input whose first byte is below 0x80 replaces the first event folder's file; one from
// 0x80 to 0xbf is a list of links rewritten in those files, three bytes each: the object, the relationship (one of
// the trees', or any other the schema gives those objects' classes) and the destination (an object of the project,
// a missing one, or none), so that folders, bus routing and VCA control become cycles, refer to themselves, to
// nothing or to objects of the wrong class; one from 0xc0 up is a list of values written in those files, three
// bytes each: the object, one of its class's stored properties (from the schema) and an odd value of the
// property's kind (not a number, infinite, huge, out of its type, malformed, empty). An input whose first byte is
// below 0x20 mutates projects holding an object of every class the schema stores (as few projects as classes that
// share a slot need): the second byte picks the project, then four bytes each name a class, one of its objects, one
// of the relationships (below 0x10) or properties (from 0x10) the schema gives the class, and a destination's class or
// an odd value, written into the object's own element of its file. Opening reports a damaged file and goes on; it never throws,
// the walks up the folders, the routing and the VCAs end, and every value read is checked against the model. The inputs
// that rewrite the minimal project are then edited as a script does, saved and opened again: nothing the first open
// held is lost unless the open named it.
#include "ProjectGraph.h"

#include "Entity.h"
#include "Model/MixerBus.h"
#include "Model/MixerVCA.h"
#include "Model/PropertyValueCheck.h"
#include "Model/WorkspaceItem.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include "qt_start_up_leaks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fcntl.h>
#include <unistd.h>

using namespace persistence_test;

namespace {

// Takes every message box's first button and every warning, so runs stay quiet.
class Quiet : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox*) override { return int(QMessageBox::Ok); }
};

void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// An object whose links the inputs rewrite, or that they link to: its id and file as saved.
struct Linked
{
    QUuid id;
    QString file;
    QByteArray saved;
    // The stored properties of the object's class, which the value inputs write: name and kind (the model
    // that described them went with the project that made the files).
    QList<QPair<QByteArray, int>> properties;
};

// An object of a project of every class: its id, class, file, and what the schema gives its class.
struct Held
{
    QUuid id;
    QString className;
    QString file;
    QList<QByteArray> relationships;
    QList<QPair<QByteArray, int>> properties;
    // What places the object among those of its class the same way every run: its file's folder and its element,
    // every id masked (ids are new each run).
    QByteArray order;
};

// A saved project of every class the schema stores (or of those an earlier one could not hold).
struct FullProject
{
    std::shared_ptr<QTemporaryDir> folder;
    // Each object file as saved, by path.
    QHash<QString, QByteArray> saved;
    QList<Held> objects;
    // The classes of the objects by name, and the objects of each: an input names a class, then one of its objects,
    // so that it means the same mutation every run (ids are new each run).
    QStringList classes;
    QHash<QString, QList<int>> ofClass;
};

struct Fixture
{
    std::unique_ptr<QApplication> app;
    QTemporaryDir userData;
    QTemporaryDir folder;
    Quiet boxes;
    QString replaced;
    // The event folders, the group buses, the VCAs, then the objects of other classes links may point at.
    QList<Linked> objects;
    // The relationships the inputs rewrite: those of the trees first, then every other one the schema
    // gives the classes of the rewritten objects, so that a relationship the schema gains is mutated too.
    QList<QByteArray> relationships;
    QList<FullProject> full;
};

const char* const kRelationships[] = { "folder", "output", "items", "input", "masters", "slaves" };
// The objects whose files the inputs rewrite: the event folders, the group buses and the VCAs.
constexpr int kSources = 9;

// The odd values written for each kind of property the schema declares: every kind has some, so that
// no kind of value reaches the open unmutated.
const QHash<int, QStringList>& oddValues()
{
    static const QHash<int, QStringList> values {
        { DataType::Float, { "nan", "inf", "-inf", "1e308", "-1e39", "3.5e38", "1e-320", "-0", "0x10", "", "1e" } },
        { DataType::Double, { "nan", "inf", "-inf", "1e308", "-1e308", "1e309", "4.9e-324", "", "1.5.5" } },
        { DataType::Int, { "2147483648", "-2147483649", "-1", "99999999999999999999", "", "x", "1.5" } },
        { DataType::UInt, { "4294967296", "-1", "", "x", "1e3" } },
        { DataType::Bool, { "maybe", "2", "", "TRUE", "-1" } },
        { DataType::Enum, { "-1", "9999", "2147483648", "", "notanumber" } },
        { DataType::Flags, { "-1", "4294967295", "", "x|y" } },
        { DataType::String, { "", " ", "a/b\\c", "\xc3\xa9\xe2\x82\xac", "<&>\"'" } },
        { DataType::StringList, { "", " ", "<&>" } },
        { DataType::Color, { "#zzzzzz", "", "#12345", "red", "#ff00ff00ff" } },
        { DataType::Guid, { "{not-a-guid}", "", "{00000000-0000-0000-0000-000000000000}", "}{" } },
        { DataType::ByteArray, { "!!!", "", "====", "AAAA" } },
        { DataType::Variant, { "", "nan", "<&>" } },
    };
    return values;
}

QPair<int, int> elementOf(const QByteArray& text, const QUuid& id);

// The text with every id masked.
QByteArray withoutIds(const QByteArray& text)
{
    static const QRegularExpression id(QStringLiteral(
        "\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}"));
    return QString::fromUtf8(text).replace(id, QStringLiteral("{}")).toUtf8();
}

[[noreturn]] void stop(const char* why)
{
    // A harness that cannot set itself up must not pass every input unseen.
    fprintf(stderr, "fuzz_project_open: %s\n", why);
    abort();
}

// Saves projects until every storable class has an object in one of them (those sharing a slot need one each),
// and notes every object of theirs that a file holds.
void buildFullProjects(Fixture& f)
{
    QSet<QString> remaining;
    {
        QTemporaryDir scratch;
        Project schema(scratch.path());
        for (Entity* entity : storableEntities(schema.model.get()))
            remaining.insert(entity->name());
    }
    for (int round = 0; round < 4 && !remaining.isEmpty(); ++round) {
        FullProject made;
        made.folder = std::make_shared<QTemporaryDir>();
        if (!made.folder->isValid())
            stop("no temporary folder");
        Project project(made.folder->path());
        buildFullProject(project, round == 0 ? QSet<QString>() : remaining);
        if (!project.unit->save())
            stop("a project of every class does not save");
        int held = 0;
        for (Entity* entity : project.model->entities()) {
            for (ManagedObject* object : entity->instances(false)) {
                ManagedObjectFileMapper* mapper = project.registry()->fileMapperForObject(object);
                // Only what a saved file holds is read by the open.
                if (!mapper || object->entity() != entity || !QFileInfo::exists(mapper->absoluteFilePath()))
                    continue;
                remaining.remove(entity->name());
                Held each{ object->id(), entity->name(), mapper->absoluteFilePath(), {}, {}, {} };
                for (const RelationshipDescription* description : entity->relationships())
                    each.relationships.append(description->name);
                for (const PropertyDescription* description : entity->properties())
                    each.properties.append({ description->name, int(description->dataType) });
                if (!made.saved.contains(each.file)) {
                    QFile file(each.file);
                    if (!file.open(QIODevice::ReadOnly))
                        stop("an object's file is not where it was saved");
                    made.saved.insert(each.file, file.readAll());
                }
                made.objects.append(each);
                ++held;
            }
        }
        if (held == 0)
            break;
        // The same order every run, so that an input means the same mutation.
        for (Held& each : made.objects) {
            const QByteArray text = made.saved.value(each.file);
            const QPair<int, int> span = elementOf(text, each.id);
            each.order = withoutIds(QDir(made.folder->path()).relativeFilePath(QFileInfo(each.file).path()).toUtf8()
                + '\n' + text.mid(span.first, span.second - span.first));
        }
        std::sort(made.objects.begin(), made.objects.end(), [](const Held& a, const Held& b) {
            if (a.className != b.className)
                return a.className < b.className;
            return a.order != b.order ? a.order < b.order : a.id < b.id;
        });
        for (int i = 0; i < made.objects.size(); ++i) {
            if (!made.ofClass.contains(made.objects.at(i).className))
                made.classes.append(made.objects.at(i).className);
            made.ofClass[made.objects.at(i).className].append(i);
        }
        f.full.append(made);
    }
}

Fixture*& theFixture()
{
    static Fixture* made = nullptr;
    return made;
}

// The fixture lives to the end of the process (its application may not be destroyed); its folders go then.
static pid_t gFixtureOwner = 0;

// Only by the process that made them: a forked child that exits leaves its parent's folders alone.
void removeFixtureFolders()
{
    Fixture* f = theFixture();
    if (!f || gFixtureOwner != getpid())
        return;
    f->userData.remove();
    f->folder.remove();
    for (const FullProject& full : qAsConst(f->full))
        if (full.folder)
            full.folder->remove();
}

Fixture* fixture()
{
    static Fixture* made = [] {
        static int argc = 1;
        static char name[] = "fuzz_project_open";
        static char* argv[] = { name, nullptr };
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The projects are made the same way every run (the orders of hashes follow their seed).
        qSetGlobalQHashSeed(0);
        Fixture* f = new Fixture;
        theFixture() = f;
        gFixtureOwner = getpid();
        atexit(removeFixtureFolders);
        if (!QCoreApplication::instance()) {
            ignoreLeaksOfQtStartUp(true);
            f->app = std::make_unique<QApplication>(argc, argv);
            ignoreLeaksOfQtStartUp(false);
        }
        if (!f->userData.isValid() || !f->folder.isValid())
            stop("no temporary folders");
        qputenv("LOCALAPPDATA", f->userData.path().toUtf8());
        // The model's own classes, whose folder paths and bus routing follow the links.
        registerWorkspaceModelClasses();
        modelManager();
        Project project(f->folder.path());
        ManagedObject* workspace = buildMinimalProject(project);
        if (!workspace)
            stop("no project to open");
        const QList<ManagedObject*> folders = addEventFolders(project, 3);
        if (folders.size() != 3)
            stop("no event folders");
        folders.at(0)->relationship("items")->addDestinationWithoutUndo(folders.at(1));
        ManagedObject* mixer = workspace->relationshipDestinations("mixer").value(0);
        ManagedObject* master = mixer ? mixer->relationshipDestinations("masterBus").value(0) : nullptr;
        if (!master)
            stop("no master bus");
        QList<ManagedObject*> groups;
        ManagedObject* into = master;
        for (int i = 0; i < 3; ++i) {
            ManagedObject* group = project.create(QStringLiteral("MixerGroup"));
            group->property("name")->applyValue(QStringLiteral("Group %1").arg(i));
            ObjectGraphBatch(group).complete();
            if (into != master)
                into->relationship("input")->addDestinationWithoutUndo(group);
            groups.append(group);
            into = group;
        }
        if (groups.at(2)->relationshipDestinations("output").value(0) != groups.at(1)
            || folders.at(1)->relationshipDestinations("folder").value(0) != folders.at(0))
            stop("the folders or buses are not nested");
        QList<ManagedObject*> vcas;
        for (int i = 0; i < 3; ++i) {
            ManagedObject* vca = project.create(QStringLiteral("MixerVCA"));
            vca->property("name")->applyValue(QStringLiteral("VCA %1").arg(i));
            mixer->relationship("vca")->addDestinationWithoutUndo(vca);
            if (!vcas.isEmpty())
                vca->relationship("slaves")->addDestinationWithoutUndo(vcas.last());
            ObjectGraphBatch(vca).complete();
            vcas.append(vca);
        }
        if (vcas.at(1)->relationshipDestinations("masters").value(0) != vcas.at(2))
            stop("the VCAs do not control each other");
        if (!project.unit->save())
            stop("the project does not save");
        const QList<ManagedObject*> linked = QList<ManagedObject*>(folders) << groups << vcas << master << mixer << workspace
                                                                            << workspace->relationshipDestinations("masterEventFolder").value(0);
        for (ManagedObject* object : linked) {
            ManagedObjectFileMapper* mapper = object ? project.registry()->fileMapperForObject(object) : nullptr;
            if (!mapper)
                stop("an object has no file");
            QFile file(mapper->absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                stop("an object's file is not where it was saved");
            QList<QPair<QByteArray, int>> stored;
            for (const PropertyDescription* description : object->entity()->properties()) {
                if (description->storageType == StorageType::Persistent)
                    stored.append({ description->name, int(description->dataType) });
            }
            f->objects.append({ object->id(), file.fileName(), file.readAll(), stored });
        }
        for (const char* name : kRelationships)
            f->relationships.append(QByteArray(name));
        QList<QByteArray> declared;
        for (int i = 0; i < kSources; ++i) {
            for (const RelationshipDescription* description : linked.at(i)->entity()->relationships()) {
                if (!f->relationships.contains(description->name) && !declared.contains(description->name))
                    declared.append(description->name);
            }
        }
        std::sort(declared.begin(), declared.end());
        f->relationships += declared;
        f->replaced = f->objects.at(0).file;
        buildFullProjects(*f);
        qInstallMessageHandler(dropMessage);
        return f;
    }();
    return made;
}

} // namespace

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        stop("an object file cannot be written");
}

// The file's text with the root object's relationship pointing at `to` only (none when null), added
// after the object's element when the file has none of that name.
QByteArray relinked(const QByteArray& text, const QByteArray& relationship, const QUuid& to, bool none)
{
    const QByteArray links = none ? QByteArray()
                                  : QByteArrayLiteral("<destination>") + to.toByteArray() + QByteArrayLiteral("</destination>");
    const QByteArray element = QByteArrayLiteral("<relationship name=\"") + relationship + QByteArrayLiteral("\">");
    QByteArray result = text;
    const int at = result.indexOf(element);
    if (at >= 0) {
        const int end = result.indexOf("</relationship>", at);
        if (end < 0)
            return result;
        result.replace(at + element.size(), end - at - element.size(), links);
        return result;
    }
    const int object = result.indexOf("<object ");
    const int open = object < 0 ? -1 : result.indexOf('>', object);
    if (open < 0 || result.at(open - 1) == '/')
        return result;
    result.insert(open + 1, element + links + QByteArrayLiteral("</relationship>"));
    return result;
}

// The file's text with the root object's property holding `value` only, added after the object's
// element when the file gives it none.
QByteArray revalued(const QByteArray& text, const QByteArray& property, const QString& value)
{
    const QByteArray values = QByteArrayLiteral("<value>") + value.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</value>");
    const QByteArray element = QByteArrayLiteral("<property name=\"") + property + QByteArrayLiteral("\">");
    QByteArray result = text;
    const int object = result.indexOf("<object ");
    const int next = object < 0 ? -1 : result.indexOf("<object ", object + 1);
    const int at = result.indexOf(element, object);
    if (at >= 0 && (next < 0 || at < next)) {
        const int end = result.indexOf("</property>", at);
        if (end < 0)
            return result;
        result.replace(at + element.size(), end - at - element.size(), values);
        return result;
    }
    const int open = object < 0 ? -1 : result.indexOf('>', object);
    if (open < 0 || result.at(open - 1) == '/')
        return result;
    result.insert(open + 1, element + values + QByteArrayLiteral("</property>"));
    return result;
}

// The span of the object's element in the file's text (from its start tag to the next object's or the end of its
// own), or an empty span when the file holds no such object.
QPair<int, int> elementOf(const QByteArray& text, const QUuid& id)
{
    const int at = text.indexOf(QByteArrayLiteral("id=\"") + id.toByteArray() + '"');
    const int start = at < 0 ? -1 : text.lastIndexOf("<object ", at);
    if (start < 0)
        return { 0, 0 };
    int end = text.indexOf("<object ", start + 1);
    const int close = text.indexOf("</object>", start);
    if (end < 0 || (close >= 0 && close < end))
        end = close < 0 ? text.size() : close;
    return { start, end };
}

// The object's relationship pointing at `to` only (none when `none`), or its property holding `value` only,
// in the object's own element, added after its start tag when it has none of that name.
QByteArray rewrittenIn(const QByteArray& text, const QUuid& id, const QByteArray& kind, const QByteArray& name,
    const QByteArray& content)
{
    const QPair<int, int> span = elementOf(text, id);
    if (span.first == span.second)
        return text;
    QByteArray result = text;
    const QByteArray element = "<" + kind + " name=\"" + name + "\">";
    const QByteArray closing = "</" + kind + ">";
    const int at = result.indexOf(element, span.first);
    if (at >= 0 && at < span.second) {
        const int end = result.indexOf(closing, at);
        if (end < 0)
            return result;
        result.replace(at + element.size(), end - at - element.size(), content);
        return result;
    }
    const int open = result.indexOf('>', span.first);
    if (open < 0)
        return result;
    if (result.at(open - 1) == '/') {
        // An element without members gets a closing tag to hold them.
        result.replace(open - 1, 2, ">" + element + content + closing + "</object>");
        return result;
    }
    result.insert(open + 1, element + content + closing);
    return result;
}

// Seeds the hashes made from now on. Qt notes every seed but 0 on the standard error (hashes no longer stable
// from run to run, which nothing here needs): the note goes nowhere.
void seedHashes(uint seed)
{
    static const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    fflush(stderr);
    const int saved = nowhere < 0 ? -1 : dup(STDERR_FILENO);
    if (saved >= 0)
        dup2(nowhere, STDERR_FILENO);
    qSetGlobalQHashSeed(int(seed & 0x7fffffffu));
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

// Walks what the open built: every item up its folders, every bus up its routing.
void walkTrees(Project& project)
{
    for (Entity* entity : project.model->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            if (auto* item = qobject_cast<WorkspaceItem*>(object)) {
                item->rootItem();
                item->ancestorFolders();
            } else if (auto* bus = qobject_cast<MixerBus*>(object)) {
                bus->routingPath();
                bus->masterBus();
            }
            if (auto* vca = qobject_cast<MixerVCA*>(object)) {
                vca->controlledStrips();
                vca->signalPath();
            }
        }
    }
}

// Whether a line the open gave (a file it did not read, a link it left out) names the file.
bool namedBy(const QStringList& lines, const QString& file)
{
    const QString native = QDir::toNativeSeparators(file);
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(native); });
}

// A script's step and a save: each object the inputs rewrite that the open read gets a name of its own, and the
// project is saved. Opened again, the project holds every object file the first open held and every name the
// step gave, but where the open named the file (not read, or links left out). A save that fails says why: nothing
// is compared then. The per-user files the save wrote go, so that each input starts from the same project.
void saveAndReopen(Project& project, Fixture* f)
{
    QHash<QString, QUuid> held;
    for (ManagedObjectFileMapper* mapper : project.registry()->fileMappers()) {
        const ManagedObject* root = mapper->rootObject();
        if (root && root->entity() && QFileInfo(mapper->filePath()).isFile())
            held.insert(mapper->filePath(), root->id());
    }
    QHash<QUuid, QString> names;
    for (const Linked& object : qAsConst(f->objects)) {
        ManagedObject* found = project.find(object.id);
        if (!found || !found->entity() || !found->property("name"))
            continue;
        found->ensureLoaded();
        if (found->state() != ManagedObject::Inserted && found->state() != ManagedObject::Removed)
            continue;
        const QString name = QStringLiteral("Saved %1").arg(object.id.toString());
        found->setPropertyValue("name", name);
        names.insert(object.id, name);
    }
    const QStringList named = project.registry()->unloadedFiles() + project.registry()->modelProblems();
    const bool saved = project.unit->save();
    const auto tidy = qScopeGuard([f] { QDir(QDir(f->folder.path()).filePath(QStringLiteral(".user"))).removeRecursively(); });
    if (!saved)
        return;
    Project again(f->folder.path());
    again.registry()->load();
    if (!again.root())
        stop("the saved project opened without its workspace");
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (!namedBy(named, it.key()) && !QFileInfo(it.key()).isFile())
            stop("the save removed an object file the open held and did not name");
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        ManagedObject* found = again.find(it.key());
        const QString file = held.key(it.key());
        if (found && found->entity())
            found->ensureLoaded();
        if (!namedBy(named, file) && (!found || !found->entity() || found->stringPropertyValue("name") != it.value()))
            stop("an edit the save reported written did not reach its file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture* f = fixture();
    if (size > 0x100000)
        return 0;
    // The hashes the open and the close fill are iterated in an order their seed gives: a seed from the input
    // makes each input run the same way every time (the order a project's objects are freed in decides some
    // faults) while the inputs vary it.
    seedHashes(qHashBits(data, size));
    for (const Linked& object : qAsConst(f->objects))
        write(object.file, object.saved);
    if (size > 1 && data[0] < 0x20 && !f->full.isEmpty()) {
        // Links or values of any object of a project of every class, in its own element of its file.
        const FullProject& full = f->full.at(data[1] % f->full.size());
        for (auto it = full.saved.cbegin(); it != full.saved.cend(); ++it)
            write(it.key(), it.value());
        const bool values = data[0] >= 0x10;
        QHash<QString, QByteArray> texts;
        // An object: its class, then one of the class's objects.
        const auto pick = [&](uint8_t kind, uint8_t which) -> const Held& {
            const QList<int>& each = full.ofClass[full.classes.at(kind % full.classes.size())];
            return full.objects.at(each.at(which % each.size()));
        };
        for (size_t i = 2; i + 4 <= size && i < 2 + 4 * 16; i += 4) {
            const Held& object = pick(data[i], data[i + 1]);
            QByteArray content;
            QByteArray name;
            if (values) {
                if (object.properties.isEmpty())
                    continue;
                const QPair<QByteArray, int>& property = object.properties.at(data[i + 2] % object.properties.size());
                const QStringList odd = oddValues().value(property.second);
                if (odd.isEmpty())
                    stop("a kind of property has no odd values");
                name = property.first;
                content = "<value>" + odd.at(data[i + 3] % odd.size()).toHtmlEscaped().toUtf8() + "</value>";
            } else {
                if (object.relationships.isEmpty())
                    continue;
                name = object.relationships.at(data[i + 2] % object.relationships.size());
                // An object of a class (of the same index as the owner's), or past the classes an id no file holds
                // and none at all.
                const int targets = full.classes.size() + 2;
                const int target = data[i + 3] % targets;
                if (target < targets - 1) {
                    const QUuid to = target < full.classes.size() ? pick(uint8_t(target), data[i + 1]).id
                                                                  : QUuid(0x0bad0000u + uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 2);
                    content = "<destination>" + to.toByteArray() + "</destination>";
                }
            }
            if (!texts.contains(object.file))
                texts.insert(object.file, full.saved.value(object.file));
            texts[object.file] = rewrittenIn(texts.value(object.file), object.id, values ? "property" : "relationship",
                name, content);
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            write(it.key(), it.value());
        Project project(full.folder->path());
        project.registry()->load();
        if (!project.root())
            stop("the project opened without its workspace");
        walkTrees(project);
        for (Entity* entity : project.model->entities()) {
            for (ManagedObject* object : entity->instances(false)) {
                object->ensureLoaded();
                for (const PropertyValueFinding& finding : checkPropertyValues(*object))
                    finding.text();
            }
        }
        nonFiniteValueLines(project.registry());
        outOfRangeValueLines(project.registry());
        return 0;
    }
    if (size > 0 && data[0] >= 0xc0) {
        // Values written in the event folders', group buses', VCAs' and the project's files.
        QHash<int, QByteArray> texts;
        for (size_t i = 1; i + 3 <= size && i < 1 + 3 * 16; i += 3) {
            const int source = data[i] % f->objects.size();
            const Linked& object = f->objects.at(source);
            if (object.properties.isEmpty())
                continue;
            const QPair<QByteArray, int>& property = object.properties.at(data[i + 1] % object.properties.size());
            const QStringList values = oddValues().value(property.second);
            if (values.isEmpty())
                stop("a kind of property has no odd values");
            if (!texts.contains(source))
                texts.insert(source, object.saved);
            texts[source] = revalued(texts.value(source), property.first, values.at(data[i + 2] % values.size()));
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            write(f->objects.at(it.key()).file, it.value());
    } else if (size > 0 && data[0] >= 0x80) {
        // Links rewritten in the event folders', group buses' and VCAs' files.
        const int sources = kSources;
        const int targets = f->objects.size() + 2;
        QHash<int, QByteArray> texts;
        for (size_t i = 1; i + 3 <= size && i < 1 + 3 * 16; i += 3) {
            const int source = data[i] % sources;
            const QByteArray relationship = f->relationships.at(data[i + 1] % f->relationships.size());
            const int target = data[i + 2] % targets;
            // The last two destinations: an id no file holds, and no destination at all.
            const QUuid to = target < f->objects.size() ? f->objects.at(target).id
                                                          : QUuid(0x0bad0000u + uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
            if (!texts.contains(source))
                texts.insert(source, f->objects.at(source).saved);
            texts[source] = relinked(texts.value(source), relationship, to, target == targets - 1);
        }
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            write(f->objects.at(it.key()).file, it.value());
    } else {
        write(f->replaced, QByteArray((const char*)data, int(size)));
    }
    Project project(f->folder.path());
    project.registry()->load();
    if (!project.root())
        stop("the project opened without its workspace");
    walkTrees(project);
    // What the open took is checked as validation and the build check it.
    for (Entity* entity : project.model->entities()) {
        for (ManagedObject* object : entity->instances(false)) {
            for (const PropertyValueFinding& finding : checkPropertyValues(*object))
                finding.text();
        }
    }
    nonFiniteValueLines(project.registry());
    saveAndReopen(project, f);
    return 0;
}

// Every kind of property the schema declares gets odd values from the entry: a kind added to the schema
// without them fails here.
TEST(ProjectOpenFuzzEntry, MutatesEveryKindOfPropertyTheSchemaDeclares)
{
    Fixture* f = fixture();
    ASSERT_NE(f, nullptr);
    Project project(f->folder.path());
    QStringList missing;
    QSet<int> kinds;
    for (Entity* entity : project.model->entities()) {
        for (const PropertyDescription* description : entity->properties()) {
            kinds.insert(description->dataType);
            if (oddValues().value(description->dataType).isEmpty())
                missing.append(entity->name() + QLatin1Char('.') + QString::fromLatin1(description->name));
        }
    }
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_GE(kinds.size(), 10) << "the walk did not reach the schema's properties";
    // The objects the inputs write reach more than one kind.
    QSet<int> reached;
    for (const Linked& object : qAsConst(f->objects)) {
        for (const QPair<QByteArray, int>& property : object.properties)
            reached.insert(property.second);
    }
    EXPECT_GE(reached.size(), 4);
}

// Every class the schema stores has an object the entry rewrites, with every relationship and property the schema
// gives the class: a class, a relationship or a kind of property the schema gains joins the mutations by itself,
// and one the projects of every class cannot hold fails here.
TEST(ProjectOpenFuzzEntry, MutatesEveryClassRelationshipAndPropertyKindTheSchemaDeclares)
{
    Fixture* f = fixture();
    ASSERT_NE(f, nullptr);
    QSet<QString> classes;
    QSet<QString> relationships;
    QSet<QString> properties;
    QSet<int> kinds;
    for (const FullProject& full : qAsConst(f->full)) {
        for (const Held& object : full.objects) {
            classes.insert(object.className);
            for (const QByteArray& name : object.relationships)
                relationships.insert(object.className + QLatin1Char('.') + QString::fromLatin1(name));
            for (const QPair<QByteArray, int>& property : object.properties) {
                properties.insert(object.className + QLatin1Char('.') + QString::fromLatin1(property.first));
                if (!oddValues().value(property.second).isEmpty())
                    kinds.insert(property.second);
            }
        }
    }
    QTemporaryDir scratch;
    Project schema(scratch.path());
    QStringList missing;
    QSet<int> declaredKinds;
    int declaredRelationships = 0;
    const QList<Entity*> stored = storableEntities(schema.model.get());
    for (const Entity* entity : stored) {
        if (!classes.contains(entity->name())) {
            missing.append(QStringLiteral("class ") + entity->name());
            continue;
        }
        for (const RelationshipDescription* description : entity->relationships()) {
            ++declaredRelationships;
            const QString name = entity->name() + QLatin1Char('.') + QString::fromLatin1(description->name);
            if (!relationships.contains(name))
                missing.append(QStringLiteral("relationship ") + name);
        }
        for (const PropertyDescription* description : entity->properties()) {
            declaredKinds.insert(description->dataType);
            const QString name = entity->name() + QLatin1Char('.') + QString::fromLatin1(description->name);
            if (!properties.contains(name))
                missing.append(QStringLiteral("property ") + name);
        }
    }
    for (int kind : qAsConst(declaredKinds)) {
        if (!kinds.contains(kind))
            missing.append(QStringLiteral("property kind %1").arg(kind));
    }
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "");
    // The walk reached the schema: its classes, their links and their kinds of value.
    EXPECT_GE(stored.size(), 100);
    EXPECT_GE(declaredRelationships, 300);
    EXPECT_GE(declaredKinds.size(), 8);
    std::printf("the entry mutates %d classes, %d relationships and %d kinds of property in %d projects\n",
        int(classes.size()), int(relationships.size()), int(kinds.size()), int(f->full.size()));
}
