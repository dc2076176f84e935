// The playback instances of waveform resources: a sample instance whose data the resource loader loads
// while it is referenced (and keeps as idle afterwards, within the budget), and a stream instance that
// opens a stream sound of its own for each play.
#pragma once

#include "zevo_playbacksystem.h"
#include "zevo_resource_loader.h"

namespace Zevo {

class Sound;

class SampleWaveformResourceInstance : public WaveformResourceInstance
{
public:
    SampleWaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource)
        : WaveformResourceInstance(playback, resource, false)
    {
    }
    ~SampleWaveformResourceInstance() override;
    ZEVO_RESULT addReference() override;
    ZEVO_RESULT releaseReference(int flag) override;
    ZEVO_RESULT getLoadState(uint32_t* state) const override;
    ZEVO_RESULT waveformSourceDestroyed(WaveformResourceModel* resource) override;
    ZEVO_RESULT sourceChanged(WaveformResourceModel* resource, bool fromFile) override;
    /// The loaded sound, or null.
    Sound* sound() const { return mInfo.sound(); }
    /// The sound to play once loaded (sub-sound 0 of a bank's container, a loose file's sound itself); null
    /// while loading; 76 when the load failed.
    ZEVO_RESULT playableSound(Sound** out);

    ResourceLoadingInfo mInfo;

private:
    Sound* mSubsound = nullptr;
    /// The load `mSubsound` was resolved from (the loading info's generation): a reload gives a new sound,
    /// which may sit at the address of the one it replaces.
    uint32_t mResolvedGeneration = 0;
    bool mResolved = false;
};

class StreamWaveformResourceInstance : public WaveformResourceInstance
{
public:
    StreamWaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource)
        : WaveformResourceInstance(playback, resource, true)
    {
    }
    ~StreamWaveformResourceInstance() override;
    /// The last reference to an instance whose resource went destroys it.
    ZEVO_RESULT releaseReference(int flag) override;
    /// Destroys the instance when nothing references it any more.
    ZEVO_RESULT waveformSourceDestroyed(WaveformResourceModel* resource) override;
    /// Streams opened from a bank in memory or on the game's callbacks read what goes with the bank: they are
    /// closed at once, and their plays end (see `cuts`).
    ZEVO_RESULT sourceChanged(WaveformResourceModel* resource, bool fromFile) override;
    /// Counts the times open streams were closed under their plays: a play that opened its stream at another
    /// count holds a stream that is gone, and must neither touch nor hand back its sound.
    uint32_t cuts() const { return mCuts; }
    /// Streams load nothing ahead: loaded (3) while the resource is there, 4 after a failure.
    ZEVO_RESULT getLoadState(uint32_t* state) const override;
    /// Opens a stream sound for one play (without blocking).
    ZEVO_RESULT createStreamSound(Sound** sound);
    /// Hands back the stream sound of a play that ended.
    ZEVO_RESULT releaseStreamSound(Sound* sound);
    /// The sound to play from a stream opened by `createStreamSound`; null while it is still opening,
    /// ZEVO_ERR_FILE_BAD once its open failed.
    ZEVO_RESULT playableSound(Sound* stream, Sound** out);
    /// Whether a read of the stream (or of the sound played from it) failed: the engine keeps such a stream's
    /// channel running on silence.
    static bool hasFailed(Sound* stream, Sound* playing);
    int streamCount() const { return mSounds.count(); }

private:
    /// Frees the instance as the playback core allocated it.
    void destroy();

    DynamicArray<Sound*> mSounds;
    uint32_t mCuts = 0;
};

} // namespace Zevo
