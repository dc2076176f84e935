#pragma once

#include "WorkState.h"

#include <QList>

class ManagedObjectFileMapper;
class RestorePoint;

// Writes the changed object files and moves them into place; on failure or cancel the
// restore point puts the project folder back.
class WritingPersistentState : public WorkState
{
    Q_OBJECT
public:
    WritingPersistentState(
        UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files, RestorePoint* restorePoint);

    int steps() const override { return mFiles.size(); }
    void doWork(QString& error) override;

private:
    QList<ManagedObjectFileMapper*> mFiles;
    RestorePoint* mRestorePoint;
};
