/*
 * Backs one control with a list of property accessors and keeps its look in step with all of them.
 * Adding or clearing accessors, and every change signal from one, ends in two virtual hooks: one
 * gets the combined scope state, the other says that analogous values changed. Call
 * beginValueChange before writing values, so that each property is scoped in and its edit is open.
 * The context menu is built afresh from the same list on each call.
 */
#include "Controls/MultiplePropertyControlGraphicsWidget.h"

#include "AutomatablePropertyAccessor.h"
#include "Deck/PropertyMenuCommands.h"
#include "Menu.h"
#include "MergingUndoMacroCommand.h"
#include "UndoMacroScope.h"

#include <QGraphicsSceneContextMenuEvent>

#include <algorithm>
#include <memory>

MultiplePropertyControlGraphicsWidget::MultiplePropertyControlGraphicsWidget(QGraphicsItem* parent)
    : ControlGraphicsWidget(parent)
{
}

void MultiplePropertyControlGraphicsWidget::addPropertyAccessor(PropertyAccessor* accessor)
{
    if (!accessor)
        return;
    accessor->setParent(this);
    mAccessors.append(accessor);
    updateSnapshot(snapshot());
    updateBulkEditModel(bulkEditModel());
    connect(accessor, &PropertyAccessor::scopeChanged, this,
        &MultiplePropertyControlGraphicsWidget::triggerUpdateForScopeChanged);
    connect(accessor, &PropertyAccessor::analogousValuesChanged, this,
        &MultiplePropertyControlGraphicsWidget::triggerUpdateForAnalogousValuesChanged);
    // The connections above report only later changes, so both hooks run once here to show the
    // state the new accessor brings.
    updateControlForScopeChanged(isScopedIn());
    updateControlForAnalogousValuesChanged();
}

void MultiplePropertyControlGraphicsWidget::clearPropertyAccessors()
{
    // Works on a copy and empties the member first, so that code running during the deletes finds
    // an empty list and no dangling pointers.
    const QList<PropertyAccessor*> accessors = mAccessors;
    mAccessors.clear();
    for (PropertyAccessor* accessor : accessors) {
        disconnect(accessor, nullptr, this, nullptr);
        delete accessor;
    }
    updateControlForScopeChanged(isScopedIn());
    updateControlForAnalogousValuesChanged();
}

void MultiplePropertyControlGraphicsWidget::beginValueChange()
{
    for (PropertyAccessor* accessor : mAccessors) {
        auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor);
        // The undo macro closes at the end of this block, before beginEdit. Accessors that are not
        // automatable skip straight to beginEdit.
        if (automatable && !automatable->isScopedIn()) {
            UndoMacroScope scope(tr("Scope In %1").arg(tr("Control")), new MergingUndoMacroCommand);
            automatable->scopeIn();
        }
        accessor->beginEdit();
    }
}

bool MultiplePropertyControlGraphicsWidget::isScopedIn() const
{
    return std::all_of(mAccessors.begin(), mAccessors.end(), [](PropertyAccessor* a) { return a->isScopedIn(); });
}

bool MultiplePropertyControlGraphicsWidget::hasAnalogousValues() const
{
    return std::any_of(
        mAccessors.begin(), mAccessors.end(), [](PropertyAccessor* a) { return !a->analogousValues().isEmpty(); });
}

void MultiplePropertyControlGraphicsWidget::triggerUpdateForScopeChanged()
{
    // Asks the whole list again, since one accessor's signal says nothing about the others: with
    // three accessors, one leaving the scope is enough to pass false.
    updateControlForScopeChanged(isScopedIn());
}

void MultiplePropertyControlGraphicsWidget::triggerUpdateForAnalogousValuesChanged()
{
    updateControlForAnalogousValuesChanged();
}

QMenu* MultiplePropertyControlGraphicsWidget::createContextMenu()
{
    // A tool menu, so that the commands in it learn the bulk-edit model.
    auto* menu = new Menu;
    menu->setBulkEditModel(bulkEditModel());
    menu->setContextObject(bulkEditModel());
    for (PropertyAccessor* accessor : mAccessors) {
        auto* sub = new Menu(accessor->displayName(), menu);
        sub->setBulkEditModel(bulkEditModel());
        sub->setContextObject(bulkEditModel());
        addContextMenuActions(sub, accessor);
        if (hasVisibleEntry(sub)) {
            sub->menuAction()->setVisible(true);
            // The qualified call picks QMenu's overload that takes an existing menu.
            menu->QMenu::addMenu(sub);
        } else {
            delete sub;
        }
    }
    menu->addSeparator();
    addContextMenuExtras(menu);
    // An empty list has no first accessor to take, so this entry needs the check.
    if (!mAccessors.isEmpty()) {
        menu->addSeparator();
        addCommandAction(menu, new RemoveRandomizerModulatorCommand(mAccessors.first()));
    }
    return menu;
}

void MultiplePropertyControlGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!displayAutomationMenuForMousePosition(event->pos())) {
        event->ignore();
        return;
    }
    showContextMenu(createContextMenu(), event);
}
