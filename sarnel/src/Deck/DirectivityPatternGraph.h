#pragma once

#include <QGraphicsWidget>
#include <QPainterPath>

class PropertyAccessor;

// A polar plot of a source's directivity: radius |a cos t + (1 - a)| to the power of the
// sharpness over the angle t, front pointing up. It follows both accessors.
class DirectivityPatternGraph : public QGraphicsWidget
{
public:
    DirectivityPatternGraph(PropertyAccessor* alpha, PropertyAccessor* sharpness, QGraphicsItem* parent = nullptr);

    const QPainterPath& curve() const { return mCurve; }
    // The largest centred square, inset by 3 pixels: the plot's frame.
    QRectF plotSquare() const;
    void rebuildCurve();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    PropertyAccessor* mAlpha;
    PropertyAccessor* mSharpness;
    QPainterPath mCurve;
};
