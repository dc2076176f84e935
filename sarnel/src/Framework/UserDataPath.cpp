#include "UserDataPath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString userDataBase()
{
    for (const char* name : { "LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME" }) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return qEnvironmentVariable("HOME") + QStringLiteral("/.local/share");
}

// A listed entry's kind: only plain folders and regular files (a link to one counts) are aged,
// as a listing of non-hidden folders without links and of files gives them.
enum class AgedKind
{
    None,
    Folder,
    File
};

struct AgedEntry
{
    AgedKind kind = AgedKind::None;
    // Birth time where the file system records one, else the modification time; and the
    // modification time. Milliseconds since the epoch: instants, compared without local times.
    qint64 createdMs = 0;
    qint64 modifiedMs = 0;
};

qint64 milliseconds(const struct statx_timestamp& time)
{
    return qint64(time.tv_sec) * 1000 + qint64(time.tv_nsec) / 1000000;
}

AgedEntry agedEntry(int folder, const char* name, unsigned char type)
{
    AgedEntry entry;
    const unsigned int wanted = STATX_TYPE | STATX_MTIME | STATX_BTIME;
    struct statx info;
    // A link is looked through (a link to a file ages as its target) but is never a folder to age.
    bool link = type == DT_LNK;
    if (type == DT_UNKNOWN) {
        if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, wanted, &info) != 0)
            return entry;
        link = S_ISLNK(info.stx_mode);
    }
    if ((type != DT_UNKNOWN || link) && ::statx(folder, name, 0, wanted, &info) != 0)
        return entry;
    if (S_ISDIR(info.stx_mode) && !link)
        entry.kind = AgedKind::Folder;
    else if (S_ISREG(info.stx_mode))
        entry.kind = AgedKind::File;
    entry.modifiedMs = milliseconds(info.stx_mtime);
    const qint64 birth = (info.stx_mask & STATX_BTIME) ? milliseconds(info.stx_btime) : 0;
    entry.createdMs = birth != 0 ? birth : entry.modifiedMs;
    return entry;
}

void removeOlderThan(const QString& path, qint64 cutOffMs)
{
    DIR* folder = ::opendir(QFile::encodeName(path).constData());
    if (!folder)
        return;
    // Each folder with whether it is old itself, and the old files.
    QList<QPair<QString, bool>> folders;
    QStringList files;
    while (const struct dirent* item = ::readdir(folder)) {
        // Hidden entries (and "." and "..") are not listed.
        if (item->d_name[0] == '.')
            continue;
        const AgedEntry entry = agedEntry(::dirfd(folder), item->d_name, item->d_type);
        const bool old = entry.createdMs < cutOffMs && entry.modifiedMs < cutOffMs;
        if (entry.kind == AgedKind::Folder)
            folders.append(qMakePair(QFile::decodeName(item->d_name), old));
        else if (entry.kind == AgedKind::File && old)
            files.append(QFile::decodeName(item->d_name));
    }
    ::closedir(folder);

    const QDir here(path);
    for (const QPair<QString, bool>& inner : qAsConst(folders)) {
        removeOlderThan(here.filePath(inner.first), cutOffMs);
        // Removes the folder only when everything in it has gone by now.
        if (inner.second)
            here.rmdir(inner.first);
    }
    for (const QString& name : qAsConst(files))
        QFile::remove(here.filePath(name));
}

} // namespace

QString userDataPath(const QString& subFolder)
{
    QString path = userDataBase() + QStringLiteral("/Zevo Sarnel");
    if (!subFolder.isNull())
        path += QLatin1Char('/') + subFolder;
    QDir().mkpath(path);
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString applicationDirectory()
{
    return QCoreApplication::applicationDirPath();
}

void removeEntriesOlderThan(const QDir& folder, int days)
{
    // The cut-off is the local time the given number of days ago, made an instant once.
    removeOlderThan(folder.path(), QDateTime::currentDateTime().addDays(-days).toMSecsSinceEpoch());
}

bool holdTemporaryFile(int descriptor, const QString& path)
{
    if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return false;
    struct stat held = {};
    struct stat named = {};
    return ::fstat(descriptor, &held) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void removeLeftTemporaryFiles(const QDir& folder, const QString& nameFilter)
{
    for (const QString& name : folder.entryList({ nameFilter }, QDir::Files | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(folder.absoluteFilePath(name));
        const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            continue;
        // A file a running process holds stays; the lock is kept until the file is gone.
        if (holdTemporaryFile(descriptor, folder.absoluteFilePath(name)))
            ::unlink(path.constData());
        ::close(descriptor);
    }
}
