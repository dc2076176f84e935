#pragma once

#include "Controls/ControlContext.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Controls/ControlSurfaceRenderer.h"
#include "CurveStrategy.h"

#include <QGraphicsWidget>

class FaderBase;
class FillBetween;
class KindHandle;
class PropertyAccessor;
class SimpleHandle;

// The vertical fader of a mixer strip: a value handle in the strip kind's colour over a painted
// background, and for a range property a second handle with a hatched fill between the two.
// The fader owns the accessors it is bound to and deletes the ones it replaces. A control surface
// can bind to the property the fader shows; the binding overlay outlines the handle's travel.
class MixerFaderGraphicsWidget : public QGraphicsWidget,
                                 public ControlContext,
                                 public ControlSurfaceBindableSource,
                                 public ControlSurfaceBindableRenderer
{
    Q_OBJECT
    Q_INTERFACES(ControlContext ControlSurfaceBindableSource)
public:
    // Handle kinds: 0 event input, 1 group bus, 2 return bus, 3 VCA, 4 master bus.
    explicit MixerFaderGraphicsWidget(int handleKind, QGraphicsItem* parent = nullptr);
    ~MixerFaderGraphicsWidget() override;

    void setPropertyAccessor(PropertyAccessor* accessor);
    PropertyAccessor* propertyAccessor() const;
    CurveStrategyPointer valueCurve() const;

    FaderBase* faderBase() const { return mFaderBase; }
    KindHandle* valueHandle() const { return mValueHandle; }
    SimpleHandle* rangeHandle() const;
    FillBetween* rangeFill() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The gradient behind a fader of the size; the three latest sizes are kept.
    static QPixmap backgroundPicture(const QSize& size);

    ControlSurfaceBindableRenderer* renderer() const override;
    QObject* createBindingDelegate() override;
    bool isBoundTo(QObject* binding) const override;
    // The value handle's travel along the track, in the fader's coordinates.
    QRectF controlRect() const override;
    QPainterPath highlightShape() const override;
    void paintHighlight(QPainter& painter) override;
    QGraphicsItem* controlItem() override { return this; }

signals:
    void handlePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    class RangeEndHandle;
    class RangeFill;

    FaderBase* mFaderBase;
    KindHandle* mValueHandle;
    RangeEndHandle* mRangeHandle;
    RangeFill* mRangeFill;
};
