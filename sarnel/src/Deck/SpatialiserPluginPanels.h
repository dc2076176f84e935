#pragma once

#include "Deck/CustomPluginPanelBinding.h"
#include "Deck/EffectsUnitPanel.h"

class DeckGridLayout;
class DistanceAttenuationGraph;
class MinMaxFaderControl;
class Plugin;
class PluginEffect;

// The source plug-in with distance roll-off, directivity and room switch: its roll-off shows in
// the tool's own graph, buttons and two-handle distance fader, its directivity as a polar plot.
class GoogleVRSourcePanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId
    {
        Gain,
        Spread,
        Min_Distance,
        Max_Distance,
        Dist_Rolloff,
        Occlusion,
        Directivity,
        Dir_Sharpness,
        Bypass_Room
    };
    Q_ENUM(ParameterId)

    explicit GoogleVRSourcePanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    DistanceAttenuationGraph* graph() const { return mGraph; }
    MinMaxFaderControl* distanceFader() const { return mFader; }

private slots:
    void setRollOffType(const QVariant& value);
    void setRollOffMinimumDistance(const QVariant& value);
    void setRollOffMaximumDistance(const QVariant& value);

private:
    DistanceAttenuationGraph* mGraph;
    MinMaxFaderControl* mFader = nullptr;
};

// The source plug-in with distance roll-off, Doppler and a room preview: the attenuation factor
// and the Doppler intensity are editable only in the modes that use them, and the room dials
// show only while the room preview is on.
class TwoBigEars3DceptionPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    enum ParameterId
    {
        Min_Dist,
        Max_Dist,
        Atten_dot__Mode,
        Atten_dot__Factor,
        Input_Mode,
        Doppler,
        Doppler_Intensi,
        Source_Panner,
        Room_Panner,
        Room_Modelling,
        Preview_Room,
        Room_Amp,
        Room_HF,
        Room_Height,
        Room_Width,
        Room_Length
    };
    Q_ENUM(ParameterId)

    explicit TwoBigEars3DceptionPanel(PluginEffect* effect, QGraphicsItem* parent = nullptr);
    static CustomPluginPanelBinding createBinding(Plugin* plugin);

    DistanceAttenuationGraph* graph() const { return mGraph; }
    DeckGridLayout* roomGrid() const { return mRoomGrid; }
    qreal roomNaturalWidth() const { return mRoomWidth; }

private slots:
    void setRollOffType(const QVariant& value);
    void setRollOffMinimumDistance(const QVariant& value);
    void setRollOffMaximumDistance(const QVariant& value);
    void showPreviewRoomSection(const QVariant& value);

private:
    DistanceAttenuationGraph* mGraph;
    DeckGridLayout* mRoomGrid = nullptr;
    qreal mRoomWidth = 0;
};
