/*
 * Builds form-A projects on disk, runs migrations over them and reads the results back as plain
 * values the tests can compare. Two model managers are made on first use and kept in one list,
 * which a global test environment empties after the last test; the shipped manager relies on the
 * fixture manager having set up the user data folder and the services. FormAProject creates and
 * links objects of its own model copy, writes them and hands out a task over the files. For runs
 * that need a chosen hash seed, the program starts itself again and passes the folder and version
 * through environment variables.
 */
#include "MigrationTestSupport.h"

#include "MigrationResources.h"
#include "SchemaResources.h"

#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationServices.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <functional>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>

namespace migration_test {

// The folder is made on the first call and removed when the program ends, so every caller gets the
// same path.
QString userDataFolder()
{
    static QTemporaryDir sFolder;
    return sFolder.path();
}

namespace {

// The managers the tests share, deleted after the last test (while the object model's own
// tables still exist), so that their models free what they track.
std::vector<std::unique_ptr<ModelManager>>& sharedManagers()
{
    static std::vector<std::unique_ptr<ModelManager>> sManagers;
    return sManagers;
}

// GoogleTest calls this once all tests have run. References handed out by keepUntilTheEnd() are
// dead from then on.
class SharedManagersCleanup : public ::testing::Environment
{
public:
    void TearDown() override { sharedManagers().clear(); }
};

// Registered during static initialisation, before the tests are started. GoogleTest takes
// ownership of the environment, so nothing here deletes it; the variable exists only to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const sCleanup
    = ::testing::AddGlobalTestEnvironment(new SharedManagersCleanup);

} // namespace

// The reference is to the manager itself and not to the list's element, so it stays valid when the
// list grows and moves its pointers.
ModelManager& keepUntilTheEnd(std::unique_ptr<ModelManager> manager)
{
    sharedManagers().push_back(std::move(manager));
    return *sharedManagers().back();
}

ModelManager& fixtureManager()
{
    static ModelManager& sManager = [] () -> ModelManager& {
        // Set before the services and the manager are made, so that whatever they look up through
        // this variable lands in the temporary folder. The static above makes this block run once
        // per process.
        qputenv("LOCALAPPDATA", userDataFolder().toUtf8());
        registerMigrationServices();
        auto manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/MigrationTests"));
        return keepUntilTheEnd(std::move(manager));
    }();
    return sManager;
}

ModelManager& shippedManager()
{
    static ModelManager& sManager = []() -> ModelManager& {
        // Called for its side effects: the user data folder is redirected and the migration
        // services are registered there, once for both managers.
        fixtureManager();
        // Both resource calls come before the load below, which reads from the
        // ":/ManagedObjectModel" resource path.
        initSchemaResources();
        initMigrationResources();
        auto manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        return keepUntilTheEnd(std::move(manager));
    }();
    return sManager;
}

MigrationRun migrateProjectFolder(const QString& folder, const QString& version)
{
    MigrationTask task;
    task.source = version;
    task.projectDirectory = QDir(folder);
    task.stagingDirectory = QDir(folder + QStringLiteral("/.unsaved"));
    if (version == QLatin1String("Test.A")) {
        task.manager = &fixtureManager();
        // The map is sorted by relative path, which gives the path order. The staging folder lies
        // inside the project folder, so its files turn up here as well and are skipped:
        // "Note/x.xml" is added, ".unsaved/Note/x.xml" is not.
        const QMap<QString, QByteArray> files = filesBelow(folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String(".unsaved/")))
                task.files.append(folder + QLatin1Char('/') + it.key());
        }
    } else {
        task.target = kCurrent;
        task.manager = &shippedManager();
        // The folder map comes from the model of the version being migrated, since the files still
        // lie in that version's folders. The version must be one the shipped manager knows,
        // because the model is used without a check.
        task.files = MigrationTask::projectFilesInOrder(
            QDir(folder), shippedManager().model(version)->folderMap(), folder + QStringLiteral("/Game.kavro"));
    }
    task.manager->migrate(task);
    return { task.stepCount, task.files };
}

namespace {

// Names shared by the parent, which sets the variables, and the child's test, which reads them.
const char kChildFolder[] = "ZEVO_MIGRATION_CHILD_FOLDER";
const char kChildVersion[] = "ZEVO_MIGRATION_CHILD_VERSION";

} // namespace

QString migrateProjectFolderInChild(const QString& folder, const QString& version, int seed)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The seed has to be in the environment before the process starts, because Qt picks its hash
    // seed once per process. That is why the migration cannot simply be repeated in this one.
    environment.insert(QStringLiteral("QT_HASH_SEED"), QString::number(seed));
    environment.insert(QString::fromLatin1(kChildFolder), folder);
    environment.insert(QString::fromLatin1(kChildVersion), version);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program with a filter that selects only the child's test. That test is
    // disabled so that normal runs skip it, hence the second flag.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=MigrationChildProcess.*"), QStringLiteral("--gtest_also_run_disabled_tests") });
    // Waits up to 300000 ms, which is five minutes. The second wait after kill() lets the process
    // really end before its output is collected.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the child did not finish: ") + QString::fromLocal8Bit(child.readAll());
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Exit code 0 is not enough, since a run whose filter matches no test also ends with 0; the
    // line reporting one passed test proves the migration ran. An empty result means success to
    // the caller, so a failure without output needs a text of its own.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || !output.contains(QLatin1String("[  PASSED  ] 1 test")))
        return output.isEmpty() ? QStringLiteral("the child failed without a word") : output;
    return QString();
}

// The child's part of migrateProjectFolderInChild; run only there.
TEST(MigrationChildProcess, DISABLED_MigratesTheFolderItIsGiven)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    ASSERT_FALSE(folder.isEmpty()) << "run by migrateProjectFolderInChild only";
    // An exception becomes a test failure here, so the child ends with a nonzero code and the
    // parent returns the printed message.
    EXPECT_NO_THROW(migrateProjectFolder(folder, qEnvironmentVariable(kChildVersion)));
}

QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> result;
    const QDir base(folder);
    // Hidden entries are included. Callers that do not want the staged files have to drop the
    // ".unsaved/" keys themselves.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(base.relativeFilePath(path), readAll(path));
    }
    return result;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders and replaces earlier content. ASSERT_TRUE needs a function
// returning void, and on failure it leaves only this function, so the caller carries on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QList<ReadObject> readObjects(const QString& path, const QString& modelName)
{
    // Declared first so that it is destroyed last, after the objects built from it. An unknown
    // model name gives an empty list.
    std::unique_ptr<Model> model(fixtureManager().createModelCopy(modelName));
    QList<ReadObject> result;
    if (!model)
        return result;
    ManagedObjectPlaceholderProvider provider;
    ManagedObjectFileReader reader(model.get(), &provider, ManagedObjectFileReader::GenericMode);
    ManagedObjectBuildResult built = reader.readFile(path);
    for (const ManagedObjectPtr& object : built.objects) {
        ReadObject read;
        read.entity = object->entity()->name();
        read.id = object->id();
        for (const ManagedProperty* property : object->properties()) {
            // Only set values are recorded, so a missing key in `values` means the file left the
            // property unset. In the same way a missing key in `links` means no destinations.
            if (property->isSet())
                read.values.insert(QString::fromLatin1(property->description()->name), property->storedValue());
        }
        for (ManagedRelationship* relationship : object->relationships()) {
            QList<QUuid> ids;
            for (const ManagedObjectPtr& destination : relationship->storedDestinations())
                ids.append(destination->id());
            if (!ids.isEmpty())
                read.links.insert(QString::fromLatin1(relationship->name()), ids);
            // Done after the ids are copied. Objects can refer to each other, and dropping the
            // stored destinations keeps such a ring from holding its members alive.
            relationship->setStoredDestinations({});
        }
        result.append(read);
    }
    return result;
}

FormAProject::FormAProject()
    : mModel(fixtureManager().createModelCopy(QStringLiteral("Test.A")))
{
    QDir().mkpath(folder());
}

FormAProject::~FormAProject()
{
    // All links are cleared before any object is released, for objects that refer to each other.
    // This happens while the model still exists, as members are destroyed only after this body.
    for (const ManagedObjectPtr& object : qAsConst(mKept)) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
    mKept.clear();
}

// Gives null for an entity form A does not have. The returned pointer is valid as long as the
// project lives.
ManagedObject* FormAProject::create(const QString& entity, const QUuid& id)
{
    Entity* description = mModel->entity(entity);
    if (!description)
        return nullptr;
    ManagedObjectPtr object(description->createGenericInstance(id));
    mKept.append(object);
    return object.data();
}

void FormAProject::set(ManagedObject* object, const char* property, const QVariant& value)
{
    ManagedProperty* target = object->property(property);
    ASSERT_NE(target, nullptr) << property;
    target->applyValue(value);
}

// Repeated calls add destinations in call order, which the mapping test relies on when it expects
// the books as One, then Two.
void FormAProject::link(ManagedObject* object, const char* relationship, ManagedObject* destination)
{
    ManagedRelationship* target = object->relationship(relationship);
    ASSERT_NE(target, nullptr) << relationship;
    target->addDestinationWithoutUndo(destination);
}

QString FormAProject::write(ManagedObject* root, const QString& relativePath)
{
    // Without a path the object names its own file, such as "Library/{id}.xml". An empty return
    // value means the file could not be opened.
    const QString target = path(relativePath.isEmpty() ? root->filePath() : relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    const ProjectFileFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&file, QStringLiteral("Test.A"), &filter);
    writer.writeObject(root);
    writer.finish();
    return target;
}

std::unique_ptr<MigrationTask> FormAProject::task() const
{
    auto task = std::make_unique<MigrationTask>();
    task->source = QStringLiteral("Test.A");
    task->projectDirectory = QDir(folder());
    task->stagingDirectory = QDir(staging());
    task->manager = &fixtureManager();
    // A snapshot of the files present now; a file added afterwards is not part of the task. The
    // target is left unset.
    const QMap<QString, QByteArray> files = projectFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        task->files.append(path(it.key()));
    return task;
}

QMap<QString, QByteArray> FormAProject::projectFiles() const
{
    QMap<QString, QByteArray> result = filesBelow(folder());
    for (auto it = result.begin(); it != result.end();) {
        // erase() already returns the next entry, so the iterator is advanced only when the entry
        // stays.
        if (it.key().startsWith(QLatin1String(".unsaved/")))
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

// The staged files with each id the project did not hold replaced by a token of its own, "{new 1}",
// "{new 2}", ... in the order the ids first appear, so that two migrations compare equal only when
// their new objects are written and linked alike. The files are walked in the order of their paths
// and contents with the new ids blanked, which does not depend on the ids drawn.
QMap<QString, QByteArray> normalizedStaging(const QString& folder, const QSet<QUuid>& known)
{
    // Matches the form QUuid::toString() gives, with braces and lower-case digits, in file names
    // as well as in contents.
    static const QRegularExpression sId(QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"));
    // Each new id of the text by `token`, the known ones kept.
    const auto replaced = [&](const QString& text, const std::function<QString(const QString&)>& token) {
        QString out;
        int last = 0;
        QRegularExpressionMatchIterator it = sId.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const QString id = match.captured();
            // Copies the text between the previous id and this one, then the id or its token. The
            // rest after the last id is added on return, so a text without ids comes back
            // unchanged.
            out += text.mid(last, match.capturedStart() - last);
            out += known.contains(QUuid(id)) ? id : token(id);
            last = match.capturedEnd();
        }
        return out + text.mid(last);
    };
    const auto blanked = [&](const QString& text) {
        return replaced(text, [](const QString&) { return QStringLiteral("{new}"); });
    };
    QList<QPair<QString, QString>> files;
    const QMap<QString, QByteArray> read = filesBelow(folder);
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        files.append({ it.key(), QString::fromUtf8(it.value()) });
    // The order decides which id becomes "{new 1}", so it must not depend on the ids themselves.
    // Sorted by raw path, two new files in one folder could swap places from run to run; with the
    // ids blanked, their contents decide.
    std::stable_sort(files.begin(), files.end(), [&](const QPair<QString, QString>& a, const QPair<QString, QString>& b) {
        return qMakePair(blanked(a.first), blanked(a.second)) < qMakePair(blanked(b.first), blanked(b.second));
    });
    // One table for all files, so an id gets the same token in a file name, in its object and in
    // links from other files.
    QHash<QString, QString> tokens;
    const auto token = [&](const QString& id) {
        auto found = tokens.constFind(id);
        if (found == tokens.cend())
            found = tokens.insert(id, QStringLiteral("{new %1}").arg(tokens.size() + 1));
        return found.value();
    };
    QMap<QString, QByteArray> result;
    for (const auto& file : qAsConst(files)) {
        // The path goes first, so a new id in a file's name is numbered before those that appear
        // only in its contents.
        const QString path = replaced(file.first, token);
        result.insert(path, replaced(file.second, token).toUtf8());
    }
    return result;
}

} // namespace migration_test
