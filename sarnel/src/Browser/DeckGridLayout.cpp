/*
 * Lays panels out in a two-row graphics grid and rebuilds that grid at each insertion. insertItem
 * empties the grid, puts the new item into the list of panels and hands the list to arrange, which
 * picks cells from the number of panels. Spacing is applied last, since it depends on how many
 * items the grid then holds. Calls to the base addItem are qualified because this class's own
 * addItem leads back to insertItem.
 */
#include "DeckGridLayout.h"

SpacerGraphicsWidget::SpacerGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
    setPreferredWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

namespace {

bool isPanel(QGraphicsLayoutItem* item)
{
    auto* widget = item && item->isLayout() ? nullptr : dynamic_cast<QGraphicsWidget*>(item);
    return widget && !qobject_cast<SpacerGraphicsWidget*>(widget);
}

} // namespace

DeckGridLayout::DeckGridLayout(int pairingOption, QGraphicsLayoutItem* parent)
    : QGraphicsGridLayout(parent)
    , mPairing(pairingOption)
    , mSpacing(QGraphicsGridLayout::horizontalSpacing())
{
}

int DeckGridLayout::panelCount() const
{
    int count = 0;
    for (int i = 0; i < QGraphicsGridLayout::count(); ++i)
        count += isPanel(itemAt(i)) ? 1 : 0;
    return count;
}

// Removes the first item until the grid is empty. Panels keep their order and stay alive; spacers
// are discarded because arrange makes new ones.
QList<QGraphicsLayoutItem*> DeckGridLayout::takePanels()
{
    QList<QGraphicsLayoutItem*> panels;
    while (QGraphicsGridLayout::count() > 0) {
        QGraphicsLayoutItem* item = itemAt(0);
        removeAt(0);
        if (isPanel(item))
            panels.append(item);
        else if (auto* spacer = dynamic_cast<SpacerGraphicsWidget*>(item))
            spacer->deleteLater();
    }
    return panels;
}

void DeckGridLayout::insertItem(int position, QGraphicsLayoutItem* item)
{
    QList<QGraphicsLayoutItem*> panels = takePanels();
    panels.insert(qBound(0, position, int(panels.size())), item);
    arrange(panels);
    applySpacing();
}

void DeckGridLayout::arrange(const QList<QGraphicsLayoutItem*>& panels)
{
    const int n = panels.size();
    if (n == 0)
        return;
    if (n == 1) {
        QGraphicsGridLayout::addItem(new SpacerGraphicsWidget, 0, 0);
        QGraphicsGridLayout::addItem(panels.first(), 1, 0, Qt::AlignCenter);
        QGraphicsGridLayout::addItem(new SpacerGraphicsWidget, 2, 0);
        return;
    }
    if (n == 2) {
        QGraphicsGridLayout::addItem(panels.at(0), 0, 0, Qt::AlignCenter);
        QGraphicsGridLayout::addItem(panels.at(1), 1, 0, Qt::AlignCenter);
    } else {
        const bool paired = mPairing != 0 && n % 2 == 0;
        for (int i = 0; i < n; ++i) {
            const bool bottom = i % 2 == 1;
            const int column = bottom && paired ? i - 1 : i;
            // A panel spans two columns, so a step of one column shifts it by half its width.
            // Three panels start at columns 0, 1 and 2; four paired ones at 0, 0, 2 and 2.
            QGraphicsGridLayout::addItem(panels.at(i), bottom ? 1 : 0, column, 1, 2, Qt::AlignCenter);
        }
        for (int column = 0; column <= n; ++column)
            setColumnStretchFactor(column, 1);
    }
    setRowStretchFactor(0, 1);
    setRowStretchFactor(1, 1);
}

void DeckGridLayout::setHorizontalSpacing(qreal spacing)
{
    mSpacing = spacing;
    applySpacing();
}

void DeckGridLayout::setSpacing(qreal spacing)
{
    QGraphicsGridLayout::setSpacing(spacing);
    mSpacing = spacing;
    applySpacing();
}

void DeckGridLayout::applySpacing()
{
    // Starts from the stored mSpacing, so repeated calls do not halve it again. With a spacing of
    // 10, three panels get 5; four get 10 with pairing on, 5 with it off.
    const bool full = mPairing != 0 && QGraphicsGridLayout::count() % 2 == 0;
    QGraphicsGridLayout::setHorizontalSpacing(full ? mSpacing : mSpacing / 2);
}
