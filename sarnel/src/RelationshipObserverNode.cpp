/*
 * Filters the change events of an object down to one relationship of the target and turns them
 * into signals, the specific one first and targetChanged after it.
 */
#include "RelationshipObserverNode.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"

RelationshipObserverNode::RelationshipObserverNode(ManagedObject* target, const QByteArray& relationshipName)
    : ObserverNode(target)
    , mRelationshipName(relationshipName)
{
}

void RelationshipObserverNode::handleChangeEvent(ManagedObject* object, QEvent* event)
{
    // The type test has to precede the cast below, which is unchecked.
    if (object != target() || !ManagedRelationshipChangeEvent::isRelationshipEventType(event->type()))
        return;
    auto* change = static_cast<ManagedRelationshipChangeEvent*>(event);
    if (!change->relationship() || change->relationship()->name() != mRelationshipName)
        return;
    if (event->type() == ManagedRelationshipChangeEvent::destinationAddedType())
        emit destinationAdded(change->destination());
    else if (event->type() == ManagedRelationshipChangeEvent::destinationRemovedType())
        emit destinationRemoved(change->destination());
    // Relationship events that are neither an addition nor a removal get this signal alone.
    emit targetChanged();
}
