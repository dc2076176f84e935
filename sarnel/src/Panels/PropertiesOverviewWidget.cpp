#include "Panels/PropertiesOverviewWidget.h"

#include "Editor/EditorContext.h"
#include "Editor/PendingViewLabel.h"

PropertiesOverviewWidget::PropertiesOverviewWidget(QWidget* parent)
    : QWidget(parent)
{
    showPendingViewNote(this, tr("The event overview is not available in this build."));
}

void PropertiesOverviewWidget::setEditorContext(EditorContext* context)
{
    setContext(context);
}
