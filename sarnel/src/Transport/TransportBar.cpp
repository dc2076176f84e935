#include "Transport/TransportBar.h"

#include "Editor/EditorContext.h"
#include "Editor/PendingViewLabel.h"

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(32);
    showPendingViewNote(this, tr("No transport controls in this build."));
}

void TransportBar::setEditorContext(EditorContext* context)
{
    setContext(context);
}
