#include "RestorePoint.h"

#include "DurableFile.h"
#include "FileOperator.h"
#include "SaveLock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RestorePoint", text);
}

const QLatin1String kRestoreName(".restore");

// Removes a folder with everything in it, read-only files included; stops at the first
// entry that cannot be removed.
bool removeFolder(const QString& path)
{
    QDir folder(path);
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (!removeFolder(entry.absoluteFilePath()))
                return false;
            continue;
        }
        // A copy kept by a second link shares its permissions with the project's file: they change only
        // where the removal needs it.
        QFile file(entry.absoluteFilePath());
        if (file.remove())
            continue;
        file.setPermissions(file.permissions() | QFileDevice::WriteUser);
        if (!file.remove())
            return false;
    }
    return QDir().rmdir(path);
}

// The copies an interrupted save staged of the files it wrote. A staging folder that holds the
// file-move maps of an upgrade is recovery data of its own and is kept whole.
void removeStagedCopies(const QDir& projectFolder, const QSet<QString>& written)
{
    const QDir staging(projectFolder.absoluteFilePath(QStringLiteral(".unsaved")));
    if (written.isEmpty() || !staging.exists()
        || QFileInfo::exists(staging.filePath(QStringLiteral("metadataFileMapping.data")))
        || QFileInfo::exists(staging.filePath(QStringLiteral("associatedFileMapping.data"))))
        return;
    QSet<QString> folders;
    const auto remove = [&](const QString& path) {
        const QString staged = QDir::cleanPath(staging.absoluteFilePath(path));
        if (QFileInfo(staged).isFile() && QFile::remove(staged))
            folders.insert(QFileInfo(staged).absolutePath());
    };
    const QLatin1String objectSuffix(".xml");
    for (const QString& path : written) {
        remove(path);
        // The per-user companion the same save staged of an object file.
        if (path.endsWith(objectSuffix) && !path.startsWith(QLatin1String(".user/")))
            remove(QStringLiteral(".user/") + path.chopped(objectSuffix.size()) + QStringLiteral(".user.xml"));
    }
    // Then the folders those removals emptied, and those the save made for files it had not staged yet,
    // deepest first, up to the staging folder itself: without recovery data they hold nothing of worth.
    QDirIterator below(staging.absolutePath(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (below.hasNext())
        folders.insert(below.next());
    folders.insert(staging.absolutePath());
    QStringList ordered = folders.values();
    std::sort(ordered.begin(), ordered.end(),
        [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QString top = QDir::cleanPath(staging.absolutePath());
    for (QString folder : qAsConst(ordered)) {
        while (folder.startsWith(top) && QDir().rmdir(folder) && folder != top)
            folder = QFileInfo(folder).absolutePath();
    }
}

// Whether both paths name one file: a copy kept by a link whose project file the save did not replace yet.
bool sameFile(const QString& first, const QString& second)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(QFile::encodeName(first).constData(), &a) == 0
        && ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

// Copies a file with each write checked, keeping its permissions; a failed copy leaves no target behind and
// gives the system's reason.
bool copyChecked(const QString& source, const QString& target, QString& reason)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        reason = out.errorString();
        return false;
    }
    constexpr qint64 kBlock = 1 << 20;
    bool copied = true;
    while (copied && !in.atEnd()) {
        const QByteArray block = in.read(kBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            reason = in.errorString();
            copied = false;
        } else if (block.isEmpty()) {
            break;
        } else {
            copied = writeAllBytes(out.handle(), block.constData(), block.size(), -1, reason);
        }
    }
    out.close();
    if (copied && out.error() != QFileDevice::NoError) {
        reason = out.errorString();
        copied = false;
    }
    if (copied && !out.setPermissions(in.permissions())) {
        reason = out.errorString();
        copied = false;
    }
    if (!copied)
        QFile::remove(target);
    return copied;
}

QStringList restoreFolders(const QDir& projectFolder)
{
    return projectFolder.entryList(
        { kRestoreName + QLatin1Char('*') }, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

FileSystemSync::FileSystemSync(const QString& folder)
    : mFolder(folder)
{
    // A folder the save is still to make lies in the file system of its nearest existing parent.
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(existing).isDir() && !QDir(existing).isRoot())
        existing = QFileInfo(existing).absolutePath();
    mDescriptor = ::open(QFile::encodeName(existing).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    mOpenError = mDescriptor < 0 ? errno : 0;
}

FileSystemSync::~FileSystemSync()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
}

bool FileSystemSync::sync(QString& error, const QSet<QString>& files, const QSet<QString>& folders)
{
    int failure = mDescriptor < 0 ? mOpenError : 0;
    const bool whole = (files.isEmpty() && folders.isEmpty()) || files.size() + folders.size() > kOneByOneLimit;
    if (failure == 0 && whole)
        failure = ::syncfs(mDescriptor) == 0 ? 0 : errno;
    QString failed = mFolder;
    const auto syncOne = [&](const QString& path, int flags) {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
        // What is gone needs nothing more.
        if (descriptor < 0) {
            if (errno != ENOENT)
                failure = errno;
        } else {
            if (::fsync(descriptor) != 0)
                failure = errno;
            ::close(descriptor);
        }
        if (failure != 0)
            failed = path;
    };
    for (auto it = files.cbegin(); !whole && failure == 0 && it != files.cend(); ++it)
        syncOne(*it, 0);
    for (auto it = folders.cbegin(); !whole && failure == 0 && it != folders.cend(); ++it)
        syncOne(*it, O_DIRECTORY);
    if (failure == 0)
        return true;
    error = tr("Failed to write the files of %1 to disk: %2")
                .arg(QDir::toNativeSeparators(failed), QString::fromLocal8Bit(std::strerror(failure)));
    return false;
}

QSet<QString> FileSystemSync::foldersUpTo(const QSet<QString>& paths, const QString& top)
{
    const QString end = QDir::cleanPath(top);
    QSet<QString> folders { end };
    for (const QString& path : paths) {
        for (QString folder = QFileInfo(path).absolutePath();
             folder.startsWith(end + QLatin1Char('/')) && !folders.contains(folder);
             folder = QFileInfo(folder).absolutePath())
            folders.insert(folder);
    }
    return folders;
}

bool FileSystemSync::listFew(const QString& folder, QSet<QString>* files, QSet<QString>* folders)
{
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        (it.fileInfo().isDir() ? folders : files)->insert(path);
        if (files->size() + folders->size() > kOneByOneLimit)
            return false;
    }
    return true;
}

RestorePoint::RestorePoint(const QString& restoreFolder)
    : mProjectFolder(QFileInfo(restoreFolder).absoluteDir())
{
    if (QDir().mkpath(restoreFolder)) {
        mRestoreFolder = QDir(restoreFolder);
        mValid = true;
        mDisk = std::make_unique<FileSystemSync>(mProjectFolder.absolutePath());
    } else {
        mError = tr("Failed to create restore point. Make sure you have write permission to %1")
                     .arg(mProjectFolder.absolutePath());
    }
}

RestorePoint::RestorePoint(const QDir& projectFolder)
    : mProjectFolder(projectFolder)
{
    QString name = kRestoreName;
    for (int number = 1; QFileInfo::exists(projectFolder.filePath(name)); ++number)
        name = QStringLiteral("%1%2").arg(kRestoreName).arg(number);
    if (projectFolder.mkpath(name)) {
        mRestoreFolder = QDir(projectFolder.filePath(name));
        mValid = true;
        mDisk = std::make_unique<FileSystemSync>(projectFolder.absolutePath());
    } else {
        mError = tr("Failed to create restore point. Make sure you have write permission to %1")
                     .arg(projectFolder.absolutePath());
    }
}

QString RestorePoint::manifestName()
{
    return QStringLiteral("restorepoint.manifest");
}

bool RestorePoint::holds(const QString& path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return mAbsentFiles.contains(absolute)
        || mCopies.contains(QDir::cleanPath(mRestoreFolder.absoluteFilePath(mProjectFolder.relativeFilePath(absolute))));
}

bool RestorePoint::addFile(const QString& path)
{
    if (!mValid)
        return false;
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return true;
    if (!info.exists() || info.size() <= 0) {
        mAbsentFiles.insert(info.absoluteFilePath());
        return true;
    }
    const QString copy = QDir::cleanPath(
        mRestoreFolder.absoluteFilePath(mProjectFolder.relativeFilePath(info.absoluteFilePath())));
    if (QFileInfo::exists(copy)) {
        mError = tr("File %1 has already been added to restore point.").arg(copy) + QStringLiteral("\n\n")
            + tr("Please contact support by e-mail for further assistance.");
        mValid = false;
        return false;
    }
    const QString copyFolder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(copyFolder)) {
        mError = tr("Failed to create directory %1. Make sure you have write permission to %2.")
                     .arg(copyFolder, mRestoreFolder.absolutePath());
        mValid = false;
        return false;
    }
    mCopies.insert(copy);
    // A file the save replaces whole keeps its content under its old name's inode: a second link
    // to it is its copy.
    if (mReplacedWhole.contains(info.absoluteFilePath())
        && ::link(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(copy).constData())
            == 0) {
        mLinked.insert(copy);
        return true;
    }
    QString reason;
    mValid = copyChecked(info.absoluteFilePath(), copy, reason);
    if (!mValid)
        mError = tr("Failed to backup %1. Make sure you have write permission to %2.")
                     .arg(path, mRestoreFolder.absolutePath())
            + QLatin1Char(' ') + tr("The system reported: %1").arg(reason);
    return mValid;
}

bool RestorePoint::addMove(const QString& from, const QString& to)
{
    if (!mValid)
        return false;
    const QList<QString> destinations = mMoves.values();
    if (mMoves.contains(from) || mMoves.contains(to) || destinations.contains(from)
        || destinations.contains(to)) {
        mError
            = tr("Failed to backup %1. The source and destination for file move already exists.").arg(from);
        return false;
    }
    mMoves.insert(from, to);
    return true;
}

bool RestorePoint::syncToDisk()
{
    if (!mDisk)
        mDisk = std::make_unique<FileSystemSync>(mProjectFolder.absolutePath());
    return mDisk->sync(mError);
}

bool RestorePoint::commit()
{
    if (!mValid)
        return false;
    // The copies are on disk before the manifest names them.
    if (!mDisk)
        mDisk = std::make_unique<FileSystemSync>(mProjectFolder.absolutePath());
    if (!mDisk->sync(
            mError, mCopies - mLinked, FileSystemSync::foldersUpTo(mCopies, mProjectFolder.absolutePath())))
        return false;
    QString text;
    for (const QString& copy : qAsConst(mCopies))
        text += QStringLiteral("copy\t") + mRestoreFolder.relativeFilePath(copy) + QLatin1Char('\n');
    for (const QString& absent : qAsConst(mAbsentFiles))
        text += QStringLiteral("absent\t") + mProjectFolder.relativeFilePath(absent) + QLatin1Char('\n');
    for (auto it = mMoves.cbegin(); it != mMoves.cend(); ++it)
        text += QStringLiteral("move\t") + mProjectFolder.relativeFilePath(it.key()) + QLatin1Char('\t')
            + mProjectFolder.relativeFilePath(it.value()) + QLatin1Char('\n');
    // Each write, the sync, the close and the rename checked: a short manifest would roll back too little,
    // and one the disk lost would roll back nothing.
    DurableFile file(mRestoreFolder.filePath(manifestName()));
    if (!file.open() || !file.write(text.toUtf8()) || !file.commit()) {
        mError = tr("Failed to write the restore point's manifest %1: %2")
                     .arg(QDir::toNativeSeparators(file.fileName()), file.reason());
        return false;
    }
    // The manifest's name is on the disk too: the writer synced its folder.
    return true;
}

bool RestorePoint::readManifest()
{
    QFile file(mRestoreFolder.filePath(manifestName()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    while (!stream.atEnd()) {
        const QStringList fields = stream.readLine().split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("copy") && fields.size() == 2)
            mCopies.insert(QDir::cleanPath(mRestoreFolder.absoluteFilePath(fields.at(1))));
        else if (fields.value(0) == QLatin1String("absent") && fields.size() == 2)
            mAbsentFiles.insert(QDir::cleanPath(mProjectFolder.absoluteFilePath(fields.at(1))));
        else if (fields.value(0) == QLatin1String("move") && fields.size() == 3)
            mMoves.insert(QDir::cleanPath(mProjectFolder.absoluteFilePath(fields.at(1))),
                QDir::cleanPath(mProjectFolder.absoluteFilePath(fields.at(2))));
    }
    return true;
}

bool RestorePoint::restore()
{
    if (!mValid)
        return false;
    for (const QString& copy : qAsConst(mCopies)) {
        const QString target
            = QDir::cleanPath(mProjectFolder.absoluteFilePath(mRestoreFolder.relativeFilePath(copy)));
        if (sameFile(copy, target))
            continue;
        // A copy that is gone was put back by a restore that was itself interrupted.
        if (!QFileInfo::exists(copy))
            continue;
        // The copy lies in the project folder: renamed over the target it takes no space, which a save that
        // failed on a full disk does not have.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()) == 0)
            continue;
        if (QFileInfo::exists(target)) {
            QFile existing(target);
            if (!existing.setPermissions(QFileDevice::WriteUser)) {
                mError = tr("Failed to restore. Unable to change permission on file. Make sure you have "
                            "permission to %1")
                             .arg(target);
                return false;
            }
            if (!existing.remove()) {
                mError = tr("Failed to restore. Unable to remove file. Make sure you have permission to %1")
                             .arg(target);
                return false;
            }
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(copy, target)) {
            mError = tr("Failed to restore. Make sure you have write permission to %1").arg(target);
            return false;
        }
    }
    for (const QString& absent : qAsConst(mAbsentFiles)) {
        if (QFileInfo::exists(absent) && !QFile::remove(absent)) {
            mError = tr("Failed to remove file. Make sure you have write permission to %1").arg(absent);
            return false;
        }
    }
    for (auto it = mMoves.cbegin(); it != mMoves.cend(); ++it) {
        QDir().mkpath(QFileInfo(it.key()).absolutePath());
        if (!QFileInfo::exists(it.key()) && !QFile::rename(it.value(), it.key())) {
            mError = tr("Failed to recovery %1 from %2. Make sure you have write permission to %1")
                         .arg(it.key(), it.value());
            return false;
        }
    }
    // The project folder is back as it was, on disk: the restore point must not be applied again.
    if (!syncToDisk())
        return false;
    QFile::remove(mRestoreFolder.filePath(manifestName()));
    return true;
}

void RestorePoint::destroy()
{
    if (!mValid) {
        // A backup that failed part-way is of no use; without a manifest it was never applied.
        if (mRestoreFolder != QDir() && mRestoreFolder.exists() && !QFileInfo::exists(mRestoreFolder.filePath(manifestName())))
            removeFolder(mRestoreFolder.absolutePath());
        return;
    }
    // The marker goes first, so that a crash while removing leaves nothing to roll back.
    QFile::remove(mRestoreFolder.filePath(manifestName()));
    for (const QString& name : restoreFolders(mProjectFolder)) {
        QFile::remove(mProjectFolder.filePath(name + QLatin1Char('/') + manifestName()));
        removeFolder(mProjectFolder.absoluteFilePath(name));
    }
    mValid = false;
}

bool RestorePoint::recoverInterruptedSave(const QDir& projectFolder, QString& error, bool* rolledBack)
{
    if (rolledBack)
        *rolledBack = false;
    if (restoreFolders(projectFolder).isEmpty())
        return true;
    // A restore point of a save still running in another process is no interrupted save: wait
    // for that save, and roll back only what a process that is gone left behind.
    SaveLock lock(projectFolder.absolutePath());
    if (!lock.acquire(error))
        return false;
    const QStringList names = restoreFolders(projectFolder);
    QSet<QString> written;
    // Newest first: an older restore point holds an older state of the same files.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        RestorePoint point;
        point.mProjectFolder = projectFolder;
        point.mRestoreFolder = QDir(projectFolder.absoluteFilePath(*it));
        if (!point.readManifest())
            continue;
        point.mValid = true;
        if (!point.restore()) {
            error = point.errorString();
            return false;
        }
        for (const QString& copy : qAsConst(point.mCopies))
            written.insert(point.mRestoreFolder.relativeFilePath(copy));
        for (const QString& absent : qAsConst(point.mAbsentFiles))
            written.insert(projectFolder.relativeFilePath(absent));
        if (rolledBack)
            *rolledBack = true;
    }
    for (const QString& name : names)
        removeFolder(projectFolder.absoluteFilePath(name));
    removeStagedCopies(projectFolder, written);
    return true;
}

QString RestorePoint::rolledBackText(const QString& projectFolder)
{
    return tr("A save of the project in %1 was interrupted. The project was put back to its last completed save: "
              "the changes of the interrupted save are not in it.")
        .arg(QDir::toNativeSeparators(projectFolder));
}
