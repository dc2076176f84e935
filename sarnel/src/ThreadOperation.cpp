#include "ThreadOperation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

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
    postToThread(targetThread(), [this] { deferredExecute(); });
    mSemaphore->acquire();
}

void ThreadOperation::postToThread(QThread* thread, std::function<void()> work)
{
    QObject* context = QAbstractEventDispatcher::instance(thread);
    if (!context && QCoreApplication::instance() && QCoreApplication::instance()->thread() == thread)
        context = QCoreApplication::instance();
    if (context)
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    else
        qWarning("ThreadOperation: the target thread runs no event loop");
}
