#include "FileStamp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.size = qint64(info.st_size);
    stamp.modifiedMs = qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    return stamp;
}

// A file changed less than this long before it is stamped may be replaced within the same tick
// of the file system's clock (some count in seconds) by one that stamps the same.
constexpr qint64 RacyChangeMs = 2000;

QByteArray digestOf(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha1);
}

// Reads the file whole for a look at its content; a read the system failed once (a disk's passing error) is made
// again, so that a file that did not change is not taken for one that did.
WholeFileRead readForLook(const QString& path, QByteArray* content, FileStamp* stamp)
{
    const WholeFileRead read = readWholeFile(path, content, stamp);
    return read == WholeFileRead::Failed ? readWholeFile(path, content, stamp) : read;
}

} // namespace

void FileStamp::noteContent(const QByteArray& content)
{
    contentDigest.clear();
    if (isValid() && QDateTime::currentMSecsSinceEpoch() - modifiedMs < RacyChangeMs)
        contentDigest = digestOf(content);
}

FileStamp FileStamp::ofForLaterLook(const QString& path)
{
    FileStamp stamp = of(path);
    if (stamp.isValid() && QDateTime::currentMSecsSinceEpoch() - stamp.modifiedMs < RacyChangeMs) {
        QByteArray content;
        FileStamp read;
        if (readForLook(path, &content, &read) != WholeFileRead::Read || read != stamp)
            return FileStamp(); // changing as it is stamped: no later look takes it for the same
        stamp.noteContent(content);
    }
    return stamp;
}

bool FileStamp::stillDescribes(const QString& path) const
{
    if (!contentDigest.isEmpty()) {
        QByteArray content;
        FileStamp now;
        return readForLook(path, &content, &now) == WholeFileRead::Read && now == *this
            && digestOf(content) == contentDigest;
    }
    return of(path) == *this;
}

FileStamp FileStamp::of(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileStamp();
    return stampOf(info);
}

WholeFileRead readWholeFile(const QString& path, QByteArray* content, FileStamp* stamp)
{
    content->clear();
    if (path.isEmpty())
        return WholeFileRead::Missing;
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? WholeFileRead::Missing : WholeFileRead::Failed;

    const auto fail = [fd](WholeFileRead why) {
        ::close(fd);
        return why;
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return fail(WholeFileRead::Failed);
    if (!S_ISREG(info.st_mode))
        return fail(WholeFileRead::NotRegular);
    if (info.st_size >= qint64(INT_MAX) - 1)
        return fail(WholeFileRead::Failed);
    if (stamp)
        *stamp = stampOf(info);

    // Room for one byte more than the file holds: a read that leaves it free has reached the end,
    // so a file that does not change is read in one call.
    QByteArray buffer(int(info.st_size) + 1, Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data() + used, size_t(buffer.size() - used));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail(WholeFileRead::Failed);
        }
        if (got == 0)
            break;
        used += got;
        if (used < buffer.size() && used >= qint64(info.st_size))
            break;
        if (used == buffer.size()) {
            // The file grew while it was read.
            if (buffer.size() >= INT_MAX / 2)
                return fail(WholeFileRead::Failed);
            buffer.resize(buffer.size() * 2);
        }
    }
    ::close(fd);
    buffer.resize(int(used));
    if (stamp)
        stamp->noteContent(buffer);
    *content = std::move(buffer);
    return WholeFileRead::Read;
}
