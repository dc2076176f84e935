#pragma once

#include "WorkState.h"

#include <QDir>

// Removes the project's staging folder at the end of a save.
class ClearUnsavedDataDirectoryState : public WorkState
{
    Q_OBJECT
public:
    ClearUnsavedDataDirectoryState(UnitOfWork* owner, const QDir& folder);

    int steps() const override { return 1; }
    void doWork(QString& error) override;

private:
    QDir mFolder;
};
