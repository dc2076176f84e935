/*
 * Ties the buses of an event's mixer to the tracks that own them. A new group or return bus is
 * made by adding a track to the event and handing back that track's bus, and a bus reaches its
 * event again through its track. While the master bus is in the graph it also passes its output
 * format on to the event and links its runtime twin to the event's runtime object.
 */
#include "EventMixer.h"

#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/MixerStrip.h"
#include "Model/SemitonePropertyDescriptor.h"
#include "Model/NewObject.h"
#include "Runtime/RuntimeEventMasterBus.h"
#include "Runtime/RuntimeStrip.h"

Event* EventMixer::event() const
{
    // value(0) gives null when the relationship is empty, so callers check the result; the track
    // lookups below work the same way.
    return relationshipDestinations<Event>("event").value(0);
}

void EventMixer::objectCreated()
{
    // A mixer that already has a master bus keeps it; otherwise one is made and attached ahead of
    // the base class's own creation step.
    if (!masterBus()) {
        const ManagedObjectPtr master = createNewObject(this, QStringLiteral("EventMixerMaster"),
            [this](ManagedObject* made) { addRelationshipDestination("masterBus", made); });
        Q_UNUSED(master);
    }
    Mixer::objectCreated();
}

MixerGroup* EventMixer::createGroupBus(const QString& name)
{
    Event* owner = event();
    GroupTrack* track = owner ? owner->addGroupTrack(name) : nullptr;
    return track ? track->mixerGroup() : nullptr;
}

MixerReturn* EventMixer::createReturnBus(const QString& name)
{
    Event* owner = event();
    if (!owner)
        return nullptr;
    // Inserting at the current size appends the track: with two return tracks present, the new one
    // gets index 2.
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("ReturnTrack"),
        [owner](ManagedObject* object) { owner->insertReturnTrack(owner->returnTracks().size(), object); });
    auto* track = qobject_cast<ReturnTrack*>(made.data());
    if (!track)
        return nullptr;
    track->setName(name.isEmpty() ? uniqueLetterReturnName() : name);
    track->setOutputTrack(owner->masterTrack());
    return track->mixerReturn();
}

GroupTrack* EventMixerGroup::groupTrack() const
{
    return relationshipDestinations<GroupTrack>("groupTrack").value(0);
}

MixerBus* EventMixerGroup::masterBus() const
{
    GroupTrack* track = groupTrack();
    Event* owner = track ? track->event() : nullptr;
    MasterTrack* master = owner ? owner->masterTrack() : nullptr;
    // The base class answers only when some step from the track to the master track's bus is
    // missing, for example while the group track belongs to no event.
    if (master && master->mixerGroup())
        return master->mixerGroup();
    return MixerGroup::masterBus();
}

AudioTrack* EventMixerGroup::ownerTrack() const
{
    return groupTrack();
}

AudioTrack* EventMixerGroup::audioTrack() const
{
    return groupTrack();
}

RuntimeStrip* EventMixerGroup::createRuntimeStrip()
{
    return new RuntimeGroupBus(id(), this, RuntimeBus::EventMixerBus);
}

MasterTrack* EventMixerMaster::groupTrack() const
{
    return relationshipDestinations<MasterTrack>("groupTrack").value(0);
}

AudioTrack* EventMixerMaster::ownerTrack() const
{
    return groupTrack();
}

AudioTrack* EventMixerMaster::audioTrack() const
{
    return groupTrack();
}

Event* EventMixerMaster::event() const
{
    // The event is found through the master track, not the mixer, so a master bus without a track
    // has no event.
    MasterTrack* track = groupTrack();
    return track ? track->event() : nullptr;
}

RuntimeStrip* EventMixerMaster::createRuntimeStrip()
{
    return new RuntimeEventMasterBus(id(), this);
}

void EventMixerMaster::initialized()
{
    MixerMaster::initialized();
    addDescriptor("pitch", MixerStrip::pitchDescriptor());
}

void EventMixerMaster::enteredGraph()
{
    Event* owner = event();
    // The kept handle guards against a second connection if the bus enters again without leaving,
    // which would call setOutputFormat twice for each change.
    if (owner && !mFormatConnection)
        mFormatConnection = connect(this, &MixerBus::outputFormatChanged, owner, &Event::setOutputFormat);
    // Without an owner the link is cleared, so the twin keeps no target from an earlier event.
    if (RuntimeStrip* twin = runtimeStrip())
        twin->findLink("ownerOfEventMasterBus")->setTarget(owner ? owner->runtimeObject() : nullptr);
    MixerMaster::enteredGraph();
}

void EventMixerMaster::leftGraph()
{
    // Disconnecting a handle that was never connected does nothing, so this also holds for a bus
    // that had no event. The empty handle lets enteredGraph() connect anew, perhaps to another
    // event.
    disconnect(mFormatConnection);
    mFormatConnection = QMetaObject::Connection();
    if (RuntimeStrip* twin = runtimeStrip())
        twin->findLink("ownerOfEventMasterBus")->setTarget(nullptr);
    MixerMaster::leftGraph();
}

ReturnTrack* EventMixerReturn::returnTrack() const
{
    return relationshipDestinations<ReturnTrack>("returnTrack").value(0);
}

AudioTrack* EventMixerReturn::audioTrack() const
{
    return returnTrack();
}

MixerBus* EventMixerReturn::masterBus() const
{
    ReturnTrack* track = returnTrack();
    Event* owner = track ? track->event() : nullptr;
    MasterTrack* master = owner ? owner->masterTrack() : nullptr;
    // Follows the same rule as the group bus: the event's master bus first, the base class's
    // answer when the event has none to give.
    if (master && master->mixerGroup())
        return master->mixerGroup();
    return MixerReturn::masterBus();
}

RuntimeStrip* EventMixerReturn::createRuntimeStrip()
{
    return new RuntimeReturnBus(id(), this, RuntimeBus::EventMixerBus);
}
