/*
 * Turns the generic change events of a managed object into the tag's own signals, passing on
 * changes of the name and of the "events" relationship and dropping the rest.
 */
#include "Tag.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

namespace {

bool isEventsRelationship(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "events";
}

} // namespace

int Tag::indexOfEvent(const ManagedObject* event) const
{
    // The cast is only needed to match the list's element type; the search compares pointers and
    // gives -1 if absent.
    return events().indexOf(const_cast<ManagedObject*>(event));
}

void Tag::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "name")
        emit nameChanged(event->value().toString());
}

void Tag::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isEventsRelationship(event)) {
        ManagedObject* tagged = event->destination();
        emit eventAdded(tagged);
        emit eventInserted(indexOfEvent(tagged), tagged);
    }
}

void Tag::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (isEventsRelationship(event))
        emit eventRemoved(event->destination());
}

void Tag::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    // The change event's index goes out as the old place, and the current list gives the new one.
    if (isEventsRelationship(event))
        emit eventMoved(event->destinationIndex(), indexOfEvent(event->destination()));
}
