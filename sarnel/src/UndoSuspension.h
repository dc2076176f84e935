#pragma once

#include "UndoManager.h"

// Suspends the recording of undo steps for the block; restores the earlier state on leaving it.
class UndoSuspension
{
public:
    UndoSuspension()
        : mPrevious(UndoManager::instance()->setSuspended(true))
    {
    }
    ~UndoSuspension() { UndoManager::instance()->setSuspended(mPrevious); }

    UndoSuspension(const UndoSuspension&) = delete;
    UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
    bool mPrevious;
};
