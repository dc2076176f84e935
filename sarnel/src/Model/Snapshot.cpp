/*
 * Keeps a snapshot's scope, meaning its strip tracks and stored property values, in step with the
 * model and its runtime twin. Scoping goes from strip to parts to float properties: addStrip makes
 * the track, addObjectToScope walks the parts, and addSnapshotProperty creates the entries.
 * Relationship changes come back through destinationAdded and destinationRemoved, which maintain
 * the index that snapshotProperty looks up. Code that adds a property therefore gives it its
 * target before joining it to the snapshot. Behaviour changes and entering the graph also make the
 * snapshot list renumber priorities.
 */
#include "Snapshot.h"

#include "AudioBin/ModelHelpers.h"
#include "FloatPropertyDescriptor.h"
#include "ManagedObjectFactory.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/EffectChain.h"
#include "Model/MasterBank.h"
#include "Model/Mixer.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusFader.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerStrip.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"
#include "Model/Plugin.h"
#include "Model/PluginParameters.h"
#include "Model/Runtime/RuntimeBank.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/SnapshotGroup.h"
#include "Model/SnapshotProperty.h"
#include "Model/SnapshotTrack.h"
#include "PropertyDescription.h"

#include <functional>

namespace {

// A bus's fader stands for the bus itself.
AutomatableObject* scopeTarget(QObject* object)
{
    // The fader is tried first because the general cast below could return the fader itself, and
    // its properties would then not be stored under the bus.
    if (auto* fader = qobject_cast<MixerBusFader*>(object))
        return fader->mixerBus();
    return qobject_cast<AutomatableObject*>(object);
}

// The parts scoping an object visits first: a bus's effects in chain order (and its panner when
// asked), or the parameters of a plug-in's owner.
void forEachScopePart(QObject* object, bool withPanner, const std::function<void(QObject*)>& visit)
{
    // Visits direct parts only. The scope methods pass themselves as the visitor, so an effect
    // that owns a plug-in reaches its parameters on the next level of recursion.
    if (auto* bus = qobject_cast<MixerBus*>(object)) {
        if (MixerBusEffectChain* chain = bus->effectChain()) {
            for (MixerEffect* effect : chain->effects())
                visit(effect);
        }
        // Adding passes false and removing passes true, so panner properties scoped on their own
        // still go when their bus is removed.
        if (MixerBusPanner* panner = withPanner ? bus->panner() : nullptr)
            visit(panner);
    } else if (Plugin* plugin = pluginOfOwner(qobject_cast<ManagedObject*>(object))) {
        for (PluginParameter* parameter : plugin->pluginParameters())
            visit(parameter);
    }
}

// The value a new snapshot property stores.
QVariant initialValue(AutomatableObject* object, const QString& name, int behavior)
{
    // For a property whose default is 0 and whose stored value is -6, an Override snapshot starts
    // at -6 and a Blend one at 0. If nothing has been set, both start at 0. A name with no managed
    // property falls back to the object's own lookup, whatever the behaviour.
    const ManagedProperty* property = object->property(name.toLatin1());
    if (!property)
        return object->propertyValue<QVariant>(name.toLatin1());
    const QVariant defaultValue = property->description()->defaultValue;
    if (behavior == Snapshot::Blend || !property->isSet())
        return defaultValue;
    return property->storedValue();
}

} // namespace

Mixer* Snapshot::snapshotMixer() const
{
    // value(0) yields null on an empty list, so callers must expect no mixer.
    return relationshipDestinations<Mixer>("mixer").value(0);
}

QList<SnapshotProperty*> Snapshot::snapshotProperties() const
{
    return relationshipDestinations<SnapshotProperty>("snapshotProperties");
}

QList<SnapshotTrack*> Snapshot::snapshotTracks() const
{
    return relationshipDestinations<SnapshotTrack>("snapshotTracks");
}

SnapshotMasterTrack* Snapshot::snapshotMasterTrack() const
{
    return relationshipDestinations<SnapshotMasterTrack>("snapshotMasterTrack").value(0);
}

// Built afresh from the tracks on each call, so it cannot drift from them. A track whose strip is
// not set adds nothing.
QSet<MixerStrip*> Snapshot::scopedStrips() const
{
    QSet<MixerStrip*> strips;
    for (SnapshotTrack* track : snapshotTracks()) {
        if (MixerStrip* strip = track->mixerStrip())
            strips.insert(strip);
    }
    return strips;
}

RuntimeSnapshot* Snapshot::runtimeSnapshot() const
{
    // Null until a runtime twin exists, so callers test the result before pushing values.
    return qobject_cast<RuntimeSnapshot*>(runtimeEvent());
}

void Snapshot::setBehavior(int behavior)
{
    // Stored before the renumbering below, which reads behavior() to sort a group's snapshots into
    // Override and Blend.
    setPropertyValue("behavior", behavior);
    // At the top of the list each snapshot has its own number whatever its behaviour.
    Folder* parent = folder();
    if (parent && qobject_cast<SnapshotList*>(parent))
        return;
    const ManagedObjectPtr list = singletonInstance<SnapshotList>(ManagedObjectFactory(model()));
    if (auto* snapshots = qobject_cast<SnapshotList*>(list.data()))
        snapshots->updateSnapshotPriorities();
}

// Two conditions must hold: the object has a float descriptor of that name, and its strip belongs
// to this snapshot's mixer. A snapshot without a mixer can hold nothing.
bool Snapshot::canHoldProperty(AutomatableObject* object, const QString& propertyName) const
{
    if (!object || !qobject_cast<FloatPropertyDescriptor*>(object->descriptor(propertyName.toLatin1())))
        return false;
    MixerStrip* strip = mixerStripOf(object);
    Mixer* mixer = snapshotMixer();
    return strip && mixer && strip->mixer() == mixer;
}

SnapshotProperty* Snapshot::snapshotProperty(AutomatableObject* object, const QString& propertyName) const
{
    // Looks up by object, then by name, without creating entries for objects that hold nothing.
    const auto names = mPropertyIndex.constFind(object);
    if (names == mPropertyIndex.cend())
        return nullptr;
    return names->value(propertyName, nullptr);
}

ManagedObjectPtr Snapshot::createPart(const char* entityName) const
{
    return createNewObject(this, QString::fromLatin1(entityName));
}

// Does not look for an entry already held for the pair; addObjectToScope asks snapshotProperty
// before it calls.
SnapshotProperty* Snapshot::addSnapshotProperty(AutomatableObject* object, const QString& propertyName)
{
    if (!object)
        return nullptr;
    MixerStrip* strip = mixerStripOf(object);
    // Asks for the track alone. With true, addStrip would scope the strip's float properties,
    // possibly including this one, which would then be added a second time below.
    if (strip && !scopedStrips().contains(strip))
        addStrip(strip, false);
    const QVariant value = initialValue(object, propertyName, behavior());
    const ManagedObjectPtr made = createPart("SnapshotProperty");
    auto* property = qobject_cast<SnapshotProperty*>(made.data());
    if (!property)
        return nullptr;
    // Target and value are set before the property joins the snapshot. registerSnapshotProperty
    // skips a property that has no object, and listeners to snapshotPropertyAdded then receive a
    // complete one.
    property->setTarget(object, propertyName);
    property->setValue(value);
    addRelationshipDestination("snapshotProperties", property);
    return property;
}

void Snapshot::addStrip(MixerStrip* strip, bool withProperties)
{
    if (!strip || scopedStrips().contains(strip))
        return;
    const ManagedObjectPtr made = createPart("SnapshotTrack");
    auto* track = qobject_cast<SnapshotTrack*>(made.data());
    if (!track)
        return;
    // Set before the track joins, so that listeners to snapshotTrackAdded can already read the
    // strip.
    track->setMixerStrip(strip);
    addRelationshipDestination("snapshotTracks", track);
    // Runs after the track has joined. Otherwise addSnapshotProperty would find the strip out of
    // scope and make a second track for it.
    if (withProperties)
        addObjectToScope(strip);
}

void Snapshot::addObjectToScope(QObject* object)
{
    // Parts go first, and a part that fails the mixer check below does not stop the others.
    forEachScopePart(object, false, [this](QObject* part) { addObjectToScope(part); });
    AutomatableObject* target = scopeTarget(object);
    if (!target)
        return;
    MixerStrip* strip = mixerStripOf(target);
    if (!strip || strip->mixer() != snapshotMixer())
        return;
    const QList<QByteArray> names = target->descriptorSet().descriptorNames();
    for (const QByteArray& name : names) {
        const QString propertyName = QString::fromLatin1(name);
        // Keeps the values already stored, so scoping an object again fills in only what is
        // missing.
        if (snapshotProperty(target, propertyName))
            continue;
        if (qobject_cast<FloatPropertyDescriptor*>(target->descriptor(name)))
            addSnapshotProperty(target, propertyName);
    }
}

void Snapshot::removeObjectFromScope(QObject* object)
{
    forEachScopePart(object, true, [this](QObject* part) { removeObjectFromScope(part); });
    AutomatableObject* target = scopeTarget(object);
    if (!target)
        return;
    // A copy of the entries. Properties leaving the snapshot are erased from the index by
    // unregisterSnapshotProperty, which would disturb a walk over the map itself. An object with
    // no entries gives an empty list.
    const QList<SnapshotProperty*> held = mPropertyIndex.value(target).values();
    for (SnapshotProperty* property : held)
        property->deleteObject();
}

void Snapshot::removeStrip(MixerStrip* strip)
{
    if (!strip || !scopedStrips().contains(strip))
        return;
    removeObjectFromScope(strip);
    // Returns after the first match, since addStrip keeps a strip to one track.
    for (SnapshotTrack* track : snapshotTracks()) {
        if (track->mixerStrip() == strip) {
            track->deleteObject();
            return;
        }
    }
}

// Each part is made only when absent, so a second call does not duplicate any. The mixer is linked
// first, and parts that could not be created are left out.
void Snapshot::initializeNewSnapshot(Mixer* mixer)
{
    // Parts a completed creation already made are kept.
    if (!snapshotMixer())
        addRelationshipDestination("mixer", mixer);
    if (!snapshotMasterTrack()) {
        if (const ManagedObjectPtr track = createPart("SnapshotMasterTrack"))
            addRelationshipDestination("snapshotMasterTrack", track.data());
    }
    if (!automatableProperties()) {
        if (const ManagedObjectPtr properties = createPart("EventAutomatableProperties"))
            addRelationshipDestination("automatableProperties", properties.data());
    }
    if (!timeline()) {
        const ManagedObjectPtr line = createPart("Timeline");
        if (auto* parameter = qobject_cast<Parameter*>(line.data())) {
            // Named before it is linked, so the timeline joins the snapshot with its name in
            // place.
            parameter->setName(QStringLiteral("Timeline"));
            addRelationshipDestination("timeline", parameter);
        }
    }
    if (markerTracks().isEmpty()) {
        if (const ManagedObjectPtr track = createPart("MarkerTrack"))
            insertMarkerTrack(0, track.data());
    }
}

QString Snapshot::classLinkRefusal(const QByteArray& relationship) const
{
    if (relationship == "mixerInput")
        return tr("A snapshot routes no audio into the mixer: it takes no mixer input.");
    return Event::classLinkRefusal(relationship);
}

// Walks the mixer's strips on the outside so that their order wins. With strips A, B, C and tracks
// made for C and then A, the result is A, C, master. A track whose strip is not in the mixer is
// left out, and without a mixer only the master track remains.
QList<AudioTrack*> Snapshot::audioTracks() const
{
    QList<AudioTrack*> tracks;
    const QList<SnapshotTrack*> own = snapshotTracks();
    if (Mixer* mixer = snapshotMixer()) {
        for (MixerStrip* strip : mixer->mixerStrips()) {
            for (SnapshotTrack* track : own) {
                if (track->mixerStrip() == strip)
                    tracks.append(track);
            }
        }
    }
    if (SnapshotMasterTrack* master = snapshotMasterTrack())
        tracks.append(master);
    return tracks;
}

QString Snapshot::objectPath() const
{
    // The event's path under the snapshot kind.
    static const QString eventKind = QStringLiteral("event:/");
    // Cuts by length, 7 characters, so the base path must start with the event prefix:
    // "event:/Music/Quiet" becomes "snapshot:/Music/Quiet".
    return QStringLiteral("snapshot:/") + Event::objectPath().mid(eventKind.size());
}

RuntimeEvent* Snapshot::createRuntimeObject()
{
    // This type is what lets runtimeSnapshot() cast the twin successfully.
    return new RuntimeSnapshot(id(), this, this);
}

void Snapshot::linkToMasterBank(bool link)
{
    auto* bank = existingSingletonInstance<MasterBank>(model());
    RuntimeBank* bankTwin = bank ? bank->runtimeBank() : nullptr;
    RuntimeEvent* twin = runtimeEvent();
    // Does nothing unless both twins exist, so a model without a master bank is left alone.
    if (!bankTwin || !twin)
        return;
    if (link)
        bankTwin->eventLinks().add(twin);
    else
        bankTwin->eventLinks().remove(twin);
}

void Snapshot::enteredGraph()
{
    linkToMasterBank(true);
    Event::enteredGraph();
    // A snapshot that loads after its list is numbered as it joins.
    if (auto* list = existingSingletonInstance<SnapshotList>(model()); list && list->isInGraph())
        list->updateSnapshotPriorities();
}

void Snapshot::leftGraph()
{
    // Mirrors enteredGraph, taking the twin out of the bank's set before the base class handles
    // the departure.
    linkToMasterBank(false);
    Event::leftGraph();
}

void Snapshot::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "behavior") {
        // Reached for changes however they are made, so the twin follows even when setBehavior was
        // not the caller.
        if (RuntimeSnapshot* twin = runtimeSnapshot())
            twin->setBehavior(event->value().toInt());
    }
    Event::propertyChanged(event);
}

void Snapshot::registerSnapshotProperty(SnapshotProperty* property)
{
    if (!property)
        return;
    // Drops the old entry first, so a property registered again under a new object or name is not
    // found under both. This also makes repeated registration harmless. A property without a
    // target ends up unindexed.
    unregisterSnapshotProperty(property);
    if (AutomatableObject* object = property->automatableObject())
        mPropertyIndex[object].insert(property->propertyName(), property);
}

void Snapshot::unregisterSnapshotProperty(SnapshotProperty* property)
{
    // Searches by value because the property's target may already be gone or changed, so its old
    // key cannot be rebuilt from it.
    for (auto object = mPropertyIndex.begin(); object != mPropertyIndex.end(); ++object) {
        for (auto entry = object->begin(); entry != object->end(); ++entry) {
            if (entry.value() != property)
                continue;
            object->erase(entry);
            // An object left with no properties loses its key too, so the index does not keep a
            // pointer to it. Returning at once matters, as both erasures invalidate the loop
            // iterators.
            if (object->isEmpty())
                mPropertyIndex.erase(object);
            return;
        }
    }
}

void Snapshot::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "snapshotProperties") {
        auto* property = qobject_cast<SnapshotProperty*>(event->destination());
        // Indexed before the signal, so a listener can already find the property through
        // snapshotProperty.
        registerSnapshotProperty(property);
        emit snapshotPropertyAdded(property);
    } else if (name == "snapshotTracks") {
        auto* track = qobject_cast<SnapshotTrack*>(event->destination());
        emit snapshotTrackAdded(track);
        // Announced a second time as an audio track, for listeners that know only the general
        // event interface.
        emit audioTrackAdded(track);
    }
    Event::destinationAdded(event);
}

void Snapshot::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "snapshotProperties") {
        auto* property = qobject_cast<SnapshotProperty*>(event->destination());
        // Leaves the index before the signal goes out, since the index holds plain pointers and
        // must not hand out a property that has left.
        unregisterSnapshotProperty(property);
        emit snapshotPropertyRemoved(property);
    } else if (name == "snapshotTracks") {
        auto* track = qobject_cast<SnapshotTrack*>(event->destination());
        emit snapshotTrackRemoved(track);
        emit audioTrackRemoved(track);
    }
    Event::destinationRemoved(event);
}
