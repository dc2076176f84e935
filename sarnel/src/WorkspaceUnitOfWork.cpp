#include "WorkspaceUnitOfWork.h"

WorkspaceUnitOfWork::WorkspaceUnitOfWork(ManagedObjectDataSet* dataSet, QObject* parent)
    : UnitOfWork(dataSet, parent)
{
}
