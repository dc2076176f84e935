#include "WorkState.h"

#include "WorkStateMachine.h"

WorkState::WorkState(UnitOfWork* owner)
    : mOwner(owner)
{
}

WorkState::~WorkState() = default;

void WorkState::redo()
{
    mProgress = 0;
    mError.clear();
    doWork(mError);
    if (isCancelRequested())
        emit cancelled();
    else if (!mError.isEmpty())
        emit error(mError);
    else if (mProgress == steps())
        emit workCompleted();
}

bool WorkState::isCancelRequested() const
{
    const auto* machine = qobject_cast<const WorkStateMachine*>(parent());
    return machine && machine->isCancelRequested();
}

void WorkState::cancel()
{
    mCancelRequested = true;
}

void WorkState::advanceProgress(int n)
{
    mProgress += n;
    emit advance(n);
}
