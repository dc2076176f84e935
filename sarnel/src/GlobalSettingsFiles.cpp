/*
 * Loads and stores the global entities' instances as one XML file per model name in the user's
 * settings folder. Loading tries the current model's file, then a single migration of an older
 * file, then the current model's file again. Writing collects the whole file in memory before the
 * one on disk is touched. Both return without doing anything when the folder does not exist.
 */
#include "GlobalSettingsFiles.h"

#include "Entity.h"
#include "Exception.h"
#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationTask.h"
#include "Model.h"
#include "ModelManager.h"

#include <QDir>
#include <QFileInfo>
#include <QBuffer>

#include <algorithm>

namespace {

QString settingsFolder()
{
    return userDataPath(QStringLiteral("Settings"));
}

QString settingsFileName(const QString& modelName)
{
    // A model named "01.08.00" gives "01.08.00.config".
    return QStringLiteral("%1.config").arg(modelName);
}

// Reads the file into the manager's own current model; false when it does not exist.
bool readSettingsFile(ModelManager& manager, const QDir& folder)
{
    Model* model = manager.currentModel();
    const QString path = folder.filePath(settingsFileName(manager.currentModelName()));
    if (!model || !QFileInfo::exists(path))
        return false;
    // The reader is given a pointer to the provider, so the provider is declared first and
    // outlives it.
    ManagedObjectPlaceholderProvider provider;
    const ManagedObjectFileReader reader(model, &provider);
    const ManagedObjectBuildResult result = reader.readFile(path);
    // Plain pointers borrowed from the result, which stays in scope until both uses below are
    // done.
    QList<ManagedObject*> objects;
    for (const ManagedObjectPtr& object : result.objects)
        objects.append(object.data());
    ManagedObjectBuilder builder;
    builder.buildObjects(objects, false);
    for (ManagedObject* object : qAsConst(objects))
        object->setState(ManagedObject::Inserted);
    // True even when the file gave no objects: the caller only learns that there was a file to
    // read and starts no migration.
    return true;
}

// Migrates the newest "*.config" file that names a model the manager knows.
void migrateOlderSettings(ModelManager& manager, const QDir& folder)
{
    // QDir::Time sorts the most recently modified file first.
    const QFileInfoList candidates
        = folder.entryInfoList({ QStringLiteral("*.config") }, QDir::Files, QDir::Time);
    for (const QFileInfo& candidate : candidates) {
        // The version comes from the file's header and not from its name, so a renamed file is
        // still recognised.
        const QString version = readObjectFileHeader(candidate.absoluteFilePath());
        if (version.isEmpty() || !manager.model(version))
            continue;
        MigrationTask task;
        task.source = version;
        task.files = QStringList { candidate.absoluteFilePath() };
        // The settings file belongs to no project: the task has no project folder.
        task.stagingDirectory = folder;
        task.manager = &manager;
        try {
            manager.migrate(task);
        } catch (const Exception& error) {
            writeLog(LogCategoryGeneral, LogLevelError,
                QStringLiteral("Migrating the settings file %1 failed: %2")
                    .arg(candidate.absoluteFilePath(), error.message()));
        }
        // Ends after the first usable candidate, even if its migration failed. With an unknown
        // model in the newest file and known ones in the next two, the second is migrated and the
        // third is left alone.
        return;
    }
}

} // namespace

void loadGlobalSettingsFile(ModelManager& manager)
{
    const QDir folder(settingsFolder());
    if (!folder.exists())
        return;
    if (readSettingsFile(manager, folder))
        return;
    // A folder without any settings file has nothing to migrate, and the defaults then apply
    // without a warning in the log.
    const QFileInfoList older = folder.entryInfoList({ QStringLiteral("*.config") }, QDir::Files);
    if (older.isEmpty())
        return;
    migrateOlderSettings(manager, folder);
    // Once only: a migration that leaves no file for the current model must not start over.
    if (!readSettingsFile(manager, folder))
        writeLog(LogCategoryGeneral, LogLevelWarning,
            QStringLiteral("No settings file for %1 could be made in %2; the default settings are used.")
                .arg(manager.currentModelName(), folder.absolutePath()));
}

void writeGlobalSettingsFile(ModelManager& manager)
{
    Model* model = manager.currentModel();
    const QDir folder(settingsFolder());
    if (!model || !folder.exists())
        return;
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);

    // A fixed order, so that unchanged settings give the same bytes.
    QList<Entity*> entities;
    for (Entity* entity : model->entities()) {
        if (entity->isGlobal())
            entities.append(entity);
    }
    // Sorted by entity name here and by id within each entity below, which fixes the place of
    // every object in the file.
    std::sort(entities.begin(), entities.end(), [](Entity* a, Entity* b) { return a->name() < b->name(); });
    QList<ManagedObject*> objects;
    for (Entity* entity : qAsConst(entities)) {
        QList<ManagedObject*> own = entity->instanceTable().values();
        std::sort(own.begin(), own.end(), [](ManagedObject* a, ManagedObject* b) { return a->id() < b->id(); });
        objects.append(own);
    }

    // The writer gets the filter's address with the header, so the filter has to live until the
    // writing is finished.
    const GlobalSettingsFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&file, manager.currentModelName(), &filter);
    writer.writeObjects(objects);
    writer.finish();
    // Finished and closed before the bytes are handed on, so that they hold the end of the
    // document too.
    file.close();
    // Replaced only by a complete new file: a full disk keeps the earlier settings.
    QString error;
    // The caller is not told of a failure; the text left in error goes to the log.
    if (!DurableFile::writeWhole(folder.filePath(settingsFileName(manager.currentModelName())), bytes, error))
        writeLog(LogCategoryGeneral, LogLevelError, error);
}
