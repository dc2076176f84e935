#pragma once

#include "Controls/ControlContext.h"

#include <QWidget>

// The profiler's list of the snapshots active in the recorded session. Without a session it has
// nothing to list: it stays disabled, so the overview keeps its section hidden.
class ProfilerSnapshotsWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ProfilerSnapshotsWidget(QWidget* parent = nullptr);
};
