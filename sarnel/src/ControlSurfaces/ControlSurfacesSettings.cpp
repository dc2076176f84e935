#include "ControlSurfaces/ControlSurfacesSettings.h"

#include "Editor/PendingViewLabel.h"
#include "Workspace.h"

ControlSurfacesSettings::ControlSurfacesSettings(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
{
    showPendingViewNote(this, tr("Control surface settings are not available in this version."));
}
