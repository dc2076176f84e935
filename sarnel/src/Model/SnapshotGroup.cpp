/*
 * Gathers the snapshots of a folder tree and numbers them for the runtime. A group that gains or
 * loses an item passes the work to the project's one list, because a change in one group can shift
 * the numbers of items above it. The list recomputes all the numbers it gives on each call, so
 * nothing has to be kept between calls.
 */
#include "SnapshotGroup.h"

#include "AudioBin/ModelHelpers.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Mixer.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/Snapshot.h"

#include <algorithm>

namespace {

// A snapshot without a runtime twin is skipped, though it still takes up its number in the count.
void setPriority(Snapshot* snapshot, int priority)
{
    if (RuntimeSnapshot* twin = snapshot->runtimeSnapshot())
        twin->setPriority(priority);
}

bool isItems(ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->name() == "items";
}

} // namespace

QList<Snapshot*> SnapshotGroup::allSnapshots() const
{
    QList<Snapshot*> snapshots;
    for (WorkspaceItem* item : descendantLeafItems()) {
        if (auto* snapshot = qobject_cast<Snapshot*>(item))
            snapshots.append(snapshot);
    }
    return snapshots;
}

void SnapshotGroup::updateListPriorities()
{
    // While a project loads the list may not be there yet; it renumbers as it gains its items.
    if (auto* list = existingSingletonInstance<SnapshotList>(model()))
        list->updateSnapshotPriorities();
}

void SnapshotGroup::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isItems(event))
        updateListPriorities();
    Folder::destinationAdded(event);
}

void SnapshotGroup::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isItems(event))
        updateListPriorities();
    Folder::destinationRemoved(event);
}

Mixer* SnapshotList::mixer() const
{
    return relationshipDestinations<Mixer>("mixer").value(0);
}

void SnapshotList::updateSnapshotPriorities()
{
    QList<WorkspaceItem*> items = childItems();
    // Reversed on a local copy, so the tree's own order is untouched.
    std::reverse(items.begin(), items.end());
    int counter = 0;
    for (WorkspaceItem* item : qAsConst(items)) {
        if (auto* snapshot = qobject_cast<Snapshot*>(item)) {
            setPriority(snapshot, counter++);
            continue;
        }
        auto* group = qobject_cast<SnapshotGroup*>(item);
        if (!group)
            continue;
        QList<Snapshot*> overriding;
        QList<Snapshot*> blending;
        for (WorkspaceItem* child : group->childItems()) {
            auto* snapshot = qobject_cast<Snapshot*>(child);
            if (snapshot && snapshot->behavior() == Snapshot::Override)
                overriding.append(snapshot);
            else if (snapshot && snapshot->behavior() == Snapshot::Blend)
                blending.append(snapshot);
        }
        // From top to bottom, take snapshot A, a group with Override B and Blend C, then snapshot
        // D. D gets 0, B gets 1, C gets 2 and A gets 3. Snapshots of one kind in a group share a
        // number, and a kind with no snapshots uses none up.
        for (const QList<Snapshot*>* kind : { &overriding, &blending }) {
            if (kind->isEmpty())
                continue;
            for (Snapshot* snapshot : *kind)
                setPriority(snapshot, counter);
            ++counter;
        }
    }
}

void SnapshotList::enteredGraph()
{
    SnapshotGroup::enteredGraph();
    updateSnapshotPriorities();
}

void SnapshotList::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    // Reordering neither adds nor removes an item, so it needs its own trigger.
    if (isItems(event))
        updateSnapshotPriorities();
    SnapshotGroup::destinationMoved(event);
}
