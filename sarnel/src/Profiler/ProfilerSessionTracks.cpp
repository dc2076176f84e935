// The track functions of ProfilerSession, defined here beside the track classes they make.
#include "Entity.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/Timeline.h"
#include "Commands/ProjectOf.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "SchemaNameMatch.h"
#include "ObjectGraphBatch.h"
#include "Model/MixerBus.h"
#include "Model/MixerInput.h"
#include "Model/NewObject.h"
#include "ProfilerSession.h"
#include "ProfilerSessionData.h"
#include "ProfilerTrack.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"

namespace {

// The objects of the entity (its subclasses included) with the ids, in id order; ids that
// resolve to nothing are skipped.
template <typename T> QList<T*> resolved(const ManagedObject* session, const QString& entityName, const QList<QUuid>& ids)
{
    QList<T*> found;
    Entity* entity = session->model() ? session->model()->entity(entityName) : nullptr;
    if (!entity)
        return found;
    for (const QUuid& id : ids) {
        // The cast drops both an id without an object and an object of another class, so T must be
        // the class behind entityName, and the result can be shorter than ids.
        if (auto* object = qobject_cast<T*>(entity->instanceWithId(id, true)))
            found << object;
    }
    return found;
}

} // namespace

QList<QUuid> ProfilerSession::recordedEventIds() const
{
    return sessionData()->recordedEventIds();
}

QList<QUuid> ProfilerSession::recordedBusIds() const
{
    return sessionData()->recordedBusIds();
}

QList<ProfilerTrack*> ProfilerSession::profilerTracks() const
{
    return relationshipDestinations<ProfilerTrack>("profilerTracks");
}

ProfilerTrack* ProfilerSession::trackForStrip(const ManagedObject* strip) const
{
    // A track without a strip returns null from mixerStrip(), so a null argument would otherwise
    // match it.
    if (!strip)
        return nullptr;
    for (ProfilerTrack* track : profilerTracks()) {
        if (track->mixerStrip() == strip)
            return track;
    }
    return nullptr;
}

void ProfilerSession::addTrackForStrip(MixerStrip* strip)
{
    // Keeps one track per strip: passing the same strip again changes nothing, so callers can hand
    // over ids that already have tracks.
    if (!strip || trackForStrip(strip))
        return;
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("ProfilerTrack"), [&](ManagedObject* track) {
        track->addRelationshipDestination("profilerSession", this);
    });
    auto* track = qobject_cast<ProfilerTrack*>(made.data());
    if (!track)
        return;
    track->setMixerStrip(strip);
    // Setting the track's session link above may already have put it in this list; the test keeps
    // it from being listed twice.
    if (!profilerTracks().contains(track))
        addRelationshipDestination("profilerTracks", track);
}

void ProfilerSession::removeTrackForStrip(MixerStrip* strip)
{
    if (ProfilerTrack* track = trackForStrip(strip))
        track->deleteObject();
}

void ProfilerSession::addTracksForRecordedEvents()
{
    // Takes the whole recording's ids, not just new ones; addTrackForStrip() passes over strips
    // that already have a track.
    addTracksForEventIds(recordedEventIds());
}

bool ProfilerSession::addTracksForEventIds(const QList<QUuid>& ids)
{
    // False means only that nothing was tried. seekToRecordPosition() then leaves the ids out of
    // its seen set and offers them again at a later follow.
    if (UndoManager::instance()->isBusy(model()))
        return false;
    const QList<Event*> events = resolved<Event>(this, QStringLiteral("Event"), ids);
    // Ids without an event still count as handled, so they are not looked up at each follow.
    // Returning here also avoids opening an undo macro with nothing in it.
    if (events.isEmpty())
        return true;
    UndoMacroScope macro(QStringLiteral("Add Tracks for Recording"));
    // An event without a mixer input passes null, which addTrackForStrip() ignores.
    for (Event* event : events)
        addTrackForStrip(event->mixerInput());
    return true;
}

void ProfilerSession::addTracksForRecordedBuses()
{
    const QList<MixerBus*> buses
        = resolved<MixerBus>(this, QStringLiteral("MixerBus"), recordedBusIds());
    if (buses.isEmpty())
        return;
    // Opened only once there is a bus to add. A bus is itself a mixer strip and is passed
    // directly, where an event goes through its mixer input.
    UndoMacroScope macro(QStringLiteral("Add Tracks for Recording"));
    for (MixerBus* bus : buses)
        addTrackForStrip(bus);
}

ProfilerTrack* ProfilerSession::masterBusTrack() const
{
    Mixer* mixer = projectMixerOf(this);
    return mixer ? trackForStrip(mixer->masterBus()) : nullptr;
}

QList<AudioTrack*> ProfilerSession::audioTracks() const
{
    // The profiler tracks come in the mixer's strip order, not in the order they were added:
    // tracks made for B and then A are returned as A, B if the mixer lists A first. A track whose
    // strip the mixer does not list is left out of this part. The tracks of the base class follow
    // at the end.
    QList<AudioTrack*> tracks;
    const QList<ProfilerTrack*> own = profilerTracks();
    if (Mixer* mixer = projectMixerOf(this)) {
        for (MixerStrip* strip : mixer->mixerStrips()) {
            for (ProfilerTrack* track : own) {
                if (track->mixerStrip() == strip) {
                    tracks << track;
                    // One match is enough, since addTrackForStrip() makes no second track for a
                    // strip.
                    break;
                }
            }
        }
    }
    return tracks + Event::audioTracks();
}

void ProfilerSession::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "profilerTracks")) {
        // Both signals go out before the base class handles the change: one for listeners that
        // know profiler tracks, one for those that follow audio tracks in general.
        if (auto* track = qobject_cast<ProfilerTrack*>(event->destination())) {
            emit profilerTrackAdded(track);
            emit audioTrackAdded(track);
        }
    }
    Event::destinationAdded(event);
}

void ProfilerSession::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "profilerTracks")) {
        if (auto* track = qobject_cast<ProfilerTrack*>(event->destination())) {
            emit profilerTrackRemoved(track);
            emit audioTrackRemoved(track);
        }
    }
    Event::destinationRemoved(event);
}

void ProfilerSession::setUpNewSession(ManagedObject* workspace)
{
    // The master track renamed below comes from this call, so it has to run first.
    addDefaultMixerAndMasterTrack();
    addDefaultTimelineAndMarkerTrack();
    if (MasterTrack* capture = masterTrack())
        capture->setName(QStringLiteral("Capture"));
    // Whatever else the schema requires (its folder among them).
    initializeNewObject(this);
    // Set after initializeNewObject(), so that this name stands whatever that call filled in.
    setPropertyValue("name", QStringLiteral("New Session"));
    // The strip comes from the workspace's mixer, not from the one just made for the session. Its
    // master bus track also receives its graphs, through setMixerStrip().
    auto* mixer = workspace ? workspace->relationshipDestinations<Mixer>("mixer").value(0) : nullptr;
    if (mixer)
        addTrackForStrip(mixer->masterBus());
}
