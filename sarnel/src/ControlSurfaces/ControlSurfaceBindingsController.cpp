/*
 * Recomputes which bindings of one surface are enabled whenever something they depend on changes.
 * The constructor wires the overlay manager, the window context, the device and the custom
 * bindings to updateBindingsStates, which derives every state afresh from current conditions
 * instead of tracking single changes. Only the device's rebindRequired takes another path, to
 * rebindBindings, which does not call setEnabled. Device, default bindings and custom bindings may
 * each be null.
 */
#include "ControlSurfaces/ControlSurfaceBindingsController.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"
#include "ControlSurfaces/ControlSurfaceDevice.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"

ControlSurfaceBindingsController::ControlSurfaceBindingsController(ControlSurfaceDevice* device,
                                                                   ControlSurfaceDefaultBindings* defaultBindings,
                                                                   ControlSurfaceCustomBindings* customBindings,
                                                                   QObject* parent)
    : QObject(parent)
    , mDevice(device)
    , mDefaultBindings(defaultBindings)
    , mCustomBindings(customBindings)
{
    if (mDevice)
        mDevice->editState()->setBindingsController(this);
    connect(ControlSurfaceBindingViewManager::instance(), &ControlSurfaceBindingViewManager::bindingViewActiveChanged,
            this, &ControlSurfaceBindingsController::updateBindingsStates);
    connect(WorkspaceWindowContext::instance(), &WorkspaceWindowContext::windowBlockedChanged, this,
            &ControlSurfaceBindingsController::updateBindingsStates);
    if (mDevice) {
        connect(mDevice, &ControlSurfaceDevice::connectionEstablished, this,
                &ControlSurfaceBindingsController::updateBindingsStates);
        connect(mDevice, &ControlSurfaceDevice::connectionLost, this,
                &ControlSurfaceBindingsController::updateBindingsStates);
        connect(mDevice, &ControlSurfaceDevice::rebindRequired, this,
                &ControlSurfaceBindingsController::rebindBindings);
    }
    if (mCustomBindings) {
        connect(mCustomBindings, &ControlSurfaceCustomBindings::customBindingAdded, this,
                &ControlSurfaceBindingsController::updateBindingsStates);
        connect(mCustomBindings, &ControlSurfaceCustomBindings::customBindingRemoved, this,
                &ControlSurfaceBindingsController::updateBindingsStates);
    }
    // The signals above report later changes only, so the first states are set here.
    updateBindingsStates();
}

// Clears the edit state's pointer only while it still names this controller, so one registered
// later stays in place.
ControlSurfaceBindingsController::~ControlSurfaceBindingsController()
{
    if (mDevice && mDevice->editState()->bindingsController() == this)
        mDevice->editState()->setBindingsController(nullptr);
}

QList<ControlSurfaceBinding*> ControlSurfaceBindingsController::customBindings() const
{
    // Bindings read back from disk have no runtime binding and stay inert.
    QList<ControlSurfaceBinding*> bindings;
    // A QSet has no defined order, so neither has the returned list.
    for (ControlSurfaceCustomBinding* custom : mCustomBindings ? mCustomBindings->customBindingSet()
                                                               : QSet<ControlSurfaceCustomBinding*>()) {
        if (ControlSurfaceBinding* binding = custom->binding())
            bindings.append(binding);
    }
    return bindings;
}

QList<ControlSurfaceBinding*> ControlSurfaceBindingsController::allBindings() const
{
    return (mDefaultBindings ? mDefaultBindings->allBindings() : QList<ControlSurfaceBinding*>()) + customBindings();
}

void ControlSurfaceBindingsController::updateBindingsStates()
{
    // A missing device counts as available, so a controller without one can still be live.
    const bool live = (!mDevice || mDevice->isAvailable())
        && ControlSurfaceBindingViewManager::instance()->openViewCount() == 0
        && WorkspaceWindowContext::instance()->blockedWindowCount() == 0;
    const QList<ControlSurfaceBinding*> custom = customBindings();
    // With one custom binding on key K, the built-in binding with key K is disabled and the custom
    // one follows live; two custom bindings on K would both follow live.
    QVariantList takenKeys;
    for (ControlSurfaceBinding* binding : custom)
        takenKeys.append(binding->assignment()->key());
    // Built-in bindings go first, so the one on a taken control is disabled before its custom
    // binding is enabled.
    for (ControlSurfaceBinding* binding : mDefaultBindings ? mDefaultBindings->allBindings() : QList<ControlSurfaceBinding*>())
        binding->setEnabled(live && !takenKeys.contains(binding->assignment()->key()));
    for (ControlSurfaceBinding* binding : custom)
        binding->setEnabled(live);
}

void ControlSurfaceBindingsController::rebindBindings()
{
    for (ControlSurfaceBinding* binding : allBindings()) {
        // Bindings that are not installed are skipped, so a rebind never installs one that was
        // off.
        if (!binding->isInstalled())
            continue;
        binding->uninstall();
        binding->install();
    }
}
