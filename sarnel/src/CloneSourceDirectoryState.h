#pragma once

#include "WorkState.h"

#include <QDir>

class FileSystem;

// Saves into another folder: copies the project's sub-folders there and makes it the
// project's folder.
class CloneSourceDirectoryState : public WorkState
{
    Q_OBJECT
public:
    CloneSourceDirectoryState(UnitOfWork* owner, const QDir& target);

    int steps() const override;
    void doWork(QString& error) override;
    void undo() override;

private:
    void copyFolder(const QDir& source, const QDir& destination);
    FileSystem* fileSystem() const;

    QDir mTarget;
    QDir mSource;
    int mSteps = 0;
};
