#pragma once

#include <QGraphicsView>
#include <QMap>

class Event;
class ListenerNode;

// The sandbox scene seen from above: a metre grid, the event nodes dropped from the browsers
// and one to eight listeners.
class SandboxGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr int MaximumListeners = 8;

    explicit SandboxGraphicsView(QWidget* parent = nullptr);

    // Creates, places, starts and selects a node of the event or snapshot.
    void addEvent(Event* event, const QPointF& scenePosition);
    QMap<int, ListenerNode*> listenerNodes() const;
    void zoom(double factor);

public slots:
    void addListener();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Takes a drag of this project's objects as a copy; false for other drags.
    bool acceptProjectDrag(QDragMoveEvent* event);

    QPointF mMenuPoint;
};
