/*
 * Mirrors mixer strips as runtime buses and keeps their routing in step with the model. A concrete
 * bus creates its own handle first and then runs RuntimeBus::createRuntime(), which adds it to its
 * output's inputs and replays the stored settings; destruction runs the other way, leaving the
 * output before the handle is destroyed. Settings are stored at once and pushed while the twin is
 * valid. For live values, a bus also finds its playing instance and may hold one reference to it,
 * which it must give back.
 */
#include "RuntimeStrip.h"

#include "Model/VoiceStealingBehavior.h"
#include "RuntimeGuid.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"

#include <QString>

namespace {

// The largest signed 32-bit integer, sent as the polyphony when the count means unlimited.
const int kUnlimitedPolyphony = 2147483647;

} // namespace

void RuntimeStrip::setVolume(float dB)
{
    mVolume = dB;
    // A strip may have no mixer strip handle even while valid, so the pointer is tested too.
    if (isValid() && mixerStripHandle())
        LOG_ZEVO_ERROR(mixerStripHandle()->setVolume(dB));
}

void RuntimeStrip::setMonitorMuted(bool muted)
{
    mMute = muted;
    if (isValid())
        setRuntimeMute(muted);
}

void RuntimeStrip::createRuntime(Zevo::Manager*)
{
    if (!isValid())
        return;
    setRuntimeMute(mMute);
    if (mixerStripHandle())
        LOG_ZEVO_ERROR(mixerStripHandle()->setVolume(mVolume));
}

RuntimeBus::RuntimeBus(const QUuid& id, QObject* owner, int type)
    : RuntimeStrip(id, owner)
    , mType(type)
{
    registerLink("output", mOutput);
}

RuntimeBus* RuntimeBus::output() const
{
    return mOutput.get();
}

void RuntimeBus::setOutput(RuntimeStrip* output)
{
    if (output == mOutput.target())
        return;
    RuntimeGroupBus* from = mOutput.get();
    auto* to = qobject_cast<RuntimeGroupBus*>(output);
    // Moving in place needs a runtime on this bus and on its old output, if it has one. The new
    // output must be a valid group bus, or none if this bus is valid without an output. Going from
    // a live group A to a valid group B passes and keeps this bus's handle; an output that is no
    // group bus fails and goes through setTarget().
    const bool inPlace = hasValidRuntime() && (!from || from->hasValidRuntime()) && (!output || to)
                         && (to ? to->isValid() : validWithoutOutput());
    if (!inPlace) {
        mOutput.setTarget(output);
        return;
    }
    // The old output is left before the link changes and the new one joined after it, so the bus
    // is never an input of both.
    if (from)
        from->removeInput(this);
    mOutput.retarget(output);
    if (to)
        to->addInput(this);
    // What already plays through the bus follows it.
    Zevo::Manager* runtime = runtimeManager();
    Zevo::PlaybackSystem* playback = runtime ? runtime->playbackSystem() : nullptr;
    if (playback && type() == MixerBus)
        LOG_ZEVO_ERROR(playback->followOutputOf(Zevo::mixinIdOf(*busHandle())));
}

Zevo::PropertyHandle RuntimeBus::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("volume"))
        return busHandle()->volume();
    if (propertyName == QLatin1String("pitch"))
        return busHandle()->pitch();
    return Zevo::PropertyHandle();
}

Zevo::BusInstance* RuntimeBus::busInstance()
{
    if (!isValid())
        return nullptr;
    Zevo::Manager* runtime = runtimeManager();
    Zevo::PlaybackSystem* playback = runtime ? runtime->playbackSystem() : nullptr;
    if (!playback)
        return nullptr;
    const ZEVO_GUID id = Zevo::mixinIdOf(*busHandle());
    // A bus of another type is just looked up: no reference is taken, so none has to be released.
    if (type() != MixerBus)
        return playback->findBusInstance(id, Zevo::TOOL_INDEX);
    // A shared bus is held by one reference while the twin stays valid, however often its live
    // values are read; one the repository no longer has (left with its model) is given back.
    if (mHeldInstance && playback->findBusInstance(id, Zevo::GLOBAL_INDEX) == mHeldInstance)
        return mHeldInstance;
    // Gives back a stale instance before a new one is acquired. If the acquisition then fails,
    // nothing is held and null is returned.
    releaseHeldInstance();
    Zevo::BusInstance* instance = nullptr;
    if (LOG_ZEVO_ERROR(playback->acquireBusInstance(id, Zevo::TOOL_INDEX, &instance)) != ZEVO_OK)
        return nullptr;
    // Only a shared bus counts its references; another is the playback's to free.
    if (instance->index() == Zevo::GLOBAL_INDEX)
        mHeldInstance = instance;
    return instance;
}

void RuntimeBus::releaseHeldInstance()
{
    // The member is cleared first, so a second call does nothing and one reference is never
    // released twice. Without a manager or playback the pointer is simply forgotten.
    Zevo::BusInstance* held = mHeldInstance;
    mHeldInstance = nullptr;
    Zevo::Manager* runtime = held ? runtimeManager() : nullptr;
    if (runtime && runtime->playbackSystem())
        LOG_ZEVO_ERROR(runtime->playbackSystem()->releaseBusInstance(held));
}

Zevo::PropertyOwnerInstance* RuntimeBus::playbackInstance()
{
    return busInstance();
}

void RuntimeBus::setRuntimeMute(bool mute)
{
    LOG_ZEVO_ERROR(busHandle()->setMute(mute));
}

void RuntimeBus::setPitch(float semitones)
{
    mPitch = semitones;
    if (isValid())
        LOG_ZEVO_ERROR(mixerStripHandle()->setPitch(semitones));
}

void RuntimeBus::setInputChannelFormat(int format)
{
    mInputFormat = format;
    if (isValid())
        LOG_ZEVO_ERROR(busHandle()->setInputChannelLayout(soundSystem()->speakerModeForChannelFormat(format)));
}

void RuntimeBus::setOutputChannelFormat(int format)
{
    mOutputFormat = format;
    if (isValid())
        LOG_ZEVO_ERROR(
            routableHandle()->setOutputChannelLayout(soundSystem()->speakerModeForChannelFormat(format), 0xFFFFFFFF));
}

void RuntimeBus::createRuntime(Zevo::Manager* runtime)
{
    // addInput() passes on this bus's routable handle, so the concrete class must have created it
    // before calling here.
    if (RuntimeGroupBus* target = mOutput.get())
        target->addInput(this);
    // The setters double as pushes: called with the stored value, they change no state and send it
    // to the new bus.
    if (isValid())
        setPitch(mPitch);
    setInputChannelFormat(mInputFormat);
    setOutputChannelFormat(mOutputFormat);
    RuntimeStrip::createRuntime(runtime);
}

RuntimeBus::~RuntimeBus()
{
    // A twin that goes while valid (its project closing) still gives its reference back while
    // the playback lives; once the sound system is gone, so is the instance.
    releaseHeldInstance();
}

void RuntimeBus::destroyRuntime()
{
    // The instance is found through the bus handle's id, and removeInput() needs the routable
    // handle, so both steps come before the concrete class destroys its handle.
    releaseHeldInstance();
    if (RuntimeGroupBus* target = mOutput.get())
        target->removeInput(this);
}

void RuntimeGroupBus::setMaxInstances(int count)
{
    mMaxInstances = count;
    // Counts from VOICES_INF upwards become the unlimited value, while one below it is sent as it
    // is. mMaxInstances keeps the model's number either way.
    if (isValid())
        LOG_ZEVO_ERROR(busHandle()->setMaximumPolyphony(
            mMaxInstances >= VoiceStealingBehavior::VOICES_INF ? kUnlimitedPolyphony : mMaxInstances));
}

void RuntimeGroupBus::setInstanceStealing(int stealing)
{
    mInstanceStealing = stealing;
    if (isValid())
        LOG_ZEVO_ERROR(busHandle()->setPolyphonyLimitBehavior(
            VoiceStealingBehavior::fromInt(stealing).toZevoPolyphonyLimitBehavior()));
}

void RuntimeGroupBus::pushPolyphony()
{
    if (isValid())
        setMaxInstances(mMaxInstances);
    setInstanceStealing(mInstanceStealing);
}

void RuntimeGroupBus::addInput(RuntimeBus* bus)
{
    LOG_ZEVO_ERROR(busWithInputsHandle().add(*bus->routableHandle()));
}

void RuntimeGroupBus::removeInput(RuntimeBus* bus)
{
    LOG_ZEVO_ERROR(busWithInputsHandle().remove(*bus->routableHandle()));
}

void RuntimeGroupBus::createRuntime(Zevo::Manager* runtime)
{
    // Polyphony and the base's creation both work on the bus handle, so it is created before them.
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createGroupBus(QUuid_toZevoGuid(id()), type() == MixerBus, &mGroupBusHandle));
    pushPolyphony();
    RuntimeBus::createRuntime(runtime);
}

void RuntimeGroupBus::destroyRuntime()
{
    RuntimeBus::destroyRuntime();
    LOG_ZEVO_ERROR(mGroupBusHandle.destroy());
}

RuntimeMasterBus::RuntimeMasterBus(const QUuid& id, QObject* owner, int type)
    : RuntimeGroupBus(id, owner, type)
{
    // A master bus ends its routing, so the output link registered by RuntimeBus is taken away
    // again.
    removeLink("output");
}

void RuntimeMasterBus::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createMasterBus(QUuid_toZevoGuid(id()), type() == MixerBus, &mMasterBusHandle));
    pushPolyphony();
    // Calls RuntimeBus directly and skips the RuntimeGroupBus step, which would create a group bus
    // under the same id. Hence the polyphony push above, which that step would otherwise have
    // done.
    RuntimeBus::createRuntime(runtime);
}

void RuntimeMasterBus::destroyRuntime()
{
    // Skips RuntimeGroupBus here too, as its group bus handle was not created.
    RuntimeBus::destroyRuntime();
    LOG_ZEVO_ERROR(mMasterBusHandle.destroy());
}

bool RuntimeInputBus::computeValidity()
{
    // Without an output the bus is valid on its own; once one is set, its validity follows that
    // link.
    return !mOutput.target() || mOutput.isValid();
}

void RuntimeInputBus::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createInputBus(QUuid_toZevoGuid(id()), &mInputBusHandle));
    RuntimeBus::createRuntime(runtime);
}

void RuntimeInputBus::destroyRuntime()
{
    // Leaving the output needs the input bus handle, so the handle is destroyed last.
    RuntimeBus::destroyRuntime();
    LOG_ZEVO_ERROR(mInputBusHandle.destroy());
}

void RuntimeReturnBus::createRuntime(Zevo::Manager* runtime)
{
    if (runtime)
        LOG_ZEVO_ERROR(runtime->createReturnBus(QUuid_toZevoGuid(id()), type() == MixerBus, &mReturnBusHandle));
    RuntimeBus::createRuntime(runtime);
}

void RuntimeReturnBus::destroyRuntime()
{
    RuntimeBus::destroyRuntime();
    LOG_ZEVO_ERROR(mReturnBusHandle.destroy());
}
