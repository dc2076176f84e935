#pragma once

#include "Controls/ControlContext.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "EventEditor/Retained.h"

#include <QGraphicsWidget>

class AudioTrack;
class Event;
class Track;
class TrackHeadsGraphicsWidget;

// The head of one track row: its colour strip, name and kind, as tall as the row. A press selects
// the track (Ctrl toggles, Shift selects the range from the column's anchor); a press near the
// bottom edge resizes the track to the nearest preset height.
class TrackHeadGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    TrackHeadGraphicsWidget(Track* track, QGraphicsItem* parent = nullptr);

    Track* track() const { return mTrack; }
    TrackHeadsGraphicsWidget* column() const;
    virtual QColor backgroundColor() const;
    QColor trackColor() const;
    // The colour strip's colour of a track colour name; invalid outside the table.
    static QColor trackColor(const QString& name);
    // The preset height nearest to y; the first preset wins a tie.
    static int nearestPreset(double y);
    // The owner part before the last ": " (trimmed) and the rest; no owner without it.
    static QPair<QString, QString> splitName(const QString& name);
    QString kindText() const;

    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted);
    void selectOnlyThis();
    void toggleThis();
    void selectRangeToThis();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    virtual void updateTrackHeight(int height);

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Retained<Track> mTrack;
    bool mHighlighted = false;
    int mPressMode = 0;
    int mPressModifier = 0;
    double mPressY = 0.0;
};

// The column of heads in step with the audio rows of the event, in the model's order.
class TrackHeadsGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TrackHeadsGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setEvent(Event* event);
    QList<TrackHeadGraphicsWidget*> heads() const { return mHeads; }
    TrackHeadGraphicsWidget* head(Track* track) const;
    Track* rangeAnchor() const;
    void setRangeAnchor(Track* track);
    QList<ManagedObject*> tracksBetweenAnchorAnd(Track* track) const;

public slots:
    void rebuildHeads();
    void updateHighlights();

private:
    Retained<Event> mEvent;
    QList<TrackHeadGraphicsWidget*> mHeads;
    // Guarded, so that a freed track never matches a new one at the same address.
    QPointer<Track> mRangeAnchor;
};

// The left column of the editor: the heads, scrolling up and down with the track area.
class TrackHeadsGraphicsView : public GraphicsViewWithExpandingSceneWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TrackHeadsGraphicsView(QWidget* parent = nullptr);

    void setEvent(Event* event);
    TrackHeadsGraphicsWidget* column() const { return mColumn; }

private:
    TrackHeadsGraphicsWidget* mColumn;
};
