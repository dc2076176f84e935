#include "Mixer/MixingDeskViewController.h"

#include "Editor/EditorContext.h"
#include "Editor/PendingViewLabel.h"

MixingDeskViewController::MixingDeskViewController(
    EditorContext* context, ManagedObjectSelectionModel* selectionModel, QWidget* parent)
    : QWidget(parent)
    , mContext(context)
{
    Q_UNUSED(selectionModel);
    showPendingViewNote(this, tr("The mixing desk is not available in this build."));
}
