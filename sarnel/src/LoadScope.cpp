/*
 * Switches the registry, unit of work and undo manager into a loading state on construction and
 * back on destruction, pumping events on progress in between.
 */
#include "LoadScope.h"

#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "UndoManager.h"
#include "UnitOfWork.h"

#include <QApplication>
#include <QBackingStore>
#include <QWidget>

#include <exception>

namespace {
UnitOfWork* unitOfWorkOf(ManagedObjectDataSetRegistry* registry)
{
    ManagedObjectDataSet* dataSet = registry ? registry->dataSet() : nullptr;
    return dataSet ? dataSet->unitOfWork() : nullptr;
}

// Whether a window's picture is being painted: a load started from a paint (a row drawn for an
// object not loaded yet) is inside it.
bool aWindowIsPainting()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QBackingStore* store = window->isVisible() ? window->backingStore() : nullptr;
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (device && device->paintingActive())
            return true;
    }
    return false;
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
        // The earlier flags are saved and put back rather than cleared, so a nested scope leaves
        // the outer one's state intact.
        mWasIgnoringChanges = unit->isIgnoringChanges();
        unit->setIgnoringChanges(true);
    }
    mWasUndoSuspended = UndoManager::instance()->setSuspended(true);
    connect(registry, &ManagedObjectDataSetRegistry::progressMade, this, &LoadScope::pumpEvents);
    mPumpTimer.start();
}

LoadScope::~LoadScope()
{
    // Flushed by hand while changes are still ignored and undo is suspended; the member's own
    // destructor runs only after this body has restored both.
    mDeferredWork.flush();
    UndoManager::instance()->setSuspended(mWasUndoSuspended);
    if (UnitOfWork* unit = unitOfWorkOf(mRegistry))
        unit->setIgnoringChanges(mWasIgnoringChanges);
    mRegistry->resumeLazyLoading();
    // Comparing with the count taken at construction tells a failure of this load from an
    // exception already unwinding when the scope was opened.
    mRegistry->endLoad(std::uncaught_exceptions() > mUncaughtExceptions);
}

void LoadScope::pumpEvents()
{
    if (QApplication::activeModalWidget() || mPumpTimer.elapsed() <= 100)
        return;
    // The events would paint the window again while its painter is still open.
    if (aWindowIsPainting())
        return;
    // Restarted before the events run, so progress reported from inside them does not pump again
    // until another 100 ms have passed.
    mPumpTimer.restart();
    // User input stays queued, so no click or key acts on a half-loaded graph.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}
