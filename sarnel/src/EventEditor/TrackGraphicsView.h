#pragma once

#include "Controls/ControlContext.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "EventEditor/MultiTrackItem.h"

#include "EventEditor/Retained.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

class Event;
class Marker;
class Parameter;
class QGraphicsSceneMouseEvent;
class QWheelEvent;
class Ruler;
class Track;
class TrackContainerGraphicsWidget;
class TransitionTimeline;
class QTimeLine;

// Whether the rulers and the track area draw the playhead of the event's timeline: while the
// event plays, and always for a profiler session, whose position is its playhead (its graphs,
// dials and radars read it).
bool playheadLineShown(const Event* event);

// How the editor and the overview strip hand a track view wheel events, ask for its ruler and
// zoom it to fit; found on a view by a meta-object cast to its name.
class BirdsEyeZoomDelegate
{
public:
    virtual ~BirdsEyeZoomDelegate() = default;
    virtual Ruler* ruler() const = 0;
    virtual void zoomToFit() = 0;
    virtual void handleWheel(QWheelEvent* event, const QPointF& scenePoint) = 0;
};
Q_DECLARE_INTERFACE(BirdsEyeZoomDelegate, "BirdsEyeZoomDelegate")

// Scrolls a view sideways while something is dragged near or past its left or right edge, and
// keeps a moving cursor inside the visible area unless a drag in the same window is scrolling.
class TrackItemAutoScrollDelegate : public QObject
{
    Q_OBJECT
public:
    explicit TrackItemAutoScrollDelegate(QObject* parent = nullptr);
    ~TrackItemAutoScrollDelegate() override;

    bool isActive() const { return mActive; }
    int step() const { return mStep; }
    QGraphicsView* view() const { return mView; }
    bool isStepping() const { return mTimer.isActive(); }
    // Ticks while the view auto-scrolls.
    QTimer* timer() { return &mTimer; }

    void setActive(bool active);
    void setView(QGraphicsView* view) { mView = view; }
    void start(QGraphicsSceneMouseEvent* event);
    void stop();
    void updateForPosition(const QPointF& scenePos);

    static void followCursor(QGraphicsView* view, double sceneX);

public slots:
    void applyAutoScroll();

private:
    void updateTimer();

    QTimer mTimer;
    bool mActive = false;
    QPointer<QGraphicsView> mView;
    int mStep = 0;
};

// The scrolling view of one parameter's tracks: the axis maps onto scene pixels through the
// parameter's ruler, so zooming only changes the ruler's scale and every item follows it.
class TrackGraphicsView : public GraphicsViewWithExpandingSceneWidget, public BirdsEyeZoomDelegate, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyeZoomDelegate ControlContext)
public:
    TrackGraphicsView(Parameter* parameter, QWidget* parent = nullptr);
    ~TrackGraphicsView() override;

    Parameter* parameter() const { return mParameter; }
    Event* parameterEvent() const;
    TrackContainerGraphicsWidget* containerWidget() const { return mContainer; }

    Ruler* ruler() const override;
    void zoomToFit() override;
    void handleWheel(QWheelEvent* event, const QPointF& scenePoint) override;

    // The open transition timeline's rows, the rows of the view's own axis after it, its
    // timeline and marker, and a marker waiting for the open one to close; all null when closed.
    TrackContainerGraphicsWidget* transitionTimelineContainer() const;
    TrackContainerGraphicsWidget* transitionDestinationContainer() const;
    TransitionTimeline* transitionTimeline() const { return mTransitionTimeline; }
    Marker* transitionMarker() const { return mTransitionMarker; }
    Marker* pendingMarker() const { return mPendingMarker; }
    // Opens (0 to 1 in 400 ms) and closes (back in 200 ms) the transition timeline.
    QTimeLine* transitionAnimation() const { return mAnimation; }
    // The open part of the transition timeline in its container's coordinates.
    QRectF transitionTimelineRect() const;
    // Where a position on the view's axis or on one of its transition timelines lies in the
    // scene: on the open transition timeline's rows from their left edge and, past its start, on
    // the rows after it; a folded transition timeline's positions run on from its start.
    double sceneXOf(Parameter* axis, double position) const;

    double fitScaleRatio() const;
    virtual void zoomAtScenePoint(double steps, const QPointF& scenePoint);
    virtual void zoomAtPlayhead(double steps);
    virtual void zoomBy(double steps);

signals:
    void sizeChanged();

public slots:
    virtual void resizeContainerWidgetsToScale();
    void resizeSceneWidgetToScale();
    void updateDestinationWidgetShape();
    // Transition markers and regions open and close their timelines in the view.
    void connectToMarker(Marker* marker);
    void disconnectFromMarker(Marker* marker);
    void updateTransitionTimelineVisibility(bool visible);
    void clearTransitionWidgets();
    virtual void showTransitionTimelineFor(Marker* marker) = 0;

protected:
    virtual TrackContainerGraphicsWidget* createContainerWidget() = 0;
    virtual TrackContainerGraphicsWidget* createTransitionTimelineContainer(TransitionTimeline* timeline) = 0;
    virtual TrackContainerGraphicsWidget* createTransitionDestinationContainer() = 0;
    // Subclass constructors call this, since the container comes from a virtual.
    void initContainerWidget();
    // Connects the markers of a timeline axis, present and future.
    void connectToTimelineMarkers();
    // Makes the containers of the marker's transition timeline and starts the opening.
    void openTransitionTimeline(Marker* marker);
    void layoutTransitionWidgets();

    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override;
    // Follows a change of the selection: repaints the view when the change took in or left out
    // anything but instruments, which repaint themselves; markers' rules and flags and curves'
    // points are drawn selected beyond any item that follows the selection.
    virtual void followSelection();
    // Whether the selection took in or left out anything but instruments since the last call.
    bool selectionChangedBeyondInstruments();

private:
    // The objects of the selection when the view last followed it, whether each is an
    // instrument, by address.
    QHash<const ManagedObject*, bool> mFollowedSelection;
    Retained<Parameter> mParameter;
    TrackContainerGraphicsWidget* mContainer = nullptr;
    QPointer<TrackContainerGraphicsWidget> mTransitionContainer;
    QPointer<TrackContainerGraphicsWidget> mDestinationContainer;
    Retained<TransitionTimeline> mTransitionTimeline;
    Retained<Marker> mTransitionMarker;
    Retained<Marker> mPendingMarker;
    QTimeLine* mAnimation = nullptr;
    QList<QMetaObject::Connection> mTransitionConnections;
};

// The stack of track rows of one view.
class TrackContainerGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    TrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent = nullptr);

    Parameter* parameter() const { return mParameter; }
    Event* parameterEvent() const;
    int layoutItemCount() const;
    QPainterPath shape() const override;
    void setShapePath(const QPainterPath& path) { prepareGeometryChange(); mShape = path; }

private:
    Retained<Parameter> mParameter;
    QPainterPath mShape;
};

// One track row: paints its background and the ruler grid, passes presses on (so the editor can
// start a marquee) and makes its track current; drags on its items auto-scroll through it.
class TrackGraphicsWidget : public MultiTrackItem
{
    Q_OBJECT
public:
    TrackGraphicsWidget(Track* track, Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~TrackGraphicsWidget() override;

    Track* track() const { return mTrack; }
    ManagedObject* object() const override;
    Parameter* parameter() const override { return mParameter; }
    virtual Ruler* ruler() const;
    virtual QColor backgroundColor() const;
    virtual QColor gridColor() const;

    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted);
    QPointF snapPosition(const QPointF& point) const;

    TrackItemAutoScrollDelegate* autoScrollDelegate() { return &mAutoScroll; }
    void startAutoScroll(QGraphicsSceneMouseEvent* event);
    void updateAutoScroll(const QPointF& scenePos);
    void stopAutoScroll();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void highlightedChanged(bool highlighted);

public slots:
    void updateGrid();
    void updateTrackHeight(int height);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Retained<Track> mTrack;
    Retained<Parameter> mParameter;
    bool mHighlighted = false;
    TrackItemAutoScrollDelegate mAutoScroll;
};
