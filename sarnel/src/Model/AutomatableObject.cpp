/*
 * Gives model objects their automation, modulation and property descriptors, and keeps the runtime
 * side of each property in step with them. Adding or changing a descriptor emits
 * descriptorForPropertyNameChanged, which initialized() connects to updateRuntimeProperty(). An
 * object's own descriptors are connected to it directly. Shared ones go through a single relay
 * that searches a global list of live objects for holders, which is why the constructor and
 * destructor maintain that list under a mutex. Runtime properties are created on first request and
 * owned by the object.
 */
#include "AutomatableObject.h"

#include "AudioTrack.h"
#include "AutomatablePropertyAccessor.h"
#include "AutomationTrack.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Modulator.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
#include "Runtime/RuntimeAutomationScale.h"
#include "Runtime/RuntimeBuiltInAutomationScales.h"
#include "SchemaNameMatch.h"
#include "SnapshotProperty.h"

#include <QPointer>
#include <QThread>
#include <QUuid>

#include <mutex>

namespace {

// Shared descriptors (ones without a QObject parent, kept in class-wide tables) are followed
// through one set of connections each. Their changes are rare, so the holders are found
// then among all live automatable objects instead of being recorded per object, which made
// opening a project noticeably slower.
struct LiveObjects
{
    std::mutex mutex;
    // Head of a doubly linked list threaded through mNextLive and mPreviousLive of the objects
    // themselves; the mutex guards those links as well.
    AutomatableObject* first = nullptr;
};

LiveObjects& liveObjects()
{
    // Never destroyed: objects may outlive static destruction order.
    static auto* live = new LiveObjects;
    return *live;
}

class SharedDescriptorRelay : public QObject
{
public:
    static SharedDescriptorRelay& instance()
    {
        static auto* relay = new SharedDescriptorRelay;
        return *relay;
    }

    void follow(PropertyDescriptor* descriptor)
    {
        // The flag spares the lock once a descriptor is followed. Callers that get past it
        // together are sorted out by mFollowed under the mutex, so the connections are made once.
        if (descriptor->isRelayed())
            return;
        std::lock_guard<std::mutex> lock(mMutex);
        if (mFollowed.contains(descriptor))
            return;
        mFollowed.insert(descriptor);
        connect(descriptor, &PropertyDescriptor::displayNameChanged, this, [descriptor] { relay(descriptor); });
        connect(descriptor, &PropertyDescriptor::defaultValueChanged, this, [descriptor] { relay(descriptor); });
        // Forgetting the address matters because a later descriptor may be allocated at the same
        // place and must then be followed anew.
        connect(descriptor, &QObject::destroyed, this, [this, descriptor] {
            std::lock_guard<std::mutex> lock(mMutex);
            mFollowed.remove(descriptor);
        });
        // Set last, so that a marked descriptor already has its connections.
        descriptor->markRelayed();
    }

private:
    static void relay(const PropertyDescriptor* descriptor);

    std::mutex mMutex;
    // Used for identity only; the pointers are not dereferenced.
    QSet<const QObject*> mFollowed;
};

} // namespace

// Works in two steps: holders are collected under the lock and told after it is released. The
// announcement runs arbitrary slots, and one that creates or destroys an automatable object would
// take the same non-recursive mutex again and block.
void AutomatableObject::relayDescriptorChange(const PropertyDescriptor* descriptor)
{
    QList<QPointer<AutomatableObject>> holders;
    {
        LiveObjects& live = liveObjects();
        std::lock_guard<std::mutex> lock(live.mutex);
        for (AutomatableObject* object = live.first; object; object = object->mNextLive) {
            // Objects living in other threads are left out, so the signal is emitted in the
            // holder's own thread. An empty name means that the object does not hold the
            // descriptor.
            if (object->thread() == QThread::currentThread() && !object->mDescriptorSet.nameOf(descriptor).isEmpty())
                holders.append(object);
        }
    }
    // A slot called for one holder may delete another, whose QPointer is then null and skipped.
    for (const QPointer<AutomatableObject>& holder : holders) {
        if (holder)
            holder->announceDescriptorChange(descriptor);
    }
}

void SharedDescriptorRelay::relay(const PropertyDescriptor* descriptor)
{
    AutomatableObject::relayDescriptorChange(descriptor);
}

AutomatableObject::AutomatableObject()
    : mDescriptorSet(this)
{
    // Inserts at the front: with A as the head, a new B gets A as its next, A gets B as its
    // previous, and B becomes the head.
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> lock(live.mutex);
    mNextLive = live.first;
    if (live.first)
        live.first->mPreviousLive = this;
    live.first = this;
}

AutomatableObject::~AutomatableObject()
{
    LiveObjects& live = liveObjects();
    std::lock_guard<std::mutex> lock(live.mutex);
    // An object without a predecessor is the head, so the head moves to its successor. Unlinking
    // needs no search, whatever the number of live objects.
    if (mPreviousLive)
        mPreviousLive->mNextLive = mNextLive;
    else
        live.first = mNextLive;
    if (mNextLive)
        mNextLive->mPreviousLive = mPreviousLive;
}

void AutomatableObject::initialized()
{
    mDescriptorSet.setOwner(this);
    // Being unique, the connection is not doubled if initialized() runs again, which would repeat
    // each runtime update.
    connect(this, &AutomatableObject::descriptorForPropertyNameChanged, this,
        &AutomatableObject::updateRuntimeProperty, Qt::UniqueConnection);
}

QString AutomatableObject::uiName() const
{
    return QString();
}

QString AutomatableObject::uiDescription() const
{
    return uiName();
}

QString AutomatableObject::uiLabel() const
{
    return uiName();
}

Event* AutomatableObject::event() const
{
    AudioTrack* track = audioTrack();
    return track ? track->event() : nullptr;
}

AudioTrack* AutomatableObject::audioTrack() const
{
    AutomatableObject* ownerObject = owner();
    // Asks the owner in turn and ends with null where there is none. The comparison with this
    // stops an object that is its own owner from recursing without end.
    return ownerObject && ownerObject != this ? ownerObject->audioTrack() : nullptr;
}

AutomatableObject* AutomatableObject::owner() const
{
    return nullptr;
}

RuntimeObject* AutomatableObject::builtInAutomationScale(const QString& propertyName) const
{
    RuntimeBuiltInAutomationScales* scales = RuntimeBuiltInAutomationScales::forObject(this);
    return scales ? scales->scaleFor(this, propertyName.toLatin1()) : nullptr;
}

int AutomatableObject::combiningBehaviorForProperty(const QString& propertyName) const
{
    auto* floatDescriptor = qobject_cast<FloatPropertyDescriptor*>(descriptor(propertyName.toLatin1()));
    // Properties with no descriptor, or with one that is not a float descriptor, report None.
    return floatDescriptor ? floatDescriptor->combiningBehavior() : None;
}

PropertyDescriptor* AutomatableObject::descriptor(const QByteArray& name) const
{
    return mDescriptorSet.descriptor(name);
}

PropertyAccessor* AutomatableObject::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return new AutomatablePropertyAccessor(this, name, parent);
}

void AutomatableObject::addDescriptor(const QByteArray& name, PropertyDescriptor* propertyDescriptor)
{
    mDescriptorSet.addDescriptor(name, propertyDescriptor);
    // Emitted once the set holds the descriptor, because updateRuntimeProperty() reads the
    // combining behaviour back through descriptor().
    emit descriptorForPropertyNameChanged(name);
    // A descriptor shared by every object of a class is followed once for all of them; an
    // object's own descriptors are followed by the object (it remembers them, since a unique
    // connection would scan all of the descriptor's connections).
    if (propertyDescriptor && !propertyDescriptor->parent()) {
        SharedDescriptorRelay::instance().follow(propertyDescriptor);
        return;
    }
    if (propertyDescriptor && !mFollowedDescriptors.contains(propertyDescriptor)) {
        mFollowedDescriptors.insert(propertyDescriptor);
        connect(propertyDescriptor, &PropertyDescriptor::displayNameChanged, this,
            &AutomatableObject::emitPropertyDescriptorChanged);
        connect(propertyDescriptor, &PropertyDescriptor::defaultValueChanged, this,
            &AutomatableObject::emitPropertyDescriptorChanged);
        // Without this, a new descriptor at a reused address would be taken for one already
        // followed and its changes missed.
        connect(propertyDescriptor, &QObject::destroyed, this,
            [this, propertyDescriptor] { mFollowedDescriptors.remove(propertyDescriptor); });
    }
}

void AutomatableObject::emitPropertyDescriptorChanged()
{
    // sender() is valid only while a signal is being delivered, so this slot serves the direct
    // connections; the shared relay calls announceDescriptorChange() with the descriptor instead.
    announceDescriptorChange(qobject_cast<PropertyDescriptor*>(sender()));
}

void AutomatableObject::announceDescriptorChange(const PropertyDescriptor* descriptor)
{
    // Turns the descriptor back into the property name under which this object holds it, since a
    // shared descriptor knows nothing of its holders.
    emit descriptorForPropertyNameChanged(mDescriptorSet.nameOf(descriptor));
}



QSet<AutomationTrack*> AutomatableObject::automationTracks() const
{
    return relationshipDestinationSet<AutomationTrack>("automationTracks");
}

QSet<Modulator*> AutomatableObject::modulators() const
{
    return relationshipDestinationSet<Modulator>("modulators");
}

QSet<SnapshotProperty*> AutomatableObject::snapshotProperties() const
{
    return relationshipDestinationSet<SnapshotProperty>("snapshotProperties");
}

// Returns the first lane that automates the property, or null; modulatorsForProperty() below
// collects all matches instead.
AutomationTrack* AutomatableObject::automationTrackForProperty(const QString& name) const
{
    for (AutomationTrack* track : relationshipDestinations<AutomationTrack>("automationTracks")) {
        if (track->nameOfPropertyBeingAutomated() == name)
            return track;
    }
    return nullptr;
}

QSet<Modulator*> AutomatableObject::modulatorsForProperty(const QString& name) const
{
    QSet<Modulator*> result;
    for (Modulator* modulator : modulators()) {
        if (modulator->nameOfPropertyBeingModulated() == name)
            result.insert(modulator);
    }
    return result;
}

RuntimeAutomatableObjectProperty* AutomatableObject::runtimeProperty(const QString& name)
{
    auto it = mRuntimeProperties.find(name);
    if (it != mRuntimeProperties.end())
        return it->get();
    auto property = std::make_shared<RuntimeAutomatableObjectProperty>(name, this);
    // Must come before the update, which looks the property up in this map and returns if it is
    // absent. The map keeps shared ownership, so callers get a plain pointer that they must not
    // delete.
    mRuntimeProperties.insert(name, property);
    updateRuntimeProperty(name.toLatin1());
    return property.get();
}

void AutomatableObject::updateRuntimeProperty(const QByteArray& propertyName)
{
    // Many objects never have a runtime property requested, and this saves them the name
    // conversion on each descriptor change.
    if (mRuntimeProperties.isEmpty())
        return;
    const QString name = QString::fromLatin1(propertyName);
    auto it = mRuntimeProperties.find(name);
    if (it == mRuntimeProperties.end())
        return;
    RuntimeAutomatableObjectProperty* property = it->get();
    // Outside the graph, or for an empty name, the scale is null and the link set below is cleared
    // of any earlier scale.
    RuntimeObject* scale = !name.isEmpty() && isInGraph() ? builtInAutomationScale(name) : nullptr;
    property->findLink("owner")->setTarget(runtimeObject());
    property->findLink("scale")->setTarget(scale);
    property->setCombiningBehaviour(combiningBehaviorForProperty(name));
}

// Creates a lane for the property on the audio track this object belongs to. Returns null, with
// nothing added, when the model, its AutomationTrack entity or the audio track is missing, or when
// the created object has another class.
AutomationTrack* AutomatableObject::createAutomationTrack(const QString& propertyName)
{
    Model* objectModel = model();
    Entity* entity = objectModel ? objectModel->entity(QStringLiteral("AutomationTrack")) : nullptr;
    AudioTrack* track = audioTrack();
    if (!entity || !track)
        return nullptr;
    const ManagedObjectFactory factory(objectModel);
    ManagedObjectPtr created(factory.create(*entity, QUuid::createUuid()));
    auto* automationTrack = qobject_cast<AutomationTrack*>(created.data());
    if (!automationTrack)
        return nullptr;
    // Set before the lane joins the track, so listeners to automationTrackInserted can already see
    // which property it automates.
    automationTrack->setAutomatedProperty(this, propertyName);
    track->addAutomationTrack(automationTrack);
    // Reveals the lanes; if they were hidden and edits are being recorded, this pushes an undo
    // command of its own.
    track->setUiAutomationTracksVisible(true);
    return automationTrack;
}

void AutomatableObject::setUiModulationDrawerVisible(bool visible)
{
    setPropertyValue("uiModulationDrawerVisible", visible);
}

void AutomatableObject::setUiTriggerBehaviorDrawerVisible(bool visible)
{
    setPropertyValue("uiTriggerBehaviorDrawerVisible", visible);
}

void AutomatableObject::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (sameName(name, "uiModulationDrawerVisible"))
        emit uiModulationDrawerVisibleChanged(event->value().toBool());
    else if (sameName(name, "uiTriggerBehaviorDrawerVisible"))
        emit uiTriggerBehaviorDrawerVisibleChanged(event->value().toBool());
}

// Translates relationship changes into typed signals; a destination of an unexpected class is
// passed on as null.
void AutomatableObject::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "automationTracks"))
        emit automationTrackAdded(qobject_cast<AutomationTrack*>(destination));
    else if (sameName(name, "modulators"))
        emit modulatorAdded(qobject_cast<Modulator*>(destination));
    else if (sameName(name, "snapshotProperties"))
        emit snapshotPropertyAdded(qobject_cast<SnapshotProperty*>(destination));
}

void AutomatableObject::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "automationTracks"))
        emit automationTrackRemoved(qobject_cast<AutomationTrack*>(destination));
    else if (sameName(name, "modulators"))
        emit modulatorRemoved(qobject_cast<Modulator*>(destination));
    else if (sameName(name, "snapshotProperties"))
        emit snapshotPropertyRemoved(qobject_cast<SnapshotProperty*>(destination));
}
