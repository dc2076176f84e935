#include "ControlSurfaces/ControlSurfaceBindingsController.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"

ControlSurfaceBindingsController::ControlSurfaceBindingsController(ControlSurfaceEditState* editState,
                                                                   ControlSurfaceDefaultBindings* defaultBindings,
                                                                   QObject* parent)
    : QObject(parent)
    , mEditState(editState)
    , mDefaultBindings(defaultBindings)
{
    if (mEditState)
        mEditState->setBindingsController(this);
    connect(WorkspaceWindowContext::instance(), &WorkspaceWindowContext::windowBlockedChanged, this,
            &ControlSurfaceBindingsController::updateBindingsStates);
    updateBindingsStates();
}

ControlSurfaceBindingsController::~ControlSurfaceBindingsController()
{
    if (mEditState && mEditState->bindingsController() == this)
        mEditState->setBindingsController(nullptr);
}

QList<ControlSurfaceBinding*> ControlSurfaceBindingsController::allBindings() const
{
    return mDefaultBindings ? mDefaultBindings->allBindings() : QList<ControlSurfaceBinding*>();
}

void ControlSurfaceBindingsController::updateBindingsStates()
{
    const bool live = WorkspaceWindowContext::instance()->blockedWindowCount() == 0;
    for (ControlSurfaceBinding* binding : allBindings())
        binding->setEnabled(live);
}

void ControlSurfaceBindingsController::rebindBindings()
{
    for (ControlSurfaceBinding* binding : allBindings()) {
        if (!binding->isInstalled())
            continue;
        binding->uninstall();
        binding->install();
    }
}
