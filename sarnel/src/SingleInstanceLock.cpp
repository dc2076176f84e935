#include "SingleInstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    mFolder = privateFolder(&mError);
    if (!mFolder.isEmpty())
        mFilePath = mFolder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::isPrivateFolder(const QString& path, QString* why)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QString reason;
    if (!S_ISDIR(info.st_mode))
        reason = QStringLiteral("it is not a folder");
    else if (info.st_uid != ::geteuid())
        reason = QStringLiteral("it belongs to another user");
    else if ((info.st_mode & 077) != 0)
        reason = QStringLiteral("other users have access to it");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

QString SingleInstanceLock::privateFolder(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    // No usable session folder: a folder of the user's own in the temporary folder, which another
    // user may have made first; then it is refused, never used.
    const QString own = QDir::tempPath() + QStringLiteral("/zevosarnel-%1").arg(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST) {
        if (error)
            *error = QStringLiteral("The folder \"%1\" could not be made: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }
    QString why;
    if (!isPrivateFolder(own, &why)) {
        if (error)
            *error = QStringLiteral("The folder \"%1\" is not private (%2).").arg(own, why);
        return QString();
    }
    return own;
}

bool SingleInstanceLock::tryLock()
{
    if (mFd >= 0)
        return true;
    if (mFilePath.isEmpty())
        return false;
    // Close-on-exec, so that a relaunched process does not inherit the claim; never through a link.
    const int fd = ::open(QFile::encodeName(mFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        mError = QStringLiteral("The lock file \"%1\" could not be opened: %2").arg(mFilePath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

void SingleInstanceLock::release()
{
    if (mFd < 0)
        return;
    // The file stays: removing it could let a waiting process lock a file that a newer one recreated.
    ::flock(mFd, LOCK_UN);
    ::close(mFd);
    mFd = -1;
}
