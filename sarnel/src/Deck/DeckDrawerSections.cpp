/*
 * Builds the contents of two drawer sections, each filling a horizontal DeckPanelsLayout with
 * panels for one object. The modulation section listens for modulators being added or removed, and
 * every such signal clears the layout and builds its panels anew from the list modulatorsToShow()
 * gathers. The trigger-behaviour section fills its layout once, in its constructor. Both sections
 * retain their object while they exist and release it in the destructor.
 */
#include "Deck/DeckDrawerSections.h"

#include "Deck/ADSRModulatorPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/LogicDeckWidget.h"
#include "Deck/TriggerBehaviourPanels.h"
#include "Model/ADSRModulator.h"
#include "Model/AutopitchModulator.h"
#include "Model/EventSound.h"
#include "Model/GameParameter.h"
#include "Model/Module.h"
#include "Model/ParameterProperty.h"
#include "Model/Plugin.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/SoundScatterer.h"
#include "Panels/RandomModulationDeckWidget.h"
#include "Panels/SeekDeckPanel.h"
#include "Panels/SidechainModulationDeckWidget.h"

#include <QMultiMap>

namespace {

// The section is passed both as the widget that takes the layout and as the context the layout
// joins. A negative spacing keeps the layout's own default: the trigger section passes -1, the
// modulation section 2.
DeckPanelsLayout* installPanelsLayout(QGraphicsWidget* section, ControlContext* context, double spacing)
{
    auto* layout = new DeckPanelsLayout(Qt::Horizontal);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    context->addChild(layout);
    section->setLayout(layout);
    section->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    return layout;
}

// The height limit is set before the panel enters the layout, so the first arrangement already
// respects it.
void appendCapped(DeckPanelsLayout* layout, DeckPanel* panel)
{
    panel->setMaximumHeight(DeckPanelsLayout::kHorizontalPanelHeight);
    layout->addPanel(panel);
}

} // namespace

ModulationSection::ModulationSection(AutomatableObject* object, const QSet<QByteArray>& propertyFilter)
    : mObject(object)
    , mFilter(propertyFilter)
{
    // Keeps the object alive for modulatorsToShow(), which reads it on every rebuild; the
    // destructor gives this reference back.
    mObject->retain();
    mPanels = installPanelsLayout(this, this, 2);
    connect(object, &AutomatableObject::modulatorAdded, this, &ModulationSection::updateModulationWidgets);
    connect(object, &AutomatableObject::modulatorRemoved, this, &ModulationSection::updateModulationWidgets);
    // Modulators on a plug-in's or event's parameters are announced by other signals than the
    // object's own, so they need their own connections. The branches must match those in
    // modulatorsToShow(), or a change there would leave stale panels.
    if (Plugin* plugin = pluginOfOwner(object)) {
        connect(plugin, &Plugin::pluginParameterModulatorAdded, this, &ModulationSection::updateModulationWidgets);
        connect(plugin, &Plugin::pluginParameterModulatorRemoved, this, &ModulationSection::updateModulationWidgets);
    } else if (auto* sound = qobject_cast<EventSound*>(object)) {
        connect(sound, &EventSound::parameterModulatorAdded, this, &ModulationSection::updateModulationWidgets);
        connect(sound, &EventSound::parameterModulatorRemoved, this, &ModulationSection::updateModulationWidgets);
    }
    // Must come after mPanels is set, since the rebuild starts by clearing that layout.
    updateModulationWidgets();
}

ModulationSection::~ModulationSection()
{
    mObject->release();
}

// Collects into a set first, so a modulator reachable by two routes is listed once. Names sort by
// their bytes, so "Zoom" comes before "attack"; the order among modulators of the same property is
// not fixed.
QList<Modulator*> ModulationSection::modulatorsToShow() const
{
    QSet<Modulator*> shown = mObject->modulators();
    if (Plugin* plugin = pluginOfOwner(mObject)) {
        for (PluginParameter* parameter : plugin->pluginParameters())
            shown.unite(parameter->modulators());
    } else if (auto* sound = qobject_cast<EventSound*>(mObject)) {
        for (ParameterProperty* parameter : sound->parameters()) {
            for (Modulator* modulator : parameter->modulators()) {
                // Of an event's parameters, only modulators of "position" are taken; a filter
                // without that name still drops them below.
                if (modulator->nameOfPropertyBeingModulated() == QLatin1String("position"))
                    shown.insert(modulator);
            }
        }
    }
    QMultiMap<QByteArray, Modulator*> byProperty;
    for (Modulator* modulator : shown) {
        const QByteArray name = modulator->nameOfPropertyBeingModulated().toUtf8();
        if (mFilter.isEmpty() || mFilter.contains(name))
            byProperty.insert(name, modulator);
    }
    QList<Modulator*> ordered;
    for (auto it = byProperty.cbegin(); it != byProperty.cend(); ++it)
        ordered << it.value();
    return ordered;
}

void ModulationSection::updateModulationWidgets()
{
    mPanels->removeAllPanels();
    const QList<Modulator*> modulators = modulatorsToShow();
    // All randomizers share a single panel placed first. With randomizers on two properties and
    // one envelope, the layout gets two panels: the shared one, then the envelope's.
    QList<ManagedObject*> random;
    for (Modulator* modulator : modulators) {
        if (qobject_cast<RandomizerModulator*>(modulator))
            random << modulator;
    }
    if (!random.isEmpty())
        appendCapped(mPanels, new RandomModulationDeckWidget(random));
    for (Modulator* modulator : modulators) {
        DeckPanel* panel = nullptr;
        if (qobject_cast<AutopitchModulator*>(modulator))
            panel = new AutopitchModulatorPanel(modulator);
        else if (auto* envelope = qobject_cast<ADSRModulator*>(modulator))
            panel = new ADSRModulatorPanel(envelope);
        else if (qobject_cast<SidechainModulator*>(modulator))
            panel = new SidechainModulationDeckWidget(modulator);
        // A modulator of another type, or a randomizer already shown above, has no panel of its
        // own here.
        if (panel)
            appendCapped(mPanels, panel);
    }
    emit panelsChanged();
}

TriggerBehaviourSection::TriggerBehaviourSection(ManagedObject* object)
    : mObject(object)
{
    mObject->retain();
    mPanels = installPanelsLayout(this, this, -1);
    if (auto* module = qobject_cast<Module*>(object)) {
        appendCapped(mPanels, new LogicDeckWidget(module));
        appendCapped(mPanels, new DelayAndQuantizationDeckWidget(module));
        // Plug-in sounds and scatterers go without the seek panel; their polyphony panel then
        // follows delay and quantization directly.
        if (!qobject_cast<PluginSound*>(module) && !qobject_cast<SoundScatterer*>(module))
            appendCapped(mPanels, new SeekDeckPanel(module));
        appendCapped(mPanels, new PolyphonyPanel(module));
    }
}

TriggerBehaviourSection::~TriggerBehaviourSection()
{
    mObject->release();
}
