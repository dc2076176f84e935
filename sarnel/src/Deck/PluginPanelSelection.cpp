/*
 * Chooses the panel class for a plug-in effect or sound. Each specialised class is asked, through
 * a binding made from the plug-in record, whether it can display that plug-in; the first to agree
 * is constructed. If none does, the generic panel is used, so callers get a panel in every case.
 */
#include "Deck/PluginPanelSelection.h"

#include "Deck/AudioGamingPanels.h"
#include "Deck/DearVRPanels.h"
#include "Deck/DehumaniserPanels.h"
#include "Deck/GoogleVRPanels.h"
#include "Deck/McDSPLimiterEffectPanel.h"
#include "Deck/PluginEffectPanel.h"
#include "Deck/PluginSoundPanel.h"
#include "Deck/SpatialiserPluginPanels.h"
#include "Model/PluginEffect.h"
#include "Model/PluginSound.h"

namespace {

// Panel must offer a static createBinding() and a constructor taking the owner. The binding is a
// temporary used for the question alone, so no panel is built for a class that declines.
template <typename Panel, typename Owner>
DeckPanel* panelIfDisplayable(Owner* owner, Plugin* plugin)
{
    return Panel::createBinding(plugin).canDisplay() ? new Panel(owner) : nullptr;
}

} // namespace

DeckPanel* createPanelForPluginEffect(PluginEffect* effect)
{
    Plugin* plugin = effect ? effect->plugin() : nullptr;
    using Candidate = DeckPanel* (*)(PluginEffect*, Plugin*);
    // At most one identifier matches, so the order only decides which class is asked first.
    static const Candidate candidates[] = {
        &panelIfDisplayable<McDSPLimiterEffectPanel, PluginEffect>,
        &panelIfDisplayable<TwoBigEars3DceptionPanel, PluginEffect>,
        &panelIfDisplayable<GoogleVRSourcePanel, PluginEffect>,
        &panelIfDisplayable<GoogleVRListenerPanel, PluginEffect>,
        &panelIfDisplayable<GoogleVRSoundfieldPanel, PluginEffect>,
        &panelIfDisplayable<VisiSonicsSpatialiserPanel, PluginEffect>,
        &panelIfDisplayable<DehumaniserPanel, PluginEffect>,
        &panelIfDisplayable<DehumaniserAdvancedPanel, PluginEffect>,
        &panelIfDisplayable<DearVRReverbPanel, PluginEffect>,
        &panelIfDisplayable<DearVRSpatializerPanel, PluginEffect>,
    };
    // Null means "not mine", so the search goes on. A new effect panel class needs only an entry
    // in the table.
    for (Candidate candidate : candidates) {
        if (DeckPanel* panel = candidate(effect, plugin))
            return panel;
    }
    return new PluginEffectPanel(effect);
}

DeckPanel* createPanelForPluginSound(PluginSound* sound)
{
    // A null sound asks the candidates with a null plug-in.
    Plugin* plugin = sound ? sound->plugin() : nullptr;
    if (DeckPanel* panel = panelIfDisplayable<AudioGamingAudioWeatherPanel>(sound, plugin))
        return panel;
    if (DeckPanel* panel = panelIfDisplayable<AudioGamingAudioMotorsPanel>(sound, plugin))
        return panel;
    return new PluginSoundPanel(sound);
}
