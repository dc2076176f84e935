#pragma once

#include "Model/Event.h"

#include <QMap>
#include <QSet>

class AutomatableObject;
class Mixer;
class MixerStrip;
class RuntimeSnapshot;
class SnapshotMasterTrack;
class SnapshotProperty;
class SnapshotTrack;

// A stored state of properties of the project mixer. It is an event (timeline, parameters,
// its own intensity) whose tracks are one per strip in its scope plus a master track, and it
// holds one snapshot property per (object, property name) it sets. Its place in the snapshot
// tree gives its runtime priority.
class Snapshot : public Event
{
    Q_OBJECT
public:
    enum Behavior
    {
        Override = 0,
        Blend = 1
    };
    Q_ENUM(Behavior)
    Q_PROPERTY(Behavior behavior READ snapshotBehavior)

    Q_INVOKABLE Snapshot() = default;

    // The project mixer (an ordinary event's mixer is its own).
    Mixer* snapshotMixer() const;
    QList<SnapshotProperty*> snapshotProperties() const;
    QList<SnapshotTrack*> snapshotTracks() const;
    SnapshotMasterTrack* snapshotMasterTrack() const;
    // The strips the snapshot's tracks show.
    QSet<MixerStrip*> scopedStrips() const;
    RuntimeSnapshot* runtimeSnapshot() const;

    int behavior() const { return intPropertyValue("behavior"); }
    Behavior snapshotBehavior() const { return Behavior(behavior()); }
    // Inside a snapshot group the priorities follow the behaviour, so they are recomputed.
    void setBehavior(int behavior);

    // A float property of an object on a strip of the snapshot's mixer.
    bool canHoldProperty(AutomatableObject* object, const QString& propertyName) const;
    SnapshotProperty* snapshotProperty(AutomatableObject* object, const QString& propertyName) const;
    // Scopes the property in (callers check canHoldProperty first): the strip gets its track
    // when it has none; an Override snapshot stores the current value, a Blend one the default.
    SnapshotProperty* addSnapshotProperty(AutomatableObject* object, const QString& propertyName);
    // A track for the strip, and with `withProperties` every float property on it; nothing at
    // all when the strip already has a track.
    void addStrip(MixerStrip* strip, bool withProperties);
    // The object's float properties, a bus's effects and a plug-in's parameters with them; a
    // bus's panner is not visited. The fader stands for its bus.
    void addObjectToScope(QObject* object);
    // Removes what addObjectToScope adds, and a bus's panner properties too; tracks stay.
    void removeObjectFromScope(QObject* object);
    // The strip's properties, then its track; nothing for a strip out of scope.
    void removeStrip(MixerStrip* strip);
    // Completes a snapshot the create command has just made.
    void initializeNewSnapshot(Mixer* mixer);

    // The strips' tracks in the mixer's strip order, then the master track.
    QList<AudioTrack*> audioTracks() const override;
    QString objectPath() const override;

    // Keeps the property index in step when a property's target arrives after the property
    // joined the snapshot (as when a project loads).
    void registerSnapshotProperty(SnapshotProperty* property);

    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    // A snapshot routes no audio into the mixer: it takes no mixer input.
    QString classLinkRefusal(const QByteArray& relationship) const override;

signals:
    void snapshotPropertyAdded(SnapshotProperty* property);
    void snapshotPropertyRemoved(SnapshotProperty* property);
    void snapshotTrackAdded(SnapshotTrack* track);
    void snapshotTrackRemoved(SnapshotTrack* track);

protected:
    RuntimeEvent* createRuntimeObject() override;

private:
    void unregisterSnapshotProperty(SnapshotProperty* property);
    // The master bank twin's event set, or none.
    void linkToMasterBank(bool link);
    // A new object of the entity in this snapshot's model with a fresh id, set up as new.
    ManagedObjectPtr createPart(const char* entityName) const;

    // Plain pointers: the properties are held by "snapshotProperties".
    QMap<AutomatableObject*, QMap<QString, SnapshotProperty*>> mPropertyIndex;
};
