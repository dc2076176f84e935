#pragma once

#include "Deck/DeckPanel.h"

// Where an instrument starts playing its sound: the start-offset dial.
class SeekDeckPanel : public DeckPanel
{
public:
    explicit SeekDeckPanel(QObject* instrument, QGraphicsItem* parent = nullptr);
};
