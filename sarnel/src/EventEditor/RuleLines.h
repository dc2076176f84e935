#pragma once

#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/Retained.h"

#include <QGraphicsObject>
#include <QHash>
#include <QPointer>

#include <memory>

class Marker;
class MarkerRuleCloneGraphicsItem;
class Parameter;
class QGraphicsWidget;
class Region;
class TransitionRegion;

// A thin vertical line that carries a position of the axis down through the track area; it
// follows the ruler's zoom, its parent's geometry and its scene, and draws in the overview too.
class VerticalRuleGraphicsItem : public QGraphicsObject, public BirdsEyePainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyePainter)
public:
    VerticalRuleGraphicsItem(Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~VerticalRuleGraphicsItem() override;

    Parameter* parameter() const { return mParameter; }
    virtual double position() const = 0;
    virtual QColor color() const = 0;
    // The axis length the rule spans; 0 for a single line.
    virtual double length() const { return 0.0; }

    double topMargin() const { return mTopMargin; }
    void setTopMargin(double top);

    QRectF boundingRect() const override { return mGeometry; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEye(QPainter* painter) override;

public slots:
    void updateGeometry();
    void updatePosition();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    QPen rulePen() const;
    // The single line down the rule's geometry, in the rule's colour.
    void paintLine(QPainter* painter) const;

private:
    Retained<Parameter> mParameter;
    QRectF mGeometry;
    double mTopMargin = 0.0;
    QPointer<QGraphicsWidget> mWatchedParent;
};

// The parameter's cursor (or playhead) as a line of a track container, seen in the overview only:
// in the tracks themselves the ruler's overlay draws it. Shown while its parameter holds the
// root parameter's active cursor (or playhead).
class ParameterCursorBirdsEyePainter : public VerticalRuleGraphicsItem
{
    Q_OBJECT
public:
    ParameterCursorBirdsEyePainter(Parameter* parameter, QGraphicsItem* parent = nullptr);

    double position() const override;
    QColor color() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void paintBirdsEye(QPainter* painter) override;

public slots:
    void updateVisibility(bool active) { setVisible(active); }

protected:
    ParameterCursorBirdsEyePainter(Parameter* parameter, QGraphicsItem* parent, bool playhead);
    virtual double birdsEyeOpacity() const { return 0.3; }
};

class PlayheadCursorBirdsEyePainter : public ParameterCursorBirdsEyePainter
{
    Q_OBJECT
public:
    PlayheadCursorBirdsEyePainter(Parameter* parameter, QGraphicsItem* parent = nullptr);

    double position() const override;

protected:
    double birdsEyeOpacity() const override { return 1.0; }
};

// The line at one marker.
class MarkerRuleGraphicsItem : public VerticalRuleGraphicsItem
{
    Q_OBJECT
public:
    // The rule for the marker's kind and colour, without parent; the caller parents and shows it.
    static MarkerRuleGraphicsItem* create(Marker* marker, Parameter* parameter);

    MarkerRuleGraphicsItem(Marker* marker, Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~MarkerRuleGraphicsItem() override;

    virtual Marker* marker() const { return mMarker; }
    double position() const override;
    QColor color() const override { return mColor; }
    void setColor(const QColor& color) { mColor = color; update(); }
    MarkerRuleCloneGraphicsItem* alwaysOnTopClone() const { return mClone.get(); }
    void setAlwaysOnTopCloneVisible(bool visible);

public slots:
    void hideAlwaysOnTopClone() { setAlwaysOnTopCloneVisible(false); }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    Retained<Marker> mMarker;
    QColor mColor;
    std::unique_ptr<MarkerRuleCloneGraphicsItem> mClone;
};

// Two lines at the start and the end of a region.
class RegionRuleGraphicsItem : public MarkerRuleGraphicsItem
{
    Q_OBJECT
public:
    RegionRuleGraphicsItem(Region* region, Parameter* parameter, QGraphicsItem* parent = nullptr);

    double length() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The region's two lines and, faintly, its quantization grid wherever the exposed area reaches.
class TransitionRegionRuleGraphicsItem : public RegionRuleGraphicsItem
{
    Q_OBJECT
public:
    TransitionRegionRuleGraphicsItem(TransitionRegion* region, Parameter* parameter, QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateForQuantizationIntervalChanged() { update(); }
};

// A copy of a rule above everything, shown while a transition timeline is open.
class MarkerRuleCloneGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit MarkerRuleCloneGraphicsItem(MarkerRuleGraphicsItem* rule);

    QRectF boundingRect() const override { return mRule->boundingRect(); }
    QPainterPath shape() const override { return mRule->shape(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        mRule->paint(painter, option, widget);
    }

private:
    MarkerRuleGraphicsItem* mRule;
};

// One rule per marker of a container's timeline, children of the container, shown while the
// editor's "showMarkerLines" setting is on. A container owns one and asks it for its rules.
class MarkerRuleSet : public QObject
{
    Q_OBJECT
public:
    MarkerRuleSet(QGraphicsWidget* container, Parameter* parameter);

    MarkerRuleGraphicsItem* ruleFor(Marker* marker) const { return mRules.value(marker); }
    QList<MarkerRuleGraphicsItem*> rules() const { return mRules.values(); }
    // Adds the rules of the markers already on the timeline.
    void addRulesForAllMarkers();

public slots:
    MarkerRuleGraphicsItem* addRuleForMarker(Marker* marker);
    void removeRuleForMarker(Marker* marker);
    void updateVisibility();

signals:
    void ruleAdded(Marker* marker, MarkerRuleGraphicsItem* rule);

private:
    QGraphicsWidget* mContainer;
    Retained<Parameter> mParameter;
    QHash<Marker*, MarkerRuleGraphicsItem*> mRules;
};
