/*
 * Writes new content beside the target and renames it into place at the end, so the target's name
 * leads to the old bytes or the new ones. An object goes through open(), any number of writes and
 * commit(), and mDescriptor and mLinked say which temporary exists meanwhile. A failed step calls
 * discard(), which closes and unlinks that temporary, and mFailed then refuses writes and commits
 * until the next open(). writeWhole() and copyWhole() run this sequence for a whole content.
 */
#include "DurableFile.h"

#include "FileOperator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace

// mWritten is worked out from mTarget, so mTarget must stay declared before it. A link is followed
// once, here, and not again at open() or commit().
DurableFile::DurableFile(const QString& target)
    : mTarget(QFileInfo(target).absoluteFilePath())
    , mWritten(linkedFile(mTarget))
{
}

QString DurableFile::linkedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

DurableFile::~DurableFile()
{
    discard();
}

// Callers pass errno by value, so it is taken before discard() closes and unlinks, which may
// change it. The first reason is kept, and the result is false so that a caller can return it
// directly.
bool DurableFile::fail(int error)
{
    if (!mFailed) {
        mFailed = true;
        mReason = systemReason(error);
    }
    discard();
    return false;
}

// May run again without effect: the descriptor is then -1 and the name empty. A finished commit()
// leaves both that way, so the destructor does not touch the new file.
void DurableFile::discard()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = -1;
    if (!mLinked.isEmpty())
        ::unlink(encoded(mLinked).constData());
    mLinked.clear();
}

QString DurableFile::errorString() const
{
    return QCoreApplication::translate("DurableFile", "Failed to write \"%1\": %2")
        .arg(QDir::toNativeSeparators(mTarget), mReason);
}

bool DurableFile::open()
{
    discard();
    mFailed = false;
    mReason.clear();
    const QByteArray folder = encoded(QFileInfo(mWritten).absolutePath());
    // Unnamed until it is complete: a process that dies while writing leaves nothing behind. Open for
    // reading too, so that a writer can compare what it wrote.
    mDescriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // EISDIR is the answer of a kernel that does not know O_TMPFILE and sees just a folder opened
    // for writing.
    if (mDescriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named temporary beside the target.
        for (int attempt = 0; attempt < 16 && mDescriptor < 0; ++attempt) {
            mLinked = mWritten + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            mDescriptor = ::open(encoded(mLinked).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
            if (mDescriptor < 0 && errno != EEXIST)
                break;
        }
        // When every name tried was taken, mLinked holds the name of a file made by somebody else,
        // which discard() must not unlink.
        if (mDescriptor < 0)
            mLinked.clear();
    }
    if (mDescriptor < 0)
        return fail(errno);
    // A replaced file keeps its permissions.
    struct stat existing = {};
    // The mask drops the file type: 0100640 becomes 0640. With no file there, stat fails and the
    // mode given by the umask stays.
    if (::stat(encoded(mWritten).constData(), &existing) == 0 && ::fchmod(mDescriptor, existing.st_mode & 07777) != 0)
        return fail(errno);
    return true;
}

bool DurableFile::write(const char* data, qint64 size)
{
    if (mFailed || mDescriptor < 0)
        return false;
    QString reason;
    if (writeAllBytes(mDescriptor, data, size, -1, reason))
        return true;
    mFailed = true;
    mReason = reason;
    discard();
    return false;
}

bool DurableFile::writeAt(qint64 offset, const char* data, qint64 size)
{
    if (mFailed || mDescriptor < 0)
        return false;
    QString reason;
    if (writeAllBytes(mDescriptor, data, size, offset, reason))
        return true;
    mFailed = true;
    mReason = reason;
    discard();
    return false;
}

bool DurableFile::commit()
{
    if (mFailed || mDescriptor < 0)
        return false;
    // The bytes are on the disk before they take the target's name.
    if (::fsync(mDescriptor) != 0)
        return fail(errno);
    // rename needs a name and linkat refuses one that exists, so the unnamed file first gets a
    // temporary name through its entry in /proc.
    if (mLinked.isEmpty()) {
        char own[64];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", mDescriptor);
        for (int attempt = 0; attempt < 16 && mLinked.isEmpty(); ++attempt) {
            const QString name = mWritten + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            if (::linkat(AT_FDCWD, own, AT_FDCWD, encoded(name).constData(), AT_SYMLINK_FOLLOW) == 0)
                mLinked = name;
            else if (errno != EEXIST)
                return fail(errno);
        }
        if (mLinked.isEmpty())
            return fail(EEXIST);
    }
    // Cleared before the close, so that discard() after a failure does not close the same number
    // again, which another thread may have been given.
    const int descriptor = mDescriptor;
    mDescriptor = -1;
    // A close can report a failure of writing back that the sync did not.
    if (::close(descriptor) != 0)
        return fail(errno);
    if (::rename(encoded(mLinked).constData(), encoded(mWritten).constData()) != 0)
        return fail(errno);
    mLinked.clear();
    const int folder = ::open(encoded(QFileInfo(mWritten).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(errno);
    const bool synced = ::fsync(folder) == 0;
    const int error = errno;
    ::close(folder);
    return synced || fail(error);
}

void DurableFile::cancel()
{
    discard();
}

bool DurableFile::writeWhole(const QString& target, const QByteArray& bytes, QString& error)
{
    DurableFile file(target);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    error = file.errorString();
    return false;
}

bool DurableFile::copyWhole(const QString& source, const QString& target, QString& error)
{
    const int input = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        error = QCoreApplication::translate("DurableFile", "Failed to read \"%1\": %2")
                    .arg(QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()), systemReason(errno));
        return false;
    }
    DurableFile file(target);
    bool copied = file.open();
    int readError = 0;
    char block[64 * 1024];
    while (copied) {
        const ssize_t got = ::read(input, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readError = errno;
        if (got <= 0)
            break;
        copied = file.write(block, got);
    }
    ::close(input);
    // A failed read leaves the loop with copied still true, so this test must come before the
    // commit, or a partial copy would replace the target.
    if (readError != 0) {
        file.cancel();
        error = QCoreApplication::translate("DurableFile", "Failed to read \"%1\": %2")
                    .arg(QDir::toNativeSeparators(QFileInfo(source).absoluteFilePath()), systemReason(readError));
        return false;
    }
    if (copied && file.commit())
        return true;
    error = file.errorString();
    return false;
}
