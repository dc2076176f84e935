/*
 * Makes the deck panel that suits an effect's class. A table of small functions is tried in order;
 * each makes its panel if the effect is of its class and otherwise gives null. An effect that
 * matches none of them goes to the plug-in path, and failing that to a general panel.
 */
#include "Deck/EffectsDeckWidget.h"

#include "Deck/BuiltInEffectPanels.h"
#include "Deck/ConvolutionReverbEffectPanel.h"
#include "Deck/LoudnessMeterPanel.h"
#include "Deck/MultibandEqEffectPanel.h"
#include "Deck/PluginEffectPanel.h"
#include "Deck/PluginPanelSelection.h"
#include "Model/ChannelMixEffect.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/DelayEffects.h"
#include "Model/FilterEffects.h"
#include "Model/LevelEffects.h"
#include "Model/LoudnessMeter.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerSend.h"
#include "Model/ModulationEffects.h"
#include "Model/MultibandEqEffect.h"
#include "Model/PluginEffect.h"
#include "Model/SFXReverbEffect.h"
#include "Model/Sidechain.h"
#include "Model/SpatialEffects.h"
#include "Model/ThreeEQEffect.h"
#include "Panels/MixerFaderPanel.h"
#include "Panels/SFXReverbEffectPanel.h"
#include "Panels/SendEffectPanel.h"
#include "Panels/SidechainModulationDeckWidget.h"
#include "Panels/SpatialiserEffectControlsWidget.h"
#include "Panels/ThreeEQEffectPanel.h"
#include "Panels/TransceiverPanel.h"

namespace {

// Null means "not this class" and lets the search go on. Panel needs a constructor taking an
// Effect pointer and must derive from DeckPanel.
template <typename Effect, typename Panel>
DeckPanel* panelOf(MixerEffect* effect)
{
    auto* typed = qobject_cast<Effect*>(effect);
    return typed ? new Panel(typed) : nullptr;
}

} // namespace

DeckPanel* EffectsDeckWidget::createPanelForEffect(MixerEffect* effect)
{
    using Maker = DeckPanel* (*)(MixerEffect*);
    // The first class the effect is of decides; the order matters where classes derive.
    static const Maker makers[] = {
        &panelOf<MixerSend, SendEffectPanel>,
        &panelOf<MixerBusFader, MixerFaderPanel>,
        &panelOf<ThreeEQEffect, ThreeEQEffectPanel>,
        &panelOf<ChannelMixEffect, ChannelMixEffectPanel>,
        &panelOf<ChorusEffect, ChorusEffectPanel>,
        &panelOf<CompressorEffect, CompressorEffectPanel>,
        &panelOf<DelayEffect, DelayEffectPanel>,
        &panelOf<FlangerEffect, FlangerEffectPanel>,
        &panelOf<HighpassEffect, HighpassEffectPanel>,
        &panelOf<LimiterEffect, LimiterEffectPanel>,
        &panelOf<LowpassEffect, LowpassEffectPanel>,
        &panelOf<ParamEqEffect, ParamEqEffectPanel>,
        &panelOf<MultibandEqEffect, MultibandEqEffectPanel>,
        &panelOf<SFXReverbEffect, SFXReverbEffectPanel>,
        &panelOf<SpatialiserEffect, SpatialiserEffectPanel>,
        &panelOf<ObjectSpatialiserEffect, ObjectSpatialiserEffectPanel>,
        &panelOf<Sidechain, SidechainPanel>,
        &panelOf<LoudnessMeter, LoudnessMeterPanel>,
        &panelOf<ConvolutionReverbEffect, ConvolutionReverbEffectPanel>,
        &panelOf<TransceiverEffect, TransceiverPanel>,
    };
    // Stops at the first panel made, so later entries aren't tried. A new class derived from a
    // listed one needs its entry above that one, or the base class's panel is chosen.
    for (Maker make : makers) {
        if (DeckPanel* panel = make(effect))
            return panel;
    }
    // Plug-in effects are left out of the table because their panel is chosen by a function of its
    // own.
    if (auto* plugin = qobject_cast<PluginEffect*>(effect))
        return createPanelForPluginEffect(plugin);
    // Reached when no class matched, so an effect without an entry of its own still gets a panel.
    return new PluginEffectPanel(effect);
}
