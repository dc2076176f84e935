/*
 * Carries out undo and redo for asset moves, imports, new folders and replaced content, changing
 * project and disk together. Each new step starts with mSkipRedo set and its first redo only
 * clears it, while a clone has it cleared and acts at once. Content needed later lies in a
 * temporary folder held by shared pointer, so it lasts until the last step or clone sharing it is
 * gone. Failed file operations are logged, and a move that cannot be undone is also reported.
 */
#include "AssetEdits.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "DurableFile.h"
#include "Log.h"
#include "ManagedObjectLifecycleCommand.h"
#include "UndoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void logFailure(const QString& what, const QStringList& errors)
{
    writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("%1: %2").arg(what, errors.join(QLatin1Char('\n'))));
}

// Hands the reasons to the caller and logs them as well; the log line names the path the asset has
// after the attempt.
bool moveAsset(Asset* asset, const QString& path, QStringList& errors)
{
    if (asset->setAssetPath(path, errors))
        return true;
    logFailure(QStringLiteral("Failed to move %1 to %2").arg(asset->assetPath(), path), errors);
    return false;
}

void moveAsset(Asset* asset, const QString& path)
{
    QStringList errors;
    moveAsset(asset, path, errors);
}

// Replaces `target` by `source` (a rename, else a copy and a removal).
bool moveFile(const QString& source, const QString& target)
{
    // QFile::rename neither creates missing folders nor overwrites an existing file, so the parent
    // folder is made and the old target removed first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (QFile::rename(source, target))
        return true;
    writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to move %1 to %2").arg(source, target));
    return false;
}

// Null when the folder cannot be made, so callers must test the result. The folder and its content
// are deleted with the last pointer to it.
std::shared_ptr<QTemporaryDir> makeParking()
{
    auto parking = std::make_shared<QTemporaryDir>();
    if (!parking->isValid()) {
        writeLog(LogCategoryGeneral, LogLevelError,
                 QStringLiteral("Failed to create a temporary folder for undoing asset changes."));
        return nullptr;
    }
    return parking;
}

} // namespace

AssetMoveEdit::AssetMoveEdit(Asset* asset, const QString& from, const QString& to)
    : mAsset(asset)
    , mFrom(from)
    , mTo(to)
{
}

void AssetMoveEdit::undo()
{
    auto* asset = static_cast<Asset*>(mAsset.data());
    QStringList errors;
    // For a move from "a/x.wav" to "b/x.wav", a failed undo that still left the asset at "a/x.wav"
    // is followed by a move to "b/x.wav". That second move keeps its own error list, so the report
    // holds only the reasons of the first.
    if (moveAsset(asset, mFrom, errors))
        return;
    // An asset that did move goes back where the step left it: the step stays done.
    if (asset->assetPath() != mTo)
        moveAsset(asset, mTo);
    if (errors.isEmpty())
        errors << QObject::tr("\"%1\" could not be moved back to \"%2\".").arg(mTo, mFrom);
    reportUndoFailure(errors.join(QLatin1Char('\n')));
}

void AssetMoveEdit::redo()
{
    if (mSkipRedo) {
        mSkipRedo = false;
        return;
    }
    moveAsset(static_cast<Asset*>(mAsset.data()), mTo);
}

EditCommand* AssetMoveEdit::clone() const
{
    auto* copy = new AssetMoveEdit(static_cast<Asset*>(mAsset.data()), mFrom, mTo);
    copy->mSkipRedo = false;
    return copy;
}

// Takes the asset path as it is now, so the step must be made once the file has reached its final
// place; redo returns the file to this path.
AssetImportEdit::AssetImportEdit(AudioFile* file, bool copiedIn, const QString& sourcePath)
    : mFile(file)
    , mAssetPath(file->assetPath())
    , mSourcePath(sourcePath)
    , mCopiedIn(copiedIn)
{
}

AssetImportEdit::~AssetImportEdit() = default;

// One fixed name is enough, since a parking folder holds a single imported file. Empty until the
// first undo has made the folder.
QString AssetImportEdit::parkedPath() const
{
    return mParking ? mParking->filePath(QStringLiteral("imported")) : QString();
}

// The file is parked, or moved back to its source path, while the object still exists to give its
// path; only then is the object deleted.
void AssetImportEdit::undo()
{
    auto* file = static_cast<AudioFile*>(mFile.data());
    MasterAssetFolder* master = MasterAssetFolder::existingInstance(file->model());
    file->releaseFile();
    if (mCopiedIn) {
        // Made at the first undo and reused by later ones, so an import that is never undone needs
        // no temporary folder.
        if (!mParking)
            mParking = makeParking();
        const QString onDisk = file->absoluteFilePath();
        if (mParking && !onDisk.isEmpty())
            moveFile(onDisk, parkedPath());
    } else if (!mSourcePath.isEmpty()) {
        moveAsset(file, mSourcePath);
    }
    // Read after a possible move back and before the deletion, so it names the place where the
    // file now lies.
    const QString path = file->assetPath();
    file->deleteObject();
    // A file that was in the assets folder before is shown as not imported again.
    if (!mCopiedIn && master)
        master->addAssetFromFileOnDisk(path);
}

void AssetImportEdit::redo()
{
    if (mSkipRedo) {
        mSkipRedo = false;
        return;
    }
    auto* file = static_cast<AudioFile*>(mFile.data());
    MasterAssetFolder* master = MasterAssetFolder::existingInstance(file->model());
    if (!master)
        return;
    if (mCopiedIn && mParking)
        moveFile(parkedPath(), master->assetsFolder().absoluteFilePath(mAssetPath));
    // Brings back the same object that undo deleted, not a new one, so other steps holding it
    // still apply. The relationship to the master asset folder and the move to the imported path
    // need the object in place first.
    UndoManager::instance()->push(file->model(), new ManagedObjectLifecycleCommand(
                                                     { mFile }, ManagedObject::Inserted, ManagedObject::Removed, false));
    file->addRelationshipDestination("masterAssetFolder", master);
    if (!mCopiedIn && !mSourcePath.isEmpty())
        moveAsset(file, mAssetPath);
    file->reloadFileInfo();
}

EditCommand* AssetImportEdit::clone() const
{
    auto* copy = new AssetImportEdit(static_cast<AudioFile*>(mFile.data()), mCopiedIn, mSourcePath);
    // The constructor read the path the file has at this moment, which after an undo can be the
    // source path, so the recorded one is put over it. The shared parking folder gives the clone
    // the same parked file.
    copy->mAssetPath = mAssetPath;
    copy->mParking = mParking;
    copy->mSkipRedo = false;
    return copy;
}

AssetFolderCreateEdit::AssetFolderCreateEdit(Asset* folder, bool madeOnDisk)
    : mFolder(folder)
    , mAssetPath(folder->assetPath())
    , mMadeOnDisk(madeOnDisk)
{
}

void AssetFolderCreateEdit::undo()
{
    auto* folder = static_cast<Asset*>(mFolder.data());
    // Looked up before the deletion, as the way to it goes through the folder's model.
    MasterAssetFolder* master = MasterAssetFolder::existingInstance(folder->model());
    folder->deleteObject();
    // Only an emptied folder goes: anything else in it stays on disk.
    if (mMadeOnDisk && master)
        QDir().rmdir(master->assetsFolder().absoluteFilePath(mAssetPath));
}

void AssetFolderCreateEdit::redo()
{
    if (mSkipRedo) {
        mSkipRedo = false;
        return;
    }
    auto* folder = static_cast<Asset*>(mFolder.data());
    MasterAssetFolder* master = MasterAssetFolder::existingInstance(folder->model());
    if (!master)
        return;
    // mkpath also accepts a folder that exists already, which is the case when undo left it
    // because of other content.
    if (mMadeOnDisk)
        QDir().mkpath(master->assetsFolder().absoluteFilePath(mAssetPath));
    UndoManager::instance()->push(folder->model(), new ManagedObjectLifecycleCommand(
                                                       { mFolder }, ManagedObject::Inserted, ManagedObject::Removed, false));
    folder->addRelationshipDestination("masterAssetFolder", master);
}

EditCommand* AssetFolderCreateEdit::clone() const
{
    auto* copy = new AssetFolderCreateEdit(static_cast<Asset*>(mFolder.data()), mMadeOnDisk);
    copy->mSkipRedo = false;
    return copy;
}

// Must run before the file is overwritten, since it parks the present content. makeParking logs
// its own failure, so only a failed copy is logged here.
AssetReplaceEdit::AssetReplaceEdit(Asset* asset)
    : mAsset(asset)
    , mParking(makeParking())
{
    QString error;
    mKept = mParking && DurableFile::copyWhole(asset->absoluteFilePath(), mParking->filePath(QStringLiteral("old")), error);
    if (mParking && !mKept)
        writeLog(LogCategoryGeneral, LogLevelError, error);
}

// Used by clone: both parked copies are shared, so the old content counts as kept and the first
// redo acts.
AssetReplaceEdit::AssetReplaceEdit(const ManagedObjectPtr& asset, std::shared_ptr<QTemporaryDir> parking)
    : mAsset(asset)
    , mParking(std::move(parking))
    , mKept(true)
    , mSkipRedo(false)
{
}

AssetReplaceEdit::~AssetReplaceEdit() = default;

// Call after the new content is written. It is parked beside the old one under another name, so
// undo and redo each have their own source.
void AssetReplaceEdit::keepNewContent()
{
    auto* asset = static_cast<Asset*>(mAsset.data());
    QString error;
    if (mParking && !DurableFile::copyWhole(asset->absoluteFilePath(), mParking->filePath(QStringLiteral("new")), error))
        writeLog(LogCategoryGeneral, LogLevelError, error);
}

// Copies instead of moving, so the parked content is still there for the next undo or redo.
void AssetReplaceEdit::restore(const QString& copy)
{
    auto* asset = static_cast<Asset*>(mAsset.data());
    asset->releaseFile();
    const QString target = asset->absoluteFilePath();
    if (!mParking || target.isEmpty())
        return;
    // The file in place stays until the parked content replaced it whole.
    QString error;
    if (!DurableFile::copyWhole(mParking->filePath(copy), target, error))
        writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to restore the content of %1: %2").arg(target, error));
    // Reached after a failed copy too, so the audio file's info is reloaded in either case.
    if (auto* file = qobject_cast<AudioFile*>(asset))
        file->reloadFileInfo();
}

void AssetReplaceEdit::undo()
{
    restore(QStringLiteral("old"));
}

void AssetReplaceEdit::redo()
{
    if (mSkipRedo) {
        mSkipRedo = false;
        return;
    }
    restore(QStringLiteral("new"));
}

EditCommand* AssetReplaceEdit::clone() const
{
    return new AssetReplaceEdit(mAsset, mParking);
}
