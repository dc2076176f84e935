#pragma once

#include "WorkState.h"

class RestorePoint;

// Removes the restore point once the save has written everything.
class DestroyingRestorePointState : public WorkState
{
    Q_OBJECT
public:
    DestroyingRestorePointState(UnitOfWork* owner, RestorePoint* restorePoint);

    int steps() const override { return 1; }
    void doWork(QString& error) override;

private:
    RestorePoint* mRestorePoint;
};
