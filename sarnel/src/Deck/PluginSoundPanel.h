#pragma once

#include "Deck/DeckPanel.h"

class PluginSound;

// The panel of a plug-in sound module without a panel of its own: one control per parameter of
// its plug-in. It keeps the sound alive while it exists.
class PluginSoundPanel : public DeckPanel
{
public:
    explicit PluginSoundPanel(PluginSound* sound, QGraphicsItem* parent = nullptr);
    ~PluginSoundPanel() override;

    QObject* targetObject() const override;

private:
    PluginSound* mSound;
};
