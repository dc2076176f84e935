/*
 * Unpacks the objects of a browser drag and sorts them by class. Each reader starts from the same
 * helper, which turns foreign or null data into an empty list, so callers need no check of their
 * own before asking.
 */
#include "ObjectDragData.h"

#include "Browser/ObjectHelpers.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/Event.h"
#include "Model/Snapshot.h"
#include "Model/Tag.h"

namespace {

QList<ManagedObject*> carried(const QMimeData* data)
{
    const auto* drag = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    return drag ? drag->objects() : QList<ManagedObject*>();
}

// True for a non-empty carry that the reader takes whole.
template <typename T> bool carriesOnly(const QMimeData* data)
{
    // The test for emptiness is needed because an empty list would pass the size comparison as 0
    // == 0. Two tags and one event give 2 against 3 for Tag, so the answer is false.
    const QList<ManagedObject*> objects = carried(data);
    return !objects.isEmpty() && filterObjectsOfType<T>(objects).size() == objects.size();
}

} // namespace

QList<Event*> managedObjectsFromMimeData(const QMimeData* data)
{
    QList<Event*> result;
    for (ManagedObject* object : carried(data)) {
        // The class itself, not a cast: derived kinds of event are not plain events.
        if (isPlainEvent(object))
            result.append(static_cast<Event*>(object));
    }
    return result;
}

bool mimeDataHoldsOnlyManagedObjects(const QMimeData* data)
{
    const QList<ManagedObject*> objects = carried(data);
    // One snapshot among three carried objects leaves two plain events, and 2 against 3 answers
    // false.
    return !objects.isEmpty() && managedObjectsFromMimeData(data).size() == objects.size();
}

QList<Event*> eventsFromMimeData(const QMimeData* data)
{
    return filterObjectsOfType<Event>(carried(data));
}

QList<Snapshot*> snapshotsFromMimeData(const QMimeData* data)
{
    return filterObjectsOfType<Snapshot>(carried(data));
}

bool carriesOnlySnapshots(const QMimeData* data)
{
    return carriesOnly<Snapshot>(data);
}

QList<Tag*> tagsFromMimeData(const QMimeData* data)
{
    return filterObjectsOfType<Tag>(carried(data));
}

bool carriesOnlyTags(const QMimeData* data)
{
    return carriesOnly<Tag>(data);
}
