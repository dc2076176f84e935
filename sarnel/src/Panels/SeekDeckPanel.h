#pragma once

#include "Deck/DeckPanel.h"

class DeckDialControl;
class Module;

// The "Seek" panel of an instrument: its start offset on one dial. The instrument's deck unit
// shows it for every instrument but plug-in and scatterer instruments.
class SeekDeckPanel : public DeckPanel
{
public:
    explicit SeekDeckPanel(Module* instrument, QGraphicsItem* parent = nullptr);

    DeckDialControl* startOffsetDial() const { return mDial; }
    // Whether an instrument's deck unit shows the panel.
    static bool showsFor(const QObject* instrument);

private:
    DeckDialControl* mDial = nullptr;
};
