#pragma once

class DeckPanel;
class PluginEffect;
class PluginSound;

// The deck panel of a plug-in effect: the panel drawn for its plug-in when the plug-in is one
// the tool knows and has every parameter that panel places, else the generic panel of all its
// parameters. A new item without parent; the caller owns it.
DeckPanel* createPanelForPluginEffect(PluginEffect* effect);
// The same choice for a plug-in sound module.
DeckPanel* createPanelForPluginSound(PluginSound* sound);
