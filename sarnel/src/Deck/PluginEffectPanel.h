#pragma once

#include "Deck/EffectsUnitPanel.h"

#include <QList>
#include <memory>
#include <vector>

class MixerEffect;

// One parameter a generic plug-in panel shows: the object and property the control edits, the
// DSP parameter type (0 float, 1 int, 2 bool, 3 data) and, for data, the DSP data type (-3
// side-chain, 0 or above a file; other negative types are not shown).
struct PluginParameterEntry
{
    QObject* target = nullptr;
    QByteArray propertyName;
    int type = 0;
    int dataType = 0;
};

using PluginParameterEntries = std::vector<std::unique_ptr<PluginParameterEntry>>;

// The parameters of a plug-in effect or sound in the record's order, or of a built-in effect in
// its DSP description's order; empty for a built-in effect without a description.
PluginParameterEntries collectPluginParameterEntries(QObject* object);
// Lays the panel out from the entries: files, switches and dials in columns, then the effect's
// output meter when its DSP processes (none without an effect).
void layOutPluginParameterEntries(DeckPanel* panel, const PluginParameterEntries& entries, MixerEffect* meterOwner);

// The panel of an effect without a panel of its own: one control per parameter, chosen by type.
class PluginEffectPanel : public EffectsUnitPanel
{
public:
    explicit PluginEffectPanel(QObject* effect, QGraphicsItem* parent = nullptr);
};
