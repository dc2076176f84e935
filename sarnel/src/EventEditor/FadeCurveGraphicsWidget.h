#pragma once

#include "EventEditor/CurvePointGraphicsItem.h"
#include "EventEditor/Retained.h"

#include <QGraphicsWidget>

class AutomationPoint;
class FadeCurve;
class ModuleGraphicsWidget;

// A handle of one point of an instrument's fade. The start point's handles bend the fade; each
// shape gesture is one "Change Fade Shape" undo step.
class FadeCurvePointGraphicsItem : public CurvePointGraphicsItem
{
    Q_OBJECT
public:
    FadeCurvePointGraphicsItem(AutomationPoint* point, const QColor& colour, QGraphicsItem* parent);

    AutomationPoint* point() const { return mPoint; }

    bool isSCurve() const override;
    void setSCurve(bool sCurve) override;
    float curveShape() const override;
    void setCurveShape(float shape) override;
    CurveShape effectiveCurveShape() const override;

private:
    Retained<AutomationPoint> mPoint;
};

// The fade-in or fade-out of an instrument over the instrument's body: as long as the fade, drawn
// as a shaped line between opposite corners of the body, with a handle on each fade point. It
// sizes itself from the model when the scale, the body or the fade points change.
class FadeCurveGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    enum Kind
    {
        FadeIn = 0,
        FadeOut = 1,
    };

    FadeCurveGraphicsWidget(
        FadeCurve* curve, int kind, ModuleGraphicsWidget* instrumentItem, QGraphicsItem* parent);
    ~FadeCurveGraphicsWidget() override;

    int kind() const { return mKind; }
    FadeCurve* curve() const { return mCurve; }
    FadeCurvePointGraphicsItem* startPointItem() const { return mStartPointItem; }
    FadeCurvePointGraphicsItem* endPointItem() const { return mEndPointItem; }
    // The axis positions of the widget's left and right edges.
    double startPosition() const;
    double endPosition() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void update();
    void resizeToScale();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    double positionAtX(double x) const;
    void writeModel();

    int mKind;
    Retained<FadeCurve> mCurve;
    QPointer<ModuleGraphicsWidget> mInstrumentItem;
    FadeCurvePointGraphicsItem* mStartPointItem = nullptr;
    FadeCurvePointGraphicsItem* mEndPointItem = nullptr;
    bool mLayingOut = false;
    bool mWritingModel = false;
};
