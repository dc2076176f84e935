/*
 * Places a sound's instrument in the runtime and keeps its volume, pitch and looping while no
 * instrument exists. The setters store a value and push it while the twin is valid; creation
 * replays what was stored. Creation takes one of two routes: a held sound enters its container's
 * playlist, a free one joins its track's bus and then runs the module's creation. Destruction
 * undoes the same route, and both end by asking the owning event to re-evaluate its scheduling.
 */
#include "RuntimeSound.h"

#include "Model/MixerEffect.h"
#include "RuntimeAudioFile.h"
#include "RuntimeEvent.h"
#include "RuntimeSoundContainer.h"
#include "RuntimeStrip.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include <QMetaMethod>
#include <QSet>

namespace {

bool isSoundContainer(const RuntimeObject* twin)
{
    // kinds() is tested as a bit mask and null counts as no container. The static_casts to
    // RuntimeSoundContainer in creation and destruction rely on this test.
    return twin && (twin->kinds() & RuntimeObject::SoundContainerKind);
}

} // namespace

RuntimeSound::RuntimeSound(const QUuid& id, QObject* parent)
    : RuntimeModule(id, parent)
{
    registerLink("container", mContainer);
}

const Zevo::RoutableHandle& RuntimeSound::routableHandle() const
{
    // Static because the function returns a reference, which has to outlive the call.
    static const Zevo::WaveformInstrumentHandle none;
    return none;
}

Zevo::RoutableHandle& RuntimeSound::routable()
{
    // The concrete twin owns the handle as a mutable member.
    return const_cast<Zevo::RoutableHandle&>(routableHandle());
}

Zevo::PropertyHandle RuntimeSound::propertyHandle(const QString& propertyName)
{
    const Zevo::InstrumentHandle& instrument = instrumentHandle();
    if (propertyName == QLatin1String("volume"))
        return instrument.volume();
    if (propertyName == QLatin1String("pitch"))
        return instrument.pitch();
    if (propertyName == QLatin1String("fadeLevel"))
        return instrument.fadeLevel();
    if (propertyName == QLatin1String("distanceOffset"))
        return instrument.distanceOffset();
    if (propertyName == QLatin1String("azimuthOffset"))
        return instrument.azimuthOffset();
    if (propertyName == QLatin1String("elevationOffset"))
        return instrument.elevationOffset();
    return RuntimeModule::propertyHandle(propertyName);
}

void RuntimeSound::setVolume(float dB)
{
    mVolume = dB;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setVolume(dB));
}

void RuntimeSound::setPitch(float semitones)
{
    mPitch = semitones;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setPitch(semitones));
}

int RuntimeSound::loopCount() const
{
    // A looping sound gives -1 when it is free or in a multi sound, and 0 in a scatterer, where an
    // endless child would never make way for the next spawn. A sound that does not loop gives 0
    // everywhere.
    const RuntimeObject* holder = mContainer.target();
    return mLooping && !(holder && (holder->kinds() & SoundScattererKind)) ? -1 : 0;
}

void RuntimeSound::setLooping(bool looping)
{
    mLooping = looping;
    // Pushes the derived count instead of the flag, so a looping sound in a scatterer still gets
    // 0.
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setLoopCount(loopCount()));
}

void RuntimeSound::setContainer(RuntimeObject* container, int index)
{
    mContainer.setTarget(container, index);
}

void RuntimeSound::clearContainer()
{
    mContainer.clear();
}

bool RuntimeSound::isInContainer() const
{
    return isSoundContainer(mContainer.target());
}

int RuntimeSound::outputFormat() const
{
    if (!const_cast<RuntimeSound*>(this)->isValid())
        return MixerEffect::Mono;
    return SoundSystem::channelFormatForSpeakerMode(routableHandle().outputSpeakerMode());
}

void RuntimeSound::setOutputChannelLayoutFromAudioFile(const RuntimeAudioFile* file)
{
    const int count = file ? file->channelCount() : 1;
    LOG_ZEVO_ERROR(routable().setOutputChannelLayout(
        SoundSystem::speakerModeForChannelCount(count), SoundSystem::channelMaskForChannelCount(count)));
}

void RuntimeSound::reportOutputFormat(int format)
{
    if (mFormatListened)
        emit outputFormatChanged(format);
}

void RuntimeSound::connectNotify(const QMetaMethod& signal)
{
    // Qt calls this for each new connection. The flag must be set here, or reportOutputFormat()
    // would stay silent for the new receiver.
    if (signal == QMetaMethod::fromSignal(&RuntimeSound::outputFormatChanged))
        mFormatListened = true;
    RuntimeModule::connectNotify(signal);
}

RuntimeObject* RuntimeSound::eventTwin() const
{
    // Each container is passed once: containers that hold each other lead to no event.
    const RuntimeObject* sound = this;
    // The set starts with the sound itself. If A is held by B and B by A, the walk from A inserts
    // B, meets A again and returns null instead of running forever.
    QSet<const RuntimeObject*> passed{ sound };
    for (RuntimeObject* holder = sound->linkTarget("container"); isSoundContainer(holder);
         holder = sound->linkTarget("container")) {
        if (passed.contains(holder))
            return nullptr;
        passed.insert(holder);
        sound = holder;
    }
    // Only the outermost sound's track is asked, because a held sound needs none of its own.
    RuntimeObject* track = sound->linkTarget("audioTrack");
    return track ? track->linkTarget("event") : nullptr;
}

void RuntimeSound::updateEventSchedulingMode()
{
    // The event twin re-evaluates whether its instance must schedule ahead (a sound that
    // streams or is triggered needs a longer lookahead).
    RuntimeObject* twin = eventTwin();
    if (!twin)
        return;
    if (auto* event = twinCast<RuntimeEvent>(twin)) {
        event->updateSchedulingMode();
        return;
    }
    // Another kind of event twin answers by name. Twins live on the interface thread: one
    // remembered class is enough to skip the lookup for every sound of the same kind of event.
    static const QMetaObject* lastClass = nullptr;
    static int lastIndex = -1;
    const QMetaObject* eventClass = twin->metaObject();
    if (eventClass != lastClass) {
        lastClass = eventClass;
        // A class without the method gives -1, which is remembered as well, so the next sounds of
        // such an event skip the lookup and the call.
        lastIndex = eventClass->indexOfMethod("updateSchedulingMode()");
    }
    if (lastIndex >= 0)
        eventClass->method(lastIndex).invoke(twin, Qt::DirectConnection);
}

bool RuntimeSound::computeValidity()
{
    // A valid container is enough for a held sound; without one the module's own conditions
    // decide.
    return mContainer.isValid() || RuntimeModule::computeValidity();
}

namespace {

RuntimeGroupBus* trackBus(RuntimeObject* track)
{
    return track ? qobject_cast<RuntimeGroupBus*>(track->linkTarget("mixerStrip")) : nullptr;
}

} // namespace

void RuntimeSound::createRuntime(Zevo::Manager* manager)
{
    // The held route bypasses the module's createRuntime(), so it has to push the module
    // properties itself.
    if (isInContainer()) {
        // The container twin takes the instrument into its playlist.
        static_cast<RuntimeSoundContainer*>(mContainer.target())->insertSound(this, mContainer.positionAmongValid());
        pushModuleProperties();
    } else {
        // The instrument joins the bus before the module's creation and leaves it after the
        // module's destruction, so the two orders mirror each other. Without a track, or with a
        // strip that is no group bus, this step is skipped.
        if (RuntimeGroupBus* bus = trackBus(mAudioTrack.target()))
            LOG_ZEVO_ERROR(bus->busWithInputsHandle().add(routableHandle()));
        RuntimeModule::createRuntime(manager);
    }
    // Setters called while the twin was invalid only stored their values; they reach the
    // instrument here.
    LOG_ZEVO_ERROR(instrument().setVolume(mVolume));
    LOG_ZEVO_ERROR(instrument().setPitch(mPitch));
    LOG_ZEVO_ERROR(instrument().setLoopCount(loopCount()));
    updateEventSchedulingMode();
}

void RuntimeSound::destroyRuntime()
{
    // The container link must still name the container used at creation, since this test picks
    // which route is undone.
    if (isInContainer()) {
        static_cast<RuntimeSoundContainer*>(mContainer.target())->removeSound(this, mContainer.positionAmongValid());
    } else {
        RuntimeModule::destroyRuntime();
        if (RuntimeGroupBus* bus = trackBus(mAudioTrack.target()))
            LOG_ZEVO_ERROR(bus->busWithInputsHandle().remove(routableHandle()));
    }
    updateEventSchedulingMode();
}
