/*
 * Adds signals about tags to a folder. A change of the "items" relationship that concerns a Tag is
 * announced first; then the event goes on to Folder in every case, so the base handling stays
 * complete.
 */
#include "TagFolder.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Tag.h"
#include "RelationshipDescription.h"

namespace {

Tag* changedTag(const ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name != "items")
        return nullptr;
    // Null for an item of another type, such as a subfolder, and the callers then emit nothing.
    return qobject_cast<Tag*>(event->destination());
}

} // namespace

void TagFolder::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (Tag* tag = changedTag(event)) {
        emit tagAdded(tag);
        emit tagInserted(indexOf(tag), tag);
    }
    Folder::destinationAdded(event);
}

void TagFolder::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (Tag* tag = changedTag(event))
        emit tagRemoved(tag);
    Folder::destinationRemoved(event);
}

void TagFolder::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (Tag* tag = changedTag(event))
        emit tagMoved(event->destinationIndex(), indexOf(tag));
    Folder::destinationMoved(event);
}
