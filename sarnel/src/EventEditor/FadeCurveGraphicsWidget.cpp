#include "EventEditor/FadeCurveGraphicsWidget.h"

#include "CurveShape.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/TrackGraphicsView.h"
#include "MergingUndoMacroCommand.h"
#include "Model/AutomationPoint.h"
#include "Model/FadeCurve.h"
#include "Model/Ruler.h"
#include "MousePressCounter.h"
#include "UndoMacroScope.h"

#include <QPainter>

namespace {

const QColor FadeColour(200, 200, 200, 255);

// Sets a flag for the length of a block, also on early return.
class FlagScope
{
public:
    explicit FlagScope(bool& flag)
        : mFlag(flag)
        , mWas(flag)
    {
        mFlag = true;
    }
    ~FlagScope() { mFlag = mWas; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mWas;
};

// All shape changes of one mouse press merge into one "Change Fade Shape" step.
UndoMacroScope* openShapeStep()
{
    return new UndoMacroScope(QStringLiteral("Change Fade Shape"),
        new MergingUndoMacroCommand(MousePressCounter::instance()->count(), nullptr));
}

} // namespace

FadeCurvePointGraphicsItem::FadeCurvePointGraphicsItem(
    AutomationPoint* point, const QColor& colour, QGraphicsItem* parent)
    : CurvePointGraphicsItem(colour, parent)
    , mPoint(point)
{
    if (point) {
        connect(point, &AutomationPoint::curveShapeChanged, this, &CurvePointGraphicsItem::curveShapeChanged);
        connect(point, &AutomationPoint::sCurveChanged, this, &CurvePointGraphicsItem::curveShapeChanged);
    }
}

bool FadeCurvePointGraphicsItem::isSCurve() const
{
    return mPoint && mPoint->isSCurve();
}

void FadeCurvePointGraphicsItem::setSCurve(bool sCurve)
{
    if (!mPoint)
        return;
    std::unique_ptr<UndoMacroScope> step(openShapeStep());
    mPoint->setCurveShape(sCurve ? 0.5f : 0.0f);
    mPoint->setIsSCurve(sCurve);
}

float FadeCurvePointGraphicsItem::curveShape() const
{
    return mPoint ? mPoint->curveShape() : 0.0f;
}

void FadeCurvePointGraphicsItem::setCurveShape(float shape)
{
    if (!mPoint)
        return;
    std::unique_ptr<UndoMacroScope> step(openShapeStep());
    mPoint->setCurveShape(shape);
}

CurveShape FadeCurvePointGraphicsItem::effectiveCurveShape() const
{
    return mPoint ? mPoint->effectiveCurveShape() : CurveShape();
}

FadeCurveGraphicsWidget::FadeCurveGraphicsWidget(
    FadeCurve* curve, int kind, ModuleGraphicsWidget* instrumentItem, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mKind(kind)
    , mCurve(curve)
    , mInstrumentItem(instrumentItem)
{
    mStartPointItem = new FadeCurvePointGraphicsItem(curve->startPoint(), FadeColour, this);
    connect(
        mStartPointItem, &CurvePointGraphicsItem::curveShapeChanged, this, &FadeCurveGraphicsWidget::update);
    if (AutomationPoint* point = curve->startPoint())
        connect(point, &AutomationPoint::positionChanged, this, &FadeCurveGraphicsWidget::resizeToScale);
    mEndPointItem = new FadeCurvePointGraphicsItem(curve->endPoint(), FadeColour, this);
    if (AutomationPoint* point = curve->endPoint())
        connect(point, &AutomationPoint::positionChanged, this, &FadeCurveGraphicsWidget::resizeToScale);
    // The start point owns the fade's one segment; the end point starts none.
    mStartPointItem->setNextPoint(mEndPointItem);
    mEndPointItem->setNextPoint(nullptr);
    setFlag(ItemSendsGeometryChanges);
    if (QGraphicsWidget* body = parentWidget())
        connect(body, &QGraphicsWidget::geometryChanged, this, &FadeCurveGraphicsWidget::resizeToScale);
    resizeToScale();
}

FadeCurveGraphicsWidget::~FadeCurveGraphicsWidget() = default;

void FadeCurveGraphicsWidget::update()
{
    mStartPointItem->setNextPoint(mEndPointItem);
    QGraphicsWidget::update();
}

void FadeCurveGraphicsWidget::resizeToScale()
{
    QGraphicsWidget* body = parentWidget();
    const Ruler* scale = mInstrumentItem ? mInstrumentItem->ruler() : nullptr;
    if (!body || mWritingModel || !mCurve || !scale || scale->scaleRatio() <= 0.0)
        return;
    FlagScope layingOut(mLayingOut);
    const double width = mCurve->length() / scale->scaleRatio();
    const double height = body->size().height();
    resize(width, height);
    setPos(mKind == FadeIn ? 0.0 : body->size().width() - width, 0.0);
}

void FadeCurveGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    QGraphicsWidget::resizeEvent(event);
    const QRectF r = rect().adjusted(0, 1, 0, -1);
    if (mKind == FadeIn) {
        mStartPointItem->setCenterPos(r.bottomLeft());
        mEndPointItem->setCenterPos(r.topRight());
    } else {
        mStartPointItem->setCenterPos(r.topLeft());
        mEndPointItem->setCenterPos(r.bottomRight());
    }
    mStartPointItem->setNextPoint(mEndPointItem);
    if (!mLayingOut)
        writeModel();
}

QVariant FadeCurveGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && !mLayingOut)
        writeModel();
    return QGraphicsWidget::itemChange(change, value);
}

void FadeCurveGraphicsWidget::writeModel()
{
    if (!mCurve || !mCurve->startPoint() || !mCurve->endPoint())
        return;
    FlagScope writing(mWritingModel);
    mCurve->startPoint()->setPosition(startPosition());
    mCurve->endPoint()->setPosition(endPosition());
}

double FadeCurveGraphicsWidget::positionAtX(double x) const
{
    TrackGraphicsWidget* lane = mInstrumentItem ? mInstrumentItem->trackWidget() : nullptr;
    const Ruler* scale = mInstrumentItem ? mInstrumentItem->ruler() : nullptr;
    if (!lane || !scale)
        return 0.0;
    const double laneX = mapToItem(lane, QPointF(x, 0)).x();
    return laneX * scale->scaleRatio() + scale->minimum();
}

double FadeCurveGraphicsWidget::startPosition() const
{
    return positionAtX(rect().left());
}

double FadeCurveGraphicsWidget::endPosition() const
{
    return positionAtX(rect().right());
}

void FadeCurveGraphicsWidget::paint(
    QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->save();
    painter->setPen(QPen(FadeColour, 2));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    mStartPointItem->drawCurveTo(painter, mEndPointItem);
    painter->restore();
}
