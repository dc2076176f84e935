#pragma once

#include "Deck/EffectsUnitPanel.h"

class ButtonGroupControl;
class DeckDialControl;
class ThreeEQEffect;

// The deck panel of the three-band equaliser: three gain dials above the two crossover dials,
// and the crossover slope as a column of three image buttons.
class ThreeEQEffectPanel : public EffectsUnitPanel
{
public:
    explicit ThreeEQEffectPanel(ThreeEQEffect* effect, QGraphicsItem* parent = nullptr);

    ButtonGroupControl* slopeButtons() const { return mSlope; }
    DeckDialControl* dial(const QByteArray& property) const;

private:
    QList<DeckDialControl*> mDials;
    ButtonGroupControl* mSlope = nullptr;
};
