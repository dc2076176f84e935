#include "Snapshot.h"

#include "Entity.h"
#include "FloatPropertyDescriptor.h"
#include "ManagedObjectFactory.h"
#include "ManagedObjectPtr.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Mixer.h"
#include "MixerStrip.h"
#include "Model.h"
#include "SnapshotProperty.h"

Mixer* Snapshot::snapshotMixer() const
{
    const QList<Mixer*> mixers = relationshipDestinations<Mixer>("mixer");
    return mixers.isEmpty() ? nullptr : mixers.first();
}

QList<SnapshotProperty*> Snapshot::snapshotProperties() const
{
    return relationshipDestinations<SnapshotProperty>("snapshotProperties");
}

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
    if (!object)
        return nullptr;
    for (SnapshotProperty* property : snapshotProperties()) {
        if (property->automatableObject() == object && property->propertyName() == propertyName)
            return property;
    }
    return nullptr;
}

SnapshotProperty* Snapshot::addSnapshotProperty(AutomatableObject* object, const QString& propertyName)
{
    if (SnapshotProperty* existing = snapshotProperty(object, propertyName))
        return existing;
    Model* objectModel = model();
    Entity* entity = objectModel ? objectModel->entity(QStringLiteral("SnapshotProperty")) : nullptr;
    if (!entity || !object)
        return nullptr;
    const ManagedObjectFactory factory(objectModel);
    ManagedObjectPtr created(factory.create(*entity, QUuid::createUuid()));
    auto* property = qobject_cast<SnapshotProperty*>(created.data());
    if (!property)
        return nullptr;
    property->setPropertyValue("propertyName", propertyName);
    property->setPropertyValue("value", object->propertyValue<QVariant>(propertyName.toLatin1()));
    property->addRelationshipDestination("automatableObject", object);
    addRelationshipDestination("snapshotProperties", property);
    return property;
}

void Snapshot::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    Event::destinationAdded(event);
    if (event->relationship()->name() == "snapshotProperties")
        emit snapshotPropertyAdded(qobject_cast<SnapshotProperty*>(event->destination()));
}

void Snapshot::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    Event::destinationRemoved(event);
    if (event->relationship()->name() == "snapshotProperties")
        emit snapshotPropertyRemoved(qobject_cast<SnapshotProperty*>(event->destination()));
}
