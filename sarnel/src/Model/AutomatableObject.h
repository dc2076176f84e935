#pragma once

#include "ManagedObject.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

#include <QHash>
#include <QSet>

#include <memory>

class AudioTrack;
class AutomationTrack;
class Modulator;
class RuntimeAutomatableObjectProperty;
class RuntimeObject;
class SnapshotProperty;
class Event;

// The base of model objects whose properties can be automated, modulated and captured by
// snapshots: it keeps their descriptors, hands out accessors that follow automation, turns
// relationship changes into typed signals and keeps a runtime twin per automated property.
class AutomatableObject : public ManagedObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(QString uiName READ uiName)
public:
    AutomatableObject();
    ~AutomatableObject() override;

    void initialized() override;

    virtual QString uiName() const;
    virtual QString uiDescription() const;
    virtual QString uiLabel() const;
    using QObject::event; // the event handler stays reachable beside the model's event()
    virtual Event* event() const;
    virtual AudioTrack* audioTrack() const;
    virtual AutomatableObject* owner() const;
    // The runtime scale registered for this object's class and the property; none while
    // the runtime's table of built-in scales is not reachable.
    virtual RuntimeObject* builtInAutomationScale(const QString& propertyName) const;
    virtual int combiningBehaviorForProperty(const QString& propertyName) const;
    virtual RuntimeObject* runtimeObject() const = 0;
    // Whether the object lets its properties be automated.
    virtual bool allowsAutomation() const { return true; }

    // PropertyAccessorInterface.
    PropertyDescriptor* descriptor(const QByteArray& name) const override;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    // Stores the descriptor, announces the change and follows the descriptor's own changes.
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    PropertyDescriptorSet& descriptorSet() { return mDescriptorSet; }
    // A followed descriptor changed its name or default: announced under its property name.
    void announceDescriptorChange(const PropertyDescriptor* descriptor);
    // A shared descriptor changed: announced by every live object of this thread that holds it.
    static void relayDescriptorChange(const PropertyDescriptor* descriptor);
    const PropertyDescriptorSet& descriptorSet() const { return mDescriptorSet; }

    QSet<AutomationTrack*> automationTracks() const;
    QSet<Modulator*> modulators() const;
    QSet<SnapshotProperty*> snapshotProperties() const;
    AutomationTrack* automationTrackForProperty(const QString& name) const;
    QSet<Modulator*> modulatorsForProperty(const QString& name) const;
    // The twin of one property, created on first request.
    RuntimeAutomatableObjectProperty* runtimeProperty(const QString& name);
    // A new automation track for the property on the object's audio track (undoable; the
    // caller opens the macro). Null when the object lies on no audio track.
    AutomationTrack* createAutomationTrack(const QString& propertyName);

public slots:
    void setUiModulationDrawerVisible(bool visible);
    void setUiTriggerBehaviorDrawerVisible(bool visible);
    void emitPropertyDescriptorChanged();

signals:
    void automationTrackAdded(AutomationTrack* track);
    void automationTrackRemoved(AutomationTrack* track);
    void modulatorAdded(Modulator* modulator);
    void modulatorRemoved(Modulator* modulator);
    void snapshotPropertyAdded(SnapshotProperty* property);
    void snapshotPropertyRemoved(SnapshotProperty* property);
    void uiLabelChanged();
    void uiModulationDrawerVisibleChanged(bool visible);
    void uiTriggerBehaviorDrawerVisibleChanged(bool visible);
    void descriptorForPropertyNameChanged(const QByteArray& propertyName);

public:
    // Hooks of the managed-object layer.
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

private slots:
    void updateRuntimeProperty(const QByteArray& propertyName);

private:
    PropertyDescriptorSet mDescriptorSet;
    QHash<QString, std::shared_ptr<RuntimeAutomatableObjectProperty>> mRuntimeProperties;
    // Descriptors of this object's own (with a QObject parent) that it follows.
    QSet<const QObject*> mFollowedDescriptors;
    // All live automatable objects, linked through themselves.
    AutomatableObject* mPreviousLive = nullptr;
    AutomatableObject* mNextLive = nullptr;
};
