#include "SnapshotProperty.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"
#include "Snapshot.h"

AutomatableObject* SnapshotProperty::automatableObject() const
{
    const QList<AutomatableObject*> objects = relationshipDestinations<AutomatableObject>("automatableObject");
    return objects.isEmpty() ? nullptr : objects.first();
}

Snapshot* SnapshotProperty::snapshot() const
{
    const QList<Snapshot*> snapshots = relationshipDestinations<Snapshot>("snapshot");
    return snapshots.isEmpty() ? nullptr : snapshots.first();
}

AutomatableObject* SnapshotProperty::owner() const
{
    return automatableObject();
}

void SnapshotProperty::propertyChanged(ManagedPropertyChangeEvent* event)
{
    AutomatableObject::propertyChanged(event);
    if (event->property()->description()->name == "value")
        emit valueChanged(event->value());
}
