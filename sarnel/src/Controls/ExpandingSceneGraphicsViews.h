#pragma once

#include <QGraphicsView>
#include <QPointer>

class QGraphicsWidget;

// A view whose scene fills the viewport in one dimension and keeps the content's size in the
// other: with orientation 2 the scene is as tall as the viewport and scrolls sideways, with 1 it
// is as wide as the viewport and scrolls up and down. The wheel scrolls the free direction.
class GraphicsViewWithExpandingScene : public QGraphicsView
{
    Q_OBJECT
public:
    GraphicsViewWithExpandingScene(int orientation, QWidget* parent = nullptr);

    int orientation() const { return mOrientation; }
    void setScene(QGraphicsScene* scene);
    // Fits the scene rectangle to the size in the fitted dimension.
    void fitSceneRect(const QSize& size);

    // Fit to the viewport plus the visible scroll bars.
    bool includeScrollBars = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int mOrientation;
};

// A view that shows exactly one graphics widget in a scene of its own, keeping the widget and the
// scene rectangle at least as large as the viewport in the fitted dimension (orientation as
// above) and at the widget's preferred size in the other.
class GraphicsViewWithExpandingSceneWidget : public QGraphicsView
{
    Q_OBJECT
public:
    GraphicsViewWithExpandingSceneWidget(int orientation, QWidget* parent = nullptr);

    int orientation() const { return mOrientation; }
    QGraphicsWidget* widget() const { return mWidget; }
    // Shows the widget in a new scene; the previous scene, with anything left in it, is deleted
    // at the next turn of the event loop.
    void setWidget(QGraphicsWidget* widget);

    // Only the right and bottom bits are read: the widget sits against that edge of a larger viewport.
    Qt::Alignment alignment;

public slots:
    void adjustSceneRect();
    void adjustWidgetSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int mOrientation;
    QPointer<QGraphicsWidget> mWidget;
};
