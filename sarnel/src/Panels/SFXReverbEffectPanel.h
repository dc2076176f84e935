#pragma once

#include "Deck/EffectsUnitPanel.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

#include <array>

class DeckDialControl;
class SFXReverbEffect;

// A named reverb environment: the twelve values a preset writes, in `reverbPresetProperties`
// order ("dryLevel" is never part of a preset).
struct ReverbPreset
{
    QByteArray name;
    std::array<float, 12> values;
};

// The property names of a preset's values, "decayTime" first, "wetLevel" last.
const std::array<const char*, 12>& reverbPresetProperties();
// The 23 presets in menu order, made once for the whole program.
const QVector<ReverbPreset>& reverbPresets();

// The deck panel of the algorithmic reverb: thirteen dials, and a "Presets" submenu in the
// effect unit's context menu that writes a whole preset as one undo step.
class SFXReverbEffectPanel : public EffectsUnitPanel
{
    Q_OBJECT
public:
    explicit SFXReverbEffectPanel(SFXReverbEffect* effect, QGraphicsItem* parent = nullptr);

    void addContextMenuActions(QMenu* menu) override;
    DeckDialControl* dial(const QByteArray& property) const { return mDials.value(property); }
    // Writes the preset of the name (matched byte for byte) through the dials' accessors, as
    // one undo step; false, with nothing written, when no preset has the name.
    bool applyPreset(const QByteArray& name);

public slots:
    // The preset named by the text of the action that sent the signal.
    void setPreset();

private:
    QHash<QByteArray, DeckDialControl*> mDials;
};
