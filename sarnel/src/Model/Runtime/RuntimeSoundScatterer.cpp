/*
 * Drives a spawning instrument that plays one multi sound. Creation makes the instrument, sets its
 * playlist modes and output layout, pushes the stored settings and then lets the base place it in
 * its track or container. The multi sound comes in later through insertSound(), called from its
 * own creation, and leaves through removeSound(). The distance offset belongs to the multi sound's
 * instrument and not to the spawning one, so it is pushed when both are there.
 */
#include "RuntimeSoundScatterer.h"

#include "Model/MixerEffect.h"
#include "RuntimeEventAutomatableProperties.h"
#include "RuntimeGuid.h"
#include "RuntimeMultiSound.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_instrumentmodel.h"
#include "zevo_runtime_manager.h"

void RuntimeSoundScatterer::setPolyphony(int polyphony)
{
    mPolyphony = polyphony;
    if (isValid())
        pushPolyphony();
}

void RuntimeSoundScatterer::setSoundStealing(int stealing)
{
    mSoundStealing = stealing;
    if (isValid())
        pushPolyphonyLimitBehaviour();
}

void RuntimeSoundScatterer::setTotalSounds(int total)
{
    mTotalSounds = total;
    if (isValid())
        pushSpawnCount();
}

void RuntimeSoundScatterer::setMinimumTimeBetweenSounds(float ms)
{
    mMinimumTimeBetweenSounds = ms;
    // The runtime takes both bounds in one call, so a change to either one sends the pair again.
    updateSpawnTimeRange();
}

void RuntimeSoundScatterer::setMaximumTimeBetweenSounds(float ms)
{
    mMaximumTimeBetweenSounds = ms;
    updateSpawnTimeRange();
}

void RuntimeSoundScatterer::setMiddleScatterDistance(float distance)
{
    mMiddleScatterDistance = distance;
    updateOffset3DDistance();
}

int RuntimeSoundScatterer::polyphonyLimitBehaviour() const
{
    return RuntimeEventAutomatableProperties::polyphonyLimitBehaviour(mSoundStealing);
}

QPair<float, float> RuntimeSoundScatterer::spawnTimeRange() const
{
    // Milliseconds become seconds and the bounds are swapped if needed: a minimum of 500 with a
    // maximum of 200 gives (0.2, 0.5). This matters while the two setters run one after the other,
    // when the pair can be reversed for a moment.
    const float minimum = mMinimumTimeBetweenSounds;
    const float maximum = mMaximumTimeBetweenSounds;
    return maximum > minimum ? qMakePair(minimum / 1000.0f, maximum / 1000.0f)
                             : qMakePair(maximum / 1000.0f, minimum / 1000.0f);
}

int RuntimeSoundScatterer::outputFormat() const
{
    return const_cast<RuntimeSoundScatterer*>(this)->isValid() ? int(MixerEffect::Surround) : int(MixerEffect::Mono);
}

RuntimeMultiSound* RuntimeSoundScatterer::spawnedSound() const
{
    return mSound.data();
}

void RuntimeSoundScatterer::pushPolyphony()
{
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.setMaximumSpawnPolyphony(mPolyphony));
}

void RuntimeSoundScatterer::pushPolyphonyLimitBehaviour()
{
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.setSpawnPolyphonyLimitBehavior(polyphonyLimitBehaviour()));
}

void RuntimeSoundScatterer::pushSpawnCount()
{
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.setSpawnCount(spawnCount()));
}

void RuntimeSoundScatterer::updateSpawnTimeRange()
{
    if (!isValid())
        return;
    const QPair<float, float> range = spawnTimeRange();
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.setSpawnTimeRange(range.first, range.second));
}

void RuntimeSoundScatterer::updateOffset3DDistance()
{
    // Without a multi sound there is nothing to push to. The distance stays in its field and
    // insertSound() sends it later.
    if (!isValid() || !mSound || !mSound->isValid())
        return;
    LOG_ZEVO_ERROR(const_cast<Zevo::InstrumentHandle&>(mSound->instrumentHandle())
                       .setOffset3DDistance(mMiddleScatterDistance));
}

void RuntimeSoundScatterer::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createSpawningInstrument(QUuid_toZevoGuid(id()), &mSpawningInstrumentHandle));
    Zevo::PlaylistHandle playlist = mSpawningInstrumentHandle.playlist();
    LOG_ZEVO_ERROR(playlist.setPlayMode(Zevo::PlaylistPlayMode_Sequential));
    LOG_ZEVO_ERROR(playlist.setSelectionMode(Zevo::PlaylistSelectionMode_SelectNormal));
    if (SoundSystem* system = soundSystem())
        LOG_ZEVO_ERROR(mSpawningInstrumentHandle.setOutputChannelLayout(system->speakerMode(), 0xFFFFFFFF));
    pushPolyphony();
    pushPolyphonyLimitBehaviour();
    pushSpawnCount();
    updateSpawnTimeRange();
    // The middle distance goes with the multi sound when it enters.
    RuntimeSound::createRuntime(runtime);
}

void RuntimeSoundScatterer::destroyRuntime()
{
    // The base goes first, because taking the instrument out of its bus or container needs a
    // handle that still exists.
    RuntimeSound::destroyRuntime();
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.destroy());
    reportOutputFormat(outputFormat());
}

void RuntimeSoundScatterer::insertSound(RuntimeSound* sound, int position)
{
    Q_UNUSED(position);
    // Other kinds of sound are turned away and leave mSound empty. The position is ignored because
    // the playlist holds a single entry.
    auto* multi = qobject_cast<RuntimeMultiSound*>(sound);
    if (!multi)
        return;
    mSound = multi;
    multi->setIsScatterer(true);
    // Signal to signal, so a format change of the multi sound goes out as the scatterer's own.
    // Connecting also sets the multi sound's mFormatListened through connectNotify(), without
    // which it would report nothing.
    connect(multi, &RuntimeSound::outputFormatChanged, this, &RuntimeSound::outputFormatChanged);
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.playlist().add(multi->instrumentHandle(), 1.0f));
    reportOutputFormat(outputFormat());
    // Has to follow the assignment of mSound, which it reads.
    updateOffset3DDistance();
}

void RuntimeSoundScatterer::removeSound(RuntimeSound* sound, int position)
{
    Q_UNUSED(sound);
    Q_UNUSED(position);
    // Empty when insertSound() turned the child away, or when the multi sound is already deleted,
    // since a QPointer clears itself.
    if (!mSound)
        return;
    LOG_ZEVO_ERROR(mSpawningInstrumentHandle.playlist().remove(mSound->instrumentHandle()));
    // Drops the forwarding made in insertSound(); left in place, a multi sound that enters again
    // would have its format changes forwarded twice.
    disconnect(mSound, nullptr, this, nullptr);
    mSound->setIsScatterer(false);
    mSound = nullptr;
}
