/*
 * Ties an event's group, master and return tracks to their mixer buses through named
 * relationships. A group or return track that has no bus when it is created gets a new one, and
 * the added relationship then reaches destinationAdded, which makes the track follow the bus. A
 * group track also owns a runtime twin, whose links are retargeted as the relationships change.
 */
#include "GroupTrack.h"

#include "AutomationTrack.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/NewObject.h"
#include "Runtime/RuntimeAudioTrack.h"

namespace {

// The track's name and colour follow its bus.
void followBus(AudioTrack* track, ManagedObject* bus)
{
    auto* strip = qobject_cast<MixerStrip*>(bus);
    if (!strip)
        return;
    // Signal to signal: a change on the bus is announced as the track's own. The unique connection
    // keeps a bus that is added twice from announcing each change twice.
    QObject::connect(strip, &MixerStrip::nameChanged, track, &AudioTrack::nameChanged, Qt::UniqueConnection);
    QObject::connect(strip, &MixerStrip::colorChanged, track, &AudioTrack::colorChanged, Qt::UniqueConnection);
}

} // namespace

GroupTrack::GroupTrack() = default;

GroupTrack::~GroupTrack() = default;

MixerGroup* GroupTrack::mixerGroup() const
{
    // Null while the relationship is empty, so callers have to check.
    return relationshipDestinations<MixerGroup>(QByteArrayLiteral("mixerGroup")).value(0);
}

ManagedObject* GroupTrack::bus() const
{
    return mixerGroup();
}

Event* GroupTrack::event() const
{
    return relationshipDestinations<Event>(QByteArrayLiteral("event")).value(0);
}

QList<AudioTrack*> GroupTrack::inputTracks() const
{
    QList<AudioTrack*> tracks;
    MixerGroup* group = mixerGroup();
    if (!group)
        return tracks;
    // Walks from the bus to its input buses and from each of those back to its track. Inputs of
    // another kind, or without a track, are left out.
    for (MixerBus* input : group->inputs()) {
        if (auto* eventGroup = qobject_cast<EventMixerGroup*>(input)) {
            if (GroupTrack* track = eventGroup->groupTrack())
                tracks.append(track);
        } else if (auto* eventReturn = qobject_cast<EventMixerReturn*>(input)) {
            if (ReturnTrack* track = eventReturn->returnTrack())
                tracks.append(track);
        }
    }
    return tracks;
}

RuntimeObject* GroupTrack::createRuntimeObject()
{
    // The track keeps ownership; the caller gets a borrowed pointer, and a second call destroys
    // the earlier twin.
    mRuntime = std::make_unique<RuntimeGroupTrack>(this);
    return mRuntime.get();
}

void GroupTrack::deleteObject()
{
    // Rerouting comes first because the inputs are found through this track's bus. With A routed
    // to this track and this track to M, A ends up routed to M. The automation lanes go next, and
    // the track itself last.
    AudioTrack* output = outputTrack();
    for (AudioTrack* input : inputTracks())
        input->setOutputTrack(output);
    for (AutomationTrack* lane : automationTracks())
        lane->deleteObject();
    ManagedObject::deleteObject();
}

void GroupTrack::objectCreated()
{
    // A track that already has its bus keeps it.
    if (!mixerGroup()) {
        const ManagedObjectPtr bus = createNewObject(this, QStringLiteral("EventMixerGroup"),
            [this](ManagedObject* made) { addRelationshipDestination("mixerGroup", made); });
        Q_UNUSED(bus);
    }
}

void GroupTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "event") {
        auto* owner = qobject_cast<Event*>(event->destination());
        // Without a twin there is no link to set, and just the model side changes.
        if (mRuntime)
            mRuntime->findLink("event")->setTarget(owner ? owner->runtimeObject() : nullptr);
    } else if (name == "mixerGroup") {
        auto* strip = qobject_cast<MixerStrip*>(event->destination());
        // The relationship called mixerGroup here is the link called mixerStrip on the twin.
        if (mRuntime)
            mRuntime->findLink("mixerStrip")->setTarget(strip ? strip->runtimeObject() : nullptr);
        followBus(this, event->destination());
    }
    AudioTrack::destinationAdded(event);
}

void GroupTrack::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "event" && mRuntime)
        mRuntime->findLink("event")->setTarget(nullptr);
    else if (name == "mixerGroup" && mRuntime)
        mRuntime->findLink("mixerStrip")->setTarget(nullptr);
    AudioTrack::destinationRemoved(event);
}

MixerMaster* MasterTrack::mixerMaster() const
{
    // Null also when the bus is a group bus that is not a master.
    return qobject_cast<MixerMaster*>(mixerGroup());
}

EventMixerReturn* ReturnTrack::mixerReturn() const
{
    return relationshipDestinations<EventMixerReturn>(QByteArrayLiteral("mixerReturn")).value(0);
}

ManagedObject* ReturnTrack::bus() const
{
    return mixerReturn();
}

Event* ReturnTrack::event() const
{
    return relationshipDestinations<Event>(QByteArrayLiteral("event")).value(0);
}

void ReturnTrack::objectCreated()
{
    if (!mixerReturn()) {
        const ManagedObjectPtr bus = createNewObject(this, QStringLiteral("EventMixerReturn"),
            [this](ManagedObject* made) { addRelationshipDestination("mixerReturn", made); });
        Q_UNUSED(bus);
    }
}

void ReturnTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // With no twin to update, following the bus is the one extra step here.
    if (event->relationship()->name() == "mixerReturn")
        followBus(this, event->destination());
    AudioTrack::destinationAdded(event);
}

void MasterTrack::setMixerMaster(MixerMaster* bus)
{
    // Stored under the group track's relationship name, so the inherited bus and input lookups
    // work for the master unchanged.
    addRelationshipDestination("mixerGroup", bus);
}
