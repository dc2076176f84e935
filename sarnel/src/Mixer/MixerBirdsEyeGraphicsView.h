#pragma once

#include "Editor/BirdsEyeGraphicsView.h"

class QAbstractSlider;

// The overview of the mixing desk: each strip's value bar and meter in miniature, a narrow desk
// at its natural width against the right edge; a press or drag centres the desk on the point.
class MixerBirdsEyeGraphicsView : public BirdsEyeGraphicsView
{
    Q_OBJECT
public:
    explicit MixerBirdsEyeGraphicsView(QWidget* parent = nullptr);

    void setView(QGraphicsView* view);
    void setScrollBar(QAbstractSlider* scrollBar);
    QAbstractSlider* scrollBar() const { return mScrollBar; }

    bool acceptsItem(QGraphicsObject* object) const override;
    QRectF visibleArea() const override;

public slots:
    void updateViewportTransform() override;
    void clearScrollBar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QAbstractSlider> mScrollBar;
};
