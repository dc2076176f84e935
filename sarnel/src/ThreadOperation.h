#pragma once

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class ManagedObject;
class QThread;

// A piece of work that must run on another thread (by default the GUI thread) while
// the caller waits. On the target thread itself the work runs inline.
class ThreadOperation : public QObject
{
    Q_OBJECT
public:
    ThreadOperation();
    ~ThreadOperation() override;

    // Runs the operation on its target thread and returns when it has run.
    void execute();

    const QList<ManagedObject*>& objects() const { return mObjects; }

    // Runs `work` from the event loop of `thread`. The call is delivered to the thread's
    // event dispatcher, not to a waiting caller's object: once the work has released its
    // caller, Qt touches nothing the caller may already have destroyed.
    static void postToThread(QThread* thread, std::function<void()> work);

public slots:
    void deferredExecute();

protected:
    virtual QThread* targetThread() const;
    virtual bool isNeeded() const { return !mObjects.isEmpty(); }
    virtual void run() = 0;

    QList<ManagedObject*> mObjects;

private:
    // Where the caller waits for the run; a standard lock and condition, so that thread checkers see that the
    // target thread is done with the operation before the caller goes on (and destroys it).
    struct Done;
    void take();
    void give();

    std::unique_ptr<Done> mDone;
};
