#pragma once

#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/MarkerItems.h"
#include "EventEditor/ModuleGraphicsWidget.h"

#include <memory>

class ClonePainter;
class NamedMarker;
class TransitionMarker;
class TransitionRegion;
class TransitionTimeline;

// The copy of a transition marker or region drawn above an open transition timeline: it looks
// exactly like its item, swallows presses, and a double click on it closes the timeline.
class TransitionCloneGraphicsItem : public AlwaysOnTopCloneGraphicsItem
{
    Q_OBJECT
public:
    explicit TransitionCloneGraphicsItem(MarkerGraphicsWidget* item);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
};

// A green tag from the transition marker toward its destination, with "To" and the destination's
// name, and a dot while the transition has a transition timeline. A double click opens or closes
// that timeline, creating one of four major ruler steps when there is none.
class TransitionMarkerGraphicsWidget : public MarkerGraphicsWidget
{
    Q_OBJECT
public:
    TransitionMarkerGraphicsWidget(TransitionMarker* marker, QGraphicsItem* parent);
    ~TransitionMarkerGraphicsWidget() override;

    // "To %1" with the destination's name; empty without destination.
    QString destinationLabel() const;
    QString destinationText() const { return mDestinationText; }
    // Whether the destination lies at or after the marker (also without destination).
    bool isForward() const;
    int direction() const { return mDirection; }
    QRectF textRect() const;
    TransitionCloneGraphicsItem* alwaysOnTopClone() const { return mClone.get(); }

    bool isSelectable() const override;
    void setAlwaysOnTopCloneVisible(bool visible) override;
    QString typeName() const override { return QStringLiteral("Transition Marker"); }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updatePosition() override;
    void updateDirection();
    void updateDestination();
    void updateDestinationText();
    void updateTimelineIndicator() { update(); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int mDirection = 1;
    QString mDestinationText;
    Retained<NamedMarker> mDestination;
    std::unique_ptr<TransitionCloneGraphicsItem> mClone;
};

// A transition region's bar in the transition green, patterned with chevrons toward its
// destination, with the destination text, the quantization badge and the timeline dot.
class TransitionRegionGraphicsWidget : public RegionGraphicsWidget
{
    Q_OBJECT
public:
    TransitionRegionGraphicsWidget(TransitionRegion* region, QGraphicsItem* parent);
    ~TransitionRegionGraphicsWidget() override;

    QString destinationLabel() const;
    QString destinationText() const { return mDestinationText; }
    bool isForward() const;
    // The quantization badge as drawn; null without quantization or when the region is too narrow.
    QPixmap badge() const;
    QRectF textRect() const;
    TransitionCloneGraphicsItem* alwaysOnTopClone() const { return mClone.get(); }

    bool isSelectable() const override;
    bool acceptsDrag(int dragType) const override;
    void setAlwaysOnTopCloneVisible(bool visible) override;
    QString typeName() const override { return QStringLiteral("Transition Region"); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateDirection();
    void updateDestination();
    void updateDestinationText();
    void updateIndicators() { update(); }

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int mDirection = 1;
    QString mDestinationText;
    Retained<NamedMarker> mDestination;
    std::unique_ptr<TransitionCloneGraphicsItem> mClone;
};

// A transition sound on a transition timeline's track: a green outline over a faded picture of
// the audio it stands for, never selected or moved, resized only at one edge and one fade.
class TransitionModuleGraphicsWidget : public ModuleGraphicsWidget
{
    Q_OBJECT
public:
    TransitionModuleGraphicsWidget(Module* module, TrackGraphicsWidget* track);
    ~TransitionModuleGraphicsWidget() override;

    static QColor transitionColor();
    bool hasLength() const;
    ClonePainter* clonePainter() const { return mClonePainter.get(); }

    QList<ManagedObject*> objects(const QRectF& rect) const override;
    bool isSelectable() const override { return false; }
    double minimumLength() const override { return 0.0; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEye(QPainter* painter) override;

protected:
    // The inner rectangle open towards one side by `left` and `right` pixels.
    QPainterPath openOutline(double left, double right) const;
    void updateEditorSelectionModel(ManagedObjectSelectionModel* model) override { Q_UNUSED(model); }

private:
    std::unique_ptr<ClonePainter> mClonePainter;
};

// The audio playing when the transition starts: resized at its end and its fade-out.
class TransitionSourceModuleGraphicsWidget : public TransitionModuleGraphicsWidget
{
    Q_OBJECT
public:
    using TransitionModuleGraphicsWidget::TransitionModuleGraphicsWidget;

    bool acceptsDrag(int dragType) const override;
    void updateHoverCursor(int dragType) override;
    QPainterPath outlinePath() const override { return openOutline(4, 0); }
};

// The audio at the destination: resized at its start and its fade-in.
class TransitionDestinationModuleGraphicsWidget : public TransitionModuleGraphicsWidget
{
    Q_OBJECT
public:
    using TransitionModuleGraphicsWidget::TransitionModuleGraphicsWidget;

    bool acceptsDrag(int dragType) const override;
    void updateHoverCursor(int dragType) override;
    QPainterPath outlinePath() const override { return openOutline(0, 4); }
};
