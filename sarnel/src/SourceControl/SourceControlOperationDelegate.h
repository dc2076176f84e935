#pragma once

#include "SourceControl/CountingSemaphore.h"

#include <QList>
#include <QObject>
#include <QThread>

#include <mutex>

class SourceControlOperation;

// The worker thread of one provider with its two queues. Operations run one at a time, the
// normal queue always before the background queue.
class SourceControlOperationDelegate : public QObject
{
    Q_OBJECT

public:
    // Starts the worker thread.
    SourceControlOperationDelegate();

    // Moves the operation to the worker thread and queues it. Never blocks.
    void enqueue(SourceControlOperation* operation);
    void enqueueInBackground(SourceControlOperation* operation);
    // Worker side: the next operation, waiting while both queues are empty; null ends the worker.
    SourceControlOperation* takeNextOperation();

    virtual void cancelOperation(unsigned int id);
    // Called after an operation was queued.
    virtual void operationQueued(SourceControlOperation* operation);

    // Drops the queued operations, waits for the running one, stops the thread and deletes the
    // delegate.
    void shutDown();

    QThread* workerThread() { return &mThread; }

public slots:
    void processOperationQueue();

protected:
    ~SourceControlOperationDelegate() override;

private:
    struct Entry
    {
        SourceControlOperation* operation = nullptr;
        int weight = 1;
        // An entry without operation that only wakes the worker to look at the background queue.
        bool wake = false;
    };
    struct OperationQueue
    {
        QList<Entry> entries;
        CountingSemaphore freePlaces { 2147483647 };
        CountingSemaphore usedPlaces { 0 };
        std::mutex lock;

        void put(const Entry& entry);
        Entry take();
        int size();
    };

    OperationQueue mNormal;
    OperationQueue mBackground;
    CountingSemaphore mStopped;
    QThread mThread;
};
