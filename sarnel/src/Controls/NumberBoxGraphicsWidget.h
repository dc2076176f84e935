#pragma once

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/MouseDragTracker.h"
#include "CurveStrategy.h"

// The small value box of the decks: a numeric property's text over a bar that fills from the
// property's origin to its value, dragged vertically (200 pixels the whole scale, 1000 with
// Ctrl, one undo step per drag) or typed into on a double click.
class NumberBoxGraphicsWidget : public EditableSimpleLabelGraphicsItem
{
    Q_OBJECT
public:
    explicit NumberBoxGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setPropertyAccessor(PropertyAccessor* accessor) override;

    QColor barColor() const { return mColor; }
    void setBarColor(const QColor& color);
    bool isInScope() const { return mInScope; }
    void setInScope(bool inScope);
    void setAutomated(bool automated);
    const CurveStrategyPointer& scale() const { return mScale; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void mousePressed();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private:
    double xOfValue(float value) const;

    CurveStrategyPointer mScale;
    float mOriginValue = 0.0f;
    int mCoarseStep = 0;
    int mFineStep = 0;
    QColor mColor;
    bool mInScope = true;
    bool mAutomated = false;
    MouseDragTracker mDragTracker;
};
