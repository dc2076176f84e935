#pragma once

#include "Controls/ControlContext.h"
#include "EventEditor/Retained.h"

#include <QPointer>
#include <QWidget>

class BulkEditWatcher;
class Parameter;
class TrackItemAutoScrollDelegate;

// Makes the editor's images available (they live in a static library); runs once.
void initEventEditorResources();

// The strip above a tab's tracks: ticks and labels of the parameter's ruler, its cursor and
// playhead and the current snap position. A press or drag moves the parameter's cursor (and
// scrolls the tracks near the edges); without an auto-scroll delegate the widget is the overlay
// of a track view, which ignores the mouse and draws plain full-height lines.
class ParameterRulerWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    ParameterRulerWidget(Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent = nullptr);
    ~ParameterRulerWidget() override;

    Parameter* parameter() const { return mParameter; }
    BulkEditWatcher* bulkEditWatcher() const { return mWatcher; }
    int leftValue() const { return mLeftPixel; }
    // The axis value at a pixel of the widget, bounded into the range.
    double valueAt(int x) const;
    void dragAt(const QPoint& pos);

public slots:
    void setLeftValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void updateEditorContext(EditorContext* context) override;

    virtual void beginCursorDrag() { }
    virtual void endCursorDrag() { }
    void paintCursorMarker(QPainter& painter, double x) const;

private:
    Retained<Parameter> mParameter;
    QPointer<TrackItemAutoScrollDelegate> mDelegate;
    BulkEditWatcher* mWatcher;
    int mLeftPixel = 0;
    bool mPressing = false;
    QPoint mLastMousePosition;
};

// The ruler of an event's timeline: a cursor drag pauses a playing audition of the event until
// the button is released.
class TimelineRulerWidget : public ParameterRulerWidget
{
    Q_OBJECT
public:
    TimelineRulerWidget(Parameter* timeline, TrackItemAutoScrollDelegate* delegate, QWidget* parent = nullptr);

protected:
    void beginCursorDrag() override;
    void endCursorDrag() override;

private:
    bool mPaused = false;
};
