/*
 * Keeps a project's assets, the assets folder on disk and the browser's tree in step, and brings
 * audio files into that folder. initialized() makes the helpers, enteredGraph() connects and
 * starts them, and leftGraph() stops them. A change of folder goes through
 * updateFileSystemSourceDirectory(), which empties the tree, registers the project's assets again
 * and restarts the scanner; the scanner's reports then add or remove placeholder rows, or queue a
 * check of the asset concerned. Imports end in importCheckedAudioFile(), which finds or makes the
 * asset and copies the file if it lies outside the folder.
 */
#include "MasterAssetFolder.h"

#include "AppStyleProperties.h"
#include "AssetModificationCheckThread.h"
#include "AssetPaths.h"
#include "AssetTreeModel.h"
#include "AudioFile.h"
#include "ContentFile.h"
#include "Entity.h"
#include "Environment.h"
#include "FileSystem.h"
#include "Framework/CommandLineOutput.h"
#include "MakeUniqueName.h"
#include "ManagedObjectFactory.h"
#include "ModelHelpers.h"
#include "ManagedObjectDataSet.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model.h"
#include "PathUtilities.h"
#include "PropertyDescription.h"
#include "RecursiveFileSystemScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

namespace {

// Copies go through memory in blocks of 1 MiB (1,048,576 bytes), so a long recording is not held
// in memory whole.
const qint64 kCopyBlockSize = 1 << 20;

} // namespace

MasterAssetFolder::MasterAssetFolder() = default;

MasterAssetFolder::~MasterAssetFolder()
{
    // The scan ends before this object stops being one.
    delete mScanner;
    if (mCheckThread)
        mCheckThread->stop();
}

// Null when there is no model, no such entity, or no instance of this type yet; it does not ask
// for one to be made.
MasterAssetFolder* MasterAssetFolder::existingInstance(const Model* model)
{
    Entity* entity = model ? model->entity(QStringLiteral("MasterAssetFolder")) : nullptr;
    return entity ? qobject_cast<MasterAssetFolder*>(entity->singletonInstance()) : nullptr;
}

// Without a file system this is QDir(), the current directory, so code that relies on the result
// has to test mFileSystem as well.
QDir MasterAssetFolder::assetsFolder() const
{
    return mFileSystem ? mFileSystem->sourceDirectory() : QDir();
}

// The extensions come from the "*.ext" patterns of a style string: "*.wav *.ogg" gives "wav" and
// "ogg", without the dot. They are read once and kept; the mutex lets several threads ask at the
// same time.
QSet<QString> MasterAssetFolder::audioFileExtensions()
{
    static QMutex mutex;
    static QSet<QString> extensions;
    QMutexLocker locker(&mutex);
    if (extensions.isEmpty()) {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\S*)"));
        auto matches = pattern.globalMatch(appStyleString(QStringLiteral("FileType.AudioExtensions")));
        while (matches.hasNext())
            extensions.insert(matches.next().captured(1));
    }
    return extensions;
}

void MasterAssetFolder::initialized()
{
    Asset::initialized();
    mTreeModel = new AssetTreeModel(this);
    ManagedObjectDataSet* set = dataSet();
    mFileSystem = set ? set->findChild<FileSystem*>(QStringLiteral("assetFileSystem")) : nullptr;
    if (set && set->fileSystem()) {
        // A save re-roots the project from its worker thread and waits for the assets folder to
        // follow; on the application's thread the folder follows at once.
        mSourceConnection = connect(set->fileSystem(), &FileSystem::sourceDirectoryChanged, this,
            [this] {
                // The connection is direct, so this runs in the thread that emits the signal. A
                // blocking call from the object's own thread would wait for itself forever, hence
                // the two cases.
                if (QThread::currentThread() == thread())
                    updateFileSystemSourceDirectory();
                else
                    QMetaObject::invokeMethod(this, "updateFileSystemSourceDirectory", Qt::BlockingQueuedConnection);
            },
            Qt::DirectConnection);
    }
    // The check only keeps the file status that the asset browser shows; a command-line run shows
    // none, so it reads no file's header for it.
    if (!isCommandLineMode())
        mCheckThread = new AssetModificationCheckThread(this);
    mScanner = new RecursiveFileSystemScanner(this);
    // A command-line run sees the folder as it starts: a pass every few seconds over every file
    // would cost the length of the run times the number of files.
    if (isCommandLineMode())
        mScanner->setInterval(-1);
}

// Unique connections keep a second entry into the graph from doubling the slots. The scanner is
// connected before the last call starts it, so its first reports already arrive. That call also
// catches up with folder changes made while the object was outside the graph, which
// updateFileSystemSourceDirectory() ignores.
void MasterAssetFolder::enteredGraph()
{
    if (mScanner) {
        connect(mScanner, &RecursiveFileSystemScanner::newFileFound, this, &MasterAssetFolder::addAssetFromFileOnDisk,
                Qt::UniqueConnection);
        connect(mScanner, &RecursiveFileSystemScanner::fileModified, this, &MasterAssetFolder::addAssetFromFileOnDisk,
                Qt::UniqueConnection);
        connect(mScanner, &RecursiveFileSystemScanner::fileRemoved, this,
                &MasterAssetFolder::removeAssetFromFileOnDisk, Qt::UniqueConnection);
        connect(mScanner, &RecursiveFileSystemScanner::directoryRemoved, this,
                &MasterAssetFolder::removeAssetFromFileOnDisk, Qt::UniqueConnection);
    }
    if (mFileSystem) {
        connect(mFileSystem, &FileSystem::movingFile, this, &MasterAssetFolder::triggerAssetFileRelease,
                Qt::UniqueConnection);
        connect(mFileSystem, &FileSystem::removingFile, this, &MasterAssetFolder::triggerAssetFileRelease,
                Qt::UniqueConnection);
    }
    if (mCheckThread && !mCheckThread->isRunning())
        mCheckThread->begin();
    updateFileSystemSourceDirectory();
}

// The connection to the project's own file system stays; updateFileSystemSourceDirectory() returns
// early while the object is outside the graph.
void MasterAssetFolder::leftGraph()
{
    stopFollowingFolder();
    if (mFileSystem)
        disconnect(mFileSystem, nullptr, this, nullptr);
}

void MasterAssetFolder::stopFollowingFolder()
{
    if (mScanner) {
        // Disconnecting comes first, so that nothing the scanner emits while it is sent to an
        // empty path can take rows out of the tree.
        disconnect(mScanner, nullptr, this, nullptr);
        mScanner->start(QString());
    }
    if (mCheckThread)
        mCheckThread->stop();
}

void MasterAssetFolder::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "assetDirectory")
        updateFileSystemSourceDirectory();
    Asset::propertyChanged(event);
}

void MasterAssetFolder::updateFileSystemSourceDirectory()
{
    if (!isConnectedToGraph() || !mFileSystem)
        return;
    ManagedObjectDataSet* set = dataSet();
    if (!set || !set->fileSystem())
        return;
    // Variables are expanded before the entry is resolved. A relative entry is taken from the
    // project's folder, so "Audio" in /proj becomes /proj/Audio, while an absolute one is used as
    // it is.
    QString entry = expandEnvironmentVariables(assetDirectory());
    if (entry.isEmpty())
        entry = QStringLiteral("Assets");
    // The file system moves first, because the content files refreshed and the rows registered
    // below must refer to the new folder. The tree and the conflicts are emptied together, since
    // registerAssetPath() fills both again.
    mFileSystem->setSourceDirectory(QDir(set->fileSystem()->sourceDirectory().absoluteFilePath(entry)));
    mTreeModel->rebuild();
    mPathConflicts.clear();

    QSet<QString> known;
    for (Asset* asset : relationshipDestinations<Asset>("assets")) {
        const QString path = asset->assetPath();
        if (!isAcceptableAssetPath(path))
            continue;
        // Folder assets are stored with a trailing "/", which the scanner's set of known paths
        // does without: "sfx/" is entered as "sfx".
        known.insert(isDirectoryPath(path) ? path.left(path.size() - 1) : path);
        asset->refreshContentFile();
        // The file's twin plays and builds from the file in the new folder (a build's
        // -shared-audio-source-dir is set after the project opened).
        if (qobject_cast<AudioFile*>(asset))
            QMetaObject::invokeMethod(asset, "updateRuntimeFilePath", Qt::DirectConnection);
        registerAssetPath(path, asset);
    }
    if (mScanner)
        mScanner->start(assetsFolder().absolutePath(), known, true);
}

// The latest asset to claim a path gets its row. If another asset of the project already shows
// there, both are noted as a conflict: with A on "a.wav", registering B notes A and B and shows B.
// A third one, C, adds only itself. A shown asset that has left the graph is no rival.
void MasterAssetFolder::registerAssetPath(const QString& path, Asset* asset)
{
    if (path.isEmpty() || !isAcceptableAssetPath(path))
        return;
    Asset* shown = mTreeModel->assetForPath(path);
    if (shown && shown != asset && shown->isConnectedToGraph()) {
        if (!mPathConflicts.contains(path))
            mPathConflicts.insert(path, shown);
        if (!mPathConflicts.contains(path, asset))
            mPathConflicts.insert(path, asset);
    }
    mTreeModel->addOrReplacePath(path, asset);
    queueCheck(asset);
}

void MasterAssetFolder::unregisterAssetPath(const QString& path, Asset* asset)
{
    if (path.isEmpty() || !isAcceptableAssetPath(path))
        return;
    mPathConflicts.remove(path, asset);
    // The list is taken before a lone survivor's entry is dropped, so the survivor can still get
    // the row below. With A and B on one path and B shown, removing B ends the conflict and gives
    // the row to A; removing A leaves B's row as it is.
    const QList<Asset*> remaining = mPathConflicts.values(path);
    if (remaining.size() == 1)
        mPathConflicts.remove(path);
    // The row stays with another asset that claims the path.
    Asset* shown = mTreeModel->assetForPath(path);
    if (shown && shown != asset)
        return;
    if (!remaining.isEmpty())
        mTreeModel->addOrReplacePath(path, remaining.first());
    else
        mTreeModel->removePath(path);
}

// Takes asset paths and absolute paths. An absolute path inside the assets folder is made relative
// first, as the tree's rows are: /proj/Assets/sfx/a.wav is looked up as sfx/a.wav.
Asset* MasterAssetFolder::findAsset(const QString& path, bool searchByContent) const
{
    QString copy = path;
    const QDir folder = assetsFolder();
    if (QDir::isAbsolutePath(copy) && mFileSystem && isPathInsideDirectory(copy, folder))
        copy = folder.relativeFilePath(copy);
    Asset* candidate = mTreeModel ? mTreeModel->assetForPath(copy) : nullptr;
    // A removed asset may still have its row; it must not be handed out as a match.
    if (candidate && candidate->state() == Removed)
        candidate = nullptr;
    // The path is still absolute here only if it lies outside the assets folder. The search then
    // compares that file with the file assets directly under the root, not with those in
    // subfolders.
    if (!candidate && QDir::isAbsolutePath(copy) && searchByContent && mTreeModel) {
        for (Asset* file : mTreeModel->childFileAssets(QString())) {
            if (file->isConnectedToGraph() && file->isSameFile(copy))
                return file;
        }
    }
    return candidate;
}

void MasterAssetFolder::queueCheck(Asset* asset)
{
    if (mCheckThread && asset)
        mCheckThread->queueCheck(asset);
}

// Serves new and modified files alike: a path with an asset gets its status checked, one without
// gets a placeholder row.
void MasterAssetFolder::addAssetFromFileOnDisk(const QString& path)
{
    if (!mFileSystem || !isAcceptableAssetPath(path))
        return;
    const QString absolute = assetsFolder().absoluteFilePath(path);
    // Files in the unsaved directory are staged copies on their way to an asset path and get no
    // row. The file may also have gone between the scan and this call.
    if (isPathInsideDirectory(absolute, mFileSystem->unsavedDirectory()) || !QFileInfo::exists(absolute))
        return;
    if (!audioFileExtensions().contains(QFileInfo(path).suffix()))
        return;
    if (Asset* asset = findAsset(path, false))
        queueCheck(asset);
    else
        mTreeModel->addOrReplacePath(path, nullptr);
}

// Only a placeholder row goes with its file. An asset keeps its row, since the project still
// refers to it, and is checked instead.
void MasterAssetFolder::removeAssetFromFileOnDisk(const QString& path)
{
    if (Asset* asset = findAsset(path, false))
        queueCheck(asset);
    else
        mTreeModel->removePath(path);
}

// Lets the asset let go of its file when the file system announces a move or a removal; on Windows
// a file held open can block either.
void MasterAssetFolder::triggerAssetFileRelease(const QString& path)
{
    if (Asset* asset = findAsset(path, false))
        asset->releaseFile();
}

// Only siblings with the same suffix, compared without letter case, take a name. For
// "sfx/kick.wav", an existing "sfx/kick.WAV" forces a numbered name of the form "kick (n).wav",
// while "sfx/kick.ogg" does not.
QString MasterAssetFolder::uniqueAssetPath(const QString& wantedPath, int options) const
{
    const QString folder = parentFolderPathOf(wantedPath);
    const QFileInfo wanted(wantedPath);
    const QString suffix = wanted.suffix().toCaseFolded();
    QStringList names;
    for (const QString& name : mTreeModel->childFileNames(folder)) {
        const QFileInfo info(name);
        if (info.suffix().toCaseFolded() == suffix)
            names << info.completeBaseName();
    }
    const QString base = makeUniqueName(wanted.completeBaseName(), names, QStringLiteral("%1 (%2)"), options);
    // The folder is joined without a separator, so it has to end in "/" or be empty for the root.
    // Giving both values in one arg() call keeps a "%2" in a folder name from being replaced.
    return QStringLiteral("%1%2").arg(folder, base + QLatin1Char('.') + wanted.suffix());
}

// The bytes go to a staged file that moves to the asset path only once the whole source is
// written, so a failed read or write puts no partial file there. Each failure adds its reason to
// the errors and gives false.
bool MasterAssetFolder::copyFileIntoAssetsFolder(const QString& sourcePath, const QString& assetPath,
                                                 QStringList& errors)
{
    bool result = false;
    const QDir folder = assetsFolder();
    const QString target = folder.absoluteFilePath(assetPath);
    if (!mFileSystem || assetPath.isEmpty() || isDirectoryPath(assetPath) || !isAcceptableAssetPath(assetPath)) {
        errors << QStringLiteral("\"%1\" is not a file path inside the assets folder.").arg(assetPath);
        return false;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile source(sourcePath);
    if (!pathStaysInsideFolder(target, folder)) {
        errors << QStringLiteral("\"%1\" is not a file path inside the assets folder.").arg(assetPath);
    } else if (!source.open(QIODevice::ReadOnly)) {
        errors << QStringLiteral("Failed to open %1 for read. Please make sure you have access to the file and it "
                                 "exists on disk.")
                      .arg(sourcePath);
    } else {
        ContentFile content = mFileSystem->contentFile(assetPath);
        QSharedPointer<QIODevice> device = content.open(QIODevice::WriteOnly);
        if (!device) {
            errors << QStringLiteral("Error encountered while copying the file. Failed to generate required temporary "
                                     "file. Please make sure you have sufficient disk space available.");
        } else {
            bool complete = true;
            bool readFailed = false;
            QByteArray block;
            while (!source.atEnd()) {
                block = source.read(kCopyBlockSize);
                // An empty block alone is no failure; it has to come with an error from the
                // source. This keeps a bad source apart from a full target disk, which shows as a
                // short write, so that each gets its own message.
                if (block.isEmpty() && source.error() != QFileDevice::NoError) {
                    readFailed = true;
                    break;
                }
                if (device->write(block) != block.size()) {
                    complete = false;
                    break;
                }
            }
            complete = complete && !readFailed && source.atEnd();
            // The writer is let go before the move, so that the staged file is not moved while
            // this function still holds it open.
            device.reset();
            if (readFailed) {
                // The source failed a read (a disk error): the system's reason, not the disk the copy goes to.
                errors << importRefusalText(sourcePath, tr("it cannot be read: %1").arg(source.errorString()));
            } else if (!complete) {
                errors << QStringLiteral("Error encountered while copying the file. Please make sure you have "
                                         "sufficient disk space available.");
            } else {
                QString error;
                // The staged copy is committed at the asset path.
                result = content.moveTo(assetPath, error);
                if (!result)
                    errors << error;
            }
        }
    }
    // Runs after success and failure alike, so an abandoned staged copy does not stay behind.
    mFileSystem->removeUnsavedDirectory();
    return result;
}

QString MasterAssetFolder::importRefusalText(const QString& sourcePath, const QString& reason)
{
    return tr("Cannot import \"%1\": %2.").arg(QDir::toNativeSeparators(sourcePath), reason);
}

QString MasterAssetFolder::cutShortText(const QString& sourcePath, const QString& reason)
{
    return tr("The audio file \"%1\" is cut short: %2. It is imported with what it holds.")
        .arg(QDir::toNativeSeparators(sourcePath), reason);
}

AudioFile* MasterAssetFolder::importAudioFile(
    const QString& sourcePath, const QString& targetPath, QStringList& errors, QStringList* warnings)
{
    return importCheckedAudioFile(sourcePath, targetPath, errors, warnings, false);
}

// The path gets an asset without its header being read, so this also works for a file that is
// missing or cannot be read yet.
AudioFile* MasterAssetFolder::importPlaceholderAudioFile(const QString& path, QStringList& errors)
{
    return importCheckedAudioFile(path, QString(), errors, nullptr, true);
}

AudioFile* MasterAssetFolder::importCheckedAudioFile(
    const QString& sourcePath, const QString& targetPath, QStringList& errors, QStringList* warnings, bool placeholder)
{
    const QDir folder = assetsFolder();
    // Stays null when the project already had the asset; the clean-up after a failed placement
    // relies on that.
    ManagedObjectPtr made;
    // The project's audio file of the path, else a new one.
    auto audioFileAt = [&](const QString& path) {
        auto* found = qobject_cast<AudioFile*>(findAsset(path, false));
        if (!found) {
            made = createAudioFileAsset(ManagedObjectFactory(model()), path, false, QUuid::createUuid());
            found = qobject_cast<AudioFile*>(made.data());
        }
        if (!found)
            errors << QStringLiteral("Failed to create an audio file for %1.").arg(path);
        return found;
    };
    AudioFile* file = nullptr;
    const bool inside = mFileSystem && isPathInsideDirectory(sourcePath, folder);
    // A path no project file can store is refused before anything is made or copied.
    const QString unstorable = unstorableAssetPathRefusal(
        !targetPath.isEmpty() ? targetPath : inside ? folder.relativeFilePath(sourcePath) : QFileInfo(sourcePath).fileName());
    if (!unstorable.isEmpty()) {
        errors << unstorable;
        return nullptr;
    }
    // Every import (the command, a paste, a script, a download) reads the file's header here first.
    const AudioImportCheck check = placeholder ? AudioImportCheck() : AudioFile::checkImport(sourcePath);
    if (check.kind != AudioImportCheck::Importable) {
        errors << importRefusalText(sourcePath, check.reason);
        return nullptr;
    }
    if (warnings && !check.cutShort.isEmpty())
        warnings->append(cutShortText(sourcePath, check.cutShort));
    if (inside) {
        const QString relative = folder.relativeFilePath(sourcePath);
        file = audioFileAt(relative);
        if (!file)
            return nullptr;
        // A file already in the folder is not copied. The asset first takes the file's own path,
        // then moves to the target if that differs: in/a.wav with the target sfx/a.wav is
        // registered as in/a.wav and then moved. If either step fails, the import fails.
        const bool placed = (file->assetPath() == relative || file->setAssetPath(relative, errors))
                            && (targetPath.isEmpty() || targetPath == relative || file->setAssetPath(targetPath, errors));
        if (!placed) {
            // Only an audio file made here goes; one the project had keeps its references.
            if (made)
                file->deleteObject();
            return nullptr;
        }
    } else {
        // The copy comes before the asset, so a failed copy leaves no new asset without a file.
        const QString target = targetPath.isEmpty() ? QFileInfo(sourcePath).fileName() : targetPath;
        if (!copyFileIntoAssetsFolder(sourcePath, target, errors))
            return nullptr;
        file = audioFileAt(target);
        if (!file)
            return nullptr;
    }
    QFile onDisk(file->absoluteFilePath());
    // A copy of a read-only source may be read-only too; the owner's write permission is added and
    // the others are kept.
    onDisk.setPermissions(onDisk.permissions() | QFileDevice::WriteOwner);
    // The file's details are read again before the signal, so that listeners see those of the file
    // now on disk.
    file->reloadFileInfo();
    emit assetImported(file);
    return file;
}
