#pragma once

#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <mutex>

// A worker thread that takes file paths in batches: paths queued from any thread wake it, and
// each pass hands over every path pending at that moment.
class PathWorkerThread : public QThread
{
public:
    explicit PathWorkerThread(QObject* parent = nullptr);
    ~PathWorkerThread() override;

    // Sets the running flag and starts the thread with the inherited priority.
    void begin();
    // Clears the running flag, wakes the worker and waits until it has ended. Paths of a batch
    // not yet processed stay pending.
    void stop();
    // Clears the running flag and wakes the worker without waiting for it.
    void requestStop();
    void queuePath(const QString& path);
    int pendingCount() const;

protected:
    void run() override;
    virtual void processPaths(const QStringList& paths) = 0;
    virtual void workerStarted() { }
    virtual void workerFinished() { }

    // For processPaths: false once a stop was asked for.
    bool keepsRunning() const;
    // Puts the paths back in front of the pending ones, in their order.
    void putBack(const QStringList& paths);
    // Waits up to the time or until a stop is asked for; false when stopping.
    bool pause(int milliseconds);

private:
    QStringList mPending;
    // Standard primitives rather than Qt's, so the thread sanitizer sees the locking.
    mutable std::mutex mMutex;
    std::condition_variable mWakeUp;
    bool mRunning = false;
};
