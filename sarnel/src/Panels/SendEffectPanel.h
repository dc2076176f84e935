#pragma once

#include "Deck/EffectsUnitPanel.h"

class DeckDialControl;
class MixerSend;

// The panel of a send in an effect chain: the send level on one large dial in the return
// colour, titled with the send's name.
class SendEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit SendEffectPanel(MixerSend* send, QGraphicsItem* parent = nullptr);

    DeckDialControl* levelDial() const { return mDial; }

private:
    DeckDialControl* mDial = nullptr;
};
