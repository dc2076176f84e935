#include "ThreadOperation.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

ThreadOperation::ThreadOperation() = default;

ThreadOperation::~ThreadOperation()
{
    delete mSemaphore;
}

QThread* ThreadOperation::targetThread() const
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->thread() : QThread::currentThread();
}

void ThreadOperation::execute()
{
    if (!isNeeded())
        return;
    moveToThread(targetThread());
    delete mSemaphore;
    mSemaphore = new QSemaphore(1);
    deferredExecute();
    mSemaphore->acquire();
}

void ThreadOperation::deferredExecute()
{
    if (QThread::currentThread() == targetThread()) {
        run();
        mSemaphore->release();
        return;
    }
    // Runs again from the target thread's event loop; the caller then waits in execute().
    QTimer::singleShot(0, this, &ThreadOperation::deferredExecute);
    mSemaphore->acquire();
}
