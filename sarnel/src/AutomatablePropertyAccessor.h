#pragma once

#include "LivePropertyObserver.h"
#include "ManagedObjectPtr.h"
#include "PropertyAccessor.h"

class AutomatableObject;
class AutomationTrack;
class Modulator;
class Parameter;
class Snapshot;
class SnapshotProperty;

// The accessor of an automatable property. Besides the property itself it follows what can
// change what a control shows or where an edit goes: the property's automation track and
// curves, its modulators, the snapshot being edited with that snapshot's stored value, the
// auto-mapped parameter of a parameter property, and the live value of a playing snapshot.
class AutomatablePropertyAccessor : public PropertyAccessor
{
    Q_OBJECT
public:
    AutomatablePropertyAccessor(
        AutomatableObject* object, const QByteArray& propertyName, QObject* parent = nullptr);
    ~AutomatablePropertyAccessor() override;

    bool isReadOnly() const override;
    bool isScopedIn() const override;
    bool isScopable() const override;
    void scopeIn() override;
    void scopeOut() override;
    QVariant value() const override;
    void writeValue(const QVariant& value) override;
    void storeEditStartValue() override;
    void configureAnalogousAccessor(PropertyAccessor* accessor) override;
    virtual bool supportsModulation() const;

    AutomatableObject* automatableObject() const;
    Snapshot* activeSnapshot() const;
    SnapshotProperty* snapshotProperty() const;
    AutomationTrack* automationTrack() const;
    // The snapshot property while one is scoped in, else the object.
    AutomatableObject* targetObject() const;
    // "value" of a scoped-in snapshot property, else the accessor's property.
    QByteArray effectivePropertyName() const;

    // The snapshot whose stored values controls show and edit; null for the object's own.
    void setActiveSnapshot(Snapshot* snapshot);
    bool isModulatable() const;
    bool isAutomatable() const;
    bool isAutoMapped() const;
    bool canBeScoped() const;
    bool hasAutomationCurves() const;
    QList<Modulator*> modulators() const;
    Modulator* firstModulator() const;
    float totalModulationPercentage() const;
    float modulationRangeMinimum() const;
    float modulationRangeMaximum() const;

    const LivePropertyObserver& liveObserver() const { return mLiveObserver; }
    LivePropertyObserver& liveObserver() { return mLiveObserver; }

public slots:
    void addAutomationTrack();

signals:
    void automationTrackAdded(AutomationTrack* track);
    void automationTrackRemoved(AutomationTrack* track);
    void autoMappingChanged(bool autoMapped);
    void modulatorAdded(Modulator* modulator);
    void modulatorRemoved(Modulator* modulator);
    void totalModulationPercentageChanged(float percentage);
    void totalModulationRangeChanged(float minimum, float maximum);

private slots:
    void connectSnapshotProperty(SnapshotProperty* property);
    void disconnectSnapshotProperty(SnapshotProperty* property);
    void connectToAutomationTrack(AutomationTrack* track);
    void disconnectFromAutomationTrack(AutomationTrack* track);
    void connectToParameterForAutoMapping();
    void connectToModulator(Modulator* modulator);
    void disconnectFromModulator(Modulator* modulator);
    void emitTotalModulationPercentageAndRangeChanged();
    void emitTotalModulationRangeChanged();
    void emitReadOnlyChanged();
    void reconnectLivePropertyObserver(SnapshotProperty* property);
    void notifyDescriptorChangeForPropertyName(const QByteArray& name);

private:
    friend class LivePropertyObserver;

    // The stored value of the target, as the plain accessor reads it.
    QVariant baseValue() const;
    void baseWrite(const QVariant& value);
    Parameter* mappedParameter() const;

    ManagedObjectPtr mAutomatableObject;
    ManagedObjectPtr mActiveSnapshot;
    ManagedObjectPtr mSnapshotProperty;
    ManagedObjectPtr mAutomationTrack;
    ManagedObjectPtr mMappedParameter;
    QVariant mBaseValueAtBeginEdit;
    LivePropertyObserver mLiveObserver;
};
