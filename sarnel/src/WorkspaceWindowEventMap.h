#pragma once

#include "WorkspaceWindowEvent.h"

#include <QList>
#include <QObject>

#include <memory>

class Command;
class QAction;
class QGraphicsItem;
class QWidget;

// One binding of a command to a request, for a widget of a window and a mask of window areas.
struct WorkspaceWindowEventMapping
{
    WorkspaceWindowEventRequest request;
    int area = 0;
    QWidget* sender = nullptr;
    // Shared by copies of the binding; the command goes (later, from the event loop) with the
    // last binding that holds it.
    std::shared_ptr<Command> command;
};

// Which command answers a request: views bind their commands to requests for one of their
// widgets and a window area; a request runs the first command that can run among the bindings
// whose widget is shown in the target window and whose area fits that window's focused area,
// the active area's own bindings first, then those of any area.
class WorkspaceWindowEventMap : public QObject
{
    Q_OBJECT
public:
    static WorkspaceWindowEventMap* instance();

    // Binds the command, replacing an earlier binding of the same request, area and sender;
    // the map owns the command from then on.
    static void addMapping(QWidget* sender, const WorkspaceWindowEventRequest& request, int area, Command* command);

    Command* findCommand(const WorkspaceWindowEvent* event) const;
    // The commands bound for the event's target window and its active area, in the order they
    // are asked.
    QList<Command*> matchingCommands(const WorkspaceWindowEvent* event) const;
    // Runs the command that answers the event; nothing when none does.
    void handleEvent(const WorkspaceWindowEvent* event);
    // The answering command's own action for the parent; without one, that of the first bound
    // command (greyed); null when nothing is bound.
    QAction* createActionForEvent(const WorkspaceWindowEvent* event, QObject* parent) const;
    int mappingCount(const QWidget* sender) const;

public slots:
    void removeMappingsForSender();

private:
    WorkspaceWindowEventMap() = default;
    void add(QWidget* sender, const WorkspaceWindowEventRequest& request, int area, Command* command);
    void releaseSenderWhenUnused(QWidget* sender);

    // Newest first.
    QList<WorkspaceWindowEventMapping> mMappings;
};

// The widget's window is the active workspace window and the area is any area (8) or that
// window's active area.
bool isWidgetInActiveWindowArea(const QWidget* widget, int area);
// The same for an item of a scene shown in the active workspace window.
bool isGraphicsItemInActiveWindowArea(const QGraphicsItem* item, int area);
