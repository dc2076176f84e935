// The track functions of ProfilerSession, defined here beside the track classes they make.
#include "Entity.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/GroupTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/Timeline.h"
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

Parameter* ProfilerSession::timeline() const
{
    return relationshipDestinations<Parameter>("timeline").value(0);
}

void ProfilerSession::setUpNewSession(ManagedObject* workspace)
{
    if (relationshipDestinations("mixer").isEmpty()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("EventMixer"),
            [this](ManagedObject* object) { addRelationshipDestination("mixer", object); });
        Q_UNUSED(made);
    }
    auto* eventMixer = relationshipDestinations<EventMixer>("mixer").value(0);
    MixerMaster* eventMaster = eventMixer ? eventMixer->masterBus() : nullptr;
    if (relationshipDestinations("automatableProperties").isEmpty()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("EventAutomatableProperties"),
            [this](ManagedObject* object) { addRelationshipDestination("automatableProperties", object); });
        Q_UNUSED(made);
    }
    if (!timeline()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("Timeline"),
            [this](ManagedObject* object) { addRelationshipDestination("timeline", object); });
        Q_UNUSED(made);
    }
    if (Parameter* line = timeline())
        line->setName(QStringLiteral("Timeline"));
    if (relationshipDestinations("markerTracks").isEmpty()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("MarkerTrack"),
            [this](ManagedObject* object) { insertRelationshipDestination("markerTracks", 0, object); });
        Q_UNUSED(made);
    }
    if (relationshipDestinations("masterTrack").isEmpty()) {
        const ManagedObjectPtr made
            = createNewObject(this, QStringLiteral("MasterTrack"), [this, eventMaster](ManagedObject* object) {
                  if (eventMaster)
                      object->addRelationshipDestination("mixerGroup", eventMaster);
                  addRelationshipDestination("masterTrack", object);
              });
        Q_UNUSED(made);
    }
    if (auto* capture = relationshipDestinations<AudioTrack>("masterTrack").value(0))
        capture->setName(QStringLiteral("Capture"));
    // Whatever else the schema requires (its folder among them).
    initializeNewObject(this);
    setPropertyValue("name", QStringLiteral("New Session"));
    auto* mixer = workspace ? workspace->relationshipDestinations<Mixer>("mixer").value(0) : nullptr;
    if (mixer)
        addTrackForStrip(mixer->masterBus());
}
