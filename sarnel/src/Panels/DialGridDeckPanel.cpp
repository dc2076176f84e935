/*
 * Keeps a list of dials and rebuilds the grid from it. Adding or clearing dials changes the list,
 * and relayout() then empties the grid and inserts the dials again in list order. The list alone
 * decides whether the panel shows.
 */
#include "Panels/DialGridDeckPanel.h"

#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"

#include <QGraphicsLinearLayout>

void takeAllGridItems(DeckGridLayout* grid)
{
    while (grid->count() > 0) {
        QGraphicsLayoutItem* item = grid->itemAt(0);
        grid->removeAt(0);
        // Only spacers are deleted; a dial taken out here lives on, which lets relayout() insert
        // it again.
        if (auto* spacer = dynamic_cast<SpacerGraphicsWidget*>(item->graphicsItem()))
            delete spacer;
    }
}

DialGridDeckPanel::DialGridDeckPanel(const QString& title, QGraphicsItem* parent)
    : DeckPanel(title, parent)
    , mGrid(new DeckGridLayout(false))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    mGrid->setSpacing(0);
    mGrid->setContentsMargins(0, 0, 0, 0);
    mGrid->setVerticalSpacing(12);
    layout->addStretch();
    layout->addItem(mGrid);
    layout->addStretch();
    setLayout(layout);
    relayout();
}

void DialGridDeckPanel::addDial(DialControl* dial)
{
    if (!dial || mDials.contains(dial))
        return;
    dial->setParentItem(this);
    mDials.append(dial);
    relayout();
}

void DialGridDeckPanel::clearDials()
{
    // The grid lets go of the dials before they are deleted, so it is not left with pointers to
    // dead items.
    takeAllGridItems(mGrid);
    while (!mDials.isEmpty())
        delete mDials.takeFirst();
    relayout();
}

void DialGridDeckPanel::relayout()
{
    setVisible(!mDials.isEmpty());
    takeAllGridItems(mGrid);
    for (DialControl* dial : std::as_const(mDials))
        mGrid->insertItem(mGrid->arrangedItems().size(), dial);
}
