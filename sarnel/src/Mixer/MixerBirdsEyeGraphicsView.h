#pragma once

#include "Editor/BirdsEyeGraphicsView.h"

class QAbstractSlider;

// The overview of the mixing desk: each strip's value bar and meter in miniature, a narrow desk
// at its natural width against the right edge. A press outside the marked part centres the desk
// on the point; a press inside it drags the desk by exactly the drag.
class MixerBirdsEyeGraphicsView : public BirdsEyeGraphicsView
{
    Q_OBJECT
public:
    explicit MixerBirdsEyeGraphicsView(QWidget* parent = nullptr);

    void setView(QGraphicsView* view);
    void setScrollBar(QAbstractSlider* scrollBar);
    QAbstractSlider* scrollBar() const { return mScrollBar; }

    bool acceptsItem(QGraphicsObject* object) const override;
    void paintItem(QGraphicsObject* object, QPainter* painter) override;
    QRectF visibleArea() const override;
    // Centres the desk's visible part on the fraction of its width.
    void scrollTo(double fraction);

public slots:
    void updateViewportTransform() override;
    void clearScrollBar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QAbstractSlider> mScrollBar;
    bool mDragging = false;
    QPoint mDragOffset;
};
