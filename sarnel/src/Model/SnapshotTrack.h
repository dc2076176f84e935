#pragma once

#include "Model/AudioTrack.h"

class MixerStrip;
class Snapshot;

// The track of one scoped strip in a snapshot; it shows the strip's name.
class SnapshotTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE SnapshotTrack() = default;

    MixerStrip* mixerStrip() const;
    void setMixerStrip(MixerStrip* strip);
    Snapshot* snapshot() const;

    ManagedObject* bus() const override;
    Event* event() const override;
    RuntimeObject* runtimeObject() const override { return nullptr; }
    RuntimeObject* createRuntimeObject() override { return nullptr; }

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
};

// The snapshot's own track, with a colour of its own and no strip.
class SnapshotMasterTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE SnapshotMasterTrack() = default;

    Snapshot* snapshot() const;
    QString color() const override { return stringPropertyValue("color"); }
    void setColor(const QString& color) override { setPropertyValue("color", color); }

    ManagedObject* bus() const override { return nullptr; }
    Event* event() const override;
    RuntimeObject* runtimeObject() const override { return nullptr; }
    RuntimeObject* createRuntimeObject() override { return nullptr; }
};
