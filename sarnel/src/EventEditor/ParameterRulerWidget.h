#pragma once

#include "Controls/ControlContext.h"
#include "EventEditor/Retained.h"

#include <QPointer>
#include <QWidget>

class BulkEditWatcher;
class Marker;
class Parameter;
class QTimeLine;
class TrackItemAutoScrollDelegate;
class TransitionTimeline;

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
    ParameterRulerWidget(
        Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent = nullptr);
    ~ParameterRulerWidget() override;

    Parameter* parameter() const { return mParameter; }
    BulkEditWatcher* bulkEditWatcher() const { return mWatcher; }
    int leftValue() const { return mLeftPixel; }
    // The axis value at a pixel of the widget, bounded into the range.
    double valueAt(int x) const;
    void dragAt(const QPoint& pos);
    TrackItemAutoScrollDelegate* autoScrollDelegate() const;

public slots:
    void setLeftValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void updateEditorContext(EditorContext* context) override;
    // The bulk-edit equivalents of the parameter tint the ruler and follow its cursor.
    void updateBulkEditModel(BulkEditModel* model) override;

    virtual void beginCursorDrag() { }
    virtual void endCursorDrag() { }
    // Moves the cursor to the value under the pixel of the widget.
    virtual void setCursorFromPixel(const QPoint& pos);
    void paintCursorMarker(QPainter& painter, double x) const;
    // Ticks and labels of the ruler over the band, a value v drawn at its pixel shifted by
    // `shift` pixels.
    void paintTicks(QPainter& painter, const class Ruler* scale, const QRectF& band, double shift) const;
    QPoint lastMousePosition() const { return mLastMousePosition; }

private:
    Retained<Parameter> mParameter;
    QPointer<TrackItemAutoScrollDelegate> mDelegate;
    BulkEditWatcher* mWatcher;
    int mLeftPixel = 0;
    bool mPressing = false;
    QPoint mLastMousePosition;
};

// What the timeline ruler draws of a shown transition timeline: the green band of the transition
// timeline's own axis at its owner's position (the transition painter), or the timeline as it
// resumes at the transition's destination after the band (the destination painter). Each opens
// over 400 ms and closes over 200 ms, then deletes itself.
class TransitionRulerPainter : public QObject
{
    Q_OBJECT
public:
    TransitionRulerPainter(Marker* marker, bool destination, QWidget* parent);

    Marker* marker() const { return mMarker; }
    TransitionTimeline* transitionTimeline() const;
    bool isDestination() const { return mDestination; }
    QTimeLine* animation() const { return mAnimation; }
    // The opening's progress a, 0 to 1.
    double progress() const;
    // Where the transition starts on the timeline (P), its length (L) and how far the
    // destination lies from the band's end (J).
    double ownerPosition() const;
    double transitionLength() const;
    double destinationOffset() const;

public slots:
    void animate();
    void animateCloseAndDelete();
    void advanceAnimation();

private:
    Retained<Marker> mMarker;
    QTimeLine* mAnimation;
    bool mDestination;
};

// The ruler of an event's timeline: a cursor drag pauses a playing audition of the event until
// the button is released. A shown transition timeline opens inline as a green band, followed by
// the timeline as it resumes at the destination; dragging the band's end resizes the transition
// timeline ("Resize Transition"), and releasing it near the band's start deletes it.
class TimelineRulerWidget : public ParameterRulerWidget
{
    Q_OBJECT
public:
    TimelineRulerWidget(
        Parameter* timeline, TrackItemAutoScrollDelegate* delegate, QWidget* parent = nullptr);
    ~TimelineRulerWidget() override;

    TransitionRulerPainter* transitionTimelinePainter() const { return mTransitionPainter; }
    TransitionRulerPainter* destinationPainter() const { return mDestinationPainter; }
    Marker* pendingTransition() const { return mPendingTransition; }
    // The pixels of the band's start and end, and the resize handle around the end.
    double bandStartPixel() const;
    double bandEndPixel() const;
    QRect transitionHandle() const;

public slots:
    void connectToMarker(Marker* marker);
    void disconnectFromMarker(Marker* marker);
    void showTransitionTimelineForSender(bool visible);
    void showTransitionTimelineForPendingTransition(QObject* closed);
    void showTransitionTimelineFor(QObject* marker);
    void updateTransitionTimelineLength();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void beginCursorDrag() override;
    void endCursorDrag() override;
    void setCursorFromPixel(const QPoint& pos) override;

private:
    void resizeTransition(const QPoint& pos, bool commit);
    double pixelOfValue(double value) const;

    QPointer<TransitionRulerPainter> mTransitionPainter;
    QPointer<TransitionRulerPainter> mDestinationPainter;
    Retained<Marker> mPendingTransition;
    Retained<Marker> mTransitionMarker;
    int mResizingTransition = 0;
    QMetaObject::Connection mResizeTimer;
    bool mPaused = false;
};
