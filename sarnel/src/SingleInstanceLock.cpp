#include "SingleInstanceLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/tmp");
    mFilePath = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstanceLock::~SingleInstanceLock()
{
    release();
}

bool SingleInstanceLock::tryLock()
{
    if (mFd >= 0)
        return true;
    // Close-on-exec, so that a relaunched process does not inherit the claim.
    const int fd = ::open(QFile::encodeName(mFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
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
