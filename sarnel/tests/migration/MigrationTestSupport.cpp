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

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace migration_test {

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

class SharedManagersCleanup : public ::testing::Environment
{
public:
    void TearDown() override { sharedManagers().clear(); }
};

[[maybe_unused]] ::testing::Environment* const sCleanup
    = ::testing::AddGlobalTestEnvironment(new SharedManagersCleanup);

} // namespace

ModelManager& keepUntilTheEnd(std::unique_ptr<ModelManager> manager)
{
    sharedManagers().push_back(std::move(manager));
    return *sharedManagers().back();
}

ModelManager& fixtureManager()
{
    static ModelManager& sManager = [] () -> ModelManager& {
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
        fixtureManager();
        initSchemaResources();
        initMigrationResources();
        auto manager = std::make_unique<ModelManager>();
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        return keepUntilTheEnd(std::move(manager));
    }();
    return sManager;
}

QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    QMap<QString, QByteArray> result;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(base.relativeFilePath(path), readAll(path));
    }
    return result;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QList<ReadObject> readObjects(const QString& path, const QString& modelName)
{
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
            if (property->isSet())
                read.values.insert(QString::fromLatin1(property->description()->name), property->storedValue());
        }
        for (ManagedRelationship* relationship : object->relationships()) {
            QList<QUuid> ids;
            for (const ManagedObjectPtr& destination : relationship->storedDestinations())
                ids.append(destination->id());
            if (!ids.isEmpty())
                read.links.insert(QString::fromLatin1(relationship->name()), ids);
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
    for (const ManagedObjectPtr& object : qAsConst(mKept)) {
        for (ManagedRelationship* relationship : object->relationships())
            relationship->setStoredDestinations({});
    }
    mKept.clear();
}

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

void FormAProject::link(ManagedObject* object, const char* relationship, ManagedObject* destination)
{
    ManagedRelationship* target = object->relationship(relationship);
    ASSERT_NE(target, nullptr) << relationship;
    target->addDestinationWithoutUndo(destination);
}

QString FormAProject::write(ManagedObject* root, const QString& relativePath)
{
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
    const QMap<QString, QByteArray> files = projectFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        task->files.append(path(it.key()));
    return task;
}

QMap<QString, QByteArray> FormAProject::projectFiles() const
{
    QMap<QString, QByteArray> result = filesBelow(folder());
    for (auto it = result.begin(); it != result.end();) {
        if (it.key().startsWith(QLatin1String(".unsaved/")))
            it = result.erase(it);
        else
            ++it;
    }
    return result;
}

} // namespace migration_test
