/*
 * Connects one property accessor to a control in both directions. Binding pushes the accessor's
 * present state through the virtual update slots and then connects its signals to those same
 * slots, so a subclass handles initial state and later changes in one place. Edits go the other
 * way: beginValueChange opens the edit, applyValueChange writes inside an undo macro, and
 * resetValue does both in a single macro. Modulation edits bypass the accessor's value and set the
 * amount of a randomizer attached to the target object. The accessor is held by a guarded pointer,
 * so the entry points check it for null first.
 */
#include "Controls/SinglePropertyControlGraphicsWidget.h"

#include "AutomatablePropertyAccessor.h"
#include "Deck/PropertyMenuCommands.h"
#include "Menu.h"
#include "MergingUndoMacroCommand.h"
#include "Model/AutomationTrack.h"
#include "Model/Modulator.h"
#include "Model/NewObject.h"
#include "Model/RandomizerModulator.h"
#include "UndoMacroScope.h"

#include <QGraphicsSceneContextMenuEvent>

#include <memory>

SinglePropertyControlGraphicsWidget::SinglePropertyControlGraphicsWidget(QGraphicsItem* parent)
    : ControlGraphicsWidget(parent)
{
}

QList<PropertyAccessor*> SinglePropertyControlGraphicsWidget::propertyAccessors() const
{
    if (!mAccessor)
        return {};
    return { mAccessor.data() };
}

// Unbinding runs the same first updates as binding, with an invalid value, read-only on and scope
// on, then stops before any connection is made. An unbound control therefore looks locked but not
// out of scope.
void SinglePropertyControlGraphicsWidget::setPropertyAccessor(PropertyAccessor* accessor)
{
    if (PropertyAccessor* old = mAccessor) {
        // Dropping the old connections also matters when the same accessor is bound again, as the
        // connects below would otherwise double and run every slot twice per signal.
        disconnect(old, nullptr, this, nullptr);
        // Binding the bound accessor again only refreshes the control.
        if (old != accessor && old->parent() == this)
            delete old;
    }
    mAccessor = accessor;
    // The descriptor goes before the value, so an override can adapt to the new property first.
    // The default version already sends the value; the next line covers overrides that do not.
    updateControlForDescriptorChange();
    updateControlValue(accessor ? accessor->value() : QVariant());
    updateControlForReadOnlyChanged(accessor ? accessor->isReadOnly() : true);
    updateControlForScopeChanged(accessor ? accessor->isScopedIn() : true);
    if (!accessor)
        return;
    // Taking over as parent is what the ownership check above relies on at the next binding.
    accessor->setParent(this);
    connect(accessor, &PropertyAccessor::descriptorChanged, this,
        &SinglePropertyControlGraphicsWidget::updateControlForDescriptorChange);
    connect(accessor, &PropertyAccessor::valueChanged, this, &SinglePropertyControlGraphicsWidget::updateControlValue);
    connect(accessor, &PropertyAccessor::readOnlyChanged, this,
        &SinglePropertyControlGraphicsWidget::updateControlForReadOnlyChanged);
    connect(accessor, &PropertyAccessor::scopeChanged, this,
        &SinglePropertyControlGraphicsWidget::updateControlForScopeChanged);
    connect(accessor, &PropertyAccessor::analogousValuesChanged, this,
        &SinglePropertyControlGraphicsWidget::updateControlForAnalogousValuesChanged);
    // Automation and modulation exist only on this accessor type. Tracks and modulators already
    // present are replayed through the slots for added ones, so a subclass need not query them
    // itself.
    if (auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor)) {
        updateControlForTotalModulationPercentageChanged(automatable->totalModulationPercentage());
        updateControlForTotalModulationRangeChanged(
            automatable->modulationRangeMinimum(), automatable->modulationRangeMaximum());
        updateControlForAutoMappingChanged(automatable->isAutoMapped());
        if (AutomationTrack* track = automatable->automationTrack())
            updateControlForAutomationTrackAdded(track);
        for (Modulator* modulator : automatable->modulators())
            updateControlForModulatorAdded(modulator);
        connect(automatable, &AutomatablePropertyAccessor::automationTrackAdded, this,
            &SinglePropertyControlGraphicsWidget::updateControlForAutomationTrackAdded);
        connect(automatable, &AutomatablePropertyAccessor::automationTrackRemoved, this,
            &SinglePropertyControlGraphicsWidget::updateControlForAutomationTrackRemoved);
        connect(automatable, &AutomatablePropertyAccessor::autoMappingChanged, this,
            &SinglePropertyControlGraphicsWidget::updateControlForAutoMappingChanged);
        connect(automatable, &AutomatablePropertyAccessor::modulatorAdded, this,
            &SinglePropertyControlGraphicsWidget::updateControlForModulatorAdded);
        connect(automatable, &AutomatablePropertyAccessor::modulatorRemoved, this,
            &SinglePropertyControlGraphicsWidget::updateControlForModulatorRemoved);
        connect(automatable, &AutomatablePropertyAccessor::totalModulationPercentageChanged, this,
            &SinglePropertyControlGraphicsWidget::updateControlForTotalModulationPercentageChanged);
        connect(automatable, &AutomatablePropertyAccessor::totalModulationRangeChanged, this,
            &SinglePropertyControlGraphicsWidget::updateControlForTotalModulationRangeChanged);
    }
    // These run after the connections are made, so signals the accessor sends in response already
    // reach the control.
    updateSnapshot(snapshot());
    updateBulkEditModel(bulkEditModel());
}

void SinglePropertyControlGraphicsWidget::updateControlForTotalModulationRangeChanged(float minimum, float maximum)
{
    Q_UNUSED(minimum);
    Q_UNUSED(maximum);
}

void SinglePropertyControlGraphicsWidget::updateControlForDescriptorChange()
{
    updateControlValue(mAccessor ? mAccessor->value() : QVariant());
}

// Does nothing for a property that is already in scope or cannot be automated, so callers can run
// it before every edit.
void SinglePropertyControlGraphicsWidget::scopeInForEdit()
{
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(mAccessor.data());
    if (!automatable || automatable->isScopedIn())
        return;
    UndoMacroScope scope(tr("Scope In %1").arg(automatable->displayName()), new MergingUndoMacroCommand);
    automatable->scopeIn();
}

// Scoping in comes before beginEdit, so the edit starts on a property that is already in scope.
void SinglePropertyControlGraphicsWidget::beginValueChange()
{
    if (!mAccessor)
        return;
    scopeInForEdit();
    mAccessor->beginEdit();
}

void SinglePropertyControlGraphicsWidget::applyValueChange(const QVariant& value)
{
    if (!mAccessor)
        return;
    QString text;
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(mAccessor.data());
    // Automation curves take precedence, even when the edited object is itself a modulator. With
    // neither, a property displayed as "Pan" gives "Set Pan".
    if (automatable && automatable->hasAutomationCurves())
        text = tr("Move Automation Curve");
    else if (qobject_cast<Modulator*>(mAccessor->object()))
        text = tr("Set Modulator");
    else
        text = tr("Set %1").arg(mAccessor->displayName());
    // Every call opens its own macro, so a drag makes many of them; the merging command is what
    // lets them join into one step.
    UndoMacroScope scope(text, new MergingUndoMacroCommand);
    mAccessor->setValue(value);
}

void SinglePropertyControlGraphicsWidget::resetValue()
{
    if (!mAccessor)
        return;
    const QString text = qobject_cast<Modulator*>(mAccessor->object()) ? tr("Reset Modulator")
                                                                        : tr("Reset %1").arg(mAccessor->displayName());
    // A plain macro without the merging command, unlike the one for value writes. It spans scoping
    // in, the start of the edit and the write, so that one undo reverts them together.
    UndoMacroScope scope(text);
    scopeInForEdit();
    mAccessor->beginEdit();
    mAccessor->resetValue();
}

void SinglePropertyControlGraphicsWidget::applyModulationChange(float percentage)
{
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(mAccessor.data());
    if (!automatable || !automatable->isModulatable())
        return;
    AutomatableObject* target = automatable->targetObject();
    if (!target)
        return;
    const QString name = QString::fromLatin1(automatable->effectivePropertyName());
    // Opened before the search, so that creating a randomizer, attaching it and setting its amount
    // undo as one step.
    UndoMacroScope scope(tr("Set Modulator"), new MergingUndoMacroCommand);
    RandomizerModulator* randomizer = nullptr;
    for (Modulator* modulator : target->modulatorsForProperty(name)) {
        // The first randomizer found is reused. The cast assigns null for other modulator types,
        // so the pointer is null after the loop if there was none.
        if ((randomizer = qobject_cast<RandomizerModulator*>(modulator)))
            break;
    }
    if (!randomizer) {
        // Attaching makes the object hold the new modulator, which outlives the local pointer.
        const ManagedObjectPtr made = createNewObject(target, QStringLiteral("RandomizerModulator"));
        randomizer = qobject_cast<RandomizerModulator*>(made.data());
        // A failed creation or an object of another type ends the call here, before anything is
        // attached.
        if (!randomizer)
            return;
        randomizer->attachTo(target, name);
    }
    // For a decibel property the percentage is scaled to 80: 25 becomes 25 / 100 * 80 = 20.
    // Otherwise 25 is written as 25.
    const float amount = randomizer->isModulatingDecibelProperty() ? percentage / 100.0f * 80.0f : percentage;
    randomizer->setPropertyValue("amount", amount);
}

Menu* SinglePropertyControlGraphicsWidget::createContextMenu()
{
    if (!mAccessor)
        return nullptr;
    auto* menu = new Menu;
    // The model and context object are set before any action is added, so they are in place while
    // the commands are being added.
    menu->setBulkEditModel(bulkEditModel());
    menu->setContextObject(bulkEditModel());
    addContextMenuActions(menu, mAccessor);
    menu->addSeparator();
    addCommandAction(menu, new RemoveRandomizerModulatorCommand(mAccessor));
    menu->addSeparator();
    addCommandAction(menu, new SetInitialParameterValueCommand(mAccessor));
    return menu;
}

void SinglePropertyControlGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!mAccessor || !displayAutomationMenuForMousePosition(event->pos())) {
        // Ignoring the event lets the scene offer it to the items beneath, so a refused position
        // does not swallow the right click.
        event->ignore();
        return;
    }
    showContextMenu(createContextMenu(), event);
}
