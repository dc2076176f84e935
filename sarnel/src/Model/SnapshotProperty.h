#pragma once

#include "AutomatableObject.h"

class Snapshot;

// One property of one object captured by a snapshot: the snapshot's value for it is kept
// in its own property "value". Removing it from the scope is deleting it.
class SnapshotProperty : public AutomatableObject
{
    Q_OBJECT
public:
    Q_INVOKABLE SnapshotProperty() = default;

    QString propertyName() const { return stringPropertyValue("propertyName"); }
    AutomatableObject* automatableObject() const;
    Snapshot* snapshot() const;
    AutomatableObject* owner() const override;
    RuntimeObject* runtimeObject() const override { return nullptr; }

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void valueChanged(const QVariant& value);
};
