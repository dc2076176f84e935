#include "Workspace/WorkspaceWindowEventAction.h"

#include "Workspace/WorkspaceMenu.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEventMap.h"

#include <QMenu>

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

WorkspaceWindowEvent WorkspaceWindowEventAction::event() const
{
    return WorkspaceWindowEvent(workspaceWindowAndWorkspace(workspaceWindowForAction(this)), mRequest);
}

void WorkspaceWindowEventAction::sendRequest()
{
    WorkspaceWindowEvent request = event();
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
    uninstallDynamicAction();
    const WorkspaceWindowEvent request = event();
    mDynamicAction = WorkspaceWindowEventMap::instance()->createActionForEvent(&request, menu);
    if (mDynamicAction) {
        mDynamicAction->setShortcuts(shortcuts());
        menu->insertAction(this, mDynamicAction);
    }
    setEnabled(false);
    setVisible(mDynamicAction == nullptr);
}

void WorkspaceWindowEventMappingAction::uninstallDynamicAction()
{
    if (mDynamicAction) {
        // The menu hides before the chosen action's signal is delivered.
        if (QMenu* sub = mDynamicAction->menu())
            sub->deleteLater();
        mDynamicAction->deleteLater();
        // Out of the menu at once, so that a menu opened again never shows it twice.
        if (auto* menu = qobject_cast<QMenu*>(parent()))
            menu->removeAction(mDynamicAction);
    }
    mDynamicAction = nullptr;
    setEnabled(true);
    setVisible(true);
}

bool WorkspaceWindowEventMappingActionForAltModifier::eventFilter(QObject*, QEvent*)
{
    return false;
}
