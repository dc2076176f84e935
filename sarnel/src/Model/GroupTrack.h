#pragma once

#include "AudioTrack.h"

#include <memory>

class EventMixerGroup;
class EventMixerMaster;
class MixerGroup;
class MixerMaster;
class EventMixerReturn;

// An event track whose bus is a group bus of the event's mixer.
class GroupTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE GroupTrack();
    ~GroupTrack() override;

    MixerGroup* mixerGroup() const;
    ManagedObject* bus() const override;
    Event* event() const override;
    bool streaming() const { return boolPropertyValue(QByteArrayLiteral("streaming")); }
    // The tracks whose buses route into this track's bus, in input order.
    QList<AudioTrack*> inputTracks() const;
    RuntimeObject* runtimeObject() const override { return mRuntime.get(); }
    RuntimeObject* createRuntimeObject() override;

    // Routes the input tracks to where this track was routed, then deletes it.
    void deleteObject() override;
    void objectCreated() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

private:
    std::unique_ptr<RuntimeObject> mRuntime;
};

// The event's master track: its bus is the event mixer's master bus.
class MasterTrack : public GroupTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterTrack() = default;

    MixerMaster* mixerMaster() const;
    void setMixerMaster(MixerMaster* bus);
    // The event makes the master track with the mixer's own master bus.
    void objectCreated() override { }

signals:
    void eventChanged(Event* event);
};

// An event track whose bus is a return bus of the event's mixer.
class ReturnTrack : public AudioTrack
{
    Q_OBJECT
public:
    Q_INVOKABLE ReturnTrack() = default;

    EventMixerReturn* mixerReturn() const;
    ManagedObject* bus() const override;
    Event* event() const override;
    // A return track has no twin of its own.
    RuntimeObject* runtimeObject() const override { return nullptr; }
    RuntimeObject* createRuntimeObject() override { return nullptr; }

    void objectCreated() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
};
