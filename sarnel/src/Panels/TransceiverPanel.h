#pragma once

#include "Deck/EffectsUnitPanel.h"

class ButtonGroupControl;
class DeckDialControl;
class DropdownControl;
class TransceiverEffect;

// The deck panel of the transceiver: receive or transmit, the channel, the level, and while
// transmitting the speaker mode it sends in.
class TransceiverPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit TransceiverPanel(TransceiverEffect* effect, QGraphicsItem* parent = nullptr);

    ButtonGroupControl* modeButtons() const { return mMode; }
    DropdownControl* speakerModeDropdown() const { return mSpeakerMode; }
    DeckDialControl* channelDial() const { return mChannel; }
    DeckDialControl* levelDial() const { return mLevel; }

public slots:
    void showSpeakerMode();

private:
    ButtonGroupControl* mMode = nullptr;
    DeckDialControl* mChannel = nullptr;
    DeckDialControl* mLevel = nullptr;
    DropdownControl* mSpeakerMode = nullptr;
};
