#include "Deck/DeckUnitGraphicsWidget.h"

#include "Deck/DeckPanelsLayout.h"

DeckUnitGraphicsWidget::DeckUnitGraphicsWidget(int options, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mPanels(new DeckPanelsLayout((options & Vertical) ? Qt::Vertical : Qt::Horizontal))
{
    addChild(mPanels);
    setLayout(mPanels);
}
