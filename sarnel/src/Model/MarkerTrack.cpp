#include "MarkerTrack.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/Marker.h"
#include "Runtime/RuntimeMarker.h"

QList<Marker*> MarkerTrack::markers() const
{
    return relationshipDestinations<Marker>("markers");
}

Event* MarkerTrack::event() const
{
    return relationshipDestinations<Event>("event").value(0);
}

bool MarkerTrack::isOnlyMarkerTrack() const
{
    Event* owner = event();
    return owner && owner->markerTracks().size() == 1;
}

void MarkerTrack::updateMarkerPriorities()
{
    Event* owner = event();
    const int index = owner ? owner->indexOfMarkerTrack(this) : -1;
    for (Marker* marker : markers()) {
        if (RuntimeMarker* twin = marker->markerRuntimeObject())
            twin->setPriority(index);
    }
}

void MarkerTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "markers") {
        updateMarkerPriorities();
        emit markerAdded(qobject_cast<Marker*>(event->destination()));
    }
}

void MarkerTrack::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "markers")
        emit markerRemoved(qobject_cast<Marker*>(event->destination()));
}
