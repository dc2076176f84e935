/*
 * Keeps one list of command bindings and answers each window request from it. Views add bindings
 * through the static entry point, which uses the single shared map; an index from binding key to
 * list position finds the binding that a new one replaces. A request is resolved to one target
 * window, the bindings are filtered against it and sorted by area, and the first command that can
 * execute is run or lends its action. Removed bindings leave holes in the list, so code that walks
 * it must skip entries with a null sender until a compaction closes the gaps.
 */
#include "WorkspaceWindowEventMap.h"

#include "Command.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

#include <algorithm>

namespace {

// The window a request is for: its own window while that is open, else the most recently
// activated window of the object's project; null when there is none.
WorkspaceWindow* targetWindow(const WorkspaceWindowEventScope& scope)
{
    WorkspaceWindowContext* context = WorkspaceWindowContext::instance();
    // A named window that is no longer open ends the search here; the scope's object is not tried
    // instead.
    if (scope.window)
        return context->contains(scope.window) ? scope.window : nullptr;
    // The context returns every window of all projects for a null object, so without this test the
    // request would reach an unrelated window.
    if (!scope.object)
        return nullptr;
    return context->windowsOfWorkspace(scope.object).value(0);
}

// Any-area bindings fit whatever is focused. Otherwise the binding's mask must contain the active
// area: with area 2 active, mask 6 fits (6 & 2 is 2) and mask 4 does not. Active area 0 needs its
// own case, because x & 0 equals 0 for every mask and all bindings would fit.
bool areaFits(int bindingArea, int activeArea)
{
    if (bindingArea & WorkspaceWindowArea::AnyArea)
        return true;
    if (activeArea == 0)
        return bindingArea == 0;
    return (bindingArea & activeArea) == activeArea;
}

} // namespace

// Must cover the same fields as the key's equality, so that equal keys hash alike.
uint qHash(const WorkspaceWindowEventMap::Key& key, uint seed)
{
    QtPrivate::QHashCombine combine;
    uint hash = combine(seed, key.sender);
    hash = combine(hash, key.id);
    hash = combine(hash, key.windowType);
    hash = combine(hash, key.window);
    return combine(hash, key.area);
}

WorkspaceWindowEventMap* WorkspaceWindowEventMap::instance()
{
    // Allocated once and not deleted, so the map is still there while static objects are destroyed
    // at exit.
    static WorkspaceWindowEventMap* map = new WorkspaceWindowEventMap;
    return map;
}

void WorkspaceWindowEventMap::addMapping(QWidget* sender, const WorkspaceWindowEventRequest& request, int area,
                                         Command* command)
{
    instance()->add(sender, request, area, command);
}

void WorkspaceWindowEventMap::add(QWidget* sender, const WorkspaceWindowEventRequest& request, int area,
                                  Command* command)
{
    // Nothing is taken over in this case: a command passed with a null sender keeps its parent.
    if (!sender || !command)
        return;
    command->setParent(this);
    WorkspaceWindowEventMapping mapping;
    mapping.request = request;
    mapping.area = area;
    mapping.sender = sender;
    // Release goes through deleteLater, so a command replaced from within its own call is not
    // destroyed at that point.
    mapping.command = std::shared_ptr<Command>(command, [](Command* old) { old->deleteLater(); });

    const Key key = keyOf(mapping);
    const auto old = mIndex.constFind(key);
    if (old != mIndex.constEnd())
        drop(mMappings[old.value()]);
    // The sender stays connected: the new binding refers to it.
    mIndex.insert(key, mMappings.size());
    // The position indexed just above is the list size before this append, so the two steps must
    // keep their order. A replacement thus goes to the end: replacing entry 3 of 10 leaves a hole
    // at 3 and indexes the new binding at 10.
    mMappings.append(std::move(mapping));
    connect(sender, &QObject::destroyed, this, &WorkspaceWindowEventMap::removeMappingsForSender, Qt::UniqueConnection);
    command->setContextFromWidget(sender);
    compactWhenSparse();
}

WorkspaceWindowEventMap::Key WorkspaceWindowEventMap::keyOf(const WorkspaceWindowEventMapping& mapping)
{
    return { mapping.sender, mapping.request.id, mapping.request.windowType, mapping.request.window, mapping.area };
}

// Leaves the index alone; callers overwrite or remove the entry, using a key taken before the
// sender is cleared.
void WorkspaceWindowEventMap::drop(WorkspaceWindowEventMapping& mapping)
{
    mapping.sender = nullptr;
    mapping.command.reset();
    ++mDropped;
}

void WorkspaceWindowEventMap::compactWhenSparse()
{
    // Compacts from 64 holes on, if they make up at least half the list: 64 of 128 does, 64 of 129
    // does not.
    if (mDropped < 64 || mDropped * 2 < mMappings.size())
        return;
    QVector<WorkspaceWindowEventMapping> kept;
    kept.reserve(mMappings.size() - mDropped);
    for (const WorkspaceWindowEventMapping& mapping : qAsConst(mMappings)) {
        if (mapping.sender)
            kept.append(mapping);
    }
    mMappings = std::move(kept);
    mDropped = 0;
    // Every position may have shifted, so the index is rebuilt; the kept bindings stay oldest
    // first.
    mIndex.clear();
    for (int i = 0; i < mMappings.size(); ++i)
        mIndex.insert(keyOf(mMappings.at(i)), i);
}

void WorkspaceWindowEventMap::removeMappingsForSender()
{
    QObject* gone = sender();
    for (WorkspaceWindowEventMapping& mapping : mMappings) {
        if (mapping.sender && mapping.sender == gone) {
            // Has to come before the drop, which clears the sender that is part of the key.
            mIndex.remove(keyOf(mapping));
            drop(mapping);
        }
    }
    disconnect(gone, nullptr, this, nullptr);
    compactWhenSparse();
}

QList<Command*> WorkspaceWindowEventMap::matchingCommands(const WorkspaceWindowEvent* event) const
{
    const WorkspaceWindow* window = targetWindow(event->scope());
    if (!window)
        return {};
    const WorkspaceWindowEventRequest request = event->request();
    const int activeArea = window->activeArea();
    QList<const WorkspaceWindowEventMapping*> matching;
    for (const WorkspaceWindowEventMapping& mapping : qAsConst(mMappings)) {
        // The sender is tested first because a dropped binding still holds its request and could
        // match.
        if (!mapping.sender || !mapping.request.sameTarget(request) || !areaFits(mapping.area, activeArea))
            continue;
        if (!mapping.sender->isVisible() || mapping.sender->window() != window)
            continue;
        matching.append(&mapping);
    }
    // By area, the older binding first among equal areas (the list is oldest first).
    std::stable_sort(matching.begin(), matching.end(),
        [](const WorkspaceWindowEventMapping* a, const WorkspaceWindowEventMapping* b) { return a->area < b->area; });
    // Commands are copied out because the collected pointers lead into the list, which callers may
    // change by running a command.
    QList<Command*> commands;
    commands.reserve(matching.size());
    for (const WorkspaceWindowEventMapping* mapping : qAsConst(matching))
        commands.append(mapping->command.get());
    return commands;
}

Command* WorkspaceWindowEventMap::findCommand(const WorkspaceWindowEvent* event) const
{
    // The matching commands are taken first: one asked whether it can run may bind or release
    // commands itself; released ones are deleted only later, from the event loop.
    for (Command* command : matchingCommands(event)) {
        if (command->canExecute())
            return command;
    }
    return nullptr;
}

void WorkspaceWindowEventMap::handleEvent(const WorkspaceWindowEvent* event)
{
    if (Command* command = findCommand(event))
        command->execute();
}

QAction* WorkspaceWindowEventMap::createActionForEvent(const WorkspaceWindowEvent* event, QObject* parent) const
{
    // Without a command that can run, the first bound one shows its own text, greyed.
    const QList<Command*> commands = matchingCommands(event);
    const auto runnable = std::find_if(commands.cbegin(), commands.cend(), [](Command* c) { return c->canExecute(); });
    Command* command = runnable != commands.cend() ? *runnable : commands.value(0);
    return command ? command->createAction(parent) : nullptr;
}

int WorkspaceWindowEventMap::mappingCount(const QWidget* sender) const
{
    // Without the test for a set sender, a null argument would count the dropped bindings.
    return int(std::count_if(mMappings.cbegin(), mMappings.cend(),
        [sender](const WorkspaceWindowEventMapping& m) { return m.sender && m.sender == sender; }));
}

bool isWidgetInActiveWindowArea(const QWidget* widget, int area)
{
    const auto* window = widget ? qobject_cast<const WorkspaceWindow*>(widget->window()) : nullptr;
    if (!window || !window->isActiveWindow())
        return false;
    // Compares for equality, not as a mask: area 6 does not match active area 2 here.
    return area == WorkspaceWindowArea::AnyArea || area == window->activeArea();
}

bool isGraphicsItemInActiveWindowArea(const QGraphicsItem* item, int area)
{
    const QGraphicsScene* scene = item ? item->scene() : nullptr;
    if (!scene)
        return false;
    for (const WorkspaceWindow* window : WorkspaceWindowContext::instance()->windowsOfWorkspace(nullptr)) {
        // A scene can have views in several windows; only the active one may answer, and if it
        // does not show the scene the result is false.
        if (!window->isActiveWindow())
            continue;
        const QList<QGraphicsView*> views = scene->views();
        const bool shown = std::any_of(views.cbegin(), views.cend(),
            [window](const QGraphicsView* view) { return view->window() == window; });
        if (shown)
            return area == WorkspaceWindowArea::AnyArea || area == window->activeArea();
    }
    return false;
}
