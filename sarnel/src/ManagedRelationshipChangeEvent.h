#pragma once

#include "ManagedObjectChangeEvent.h"
#include "ManagedObjectPtr.h"

class ManagedRelationship;

// A destination was added to, removed from or moved in a relationship. The event
// keeps the destination alive.
class ManagedRelationshipChangeEvent : public ManagedObjectChangeEvent
{
public:
    // For the moved type, `index` is the destination's index when the event is made.
    ManagedRelationshipChangeEvent(
        QEvent::Type type, ManagedRelationship* relationship, ManagedObject* destination, int index = -1);

    ManagedObject* object() const override;
    bool isPersistent() const override;

    ManagedRelationship* relationship() const { return mRelationship; }
    ManagedObject* destination() const { return mDestination.data(); }
    // Moved events: the index from before the move. Others: the destination's position
    // in the relationship's live destinations, -1 when absent.
    int destinationIndex() const;

    static QEvent::Type destinationAddedType();
    static QEvent::Type destinationRemovedType();
    static QEvent::Type destinationMovedType();
    static bool isRelationshipEventType(QEvent::Type type);

private:
    ManagedRelationship* mRelationship;
    ManagedObjectPtr mDestination;
    int mIndex;
};
