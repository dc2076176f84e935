#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/EffectsUnitPanel.h"

class Plugin;
class PluginEffect;

// The reverb plug-in: its reverb group beside the logo and the output gain.
class DearVRReverbPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId { Gain, Reverb_Level, Reverb, Reverb_LP, Room_Size, Bass_Boost, Reverb_ID, Room_Selection };
    Q_ENUM(ParameterId)

    explicit DearVRReverbPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};

// The source plug-in: direct sound, reflections and reverb groups beside the logo and gain.
class DearVRSpatializerPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId
    {
        Gain,
        Direct_Level,
        Reflections_Lev,
        Reverb_Level,
        Angle,
        Distance,
        Auralization,
        Occlusion,
        Reverb,
        Input_CH,
        Reflections,
        Reflections_LP,
        Reverb_LP,
        Room_Size,
        Bass_Boost,
        Reverb_ID,
        Send,
        Up,
        Down,
        Front,
        Back,
        Left,
        Right,
        Room_Selection
    };
    Q_ENUM(ParameterId)

    explicit DearVRSpatializerPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};
