#pragma once

#include "RuntimeEventSound.h"

// The twin of a snapshot instrument: an event instrument playing the snapshot's runtime
// event at an intensity in percent (100 is full).
class RuntimeSnapshotModule : public RuntimeEventSound
{
    Q_OBJECT
public:
    RuntimeSnapshotModule(const QUuid& id, QObject* parent);

    float intensity() const { return mIntensity; }
    // Stored, and pushed unchanged while the instrument exists.
    void setIntensity(float percent);

    bool isSnapshotModule() const override { return true; }
    // "intensity" is the instrument's snapshot intensity; the sound answers other names.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;

private:
    void pushIntensity();

    float mIntensity = 0.0f;
};
