#pragma once

#include <QGraphicsLayout>
#include <QGraphicsWidget>
#include <QObject>

// The thin vertical scroll bar of scrolling graphics areas; its value is the offset in scene
// units, 0 ... range - height.
class ScrollBarGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit ScrollBarGraphicsWidget(QGraphicsItem* parent = nullptr);

    float value() const { return mValue; }
    float range() const { return mRange; }
    float maximum() const;
    // Empty while everything fits.
    QRectF handleRect() const;

    void setValue(float value);
    void setRange(float range);

signals:
    void valueChanged(float value);
    void rangeChanged(float range);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    float mValue = 0.0f;
    float mDragStartValue = 0.0f;
    QPointF mDragStartPosition;
    float mRange = 0.0f;
};

// Turns a graphics widget into a vertically scrolling area: the contents widget takes its
// preferred height and moves up and down under the scroll bar at the right edge.
class ScrollAreaLayout : public QObject, public QGraphicsLayout
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsLayout)
public:
    explicit ScrollAreaLayout(QGraphicsWidget* contents);
    ~ScrollAreaLayout() override;

    QGraphicsWidget* contents() const { return mContents; }
    ScrollBarGraphicsWidget* scrollBar() const { return mScrollBar; }

    int count() const override { return int(mItems.size()); }
    QGraphicsLayoutItem* itemAt(int index) const override;
    void removeAt(int index) override;
    void setGeometry(const QRectF& rect) override;

public slots:
    void moveContentsTo(float y);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    QGraphicsWidget* mContents;
    ScrollBarGraphicsWidget* mScrollBar;
    QList<QGraphicsLayoutItem*> mItems;
};
