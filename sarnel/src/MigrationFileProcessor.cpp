#include "MigrationFileProcessor.h"

#include "DurableFile.h"
#include "DurableFileDevice.h"
#include "Entity.h"
#include "Exception.h"
#include "ManagedObject.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedObjectXmlWriter.h"
#include "MigrationContext.h"
#include "MigrationFileObjects.h"
#include "MigrationTask.h"
#include "Model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("General", text);
}

// The path of a file of the project or of its staging folder, relative to that folder.
QString relativeToProject(const MigrationTask& task, const QString& path)
{
    const QString staging = task.stagingDirectory.absolutePath();
    if (path.startsWith(staging + QLatin1Char('/')))
        return task.stagingDirectory.relativeFilePath(path);
    return task.projectDirectory.relativeFilePath(path);
}

} // namespace

void MigrationFileProcessor::reset()
{
    mRootObject.reset();
    mGlobal = false;
}

void MigrationFileProcessor::load(MigrationContext& context)
{
    mRootObject.reset();
    ManagedObjectPlaceholderProvider provider;
    ManagedObjectBuilder builder;
    ManagedObjectFileReader reader(context.sourceModel(), &provider, ManagedObjectFileReader::GenericMode);
    loadIntoContext(context, reader, provider, builder, context.currentFilePath());
}

void MigrationFileProcessor::loadIntoContext(MigrationContext& context, ManagedObjectFileReader& reader,
    ManagedObjectPlaceholderProvider& provider, ManagedObjectBuilder& builder, const QString& path)
{
    // Older files are read with reconstructed schemas: a name the schema lacks would be dropped
    // with the user's data, so a migration refuses the file instead of skipping it.
    const std::shared_ptr<const ManagedObjectDecoder> decoded = context.decodedFile(path);
    const ManagedObjectDecoder& document = *decoded;
    if (!document.firstUnknownName.isEmpty()) {
        qCritical("%s", qPrintable(QStringLiteral("Migration of %1 refused: \"%2\" is not part of the schema %3")
                                       .arg(path, document.firstUnknownName, context.sourceModel()->name())));
        throw Exception(tr("Invalid Sarnel file %1").arg(path));
    }
    const ManagedObjectBuildResult result = reader.buildFromDocument(document, true);
    if (result.objects.isEmpty())
        throw Exception(tr("Invalid Sarnel file %1").arg(path));

    QList<ManagedObject*> objects;
    objects.reserve(result.objects.size());
    for (const ManagedObjectPtr& object : result.objects)
        objects.append(object.data());

    mGlobal = objects.first()->entity()->isGlobal();
    for (const ManagedObject* object : qAsConst(objects)) {
        if (object->entity()->isGlobal() != mGlobal)
            throw Exception(
                tr("Potential corrupted Sarnel file %1. The file contains a mixture of global and project objects")
                    .arg(path));
    }

    for (ManagedObject* object : qAsConst(objects))
        provider.placeholderFor(object->id())->setResolvedObject(object);
    MigrationFileObjects::standInForUnresolved(provider);
    builder.buildObjects(objects, false);

    if (!mGlobal)
        mRootObject = objects.first();
    context.addSourceManagedObjectToContext(objects);
}

QString MigrationFileProcessor::patchFilePath(MigrationContext& context, const QString& path)
{
    const MigrationTask& task = context.task();
    const QDir& staging = task.stagingDirectory;
    const QString stagingPath = staging.absolutePath();
    if (QFileInfo(path).isRelative()) {
        const QString target = QDir::cleanPath(stagingPath + QLatin1Char('/') + path);
        const QString folder = QFileInfo(target).absolutePath();
        if (!mFolders.contains(folder)) {
            QDir().mkpath(folder);
            mFolders.insert(folder);
        }
        return target;
    }
    if (staging.path() != QLatin1String(".") && !path.startsWith(stagingPath, Qt::CaseSensitive)) {
        const QString relative = task.projectDirectory.relativeFilePath(path);
        const QString target = QDir::cleanPath(stagingPath + QLatin1Char('/') + relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        context.forgetDecodedFile(target);
        // A staged copy there already is not replaced.
        QString error;
        if (QFileInfo::exists(target))
            throw Exception(tr("Failed to copy %1 for patching").arg(path));
        if (!DurableFile::copyWhole(path, target, error))
            throw Exception(tr("Failed to copy %1 for patching").arg(path) + QStringLiteral(": ") + error);
        return target;
    }
    return path;
}

QString MigrationFileProcessor::writePatchFile(MigrationContext& context, ManagedObject* root, const QString& path)
{
    const QString target = patchFilePath(context, path);
    context.forgetDecodedFile(target);
    // Written whole or not at all: a patch file cut short by a full disk would be taken for the object's file.
    DurableFileDevice file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(file.errorString());
    // A patch file the owner may not write is written all the same: the new file is made writable.
    struct stat opened {};
    if (fstat(file.handle(), &opened) == 0 && !(opened.st_mode & S_IWUSR)
        && fchmod(file.handle(), (opened.st_mode & 07777) | S_IWUSR) != 0)
        throw Exception(tr("Failed to set write permission on %1").arg(target));
    const PatchFileFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&file, context.sourceModel()->name(), &filter);
    // A schema without a stub entity leaves a file of no objects.
    if (root)
        writer.writeObject(root);
    writer.finish();
    if (!file.commit())
        throw Exception(file.errorString());
    return target;
}

bool MigrationFileProcessor::patchPropertyFilter(const ManagedProperty& property)
{
    return PatchFileFilter().includeProperty(property);
}

const QString& MigrationFileProcessor::fileNamePatternOf(const Entity* entity)
{
    auto found = mFileNamePatterns.find(entity);
    if (found == mFileNamePatterns.end())
        found = mFileNamePatterns.insert(entity, entity->fileNamePattern());
    return found.value();
}

QString MigrationFileProcessor::writeSettingsFile(MigrationContext& context)
{
    const QString name = context.destinationModel()->name();
    const QString target
        = QFileInfo(context.currentFilePath()).absoluteDir().filePath(QStringLiteral("%1.config").arg(name));
    context.forgetDecodedFile(target);
    DurableFileDevice file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(file.errorString());
    const GlobalSettingsFilter filter;
    ManagedObjectXmlWriter writer;
    writer.writeHeader(&file, name, &filter);
    writer.writeObjects(context.destinationObjects());
    writer.finish();
    if (!file.commit())
        throw Exception(file.errorString());
    return target;
}

QStringList MigrationFileProcessor::writeFile(MigrationContext& context, bool loaded)
{
    MigrationTask& task = context.task();
    const QString current = context.currentFilePath();
    if (loaded && mGlobal)
        return { writeSettingsFile(context) };

    const QList<ManagedObject*> destinations = loaded ? context.destinationObjects() : QList<ManagedObject*>();
    if (destinations.isEmpty()) {
        task.recordFileMove(current, current);
        return { current };
    }

    QStringList written;
    bool continuesRoot = false;
    for (ManagedObject* object : destinations) {
        const bool isRoot = mRootObject && object->id() == mRootObject->id();
        QString relative = object->filePath();
        if (relative.isEmpty())
            continue;
        // A file whose place the step leaves as it was keeps its name: the project file is named
        // by the user, and a folder's file lies in the directory of its tree.
        if (isRoot && mRootObject->entity() && object->entity()
            && fileNamePatternOf(mRootObject->entity()) == fileNamePatternOf(object->entity()))
            relative = relativeToProject(task, current);
        const QString target = writePatchFile(context, object, relative);
        written.append(target);
        continuesRoot = continuesRoot || isRoot;
        // A file an earlier step made has no place in the project to move from: it stays new.
        const QString earliest = isRoot ? task.metadataFileMoves.from(current) : QString();
        if (!earliest.isEmpty() && !QFileInfo::exists(task.projectDirectory.absoluteFilePath(earliest))) {
            task.removeFileMove(current);
            task.recordFileMove(relative, target);
            continue;
        }
        task.recordFileMove(isRoot ? current : relative, target);
    }

    if (written.isEmpty()) {
        // Nothing that owns a file survived: a stub keeps the file's place in the project.
        ManagedObject* stub = context.createDestinationObject(QStringLiteral("ObsoleteObject"), QUuid::createUuid());
        const QString target = writePatchFile(context, stub, current);
        task.recordFileMove(current, target);
        return { target };
    }
    if (!continuesRoot)
        task.removeFileMove(current);
    return written;
}
