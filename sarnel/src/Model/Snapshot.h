#pragma once

#include "Model/Event.h"

class AutomatableObject;
class Mixer;
class SnapshotProperty;

// A stored state of mixer properties. Only what the property accessors need of it so far:
// which properties it may hold, the ones it holds, and adding one.
class Snapshot : public Event
{
    Q_OBJECT
public:
    Q_INVOKABLE Snapshot() = default;

    Mixer* snapshotMixer() const;
    QList<SnapshotProperty*> snapshotProperties() const;
    // A float property of an object on a strip of the snapshot's mixer.
    bool canHoldProperty(AutomatableObject* object, const QString& propertyName) const;
    SnapshotProperty* snapshotProperty(AutomatableObject* object, const QString& propertyName) const;
    // Scopes the property in with the object's current value (undoable when a macro is open).
    SnapshotProperty* addSnapshotProperty(AutomatableObject* object, const QString& propertyName);

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void snapshotPropertyAdded(SnapshotProperty* property);
    void snapshotPropertyRemoved(SnapshotProperty* property);
};
