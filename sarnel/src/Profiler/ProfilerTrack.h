#pragma once

#include "Model/AudioTrack.h"

class MixerStrip;
class ProfilerGraph;
class ProfilerSession;

// The track of a profiler session that records one mixer strip; its automation lanes are the
// data graphs it shows.
class ProfilerTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerTrack() = default;

    ProfilerSession* profilerSession() const;
    MixerStrip* mixerStrip() const;
    // Shows the strip; the project's master bus also gets its six graphs (CPU, Memory, File I/O,
    // Levels, Voices (Total), Instances (Total)) and shows them.
    void setMixerStrip(MixerStrip* strip);
    QList<ProfilerGraph*> profilerGraphs() const;

    // The strip stands in for the track's bus: its name and colour are the track's.
    ManagedObject* bus() const override;
    // A session is not an event yet, so the track belongs to no event.
    Event* event() const override { return nullptr; }
    RuntimeObject* runtimeObject() const override { return nullptr; }
    RuntimeObject* createRuntimeObject() override { return nullptr; }

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    // The track of the project's master bus stays with that bus: every open gives a session that track.
    QString editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const override;
};
