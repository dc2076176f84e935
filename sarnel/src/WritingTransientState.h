#pragma once

#include "WorkState.h"

#include <QList>

class ManagedObjectFileMapper;

// Writes the per-user companion files.
class WritingTransientState : public WorkState
{
    Q_OBJECT
public:
    WritingTransientState(UnitOfWork* owner, const QList<ManagedObjectFileMapper*>& files);

    int steps() const override { return mFiles.size(); }
    void doWork(QString& error) override;

private:
    QList<ManagedObjectFileMapper*> mFiles;
};
