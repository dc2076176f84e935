#pragma once

#include "Deck/DeckPanel.h"

#include <QList>

class DeckGridLayout;
class DialControl;

// A deck panel of a changing list of dials in two staggered rows; hidden while it has none.
// The dials handed to it become its child items, in the order they came.
class DialGridDeckPanel : public DeckPanel
{
public:
    explicit DialGridDeckPanel(const QString& title, QGraphicsItem* parent = nullptr);

    void addDial(DialControl* dial);
    void clearDials();
    QList<DialControl*> dials() const { return mDials; }
    DeckGridLayout* grid() const { return mGrid; }

protected:
    void relayout();

private:
    QList<DialControl*> mDials;
    DeckGridLayout* mGrid;
};

// Empties a deck grid, deleting the spacers it made, so that its items can be placed anew.
void takeAllGridItems(DeckGridLayout* grid);
