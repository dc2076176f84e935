#pragma once

#include "RuntimeAutomatableObject.h"
#include "ValidMemberSet.h"

#include <QList>

// The twins of mixer strips: each keeps volume and mute and, while valid, pushes them into the
// runtime object's mixer strip. Buses add an output, pitch and channel formats; each kind of
// bus creates one kind of runtime bus and joins the inputs of the group bus it outputs to.
class RuntimeStrip : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    using RuntimeAutomatableObject::RuntimeAutomatableObject;

    // The mixer strip of the runtime object; none for a twin without one.
    virtual Zevo::MixerStripHandle* mixerStripHandle() { return nullptr; }

    float volume() const { return mVolume; }
    void setVolume(float dB);
    bool isMonitorMuted() const { return mMute; }
    // The combined effect of mute and solo, as the mixer's monitoring works it out.
    void setMonitorMuted(bool muted);

protected:
    // Pushes the mute flag into the runtime; nothing for a strip without a bus.
    virtual void setRuntimeMute(bool) { }
    // The strip part of every strip twin's build, run last: mute, then volume.
    void createRuntime(Zevo::Manager* runtime) override;

private:
    float mVolume = 0.0f;
    bool mMute = false;
};

class RuntimeGroupBus;

namespace Zevo {
class BusInstance;
}

class RuntimeBus : public RuntimeStrip
{
    Q_OBJECT
public:
    // Buses of the project mixer and of an event's own mixer; the runtime keeps them apart.
    enum Type
    {
        MixerBus = 0,
        EventMixerBus = 1,
    };

    RuntimeBus(const QUuid& id, QObject* owner, int type = MixerBus);
    ~RuntimeBus() override;

    int type() const { return mType; }
    virtual Zevo::BusHandle* busHandle() = 0;
    virtual Zevo::RoutableHandle* routableHandle() = 0;
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    int inputChannelFormat() const { return mInputFormat; }
    void setInputChannelFormat(int format);
    int outputChannelFormat() const { return mOutputFormat; }
    void setOutputChannelFormat(int format);
    float pitch() const { return mPitch; }
    void setPitch(float semitones);
    RuntimeBus* output() const;
    // A valid bus moves between outputs that hold their runtime buses in place, so that its runtime bus and
    // what is built on it (an event and its audition) stay; otherwise it is rebuilt around the new output.
    void setOutput(RuntimeStrip* output);
    // The bus's instance in the tool's playback: for a project-mixer bus acquired (made when
    // there is none) and held until the twin's runtime goes, for a bus of an event's own mixer
    // only found while the event plays in the tool; none while the twin is invalid.
    Zevo::BusInstance* busInstance();
    // The bus instance: its properties show the bus's live volume and pitch.
    Zevo::PropertyOwnerInstance* playbackInstance() override;

    RuntimeLinkTo<RuntimeGroupBus> mOutput;

protected:
    void setRuntimeMute(bool mute) override;
    // Run by each bus kind after it made its handle: joins its output's inputs, pushes pitch
    // and channel formats, then the strip part.
    void createRuntime(Zevo::Manager* runtime) override;
    // Run by each bus kind before it destroys its handle: leaves its output's inputs.
    void destroyRuntime() override;
    // Whether the bus keeps its runtime bus while routed nowhere.
    virtual bool validWithoutOutput() const { return false; }

private:
    // Gives back the reference busInstance() holds, if any.
    void releaseHeldInstance();

    int mType;
    // The shared bus instance this twin holds a reference on.
    Zevo::BusInstance* mHeldInstance = nullptr;
    int mInputFormat = 0;
    int mOutputFormat = 0;
    float mPitch = 0.0f;
};

class RuntimeGroupBus : public RuntimeBus
{
    Q_OBJECT
public:
    using RuntimeBus::RuntimeBus;

    Zevo::MixerStripHandle* mixerStripHandle() override { return &mGroupBusHandle; }
    Zevo::BusHandle* busHandle() override { return &mGroupBusHandle; }
    Zevo::RoutableHandle* routableHandle() override { return &mGroupBusHandle; }
    virtual Zevo::BusWithInputsHandle busWithInputsHandle() const { return mGroupBusHandle.toBusWithInputs(); }

    // 65 or more means no limit.
    int maxInstances() const { return mMaxInstances; }
    void setMaxInstances(int count);
    bool hasInstanceLimit() const { return mMaxInstances <= 64; }
    int instanceStealing() const { return mInstanceStealing; }
    void setInstanceStealing(int stealing);

    // Routing of the buses and sounds that output here; called by the input side.
    void addInput(RuntimeBus* bus);
    void removeInput(RuntimeBus* bus);

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
    // Maximum instances and instance stealing.
    void pushPolyphony();

private:
    Zevo::GroupBusHandle mGroupBusHandle;
    int mMaxInstances = 65;
    int mInstanceStealing = 0;
};

// The project's master bus has no output.
class RuntimeMasterBus : public RuntimeGroupBus
{
    Q_OBJECT
public:
    RuntimeMasterBus(const QUuid& id, QObject* owner, int type = MixerBus);

    Zevo::MixerStripHandle* mixerStripHandle() override { return &mMasterBusHandle; }
    Zevo::BusHandle* busHandle() override { return &mMasterBusHandle; }
    Zevo::RoutableHandle* routableHandle() override { return &mMasterBusHandle; }
    Zevo::BusWithInputsHandle busWithInputsHandle() const override { return mMasterBusHandle.toBusWithInputs(); }
    const Zevo::MasterBusHandle& masterBusHandle() const { return mMasterBusHandle; }

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

    Zevo::MasterBusHandle mMasterBusHandle;
};

// The bus through which an event enters the project mixer. Without an output (an event nested
// in another one) it is valid all the same.
class RuntimeInputBus : public RuntimeBus
{
    Q_OBJECT
public:
    RuntimeInputBus(const QUuid& id, QObject* owner)
        : RuntimeBus(id, owner, MixerBus)
    {
    }

    Zevo::MixerStripHandle* mixerStripHandle() override { return &mInputBusHandle; }
    Zevo::BusHandle* busHandle() override { return &mInputBusHandle; }
    Zevo::RoutableHandle* routableHandle() override { return &mInputBusHandle; }
    const Zevo::InputBusHandle& inputBusHandle() const { return mInputBusHandle; }

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;
    bool validWithoutOutput() const override { return true; }

private:
    Zevo::InputBusHandle mInputBusHandle;
};

class RuntimeReturnBus : public RuntimeBus
{
    Q_OBJECT
public:
    using RuntimeBus::RuntimeBus;

    Zevo::MixerStripHandle* mixerStripHandle() override { return &mReturnBusHandle; }
    Zevo::BusHandle* busHandle() override { return &mReturnBusHandle; }
    Zevo::RoutableHandle* routableHandle() override { return &mReturnBusHandle; }
    // The runtime bus as the receiver of sends.
    Zevo::BusWithSendsHandle busWithSendsHandle() const { return mReturnBusHandle.toBusWithSends(); }

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    Zevo::ReturnBusHandle mReturnBusHandle;
};
