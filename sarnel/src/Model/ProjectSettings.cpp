#include "ProjectSettings.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Platform.h"
#include "RelationshipDescription.h"

Platform* ProjectSettings::activePlatform() const
{
    return relationshipDestinations<Platform>("activePlatform").value(0);
}

void ProjectSettings::setActivePlatform(Platform* platform)
{
    if (platform)
        addRelationshipDestination("activePlatform", platform);
    else
        removeRelationshipDestinations("activePlatform");
}

void ProjectSettings::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "activePlatform")
        emit activePlatformChanged(qobject_cast<Platform*>(event->destination()));
    ManagedObject::destinationAdded(event);
}

void ProjectSettings::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "activePlatform")
        emit activePlatformChanged(nullptr);
    ManagedObject::destinationRemoved(event);
}
