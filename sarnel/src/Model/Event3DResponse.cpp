// The event's derived 3D state, its output format and the consistency of its instruments.
#include "Event.h"

#include "AudioTrack.h"
#include "Entity.h"
#include "ManagedObjectFileMapper.h"
#include "Model/BuiltInParameters.h"
#include "Model/EffectChain.h"
#include "Model/EventMixer.h"
#include "Model/GroupTrack.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/MixerSend.h"
#include "Module.h"
#include "Parameter.h"

#include <QtDebug>

namespace {

// Spatialisers respond to the event's position; plug-in effects are not modelled yet and
// count as not responding.
bool effectRespondsTo3DPosition(const MixerEffect* effect)
{
    // The object's entity type decides this, not its C++ class. A null effect or one without an
    // entity counts as not responding.
    return effect && effect->entity() && effect->entity()->isOfType(QStringLiteral("SpatialEffect"), true);
}

float effectMaximumDistance(const MixerEffect* effect)
{
    // The property is read only once the effect is known to be spatial. The others give 0, which
    // can never raise the maximum taken over the effects.
    return effectRespondsTo3DPosition(effect) ? effect->floatPropertyValue("maximumDistance") : 0.0f;
}

// Every send on the chain, nested chains included.
void collectSends(const EffectChain* chain, QList<MixerSend*>& sends)
{
    if (!chain)
        return;
    // Sends come out in chain order, with a nested chain expanded in place: send A, a chain
    // holding send B, then send C gives A, B, C.
    for (MixerEffect* effect : chain->effects()) {
        if (auto* send = qobject_cast<MixerSend*>(effect))
            sends.append(send);
        else if (auto* nested = qobject_cast<EffectChain*>(effect))
            collectSends(nested, sends);
    }
}

// The sends of the bus and of every bus routed into it, input buses left out.
void collectSendsBelow(MixerBus* bus, QList<MixerSend*>& sends)
{
    if (!bus || qobject_cast<MixerInput*>(bus))
        return;
    collectSends(bus->effectChain(), sends);
    // Only a group has inputs to descend into; another kind of bus adds just the sends of its own
    // chain.
    if (auto* group = qobject_cast<MixerGroup*>(bus)) {
        for (MixerBus* input : group->inputs())
            collectSendsBelow(input, sends);
    }
}

} // namespace

void Event::update3DEffectsList()
{
    // These two kinds are told apart by entity name and leave before the rebuild, so their effect
    // set and derived values stay as they were.
    const QString kind = entity() ? entity()->name() : QString();
    if (kind == QLatin1String("Snapshot") || kind == QLatin1String("ProfilerSession"))
        return;
    QSet<MixerEffect*> effects;
    for (AudioTrack* track : audioTracks()) {
        auto* bus = qobject_cast<MixerBus*>(track->bus());
        const EffectChain* chain = bus ? bus->effectChain() : nullptr;
        if (!chain)
            continue;
        // Only effects directly on the bus's chain are looked at; unlike collectSends, this does
        // not enter nested chains.
        for (MixerEffect* effect : chain->effects()) {
            if (effectRespondsTo3DPosition(effect))
                effects.insert(effect);
        }
    }
    setSpatialEffects(effects);
}

QSet<MixerEffect*> Event::spatialEffects() const
{
    return mSpatialEffects;
}

void Event::setSpatialEffects(const QSet<MixerEffect*>& effects)
{
    // The loop walks a copy because it removes entries from the member set.
    for (MixerEffect* effect : QSet<MixerEffect*>(mSpatialEffects)) {
        if (effects.contains(effect))
            continue;
        mSpatialEffects.remove(effect);
        // Drops both connections made below, so an effect that has left the buses no longer
        // triggers updates here.
        disconnect(effect, nullptr, this, nullptr);
    }
    for (MixerEffect* effect : effects) {
        // A known effect is already connected; connecting it again would run the handlers twice
        // for each change.
        if (mSpatialEffects.contains(effect))
            continue;
        mSpatialEffects.insert(effect);
        // By the time destroyed is emitted the effect is no longer a whole MixerEffect, so the
        // pointer serves only as a key. Removing it first keeps the rebuild from handling it as an
        // effect to disconnect.
        connect(effect, &QObject::destroyed, this, [this, effect] {
            mSpatialEffects.remove(effect);
            update3DEffectsList();
        });
        connect(effect, &ManagedObject::propertyChangedAtIndex, this,
            &Event::updateMaximumDistanceFor3DPositioning);
    }
    updateRespondsTo3DPosition();
    updateMaximumDistanceFor3DPositioning();
}

void Event::addReferencedEvent(Event* event)
{
    if (!event)
        return;
    // The set keeps no count: an event added twice and removed once is gone. It holds plain
    // pointers that the updates dereference, so an event must be removed before it is deleted.
    mReferencedEvents.insert(event);
    updateRespondsTo3DPosition();
    updateMaximumDistanceFor3DPositioning();
}

void Event::removeReferencedEvent(Event* event)
{
    mReferencedEvents.remove(event);
    updateRespondsTo3DPosition();
    updateMaximumDistanceFor3DPositioning();
}

QList<Event*> Event::holdingEvents() const
{
    QList<Event*> holders;
    for (ManagedObject* sound : relationshipDestinations("references")) {
        if (!sound || sound->state() == ManagedObject::NotLoaded)
            continue;
        auto* track = sound->relationshipDestinations<AudioTrack>("audioTrack").value(0);
        Event* holder = track ? track->event() : nullptr;
        // An event that plays this one through several instruments is listed once, so it is
        // updated once per change.
        if (holder && !holders.contains(holder))
            holders.append(holder);
    }
    return holders;
}

void Event::updateRespondsTo3DPosition()
{
    bool responds = distanceParameter() || angleParameter() || directionParameter() || elevationParameter()
        || eventOrientationParameter() || !mSpatialEffects.isEmpty();
    if (!responds) {
        for (Event* played : qAsConst(mReferencedEvents)) {
            if (played->respondsTo3DPosition()) {
                responds = true;
                break;
            }
        }
    }
    // An unchanged result ends the climb through the holding events. On a change the member is set
    // before the holders run, since they read it through respondsTo3DPosition().
    if (responds == mRespondsTo3DPosition)
        return;
    mRespondsTo3DPosition = responds;
    emit respondsTo3DPositionChanged(responds);
    for (Event* holder : holdingEvents())
        holder->updateRespondsTo3DPosition();
}

void Event::updateMaximumDistanceFor3DPositioning()
{
    // The largest of three sources wins: with a distance parameter up to 20, a spatialiser at 35
    // and a played event at 50 the result is 50, and it falls to 35 when that event is removed.
    // With no source it is 0.
    GameParameter* distance = distanceParameter();
    float d = distance ? float(distance->maximum()) : 0.0f;
    for (MixerEffect* effect : qAsConst(mSpatialEffects)) {
        const float value = effectMaximumDistance(effect);
        if (value > d)
            d = value;
    }
    for (Event* played : qAsConst(mReferencedEvents)) {
        const float value = played->maximumDistanceFor3DPositioning();
        if (value > d)
            d = value;
    }
    // Exact comparison works here because the value is picked from the sources, not accumulated,
    // so unchanged sources give the same float.
    if (d == mMaximumDistance)
        return;
    mMaximumDistance = d;
    emit maximumDistanceFor3DPositioningChanged(d);
    for (Event* holder : holdingEvents())
        holder->updateMaximumDistanceFor3DPositioning();
}

void Event::updateOutputFormat()
{
    QSet<const Event*> visited;
    updateOutputFormat(visited);
}

// Each event once per call, so a loop stored in the files cannot recurse forever.
void Event::updateOutputFormat(QSet<const Event*>& visited)
{
    if (visited.contains(this))
        return;
    // Marked before descending: if A plays B and B plays A, the second visit to A returns at once.
    visited.insert(this);
    EventMixer* eventMixer = mixer();
    MixerMaster* master = eventMixer ? eventMixer->masterBus() : nullptr;
    // An event without a mixer or master bus skips its own part but still passes the update on to
    // the events it plays.
    if (master) {
        setOutputFormat(master->outputFormat());
        QList<MixerSend*> sends;
        collectSendsBelow(master, sends);
        for (MixerSend* send : sends)
            send->reapplyInputFormat();
    }
    for (Event* played : QSet<Event*>(mReferencedEvents))
        played->updateOutputFormat(visited);
}

void Event::checkModuleConsistency()
{
    // Runs for plain events only; an instance of a derived class returns here.
    if (metaObject() != &Event::staticMetaObject)
        return;
    ManagedObjectFileMapper* mapper = fileMapper();
    if (!mapper)
        return;
    QList<ManagedObjectPtr> inconsistent;
    // Modules are gathered first and deleted at the end, so the mapper's objects are not deleted
    // while they are being walked.
    for (ManagedObject* object : mapper->objects()) {
        auto* module = qobject_cast<Module*>(object);
        if (!module || !module->isInGraph())
            continue;
        AudioTrack* track = module->audioTrack();
        Parameter* axis = module->parameter();
        // A module lacking a track or a parameter is left alone. If only one of the two belongs to
        // an event, the pointers differ and the module counts as inconsistent.
        if (track && axis && track->event() != axis->event())
            inconsistent.append(ManagedObjectPtr(module));
    }
    if (inconsistent.isEmpty())
        return;
    qWarning().noquote() << QStringLiteral("Event with id %1 in file %2 has the following inconsistent modules")
                                .arg(id().toString(), mapper->absoluteFilePath());
    // Logged before the deletion, while the track and parameter can still be read; the test above
    // ensured that both exist.
    for (const ManagedObjectPtr& object : inconsistent) {
        auto* module = static_cast<Module*>(object.data());
        qWarning().noquote() << QStringLiteral("    %1 with track %2 and parameter %3")
                                    .arg(module->id().toString(), module->audioTrack()->id().toString(),
                                        module->parameter()->id().toString());
    }
    for (const ManagedObjectPtr& object : inconsistent)
        object->deleteObject();
}
