#include "EventEditor/MultiTrackEditor.h"

#include "Editor/EditorContext.h"
#include "Editor/PendingViewLabel.h"

MultiTrackEditor::MultiTrackEditor(EditorContext* context, QWidget* parent)
    : QWidget(parent)
    , mContext(context)
{
    showPendingViewNote(this, tr("The track view is not available in this build."));
}
