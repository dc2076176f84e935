#pragma once

#include "UnitOfWork.h"

// The project's unit of work. Source-control preparation of edited files and the
// source-control steps of a save are not built yet: saving runs the plain save steps.
class WorkspaceUnitOfWork : public UnitOfWork
{
    Q_OBJECT
public:
    explicit WorkspaceUnitOfWork(ManagedObjectDataSet* dataSet, QObject* parent = nullptr);
};
