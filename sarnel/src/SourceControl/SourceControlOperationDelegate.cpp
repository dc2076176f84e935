#include "SourceControlOperationDelegate.h"

#include "Exception.h"
#include "SourceControl/SourceControlOperation.h"

#include <QCoreApplication>
#include <QDebug>

void SourceControlOperationDelegate::OperationQueue::put(const Entry& entry)
{
    freePlaces.acquire(entry.weight);
    {
        std::lock_guard<std::mutex> locker(lock);
        entries.append(entry);
    }
    usedPlaces.release();
}

SourceControlOperationDelegate::Entry SourceControlOperationDelegate::OperationQueue::take()
{
    usedPlaces.acquire();
    Entry entry;
    {
        std::lock_guard<std::mutex> locker(lock);
        // A shut-down may have emptied the list after the place was counted: look again.
        if (entries.isEmpty())
            return { nullptr, 0, true };
        entry = entries.takeFirst();
    }
    freePlaces.release(entry.weight);
    return entry;
}

int SourceControlOperationDelegate::OperationQueue::size()
{
    std::lock_guard<std::mutex> locker(lock);
    return entries.size();
}

SourceControlOperationDelegate::SourceControlOperationDelegate()
{
    connect(&mThread, &QThread::started, this, &SourceControlOperationDelegate::processOperationQueue);
    moveToThread(&mThread);
    mThread.start(QThread::InheritPriority);
}

SourceControlOperationDelegate::~SourceControlOperationDelegate()
{
    for (const Entry& entry : qAsConst(mBackground.entries))
        delete entry.operation;
}

void SourceControlOperationDelegate::enqueue(SourceControlOperation* operation)
{
    operation->moveToThread(&mThread);
    mNormal.put({ operation, 1, false });
    operationQueued(operation);
}

void SourceControlOperationDelegate::enqueueInBackground(SourceControlOperation* operation)
{
    operation->moveToThread(&mThread);
    mBackground.put({ operation, 1, false });
    // A worker waiting on the empty normal queue would not see the background entry otherwise.
    if (mNormal.size() == 0)
        mNormal.put({ nullptr, 1, true });
    operationQueued(operation);
}

SourceControlOperation* SourceControlOperationDelegate::takeNextOperation()
{
    for (;;) {
        Entry entry;
        if (mNormal.size() > 0)
            entry = mNormal.take();
        else if (mBackground.size() > 0)
            entry = mBackground.take();
        else
            entry = mNormal.take();
        if (!entry.wake)
            return entry.operation;
    }
}

void SourceControlOperationDelegate::cancelOperation(unsigned int id)
{
    Q_UNUSED(id);
}

void SourceControlOperationDelegate::operationQueued(SourceControlOperation* operation)
{
    Q_UNUSED(operation);
}

void SourceControlOperationDelegate::processOperationQueue()
{
    while (SourceControlOperation* operation = takeNextOperation()) {
        try {
            operation->prepare();
            operation->execute();
        } catch (const Exception& exception) {
            operation->setError(exception.message());
        } catch (...) {
            qWarning() << "A source control operation has caused an unknown exception to be thrown for operation."
                       << operation;
            // A caller blocked on the operation would otherwise wait for ever.
            operation->setError(QCoreApplication::translate("SourceControlOperationDelegate",
                "A source control operation has caused an unknown exception to be thrown for operation."));
        }
        operation->markReturned();
    }
    mStopped.release();
}

void SourceControlOperationDelegate::shutDown()
{
    // Both queues are emptied and the stop entry is in place before any dropped operation is
    // deleted: deleting one may let the running operation end, and the worker must then find
    // nothing but the stop entry.
    QList<Entry> dropped;
    for (OperationQueue* queue : { &mNormal, &mBackground }) {
        QList<Entry> entries;
        {
            std::lock_guard<std::mutex> locker(queue->lock);
            entries.swap(queue->entries);
        }
        // Keep the semaphores in step with the emptied list.
        for (const Entry& entry : qAsConst(entries)) {
            queue->usedPlaces.tryAcquire();
            queue->freePlaces.release(entry.weight);
        }
        dropped.append(entries);
    }
    mNormal.put({ nullptr, 1, false });
    for (const Entry& entry : qAsConst(dropped))
        delete entry.operation;
    // The worker's last touch of the queues comes before this; the thread join alone is not
    // visible to thread checkers.
    mStopped.acquire();
    mThread.quit();
    mThread.wait();
    delete this;
}
