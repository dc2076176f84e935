#pragma once

#include "AutomatableObject.h"

class AudioTrack;
class MixerBus;
class RuntimeSnapshotProperty;
class Snapshot;

// One property of one mixer object that a snapshot sets: the snapshot's value for it is its
// own automatable property "value", shown and edited with the descriptor of the property it
// stands for. Removing it from the scope is deleting it.
class SnapshotProperty : public AutomatableObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue)
public:
    Q_INVOKABLE SnapshotProperty() = default;

    QString propertyName() const { return stringPropertyValue("propertyName"); }
    AutomatableObject* automatableObject() const;
    Snapshot* snapshot() const;
    // The stored value, or the schema default while none is stored.
    QVariant value() const;
    void setValue(const QVariant& value) { setPropertyValue("value", value); }
    // The name first, then the object (undoable).
    void setTarget(AutomatableObject* object, const QString& propertyName);
    AutomationTrack* valueAutomationTrack() const { return automationTrackForProperty(QStringLiteral("value")); }
    // The target's bus (an effect's owning bus).
    MixerBus* mixerBus() const;
    // The target's runtime property for "propertyName" (the one the snapshot sets).
    RuntimeAutomatableObjectProperty* targetRuntimeProperty() const;
    RuntimeSnapshotProperty* runtimeSnapshotProperty() const { return mRuntime; }

    AutomatableObject* owner() const override;
    // The snapshot's track of the target's strip (a VCA is its own strip).
    AudioTrack* audioTrack() const override;
    RuntimeObject* runtimeObject() const override;
    // Any name answers the target's descriptor of "propertyName".
    PropertyDescriptor* descriptor(const QByteArray& name) const override;

    // The name is one of a number property of the target, which the target describes.
    QString valueRefusal(const QByteArray& property, const QVariant& value) const override;
    // A target that has no number property of the name the snapshot property sets is refused.
    QString editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const override;
    // Why `object` sets no property of the name (empty when it does).
    static QString targetRefusal(const ManagedObject* object, const QString& propertyName);

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    using AutomatableObject::emitPropertyDescriptorChanged;

public slots:
    // For a null name or "propertyName": controls bound to "value" fetch the descriptor again.
    void emitPropertyDescriptorChanged(const QByteArray& name);

signals:
    void valueChanged(const QVariant& value);

private:
    RuntimeSnapshotProperty* mRuntime = nullptr;
};
