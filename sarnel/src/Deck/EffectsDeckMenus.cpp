// The effects deck's context menus: the rack's and a unit's, with the effect, send and sidechain
// lists built from the chain and the routing as they are when the menu opens, and the bus
// format menus at the meters.
#include "Deck/EffectsDeckWidget.h"

#include "AssetBrowser/AssetCommands.h"
#include "Commands/CopyCommands.h"
#include "Commands/EffectCommands.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/ProjectOf.h"
#include "Commands/SendCommands.h"
#include "Commands/SnapshotScopeCommands.h"
#include "Controls/ExpandingGraphicsViewWithLinearLayout.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Deck/EffectsUnitGraphicsWidget.h"
#include "Deck/EffectsUnitPanel.h"
#include "Menu.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/Sidechain.h"
#include "Model/WorkspacePlugins.h"
#include "Panels/BulkEditObjects.h"
#include "UndoMacroScope.h"

#include <QMap>

#include <functional>

// Makes the entries of the return-bus trees: sends to returns in an add-send menu, or new
// targets for one send in a reroute menu.
class ReturnBusCommandFactory
{
public:
    // Adds a send to the chain at the index.
    ReturnBusCommandFactory(EffectChain* chain, const QSet<MixerReturn*>& fed, int index)
        : mChain(chain)
        , mFed(fed)
        , mIndex(index)
    {
    }
    // Points the send at another return.
    ReturnBusCommandFactory(MixerSend* send, const QSet<MixerReturn*>& fed)
        : mSend(send)
        , mFed(fed)
    {
    }

    // The constructor used decides the kind of entry: a factory made from a send reroutes it, one
    // made from a chain adds a new send. Each call makes a new command for the menu to take.
    Command* commandFor(MixerReturn* target) const
    {
        if (mSend)
            return new RerouteSendCommand(mSend, target, mFed);
        return new AddSendCommand(mChain, target, mFed, mIndex);
    }
    Command* newReturnCommand() const
    {
        if (mSend)
            return new RerouteSendToNewReturnCommand(mSend);
        return new AddSendToNewReturnCommand(mChain, mIndex);
    }

private:
    // A factory works with either mChain or mSend, and the other stays null. mIndex counts only
    // when adding, since a rerouted send keeps its own place.
    EffectChain* mChain = nullptr;
    MixerSend* mSend = nullptr;
    QSet<MixerReturn*> mFed;
    int mIndex = 0;
};

namespace {

// A sub-menu that stays in its menu even while it offers nothing.
Menu* addLastingMenu(Menu* menu, const QString& title)
{
    Menu* sub = menu->addMenu(title);
    sub->menuAction()->setVisible(true);
    return sub;
}

} // namespace

// The menu has no parent, so whoever asked for it must delete it, as showContextMenuForDeck does
// after exec returns.
Menu* EffectsDeckWidget::newMenu() const
{
    auto* menu = new Menu;
    menu->setBulkEditModel(bulkEditModel());
    menu->setContextObject(bulkEditModel());
    return menu;
}

void EffectsDeckWidget::showContextMenuForDeck(const QPoint& globalPosition)
{
    if (!mBus)
        return;
    // Hit testing works in viewport coordinates, while exec needs the global position, so both
    // forms are used here.
    QMenu* menu = createContextMenuAt(view()->viewport()->mapFromGlobal(globalPosition));
    // A menu whose entries are all hidden isn't opened, which avoids an empty popup; it is still
    // deleted below.
    if (menu && hasVisibleEntry(menu))
        menu->exec(globalPosition);
    delete menu;
}

// Builds one of two menus: a short one that adds to the rack when no unit lies under the position,
// and a full one for the unit that does. Returns null without a bus or a shown chain. Otherwise
// the caller owns the result.
QMenu* EffectsDeckWidget::createContextMenuAt(const QPoint& viewportPosition)
{
    EffectChain* chain = shownChain();
    if (!mBus || !chain)
        return nullptr;
    const int index = insertIndexAt(viewportPosition);
    // Plug-in entries run through a slot that receives no index, so the place is also kept in a
    // member. The other entries carry the index in their commands.
    mMenuIndex = index;
    EffectsUnitGraphicsWidget* unit = unitAt(viewportPosition);
    Menu* menu = newMenu();
    const ReturnBusCommandFactory sends(chain, sentReturns(), index);
    if (!unit) {
        fillEffectList(addLastingMenu(menu, tr("Add Effect")), index);
        fillSendMenu(addLastingMenu(menu, tr("Add Send")), sends);
        fillSidechainList(addLastingMenu(menu, tr("Add Sidechain")), index);
        menu->addSeparator();
        addCommandAction(menu, new PasteFromClipboardCommand(new EffectChainPasteDestination(chain, nullptr)));
        return menu;
    }

    MixerEffect* effect = unit->effect();
    QList<MixerEffect*> selection = selectedEffects();
    // A click on a unit outside the selection acts on that unit alone. With A and B selected, a
    // click on B works on both, while a click on C works on C only.
    if (!selection.contains(effect))
        selection = { effect };
    // The commands take managed objects, and a list of effect pointers doesn't convert to a list
    // of base pointers, so it is copied item by item.
    QList<ManagedObject*> objects;
    for (MixerEffect* each : selection)
        objects.append(each);

    if (EffectsUnitPanel* panel = unit->effectPanel())
        panel->addContextMenuActions(menu);
    // The inputs are set on one target effect, so the sub-menu is left out when several units are
    // selected.
    if (effect && effect->supportsSidechain() && selection.size() == 1) {
        Menu* inputs = addLastingMenu(menu, tr("Sidechain Inputs"));
        fillSidechainInputs(inputs, effect);
        // Checked only after filling: with no sidechain in the routing the sub-menu stays in view
        // but can't be opened.
        inputs->menuAction()->setEnabled(hasVisibleEntry(inputs));
    }
    addCommandAction(menu, new SetBypassCommand(selectedEffects()));
    menu->addSeparator();
    fillEffectList(addLastingMenu(menu, tr("Insert Effect")), index);
    fillSendMenu(addLastingMenu(menu, tr("Insert Send")), sends);
    // This second factory is made from the send itself, so the same tree of returns yields reroute
    // commands in place of add commands.
    if (auto* send = qobject_cast<MixerSend*>(effect); send && selection.size() == 1)
        fillSendMenu(addLastingMenu(menu, tr("Reroute Send")), ReturnBusCommandFactory(send, sentReturns()));
    fillSidechainList(addLastingMenu(menu, tr("Insert Sidechain")), index);
    if (Snapshot* shownSnapshot = snapshot())
        addCommandAction(menu, new TogglePropertyScopeInSnapshotCommand(objects, shownSnapshot));
    menu->addSeparator();
    addCommandAction(menu, new CopyCommand(objects));
    auto* copyToAll = new CopyEffectToAllCommand(objects);
    for (ManagedObject* object : objects)
        copyToAll->watchObject(object);
    addCommandAction(menu, copyToAll);
    // An index past the last effect makes value() return null, which gives the same destination as
    // the paste entry of the empty rack area.
    addCommandAction(
        menu, new PasteFromClipboardCommand(new EffectChainPasteDestination(chain, chain->effects().value(index))));
    menu->addSeparator();
    addCommandAction(menu, new DeleteCommand(objects));
    return menu;
}

// Every built-in entry inserts at the same index, fixed when the menu is built. The categories
// appear in a set order with separators between them, and the deprecated ones sit in their own
// sub-menu.
void EffectsDeckWidget::fillEffectList(Menu* menu, int index)
{
    EffectChain* chain = shownChain();
    auto addEntries = [chain, index](Menu* into, int category) {
        for (const BuiltInEffectEntry& entry : builtInEffectEntries(category))
            addCommandAction(into, new AddBuiltInEffectCommand(entry, chain, index));
    };
    addEntries(menu, Standard);
    addEntries(addLastingMenu(menu, tr("Zevo Deprecated")), Deprecated);
    menu->addSeparator();
    addEntries(menu, Panner);
    menu->addSeparator();
    addEntries(menu, Meter);
    menu->addSeparator();
    fillPluginMenu(menu, index);
}

void EffectsDeckWidget::fillPluginMenu(Menu* menu, int index)
{
    Menu* plugins = addLastingMenu(menu, tr("Plug-in Effects"));
    // Stored again, so that addPluginEffectFromAction uses the index given to this call.
    mMenuIndex = index;
    WorkspacePlugins* registry = mBus ? WorkspacePlugins::instance(mBus) : nullptr;
    // The sub-menu was added before this test, so without a registry it stays in the menu, empty.
    if (!registry)
        return;
    WorkspacePlugins::populateMenu(plugins, registry->effectPlugins(), this, SLOT(addPluginEffectFromAction()));
    // Plug-ins that take 3D positions are shown but only usable on an event's buses.
    QList<QMenu*> pending{ plugins };
    // Walks the nested menus level by level: a sub-menu joins the queue, and an action holding
    // plug-in data is switched on or off. Without an event, a plug-in with a 3D attributes
    // parameter is disabled and the others stay enabled. Actions with neither are left alone.
    while (!pending.isEmpty()) {
        QMenu* current = pending.takeFirst();
        for (QAction* action : current->actions()) {
            if (action->menu())
                pending.append(action->menu());
            else if (action->data().canConvert<PluginInfo>())
                action->setEnabled(mEvent || !action->data().value<PluginInfo>().has3DAttributesParameter());
        }
    }
}

// Runs as a slot of a menu action, from which it takes the plug-in. The chain is looked up anew,
// but the position is the one stored when the menu was built.
void EffectsDeckWidget::addPluginEffectFromAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    EffectChain* chain = shownChain();
    if (!action || !chain)
        return;
    auto* command = new AddPluginEffectCommand(action->data().value<PluginInfo>(), chain, mMenuIndex);
    // The action's parent serves both as the command's owner and as the source of its context,
    // which must be set before canExecute is asked.
    auto* menu = qobject_cast<QWidget*>(action->parent());
    command->setParent(menu);
    if (menu)
        command->setContextFromWidget(menu);
    if (command->canExecute())
        command->execute();
    // The command goes with its menu; without one, now.
    if (!menu)
        delete command;
}

// Offers the returns below the bus's own master first, then a new return, and for an event also
// the returns of the project's mixer. mBus must not be null here; createContextMenuAt checks it
// before calling.
void EffectsDeckWidget::fillSendMenu(Menu* menu, const ReturnBusCommandFactory& factory)
{
    fillReturnTree(menu, qobject_cast<MixerGroup*>(mBus->masterBus()), factory);
    menu->addSeparator();
    addCommandAction(menu, factory.newReturnCommand());
    if (!mEvent)
        return;
    menu->addSeparator();
    Menu* desk = menu->addMenu(tr("To Mixing Desk"));
    Mixer* projectMixer = projectMixerOf(mEvent);
    // The count tells whether the project mixer offered anything. Deleting an empty sub-menu also
    // removes its entry from the parent menu.
    if (fillReturnTree(desk, projectMixer ? projectMixer->masterBus() : nullptr, factory) == 0)
        delete desk;
    else
        desk->menuAction()->setVisible(true);
}

// Adds the returns under a group, with a sub-menu for each sub-group, and gives back how many were
// added at all depths. A group with two returns, a sub-group holding one and another holding none
// gives 3, and the last sub-group's menu is deleted. A null group gives 0.
int EffectsDeckWidget::fillReturnTree(Menu* menu, MixerGroup* group, const ReturnBusCommandFactory& factory)
{
    if (!group)
        return 0;
    // The maps sort by name, so the menu order doesn't depend on the routing order: sub-groups
    // first, then returns.
    QMap<QString, MixerGroup*> groups;
    QMap<QString, MixerReturn*> returns;
    for (MixerBus* input : group->inputs()) {
        if (auto* fed = qobject_cast<MixerReturn*>(input))
            returns.insert(fed->name(), fed);
        else if (auto* sub = qobject_cast<MixerGroup*>(input))
            groups.insert(sub->name(), sub);
    }
    int count = 0;
    for (MixerGroup* sub : qAsConst(groups)) {
        Menu* subMenu = menu->addMenu(sub->name());
        const int below = fillReturnTree(subMenu, sub, factory);
        if (below == 0)
            delete subMenu;
        else
            subMenu->menuAction()->setVisible(true);
        count += below;
    }
    for (MixerReturn* fed : qAsConst(returns)) {
        addCommandAction(menu, factory.commandFor(fed));
        ++count;
    }
    return count;
}

// Collects effects depth first from the master bus, a bus's own effects before those of its
// inputs. Input buses that feed a group are passed over with their effects. Without a bus or a
// master the list is empty.
QList<MixerEffect*> EffectsDeckWidget::routingWalk() const
{
    QList<MixerEffect*> effects;
    // A std::function is used because the lambda has to call itself by name. It captures by
    // reference, which holds since it is only called inside this method.
    std::function<void(MixerBus*)> walk = [&](MixerBus* bus) {
        if (!bus)
            return;
        if (EffectChain* chain = bus->effectChain())
            effects += chain->effects();
        if (auto* group = qobject_cast<MixerGroup*>(bus)) {
            for (MixerBus* input : group->inputs()) {
                if (!qobject_cast<MixerInput*>(input))
                    walk(input);
            }
        }
    };
    walk(mBus ? mBus->masterBus() : nullptr);
    return effects;
}

void EffectsDeckWidget::fillSidechainInputs(Menu* menu, MixerEffect* target)
{
    // Only the sidechains among the routed effects become entries; fillSidechainList, in contrast,
    // makes a command for each effect.
    for (MixerEffect* effect : routingWalk()) {
        if (auto* sidechain = qobject_cast<Sidechain*>(effect))
            addCommandAction(menu, new SetSidechainCommand(target, sidechain));
    }
}

void EffectsDeckWidget::fillSidechainList(Menu* menu, int index)
{
    EffectChain* chain = shownChain();
    // The first entry names no source effect; those below the separator pass one each.
    addCommandAction(menu, new AddSidechainCommand(chain, nullptr, index));
    menu->addSeparator();
    for (MixerEffect* effect : routingWalk())
        addCommandAction(menu, new AddSidechainCommand(chain, effect, index));
}

void EffectsDeckWidget::showContextMenuForInputFormat(const QPoint& globalPosition)
{
    QMenu* menu = createInputFormatMenu();
    if (menu)
        menu->exec(globalPosition);
    // Deleted by hand because its parent is this widget, and otherwise each opened menu would stay
    // until the widget goes. A null menu is harmless here.
    delete menu;
}

void EffectsDeckWidget::showContextMenuForOutputFormat(const QPoint& globalPosition)
{
    QMenu* menu = createOutputFormatMenu();
    if (menu)
        menu->exec(globalPosition);
    delete menu;
}

QMenu* EffectsDeckWidget::createInputFormatMenu()
{
    return createFormatMenu(false);
}

QMenu* EffectsDeckWidget::createOutputFormatMenu()
{
    return createFormatMenu(true);
}

// Serves both directions: the input choice is read from the bus, the output choice from its
// panner. A bus without a panner counts as not overridden, so "Automatic" is ticked.
QMenu* EffectsDeckWidget::createFormatMenu(bool output)
{
    // The project's own master bus takes no format choice.
    if (!mBus || (qobject_cast<MixerMaster*>(mBus) && !qobject_cast<EventMixerMaster*>(mBus)))
        return nullptr;
    bool overridden = false;
    int format = 0;
    if (output) {
        MixerBusPanner* panner = mBus->panner();
        overridden = panner && panner->boolPropertyValue(QByteArrayLiteral("outputFormatOverridden"));
        format = panner ? panner->intPropertyValue(QByteArrayLiteral("overridingOutputFormat")) : 0;
    } else {
        overridden = mBus->isInputFormatOverridden();
        format = mBus->overridingInputFormat();
    }
    auto* menu = new QMenu(this);
    // The slots find the chosen format by comparing the action's text, so these labels are left
    // untranslated and must match formatOfEntry and the "Automatic" tests exactly.
    auto add = [&](const QString& text, bool checked) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(checked);
        if (output)
            connect(action, &QAction::triggered, this, &EffectsDeckWidget::setOutputFormat);
        else
            connect(action, &QAction::triggered, this, &EffectsDeckWidget::setInputFormat);
    };
    add(QStringLiteral("Automatic"), !overridden);
    menu->addSeparator();
    // The stored format can outlast its override, so both are tested: with Stereo stored but not
    // overridden, only "Automatic" is ticked.
    add(QStringLiteral("Mono"), overridden && format == MixerEffect::Mono);
    add(QStringLiteral("Stereo"), overridden && format == MixerEffect::Stereo);
    add(QStringLiteral("Surround"), overridden && format == MixerEffect::Surround);
    return menu;
}

namespace {

// The stored format value of a menu entry; -1 for "Automatic", which keeps the stored value.
int formatOfEntry(const QString& text)
{
    if (text == QLatin1String("Mono"))
        return MixerEffect::Mono;
    if (text == QLatin1String("Stereo"))
        return MixerEffect::Stereo;
    if (text == QLatin1String("Surround"))
        return MixerEffect::Surround;
    return -1;
}

} // namespace

// "Stereo" switches the override on and stores the format; "Automatic" switches it off and leaves
// the stored format as it was.
void EffectsDeckWidget::setInputFormat()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !mBus)
        return;
    const int format = formatOfEntry(action->text());
    // The scope lasts until the slot returns, so the changes to all the buses fall inside it.
    UndoMacroScope edit(QStringLiteral("Set Bus Input Format"));
    for (MixerBus* bus : objectsForBulkEdit<MixerBus>(bulkEditModel(), mBus)) {
        bus->setInputFormatOverridden(action->text() != QLatin1String("Automatic"));
        if (format >= 0)
            bus->setOverridingInputFormat(format);
    }
}

void EffectsDeckWidget::setOutputFormat()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !mBus)
        return;
    const int format = formatOfEntry(action->text());
    UndoMacroScope edit(QStringLiteral("Set Bus Output Format"));
    for (MixerBus* bus : objectsForBulkEdit<MixerBus>(bulkEditModel(), mBus)) {
        MixerBusPanner* panner = bus->panner();
        // A bus without a panner is skipped, and the remaining buses still get the change.
        if (!panner)
            continue;
        // These are the two properties that createFormatMenu reads, so the next menu shows the
        // choice made here.
        panner->setPropertyValue("outputFormatOverridden", action->text() != QLatin1String("Automatic"));
        if (format >= 0)
            panner->setPropertyValue("overridingOutputFormat", format);
    }
}
