/*
 * Runs a loop on its own thread that swaps out the whole pending list under the mutex and hands it
 * to processPaths. The mutex guards the list and the running flag, which the other methods change
 * before they notify the worker.
 */
#include "PathWorkerThread.h"

#include <chrono>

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
        std::unique_lock<std::mutex> locker(mMutex);
        // Set before the start, or run() could see false and end at once.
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
        std::unique_lock<std::mutex> locker(mMutex);
        mRunning = false;
    }
    mWakeUp.notify_all();
}

void PathWorkerThread::queuePath(const QString& path)
{
    {
        std::unique_lock<std::mutex> locker(mMutex);
        mPending.append(path);
    }
    mWakeUp.notify_all();
}

int PathWorkerThread::pendingCount() const
{
    std::unique_lock<std::mutex> locker(mMutex);
    return mPending.size();
}

bool PathWorkerThread::keepsRunning() const
{
    std::unique_lock<std::mutex> locker(mMutex);
    return mRunning;
}

void PathWorkerThread::putBack(const QStringList& paths)
{
    std::unique_lock<std::mutex> locker(mMutex);
    mPending = paths + mPending;
}

bool PathWorkerThread::pause(int milliseconds)
{
    std::unique_lock<std::mutex> locker(mMutex);
    // The predicate tests only the flag, so a newly queued path does not cut the pause short.
    mWakeUp.wait_for(locker, std::chrono::milliseconds(milliseconds), [this] { return !mRunning; });
    return mRunning;
}

void PathWorkerThread::run()
{
    workerStarted();
    for (;;) {
        QStringList batch;
        {
            std::unique_lock<std::mutex> locker(mMutex);
            if (!mRunning)
                break;
            if (mPending.isEmpty())
                mWakeUp.wait(locker);
            // The batch can be empty, as when a stop ends the wait.
            batch.swap(mPending);
        }
        // Called with the mutex released, since putBack, keepsRunning and pause lock it
        // themselves.
        processPaths(batch);
    }
    workerFinished();
}
