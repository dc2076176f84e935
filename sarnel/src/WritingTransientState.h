#pragma once

#include "WorkState.h"

#include <QList>

class ManagedObjectFileMapper;
class RestorePoint;

// Writes the per-user companion files. In a save, after the object files: a per-user file that cannot be
// written puts the object files back from the restore point, and those written are written again by the
// next save.
class WritingTransientState : public WorkState
{
    Q_OBJECT
public:
    WritingTransientState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files,
        RestorePoint* restorePoint = nullptr, const QList<ManagedObjectFileMapper*>& objectFiles = {});

    int steps() const override { return mFiles.size(); }
    void doWork(QString& error) override;

private:
    void writeFiles(QString& error);
    // After a failure that stops the save (`error` set): the object files as before the save, and marked to
    // be written by the next one.
    void putObjectFilesBack(QString& error);

    QList<ManagedObjectFileMapper*> mFiles;
    RestorePoint* mRestorePoint = nullptr;
    QList<ManagedObjectFileMapper*> mObjectFiles;
};
