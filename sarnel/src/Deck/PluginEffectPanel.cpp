/*
 * Builds a panel for an effect from its parameter list alone. collectPluginParameterEntries()
 * turns either a plug-in record or a built-in effect's DSP description into one common list of
 * entries, and layOutPluginParameterEntries() sorts that list into files, switches and dials and
 * arranges them in columns. The layout step reads nothing but the entries and the optional meter
 * owner, so it does not care which source filled the list.
 */
#include "Deck/PluginEffectPanel.h"

#include "Deck/DataDropControl.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/BuiltInEffect.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeBuiltInEffect.h"

#include "zevo_dsp_description.h"

#include <QGraphicsLinearLayout>

namespace {

constexpr int kSidechainData = ZEVO_DSP_DATA_SIDECHAIN;

// Any missing link gives null: an object of another type, no runtime twin, or a twin without a
// description.
const ZEVO_DSP_DESCRIPTION* runtimeDescriptionOf(QObject* object)
{
    auto* builtIn = qobject_cast<BuiltInEffect*>(object);
    RuntimeBuiltInEffect* twin = builtIn ? builtIn->runtimeBuiltInEffect() : nullptr;
    return twin ? twin->dspDescription() : nullptr;
}

// The DSP description of a plug-in effect's loaded plug-in or of a built-in effect's unit.
const ZEVO_DSP_DESCRIPTION* dspDescriptionOf(MixerEffect* effect)
{
    // A plug-in effect is settled here even without a loaded plug-in; it never falls through to
    // the built-in lookup.
    if (auto* plugin = qobject_cast<PluginEffect*>(effect))
        return plugin->plugin() ? plugin->plugin()->description().dspDescription() : nullptr;
    return runtimeDescriptionOf(effect);
}

// The side-chain test must precede the general type 3 test, or a side-chain would get a file
// control. Whatever is left becomes a dial; the caller passes only types 0 and 1 that far.
QGraphicsWidget* controlFor(DeckPanel* panel, const PluginParameterEntry& entry, bool smallDials)
{
    if (entry.type == 2)
        return panel->addButtonControl(entry.target, entry.propertyName, createToggleIcon(), true);
    if (entry.type == 3 && entry.dataType == kSidechainData)
        return panel->addSidechainButtonControl(entry.target, entry.propertyName, createToggleIcon(), true);
    if (entry.type == 3)
        return panel->addDataDropControl(entry.target, "sourceFileName", entry.propertyName);
    return panel->addDialControl(entry.target, entry.propertyName,
        styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor")),
        smallDials ? DeckDialControl::Small : DeckDialControl::Large);
}

void addColumn(QGraphicsLinearLayout* inner, DeckPanel* panel, const std::vector<const PluginParameterEntry*>& entries,
    bool pair, bool smallDials)
{
    auto* column = new QGraphicsLinearLayout(Qt::Vertical);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* grid = new DeckGridLayout(pair);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(15);
    grid->setVerticalSpacing(12);
    column->addStretch(1);
    column->addItem(grid);
    column->addStretch(1);
    // Inserting at the current count appends, so the controls keep the order of the entries.
    for (const PluginParameterEntry* entry : entries)
        grid->insertItem(grid->arrangedItems().size(), controlFor(panel, *entry, smallDials));
    inner->addItem(column);
}

} // namespace

// The two sources address values differently. Three plug-in parameters give three targets, each
// edited through "value"; three built-in parameters give the effect itself three times, with three
// property names.
PluginParameterEntries collectPluginParameterEntries(QObject* object)
{
    PluginParameterEntries entries;
    Plugin* plugin = pluginOfOwner(qobject_cast<ManagedObject*>(object));
    if (plugin) {
        for (PluginParameter* parameter : plugin->pluginParameters()) {
            auto entry = std::make_unique<PluginParameterEntry>();
            entry->target = parameter;
            entry->propertyName = QByteArrayLiteral("value");
            entry->type = parameter->kind();
            auto* data = qobject_cast<DataPluginParameter*>(parameter);
            entry->dataType = data ? data->dataType() : 0;
            entries.push_back(std::move(entry));
        }
        // A plug-in without parameters ends here with an empty list.
        return entries;
    }
    auto* builtIn = qobject_cast<BuiltInEffect*>(object);
    RuntimeBuiltInEffect* twin = builtIn ? builtIn->runtimeBuiltInEffect() : nullptr;
    const ZEVO_DSP_DESCRIPTION* dsp = twin ? twin->dspDescription() : nullptr;
    for (int i = 0; dsp && i < dsp->numparameters; ++i) {
        const ZEVO_DSP_PARAMETER_DESC* description = dsp->paramdesc[i];
        auto entry = std::make_unique<PluginParameterEntry>();
        entry->target = object;
        entry->propertyName = twin->propertyName(i).toLatin1();
        entry->type = description->type;
        // The data description is read only for data parameters; for the others 0 is a filler, as
        // dataType counts only with type 3.
        entry->dataType = description->type == ZEVO_DSP_PARAMETER_TYPE_DATA ? description->datadesc.datatype : 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void layOutPluginParameterEntries(DeckPanel* panel, const PluginParameterEntries& entries, MixerEffect* meterOwner)
{
    auto* outer = new QGraphicsLinearLayout(Qt::Horizontal);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(15);
    auto* inner = new QGraphicsLinearLayout(Qt::Horizontal);
    inner->setContentsMargins(9, 6, 9, 6);
    inner->setSpacing(24);
    outer->addItem(inner);
    panel->setLayout(outer);

    // These lists borrow pointers from entries, which must stay unchanged until the columns are
    // built.
    std::vector<const PluginParameterEntry*> data;
    std::vector<const PluginParameterEntry*> buttons;
    std::vector<const PluginParameterEntry*> dials;
    for (const auto& entry : entries) {
        // Type 3 with data type 0 goes to data and the side-chain to buttons; any other negative
        // data type lands in no list and gets no control.
        if (entry->type == 3 && entry->dataType >= 0)
            data.push_back(entry.get());
        else if (entry->type == 2 || (entry->type == 3 && entry->dataType == kSidechainData))
            buttons.push_back(entry.get());
        else if (entry->type == 0 || entry->type == 1)
            dials.push_back(entry.get());
    }
    // Counts every entry, including those that get no control. A lone dial is large; a dial beside
    // one switch is small.
    const bool smallDials = entries.size() > 1;
    // A single switch shares a column where it can. With no file, one switch and one dial, the
    // dial and switch form one column. With one file, one switch and four dials, the file and
    // switch pair up and the dials follow. One of each takes the second branch, because the first
    // excludes a single file. No files, two switches and five dials make a column per kind.
    if (data.size() != 1 && buttons.size() == 1 && dials.size() == 1) {
        if (!data.empty())
            addColumn(inner, panel, data, true, smallDials);
        addColumn(inner, panel, { dials.front(), buttons.front() }, true, smallDials);
    } else if (data.size() == 1 && buttons.size() == 1) {
        addColumn(inner, panel, { data.front(), buttons.front() }, true, smallDials);
        if (!dials.empty())
            addColumn(inner, panel, dials, false, smallDials);
    } else {
        if (!data.empty())
            addColumn(inner, panel, data, true, smallDials);
        if (!buttons.empty())
            addColumn(inner, panel, buttons, true, smallDials);
        if (!dials.empty())
            addColumn(inner, panel, dials, false, smallDials);
    }

    // The meter goes into the outer layout, to the right of all columns, and only for a DSP with a
    // process callback.
    const ZEVO_DSP_DESCRIPTION* dsp = meterOwner ? dspDescriptionOf(meterOwner) : nullptr;
    if (dsp && dsp->process)
        outer->addItem(new EffectOutputMeterGraphicsWidget(meterOwner));
}

PluginEffectPanel::PluginEffectPanel(QObject* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    layOutPluginParameterEntries(this, collectPluginParameterEntries(effect), qobject_cast<MixerEffect*>(effect));
}
