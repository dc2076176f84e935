/*
 * Arranges control groups in a two-row grid by emptying it and filling it again on each insertion.
 * The number of items and the pair flag decide the cells, and the same two facts decide how much
 * of the requested horizontal spacing is applied. mSpacing holds the requested value, so the
 * spacing can be worked out afresh whenever the count changes.
 */
#include "Deck/DeckGridLayout.h"

SpacerGraphicsWidget::SpacerGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setPreferredWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

DeckGridLayout::DeckGridLayout(bool pair, QGraphicsLayoutItem* parent)
    : QGraphicsGridLayout(parent)
    , mPair(pair ? 1 : 0)
    , mSpacing(horizontalSpacing())
{
}

namespace {

bool isSpacer(QGraphicsLayoutItem* item)
{
    return item->graphicsItem() && dynamic_cast<SpacerGraphicsWidget*>(item->graphicsItem());
}

} // namespace

QList<QGraphicsLayoutItem*> DeckGridLayout::arrangedItems() const
{
    // The grid's own order is by insertion; rebuild it by row and column.
    QList<QGraphicsLayoutItem*> items;
    // An item spanning two columns is found in both, hence the check for duplicates. Four
    // staggered items fill columns 0-1, 1-2, 2-3 and 3-4, and the scan yields them in their
    // inserted order.
    for (int column = 0; column < columnCount(); ++column) {
        for (int row = 0; row < rowCount(); ++row) {
            QGraphicsLayoutItem* item = itemAt(row, column);
            if (item && !isSpacer(item) && !items.contains(item))
                items.append(item);
        }
    }
    return items;
}

QGraphicsLayoutItem* DeckGridLayout::newSpacer()
{
    // Taken out of the grid later, a spacer stays a child item of the widget owning the layout.
    return new SpacerGraphicsWidget;
}

void DeckGridLayout::insertItem(int index, QGraphicsLayoutItem* item)
{
    // Items are collected in the order they were added, which is the display order because each
    // refill adds them in that order. The index is clamped, so -1 puts the item first and a too
    // large index puts it last.
    QList<QGraphicsLayoutItem*> kept;
    while (count() > 0) {
        QGraphicsLayoutItem* taken = QGraphicsGridLayout::itemAt(0);
        removeAt(0);
        if (!isSpacer(taken))
            kept.append(taken);
        else if (!taken->graphicsItem()->parentItem())
            // A grid filled before it joins a widget's layout: nothing else holds the spacer.
            delete taken->graphicsItem();
    }
    kept.insert(qBound(0, index, kept.size()), item);
    const int n = kept.size();
    if (n == 1) {
        addItem(newSpacer(), 0, 0);
        addItem(kept.at(0), 1, 0, Qt::AlignCenter);
        addItem(newSpacer(), 2, 0);
    } else if (n == 2) {
        addItem(kept.at(0), 0, 0, Qt::AlignCenter);
        addItem(kept.at(1), 1, 0, Qt::AlignCenter);
    } else {
        const bool paired = mPair && n % 2 == 0;
        for (int i = 0; i < n; ++i) {
            const int row = i % 2;
            // With four items the start columns are 0, 0, 2, 2 when paired and 0, 1, 2, 3 when
            // staggered.
            const int column = paired && row == 1 ? i - 1 : i;
            addItem(kept.at(i), row, column, 1, 2, Qt::AlignCenter);
        }
    }
    // Staggered items span two columns each, so n items reach column n; equal stretch keeps the
    // half-step offset even.
    for (int column = 0; column <= n; ++column)
        setColumnStretchFactor(column, 1);
    setRowStretchFactor(0, 1);
    setRowStretchFactor(1, 1);
    applyHorizontalSpacing();
}

// For a requested spacing of 10, four items with the pair flag get 10, while three items, or any
// count without the flag, get 5.
void DeckGridLayout::applyHorizontalSpacing()
{
    const bool paired = mPair && arrangedItems().size() % 2 == 0;
    QGraphicsGridLayout::setHorizontalSpacing(paired ? mSpacing : mSpacing / 2);
}

// Hides the base class's non-virtual setter; a call through a base pointer would bypass mSpacing
// and be undone by the next insertion.
void DeckGridLayout::setHorizontalSpacing(qreal spacing)
{
    mSpacing = spacing;
    applyHorizontalSpacing();
}

void DeckGridLayout::setSpacing(qreal spacing)
{
    // Sets the vertical spacing too; the horizontal part is then replaced by the adjusted value.
    QGraphicsGridLayout::setSpacing(spacing);
    mSpacing = spacing;
    applyHorizontalSpacing();
}
