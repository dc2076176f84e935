#pragma once

#include "Editor/BirdsEyeGraphicsView.h"

class QScrollBar;

// The overview of the tracks page: the track view's scene in miniature, its visible part marked;
// a press or drag centres the track view on the point under the mouse.
//
// Stand-in until the multitrack editor exists: no zooming from the overview.
class MultiTrackBirdsEyeGraphicsView : public BirdsEyeGraphicsView
{
    Q_OBJECT
public:
    explicit MultiTrackBirdsEyeGraphicsView(QWidget* parent = nullptr);

    QGraphicsView* sourceView() const { return mView; }
    void setView(QGraphicsView* view);
    QRectF visibleArea() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void centreOn(const QPoint& position);

    QPointer<QGraphicsView> mView;
};
