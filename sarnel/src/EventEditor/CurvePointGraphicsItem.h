#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QPointer>

class ControlPoint;
class CurveShape;
class SCurveControlPoint;

// The dot of one point of a curve built from separate items. It owns the shape of the segment
// that leads to the next point and the handles that bend it: one on the segment, and a second,
// mirrored one for an S-curve. What a shape change does to the model is up to the subclass.
class CurvePointGraphicsItem : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit CurvePointGraphicsItem(QGraphicsItem* parent = nullptr);
    CurvePointGraphicsItem(const QColor& color, QGraphicsItem* parent = nullptr);
    ~CurvePointGraphicsItem() override;

    virtual bool isSCurve() const = 0;
    // Also resets the shape value.
    virtual void setSCurve(bool sCurve) = 0;
    virtual float curveShape() const = 0;
    virtual void setCurveShape(float shape) = 0;
    virtual CurveShape effectiveCurveShape() const = 0;

    QColor color() const { return mColor; }
    ControlPoint* firstControlPoint() const { return mFirstControlPoint; }
    SCurveControlPoint* secondControlPoint() const { return mSecondControlPoint; }

    // Places the item so that the centre of its 12 x 12 square lies at p.
    void setCenterPos(const QPointF& p);
    // Places the handles on the segment towards next (null: no segment).
    void setNextPoint(QGraphicsItem* next);
    void deleteControlPoints();
    // Strokes the shaped segment from this item's centre to next's, in the parent's coordinates.
    void drawCurveTo(QPainter* painter, const QGraphicsItem* next) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void curveShapeChanged();

private:
    void createControlPoints();

    QColor mColor;
    ControlPoint* mFirstControlPoint = nullptr;
    SCurveControlPoint* mSecondControlPoint = nullptr;
};

// The diamond handle that bends the segment starting at its parent curve point: dragged only
// vertically between the heights of the most extreme shapes; a double click toggles the S-curve.
class ControlPoint : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit ControlPoint(CurvePointGraphicsItem* parent);

    // Where the handle sits in the segment's unit square for shape s (0 at this point, 1 at next).
    virtual QPointF positionForShape(float s) const;
    // The shape a handle at the unit-square point f stands for.
    virtual float shapeForPosition(const QPointF& f) const;
    // The handle is shown for the parent's kind of curve.
    virtual bool isApplicable() const;

    void updatePosition(QGraphicsItem* next);
    QPointF toItemPosition(const QPointF& f) const;
    QPointF toNormalizedPosition(const QPointF& position) const;

    // Null once a next point that is a graphics object has been destroyed.
    QGraphicsItem* nextPoint() const;
    bool isDragging() const { return mIsDragging; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

    CurvePointGraphicsItem* curvePoint() const;

private:
    QGraphicsItem* mNextPoint = nullptr;
    QPointer<QGraphicsObject> mNextObject;
    bool mIsDragging = false;
    bool mIsPositioning = false;
    double mMinimumY = 0.0;
    double mMaximumY = -1.0;
};

// The second handle of an S-curve, at three quarters of the segment and mirrored vertically.
class SCurveControlPoint : public ControlPoint
{
public:
    using ControlPoint::ControlPoint;

    QPointF positionForShape(float s) const override;
    float shapeForPosition(const QPointF& f) const override;
    bool isApplicable() const override;
};
