#pragma once

#include <QList>

class Event;
class ManagedObject;
class QMimeData;
class Snapshot;
class Tag;

// Typed readers of the objects a browser drag carries, in the carried order with duplicates
// kept. Data that is no object drag carries nothing.

// The carried objects of exactly the class Event: snapshots and profiler sessions, which derive
// from it, are left out.
QList<Event*> managedObjectsFromMimeData(const QMimeData* data);
// The data carries objects and every one is a plain event.
bool mimeDataHoldsOnlyManagedObjects(const QMimeData* data);
// The carried objects that are events of any kind, snapshots and sessions included.
QList<Event*> eventsFromMimeData(const QMimeData* data);
QList<Snapshot*> snapshotsFromMimeData(const QMimeData* data);
bool carriesOnlySnapshots(const QMimeData* data);
QList<Tag*> tagsFromMimeData(const QMimeData* data);
bool carriesOnlyTags(const QMimeData* data);
