#pragma once

#include "Deck/EffectsUnitPanel.h"

class ChannelMixEffect;
class CompressorEffect;
class DeckFaderControl;
class DropdownControl;
class LimiterEffect;
class QGraphicsLinearLayout;

// The small panels of the simple built-in effects: one control per property of the effect,
// laid out once; the controls follow their properties by themselves.

class ChorusEffectPanel : public EffectsUnitPanel
{
public:
    explicit ChorusEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

class FlangerEffectPanel : public EffectsUnitPanel
{
public:
    explicit FlangerEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

class ParamEqEffectPanel : public EffectsUnitPanel
{
public:
    explicit ParamEqEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

class HighpassEffectPanel : public EffectsUnitPanel
{
public:
    explicit HighpassEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

class LowpassEffectPanel : public EffectsUnitPanel
{
public:
    explicit LowpassEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

class DelayEffectPanel : public EffectsUnitPanel
{
public:
    explicit DelayEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};

// Dials over the switches, and a gain-reduction meter read against the make-up gain.
class CompressorEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit CompressorEffectPanel(CompressorEffect* effect, QGraphicsItem* parent = nullptr);

    QObject* targetObject() const override;
};

// As the compressor, read against the boost.
class LimiterEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit LimiterEffectPanel(LimiterEffect* effect, QGraphicsItem* parent = nullptr);

private:
    // Kept alive by the base.
    LimiterEffect* mLimiter;
};

// A fader per channel, captioned by the output grouping and shown for the input's channels.
class ChannelMixEffectPanel : public EffectsUnitPanel
{
public:
    explicit ChannelMixEffectPanel(ChannelMixEffect* effect, QGraphicsItem* parent = nullptr);

    DropdownControl* groupingControl() const { return mGrouping; }
    QList<DeckFaderControl*> faders() const;
    // The caption of channel `index` under the output grouping `grouping`.
    static QString channelLabel(int grouping, int index);

private:
    void relabelFaders();
    void updateFaderVisibility();

    DropdownControl* mGrouping;
    QGraphicsLinearLayout* mFaderRow;
};

// The bezel colours and dial diameters of the deck's style.
QColor defaultBezelColor();
QColor timeBezelColor();
QColor gainBezelColor();
