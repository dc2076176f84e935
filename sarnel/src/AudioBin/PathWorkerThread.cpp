#include "PathWorkerThread.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

PathWorkerThread::PathWorkerThread(QObject* parent)
    : QThread(parent)
{
}

PathWorkerThread::~PathWorkerThread()
{
    stop();
}

void PathWorkerThread::begin()
{
    {
        QMutexLocker locker(&mMutex);
        mRunning = true;
    }
    start(InheritPriority);
}

void PathWorkerThread::stop()
{
    requestStop();
    wait();
}

void PathWorkerThread::requestStop()
{
    {
        QMutexLocker locker(&mMutex);
        mRunning = false;
    }
    mWakeUp.wakeAll();
}

void PathWorkerThread::queuePath(const QString& path)
{
    {
        QMutexLocker locker(&mMutex);
        mPending.append(path);
    }
    mWakeUp.wakeAll();
}

int PathWorkerThread::pendingCount() const
{
    QMutexLocker locker(&mMutex);
    return mPending.size();
}

bool PathWorkerThread::keepsRunning() const
{
    QMutexLocker locker(&mMutex);
    return mRunning;
}

void PathWorkerThread::putBack(const QStringList& paths)
{
    QMutexLocker locker(&mMutex);
    mPending = paths + mPending;
}

bool PathWorkerThread::pause(int milliseconds)
{
    QMutexLocker locker(&mMutex);
    QDeadlineTimer deadline(milliseconds);
    while (mRunning && !deadline.hasExpired())
        mWakeUp.wait(&mMutex, deadline);
    return mRunning;
}

void PathWorkerThread::run()
{
    workerStarted();
    for (;;) {
        QStringList batch;
        {
            QMutexLocker locker(&mMutex);
            if (!mRunning)
                break;
            if (mPending.isEmpty())
                mWakeUp.wait(&mMutex);
            batch.swap(mPending);
        }
        processPaths(batch);
    }
    workerFinished();
}
