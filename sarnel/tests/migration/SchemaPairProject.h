#pragma once
// A project folder of files of one schema of a test, migrated to another through the manager
// that holds both and their step, and read back.
#include "MigrationTestSupport.h"

#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationFileObjects.h"

#include <QFile>

namespace migration_test {

// The build and compression settings of projects before 01.08.00, for the schemas of a test; the
// schema adds its own `Bank` with a "buildSettings" relationship.
constexpr char kBuildSettingEntities[] = R"(
    <entity name="CompressionSetting"><property name="type" dataType="string"/>
        <relationship name="buildSetting" inverseName="compressionSettings" destinationType="BuildSetting" cardinality="toone"/></entity>
    <entity name="PCMCompressionSetting" superEntity="CompressionSetting">
        <property name="sampleRate" dataType="float" defaultValue="44100"/></entity>
    <entity name="LossyCompressionSetting" superEntity="CompressionSetting">
        <property name="quality" dataType="float" defaultValue="80"/></entity>
    <entity name="BuildSetting" isAbstract="true">
        <relationship name="bank" inverseName="buildSettings" destinationType="Bank" cardinality="toone"/>
        <relationship name="compressionSettings" inverseName="buildSetting" destinationType="CompressionSetting"
                      cardinality="tomany" ordering="ordered" encodingMethod="embed" nullifyBehavior="cascade"/>
        <relationship name="activeCompressionSetting" destinationType="CompressionSetting" cardinality="toone"
                      encodingMethod="reference"/></entity>
    <entity name="DesktopBuildSetting" superEntity="BuildSetting"/>
    <entity name="PlayStationBuildSetting" superEntity="BuildSetting"/>)";

// A manager over the given schema and migration model files (name to text), with the migration
// services installed; kept until the last test has run.
inline ModelManager& managerOverFiles(const QList<QPair<QString, QByteArray>>& files)
{
    fixtureManager();
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    for (const auto& [name, text] : files)
        writeAll(QDir(folders.back()->path()).filePath(name), text);
    auto manager = std::make_unique<ModelManager>();
    manager->load(folders.back()->path());
    return keepUntilTheEnd(std::move(manager));
}

class SchemaPairProject
{
public:
    SchemaPairProject(ModelManager& manager, const QString& from, const QString& to)
        : mManager(manager)
        , mFrom(from)
        , mTo(to)
        , mModel(manager.createModelCopy(from))
    {
    }
    ~SchemaPairProject()
    {
        for (const ManagedObjectPtr& object : qAsConst(mKept)) {
            for (ManagedRelationship* relationship : object->relationships())
                relationship->setStoredDestinations({});
        }
    }
    ManagedObject* make(const char* entity, const QVariantMap& values = {}, const QUuid& id = QUuid::createUuid())
    {
        Entity* description = mModel->entity(QString::fromLatin1(entity));
        EXPECT_NE(description, nullptr) << entity;
        ManagedObjectPtr object(description->createGenericInstance(id));
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            object->property(it.key().toLatin1())->applyValue(it.value());
        mKept.append(object);
        return object.data();
    }
    // Writes the object as a file of its own and returns its path below the project.
    QString write(ManagedObject* object, const QString& relative)
    {
        const QString path = mDir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const ProjectFileFilter filter;
        ManagedObjectXmlWriter writer;
        writer.writeHeader(&file, mFrom, &filter);
        writer.writeObject(object);
        writer.finish();
        mFiles.append(path);
        return relative;
    }
    // The files in the order the migration takes them (default: the order written).
    template <typename Reorder> void reorderFiles(Reorder reorder) { reorder(mFiles); }
    void migrate()
    {
        MigrationTask task;
        task.source = mFrom;
        task.target = mTo;
        task.projectDirectory = QDir(mDir.path());
        task.stagingDirectory = QDir(mDir.filePath(QStringLiteral(".unsaved")));
        task.manager = &mManager;
        task.files = mFiles;
        mManager.migrate(task);
        mAssociatedFileMoves = task.associatedFileMoves;
    }
    // The one object of a migrated file: its entity and effective value of a property.
    std::pair<QString, QVariant> migrated(const QString& relative, const char* property)
    {
        std::unique_ptr<Model> model(mManager.createModelCopy(mTo));
        ManagedObjectPlaceholderProvider provider;
        ManagedObjectFileReader reader(model.get(), &provider, ManagedObjectFileReader::GenericMode);
        const ManagedObjectBuildResult read = reader.readFile(mDir.filePath(QStringLiteral(".unsaved/") + relative));
        if (read.objects.isEmpty())
            return { QStringLiteral("<nothing>"), QVariant() };
        const ManagedObject* object = read.objects.first().data();
        const ManagedProperty* value = object->property(property);
        return { object->entity()->name(), value ? value->value() : QVariant(QStringLiteral("<no property>")) };
    }

    // The moves of files beside the objects the last migration recorded.
    const FileMoveMap& associatedFileMoves() const { return mAssociatedFileMoves; }
    // Every object a migrated file holds, decoded with the destination schema and linked.
    std::unique_ptr<MigrationFileObjects> migratedObjects(const QString& relative)
    {
        mReadModels.emplace_back(mManager.createModelCopy(mTo));
        return std::make_unique<MigrationFileObjects>(
            mDir.filePath(QStringLiteral(".unsaved/") + relative), mReadModels.back().get());
    }

private:
    FileMoveMap mAssociatedFileMoves;
    ModelManager& mManager;
    QString mFrom;
    QString mTo;
    QTemporaryDir mDir;
    std::vector<std::unique_ptr<Model>> mReadModels;
    std::unique_ptr<Model> mModel;
    QList<ManagedObjectPtr> mKept;
    QStringList mFiles;
};

} // namespace migration_test
