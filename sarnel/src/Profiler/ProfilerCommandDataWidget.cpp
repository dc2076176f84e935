#include "Profiler/ProfilerCommandDataWidget.h"

#include "Editor/PendingViewLabel.h"
#include "ProfilerSession.h"

ProfilerCommandDataWidget::ProfilerCommandDataWidget(ProfilerSession* session, QWidget* parent)
    : QWidget(parent)
    , mSession(session)
{
    showPendingViewNote(this, tr("The captured engine calls are not available in this build."));
}

ProfilerSession* ProfilerCommandDataWidget::session() const
{
    return qobject_cast<ProfilerSession*>(mSession.data());
}
