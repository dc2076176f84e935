#include "Panels/ProfilerSnapshotsWidget.h"

ProfilerSnapshotsWidget::ProfilerSnapshotsWidget(QWidget* parent)
    : QWidget(parent)
{
    setEnabled(false);
}
