#include "ContentFile.h"

#include "FileOperator.h"
#include "FileSystem.h"
#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ContentFile::ContentFile(
    const QString& stagedRelativePath, const QString& savedRelativePath, FileSystem* fileSystem)
    : mStaged(stagedRelativePath)
    , mSaved(savedRelativePath)
    , mFileSystem(fileSystem)
{
}

QString ContentFile::currentRelativePath() const
{
    return isStaged() ? mStaged : mSaved;
}

QString ContentFile::absolutePath(const QString& relativePath) const
{
    if (!mFileSystem)
        return relativePath;
    return QDir::cleanPath(mFileSystem->sourceDirectory().absoluteFilePath(relativePath));
}

QString ContentFile::savedPath() const
{
    return absolutePath(mSaved);
}

QString ContentFile::currentPath() const
{
    return absolutePath(currentRelativePath());
}

bool ContentFile::isNew() const
{
    return mFileSystem && !QFileInfo::exists(savedPath());
}

bool ContentFile::differsFrom(const QString& relativePath) const
{
    // The same relative text is the same file: no paths to make and fold (a check every opening
    // makes for every object file).
    if (!mFileSystem || relativePath == mSaved)
        return false;
    return savedPath().toCaseFolded() != absolutePath(relativePath).toCaseFolded();
}

bool ContentFile::savedHolds(const QByteArray& bytes) const
{
    if (isStaged())
        return false;
    QFile saved(savedPath());
    return saved.size() == bytes.size() && saved.open(QIODevice::ReadOnly) && saved.readAll() == bytes;
}

QSharedPointer<QIODevice> ContentFile::open(QIODevice::OpenMode mode, QString* reason)
{
    QString path = currentPath();
    if (mode != QIODevice::ReadOnly && !isStaged() && mFileSystem) {
        const QDir source = mFileSystem->sourceDirectory();
        const QString stagingPath = QDir::cleanPath(mFileSystem->unsavedDirectory().absoluteFilePath(mSaved));
        QDir().mkpath(QFileInfo(savedPath()).absolutePath());
        QDir().mkpath(QFileInfo(stagingPath).absolutePath());
        // A write that starts from nothing needs no copy of the saved content first (a file opened to write
        // only is truncated unless it is also read or appended to); a folder in the file's place fails it all
        // the same.
        const bool keepsContent = mode.testFlag(QIODevice::ReadOnly) || mode.testFlag(QIODevice::Append);
        const QFileInfo saved(savedPath());
        if (saved.exists()
            && (keepsContent ? !copyFileReplacing(savedPath(), stagingPath, true, reason) : !saved.isFile()))
            return {};
        mStaged = source.relativeFilePath(stagingPath);
        path = stagingPath;
    } else if (mode != QIODevice::ReadOnly && isStaged()) {
        // A failed save clears the staging folder it wrote: the next write stages the file again.
        QDir().mkpath(QFileInfo(path).absolutePath());
    }

    QSharedPointer<QIODevice> device(new QFile(path));
    if (!device->open(mode)) {
        writeLog(LogCategoryGeneral, LogLevelError,
            QStringLiteral("Failed to open %1").arg(QFileInfo(path).absoluteFilePath()));
        // The system's own reason: too many open files or a full disk is no missing permission.
        if (reason)
            *reason = device->errorString();
        return {};
    }
    return device;
}

bool ContentFile::moveSavedFile(const QString& savedPath, const QString& targetPath, QString& error) const
{
    emit mFileSystem->movingFile(savedPath, targetPath);
    return mFileSystem->fileOperator()->moveFile(savedPath, targetPath, error);
}

bool ContentFile::commitStagedCopy(const QString& targetPath, QString& error, StagedCopy staged) const
{
    FileOperator* op = mFileSystem->fileOperator();
    return staged == StagedCopy::MovedIntoPlace ? op->replaceFile(currentPath(), targetPath, error)
                                                : op->copyFile(currentPath(), targetPath, error);
}

bool ContentFile::moveTo(const QString& relativeTarget, QString& error, StagedCopy staged) const
{
    if (!mFileSystem)
        return true;

    const QString saved = savedPath();
    FileOperator* op = mFileSystem->fileOperator();
    if (relativeTarget.isEmpty()) {
        emit mFileSystem->removingFile(saved);
        if (!op->removeFile(saved, error))
            return false;
    } else {
        const QString target = absolutePath(relativeTarget);
        const QString targetFolder = QFileInfo(target).absolutePath();
        QDir().mkpath(targetFolder);
        if (!QFileInfo(targetFolder).isDir()) {
            error = QCoreApplication::translate("ContentFile", "Failed to create directory %1.")
                        .arg(targetFolder);
            return false;
        }
        if (differsFrom(relativeTarget) && !moveSavedFile(saved, target, error))
            return false;
        if (isStaged() && !commitStagedCopy(target, error, staged))
            return false;
        if (!op->acceptFile(target, error))
            return false;
    }

    if (mFileSystem->removeEmptyFolders) {
        const QFileInfo savedFolder(QFileInfo(saved).absolutePath());
        QDir(savedFolder.absolutePath()).rmdir(savedFolder.fileName());
    }
    return true;
}
