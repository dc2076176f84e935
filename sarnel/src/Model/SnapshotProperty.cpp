/*
 * Stores one value for one property of a mixer object and mirrors it to a runtime twin. The target
 * is a pair, an object link and a property name, and the descriptor for "value" is borrowed from
 * whatever that pair points to. When the link, the name or the target's own descriptor changes,
 * listeners are told that the descriptor of "value" has changed. The refusal methods check an edit
 * to either half of the pair against the half already stored.
 */
#include "SnapshotProperty.h"

#include "Entity.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerBus.h"
#include "Model/MixerEffect.h"
#include "Model/MixerVCA.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeSnapshot.h"
#include "Model/Runtime/RuntimeSnapshotProperty.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "PropertyDescription.h"

#include <QSet>

AutomatableObject* SnapshotProperty::automatableObject() const
{
    return relationshipDestinations<AutomatableObject>("automatableObject").value(0);
}

Snapshot* SnapshotProperty::snapshot() const
{
    return relationshipDestinations<Snapshot>("snapshot").value(0);
}

QVariant SnapshotProperty::value() const
{
    return propertyValue<QVariant>("value");
}

// The name goes first because adding the object triggers destinationAdded, which reads
// propertyName() to find the runtime property and to index this entry.
void SnapshotProperty::setTarget(AutomatableObject* object, const QString& name)
{
    setPropertyValue("propertyName", name);
    addRelationshipDestination("automatableObject", object);
}

// Tries the target as a bus, then as an effect on a bus, then falls back to the strip it sits on.
// The result is null when that strip is not a bus, as with a VCA.
MixerBus* SnapshotProperty::mixerBus() const
{
    AutomatableObject* target = automatableObject();
    if (auto* bus = qobject_cast<MixerBus*>(target))
        return bus;
    if (auto* effect = qobject_cast<MixerEffect*>(target))
        return effect->mixerBus();
    return qobject_cast<MixerBus*>(mixerStripOf(target));
}

RuntimeAutomatableObjectProperty* SnapshotProperty::targetRuntimeProperty() const
{
    AutomatableObject* target = automatableObject();
    // Null without a target.
    return target ? target->runtimeProperty(propertyName()) : nullptr;
}

AutomatableObject* SnapshotProperty::owner() const
{
    return automatableObject();
}

AudioTrack* SnapshotProperty::audioTrack() const
{
    Snapshot* owningSnapshot = snapshot();
    if (!owningSnapshot)
        return nullptr;
    // A VCA is a strip but not a bus, so mixerBus() would not find it. The cast to MixerStrip
    // gives both branches a common type to compare with the track's strip.
    auto* vca = qobject_cast<MixerVCA*>(automatableObject());
    const MixerStrip* strip = vca ? static_cast<MixerStrip*>(vca) : mixerBus();
    if (!strip)
        return nullptr;
    for (SnapshotTrack* track : owningSnapshot->snapshotTracks()) {
        if (track->mixerStrip() == strip)
            return track;
    }
    return nullptr;
}

RuntimeObject* SnapshotProperty::runtimeObject() const
{
    return mRuntime;
}

// The requested name is ignored, since the answer is the descriptor of the target property. If P
// targets Q and Q targets a bus's "volume", P returns the bus's "volume" descriptor. The object
// and the name are both taken from the last snapshot property in the chain.
PropertyDescriptor* SnapshotProperty::descriptor(const QByteArray&) const
{
    // A property may stand for another snapshot's property: followed to the object it automates,
    // each once, so that properties naming each other give none.
    const SnapshotProperty* property = this;
    QSet<const SnapshotProperty*> passed{ property };
    AutomatableObject* target = automatableObject();
    while (auto* next = qobject_cast<SnapshotProperty*>(target)) {
        // Meeting a property twice means the chain loops: with P naming Q and Q naming P, the
        // second step finds P already passed and stops.
        if (passed.contains(next))
            return nullptr;
        passed.insert(next);
        property = next;
        target = next->automatableObject();
    }
    return target ? target->descriptor(property->propertyName().toLatin1()) : nullptr;
}

void SnapshotProperty::initialized()
{
    AutomatableObject::initialized();
    // Made here because propertyChanged and the relationship handlers use the twin without a null
    // check, so it must exist before the first change reaches them.
    mRuntime = new RuntimeSnapshotProperty(this);
}

void SnapshotProperty::emitPropertyDescriptorChanged(const QByteArray& name)
{
    // A null name stands for a change of the whole target and always passes. Otherwise only the
    // targeted name matters. What is announced is "value", because that is the property here whose
    // descriptor is borrowed.
    if (name.isNull() || name == propertyName().toLatin1())
        emit descriptorForPropertyNameChanged(QByteArrayLiteral("value"));
}

void SnapshotProperty::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (name == QLatin1String("value")) {
        mRuntime->setValue(event->value());
        emit valueChanged(event->value());
    } else if (name == QLatin1String("propertyName")) {
        // A new name points at a different descriptor even though the object is the same.
        emitPropertyDescriptorChanged(QByteArray());
    }
    AutomatableObject::propertyChanged(event);
}

void SnapshotProperty::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "snapshot") {
        auto* owningSnapshot = qobject_cast<Snapshot*>(event->destination());
        // The runtime link goes to the snapshot's twin, and is cleared when the snapshot has none.
        mRuntime->mSnapshot.setTarget(owningSnapshot ? owningSnapshot->runtimeSnapshot() : nullptr);
    } else if (name == "automatableObject") {
        auto* target = qobject_cast<AutomatableObject*>(event->destination());
        mRuntime->mAutomatableObjectProperty.setTarget(target ? target->runtimeProperty(propertyName()) : nullptr);
        if (target) {
            // A descriptor change on the target also changes what descriptor() returns here, so it
            // is passed on. The overload has to be picked explicitly for connect.
            connect(target, &AutomatableObject::descriptorForPropertyNameChanged, this,
                qOverload<const QByteArray&>(&SnapshotProperty::emitPropertyDescriptorChanged));
        }
        emitPropertyDescriptorChanged(QByteArray());
        // A target that arrives after the property joined its snapshot (loading) is indexed now.
        if (Snapshot* owningSnapshot = snapshot())
            owningSnapshot->registerSnapshotProperty(this);
    }
    AutomatableObject::destinationAdded(event);
}

void SnapshotProperty::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "snapshot") {
        mRuntime->mSnapshot.setTarget(nullptr);
    } else if (name == "automatableObject") {
        mRuntime->mAutomatableObjectProperty.setTarget(nullptr);
        // Drops all connections from the old target to this object, so its later descriptor
        // changes are no longer announced here.
        if (ManagedObject* target = event->destination())
            disconnect(target, nullptr, this, nullptr);
        emitPropertyDescriptorChanged(QByteArray());
    }
    AutomatableObject::destinationRemoved(event);
}

// An empty string means the pair is accepted. A missing object or an empty name is accepted too,
// so the two halves can be set one after the other; the check bites once both are present.
QString SnapshotProperty::targetRefusal(const ManagedObject* object, const QString& propertyName)
{
    const auto* target = qobject_cast<const AutomatableObject*>(object);
    if (!target || propertyName.isEmpty())
        return QString();
    const QByteArray name = propertyName.toLatin1();
    const ManagedProperty* property = target->property(name);
    const DataType::Type type
        = property && property->description() ? property->description()->dataType : DataType::Invalid;
    // Both the stored type and a descriptor are required. An unknown property has type Invalid and
    // is refused.
    if ((type == DataType::Float || type == DataType::Double) && target->descriptor(name))
        return QString();
    return tr("A snapshot sets no property \"%1\" of the %2: it has no number property of that name.")
        .arg(propertyName, target->entity() ? target->entity()->name() : QString());
}

QString SnapshotProperty::editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
{
    if (relationship != "automatableObject")
        return QString();
    // Tests the proposed object against the current name, while valueRefusal below tests a
    // proposed name against the current object.
    return targetRefusal(destination, propertyName());
}

QString SnapshotProperty::valueRefusal(const QByteArray& property, const QVariant& value) const
{
    if (property != "propertyName")
        return QString();
    return targetRefusal(automatableObject(), value.toString());
}
