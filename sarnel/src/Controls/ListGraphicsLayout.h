#pragma once

#include <QGraphicsLayout>
#include <QList>
#include <QMarginsF>

// The item list that the tool's own graphics layouts share: items in order with a spacing; a
// removed item no longer names the layout as its parent, and the layout deletes the items it
// owns when it goes.
class ListGraphicsLayout : public QGraphicsLayout
{
public:
    explicit ListGraphicsLayout(QGraphicsLayoutItem* parent = nullptr);
    ~ListGraphicsLayout() override;

    qreal spacing() const { return mSpacing; }
    void setSpacing(qreal spacing);

    int count() const override;
    QGraphicsLayoutItem* itemAt(int index) const override;
    void removeAt(int index) override;

protected:
    // Invalidates, becomes the item's parent layout item and puts it at the index.
    void insertListItem(int index, QGraphicsLayoutItem* item);
    QMarginsF contentsMargins() const;
    // The rectangle shrunk by the contents margins.
    QRectF contentsArea(const QRectF& rect) const { return rect.marginsRemoved(contentsMargins()); }
    // Removes every item from the last to the first and deletes those the layout owns; the
    // deriving layout calls it from its own destructor so that its removeAt still runs.
    void removeAll();

    QList<QGraphicsLayoutItem*> mItems;
    qreal mSpacing = 0.0;
};
