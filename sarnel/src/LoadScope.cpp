#include "LoadScope.h"

#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QApplication>

#include <exception>

namespace {
UnitOfWork* unitOfWorkOf(ManagedObjectDataSetRegistry* registry)
{
    ManagedObjectDataSet* dataSet = registry ? registry->dataSet() : nullptr;
    return dataSet ? dataSet->unitOfWork() : nullptr;
}
} // namespace

LoadScope::LoadScope(ManagedObjectDataSetRegistry* registry)
    : mRegistry(registry)
    , mUncaughtExceptions(std::uncaught_exceptions())
    , mDeferredWork(true)
{
    registry->beginLoad();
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
    mRegistry->endLoad(std::uncaught_exceptions() > mUncaughtExceptions);
}

void LoadScope::pumpEvents()
{
    if (QApplication::activeModalWidget() || mPumpTimer.elapsed() <= 100)
        return;
    mPumpTimer.restart();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
