#pragma once

#include <QGraphicsWidget>
#include <QPointer>

class QGraphicsLinearLayout;
class QGraphicsSceneDragDropEvent;
class QMimeData;
class QTimer;
class ScrollAreaLayout;
class ScrollBarGraphicsWidget;

// The marker between two items of a list view where a drop would land.
class ListViewDropMarker : public QGraphicsItem
{
public:
    explicit ListViewDropMarker(QGraphicsItem* parent = nullptr);
    void setRect(const QRectF& rect);
    QRectF boundingRect() const override { return mRect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF mRect;
};

// The triangle that owners put into a list view's footer.
class ListViewFooterArrow : public QGraphicsWidget
{
public:
    explicit ListViewFooterArrow(QGraphicsItem* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A scrolling vertical list of graphics widgets with a footer bar, inside deck panels. The
// owner inserts and removes the items, answers double clicks, menus and drops, and offers
// drags of its items through `mimeDataForItem`; the view knows nothing of their meaning.
class ListViewGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    // Pixels per tick while a drag is held near the top or bottom edge.
    static constexpr int kSlowScroll = 3;
    static constexpr int kFastScroll = 9;
    static constexpr int kAutoScrollInterval = 25;
    // A footer item with this flag goes to the footer's end.
    static constexpr int kFooterAtEnd = 2;

    explicit ListViewGraphicsWidget(QGraphicsItem* parent = nullptr);
    ~ListViewGraphicsWidget() override;

    void insertItem(int index, QGraphicsWidget* item);
    // Takes the item out and deletes it later.
    void removeItem(QGraphicsWidget* item);
    void addFooterItem(QGraphicsLayoutItem* item, int flags);
    QList<QGraphicsWidget*> items() const;
    QGraphicsWidget* itemAt(const QPointF& point) const;
    int dropIndexAt(const QPointF& point) const;
    // The data for dragging the item; none (no drag) here.
    virtual QMimeData* mimeDataForItem(QGraphicsWidget* item);

    QString emptyText() const { return mEmptyText; }
    void setEmptyText(const QString& text);
    ScrollBarGraphicsWidget* scrollBar() const;
    QGraphicsWidget* viewport() const { return mViewport; }
    QGraphicsWidget* contentWidget() const { return mContent; }
    QGraphicsWidget* footer() const { return mFooter; }
    ListViewDropMarker* dropMarker() const { return mDropMarker; }
    int autoScrollStep() const { return mAutoScrollStep; }
    bool isAutoScrolling() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void applyAutoScroll();

signals:
    void doubleClicked(QGraphicsWidget* item);
    void contextMenuRequestedForItem(QGraphicsWidget* item, const QPoint& screenPos);
    void contextMenuRequested(const QPoint& screenPos);
    void dropped(QGraphicsSceneDragDropEvent* event);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    void stopAutoScroll();
    void startAutoScroll(int step);

    QGraphicsWidget* mViewport;
    ScrollAreaLayout* mScrollLayout;
    QGraphicsWidget* mContent;
    QGraphicsLinearLayout* mItemLayout;
    QGraphicsWidget* mFooter;
    QGraphicsLinearLayout* mFooterLayout;
    ListViewDropMarker* mDropMarker;
    QTimer* mAutoScrollTimer;
    int mAutoScrollStep = 0;
    QPointF mPressPosition;
    bool mHasPressPosition = false;
    QString mEmptyText;
};
