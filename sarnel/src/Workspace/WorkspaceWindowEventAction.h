#pragma once

#include "WorkspaceWindowEvent.h"

#include <QAction>
#include <QKeySequence>
#include <QList>

// A menu item that sends a request for its window when triggered (or by its shortcut).
class WorkspaceWindowEventAction : public QAction
{
    Q_OBJECT
public:
    WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request,
                               const QList<QKeySequence>& shortcuts, QObject* parent);
    WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request,
                               const QKeySequence& shortcut, QObject* parent);
    WorkspaceWindowEventAction(const QString& text, const WorkspaceWindowEventRequest& request, QObject* parent);
    ~WorkspaceWindowEventAction() override;

    WorkspaceWindowEventRequest request() const { return mRequest; }

public slots:
    void sendRequest();

protected:
    // The event for this action's window and its project.
    WorkspaceWindowEvent event() const;

private:
    const WorkspaceWindowEventRequest mRequest;
};

// While its menu is open, shows in its place the action of the command that would answer its
// request now (text, enabled state, check mark), or itself greyed when none would. While the
// menu is closed it is enabled, so its shortcut sends the request.
class WorkspaceWindowEventMappingAction : public WorkspaceWindowEventAction
{
    Q_OBJECT
public:
    // `parent` must be the menu that shows the action.
    WorkspaceWindowEventMappingAction(const QString& text, const WorkspaceWindowEventRequest& request,
                                      const QList<QKeySequence>& shortcuts, QMenu* parent);
    WorkspaceWindowEventMappingAction(const QString& text, const WorkspaceWindowEventRequest& request,
                                      const QKeySequence& shortcut, QMenu* parent);
    WorkspaceWindowEventMappingAction(const QString& text, const WorkspaceWindowEventRequest& request, QMenu* parent);

    QAction* dynamicAction() const { return mDynamicAction; }

public slots:
    void installDynamicAction();
    void uninstallDynamicAction();

private:
    void connectMenu(QMenu* menu);

    QAction* mDynamicAction = nullptr;
};

// A mapping action for items whose shortcut holds Alt; it filters no event.
class WorkspaceWindowEventMappingActionForAltModifier : public WorkspaceWindowEventMappingAction
{
    Q_OBJECT
public:
    using WorkspaceWindowEventMappingAction::WorkspaceWindowEventMappingAction;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
