#pragma once

#include "Deck/DeckPanel.h"

class DropdownControl;

// The "Quantization" panel of a transition region: its quantization interval, centred.
class QuantizationDeckPanel : public DeckPanel
{
public:
    explicit QuantizationDeckPanel(QObject* object, QGraphicsItem* parent = nullptr);
};
