#pragma once

#include "EventEditor/TrackGraphicsView.h"

#include <QAction>
#include <QWidget>

class GraphicsSceneContextMenuAction;
class ManagedObject;
class Marker;
class MarkerGraphicsWidget;
class MarkerRuleGraphicsItem;
class MarkerRuleSet;
class MarkerTrack;
class QGraphicsLinearLayout;
class QGraphicsSceneContextMenuEvent;
class Timeline;

// The view of the event's logic tracks on one axis: one row per marker track, each holding the
// items of its markers, and a rule below every marker.
class MarkerTrackGraphicsView : public TrackGraphicsView
{
    Q_OBJECT
public:
    MarkerTrackGraphicsView(Parameter* parameter, QWidget* parent = nullptr);

    class MarkerTrackContainerGraphicsWidget* markerContainer() const;

public slots:
    void removeMarker(Marker* marker);
    // Opens the timeline and shows the marker's copy above it until it closes.
    void showTransitionTimelineFor(Marker* marker) override;

protected:
    TrackContainerGraphicsWidget* createContainerWidget() override;
    TrackContainerGraphicsWidget* createTransitionTimelineContainer(TransitionTimeline* timeline) override;
    TrackContainerGraphicsWidget* createTransitionDestinationContainer() override;
};

// The rows of the event's marker tracks, in the event's order, and the rules of the timeline's
// markers, each starting just below its marker.
class MarkerTrackContainerGraphicsWidget : public TrackContainerGraphicsWidget
{
    Q_OBJECT
public:
    MarkerTrackContainerGraphicsWidget(Parameter* parameter, QGraphicsItem* parent = nullptr);

    QList<class MarkerTrackGraphicsWidget*> trackWidgets() const;
    MarkerGraphicsWidget* markerWidgetFor(Marker* marker) const;
    MarkerRuleGraphicsItem* ruleFor(Marker* marker) const;
    // Where a marker's rule starts: below its track's row and its kind's item.
    static int ruleTopMargin(Marker* marker);

public slots:
    void insertMarkerTrackIntoLayout(int index, MarkerTrack* track);
    void removeMarkerTrackFromLayout(MarkerTrack* track);
    void updateHeight();
    void updateVerticalRuleTopMarginForSender();

private:
    QGraphicsLinearLayout* mRows;
    MarkerRuleSet* mRules;
};

// One marker track's row: places its markers' items and offers the menu that adds markers,
// tempo markers, regions, sustain points and transitions at the clicked position.
class MarkerTrackGraphicsWidget : public TrackGraphicsWidget
{
    Q_OBJECT
public:
    MarkerTrackGraphicsWidget(MarkerTrack* track, Parameter* parameter, QGraphicsItem* parent = nullptr);

    MarkerTrack* track() const;
    MarkerGraphicsWidget* markerWidgetFor(Marker* marker) const;
    QColor backgroundColor() const override { return Qt::black; }
    QColor gridColor() const override { return QColor(36, 36, 36, 255); }

    // The name a new marker on the timeline gets: Marker A, B, ... Z, AA, ...
    static QString newMarkerName(const Timeline* timeline);

public slots:
    void addGraphicsWidgetForMarker(Marker* marker);
    void addGraphicsWidgetForSender();
    void addMarker();
    void addTempoMarker();
    void addLoopRegion();
    void addSustainPoint();
    void addTransition();
    void addTransitionRegion();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    // Creates the marker of the entity at the clicked position of the sending menu action.
    template <typename Prepare> void addAtSender(const QString& text, const QString& entity, Prepare prepare);
};

// A menu action that carries the context-menu event whose menu holds it, so its slot can read
// the clicked position.
class GraphicsSceneContextMenuAction : public QAction
{
    Q_OBJECT
public:
    GraphicsSceneContextMenuAction(const QString& text, QGraphicsSceneContextMenuEvent* event, QObject* parent)
        : QAction(text, parent)
        , mEvent(event)
    {
    }
    QGraphicsSceneContextMenuEvent* menuEvent() const { return mEvent; }

private:
    QGraphicsSceneContextMenuEvent* mEvent;
};

// The rubber band over the marker and track areas of the current tab: it selects the objects of
// the items it touches while the mouse moves, applying only what changed since the last move, so
// a Shift or Ctrl gesture keeps what was selected before (Ctrl flips what it enters or leaves).
// While a band is dragged the widget lies over the whole of the areas, passing the mouse through,
// and draws the band inside: a move repaints the areas only where the band's edges went.
class MarqueeSelectionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MarqueeSelectionWidget(QWidget* parent = nullptr);

    bool isActive() const { return mActive; }
    QRect constraint() const { return mConstraint; }
    // The band, in the parent's coordinates; empty while no marquee is dragged.
    QRect band() const { return mBand; }
    QList<QWidget*> views() const { return mViews; }
    QList<ManagedObject*> marqueeObjects() const { return mMarqueeObjects; }

    void beginMarquee(const QPoint& point);
    void updateMarquee(const QPoint& point);
    void endMarquee();
    void setConstraint(const QRect& rect);
    void setViews(const QList<QWidget*>& views) { mViews = views; }

    QList<ManagedObject*> objectsUnderMarquee() const;
    // Markers taking part in an open transition timeline are never selected by the marquee.
    static bool excludeFromMarquee(ManagedObject* object);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class ManagedObjectSelectionModel* selectionModel() const;
    void setBand(const QRect& band);

    bool mActive = false;
    QPoint mOrigin;
    QRect mConstraint;
    QRect mBand;
    QList<ManagedObject*> mMarqueeObjects;
    QList<QWidget*> mViews;
};
