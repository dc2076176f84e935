/*
 * Links snapshot tracks to their snapshot and, for the track of a strip, to its mixer strip. Both
 * are looked up in the relationships on each call, so bus() and event() return null while nothing
 * is linked.
 */
#include "SnapshotTrack.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "MixerStrip.h"
#include "Snapshot.h"

MixerStrip* SnapshotTrack::mixerStrip() const
{
    return relationshipDestinations<MixerStrip>("mixerStrip").value(0);
}

void SnapshotTrack::setMixerStrip(MixerStrip* strip)
{
    addRelationshipDestination("mixerStrip", strip);
}

Snapshot* SnapshotTrack::snapshot() const
{
    return relationshipDestinations<Snapshot>("snapshot").value(0);
}

ManagedObject* SnapshotTrack::bus() const
{
    return mixerStrip();
}

Event* SnapshotTrack::event() const
{
    return snapshot();
}

void SnapshotTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "mixerStrip") {
        // The strip's signal is forwarded as the track's own; the unique connection keeps a strip
        // added again from announcing each rename twice.
        if (auto* strip = qobject_cast<MixerStrip*>(event->destination()))
            connect(strip, SIGNAL(nameChanged(QString)), this, SIGNAL(nameChanged(QString)), Qt::UniqueConnection);
    }
    AudioTrack::destinationAdded(event);
}

Snapshot* SnapshotMasterTrack::snapshot() const
{
    return relationshipDestinations<Snapshot>("snapshot").value(0);
}

Event* SnapshotMasterTrack::event() const
{
    return snapshot();
}
