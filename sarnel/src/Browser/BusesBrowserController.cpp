/*
 * Shows the mixer's bus tree as browser rows and turns drags, menu entries and footer buttons into
 * routing changes. Routing code does not touch the rows: it changes the groups, whose signals
 * reach insertInputToGroup, removeInputFromGroup and moveInputInGroup through the connections
 * watchBus makes. The master is the root and has no row, so an invalid index stands for it. Drops
 * go through rerouteBus, which asks about name conflicts, and a Cancelled outcome travels up to
 * the method that holds the undo macro. Input indexes double as row numbers, so both must keep one
 * order.
 */
#include "Browser/BusesBrowserController.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "AssetBrowser/AssetCommands.h"
#include "Browser/BrowserItemAdapter.h"
#include "Browser/BrowserWidget.h"
#include "Browser/ManagedObjectFilterDelegate.h"
#include "Browser/ObjectHelpers.h"
#include "Browser/SourceControlItemDelegate.h"
#include "Browser/TreeModel.h"
#include "Browser/TriggerableMenu.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Commands/CreateCommands.h"
#include "Commands/FindSendsCommand.h"
#include "Commands/MixerStripPlacement.h"
#include "Commands/MixerViewCommands.h"
#include "Commands/OpenCommands.h"
#include "Commands/VCACommands.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/NewObject.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

QList<MixerStrip*> stripsOf(const QList<MixerBus*>& buses)
{
    return QList<MixerStrip*>(buses.begin(), buses.end());
}

// The inputs of one kind, in the group's order. MixerMaster is itself a MixerGroup, so the cast
// alone would let a master through.
template <typename T> QList<T*> inputsOfKind(const MixerGroup* group)
{
    QList<T*> found;
    for (MixerBus* bus : group->inputs()) {
        if (auto* typed = qobject_cast<T*>(bus); typed && !qobject_cast<MixerMaster*>(bus))
            found.append(typed);
    }
    return found;
}

// Owns the command for this one run. The selection is cleared before canExecute, so a command that
// reads it there or in execute finds nothing selected.
void runFooterCommand(ManagedObjectBrowserController* controller, Command* command)
{
    std::unique_ptr<Command> owned(command);
    controller->clearSelection();
    if (owned->canExecute())
        owned->execute();
}

} // namespace

QString busesBrowserDragFormat()
{
    return appStyleStringOr(QStringLiteral("MimeType.BusesBrowser"),
                            QStringLiteral("application/x-sarnel-busesbrowser-internal-dragndrop"));
}

BusesBrowserController::BusesBrowserController(BrowserWidget* browser, ManagedObjectDataSet* dataSet, QObject* parent)
    : ManagedObjectBrowserController(browser, dataSet, parent)
{
    view()->setFilterDelegate(new ManagedObjectFilterDelegate(dataSet, this));
    // Each click makes a fresh command, which runFooterCommand deletes. Left buttons go in at the
    // front, so New Group, added second, stands left of New Return.
    connect(browser->addFooterButton(tr("New Return")), &QAbstractButton::released, this,
            [this] { runFooterCommand(this, new NewReturnCommand(this)); });
    connect(browser->addFooterButton(tr("New Group")), &QAbstractButton::released, this,
            [this] { runFooterCommand(this, new NewGroupCommand(this)); });
    auto* delegate = new SourceControlItemDelegate(dataSet, view(), this);
    view()->setItemDelegate(delegate);
    connect(delegate, &SourceControlItemDelegate::duplicateEntries, this,
            &BusesBrowserController::mergeOrReplaceMixerBus);
    mMixer = workspace() ? workspace()->mixer() : nullptr;
    // The master gets no row, so insertBusRow does not watch it and it is watched here; otherwise
    // changes at the top level would not reach the rows. Without a workspace or mixer the browser
    // stays empty.
    if (MixerMaster* master = masterBus()) {
        watchBus(master);
        buildRows(master, QModelIndex());
    }
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewGroup),
                                        WorkspaceWindowArea::AnyArea, new NewGroupCommand(this));
    WorkspaceWindowEventMap::addMapping(browser, WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::NewReturn),
                                        WorkspaceWindowArea::AnyArea, new NewReturnCommand(this));
}

BusesBrowserController::~BusesBrowserController()
{
    mMixer = nullptr;
}

MixerMaster* BusesBrowserController::masterBus() const
{
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    return mixer ? mixer->masterBus() : nullptr;
}

ManagedObject* BusesBrowserController::rootObject() const
{
    return masterBus();
}

Qt::ItemFlags BusesBrowserController::rootFlags() const
{
    // The root takes drops, so buses can be dropped between the top-level rows; dropMimeData then
    // gets an invalid parent and uses the master.
    return Qt::ItemIsDropEnabled;
}

// Rows.

void BusesBrowserController::watchBus(MixerBus* bus)
{
    // UniqueConnection because a bus that is taken out and put back may be watched again: a second
    // connection would insert the row of each new input twice.
    connect(bus, &MixerStrip::nameChanged, this, &BusesBrowserController::updateBusNameForMixerBus,
            Qt::UniqueConnection);
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        connect(group, &MixerGroup::inputInserted, this, &BusesBrowserController::insertInputToGroup,
                Qt::UniqueConnection);
        connect(group, &MixerGroup::inputRemoved, this, &BusesBrowserController::removeInputFromGroup,
                Qt::UniqueConnection);
        connect(group, &MixerGroup::inputMoved, this, &BusesBrowserController::moveInputInGroup, Qt::UniqueConnection);
    }
}

// Undoes watchBus for the bus and everything below it, since the rows of a subtree go together.
// The disconnect drops every connection from the bus to this controller, including any made
// outside watchBus.
void BusesBrowserController::unwatchBus(MixerBus* bus)
{
    disconnect(bus, nullptr, this, nullptr);
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        for (MixerBus* input : group->inputs())
            unwatchBus(input);
    }
}

// Adds the row and then, for a group, the rows of its inputs, so a whole subtree comes in with one
// call. A bus without an adapter is left out with all below it, and is not watched.
void BusesBrowserController::insertBusRow(MixerBus* bus, int row, const QModelIndex& parent)
{
    BrowserItemAdapter* item = BrowserItemAdapter::create(bus);
    if (!item)
        return;
    treeModel()->insertItems(row, { item }, parent);
    watchBus(bus);
    // The index is fetched after the insertion. The clamp covers a row number past the end: row 5
    // under a parent that now has 3 rows gives row 2.
    if (auto* group = qobject_cast<MixerGroup*>(bus))
        buildRows(group, treeModel()->index(std::min(row, treeModel()->rowCount(parent) - 1), 0, parent));
}

void BusesBrowserController::buildRows(MixerGroup* group, const QModelIndex& index)
{
    // The rows are numbered in the order grouped by strip kind, while later signals bring plain
    // input indexes; the two match only while the group's own inputs keep that order.
    const QList<MixerStrip*> ordered = groupMixerStripsByKind(stripsOf(group->inputs()));
    for (int row = 0; row < ordered.size(); ++row) {
        if (auto* bus = qobject_cast<MixerBus*>(ordered.at(row)))
            insertBusRow(bus, row, index);
    }
}

// Gives an invalid index both for the master, whose inputs are the top-level rows, and for a group
// without a row. The slots tell the two apart by comparing sender() with the master.
QModelIndex BusesBrowserController::rowOfGroup(const QObject* group) const
{
    if (!group || group == masterBus())
        return QModelIndex();
    return findIndex(qobject_cast<const ManagedObject*>(group));
}

// Works only as a slot, because the group is known from sender(). The new bus's group is expanded
// so that the arriving row can be seen; the master has no row to expand.
void BusesBrowserController::insertInputToGroup(int index, MixerBus* bus)
{
    const QModelIndex parent = rowOfGroup(sender());
    if (sender() != masterBus() && !parent.isValid())
        return;
    insertBusRow(bus, index, parent);
    if (parent.isValid())
        view()->setExpanded(parent, true);
}

void BusesBrowserController::removeInputFromGroup(MixerBus* bus)
{
    const QModelIndex parent = rowOfGroup(sender());
    if (sender() != masterBus() && !parent.isValid())
        return;
    const QModelIndex row = findIndex(bus, parent);
    // Only a row directly under the group is taken out: the bus may already have one elsewhere,
    // under its new output.
    if (row.isValid() && row.parent() == parent)
        removeIndex(row);
    unwatchBus(bus);
}

void BusesBrowserController::moveInputInGroup(int from, int to)
{
    const QModelIndex parent = rowOfGroup(sender());
    if (sender() == masterBus() || parent.isValid())
        treeModel()->moveItem(from, to, parent);
}

void BusesBrowserController::updateBusNameForMixerBus()
{
    const QModelIndex row = findIndex(qobject_cast<ManagedObject*>(sender()));
    if (row.isValid())
        emit model()->dataChanged(row, row);
}

void BusesBrowserController::updateBusesSourceControlStatus(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects) {
        if (!qobject_cast<MixerBus*>(object))
            continue;
        const QModelIndex row = findIndex(object);
        if (row.isValid())
            emit model()->dataChanged(row, row);
    }
}

// Routing.

void BusesBrowserController::putIntoGroup(MixerGroup* group, MixerBus* bus, int row)
{
    QList<MixerStrip*> strips = stripsOf(group->inputs());
    // A negative row means the end: with 4 inputs, -1 becomes 4. mixerStripInsertLimit has the
    // last word, so the bus may land elsewhere than asked.
    const int wanted = row < 0 ? strips.size() : row;
    group->insertInput(mixerStripInsertLimit(strips, bus, wanted), bus);
}

// Compares the bus with inputs of its own kind in its current output, so it has to run after the
// bus is routed; without an output it does nothing. Buses other than groups and returns keep their
// names.
void BusesBrowserController::makeNameUniqueAmongSiblings(MixerBus* bus)
{
    MixerGroup* output = bus->output();
    if (!output)
        return;
    if (auto* group = qobject_cast<MixerGroup*>(bus))
        group->setName(uniqueNameAmongOthers<MixerGroup>(group, inputsOfKind<MixerGroup>(output)));
    else if (auto* ret = qobject_cast<MixerReturn*>(bus))
        ret->setName(uniqueNameAmongOthers<MixerReturn>(ret, inputsOfKind<MixerReturn>(output)));
}

// Only asks: Merged means that the user agreed, and the merge itself is left to the caller. No
// gives NotMerged, which refuses this one group, while any other answer cancels the whole action.
BusesBrowserController::MoveOutcome BusesBrowserController::confirmGroupMerge(MixerGroup* existing)
{
    switch (confirmMerge(existing->name(), tr("Group"))) {
    case QMessageBox::Yes:
        return WorkspaceBrowserController::Merged;
    case QMessageBox::No:
        return WorkspaceBrowserController::NotMerged;
    default:
        return WorkspaceBrowserController::Cancelled;
    }
}

// Routes one bus into the target and reports what became of it. Mixer inputs go in unasked;
// returns and groups first look there for one of their kind with the same name. The caller must
// have ruled out a target inside the bus itself, as dropMimeData does.
BusesBrowserController::MoveOutcome BusesBrowserController::rerouteBus(MixerBus* bus, MixerGroup* target, int row)
{
    if (bus->output() == target) {
        putIntoGroup(target, bus, row);
        return WorkspaceBrowserController::Moved;
    }
    if (auto* ret = qobject_cast<MixerReturn*>(bus))
        return rerouteReturnBus(ret, target, row);
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        MixerGroup* existing = nullptr;
        for (MixerGroup* candidate : inputsOfKind<MixerGroup>(target)) {
            if (candidate != group && candidate->name().compare(group->name(), Qt::CaseInsensitive) == 0) {
                existing = candidate;
                break;
            }
        }
        if (!existing) {
            putIntoGroup(target, bus, row);
            return WorkspaceBrowserController::Moved;
        }
        const MoveOutcome answer = confirmGroupMerge(existing);
        if (answer != WorkspaceBrowserController::Merged)
            return answer;
        // The group is deleted only when nothing stayed behind in it, such as a skipped return or
        // a child the user did not merge. On Cancelled the flag is not written, so the outcome is
        // tested first.
        bool emptied = true;
        const MoveOutcome merged = mergeGroupBuses(group, existing, &emptied);
        if (merged != WorkspaceBrowserController::Cancelled && emptied)
            group->deleteObject();
        return merged;
    }
    if (qobject_cast<MixerInput*>(bus)) {
        putIntoGroup(target, bus, row);
        return WorkspaceBrowserController::Moved;
    }
    return WorkspaceBrowserController::Cancelled;
}

BusesBrowserController::MoveOutcome BusesBrowserController::rerouteReturnBus(MixerReturn* bus, MixerGroup* target,
                                                                             int row)
{
    QList<MixerReturn*> candidates = inputsOfKind<MixerReturn>(target);
    MixerReturn* existing = nullptr;
    // existing is filled in when a return of the target already has the name. Null means the name
    // is free, and then the proposed one is not used.
    const QString proposed = uniqueNameAmongOthers<MixerReturn>(bus, candidates, 0, &existing);
    if (!existing) {
        putIntoGroup(target, bus, row);
        return WorkspaceBrowserController::Moved;
    }
    const QMessageBox::ButtonRole answer = askMoveConflict(bus->name(), proposed);
    switch (answer) {
    case QMessageBox::DestructiveRole: { // Replace
        // The index is read while the existing return is still an input of the target; the
        // newcomer takes that place and not the row asked for.
        const int index = target->indexOfInput(existing);
        for (MixerSend* send : existing->inputs())
            bus->addInput(send);
        existing->deleteObject();
        putIntoGroup(target, bus, index);
        return WorkspaceBrowserController::Replaced;
    }
    case QMessageBox::YesRole: // Rename
        bus->setName(proposed);
        putIntoGroup(target, bus, row);
        return WorkspaceBrowserController::MovedWithNewName;
    case QMessageBox::NoRole: // Skip
        return WorkspaceBrowserController::Skipped;
    default:
        return WorkspaceBrowserController::Cancelled;
    }
}

// Moves the inputs of source into destination and calls itself for child groups whose names meet.
// Inputs held back by an answer stay in source and make *emptied false, which tells the caller not
// to delete it. Nothing is rolled back here on Cancelled: moves already made stand until the
// caller cancels its macro, and *emptied is left unwritten.
BusesBrowserController::MoveOutcome BusesBrowserController::mergeGroupBuses(MixerGroup* source, MixerGroup* destination,
                                                                            bool* emptied)
{
    bool empty = true;
    // A copy of the list, as inputs leave the source while the loop runs.
    const QList<MixerBus*> inputs = source->inputs();
    for (MixerBus* input : inputs) {
        if (qobject_cast<MixerInput*>(input)) {
            putIntoGroup(destination, input, -1);
        } else if (auto* ret = qobject_cast<MixerReturn*>(input)) {
            const MoveOutcome outcome = rerouteReturnBus(ret, destination, -1);
            if (outcome == WorkspaceBrowserController::Cancelled)
                return outcome;
            // The return is still in the source only after Skipped; the other outcomes that get
            // here have moved it.
            if (outcome == WorkspaceBrowserController::Skipped)
                empty = false;
        } else if (auto* child = qobject_cast<MixerGroup*>(input)) {
            MixerGroup* same = nullptr;
            // Looked up anew for each child, so one moved in by an earlier turn counts too: of two
            // children "Fx" and "FX" the second meets the first, as case is ignored.
            for (MixerGroup* candidate : inputsOfKind<MixerGroup>(destination)) {
                if (candidate->name().compare(child->name(), Qt::CaseInsensitive) == 0) {
                    same = candidate;
                    break;
                }
            }
            if (!same) {
                putIntoGroup(destination, child, -1);
                continue;
            }
            const QMessageBox::StandardButton answer = confirmMerge(same->name(), tr("Group"));
            if (answer == QMessageBox::Yes) {
                bool childEmptied = true;
                if (mergeGroupBuses(child, same, &childEmptied) == WorkspaceBrowserController::Cancelled)
                    return WorkspaceBrowserController::Cancelled;
                // A child that kept something stays, and so its parent is not empty either.
                if (childEmptied)
                    child->deleteObject();
                else
                    empty = false;
            } else if (answer == QMessageBox::No) {
                empty = false;
            } else {
                return WorkspaceBrowserController::Cancelled;
            }
        }
    }
    if (emptied)
        *emptied = empty;
    return WorkspaceBrowserController::Merged;
}

// Drag and drop.

QStringList BusesBrowserController::mimeTypes() const
{
    return { busesBrowserDragFormat() };
}

QMimeData* BusesBrowserController::mimeData(const QModelIndexList& indexes) const
{
    // Takes the whole selection and not the indexes passed in. A mixer input travels as its event,
    // which dropMimeData turns back into the input.
    Q_UNUSED(indexes);
    QList<ManagedObject*> objects;
    for (ManagedObject* object : selectedObjects()) {
        if (auto* input = qobject_cast<MixerInput*>(object))
            objects.append(input->eventObject());
        else
            objects.append(object);
    }
    auto* data = new ManagedObjectDragDropMimeData;
    data->setObjects(busesBrowserDragFormat(), objects);
    return data;
}

bool BusesBrowserController::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                          const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction || column >= 1 || !mMixer)
        return true;
    auto* drag = ManagedObjectDragDropMimeData::castForTarget(data, mMixer.data(), true);
    if (!drag)
        return true;
    QList<ManagedObject*> carried;
    for (ManagedObject* object : drag->objects()) {
        auto* event = qobject_cast<Event*>(object);
        MixerInput* input = event ? event->mixerInput() : nullptr;
        carried.append(input ? input : object);
    }
    QModelIndexList rows;
    for (ManagedObject* object : carried) {
        const QModelIndex found = findIndex(object);
        if (found.isValid())
            rows.append(found);
    }
    // A bus below another dragged one is left out, as it moves along with its group; routed by
    // itself it would be pulled out of that group.
    rows = removeNestedIndexes(rows);
    UndoMacroScope macro(tr("Reroute Buses"));
    // A drop between top-level rows, or onto a bus that is no group, goes to the master. A
    // negative row, which Qt passes for a drop onto an item itself, means the end.
    auto* target = qobject_cast<MixerGroup*>(objectForIndex(parent));
    if (!target)
        target = masterBus();
    if (!target)
        return true;
    if (row < 0)
        row = target->inputs().size();
    for (const QModelIndex& index : qAsConst(rows)) {
        auto* bus = qobject_cast<MixerBus*>(objectForIndex(index));
        if (!bus)
            continue;
        if (bus->output() == target) {
            const int current = target->indexOfInput(bus);
            // row counts with the bus still in its place, so a move down takes one off: from 1 to
            // before row 4 gives 3, while from 3 to before row 1 stays 1. The list for the limit
            // therefore leaves the bus out as well.
            const int wanted = current < row ? row - 1 : row;
            if (current != wanted) {
                QList<MixerStrip*> others = stripsOf(target->inputs());
                others.removeAt(current);
                const int clamped = mixerStripInsertLimit(others, bus, std::min(wanted, int(others.size())));
                if (clamped != current)
                    target->moveInput(current, clamped);
            }
            continue;
        }
        // No group goes into itself or its own descendants: the bus must not lie above the target.
        auto* group = qobject_cast<MixerGroup*>(bus);
        if (bus == target || (group && target->routingPath().contains(group)))
            continue;
        // Only Cancelled ends the drop, and it cancels the macro that also covers the buses routed
        // before; Skipped and NotMerged go on with the next bus.
        if (rerouteBus(bus, target, row) == WorkspaceBrowserController::Cancelled) {
            macro.cancel();
            return true;
        }
    }
    return true;
}

// Menu actions.

QList<MixerBus*> BusesBrowserController::selectedBuses() const
{
    QList<MixerBus*> buses;
    for (ManagedObject* object : selectedTopLevelObjects()) {
        if (auto* bus = qobject_cast<MixerBus*>(object))
            buses.append(bus);
    }
    return buses;
}

void BusesBrowserController::rerouteIntoExistingGroupBus()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The triggered action carries the target, put there by addRerouteTargets or
    // createContextMenu. Without such an action the slot does nothing.
    auto* target = action ? qobject_cast<MixerGroup*>(action->data().value<QObject*>()) : nullptr;
    if (!target)
        return;
    UndoMacroScope macro(tr("Reroute into \"%1\"").arg(target->name()));
    for (MixerBus* bus : selectedBuses())
        putIntoGroup(target, bus, -1);
}

void BusesBrowserController::rerouteIntoNewGroupBus()
{
    const QList<MixerBus*> buses = selectedBuses();
    // The selected buses share one output group (the menu offers the entry only then); taking
    // the current row's group instead could route the new group into one of its own inputs.
    MixerGroup* parentGroup = buses.isEmpty() ? nullptr : buses.first()->output();
    if (!parentGroup)
        parentGroup = masterBus();
    if (!parentGroup)
        return;
    MixerGroup* made = nullptr;
    {
        UndoMacroScope macro(tr("Route into New Group"));
        ManagedObjectPtr group = createNewObject(parentGroup, QStringLiteral("MixerGroup"));
        made = qobject_cast<MixerGroup*>(group.data());
        if (!made) {
            macro.cancel();
            return;
        }
        made->setName(tr("New Group"));
        putIntoGroup(parentGroup, made, -1);
        // Comes after the routing because the check reads the group's output and its siblings
        // there.
        makeNameUniqueAmongSiblings(made);
        for (MixerBus* bus : buses)
            putIntoGroup(made, bus, -1);
    }
    // Sent after the macro's scope has closed, so what a listener then does, such as starting a
    // rename, is not part of the macro.
    emit indexCreated(findIndex(made));
}

// Settles an edited name that another bus already has. A group can be merged into the existing
// one; a return is not merged here but offered a free name built from the existing return's.
void BusesBrowserController::mergeOrReplaceMixerBus(const QModelIndex& edited, const QModelIndex& existing)
{
    ManagedObject* editedObject = objectForIndex(edited);
    ManagedObject* existingObject = objectForIndex(existing);
    if (!editedObject || !existingObject)
        return;
    if (auto* group = qobject_cast<MixerGroup*>(editedObject)) {
        auto* into = qobject_cast<MixerGroup*>(existingObject);
        if (!into || confirmGroupMerge(into) != WorkspaceBrowserController::Merged)
            return;
        UndoMacroScope macro(tr("Merge Group"));
        bool emptied = true;
        if (mergeGroupBuses(group, into, &emptied) == WorkspaceBrowserController::Cancelled) {
            macro.cancel();
            return;
        }
        if (emptied)
            group->deleteObject();
    } else if (auto* ret = qobject_cast<MixerReturn*>(editedObject)) {
        auto* other = qobject_cast<MixerReturn*>(existingObject);
        MixerGroup* output = ret->output();
        if (!other || !output)
            return;
        const QString proposed = uniqueNameAmong<MixerReturn>(other->name(), inputsOfKind<MixerReturn>(output));
        // Setting the text through the model is an undoable rename of its own, so this branch
        // opens no macro.
        if (confirmRename(other->name(), proposed) == QMessageBox::Yes)
            model()->setData(edited, proposed, Qt::DisplayRole);
    }
}

void BusesBrowserController::sortBuses()
{
    QList<MixerGroup*> groups;
    for (ManagedObject* object : selectedObjects()) {
        if (auto* group = qobject_cast<MixerGroup*>(object))
            groups.append(group);
    }
    if (groups.isEmpty() && masterBus())
        groups.append(masterBus());
    UndoMacroScope macro(tr("Sort Buses by Name"));
    for (MixerGroup* group : qAsConst(groups)) {
        if (group->inputs().size() < 2)
            continue;
        const QList<MixerStrip*> sorted = sortMixerStripsByName(stripsOf(group->inputs()));
        // Fills the places from the front, so those before position are already right: C, A, B
        // becomes A, C, B when A moves from 1 to 0, then A, B, C when B moves from 2 to 1, and C
        // needs no move.
        for (int position = 0; position < sorted.size(); ++position) {
            auto* bus = qobject_cast<MixerBus*>(sorted.at(position));
            const int current = group->indexOfInput(bus);
            if (bus && current != position)
                group->moveInput(current, position);
        }
    }
}

// The menu.

int BusesBrowserController::addRerouteTargets(QMenu* menu, MixerGroup* group, const QList<MixerBus*>& selected)
{
    // Returning here cuts off the whole subtree, so neither a selected group nor anything below it
    // is offered as a target.
    if (selected.contains(group))
        return 0;
    const QList<MixerGroup*> children = inputsOfKind<MixerGroup>(group);
    if (!children.isEmpty()) {
        auto* submenu = new TriggerableMenu(group->name(), menu);
        submenu->menuAction()->setData(QVariant::fromValue(static_cast<QObject*>(group)));
        connect(submenu->menuAction(), &QAction::triggered, this, &BusesBrowserController::rerouteIntoExistingGroupBus);
        int count = 0;
        for (MixerGroup* child : children)
            count += addRerouteTargets(submenu, child, selected);
        // The count is 0 when every child group is selected; the empty submenu is then deleted and
        // the group gets a plain entry. A group with a submenu does not count itself, which does
        // not matter as callers only test for more than zero.
        if (count > 0) {
            menu->addMenu(submenu);
            return count;
        }
        delete submenu;
    }
    QAction* action = menu->addAction(group->name());
    action->setData(QVariant::fromValue(static_cast<QObject*>(group)));
    connect(action, &QAction::triggered, this, &BusesBrowserController::rerouteIntoExistingGroupBus);
    return 1;
}

QMenu* BusesBrowserController::createContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto* mixer = qobject_cast<Mixer*>(mMixer.data());
    MixerMaster* master = masterBus();
    if (!mixer || !master)
        return menu;
    const QList<MixerBus*> buses = selectedBuses();
    const QList<ManagedObject*> objects = selectedObjects();
    if (buses.isEmpty() || (buses.size() == 1 && qobject_cast<MixerGroup*>(buses.first()))) {
        addCommandAction(menu, new NewGroupCommand(this), true);
        addCommandAction(menu, new NewReturnCommand(this), true);
    }
    if (!buses.isEmpty()) {
        menu->addSeparator();
        auto* window = qobject_cast<WorkspaceWindow*>(browser()->window());
        addCommandAction(menu,
            new OpenInWindowCommand(currentObject(), WorkspaceWindowEventScope(window, currentObject())), true);
        menu->addSeparator();
        MixerGroup* firstOutput = buses.first()->output();
        if (std::all_of(buses.begin(), buses.end(), [&](MixerBus* bus) { return bus->output() == firstOutput; }))
            menu->addAction(tr("Reroute into New Group"), this, &BusesBrowserController::rerouteIntoNewGroupBus);
        // Left out when the whole selection is routed to the master already.
        if (!std::all_of(buses.begin(), buses.end(), [&](MixerBus* bus) { return bus->output() == master; })) {
            QAction* toMaster = menu->addAction(tr("Reroute into Master"));
            toMaster->setData(QVariant::fromValue(static_cast<QObject*>(master)));
            connect(toMaster, &QAction::triggered, this, &BusesBrowserController::rerouteIntoExistingGroupBus);
        }
        auto* into = new QMenu(tr("Reroute into"), menu);
        int targets = 0;
        for (MixerGroup* group : inputsOfKind<MixerGroup>(master))
            targets += addRerouteTargets(into, group, buses);
        if (targets > 0)
            menu->addMenu(into);
        else
            delete into;
        menu->addSeparator();
        addCommandAction(menu, new AssignToVCACommand(objects, mixer), true);
        addCommandAction(menu, new AssignToMixerViewCommand(objects, mixer), true);
        menu->addSeparator();
        addCommandAction(menu, new CopyPathCommand(objects), true);
        addCommandAction(menu, new CopyGuidCommand(objects), true);
        addCommandAction(menu, new FindReferencesCommand(objects), true);
        addCommandAction(menu, new FindSendsCommand(objects), true);
        menu->addSeparator();
        addCommandAction(menu, new DeleteCommand(objects), true);
    }
    QList<ManagedObject*> controlled;
    for (ManagedObject* object : objects) {
        if (qobject_cast<MixerBus*>(object))
            controlled.append(object);
    }
    // With no bus selected, source control and sorting apply to the master, which is also what
    // sortBuses falls back to.
    if (controlled.isEmpty())
        controlled.append(master);
    if (isSourceControlEnabled(dataSet())) {
        if (auto* workspaceData = qobject_cast<WorkspaceDataSet*>(dataSet())) {
            if (QMenu* sourceControl = workspaceData->createSourceControlMenu(controlled, true, true, menu)) {
                menu->addSeparator();
                menu->addMenu(sourceControl);
            }
        }
    }
    // The static_cast below relies on this test: && stops before it when a bus of another kind is
    // present. Sorting is offered once one of the groups has two or more inputs.
    const bool allGroups = std::all_of(controlled.begin(), controlled.end(),
                                       [](ManagedObject* object) { return qobject_cast<MixerGroup*>(object); });
    if (allGroups && std::any_of(controlled.begin(), controlled.end(), [](ManagedObject* object) {
            return static_cast<MixerGroup*>(object)->inputs().size() > 1;
        })) {
        menu->addSeparator();
        menu->addAction(tr("Sort by Name"), this, &BusesBrowserController::sortBuses);
    }
    menu->addSeparator();
    addCommandAction(menu, new RecoverCommand(objects), true);
    return menu;
}

void BusesBrowserController::showContextMenu(QContextMenuEvent* event)
{
    if (!mMixer)
        return;
    // exec returns when the menu is closed, so the menu lives through the chosen action and is
    // deleted at the end of this method.
    std::unique_ptr<QMenu> menu(createContextMenu(browser()));
    showWindowKeys(menu.get(), browser());
    menu->exec(event->globalPos());
    event->accept();
}
