/*
 * Turns a chosen menu item or its shortcut into a request sent to the window that owns the menu.
 * sendRequest builds the event, puts up an indication for long edits and sends it. A mapping
 * action also follows its menu: on aboutToShow it puts the answering command's action in its
 * place, and on aboutToHide it takes that out and becomes usable by shortcut again. Long edits go
 * through sendRequest on both paths, so they show the same indication.
 */
#include "Workspace/WorkspaceWindowEventAction.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "UndoStack.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/WorkspaceMenu.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEventMap.h"

#include <QMenu>

#include <memory>

namespace {

// The edits that may touch thousands of objects at once, and what their indication says.
QString longEditMessage(const WorkspaceWindowEvent& event)
{
    // An empty result means that the request is no long edit, which both longEditIndication and
    // installDynamicAction test. With an undo text of "Move", Undo gives "Undoing Move..."; with
    // no stack or no text it gives "Undoing...".
    ManagedObjectDataSet* dataSet = event.scope().dataSet();
    UndoStack* stack = dataSet ? dataSet->undoStack() : nullptr;
    switch (event.request().id) {
    case WorkspaceWindowEventRequest::Delete:
        return WorkspaceWindowEventAction::tr("Deleting...");
    case WorkspaceWindowEventRequest::Duplicate:
        return WorkspaceWindowEventAction::tr("Duplicating...");
    case WorkspaceWindowEventRequest::Paste:
        return WorkspaceWindowEventAction::tr("Pasting...");
    case WorkspaceWindowEventRequest::Undo:
        return stack && !stack->undoText().isEmpty() ? WorkspaceWindowEventAction::tr("Undoing %1...").arg(stack->undoText())
                                                     : WorkspaceWindowEventAction::tr("Undoing...");
    case WorkspaceWindowEventRequest::Redo:
        return stack && !stack->redoText().isEmpty() ? WorkspaceWindowEventAction::tr("Redoing %1...").arg(stack->redoText())
                                                     : WorkspaceWindowEventAction::tr("Redoing...");
    default:
        return QString();
    }
}

// For a long edit, the indication that says so once it has run half a second: the project's
// changes tick it as the edit goes.
std::unique_ptr<BusyIndication> longEditIndication(const WorkspaceWindowEvent& event)
{
    const QString message = longEditMessage(event);
    if (message.isEmpty())
        return nullptr;
    auto busy = std::make_unique<BusyIndication>(message);
    busy->tickOn(event.scope().dataSet(), &ManagedObjectDataSet::objectChanged);
    return busy;
}

} // namespace

WorkspaceWindowEventAction::WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request,
                                                       const QList<QKeySequence>& shortcuts, QObject* parent)
    : QAction(text, parent)
    , mRequest(request)
{
    setShortcuts(shortcuts);
    connect(this, &QAction::triggered, this, &WorkspaceWindowEventAction::sendRequest);
}

WorkspaceWindowEventAction::WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request,
                                                       const QKeySequence& shortcut, QObject* parent)
    : WorkspaceWindowEventAction(text, request, QList<QKeySequence>{ shortcut }, parent)
{
}

WorkspaceWindowEventAction::WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request,
                                                       QObject* parent)
    : WorkspaceWindowEventAction(text, request, QList<QKeySequence>(), parent)
{
}

WorkspaceWindowEventAction::~WorkspaceWindowEventAction() = default;

// Built afresh on each call, so it names the window that the parent menus lead to now.
WorkspaceWindowEvent WorkspaceWindowEventAction::event() const
{
    return WorkspaceWindowEvent(workspaceWindowAndWorkspace(workspaceWindowForAction(this)), mRequest);
}

void WorkspaceWindowEventAction::sendRequest()
{
    WorkspaceWindowEvent request = event();
    // Made before sending, while the undo stack's text still names the edit about to be undone or
    // redone, and held until the send returns. It is null for other requests.
    const std::unique_ptr<BusyIndication> busy = longEditIndication(request);
    sendWorkspaceWindowEvent(&request);
}

WorkspaceWindowEventMappingAction::WorkspaceWindowEventMappingAction(const QString& text,
    const WorkspaceWindowEventRequest& request, const QList<QKeySequence>& shortcuts, QMenu* parent)
    : WorkspaceWindowEventAction(text, request, shortcuts, parent)
{
    connectMenu(parent);
}

WorkspaceWindowEventMappingAction::WorkspaceWindowEventMappingAction(const QString& text,
    const WorkspaceWindowEventRequest& request, const QKeySequence& shortcut, QMenu* parent)
    : WorkspaceWindowEventAction(text, request, shortcut, parent)
{
    connectMenu(parent);
}

WorkspaceWindowEventMappingAction::WorkspaceWindowEventMappingAction(const QString& text,
    const WorkspaceWindowEventRequest& request, QMenu* parent)
    : WorkspaceWindowEventAction(text, request, parent)
{
    connectMenu(parent);
}

// The menu's own signals drive the swap, so the action must sit in the menu it is connected to:
// installDynamicAction inserts the replacement before this action there.
void WorkspaceWindowEventMappingAction::connectMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &WorkspaceWindowEventMappingAction::installDynamicAction);
    connect(menu, &QMenu::aboutToHide, this, &WorkspaceWindowEventMappingAction::uninstallDynamicAction);
}

void WorkspaceWindowEventMappingAction::installDynamicAction()
{
    auto* menu = qobject_cast<QMenu*>(parent());
    if (!menu)
        return;
    // Clears a replacement left from an earlier showing, so that two calls in a row do not leave
    // two in the menu.
    uninstallDynamicAction();
    const WorkspaceWindowEvent request = event();
    mDynamicAction = WorkspaceWindowEventMap::instance()->createActionForEvent(&request, menu);
    if (mDynamicAction && !longEditMessage(request).isEmpty()) {
        // Chosen, it sends the request as the shortcut does, with the long edit's indication: the
        // command's own connection is the action's only one while it is not in the menu yet.
        QObject::disconnect(mDynamicAction, &QAction::triggered, nullptr, nullptr);
        connect(mDynamicAction, &QAction::triggered, this, &WorkspaceWindowEventAction::sendRequest);
    }
    if (mDynamicAction) {
        // The replacement shows this item's shortcuts. This action is disabled below, so the same
        // keys do not belong to two enabled actions while the menu is open.
        mDynamicAction->setShortcuts(shortcuts());
        menu->insertAction(this, mDynamicAction);
    }
    setEnabled(false);
    // Either the replacement is seen or this greyed item, not both.
    setVisible(mDynamicAction == nullptr);
}

// Does no harm when nothing is installed: it then just enables and shows this action.
void WorkspaceWindowEventMappingAction::uninstallDynamicAction()
{
    if (mDynamicAction) {
        // The menu hides before the chosen action's signal is delivered.
        if (QMenu* sub = mDynamicAction->menu())
            sub->deleteLater();
        // Deleted later, not now, because the action still has to emit triggered when it was the
        // one chosen.
        mDynamicAction->deleteLater();
        // Out of the menu at once, so that a menu opened again never shows it twice.
        if (auto* menu = qobject_cast<QMenu*>(parent()))
            menu->removeAction(mDynamicAction);
    }
    mDynamicAction = nullptr;
    // A disabled action's shortcut does not fire, so the item has to be enabled while the menu is
    // closed.
    setEnabled(true);
    setVisible(true);
}

bool WorkspaceWindowEventMappingActionForAltModifier::eventFilter(QObject*, QEvent*)
{
    return false;
}
