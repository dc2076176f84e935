#pragma once

#include "EventEditor/MultiTrackItem.h"
#include "EventEditor/Retained.h"

#include <QGraphicsObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class ClonePainter;
class EditableSimpleLabelGraphicsItem;
class Marker;
class MarkerTrack;
class Region;

// The path grown by distance (> 0) or shrunk by -distance, through a stroke of twice its width.
QPainterPath adjustedPath(const QPainterPath& path, double distance);
inline QPainterPath shrunkPath(const QPainterPath& path, double distance) { return adjustedPath(path, -distance); }

// Whether the item's window is the active one and its editor area has the focus: selection
// outlines then take the active colour.
bool isItemInActiveEditorArea(const QGraphicsItem* item);

// Puts an always-on-top clone into the item's scene at the item's place, shown or hidden.
void showCloneOver(QGraphicsItem* item, QGraphicsItem* clone, bool visible);

// A marker is locked while a transition timeline it takes part in is open: a transition marker or
// region whose own timeline is shown, or a named marker that such a transition goes to.
bool isMarkerLocked(const Marker* marker);

// One marker on its marker track row: placed at the marker's position on the timeline's ruler,
// moved along the timeline with the selection and, by dragging up or down, to the neighbouring
// marker tracks, creating an outer track when needed and removing empty outer ones on release.
class MarkerGraphicsWidget : public MultiTrackItem
{
    Q_OBJECT
public:
    static MarkerGraphicsWidget* create(Marker* marker, QGraphicsItem* parent);

    MarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent);
    ~MarkerGraphicsWidget() override;

    Marker* marker() const { return mMarker; }
    ManagedObject* object() const override;
    Parameter* parameter() const override;
    int hitTest(const QPointF& itemPos) const override;
    void updateHoverCursor(int dragType) override;
    bool acceptsDrag(int dragType) const override;
    bool isLocked() const override;
    double start() const override;
    double end() const override;
    TrackGraphicsWidget* trackWidget() const override;

    virtual void setAlwaysOnTopCloneVisible(bool visible) { Q_UNUSED(visible); }
    virtual QString typeName() const = 0;

    bool isTrackChangePending() const { return mTrackChangeTimer.isActive(); }
    QTimer* trackChangeTimer() { return &mTrackChangeTimer; }

public slots:
    void hideAlwaysOnTopClone() { setAlwaysOnTopCloneVisible(false); }
    virtual void updatePosition();
    void changeTrackForSelectedMarkers();
    void setParentItemToTrackWidgetFor(MarkerTrack* track);

protected:
    // The contents top of the parent row, where marker items sit.
    double rowTop() const;
    void paintSelection(QPainter* painter, const QPainterPath& outline) const;
    void fillGradient(QPainter* painter, const QPainterPath& path) const;
    void fillSolid(QPainter* painter, const QPainterPath& path, const QString& colourKey) const;

    void polishEvent() override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    Retained<Marker> mMarker;
    QTimer mTrackChangeTimer;
    QMetaObject::Connection mScaleConnection;
};

// Draws a copy of a named marker above everything, so it stays in sight over an open transition
// timeline; clicks on it stop there.
class AlwaysOnTopCloneGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit AlwaysOnTopCloneGraphicsItem(QGraphicsObject* source);
    ~AlwaysOnTopCloneGraphicsItem() override;

    QGraphicsObject* source() const { return mSource; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointer<QGraphicsObject> mSource;
    std::unique_ptr<ClonePainter> mPainter;
};

// A flag with the marker's editable name.
class NamedMarkerGraphicsWidget : public MarkerGraphicsWidget
{
    Q_OBJECT
public:
    NamedMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent);
    ~NamedMarkerGraphicsWidget() override;

    bool isSelectable() const override;
    bool isLocked() const override;
    void setAlwaysOnTopCloneVisible(bool visible) override;
    QString typeName() const override { return QStringLiteral("Named Marker"); }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    EditableSimpleLabelGraphicsItem* nameLabel() const { return mLabel; }
    AlwaysOnTopCloneGraphicsItem* alwaysOnTopClone() const { return mClone.get(); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    EditableSimpleLabelGraphicsItem* mLabel = nullptr;
    std::unique_ptr<AlwaysOnTopCloneGraphicsItem> mClone;
};

// A flag with the tempo icon and the editable tempo and time signature.
class TempoMarkerGraphicsWidget : public MarkerGraphicsWidget
{
public:
    TempoMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent);

    QString typeName() const override { return QStringLiteral("Tempo Marker"); }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    EditableSimpleLabelGraphicsItem* tempoLabel() const { return mLabel; }

private:
    EditableSimpleLabelGraphicsItem* mLabel = nullptr;
};

// A small pointed tab centred on the marker.
class SustainPointMarkerGraphicsWidget : public MarkerGraphicsWidget
{
    Q_OBJECT
public:
    SustainPointMarkerGraphicsWidget(Marker* marker, QGraphicsItem* parent);

    QString typeName() const override { return QStringLiteral("Sustain Point"); }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updatePosition() override;
};

// A bar over every pixel column the region touches, with a resize handle at each end.
class RegionGraphicsWidget : public MarkerGraphicsWidget
{
    Q_OBJECT
public:
    RegionGraphicsWidget(Region* region, QGraphicsItem* parent);

    int hitTest(const QPointF& itemPos) const override;
    bool acceptsDrag(int dragType) const override;
    double minimumLength() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The width of each end handle: 5 px, or half the item when it is narrower than 10.
    double handleWidth() const;

public slots:
    void updatePosition() override;
};

class LoopRegionGraphicsWidget : public RegionGraphicsWidget
{
    Q_OBJECT
public:
    using RegionGraphicsWidget::RegionGraphicsWidget;
    QString typeName() const override { return QStringLiteral("Loop Region"); }
};
