#pragma once

#include "WorkState.h"

#include <QList>
#include <QStringList>

class ManagedObjectFileMapper;
class RestorePoint;

// Backs up the files a save is about to write into its restore point.
class CreatingRestorePointState : public WorkState
{
    Q_OBJECT
public:
    // `userFiles`: the per-user files the save writes, kept too, so that a save put back leaves none of
    // them written.
    CreatingRestorePointState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files,
        RestorePoint* restorePoint, const QStringList& userFiles = {});

    int steps() const override { return mFiles.size(); }
    void doWork(QString& error) override;

private:
    QList<ManagedObjectFileMapper*> mFiles;
    RestorePoint* mRestorePoint;
    QStringList mUserFiles;
};
