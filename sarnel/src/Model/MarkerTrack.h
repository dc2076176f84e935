#pragma once

#include "Track.h"

#include <QSet>

class Event;
class Marker;

// A lane of the event editor that shows markers; its index in the event's list is the
// runtime priority of its markers.
class MarkerTrack : public Track
{
    Q_OBJECT
public:
    Q_INVOKABLE MarkerTrack() = default;

    QList<Marker*> markers() const;
    using QObject::event; // the event handler stays reachable beside the model's event()
    Event* event() const;
    bool isOnlyMarkerTrack() const;
    // Gives every marker on the track the track's index as its runtime priority.
    void updateMarkerPriorities();

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void markerAdded(Marker* marker);
    void markerRemoved(Marker* marker);
};
