/*
 * Connects side-chains with the effects and modulators that listen to them, from either end. Free
 * functions walk the mixer: up the outputs to the master bus, then down through groups and effect
 * chains to collect possible partners. The side-chain's panel offers effects and modulators as
 * targets, while the modulator's panel offers side-chains as inputs. Both build checkable actions
 * that carry their partner as data, and the slots read it back from the sender and toggle the
 * connection inside an undo macro. The connection itself is held in the side-chain's target set,
 * which both menus read for their check marks.
 */
#include "Panels/SidechainModulationDeckWidget.h"

#include "Controls/FaderBase.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DialControl.h"
#include "Deck/EffectMeterGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/AudioTrack.h"
#include "Model/EffectChain.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/Module.h"
#include "Model/EventSound.h"
#include "Model/Parameter.h"
#include "Model/ParameterProperty.h"
#include "Model/Plugin.h"
#include "Model/PluginEffect.h"
#include "Model/PluginParameters.h"
#include "Model/PluginSound.h"
#include "Model/Sidechain.h"
#include "Model/SidechainModulator.h"
#include "Panels/PanelLayouts.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

// Flattens a chain depth first: a nested chain is not listed itself, its effects take its place in
// the order. For a chain [A, [B, C], D] the result is A, B, C, D.
void collectChain(const EffectChain* chain, QList<MixerEffect*>& into)
{
    if (!chain)
        return;
    for (MixerEffect* effect : chain->effects()) {
        if (auto* nested = qobject_cast<EffectChain*>(effect))
            collectChain(nested, into);
        else if (effect)
            into << effect;
    }
}

// Lists the bus's own effects before those of its inputs. `seen` makes a bus that is reachable by
// two routes count once and ends the recursion if the routing loops.
void collectBus(MixerBus* bus, QList<MixerEffect*>& into, QSet<MixerBus*>& seen)
{
    if (!bus || seen.contains(bus))
        return;
    seen.insert(bus);
    collectChain(bus->effectChain(), into);
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        for (MixerBus* input : group->inputs()) {
            // Input buses below a group are left out, and their effects with them; an input bus
            // passed in as the starting point is still collected.
            if (!qobject_cast<MixerInput*>(input))
                collectBus(input, into, seen);
        }
    }
}

// The bus whose chain holds the effect, through nested chains.
MixerBus* busOfEffect(const MixerEffect* effect)
{
    return effect ? effect->mixerBus() : nullptr;
}

QString busName(const MixerBus* bus)
{
    return bus ? bus->name() : QString();
}

// Gives the object that `addTargetAction` stored in the action behind the signal, or null when the
// sender is no action, holds no object or holds one of another type.
template <typename Target> Target* senderData(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action ? qobject_cast<Target*>(action->data().value<QObject*>()) : nullptr;
}

QAction* addTargetAction(QMenu* menu, const QString& text, QObject* target, bool checked)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(checked);
    // Stored as a plain QObject pointer whatever the target's type, because `senderData` asks the
    // variant for exactly that type and casts afterwards.
    action->setData(QVariant::fromValue<QObject*>(target));
    return action;
}

void addSidechainModulators(const AutomatableObject* object, const MixerBus* bus, const QString& owner,
    QMap<QString, SidechainModulator*>& into)
{
    if (!object)
        return;
    for (Modulator* modulator : object->modulators()) {
        // The label is the map's key, so of two modulators with equal labels the one inserted
        // later stays.
        if (auto* sidechain = qobject_cast<SidechainModulator*>(modulator))
            into.insert(sidechainModulatorLabel(sidechain, bus, owner), sidechain);
    }
}

// The modulators of an effect or instrument, and of the parameters it carries: a plug-in's
// parameters, a nested event's parameter properties; all labelled with the owner.
void addOwnedSidechainModulators(AutomatableObject* object, const MixerBus* bus, const QString& owner,
    QMap<QString, SidechainModulator*>& into)
{
    addSidechainModulators(object, bus, owner, into);
    // Plug-in effects and plug-in instruments share no cast here, so each is tried in turn; for
    // any other object `plugin` stays null and the parameter loop is skipped.
    Plugin* plugin = nullptr;
    if (auto* effect = qobject_cast<PluginEffect*>(object))
        plugin = effect->plugin();
    else if (auto* sound = qobject_cast<PluginSound*>(object))
        plugin = sound->plugin();
    if (plugin) {
        for (PluginParameter* parameter : plugin->pluginParameters())
            addSidechainModulators(parameter, bus, owner, into);
    }
    if (auto* nested = qobject_cast<EventSound*>(object)) {
        for (ParameterProperty* parameter : nested->parameters())
            addSidechainModulators(parameter, bus, owner, into);
    }
}

// Every bus of an event's mixer: the master and each bus routed into it, at any depth.
void collectBuses(MixerBus* bus, QList<MixerBus*>& into)
{
    // The result list doubles as the record of visited buses, so each bus appears once and a loop
    // in the routing ends here. Unlike `collectBus`, this walk keeps input buses, whose tracks and
    // modulators are wanted too.
    if (!bus || into.contains(bus))
        return;
    into << bus;
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        for (MixerBus* input : group->inputs())
            collectBuses(input, into);
    }
}

} // namespace

// The effects of the bus and of the buses routed into it, in the order of the walk. A null bus
// gives an empty list, so callers can pass the result of a failed master lookup straight in.
QList<MixerEffect*> effectsUnderBus(MixerBus* bus)
{
    QList<MixerEffect*> effects;
    QSet<MixerBus*> seen;
    collectBus(bus, effects, seen);
    return effects;
}

QList<Sidechain*> sidechainsUnderBus(MixerBus* bus)
{
    QList<Sidechain*> sidechains;
    for (MixerEffect* effect : effectsUnderBus(bus)) {
        if (auto* sidechain = qobject_cast<Sidechain*>(effect))
            sidechains << sidechain;
    }
    return sidechains;
}

// Climbs from the effect's bus along the outputs until it meets the master.
MixerBus* masterBusAbove(const MixerEffect* effect)
{
    MixerBus* bus = busOfEffect(effect);
    QSet<MixerBus*> seen;
    while (bus && !qobject_cast<MixerMaster*>(bus) && !seen.contains(bus)) {
        seen.insert(bus);
        bus = bus->output();
    }
    // The loop also ends on a missing output or on a bus met before, so the cast decides whether a
    // master was really reached; otherwise the result is null.
    return qobject_cast<MixerMaster*>(bus) ? bus : nullptr;
}

// Tries the most direct way first: a bus knows its master, and an effect asks the bus it sits on.
// Other objects, and effects without a bus, go through their event's mixer. Null when none of
// these leads to a mixer.
MixerBus* masterBusOfObject(AutomatableObject* object)
{
    if (auto* bus = qobject_cast<MixerBus*>(object))
        return bus->masterBus();
    if (auto* effect = qobject_cast<MixerEffect*>(object)) {
        if (MixerBus* bus = effect->mixerBus())
            return bus->masterBus();
    }
    Event* event = object ? object->event() : nullptr;
    EventMixer* mixer = event ? event->mixer() : nullptr;
    return mixer ? mixer->masterBus() : nullptr;
}

QString sidechainModulatorLabel(const SidechainModulator* modulator, const MixerBus* bus, const QString& owner)
{
    FloatPropertyDescriptor* descriptor = modulator ? modulator->modulatedFloatDescriptor() : nullptr;
    // Without a float descriptor the property's plain name stands in for its display name.
    const QString property = descriptor ? descriptor->displayName() : modulator->nameOfPropertyBeingModulated();
    // An empty owner means the modulator sits on the bus itself. A property "Volume" on a bus
    // "Drums" reads "Volume on Drums"; with the owner "Delay" it reads "Delay:Volume on Drums".
    if (owner.isEmpty())
        return QObject::tr("%1 on %2").arg(property, busName(bus));
    return QObject::tr("%1:%2 on %3").arg(owner, property, busName(bus));
}

// Gathers the side-chain modulators of the whole event that the side-chain belongs to, keyed by
// menu label. The sources are the buses, the effects in their chains, the instruments on their
// tracks and the event's parameters. The map keeps its keys sorted, so the menu built from it is
// in label order and not in mixer order.
QMap<QString, SidechainModulator*> candidateModulators(const MixerEffect* sidechain)
{
    QMap<QString, SidechainModulator*> candidates;
    MixerBus* bus = busOfEffect(sidechain);
    // Only buses of an event have a track; a project bus's side-chain has no container.
    Event* event = bus ? bus->event() : nullptr;
    EventMixer* mixer = event ? event->mixer() : nullptr;
    if (!mixer)
        return candidates;
    QList<MixerBus*> buses;
    collectBuses(mixer->masterBus(), buses);
    const QList<AudioTrack*> tracks = event->audioTracks();
    for (MixerBus* each : buses) {
        addSidechainModulators(each, each, QString(), candidates);
        if (EffectChain* chain = each->effectChain()) {
            for (MixerEffect* effect : chain->effects())
                addOwnedSidechainModulators(effect, each, effect ? effect->uiName() : QString(), candidates);
        }
        for (AudioTrack* track : tracks) {
            // Instruments are labelled with the bus their track feeds, so each track is taken up
            // only in the round of that bus.
            if (track->bus() != each)
                continue;
            for (Module* instrument : track->modules())
                addOwnedSidechainModulators(instrument, each, instrument->name(), candidates);
        }
    }
    // A parameter's modulators go by the parameter's name alone.
    for (Parameter* parameter : event->parameters()) {
        for (Modulator* modulator : parameter->modulators()) {
            if (auto* sidechain = qobject_cast<SidechainModulator*>(modulator))
                candidates.insert(parameter->stringPropertyValue("name"), sidechain);
        }
    }
    return candidates;
}

SidechainPanel::SidechainPanel(Sidechain* effect, QGraphicsItem* parent)
    : EffectsUnitPanel(effect, parent)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    if (effect)
        layout->addItem(new EffectOutputMeterGraphicsWidget(effect));
    setLayout(layout);
}

// Looked up from the panel's target at each call and null when the target is no side-chain, which
// is why the menu builders and the slot test it first.
Sidechain* SidechainPanel::sidechain() const
{
    return qobject_cast<Sidechain*>(targetObject());
}

void SidechainPanel::addContextMenuActions(QMenu* menu)
{
    QMenu* effects = menu->addMenu(tr("Connect To Effect"));
    addConnectToEffectActions(effects);
    // An empty submenu stays visible but disabled, so the command does not vanish when there is
    // nothing to connect to.
    effects->setEnabled(!effects->actions().isEmpty());
    QMenu* modulators = menu->addMenu(tr("Connect To Modulator"));
    addConnectToModulatorActions(modulators);
    modulators->setEnabled(!modulators->actions().isEmpty());
}

void SidechainPanel::addConnectToEffectActions(QMenu* menu)
{
    Sidechain* tap = sidechain();
    if (!tap)
        return;
    const QSet<ManagedObject*> targets = tap->targets();
    // Starting from the master makes effects on other buses reachable too, not just those beside
    // the side-chain. Without a master above it the list is empty.
    for (MixerEffect* effect : effectsUnderBus(masterBusAbove(tap))) {
        // Side-chains are sources and not offered as targets; other effects must support a
        // side-chain input.
        if (qobject_cast<Sidechain*>(effect) || !effect->supportsSidechain())
            continue;
        const QString text = effect->uiName() + tr(" on ") + busName(busOfEffect(effect));
        QAction* action = addTargetAction(menu, text, effect, targets.contains(effect));
        connect(action, &QAction::triggered, this, &SidechainPanel::setTargets);
    }
}

void SidechainPanel::addConnectToModulatorActions(QMenu* menu)
{
    Sidechain* tap = sidechain();
    if (!tap)
        return;
    const QSet<ManagedObject*> targets = tap->targets();
    const QMap<QString, SidechainModulator*> candidates = candidateModulators(tap);
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        QAction* action = addTargetAction(menu, it.key(), it.value(), targets.contains(it.value()));
        connect(action, &QAction::triggered, this, &SidechainPanel::setTargets);
    }
}

// Toggles one connection. The side-chain's target set decides the direction, not the action's
// check mark, which Qt has already flipped when `triggered` arrives.
void SidechainPanel::setTargets()
{
    Sidechain* tap = sidechain();
    auto* target = senderData<ManagedObject>(sender());
    if (!tap || !target)
        return;
    UndoMacroScope scope(tr("Set Sidechain Connections"));
    // Null when the target is a modulator; the input switch below then does not apply.
    auto* effect = qobject_cast<MixerEffect*>(target);
    if (!tap->targets().contains(target)) {
        tap->addTarget(target);
        // The first side-chain switches the effect's side-chain input on.
        if (effect && effect->sidechains().size() == 1)
            effect->setSidechainEnabled(true);
    } else {
        tap->removeTarget(target);
        // The last one leaving switches it off.
        if (effect && effect->sidechains().isEmpty())
            effect->setSidechainEnabled(false);
    }
}

namespace {

QString modulatedPropertyTitle(const SidechainModulator* modulator)
{
    // Without a modulator or a float descriptor the title ends after the colon.
    FloatPropertyDescriptor* descriptor = modulator ? modulator->modulatedFloatDescriptor() : nullptr;
    return QObject::tr("Sidechain: ") + (descriptor ? descriptor->displayName() : QString());
}

} // namespace

SidechainModulationDeckWidget::SidechainModulationDeckWidget(ManagedObject* modulator, QGraphicsItem* parent)
    : ModulationDeckWidget(modulatedPropertyTitle(qobject_cast<SidechainModulator*>(modulator)), parent)
    , mModulator(qobject_cast<SidechainModulator*>(modulator))
{
    // Holds a reference for as long as the widget lives, since its controls and menu use the
    // modulator; the destructor gives it back.
    if (mModulator)
        mModulator->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(6);
    layout->setContentsMargins(12, 6, 6, 6);
    setLayout(layout);
    // An object that is no side-chain modulator leaves the panel with an empty layout. The layout
    // is already set by then, so the widget is complete either way.
    if (!mModulator)
        return;
    const QColor time = styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"));
    auto* amountColumn = new QGraphicsLinearLayout(Qt::Vertical);
    amountColumn->addStretch();
    amountColumn->addItem(
        addDialControl(mModulator, "amount", styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor")), 1));
    amountColumn->addStretch();
    layout->addItem(amountColumn);
    auto* column = new QGraphicsLinearLayout(Qt::Vertical);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    auto* times = new QGraphicsLinearLayout(Qt::Horizontal);
    times->addStretch();
    times->addItem(addDialControl(mModulator, "attackTime", time, 0));
    times->addStretch();
    times->addItem(addDialControl(mModulator, "releaseTime", time, 0));
    times->addStretch();
    column->addItem(times);
    column->addStretch();
    column->addItem(newSmallLabel(tr("Threshold")));
    MinMaxFaderControl* threshold = addRangeFaderControl(mModulator, "threshold");
    threshold->setMinimumWidth(160);
    threshold->fader()->setMargins(18, 6, 18, 9);
    column->addItem(threshold);
    column->addStretch();
    layout->addItem(column);
}

SidechainModulationDeckWidget::~SidechainModulationDeckWidget()
{
    if (mModulator)
        mModulator->release();
}

ManagedObject* SidechainModulationDeckWidget::modulator() const
{
    return mModulator;
}

// Built anew for each opening, so the check marks show the current connections. The menu has no
// parent, and the caller must delete it.
QMenu* SidechainModulationDeckWidget::createSidechainMenu()
{
    auto* menu = new QMenu;
    QMenu* inputs = menu->addMenu(tr("Sidechain Inputs"));
    if (mModulator) {
        // The search starts at the master bus of the modulated object, so side-chains from the
        // rest of that mixer are offered. Each is listed under the name of the bus it sits on.
        for (Sidechain* sidechain : sidechainsUnderBus(masterBusOfObject(mModulator->objectBeingModulated()))) {
            QAction* action = addTargetAction(inputs, busName(busOfEffect(sidechain)), sidechain,
                sidechain->targets().contains(mModulator));
            connect(action, &QAction::triggered, this, &SidechainModulationDeckWidget::setSidechains);
        }
    }
    inputs->setEnabled(!inputs->actions().isEmpty());
    menu->addSeparator();
    menu->addAction(tr("Remove Modulator"), this, &ModulationDeckWidget::removeModulator);
    return menu;
}

void SidechainModulationDeckWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    // exec() blocks until the menu closes, so the menu outlives the slot of the chosen action and
    // is deleted on return.
    const std::unique_ptr<QMenu> menu(createSidechainMenu());
    menu->exec(event->screenPos());
}

// The counterpart of `SidechainPanel::setTargets` seen from the modulator: the same target set is
// edited, but the action carries the side-chain. The target is a modulator here, so no effect
// input has to be switched.
void SidechainModulationDeckWidget::setSidechains()
{
    auto* sidechain = senderData<Sidechain>(sender());
    if (!sidechain || !mModulator)
        return;
    UndoMacroScope scope(tr("Set Sidechains"));
    if (!sidechain->targets().contains(mModulator))
        sidechain->addTarget(mModulator);
    else
        sidechain->removeTarget(mModulator);
}
