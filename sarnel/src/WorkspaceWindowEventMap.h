#pragma once

#include "WorkspaceWindowEvent.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVector>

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


    // What makes a binding replace another: request id, window type, window, area and sender.
    struct Key
    {
        const QWidget* sender;
        int id;
        int windowType;
        const void* window;
        int area;
        bool operator==(const Key& other) const
        {
            return sender == other.sender && id == other.id && windowType == other.windowType
                && window == other.window && area == other.area;
        }
    };
    friend uint qHash(const Key& key, uint seed);
    static Key keyOf(const WorkspaceWindowEventMapping& mapping);
    // Drops a binding in place (its sender cleared, its command released); the list is
    // compacted once dropped bindings outnumber the others.
    void drop(WorkspaceWindowEventMapping& mapping);
    void compactWhenSparse();

    // Oldest first, in one block so that a request's scan reads it in order; dropped bindings
    // keep their place until the next compaction. The index gives each binding's position.
    QVector<WorkspaceWindowEventMapping> mMappings;
    QHash<Key, int> mIndex;
    int mDropped = 0;
};

// The widget's window is the active workspace window and the area is any area (8) or that
// window's active area.
bool isWidgetInActiveWindowArea(const QWidget* widget, int area);
// The same for an item of a scene shown in the active workspace window.
bool isGraphicsItemInActiveWindowArea(const QGraphicsItem* item, int area);
