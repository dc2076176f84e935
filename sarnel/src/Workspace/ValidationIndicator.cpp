/*
 * Shows itself while the model's tracker lists issues and hides itself otherwise. Status changes
 * reach updateVisibility() through a signal compressor, and being shown runs the same check
 * directly. While the model is busy or its unit of work ignores changes, the check triggers the
 * compressor again instead of touching the widget. A press hands the model to the recovery of
 * invalid objects.
 */
#include "Workspace/ValidationIndicator.h"

#include "Framework/SelectionTint.h"
#include "Framework/SignalCompressor.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectTracker.h"
#include "ProjectRecovery.h"
#include "UndoManager.h"
#include "UnitOfWork.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

ValidationIndicator::ValidationIndicator(ManagedObjectDataSet* dataSet, QWidget* parent)
    : StatusBarIndicator(parent)
    , mDataSet(dataSet)
    , mCompressor(new SignalCompressor(this))
{
    setBadge(tr("Validation Required"), styleColor(QStringLiteral("Validation.ErrorColor")));
    setToolTip(tr("Click to resolve issues"));
    mCompressor->setInterval(0);
    connect(mCompressor, &SignalCompressor::triggered, this, &ValidationIndicator::updateVisibility);
    if (dataSet && dataSet->model())
        connect(ManagedObjectTracker::instanceFor(dataSet->model()), &ManagedObjectTracker::statusChanged, mCompressor,
            &SignalCompressor::trigger);
}

void ValidationIndicator::updateVisibility()
{
    // setVisible(true) can lead to showEvent(), which calls this method again; the flag makes that
    // inner call return at once. The data set is held weakly and may be gone by the time the
    // compressor fires.
    if (mUpdating || !mDataSet)
        return;
    mUpdating = true;
    Model* model = mDataSet->model();
    UnitOfWork* unit = mDataSet->unitOfWork();
    if (UndoManager::instance()->isBusy(model) || (unit && unit->isIgnoringChanges())) {
        // Never while an edit, undo or redo runs: again on a later turn of the event loop.
        mCompressor->trigger();
    } else if (auto* window = qobject_cast<WorkspaceWindow*>(this->window());
               window && WorkspaceWindowContext::instance()->contains(window)) {
        // Reached only inside a workspace window that the context lists; anywhere else the
        // visibility stays as it was.
        setVisible(!ManagedObjectTracker::instanceFor(model)->issues().isEmpty());
    }
    mUpdating = false;
}

void ValidationIndicator::showEvent(QShowEvent* event)
{
    updateVisibility();
    StatusBarIndicator::showEvent(event);
}

void ValidationIndicator::activate()
{
    if (mDataSet)
        recoverInvalidObjects(mDataSet->model());
}
