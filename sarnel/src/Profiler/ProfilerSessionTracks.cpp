// The track functions of ProfilerSession, defined here beside the track classes they make.
#include "Entity.h"
#include "Model.h"
#include "Model/Event.h"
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
    if (!strip || trackForStrip(strip))
        return;
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("ProfilerTrack"), [&](ManagedObject* track) {
        track->addRelationshipDestination("profilerSession", this);
    });
    auto* track = qobject_cast<ProfilerTrack*>(made.data());
    if (!track)
        return;
    track->setMixerStrip(strip);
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
    addTracksForEventIds(recordedEventIds());
}

bool ProfilerSession::addTracksForEventIds(const QList<QUuid>& ids)
{
    if (UndoManager::instance()->isBusy(model()))
        return false;
    const QList<Event*> events = resolved<Event>(this, QStringLiteral("Event"), ids);
    if (events.isEmpty())
        return true;
    UndoMacroScope macro(QStringLiteral("Add Tracks for Recording"));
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
    UndoMacroScope macro(QStringLiteral("Add Tracks for Recording"));
    for (MixerBus* bus : buses)
        addTrackForStrip(bus);
}
