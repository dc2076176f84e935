#pragma once

#include "Controls/ControlContext.h"
#include "Panels/RadarWidget.h"

// The profiler's top-down view of the recorded instances around the listener. Until the
// profiler feeds it instances it has nothing to show: it stays disabled, so the overview keeps
// its section hidden.
class ProfilerWorldRadar : public RadarWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ProfilerWorldRadar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
