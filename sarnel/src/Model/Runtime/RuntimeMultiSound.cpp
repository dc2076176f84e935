#include "RuntimeMultiSound.h"

#include "Model/MixerEffect.h"
#include "RuntimeGuid.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_instrumentmodel.h"
#include "zevo_runtime_manager.h"

#include <algorithm>

RuntimeMultiSound::RuntimeMultiSound(const QUuid& id, QObject* owner)
    : RuntimeSoundContainer(id, owner)
{
}

void RuntimeMultiSound::setRandomized(bool randomized)
{
    mRandomized = randomized;
    if (isValid())
        pushPlayMode();
}

void RuntimeMultiSound::pushPlayMode()
{
    LOG_ZEVO_ERROR(mMultiInstrumentHandle.playlist().setPlayMode(
        mRandomized ? Zevo::PlaylistPlayMode_SmartRandom : Zevo::PlaylistPlayMode_Sequential));
}

void RuntimeMultiSound::setOutputFormat(int format)
{
    const int before = outputFormat();
    mOutputFormat = format;
    pushOutputLayout();
    reportFormatChange(before);
}

void RuntimeMultiSound::setIsScatterer(bool isScatterer)
{
    const int before = outputFormat();
    mIsScatterer = isScatterer;
    pushOutputLayout();
    reportFormatChange(before);
}

int RuntimeMultiSound::laidOutFormat() const
{
    return mIsScatterer ? int(MixerEffect::Surround) : mOutputFormat;
}

int RuntimeMultiSound::outputFormat() const
{
    // Read back, the output's own mode would turn into a concrete format that the widest-child
    // rule ranks below 7.1; Surround stays Surround.
    return const_cast<RuntimeMultiSound*>(this)->isValid() ? laidOutFormat() : int(MixerEffect::Mono);
}

void RuntimeMultiSound::reportFormatChange(int before)
{
    if (outputFormat() != before)
        reportOutputFormat(outputFormat());
}

void RuntimeMultiSound::pushOutputLayout()
{
    SoundSystem* system = soundSystem();
    if (!isValid() || !system)
        return;
    // Spawned sounds are positioned around the listener, so they run at the output's mode.
    LOG_ZEVO_ERROR(mMultiInstrumentHandle.setOutputChannelLayout(
        system->speakerModeForChannelFormat(laidOutFormat()), 0xFFFFFFFF));
}

void RuntimeMultiSound::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createMultiInstrument(QUuid_toZevoGuid(id()), &mMultiInstrumentHandle));
    Zevo::PlaylistHandle playlist = mMultiInstrumentHandle.playlist();
    LOG_ZEVO_ERROR(playlist.setSelectionMode(Zevo::PlaylistSelectionMode_SelectNormal));
    LOG_ZEVO_ERROR(playlist.setPlayMode(Zevo::PlaylistPlayMode_SmartRandom));
    LOG_ZEVO_ERROR(mMultiInstrumentHandle.setOutputChannelLayout(
        SoundSystem::speakerModeForChannelCount(1), SoundSystem::channelMaskForChannelCount(1)));
    pushPlayMode();
    pushOutputLayout();
    reportFormatChange(MixerEffect::Mono);
    // The playlist starts empty: the children fill it as they enter.
    RuntimeSound::createRuntime(runtime);
}

void RuntimeMultiSound::destroyRuntime()
{
    RuntimeSound::destroyRuntime();
    // The children have left before (they depend on this twin).
    mSounds.clear();
    mPushedWeights.clear();
    LOG_ZEVO_ERROR(mMultiInstrumentHandle.destroy());
    if (laidOutFormat() != MixerEffect::Mono)
        reportOutputFormat(MixerEffect::Mono);
}

void RuntimeMultiSound::insertSound(RuntimeSound* sound, int position)
{
    if (!sound)
        return;
    position = std::clamp(position, 0, int(mSounds.size()));
    // The runtime only appends: the entries from the position on are put back behind the new
    // one. A child entering at the end (a project loading in order) costs one call.
    removeFromPlaylist(position);
    mSounds.insert(position, sound);
    mPushedWeights.insert(position, 1.0f);
    addToPlaylist(position);
    updatePlaylistWeights();
}

void RuntimeMultiSound::removeSound(RuntimeSound* sound, int position)
{
    Q_UNUSED(sound);
    if (position < 0 || position >= mSounds.size())
        return;
    // Removing keeps the order of the others in the runtime's playlist.
    LOG_ZEVO_ERROR(mMultiInstrumentHandle.playlist().remove(mSounds.at(position)->instrumentHandle()));
    mSounds.removeAt(position);
    mPushedWeights.removeAt(position);
    updatePlaylistWeights();
}

void RuntimeMultiSound::removeFromPlaylist(int from)
{
    Zevo::PlaylistHandle playlist = mMultiInstrumentHandle.playlist();
    for (int i = from; i < mSounds.size(); ++i)
        LOG_ZEVO_ERROR(playlist.remove(mSounds.at(i)->instrumentHandle()));
}

void RuntimeMultiSound::addToPlaylist(int from)
{
    Zevo::PlaylistHandle playlist = mMultiInstrumentHandle.playlist();
    for (int i = from; i < mSounds.size(); ++i) {
        // A refused instrument stays listed; its weight pushes then fail unnoticed.
        LOG_ZEVO_ERROR(playlist.add(mSounds.at(i)->instrumentHandle(), 1.0f));
        mPushedWeights[i] = 1.0f;
    }
}

void RuntimeMultiSound::setPlayPercentage(const RuntimeObject* sound, float percentage)
{
    mPercentages.insert(sound, percentage);
    updatePlaylistWeights();
}

void RuntimeMultiSound::removePlayPercentage(const RuntimeObject* sound)
{
    mPercentages.remove(sound);
    updatePlaylistWeights();
}

float RuntimeMultiSound::totalPercentage() const
{
    float total = 0.0f;
    for (float percentage : mPercentages)
        total += percentage;
    return total;
}

void RuntimeMultiSound::listedPercentages(int* count, float* total) const
{
    // Only listed children count: a stored percentage of an invalid child would otherwise
    // shrink the others' share below 0 or divide it by 0.
    *count = 0;
    *total = 0.0f;
    if (mPercentages.isEmpty())
        return;
    for (const RuntimeSound* sound : mSounds) {
        const auto percentage = mPercentages.constFind(sound);
        if (percentage != mPercentages.constEnd()) {
            ++*count;
            *total += *percentage;
        }
    }
}

float RuntimeMultiSound::defaultPlayPercentage() const
{
    int held = 0;
    float total = 0.0f;
    listedPercentages(&held, &total);
    const int n = mSounds.size();
    return held == n ? 0.0f : (100.0f - total) / float(n - held);
}

float RuntimeMultiSound::weightFor(const RuntimeSound* sound, int held, float total) const
{
    const int n = mSounds.size();
    // Without percentages, or with all of them 0, every child is as likely as the others.
    if (held == 0 || (held == n && total == 0.0f))
        return 1.0f;
    const auto percentage = mPercentages.constFind(sound);
    if (percentage != mPercentages.constEnd())
        return *percentage;
    return held == n ? 0.0f : std::max(0.0f, (100.0f - total) / float(n - held));
}

QList<float> RuntimeMultiSound::weights() const
{
    int held = 0;
    float total = 0.0f;
    listedPercentages(&held, &total);
    QList<float> result;
    result.reserve(mSounds.size());
    for (const RuntimeSound* sound : mSounds)
        result.append(weightFor(sound, held, total));
    return result;
}

void RuntimeMultiSound::updatePlaylistWeights()
{
    if (!isValid())
        return;
    int held = 0;
    float total = 0.0f;
    listedPercentages(&held, &total);
    Zevo::PlaylistHandle playlist = mMultiInstrumentHandle.playlist();
    for (int i = 0; i < mSounds.size(); ++i) {
        const float weight = weightFor(mSounds.at(i), held, total);
        if (weight == mPushedWeights.at(i))
            continue;
        // The runtime refuses what cannot be a weight; the twin does not log it.
        playlist.assignWeight(mSounds.at(i)->instrumentHandle(), weight);
        mPushedWeights[i] = weight;
    }
}
