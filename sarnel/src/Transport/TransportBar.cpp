#include "Transport/TransportBar.h"

#include "Editor/EditorContext.h"
#include "Editor/PendingViewLabel.h"

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(28);
    showPendingViewNote(this, tr("Transport controls are not available in this build."));
}

void TransportBar::setEditorContext(EditorContext* context)
{
    setContext(context);
}
