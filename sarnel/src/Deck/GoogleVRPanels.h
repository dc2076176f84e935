#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/EffectsUnitPanel.h"

class Plugin;
class PluginEffect;

// The listener plug-in: the logo over its gain, and the output meter.
class GoogleVRListenerPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId { Gain };
    Q_ENUM(ParameterId)

    explicit GoogleVRListenerPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};

// The soundfield plug-in: the logo over its gain.
class GoogleVRSoundfieldPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId { Gain };
    Q_ENUM(ParameterId)

    explicit GoogleVRSoundfieldPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};

// The spatialiser plug-in: three room and distance choices, the distances and three switches.
class VisiSonicsSpatialiserPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId
    {
        _3D_Min_Distance,
        _3D_Max_Distance,
        Room_Scale,
        Reverb_Amount,
        Attenuation,
        Environment,
        Oversampling,
        Squash_Source
    };
    Q_ENUM(ParameterId)

    explicit VisiSonicsSpatialiserPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};
