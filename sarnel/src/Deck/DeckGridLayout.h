#pragma once

#include <QGraphicsGridLayout>
#include <QGraphicsWidget>

// An empty item that takes the free height of a grid row.
class SpacerGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit SpacerGraphicsWidget(QGraphicsItem* parent = nullptr);
};

// Control groups in two staggered rows: one item is centred between two spacers, two stand in
// one column, more zig-zag over overlapping columns, or, with the pair flag and an even count,
// stand in pairs, each second-row item under the first-row item before it.
class DeckGridLayout : public QGraphicsGridLayout
{
public:
    explicit DeckGridLayout(bool pair, QGraphicsLayoutItem* parent = nullptr);

    // Re-arranges all items with the new one at the index.
    void insertItem(int index, QGraphicsLayoutItem* item);
    void setHorizontalSpacing(qreal spacing);
    void setSpacing(qreal spacing);

    bool isPaired() const { return mPair != 0; }
    // The items in order, spacers left out.
    QList<QGraphicsLayoutItem*> arrangedItems() const;

private:
    void applyHorizontalSpacing();
    QGraphicsLayoutItem* newSpacer();

    int mPair;
    qreal mSpacing;
};
