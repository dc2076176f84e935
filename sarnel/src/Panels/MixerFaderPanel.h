#pragma once

#include "Deck/EffectsUnitPanel.h"

class DeckDialControl;
class MixerBusFader;

// The bus fader's place in its chain: the bus's volume dial in the colour of the bus's kind,
// between the divider images that mark the pre-fader and post-fader sides.
class MixerFaderPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit MixerFaderPanel(MixerBusFader* fader, QGraphicsItem* parent = nullptr);

    // "MixerInputColor", "MixerMasterColor", "MixerGroupColor" or "MixerReturnColor" by the kind
    // of the bus that owns the fader; invalid for anything else.
    QColor kindColor() const;
    DeckDialControl* volumeDial() const { return mVolume; }
    // A fader stands for its bus's level: it is never counted as an effect that can run alone.
    bool isEffectUsable() const override { return false; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    DeckDialControl* mVolume = nullptr;
};
