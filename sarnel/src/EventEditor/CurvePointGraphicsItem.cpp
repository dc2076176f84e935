#include "EventEditor/CurvePointGraphicsItem.h"

#include "CurveShape.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ItemSize = 12.0;
constexpr double Inset = 2.5;
// A segment less tall than this has no room for a handle.
constexpr double MinimumSegmentHeight = 6.0;

} // namespace

CurvePointGraphicsItem::CurvePointGraphicsItem(QGraphicsItem* parent)
    : CurvePointGraphicsItem(QColor(255, 0, 77, 255), parent)
{
}

CurvePointGraphicsItem::CurvePointGraphicsItem(const QColor& color, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , mColor(color)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    createControlPoints();
}

CurvePointGraphicsItem::~CurvePointGraphicsItem() = default;

void CurvePointGraphicsItem::createControlPoints()
{
    mFirstControlPoint = new ControlPoint(this);
    mSecondControlPoint = new SCurveControlPoint(this);
}

void CurvePointGraphicsItem::setCenterPos(const QPointF& p)
{
    setPos(p - boundingRect().center());
}

void CurvePointGraphicsItem::setNextPoint(QGraphicsItem* next)
{
    if (!mFirstControlPoint || !mSecondControlPoint)
        return;
    mFirstControlPoint->updatePosition(next);
    mSecondControlPoint->updatePosition(next);
}

void CurvePointGraphicsItem::deleteControlPoints()
{
    delete mFirstControlPoint;
    delete mSecondControlPoint;
    mFirstControlPoint = nullptr;
    mSecondControlPoint = nullptr;
}

void CurvePointGraphicsItem::drawCurveTo(QPainter* painter, const QGraphicsItem* next) const
{
    if (!next)
        return;
    const QPointF from = mapToParent(boundingRect().center());
    const QPointF to = next->mapToParent(next->boundingRect().center());
    QPainterPath path(from);
    effectiveCurveShape().appendToPath(path, from, to);
    painter->drawPath(path);
}

QRectF CurvePointGraphicsItem::boundingRect() const
{
    return QRectF(0, 0, ItemSize, ItemSize);
}

void CurvePointGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(mColor);
    painter->drawEllipse(boundingRect().adjusted(Inset, Inset, -Inset, -Inset));
}

ControlPoint::ControlPoint(CurvePointGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    setFlag(ItemIsMovable);
    setFlag(ItemIsSelectable);
    setFlag(ItemSendsGeometryChanges);
    setAcceptedMouseButtons(Qt::LeftButton);
}

CurvePointGraphicsItem* ControlPoint::curvePoint() const
{
    return static_cast<CurvePointGraphicsItem*>(parentItem());
}

QGraphicsItem* ControlPoint::nextPoint() const
{
    if (mNextPoint && mNextPoint->toGraphicsObject() == nullptr)
        return mNextPoint;
    return mNextObject.data();
}

QPointF ControlPoint::positionForShape(float s) const
{
    const CurveShape shape = curvePoint()->effectiveCurveShape();
    return QPointF(shape.isSCurve ? 0.25 : 0.5, shape.handleValueForShape(s));
}

float ControlPoint::shapeForPosition(const QPointF& f) const
{
    return curvePoint()->effectiveCurveShape().shapeForHandleValue(float(f.y()));
}

bool ControlPoint::isApplicable() const
{
    return true;
}

QPointF SCurveControlPoint::positionForShape(float s) const
{
    const CurveShape shape = curvePoint()->effectiveCurveShape();
    if (!shape.isSCurve)
        return QPointF(0.5, shape.handleValueForShape(s));
    return QPointF(0.75, 1.0 - shape.handleValueForShape(s));
}

float SCurveControlPoint::shapeForPosition(const QPointF& f) const
{
    const CurveShape shape = curvePoint()->effectiveCurveShape();
    return shape.shapeForHandleValue(float(shape.isSCurve ? 1.0 - f.y() : f.y()));
}

bool SCurveControlPoint::isApplicable() const
{
    return curvePoint()->isSCurve();
}

QPointF ControlPoint::toItemPosition(const QPointF& f) const
{
    QGraphicsItem* next = nextPoint();
    const QPointF span = next ? next->pos() - curvePoint()->pos() : QPointF();
    return QPointF(f.x() * span.x(), f.y() * span.y()) - boundingRect().center()
        + curvePoint()->boundingRect().center();
}

QPointF ControlPoint::toNormalizedPosition(const QPointF& position) const
{
    QGraphicsItem* next = nextPoint();
    const QPointF span = next ? next->pos() - curvePoint()->pos() : QPointF();
    const QPointF a = position + boundingRect().center() - curvePoint()->boundingRect().center();
    // A segment without width or height has no fraction along that side.
    return QPointF(span.x() != 0.0 ? a.x() / span.x() : 0.0, span.y() != 0.0 ? a.y() / span.y() : 0.0);
}

void ControlPoint::updatePosition(QGraphicsItem* next)
{
    if (mIsDragging)
        return;
    mNextPoint = next;
    mNextObject = next ? next->toGraphicsObject() : nullptr;
    if (!next) {
        hide();
        return;
    }
    if (std::abs(next->pos().y() - curvePoint()->pos().y()) < MinimumSegmentHeight) {
        hide();
        return;
    }
    const bool wasPositioning = mIsPositioning;
    mIsPositioning = true;
    setPos(toItemPosition(positionForShape(curvePoint()->curveShape())));
    mIsPositioning = wasPositioning;
    setVisible(isApplicable());
}

void ControlPoint::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QGraphicsObject::mousePressEvent(event);
    const double y1 = toItemPosition(positionForShape(-1.0f)).y();
    const double y2 = toItemPosition(positionForShape(1.0f)).y();
    mMinimumY = std::min(y1, y2);
    mMaximumY = std::max(y1, y2);
    mIsDragging = true;
}

void ControlPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mIsDragging = false;
    QGraphicsObject::mouseReleaseEvent(event);
}

void ControlPoint::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mIsDragging = false;
    CurvePointGraphicsItem* parent = curvePoint();
    parent->setSCurve(!parent->isSCurve());
    // The double click then counts as a press, so the remaining handle can be dragged at once.
    if (isApplicable())
        QGraphicsObject::mouseDoubleClickEvent(event);
}

QVariant ControlPoint::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && mIsDragging && !mIsPositioning) {
        double y = value.toPointF().y();
        if (mMinimumY <= mMaximumY)
            y = std::clamp(y, mMinimumY, mMaximumY);
        return QPointF(pos().x(), y);
    }
    if (change == ItemPositionHasChanged && mIsDragging && !mIsPositioning) {
        const float shape = shapeForPosition(toNormalizedPosition(value.toPointF()));
        // The clamp keeps the handle between the extreme shapes; rounding may step just past them.
        curvePoint()->setCurveShape(std::clamp(shape, -1.0f, 1.0f));
    }
    return QGraphicsObject::itemChange(change, value);
}

QRectF ControlPoint::boundingRect() const
{
    return QRectF(0, 0, ItemSize, ItemSize);
}

void ControlPoint::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    QPen pen(curvePoint()->color(), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = boundingRect().adjusted(Inset, Inset, -Inset, -Inset);
    const QPointF diamond[] = { QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
        QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y()),
        QPointF(r.center().x(), r.top()) };
    painter->drawPolyline(diamond, 5);
}
