#pragma once

#include "WorkState.h"

#include <QList>

class ManagedObjectFileMapper;
class RestorePoint;

// Backs up the files a save is about to write into its restore point.
class CreatingRestorePointState : public WorkState
{
    Q_OBJECT
public:
    CreatingRestorePointState(
        UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files, RestorePoint* restorePoint);

    int steps() const override { return mFiles.size(); }
    void doWork(QString& error) override;

private:
    QList<ManagedObjectFileMapper*> mFiles;
    RestorePoint* mRestorePoint;
};
