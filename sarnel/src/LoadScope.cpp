#include "LoadScope.h"

#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QApplication>

namespace {
UnitOfWork* unitOfWorkOf(ManagedObjectDataSetRegistry* registry)
{
    ManagedObjectDataSet* dataSet = registry ? registry->dataSet() : nullptr;
    return dataSet ? dataSet->unitOfWork() : nullptr;
}
} // namespace

LoadScope::LoadScope(ManagedObjectDataSetRegistry* registry)
    : mRegistry(registry)
{
    registry->suspendLazyLoading();
    if (UnitOfWork* unit = unitOfWorkOf(registry)) {
        mWasIgnoringChanges = unit->isIgnoringChanges();
        unit->setIgnoringChanges(true);
    }
    mWasUndoSuspended = UndoManager::instance()->setSuspended(true);
    connect(registry, &ManagedObjectDataSetRegistry::progressMade, this, &LoadScope::pumpEvents);
    mPumpTimer.start();
}

LoadScope::~LoadScope()
{
    mDeferredWork.flush();
    UndoManager::instance()->setSuspended(mWasUndoSuspended);
    if (UnitOfWork* unit = unitOfWorkOf(mRegistry))
        unit->setIgnoringChanges(mWasIgnoringChanges);
    mRegistry->resumeLazyLoading();
}

void LoadScope::pumpEvents()
{
    if (QApplication::activeModalWidget() || mPumpTimer.elapsed() <= 100)
        return;
    mPumpTimer.restart();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
