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

class ParameterRulerWidget;
class QPainter;
class Ruler;

// Draws one stretch of a ruler's axis: its background and ticks, then the cursor, playhead and
// snap position that fall in it. A value v lies at pixel (v + valueOffset - minimum) / scale -
// leftPixel of its parameter's ruler. This painter draws the whole visible axis of its parameter.
class ParameterRulerPainter : public QObject, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    ParameterRulerPainter(Parameter* parameter, ParameterRulerWidget* widget);
    ~ParameterRulerPainter() override;

    virtual Parameter* parameter() const { return mParameter; }
    virtual bool isVisibleValue(double value) const;
    // Whether the playhead shows only while this painter's parameter holds it.
    virtual bool restrictsPlayhead() const { return true; }
    virtual double valueOffset() const { return 0.0; }
    virtual double startValue() const;
    // The axis length of the stretch; negative reaches the right edge.
    virtual double bandLength() const { return -1.0; }
    virtual void paintBackground(QPainter& painter, const QRectF& rect) const;

    int leftPixel() const { return mLeftPixel; }
    void setLeftPixel(int pixel) { mLeftPixel = pixel; }
    double pixelOf(double value) const;
    double endPixel() const;
    // The axis value under a pixel, snapped to the ruler when snapping is on and Ctrl is not held.
    double valueAtPixel(const QPoint& point) const;
    // Moves the cursor of the parameter (with its bulk-edit equivalents when it owns its cursor)
    // to the value under the pixel, bounded into the ruler's range.
    void setCursorFromPixel(int x);

    void paintRuler(QPainter& painter) const;
    void paintCursors(QPainter& painter) const;

public slots:
    void update();

protected:
    void updateEditorContext(EditorContext* context) override;
    ParameterRulerWidget* widget() const;
    const Ruler* ruler() const;

private:
    void paintCursorMarker(QPainter& painter, double x) const;

    Retained<Parameter> mParameter;
    int mLeftPixel = 0;
};

// The strip above a tab's tracks: ticks and labels of the parameter's ruler, its cursor and
// playhead and the current snap position, drawn by its painters. A press or drag moves the
// parameter's cursor (and scrolls the tracks near the edges); without an auto-scroll delegate the
// widget is the overlay of a track view, which ignores the mouse and draws plain full-height lines.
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
    ParameterRulerPainter* painter() const { return mPainter; }
    int leftValue() const { return mLeftPixel; }
    // The axis value at a pixel of the widget, bounded into the range.
    double valueAt(int x) const;
    void dragAt(const QPoint& pos);
    TrackItemAutoScrollDelegate* autoScrollDelegate() const;
    // Ticks and labels of a ruler over a band of the widget, shifted right by `shift` pixels.
    void paintTicks(QPainter& painter, const Ruler* scale, const QRectF& band, double shift) const;
    void paintCursorMarker(QPainter& painter, double x) const;

public slots:
    virtual void setLeftValue(int value);

protected:
    ParameterRulerWidget(Parameter* parameter, TrackItemAutoScrollDelegate* delegate, QWidget* parent,
        ParameterRulerPainter* (*makePainter)(Parameter*, ParameterRulerWidget*));

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void updateBulkEditModel(BulkEditModel* model) override;

    virtual void beginCursorDrag() { }
    virtual void endCursorDrag() { }
    // Moves the cursor to the value under the pixel of the widget.
    virtual void setCursorFromPixel(const QPoint& pos);
    // The painters in drawing order.
    virtual QList<ParameterRulerPainter*> painters() const { return { mPainter }; }
    QPoint lastMousePosition() const { return mLastMousePosition; }

private:
    Retained<Parameter> mParameter;
    QPointer<TrackItemAutoScrollDelegate> mDelegate;
    BulkEditWatcher* mWatcher;
    ParameterRulerPainter* mPainter = nullptr;
    int mLeftPixel = 0;
    bool mPressing = false;
    QPoint mLastMousePosition;
};

// The main painter of a timeline's ruler: while a transition timeline is shown it draws the
// timeline only up to the transition's position.
class TimelineRulerPainter : public ParameterRulerPainter
{
public:
    TimelineRulerPainter(Parameter* timeline, ParameterRulerWidget* widget);

    Marker* transitionMarker() const { return mTransitionMarker; }
    void setTransitionMarker(Marker* marker);
    bool isVisibleValue(double value) const override;
    bool restrictsPlayhead() const override { return mTransitionMarker.get() != nullptr; }

private:
    Retained<Marker> mTransitionMarker;
};

// What the timeline ruler draws of a shown transition timeline while it opens over 400 ms, stays
// and closes over 200 ms, after which it deletes itself; a = the opening's progress, 0 to 1.
class TransitionRulerPainter : public ParameterRulerPainter
{
    Q_OBJECT
public:
    Marker* marker() const { return mMarker; }
    TransitionTimeline* transitionTimeline() const;
    QTimeLine* animation() const { return mAnimation; }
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

protected:
    TransitionRulerPainter(Marker* marker, Parameter* parameter, ParameterRulerWidget* widget);

private:
    Retained<Marker> mMarker;
    QTimeLine* mAnimation;
};

// The transition timeline's own axis in a green band at the transition's position, a x L long.
class TransitionTimelineRulerPainter : public TransitionRulerPainter
{
    Q_OBJECT
public:
    TransitionTimelineRulerPainter(Marker* marker, ParameterRulerWidget* widget);

    bool isVisibleValue(double value) const override;
    double valueOffset() const override { return ownerPosition(); }
    double startValue() const override { return valueOffset(); }
    double bandLength() const override { return progress() * transitionLength(); }
    void paintBackground(QPainter& painter, const QRectF& rect) const override;
};

// The timeline as it resumes at the transition's destination, right of the green band.
class TransitionDestinationRulerPainter : public TransitionRulerPainter
{
    Q_OBJECT
public:
    TransitionDestinationRulerPainter(Marker* marker, Parameter* timeline, ParameterRulerWidget* widget);

    bool isVisibleValue(double value) const override;
    double valueOffset() const override { return -(progress() * destinationOffset()); }
    double startValue() const override;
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

    TimelineRulerPainter* timelinePainter() const;
    TransitionTimelineRulerPainter* transitionTimelinePainter() const { return mTransitionPainter; }
    TransitionDestinationRulerPainter* destinationPainter() const { return mDestinationPainter; }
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QList<ParameterRulerPainter*> painters() const override;
    void beginCursorDrag() override;
    void endCursorDrag() override;
    void setCursorFromPixel(const QPoint& pos) override;

private:
    void resizeTransition(const QPoint& pos, bool commit);

    QPointer<TransitionTimelineRulerPainter> mTransitionPainter;
    QPointer<TransitionDestinationRulerPainter> mDestinationPainter;
    Retained<Marker> mPendingTransition;
    int mResizingTransition = 0;
    QMetaObject::Connection mResizeTimer;
    bool mPaused = false;
};
