#pragma once

#include "Model/EventSound.h"

class RuntimeSnapshotModule;

// The instrument that starts a snapshot from an event, at an intensity in percent. Its fades
// run over the intensity's range, 0 to 100.
class SnapshotModule : public EventSound
{
    Q_OBJECT
    Q_PROPERTY(float intensity READ intensity WRITE setIntensity NOTIFY intensityChanged)
public:
    Q_INVOKABLE SnapshotModule() = default;

    float intensity() const { return floatPropertyValue("intensity"); }
    void setIntensity(double intensity) { setPropertyValue("intensity", intensity); }
    RuntimeSnapshotModule* runtimeSnapshotModule() const;
    // The value curve of the class's "intensity" descriptor.
    static CurveStrategyPointer intensityValueCurve();

    QString typeDisplayName() const override { return QStringLiteral("Snapshot"); }
    ManagedObjectPtr createFadeInCurve() override;
    ManagedObjectPtr createFadeOutCurve() override;

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void intensityChanged(float intensity);

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
    // The intensity, then the sound's own values.
    void initializeRuntime() override;
};
