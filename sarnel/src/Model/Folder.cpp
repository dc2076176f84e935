/*
 * Keeps the items of one folder in order and reports changes to them as signals. Inserting only
 * edits the "items" relationship and notifies the item; the destination hooks handle the
 * relationship's events, emit the matching workspaceItem signal and hand the event on to
 * WorkspaceItem. Path lookup walks down through findItem and fills in missing levels with
 * createSubFolder and addItem.
 */
#include "Folder.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/NewObject.h"
#include "RelationshipDescription.h"

#include <QQueue>

namespace {

bool isItemsRelationship(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "items";
}

} // namespace

void Folder::insertItem(int index, WorkspaceItem* item)
{
    // The item is linked before it is told, so insertedIntoFolder runs with the item already in
    // its new place.
    insertRelationshipDestination("items", index, item);
    item->insertedIntoFolder();
}

void Folder::addItem(WorkspaceItem* item)
{
    insertItem(items().size(), item);
}

int Folder::indexOf(const WorkspaceItem* item) const
{
    const QList<ManagedObject*> destinations = relationshipDestinations("items");
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations.at(i) == item)
            return i;
    }
    return -1;
}

WorkspaceItem* Folder::findItem(const QString& name, bool leaf) const
{
    for (WorkspaceItem* item : items()) {
        // The kind is part of the match, so a leaf and a folder may share a name without hiding
        // each other.
        if (item->name() == name && item->isLeafItem() == leaf)
            return item;
    }
    return nullptr;
}

Folder* Folder::findOrCreateFolderPath(const QString& path)
{
    if (path.isEmpty())
        return this;
    Folder* current = this;
    // For A/B with only A present, A is reused and makes B itself, so each level decides the kind
    // of its subfolders. If a level cannot be made, the result is null and the levels added before
    // it remain.
    for (const QString& component : path.split(QLatin1Char('/'))) {
        auto* next = qobject_cast<Folder*>(current->findItem(component, false));
        if (!next) {
            const ManagedObjectPtr made = current->createSubFolder();
            next = qobject_cast<Folder*>(made.data());
            if (!next)
                return nullptr;
            // Named before it is added, so that receivers of workspaceItemInserted already see the
            // final name.
            next->setName(component);
            current->addItem(next);
        }
        current = next;
    }
    return current;
}

QList<WorkspaceItem*> Folder::descendantLeafItems() const
{
    QList<WorkspaceItem*> result;
    QQueue<const Folder*> queue;
    // A folder that counts as a leaf is never opened: it yields nothing as the starting point and
    // is listed itself when met further down. A folder holding x, A (with y inside) and z gives x,
    // z, y.
    if (!isLeafItem())
        queue.enqueue(this);
    while (!queue.isEmpty()) {
        for (WorkspaceItem* item : queue.dequeue()->items()) {
            if (item->isLeafItem())
                result.append(item);
            else if (auto* folder = qobject_cast<Folder*>(item))
                queue.enqueue(folder);
        }
    }
    return result;
}

QList<Folder*> Folder::subFolders() const
{
    QList<Folder*> result;
    for (WorkspaceItem* item : items()) {
        auto* folder = qobject_cast<Folder*>(item);
        if (folder && !folder->isLeafItem())
            result.append(folder);
    }
    return result;
}

ManagedObjectPtr Folder::createSubFolder() const
{
    return createNewObject(this, subFolderEntityName());
}

QString Folder::newFolderName() const
{
    return QStringLiteral("New Folder");
}

QString Folder::searchText() const
{
    return path().isEmpty() ? name() : path() + QLatin1Char('/') + name();
}

void Folder::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isItemsRelationship(event)) {
        if (auto* item = qobject_cast<WorkspaceItem*>(event->destination()))
            emit workspaceItemInserted(item->indexInFolder(), item);
    }
    WorkspaceItem::destinationAdded(event);
}

void Folder::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isItemsRelationship(event)) {
        if (auto* item = qobject_cast<WorkspaceItem*>(event->destination()))
            emit workspaceItemRemoved(item);
    }
    WorkspaceItem::destinationRemoved(event);
}

void Folder::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (isItemsRelationship(event)) {
        // The event's index is passed as the old place, while the item's own index is already the
        // new one.
        if (auto* item = qobject_cast<WorkspaceItem*>(event->destination()))
            emit workspaceItemMoved(event->destinationIndex(), item->indexInFolder());
    }
    WorkspaceItem::destinationMoved(event);
}
