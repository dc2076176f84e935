#include "ThreadOperation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct ThreadOperation::Done
{
    std::mutex mutex;
    std::condition_variable condition;
    int tokens = 0;
};

ThreadOperation::ThreadOperation() = default;

ThreadOperation::~ThreadOperation() = default;

void ThreadOperation::take()
{
    std::unique_lock<std::mutex> lock(mDone->mutex);
    mDone->condition.wait(lock, [this] { return mDone->tokens > 0; });
    --mDone->tokens;
}

void ThreadOperation::give()
{
    // Notified under the lock: the waiting caller cannot leave its wait, and destroy the operation, before this
    // thread has let go of the lock; nothing of the operation is touched after that.
    std::lock_guard<std::mutex> lock(mDone->mutex);
    ++mDone->tokens;
    mDone->condition.notify_one();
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
    mDone = std::make_unique<Done>();
    mDone->tokens = 1;
    deferredExecute();
    take();
}

void ThreadOperation::deferredExecute()
{
    if (QThread::currentThread() == targetThread()) {
        run();
        give();
        return;
    }
    // Runs again from the target thread's event loop; the caller then waits in execute().
    postToThread(targetThread(), [this] { deferredExecute(); });
    take();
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
