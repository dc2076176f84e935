/*
 * Feeds context changes to a control's accessors and builds the menu entries that act on them. The
 * add methods fill a QMenu, and showContextMenu() runs it and deletes it. Checkable entries carry
 * their accessor in the action's data, and the slots get it back through senderAccessor(). When
 * triggered, the slots ask for the flip or scope state again instead of relying on what the menu
 * showed.
 */
#include "Controls/ControlGraphicsWidget.h"

#include "AutomatablePropertyAccessor.h"
#include "Deck/PropertyMenuCommands.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Menu.h"
#include "Model/AutomatableObject.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/Snapshot.h"
#include "UndoMacroScope.h"

#include <QAction>
#include <QGraphicsSceneContextMenuEvent>

#include <memory>

ControlGraphicsWidget::ControlGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
{
}

void ControlGraphicsWidget::updateBulkEditModel(BulkEditModel* model)
{
    for (PropertyAccessor* accessor : propertyAccessors())
        accessor->setBulkEditModel(model);
}

void ControlGraphicsWidget::updateSnapshot(Snapshot* snapshot)
{
    for (PropertyAccessor* accessor : propertyAccessors()) {
        if (auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor))
            automatable->setActiveSnapshot(snapshot);
    }
}

namespace {

void addSeparatorTo(QMenu* menu)
{
    // QMenu's function isn't virtual, so a call through the QMenu pointer would go past any
    // version that Menu declares.
    if (auto* own = qobject_cast<Menu*>(menu))
        own->addSeparator();
    else
        menu->addSeparator();
}

// A checkable entry that carries its accessor for the slot it triggers.
QAction* addAccessorAction(QMenu* menu, const QString& text, PropertyAccessor* accessor, bool checked)
{
    auto* action = new QAction(text, menu);
    // Stored as a QObject pointer, the type senderAccessor() reads back. The variant doesn't own
    // it, so the accessor has to outlive the menu.
    action->setData(QVariant::fromValue<QObject*>(accessor));
    action->setCheckable(true);
    action->setChecked(checked);
    action->setEnabled(true);
    if (auto* own = qobject_cast<Menu*>(menu))
        own->addAction(action);
    else
        menu->addAction(action);
    return action;
}

} // namespace

void ControlGraphicsWidget::addContextMenuActions(QMenu* menu, PropertyAccessor* accessor)
{
    addParameterCommands(menu, accessor);

    auto* modulation = new Menu(tr("Add Modulation"), menu);
    modulation->setBulkEditModel(bulkEditModel());
    modulation->setContextObject(bulkEditModel());
    modulation->menuAction()->setVisible(false);
    menu->addMenu(modulation);
    addCommandAction(modulation, new ToggleRandomizerModulatorCommand(accessor));
    addCommandAction(modulation, new ToggleADSRModulatorCommand(accessor));
    addCommandAction(modulation, new ToggleSidechainModulatorCommand(accessor));
    addCommandAction(modulation, new ToggleAutopitchModulatorCommand(accessor));
    addSeparatorTo(menu);
    addCommandAction(menu, new RemoveAllModulatorsCommand(accessor));

    addFlipToFadersAction(menu, accessor);
    if (accessor->isScopable()) {
        QAction* scope = addAccessorAction(menu, tr("Scope In"), accessor, accessor->isScopedIn());
        connect(scope, &QAction::triggered, this, &ControlGraphicsWidget::scopeInProperty);
    }
}

void ControlGraphicsWidget::addParameterCommands(QMenu* menu, PropertyAccessor* accessor)
{
    addCommandAction(menu, new ExposeAsParameterCommand(accessor));
    addCommandAction(menu, new ToggleAutomationTrackCommand(accessor));
}

void ControlGraphicsWidget::addFlipToFadersAction(QMenu* menu, PropertyAccessor* accessor)
{
    auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor);
    MixerStripPropertyFlipLogic* flipLogic = mixerStripPropertyFlipLogic();
    PropertyDescriptor* descriptor = accessor->descriptor();
    // A null descriptor, or one of another kind, fails all four casts, and the menu then gets
    // neither the separator nor the entry.
    if (automatable && flipLogic
        && (qobject_cast<FloatPropertyDescriptor*>(descriptor) || qobject_cast<IntPropertyDescriptor*>(descriptor)
            || qobject_cast<EnumPropertyDescriptor*>(descriptor) || qobject_cast<BoolPropertyDescriptor*>(descriptor))) {
        addSeparatorTo(menu);
        QAction* flip = addAccessorAction(menu, tr("Flip To Faders"), accessor,
            flipLogic->isFlipped(accessor->object(), accessor->propertyName()));
        connect(flip, &QAction::triggered, this, &ControlGraphicsWidget::toggleFlipToFaders);
    }
}

// The label and check mark match the scope entry of addContextMenuActions(), but this one triggers
// scopeInObject(), which acts on the accessor's whole object instead of the single property.
void ControlGraphicsWidget::addScopeInObjectAction(QMenu* menu, PropertyAccessor* accessor)
{
    if (!accessor || !accessor->isScopable())
        return;
    QAction* scope = addAccessorAction(menu, tr("Scope In"), accessor, accessor->isScopedIn());
    connect(scope, &QAction::triggered, this, &ControlGraphicsWidget::scopeInObject);
}

// Gives null when the sender is no action or its data holds no accessor, so the slots have to
// check the result.
PropertyAccessor* ControlGraphicsWidget::senderAccessor() const
{
    auto* action = qobject_cast<QAction*>(sender());
    return action ? qobject_cast<PropertyAccessor*>(action->data().value<QObject*>()) : nullptr;
}

void ControlGraphicsWidget::toggleFlipToFaders()
{
    auto* accessor = qobject_cast<AutomatablePropertyAccessor*>(senderAccessor());
    MixerStripPropertyFlipLogic* flipLogic = mixerStripPropertyFlipLogic();
    if (!accessor || !flipLogic)
        return;
    // The logic's state decides, not the action's check mark, which Qt has already inverted when
    // triggered() arrives. For a flipped property the click unchecks the entry while isFlipped()
    // still returns true, so clearFlip() runs.
    if (flipLogic->isFlipped(accessor->object(), accessor->propertyName()))
        flipLogic->clearFlip();
    else
        flipLogic->flipTo(accessor->object(), accessor->propertyName());
}

void ControlGraphicsWidget::scopeInProperty()
{
    PropertyAccessor* accessor = senderAccessor();
    if (!accessor)
        return;
    if (accessor->isScopedIn()) {
        // The macro object is a named local, so it lives to the end of the branch and the scope
        // change falls within its lifetime.
        UndoMacroScope scope(tr("Scope Out %1").arg(accessor->displayName()));
        accessor->scopeOut();
    } else {
        UndoMacroScope scope(tr("Scope In %1").arg(accessor->displayName()));
        accessor->scopeIn();
    }
}

// Needs an automatable accessor with an active snapshot and an automatable object; if one is
// missing, it returns before an undo macro is opened. The accessor's own scope state decides the
// direction for the whole object.
void ControlGraphicsWidget::scopeInObject()
{
    auto* accessor = qobject_cast<AutomatablePropertyAccessor*>(senderAccessor());
    Snapshot* snapshot = accessor ? accessor->activeSnapshot() : nullptr;
    auto* object = accessor ? qobject_cast<AutomatableObject*>(accessor->object()) : nullptr;
    if (!snapshot || !object)
        return;
    const QString name = object->uiName();
    if (accessor->isScopedIn()) {
        UndoMacroScope scope(tr("Scope Out %1").arg(name));
        snapshot->removeObjectFromScope(object);
    } else {
        UndoMacroScope scope(tr("Scope In %1").arg(name));
        snapshot->addObjectToScope(object);
    }
}

void ControlGraphicsWidget::showContextMenu(QMenu* menu, QGraphicsSceneContextMenuEvent* event)
{
    // Ownership is taken before the checks, so a menu that isn't shown is deleted as well.
    const std::unique_ptr<QMenu> owned(menu);
    if (!owned || !hasVisibleEntry(owned.get())) {
        event->ignore();
        return;
    }
    event->accept();
    // exec() blocks until the menu closes, so the slots run while the actions and the accessor
    // pointers in their data still exist.
    owned->exec(event->screenPos());
}
