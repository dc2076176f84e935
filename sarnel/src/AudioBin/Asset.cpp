/*
 * Keeps the stored path of an asset, its file on disk and its status in step. A path goes from the
 * assetPath property to unresolvedFilePath, which joins it to the assets folder as text, and on to
 * absoluteFilePath, which also refuses one that a link leads outside. Entering the graph or
 * changing the path refreshes the ContentFile handle and may mark the asset missing. Moves run
 * through setAssetPath, which takes everything below the asset through relocate and renews the
 * registrations with the master folder.
 */
#include "Asset.h"

#include "AssetPaths.h"
#include "AssetTreeModel.h"
#include "FileSystem.h"
#include "Log.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "MasterAssetFolder.h"
#include "PathUtilities.h"
#include "PropertyDescription.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

QByteArray changedPropertyName(ManagedPropertyChangeEvent* event)
{
    return event->property()->description()->name;
}

} // namespace

Asset::Asset() = default;

Asset::~Asset() = default;

QString Asset::fileName() const
{
    return lastPathComponent(assetPath());
}

QString Asset::parentFolderPath() const
{
    return parentFolderPathOf(assetPath());
}

bool Asset::isFolder() const
{
    return isDirectoryPath(assetPath());
}

bool Asset::hasAcceptablePath() const
{
    return isAcceptableAssetPath(assetPath());
}

bool Asset::leadsOutsideAssetsFolder() const
{
    // A refused path answers true before the disk is looked at. An acceptable one that gives no
    // file path answers false, and so does a staged file.
    if (!hasAcceptablePath())
        return true;
    const QString unresolved = unresolvedFilePath();
    return !unresolved.isEmpty() && !mContentFile.isStaged() && !mOutsideFile
        && !assetFileStaysInsideFolder(unresolved, assetsDirectory());
}

MasterAssetFolder* Asset::masterAssetFolder() const
{
    if (auto* self = qobject_cast<MasterAssetFolder*>(const_cast<Asset*>(this)))
        return self;
    return MasterAssetFolder::existingInstance(model());
}

QDir Asset::assetsDirectory() const
{
    MasterAssetFolder* master = masterAssetFolder();
    if (master && master->assetFileSystem())
        return master->assetsFolder();
    // Without a master asset folder the project's default place.
    ManagedObjectDataSet* set = dataSet();
    if (set && set->fileSystem())
        return QDir(set->fileSystem()->sourceDirectory().absoluteFilePath(QStringLiteral("Assets")));
    // A default QDir has the path ".", the working directory. unresolvedFilePath tests for that,
    // so an asset is not looked up there.
    return QDir();
}

QString Asset::unresolvedFilePath() const
{
    const QString path = assetPath();
    // This test has to come first: an outside file's path is absolute, and the check below would
    // refuse it.
    if (mOutsideFile)
        return path;
    if (!isAcceptableAssetPath(path))
        return QString();
    if (mContentFile.isStaged())
        return QDir::cleanPath(mContentFile.currentPath());
    const QDir folder = assetsDirectory();
    if (folder.path().isEmpty() || folder.path() == QLatin1String(".") || path.isEmpty())
        return QString();
    return folder.absoluteFilePath(path);
}

QString Asset::absoluteFilePath() const
{
    const QString absolute = unresolvedFilePath();
    if (absolute.isEmpty() || mContentFile.isStaged() || mOutsideFile)
        return absolute;
    // A linked folder that leads out of the assets folder is refused like a path that does.
    return assetFileStaysInsideFolder(absolute, assetsDirectory()) ? absolute : QString();
}

void Asset::warnAboutRefusedPath(const QString& path) const
{
    const ManagedObjectFileMapper* mapper = fileMapper();
    writeLog(LogCategoryGeneral, LogLevelWarning,
             QStringLiteral("The asset path \"%1\" of %2 is not a relative path inside the assets folder; the "
                            "asset is treated as missing.")
                 .arg(path, mapper ? mapper->filePath() : description()));
}

void Asset::refreshContentFile()
{
    const QString path = assetPath();
    MasterAssetFolder* master = masterAssetFolder();
    FileSystem* files = master ? master->assetFileSystem() : nullptr;
    // The handle is reset here, not kept, so that contentFile() does not go on standing for the
    // file of an earlier path.
    if (!files || path.isEmpty() || !isAcceptableAssetPath(path)) {
        mContentFile = ContentFile();
        return;
    }
    mContentFile = files->contentFile(path);
}

void Asset::setFileStatus(AssetFileStatus status)
{
    // An unchanged status sends no signal. initialized and enterGraph write mFileStatus directly
    // and so send none either.
    if (status == mFileStatus)
        return;
    mFileStatus = status;
    emitDataChanged();
}

bool Asset::setAssetPath(const QString& path, QStringList& errors)
{
    if (!isAcceptableAssetPath(path)) {
        errors << QStringLiteral("\"%1\" is not a relative path inside the assets folder.").arg(path);
        return false;
    }
    const QString unstorable = unstorableAssetPathRefusal(path);
    if (!unstorable.isEmpty()) {
        errors << unstorable;
        return false;
    }
    const QString oldPath = assetPath();
    MasterAssetFolder* master = masterAssetFolder();
    QList<Asset*> affected;
    if (!oldPath.isEmpty() && master && master->treeModel())
        affected = master->treeModel()->assetsBelow(oldPath);
    // This asset goes last, so that a folder is handled after the contents have been moved out of
    // it.
    affected.append(this);
    // The old paths are all unregistered before anything moves. Afterwards each asset is
    // registered under the path it then has, so one whose move failed returns under its old path.
    if (master) {
        for (Asset* asset : affected)
            master->unregisterAssetPath(asset->assetPath(), asset);
    }
    bool result = true;
    for (Asset* asset : affected) {
        const QString current = asset->assetPath();
        // Moving sfx/ to fx/ drops the first 4 characters of sfx/door/hit.wav and gives
        // fx/door/hit.wav. An empty target gives every affected asset an empty path.
        const QString moved = path.isEmpty() ? QString() : path + current.mid(oldPath.size());
        // relocate stands to the left of && so that it still runs after an earlier failure; the
        // remaining assets are tried and their errors collected.
        result = asset->relocate(moved, errors) && result;
    }
    if (master) {
        // The reverse order registers the folder itself before its contents.
        for (auto it = affected.crbegin(); it != affected.crend(); ++it)
            master->registerAssetPath((*it)->assetPath(), *it);
    }
    return result;
}

bool Asset::relocate(const QString& path, QStringList& errors)
{
    if (!isAcceptableAssetPath(path)) {
        errors << QStringLiteral("\"%1\" is not a relative path inside the assets folder.").arg(path);
        return false;
    }
    // An unimported asset only changes its text, and so does one that has no file yet.
    if (!(state() == Removed && !path.isEmpty()) && !assetPath().isEmpty()) {
        // A Removed asset whose path is being cleared does enter this block; the shortcut is for
        // one that is given a new path.
        QString error;
        bool moved = false;
        // This is empty for a path that a link leads outside. For an asset that has a path, that
        // is enough for the test below to refuse the move.
        const QString current = absoluteFilePath();
        const QDir folder = assetsDirectory();
        const QString target = path.isEmpty() ? QString() : folder.absoluteFilePath(path);
        // Neither end of the move may lead out of the assets folder, also not through a link.
        if (!hasAcceptablePath() || (!assetPath().isEmpty() && current.isEmpty())
            || (!target.isEmpty() && !pathStaysInsideFolder(target, folder))) {
            error = QStringLiteral("\"%1\" lies outside the assets folder.").arg(path.isEmpty() ? assetPath() : path);
        } else if (isFolder()) {
            // The files below moved first; the folder follows, and goes when it is left empty.
            moved = path.isEmpty() || QDir().mkpath(target);
            // The old folder is removed only when empty, so files that have no asset, or whose
            // move failed, keep it on disk.
            if (moved && !current.isEmpty() && QFileInfo(current).isDir() && QDir(current).isEmpty())
                QDir().rmdir(current);
            if (!moved)
                error = QStringLiteral("Could not create the folder %1.").arg(target);
        } else if (!target.isEmpty() && QFileInfo::exists(target)
                   && QFileInfo(target).canonicalFilePath() != QFileInfo(current).canonicalFilePath()) {
            // Another file of that name is never overwritten.
            error = QStringLiteral("\"%1\" already exists in the assets folder.").arg(path);
        } else if (mContentFile.fileSystem()) {
            moved = mContentFile.moveTo(path, error);
        } else {
            // Nothing on disk to move yet.
            moved = true;
        }
        if (!moved) {
            errors << error;
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to set asset path: %1").arg(error));
            return false;
        }
    }
    // Reached only when the disk step succeeded or was not needed, so a failure leaves the stored
    // path as it was.
    setPropertyValue("assetPath", path);
    return true;
}

void Asset::initializeAssetPath(const QString& path, bool detached)
{
    // A null string means that no path was given; an empty one carries on.
    if (path.isNull())
        return;
    // The deletion comes before relocate, which for a Removed asset writes a non-empty path as
    // text and leaves the disk alone.
    if (detached)
        deleteObject();
    // relocate refuses absolute paths, so an outside file's path is stored here directly. The flag
    // is set before the property, so the path can already be resolved when the change is handled.
    if (detached && QDir::isAbsolutePath(path)) {
        mOutsideFile = true;
        setPropertyValue("assetPath", QDir::cleanPath(path));
        return;
    }
    if (isAcceptableAssetPath(path)) {
        MasterAssetFolder* master = masterAssetFolder();
        if (master && master->assetFileSystem())
            mContentFile = master->assetFileSystem()->contentFile(path);
    }
    QStringList errors;
    relocate(path, errors);
    if (!detached) {
        if (MasterAssetFolder* master = masterAssetFolder(); master && master != this)
            addRelationshipDestination("masterAssetFolder", master);
    }
}

Asset* Asset::enclosingFolder() const
{
    MasterAssetFolder* master = masterAssetFolder();
    if (!master)
        return nullptr;
    // For a/b/c.wav the folder a/b is looked up first, then a. Folders without an asset are
    // stepped over, and the master folder does not count as a find.
    QString folder = parentFolderPath();
    while (!folder.isEmpty()) {
        if (Asset* found = master->findAsset(folder, false); found && found != master)
            return found;
        folder = parentFolderPathOf(folder);
    }
    return nullptr;
}

bool Asset::isSameFile(const QString& filePath) const
{
    if (isFolder())
        return false;
    const QString own = absoluteFilePath();
    // Comparing the names first spares comparing the contents of files that cannot match.
    if (own.isEmpty() || QFileInfo(filePath).fileName() != QFileInfo(own).fileName())
        return false;
    return filesEqual(filePath, own);
}

QHash<QString, QVariant> Asset::mimeData() const
{
    QHash<QString, QVariant> entries = ManagedObject::mimeData();
    const QString path = absoluteFilePath();
    entries.insert(QStringLiteral("text/plain"), QStringLiteral("%1 %2").arg(id().toString(), path));
    entries.insert(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(path).toString());
    return entries;
}

void Asset::initialized()
{
    mFileStatus = AssetPresent;
}

void Asset::enteredGraph()
{
    enterGraph();
}

std::optional<QString> Asset::enterGraph()
{
    // The refresh comes first because absoluteFilePath asks the handle whether the file is staged.
    refreshContentFile();
    const QString path = assetPath();
    if (!isAcceptableAssetPath(path)) {
        warnAboutRefusedPath(path);
        mFileStatus = AssetMissing;
        return std::nullopt;
    }
    std::optional<QString> absolute;
    if (!path.isEmpty()) {
        // The result has three forms: nothing for an empty or refused path, an empty string for
        // one that cannot be resolved inside the assets folder, and otherwise the absolute path.
        // Whether the file exists is not tested here.
        absolute = absoluteFilePath();
        if (absolute->isEmpty())
            mFileStatus = AssetMissing;
    }
    if (MasterAssetFolder* master = masterAssetFolder(); master && master != this)
        master->registerAssetPath(path, this);
    return absolute;
}

void Asset::leftGraph()
{
    if (MasterAssetFolder* master = masterAssetFolder(); master && master != this)
        master->unregisterAssetPath(assetPath(), this);
}

void Asset::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Changes outside the graph are ignored, since enterGraph does the same refresh on entry.
    if (changedPropertyName(event) != "assetPath" || !isConnectedToGraph())
        return;
    refreshContentFile();
    const QString path = event->value().toString();
    if (!isAcceptableAssetPath(path))
        warnAboutRefusedPath(path);
    if (!path.isEmpty() && absoluteFilePath().isEmpty())
        setFileStatus(AssetMissing);
    // Sent last, so that receivers find the handle and the status already updated.
    emit assetPathChanged(path);
}

void Asset::emitDataChanged()
{
    // From another thread the call returns before the signal has gone out. With no application
    // object the signal is sent at once, in the calling thread.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QTimer::singleShot(0, this, &Asset::emitDataChanged);
        return;
    }
    emit dataChanged();
}

void EncodableAsset::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // The signal goes out before the base class handles the change; other relationships go
    // straight to the base class.
    if (event->relationship()->name() == "encodingSettings")
        emit encodingSettingAdded(event->destination());
    Asset::destinationAdded(event);
}

void EncodableAsset::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "encodingSettings")
        emit encodingSettingRemoved(event->destination());
    Asset::destinationRemoved(event);
}
