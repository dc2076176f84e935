#pragma once

#include "RuntimeLinkSet.h"
#include "RuntimeAutomatableObject.h"

#include <QList>

// The runtime twins of mixer strips. Stand-ins until the runtime bridge exists: each keeps
// what the model tells it, so that the model's pushes can be followed, and makes no engine
// bus or VCA.
class RuntimeStrip : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    using RuntimeAutomatableObject::RuntimeAutomatableObject;

    float volume() const { return mVolume; }
    void setVolume(float volume) { mVolume = volume; }
    bool isMonitorMuted() const { return mMonitorMuted; }
    void setMonitorMuted(bool muted) { mMonitorMuted = muted; }

private:
    float mVolume = 0.0f;
    bool mMonitorMuted = false;
};

class RuntimeBus : public RuntimeStrip
{
    Q_OBJECT
public:
    RuntimeBus(const QUuid& id, QObject* owner)
        : RuntimeStrip(id, owner)
    {
        registerLink("output", mOutput);
    }

    int inputChannelFormat() const { return mInputFormat; }
    void setInputChannelFormat(int format) { mInputFormat = format; }
    int outputChannelFormat() const { return mOutputFormat; }
    void setOutputChannelFormat(int format) { mOutputFormat = format; }
    float pitch() const { return mPitch; }
    void setPitch(float pitch) { mPitch = pitch; }
    RuntimeBus* output() const;
    void setOutput(RuntimeStrip* output) { mOutput.setTarget(output); }

    RuntimeLinkTo<RuntimeBus> mOutput;

private:
    int mInputFormat = -1;
    int mOutputFormat = -1;
    float mPitch = 0.0f;
};

class RuntimeGroupBus : public RuntimeBus
{
    Q_OBJECT
public:
    using RuntimeBus::RuntimeBus;

    // Above 64 a group has no polyphony limit.
    int maxInstances() const { return mMaxInstances; }
    void setMaxInstances(int count) { mMaxInstances = count; }
    bool hasInstanceLimit() const { return mMaxInstances <= 64; }
    int instanceStealing() const { return mInstanceStealing; }
    void setInstanceStealing(int stealing) { mInstanceStealing = stealing; }

private:
    int mMaxInstances = 65;
    int mInstanceStealing = 0;
};

// The project's master bus has no output.
class RuntimeMasterBus : public RuntimeGroupBus
{
    Q_OBJECT
public:
    RuntimeMasterBus(const QUuid& id, QObject* owner)
        : RuntimeGroupBus(id, owner)
    {
        removeLink("output");
    }
};

class RuntimeInputBus : public RuntimeBus
{
    Q_OBJECT
public:
    using RuntimeBus::RuntimeBus;
};

class RuntimeReturnBus : public RuntimeBus
{
    Q_OBJECT
public:
    using RuntimeBus::RuntimeBus;
};

// A VCA's twin: the twins of its slaves, and those of them it controls now (both it and they
// are valid), in the order they arrived.
class RuntimeVCA : public RuntimeStrip
{
    Q_OBJECT
public:
    RuntimeVCA(const QUuid& id, QObject* owner);

    RuntimeLinkSet& slaveLinks() { return mSlaveLinks; }
    const QList<RuntimeStrip*>& slaves() const { return mSlaves; }

public slots:
    void addValidSlave(RuntimeStrip* slave);
    void removeValidSlave(RuntimeStrip* slave) { mSlaves.removeAll(slave); }

private:
    RuntimeLinkSet mSlaveLinks;
    QList<RuntimeStrip*> mSlaves;
};
