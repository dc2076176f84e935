#include "ControlSurfaces/ControlSurfaceDefaultBindings.h"

#include "ControlSurfaces/ControlSurfaceAssignment.h"
#include "ControlSurfaces/ControlSurfaceBinding.h"

ControlSurfaceDefaultBindings::ControlSurfaceDefaultBindings(QObject* surface, QObject* device, QObject* parent)
    : QObject(parent)
    , mSurface(surface)
    , mDevice(device)
    , mRootGroup(new ControlSurfaceBindingGroup(QStringLiteral("root"), this))
{
    buildLayout();
}

QList<ControlSurfaceBinding*> ControlSurfaceDefaultBindings::allBindings() const
{
    return mRootGroup->allBindings();
}

void ControlSurfaceDefaultBindings::buildLayout()
{
    mRootGroup->activateTree();
}
