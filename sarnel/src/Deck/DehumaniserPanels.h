#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/EffectsUnitPanel.h"

#include <QList>

class DropdownGraphicsWidget;
class Plugin;
class PluginEffect;

// The simple voice changer: the voice type, wet and dry, five character dials and the meter.
class DehumaniserPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId { Wet, Dry, Age, Aggression, Character, Size, Wildness, Type };
    Q_ENUM(ParameterId)

    explicit DehumaniserPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);
};

// The advanced voice changer: one section per processing mode, of which the mode selector shows
// one at a time (view state only: every new panel starts at the first mode), and the filters.
class DehumaniserAdvancedPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId
    {
        Wet,
        Dry,
        DPS_Delay,
        DPS_pitch,
        DPS_Level,
        DPS_Feedback,
        DPS,
        DPS_Delay2,
        DPS_pitch2,
        DPS_Level2,
        DPS_Feedback2,
        DPS2,
        RM_Depth,
        RM_Rate,
        RM_Level,
        RM,
        FC_Depth,
        FC_Rate,
        FC_Mix,
        FC_Feedback,
        FC_delay,
        FC_Voices,
        FC_WaveShape,
        FC_Level,
        FC,
        G_Pitch,
        G_Pitch_Var,
        G_Density,
        G_Density_Var,
        G_Grain_Size,
        G_Max_Voices,
        G_Level,
        Granular,
        Peak_Gain,
        Peak_Freq,
        HP_Freq,
        LP_Freq,
        Interpolation
    };
    Q_ENUM(ParameterId)

    explicit DehumaniserAdvancedPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    DropdownGraphicsWidget* modeSelector() const { return mSelector; }
    // The sections in mode order.
    QList<QGraphicsWidget*> modeSections() const { return mSections; }

private:
    DropdownGraphicsWidget* mSelector = nullptr;
    QList<QGraphicsWidget*> mSections;
};
