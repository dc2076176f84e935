/*
 * Builds one control per parameter of the sound's plug-in and holds a reference on the sound from
 * construction to destruction.
 */
#include "Deck/PluginSoundPanel.h"

#include "Deck/PluginEffectPanel.h"
#include "Model/Plugin.h"
#include "Model/PluginSound.h"

namespace {

QString titleOf(PluginSound* sound)
{
    Plugin* plugin = sound ? sound->plugin() : nullptr;
    return plugin ? plugin->displayName() : QString();
}

} // namespace

PluginSoundPanel::PluginSoundPanel(PluginSound* sound, QGraphicsItem* parent)
    : DeckPanel(titleOf(sound), parent)
    , mSound(sound)
{
    if (mSound)
        mSound->retain();
    layOutPluginParameterEntries(this, collectPluginParameterEntries(sound), nullptr);
}

PluginSoundPanel::~PluginSoundPanel()
{
    if (PluginSound* sound = mSound) {
        // Cleared before the release, so targetObject() already answers null if letting go of the
        // sound leads back here.
        mSound = nullptr;
        sound->release();
    }
}

QObject* PluginSoundPanel::targetObject() const
{
    return mSound;
}
