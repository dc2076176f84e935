#pragma once

#include "ManagedObjectPtr.h"

#include <QList>

class Event;
class ManagedObject;
class Model;
class ObjectPasteContext;

// A deep copy of the event with new ids in the model (the event's own when none): its
// mixer, tracks, instruments, timeline, parameters and nested events are new objects, its
// tags, audio files and default event stay shared, and it belongs to no bank. A live event
// gives a live copy; a detached one a detached copy. The caller places the copy.
ManagedObjectPtr copyEventInto(Event* event, Model* model = nullptr);

// Appends the copy the context made of each of its sources, in the order of its sources;
// a source that got no copy is skipped.
void deepCopyObjects(const ObjectPasteContext& context, QList<ManagedObject*>& result);
