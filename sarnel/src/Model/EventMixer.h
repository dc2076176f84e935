#pragma once

#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"

class Event;
class GroupTrack;
class MasterTrack;
class ReturnTrack;

// The small mixer of one event: its buses belong to the event's tracks and are stored in
// the event's file.
class EventMixer : public Mixer
{
    Q_OBJECT
public:
    Q_INVOKABLE EventMixer() = default;

    using QObject::event; // the event handler stays reachable beside the model's event()
    Event* event() const;
    // A new group track of the event with that name; its bus.
    MixerGroup* createGroupBus(const QString& name);
    // A new return track of the event routed into the master; its bus.
    MixerReturn* createReturnBus(const QString& name);

    void objectCreated() override;
};

// The bus of a group track.
class EventMixerGroup : public MixerGroup
{
    Q_OBJECT
public:
    Q_INVOKABLE EventMixerGroup() = default;

    GroupTrack* groupTrack() const;
    AudioTrack* ownerTrack() const override;
    // The group track holds the automation of the bus and of its effects.
    AudioTrack* audioTrack() const override;
    // The bus of the event's master track, whatever this bus's output.
    MixerBus* masterBus() const override;

protected:
    RuntimeStrip* createRuntimeStrip() override;
};

// The bus of the master track; the event's output format follows it.
class EventMixerMaster : public MixerMaster
{
    Q_OBJECT
public:
    Q_INVOKABLE EventMixerMaster() = default;

    MasterTrack* groupTrack() const;
    AudioTrack* ownerTrack() const override;
    // The master track holds the automation of the bus and of its effects.
    AudioTrack* audioTrack() const override;
    Event* event() const override;

    // The group-bus descriptors and the shared bus "Pitch".
    void initialized() override;
    void enteredGraph() override;
    void leftGraph() override;

protected:
    RuntimeStrip* createRuntimeStrip() override;

private:
    QMetaObject::Connection mFormatConnection;
};

// The bus of a return track.
class EventMixerReturn : public MixerReturn
{
    Q_OBJECT
public:
    Q_INVOKABLE EventMixerReturn() = default;

    ReturnTrack* returnTrack() const;
    // The return track holds the automation of the bus and of its effects.
    AudioTrack* audioTrack() const override;
    MixerBus* masterBus() const override;

protected:
    RuntimeStrip* createRuntimeStrip() override;
};
