#pragma once

#include "Controls/ControlContext.h"

#include "SourceControl/SourceControlWidgets.h"

class BulkEditWatcher;

// The tab bar of the editor: one tab per axis of the event, each page the axis's ruler. A tab
// dragged to a new place reports the whole drag once, when the button is released.
class ParameterBar : public TabWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ParameterBar(QWidget* parent = nullptr);

    // The timeline's tab stays first.
    bool isTabMovable(int index) const override { return index > 0; }
    bool hasAddTabButton() const override { return false; }

signals:
    void parameterTabMoved(int from, int to);

public slots:
    void updateTabTextColorForParameter(BulkEditWatcher* watcher = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recordMove(int from, int to);

    int mDragFrom = -1;
    int mDragTo = -1;
};
