#include "SaveLock.h"

#include "CommandLineOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QLockFile>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A save of thousands of files takes about a minute on a slow disk.
std::atomic<int> sWaitLimit { 300000 };
// How often the command line says that it still waits, in milliseconds.
constexpr qint64 kNoteInterval = 30000;

SaveLock::WaitObserver& waitObserver()
{
    static SaveLock::WaitObserver observer;
    return observer;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("SaveLock", text);
}

} // namespace

SaveLock::SaveLock(const QString& projectFolder)
    : mFolder(QDir(projectFolder).absolutePath())
    , mFile(std::make_unique<QLockFile>(QDir(projectFolder).absoluteFilePath(fileName())))
{
    // Only a dead owner makes a lock stale: a long save keeps its lock however old it is.
    mFile->setStaleLockTime(0);
}

SaveLock::~SaveLock()
{
    release();
}

QString SaveLock::fileName()
{
    return QStringLiteral(".save.lock");
}

int SaveLock::waitLimit()
{
    return sWaitLimit;
}

void SaveLock::setWaitLimit(int milliseconds)
{
    sWaitLimit = milliseconds;
}

void SaveLock::setWaitObserver(WaitObserver observer)
{
    waitObserver() = std::move(observer);
}

bool SaveLock::acquire(QString& error)
{
    if (mLocked)
        return true;
    QDeadlineTimer deadline(qMax(0, waitLimit()));
    const WaitObserver observer = waitObserver();
    bool waited = false;
    const auto endWait = [&] {
        if (waited && observer)
            observer(QString());
    };
    // What the wait is for: the folder, and the holder as its lock names it.
    const auto waitingText = [&] {
        qint64 pid = 0;
        QString host;
        QString application;
        mFile->getLockInfo(&pid, &host, &application);
        return tr("Waiting for another process to finish saving the project in %1 (%2, process %3 on %4)…")
            .arg(QDir::toNativeSeparators(mFolder), application.isEmpty() ? tr("unknown program") : application)
            .arg(pid)
            .arg(host.isEmpty() ? tr("an unknown computer") : host);
    };
    // Told often enough to keep windows painted.
    const qint64 slice = observer ? 50 : 200;
    int failure = 0;
    QElapsedTimer waitClock;
    QString waitingFor;
    qint64 nextNote = 0;
    do {
        errno = 0;
        const bool locked = mFile->tryLock(int(qBound<qint64>(0, deadline.remainingTime(), slice)));
        // The system's reason of a lock file that could not be written (a full disk) is lost by the lock.
        failure = errno;
        if (locked) {
            mLocked = true;
            endWait();
            return true;
        }
        if (mFile->error() == QLockFile::LockFailedError && !deadline.hasExpired()) {
            if (!waited) {
                waited = true;
                waitClock.start();
                waitingFor = waitingText();
                // The command line has no window to show the wait in: it says once what it waits for and how
                // long at most, then now and then that it still waits.
                if (!observer && isCommandLineMode())
                    printCommandLineText(waitingFor + QLatin1Char(' ')
                        + tr("Giving up after %1 seconds.").arg(qMax(0, waitLimit()) / 1000));
            }
            if (observer) {
                observer(waitingFor);
            } else if (isCommandLineMode() && waitClock.elapsed() >= nextNote) {
                if (nextNote > 0)
                    printCommandLineText(tr("Still waiting for the lock %1 (%2 of %3 seconds).")
                                             .arg(QDir::toNativeSeparators(QDir(mFolder).absoluteFilePath(fileName())))
                                             .arg(waitClock.elapsed() / 1000)
                                             .arg(qMax(0, waitLimit()) / 1000));
                nextNote += kNoteInterval;
            }
        }
    } while (mFile->error() == QLockFile::LockFailedError && !deadline.hasExpired());
    endWait();

    if (mFile->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        mFile->getLockInfo(&pid, &host, &application);
        error = tr("The project in %1 is being saved by another process (%2, process %3 on %4). Try again "
                   "when that save has finished; if that process no longer runs, remove the file %5.")
                    .arg(QDir::toNativeSeparators(mFolder),
                        application.isEmpty() ? tr("unknown program") : application)
                    .arg(pid)
                    .arg(host.isEmpty() ? tr("an unknown computer") : host,
                        QDir::toNativeSeparators(QDir(mFolder).absoluteFilePath(fileName())));
    } else {
        error = tr("Could not create the file %1, which marks a save of the project in progress. Make sure you "
                   "have write permission to %2.")
                    .arg(QDir::toNativeSeparators(QDir(mFolder).absoluteFilePath(fileName())),
                        QDir::toNativeSeparators(mFolder));
        if (failure != 0)
            error += QLatin1Char(' ') + tr("The system reported: %1").arg(QString::fromLocal8Bit(std::strerror(failure)));
    }
    return false;
}

void SaveLock::release()
{
    if (!mLocked)
        return;
    mFile->unlock();
    mLocked = false;
}
