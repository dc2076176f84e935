/*
 * Holds the choice of active platform as a relationship and reacts to its events, not in the
 * setter, so a change made by another route has the same effect. While a platform is active, its
 * format changes make it apply itself again.
 */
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
    if (event->relationship()->description()->name == "activePlatform") {
        auto* platform = qobject_cast<Platform*>(event->destination());
        if (platform) {
            // The active platform's speaker format is the one the tool plays with.
            connect(platform, &Platform::speakerFormatChanged, platform, &Platform::applyAsActivePlatform,
                Qt::UniqueConnection);
            // The connection reports later changes only, so the present format is applied here,
            // before listeners hear of the new platform.
            platform->applyAsActivePlatform();
        }
        emit activePlatformChanged(platform);
    }
    ManagedObject::destinationAdded(event);
}

void ProjectSettings::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "activePlatform") {
        // Without this, a platform that is no longer active would go on applying its format.
        if (auto* platform = qobject_cast<Platform*>(event->destination()))
            disconnect(platform, &Platform::speakerFormatChanged, platform, &Platform::applyAsActivePlatform);
        emit activePlatformChanged(nullptr);
    }
    ManagedObject::destinationRemoved(event);
}
