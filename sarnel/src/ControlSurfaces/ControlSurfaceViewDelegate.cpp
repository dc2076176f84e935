#include "ControlSurfaces/ControlSurfaceViewDelegate.h"

#include "Editor/EditorContext.h"

ControlSurfaceViewDelegate::ControlSurfaceViewDelegate(ManagedObjectSelectionModel* selectionModel, QObject* parent)
    : QObject(parent)
{
    Q_UNUSED(selectionModel);
}

void ControlSurfaceViewDelegate::setEditorContext(EditorContext* context)
{
    mContext = context;
}
