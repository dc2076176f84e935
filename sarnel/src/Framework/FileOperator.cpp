/*
 * Copies, moves, replaces and removes content files for callers that want a yes or no and a
 * message to show. DefaultFileOperator forwards its file operations to the free functions, so both
 * ways give the same result. Copies go through DurableFile, while moves and replacements rename
 * where they can. An existing target without the owner's write bit is refused, unless
 * copyFileReplacing() is told to make it writable. The last two functions write whole buffers to a
 * descriptor, and DurableFile builds on the first of them.
 */
#include "FileOperator.h"

#include "DurableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <QByteArray>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The owner's write bit stands for the absence of a read-only attribute; it holds for
// privileged users too, who could write anyway.
bool isUserWritable(const QString& path)
{
    const QFileInfo info(path);
    return info.permission(QFileDevice::WriteOwner) && info.permission(QFileDevice::WriteUser);
}

bool makeUserWritable(const QString& path)
{
    return QFile::setPermissions(
        path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("FileOperator", text);
}

QString writeError(const QString& path)
{
    return tr("Error writing to %1. Make sure you have write permission to the file.").arg(path);
}

// A call of the system that failed: the file and the system's own reason, which tells a full disk or an
// I/O error from a missing permission.
QString systemError(const char* text, const QString& path, int error)
{
    return tr(text).arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

class DefaultFileOperator : public FileOperator
{
public:
    bool copyFile(const QString& source, const QString& target, QString& error) override
    {
        return copyContentFile(source, target, error);
    }
    bool moveFile(const QString& source, const QString& target, QString& error) override
    {
        return moveContentFile(source, target, error);
    }
    bool removeFile(const QString& path, QString& error) override { return removeContentFile(path, error); }
    bool acceptFile(const QString&, QString&) override { return true; }
    bool replaceFile(const QString& source, const QString& target, QString& error) override
    {
        return replaceContentFile(source, target, error);
    }
};

bool sameFile(const QString& first, const QString& second)
{
    // Follows links, and is empty for a missing file; without the test for empty, two missing
    // files would count as the same one.
    const QString a = QFileInfo(first).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(second).canonicalFilePath();
}

} // namespace

FileOperator* defaultFileOperator()
{
    // Made at the first call and never deleted, so it stays usable while other statics are
    // destroyed. Callers share it and must not delete it.
    static DefaultFileOperator* op = new DefaultFileOperator;
    return op;
}

// A false result sets the reason just when the copy itself failed. For a source that is no file or
// a read-only target it stays untouched, and copyContentFile() then picks a message of its own.
bool copyFileReplacing(const QString& source, const QString& target, bool makeWritable, QString* reason)
{
    if (!QFileInfo(source).isFile())
        return false;
    // Tested before the permissions, so copying a file onto itself succeeds even when it is
    // read-only.
    if (sameFile(source, target))
        return true;
    if (QFileInfo::exists(target)) {
        if (!isUserWritable(target)) {
            if (!makeWritable || !makeUserWritable(target))
                return false;
        }
    }
    // The target stays until a whole copy replaces it.
    QString error;
    if (!DurableFile::copyWhole(source, target, error)) {
        if (reason)
            *reason = error;
        return false;
    }
    return makeUserWritable(target);
}

bool copyContentFile(const QString& source, const QString& target, QString& error)
{
    QString reason;
    if (copyFileReplacing(source, target, false, &reason))
        return true;
    // The system's reason where the copy had one; a read-only target has none.
    if (!reason.isEmpty())
        error = reason;
    else if (QFileInfo::exists(source))
        error = writeError(target);
    else
        error = tr("Error locating content file %1.").arg(source);
    return false;
}

bool moveContentFile(const QString& source, const QString& target, QString& error)
{
    // A target ending in "/" stands for a folder, and nothing is renamed: the new folder must
    // exist already, and the old one is just removed. rmdir takes empty folders only, so the files
    // have to be moved out first.
    if (target.endsWith(QLatin1Char('/'))) {
        const QFileInfo from(source);
        const QFileInfo to(target);
        if (QDir(source) == QDir(target))
            return true;
        if (!to.exists())
            return false;
        if (from.exists())
            return QDir().rmdir(from.absoluteFilePath());
        return true;
    }

    const QFileInfo to(target);
    if (to.exists()) {
        // A read-only file is never replaced by a move.
        if (!isUserWritable(target)) {
            error = writeError(to.absoluteFilePath());
            return false;
        }
        // QFile::rename() does not overwrite, so the fallback for another file system needs the
        // target gone.
        if (::unlink(QFile::encodeName(to.absoluteFilePath()).constData()) != 0) {
            error = systemError("Error writing to %1: %2", to.absoluteFilePath(), errno);
            return false;
        }
    }
    if (!isUserWritable(source)) {
        error = tr("Error moving %1. Make sure you have write permission to the file.")
                    .arg(QFileInfo(source).absoluteFilePath());
        return false;
    }
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // Kept because the fallback may change errno; the message gives the reason of the first
    // rename.
    const int failure = errno;
    // Another file system: a copy, which the file device makes and checks.
    if (failure == EXDEV && QFile::rename(source, target))
        return true;
    error = systemError("Error moving %1: %2", QFileInfo(source).absoluteFilePath(), failure);
    return false;
}

// Uses up the source: it is renamed over the target, or copied and then unlinked when the target
// is a link. Unlike moveContentFile(), the rename has no fallback for another file system, so a
// source for a plain target must lie on the same one.
bool replaceContentFile(const QString& source, const QString& target, QString& error)
{
    if (!QFileInfo(source).isFile()) {
        error = tr("Error locating content file %1.").arg(source);
        return false;
    }
    // A link in the file's place stays a link: the file it leads to is replaced.
    const QString replaced = DurableFile::linkedFile(target);
    if (replaced != QFileInfo(target).absoluteFilePath()) {
        if (!isUserWritable(replaced)) {
            error = writeError(replaced);
            return false;
        }
        if (!DurableFile::copyWhole(source, replaced, error))
            return false;
        ::unlink(QFile::encodeName(source).constData());
        return true;
    }
    const QFileInfo to(target);
    // The permissions a copy over the target would have left it with.
    QFileDevice::Permissions permissions = QFile::permissions(source);
    if (to.exists()) {
        if (!isUserWritable(target)) {
            error = writeError(to.absoluteFilePath());
            return false;
        }
        permissions = QFile::permissions(target);
    }
    permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Set before the rename, so the target never shows up with the wrong permissions: a 0600
    // source for a 0664 target becomes 0664 first. Equal permissions skip the call, which would
    // fail for a user who does not own the source.
    if (QFile::permissions(source) != permissions && !QFile::setPermissions(source, permissions)) {
        error = writeError(to.absoluteFilePath());
        return false;
    }
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        error = systemError("Error writing to %1: %2", to.absoluteFilePath(), errno);
        return false;
    }
    return true;
}

bool removeContentFile(const QString& path, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (info.isDir()) {
        if (!QDir().rmdir(info.absoluteFilePath())) {
            error = tr("Error removing %1. Make sure the folder is empty and you have write permission to "
                       "the folder.")
                        .arg(info.absoluteFilePath());
            return false;
        }
        return true;
    }
    if (info.isFile()) {
        // The system asks for write permission on the folder, not on the file, so without this
        // test a read-only file would be removed.
        if (!isUserWritable(path) || !QFile::remove(path)) {
            error = tr("Error removing %1. Make sure you have write permission to the file.")
                        .arg(info.absoluteFilePath());
            return false;
        }
    }
    return true;
}

// A negative offset writes at the descriptor's own position; any other leaves that position alone.
// A write may take fewer bytes than asked: with size 10 and offset 100, if the first call takes 6,
// the next writes the remaining 4 at 106.
bool writeAllBytes(int descriptor, const char* data, long long size, long long offset, QString& reason)
{
    long long done = 0;
    while (done < size) {
        const size_t length = size_t(size - done);
        const ssize_t written = offset < 0 ? ::write(descriptor, data + done, length)
                                           : ::pwrite(descriptor, data + done, length, off_t(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error would repeat for ever.
        if (written <= 0) {
            // A result of 0 sets no errno, so a full disk is given as the reason.
            reason = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
            return false;
        }
        done += written;
    }
    return true;
}

// Closes the file whether or not the write succeeded. An error of the close is looked at only
// after a good write, so the reason of a failed write is not replaced.
bool writeAllAndClose(QFileDevice& file, const QByteArray& data, QString& reason)
{
    const int descriptor = file.handle();
    bool written = descriptor >= 0 && writeAllBytes(descriptor, data.constData(), data.size(), -1, reason);
    if (descriptor < 0)
        reason = file.errorString();
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        written = false;
    }
    return written;
}
