#include "WorkStateMachine.h"

#include "Log.h"
#include "WorkState.h"

#include <QThread>
#include <QUndoStack>

WorkStateMachine::WorkStateMachine()
    : mUndoStack(new QUndoStack(this))
    , mThread(new QThread)
{
}

WorkStateMachine::~WorkStateMachine()
{
    mThread->quit();
    mThread->wait();
    delete mThread;
}

void WorkStateMachine::addState(WorkState* state)
{
    connect(state, &WorkState::advance, this, &WorkStateMachine::advance);
    connect(state, &WorkState::statusChanged, this, &WorkStateMachine::appendStatusLog);
    connect(state, &WorkState::error, this, &WorkStateMachine::appendErrorLog);
    state->setParent(this);
    mPending.append(state);
}

void WorkStateMachine::addStates(const QList<WorkState*>& states)
{
    for (WorkState* state : states)
        addState(state);
}

void WorkStateMachine::runOnThread()
{
    moveToThread(mThread);
    connect(mThread, &QThread::started, this, &WorkStateMachine::start, Qt::UniqueConnection);
    connect(this, &WorkStateMachine::finished, mThread, &QThread::quit, Qt::UniqueConnection);
    mThread->start(QThread::currentThread()->priority() == QThread::InheritPriority
            ? QThread::InheritPriority
            : QThread::currentThread()->priority());
}

void WorkStateMachine::start()
{
    while (!mPending.isEmpty()) {
        WorkState* state = mPending.takeFirst();
        mUndoStack->push(state);
        if (mCancel.load() || !mErrorLog.isEmpty()) {
            mRolledBack = true;
            while (mUndoStack->canUndo())
                mUndoStack->undo();
            break;
        }
    }
    qDeleteAll(mPending);
    mPending.clear();
    mUndoStack->clear();
    emit finished();
}

void WorkStateMachine::cancel()
{
    mCancel.store(true);
}

void WorkStateMachine::appendStatusLog(const QString& s)
{
    mStatusLog.append(s);
    writeLog(LogCategoryGeneral, LogLevelInformation, s);
    emit statusChanged(s);
}

void WorkStateMachine::appendErrorLog(const QString& e)
{
    mErrorLog.append(e);
    writeLog(LogCategoryGeneral, LogLevelError, e);
    emit error(e);
}
