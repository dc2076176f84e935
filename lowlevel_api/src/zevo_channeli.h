// The playing voice behind the public Channel: binding to a real channel, priority, handle bookkeeping,
// frequency, position, loops, the per-update work and the stop sequence.
#pragma once

#include "zevo_channelcontroli.h"
#include "zevo_channelgroupi.h"

namespace Zevo {

class ChannelReal;
class SoundI;

/// Voice handle, pointer-sized: bit 0 set; bits 1-16 reuse counter; bits 17-28 voice index; bits 29-31
/// instance slot; bits 32-47 the times the counter wrapped; bits 48-63 the instance's serial in its slot. A
/// handle kept past its voice's end is refused for the next 4,294,901,760 plays of the voice, and by every
/// later instance made in the slot (up to 65,535 of them).
inline uint64_t makeChannelHandle(
    int slot, int index, uint32_t generation, uint32_t serial, uint32_t wraps = 0)
{
    return 1u | ((uint64_t)(generation & 0xFFFFu) << 1) | ((uint64_t)((uint32_t)index & 0xFFFu) << 17)
        | ((uint64_t)((uint32_t)slot & 7u) << 29) | ((uint64_t)(wraps & 0xFFFFu) << 32)
        | ((uint64_t)(serial & 0xFFFFu) << 48);
}

/// Flags of ChannelI::stopEx.
enum
{
    CHANNELI_STOPFLAG_NEW_HANDLE = 0x1,
    CHANNELI_STOPFLAG_RELEASE = 0x2,
    CHANNELI_STOPFLAG_KEEP_CHAIN = 0x4,
    CHANNELI_STOPFLAG_CALLBACK = 0x8,
    CHANNELI_STOPFLAG_LEAVE_GROUP = 0x10,
    CHANNELI_STOPFLAG_RESET_SYNCPOINTS = 0x40,
    CHANNELI_STOPFLAG_KEEP_REAL = 0x80
};

/// A list node that carries an ordering key.
struct SortedLinkedListNode
{
    LinkedListNode mNode;
    int mKey;
};

class ChannelI : public ChannelControlI
{
public:
    ChannelI();
    ~ChannelI();

    /// Checks a voice handle and finds its voice; with a holder also takes the API lock.
    static ZEVO_RESULT validate(uint64_t handle, ChannelI** channel, AutoUpdateLock* lock);

    // ---- Overrides. ----
    ZEVO_RESULT getSystemObject(SystemI** system) override;
    uint64_t ownerHandle() const override { return mHandleCurrent; }
    ZEVO_RESULT stop() override;
    ZEVO_RESULT setPaused(bool paused) override;
    ZEVO_RESULT getPaused(bool* paused) override;
    ZEVO_RESULT setVolume(float volume, bool force) override;
    ZEVO_RESULT getVolume(float* volume) override;
    ZEVO_RESULT getAudibility(float* audibility) override;
    ZEVO_RESULT setPitch(float pitch) override;
    ZEVO_RESULT setReverbProperties(int instance, float wet) override;
    ZEVO_RESULT updateReverbInstance(int instance) override;
    ZEVO_RESULT setLowPassGain(float gain) override;
    ZEVO_RESULT getLowPassGain(float* gain) override;
    ZEVO_RESULT setMode(unsigned int mode) override;
    ZEVO_RESULT getMode(unsigned int* mode) override;
    ZEVO_RESULT setCallback(ZEVO_CHANNELCONTROL_CALLBACK callback) override;
    ZEVO_RESULT isPlaying(bool* playing) override;
    ZEVO_RESULT setOutputLevels(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                bool store) override;
    ZEVO_RESULT setInputLevels(const float* levels, int count) override;
    ZEVO_RESULT setMixMatrix(const float* matrix, int outputs, int inputs, int inHop, bool store) override;
    /// Only the frequency carries the Doppler factor: the head unit already has the voice's pitch (every pitch
    /// change and every new head is given it), so the voice's update queues no pitch command for it.
    ZEVO_RESULT applyDopplerPitch3D() override { return setFrequency(mFrequency); }
    ZEVO_RESULT getDSPClock(unsigned long long* clock, unsigned long long* parentClock) override;
    ZEVO_RESULT setOcclusion(float direct, float reverb) override;
    ZEVO_RESULT setGeometryOcclusion(float direct, float reverb, bool setTargets) override;
    ZEVO_RESULT getOcclusion(float* direct, float* reverb) override;
    ZEVO_RESULT set3DLevel(float level) override;
    ZEVO_RESULT setDSPHeadTail(DSPI* head, DSPI* tail) override;
    ZEVO_RESULT isVirtual(bool* isVirtual) override;
    ZEVO_RESULT getNumSourceChannels(int* count) override;
    ZEVO_RESULT updateAudibility() override;
    ZEVO_RESULT addToUpdateList() override;
    ZEVO_RESULT checkUpdateList() override;

    // ---- Voice operations. ----
    /// Stores index and instance, sets the first handle and creates the voice's fader.
    ZEVO_RESULT init(int index, SystemI* system);
    ZEVO_RESULT startSound(SoundI* sound, ChannelGroupI* group, bool paused, bool reset, bool startSilent);
    ZEVO_RESULT startDSP(DSPI* unit, ChannelGroupI* group, bool paused, bool reset, bool startSilent);
    ZEVO_RESULT updateHandle(bool newPlay);
    ZEVO_RESULT stopEx(unsigned int flags);
    ZEVO_RESULT update(int elapsedMs, bool synchronous);
    ZEVO_RESULT setFrequency(float hz);
    ZEVO_RESULT getFrequency(float* hz);
    ZEVO_RESULT setPosition(unsigned int position, unsigned int unit);
    ZEVO_RESULT getPosition(unsigned int* position, unsigned int unit);
    ZEVO_RESULT setLoopCount(int count);
    ZEVO_RESULT getLoopCount(int* count);
    ZEVO_RESULT setLoopPoints(unsigned int start, unsigned int length);
    ZEVO_RESULT setPriority(int priority);
    // ---- Virtual voices (zevo_channeli_virtual.cpp). ----
    /// Audibility from volume, group, 3D factors and the sound's peak; `withFade` includes the sound-group fade.
    ZEVO_RESULT getAudibilityInternal(float* audibility, bool withFade);
    /// Re-evaluates the virtual-by-volume rule (unless `keysOnly`) and the voice's place in the engine's and its
    /// sound group's order.
    ZEVO_RESULT updatePriorityOrder(bool keysOnly = false);
    /// The only way a voice makes itself virtual; false lets the engine's pass bring it back.
    ZEVO_RESULT forceVirtual(bool force);
    /// Key in the sound group's order for audibility `audibility` (without fade).
    int soundGroupKey(float audibility) const;
    ZEVO_RESULT getPriority(int* priority);
    ZEVO_RESULT getCurrentSound(SoundI** sound);
    ZEVO_RESULT getCurrentDSP(DSPI** unit);
    ZEVO_RESULT getIndex(int* index);
    /// Moves the voice to `group` (the master group for null) and reconnects its head unit.
    ZEVO_RESULT setChannelGroup(ChannelGroupI* group);
    ZEVO_RESULT getChannelGroup(ChannelGroupI** group);
    ZEVO_RESULT setChannelGroupInternal(ChannelGroupI* group, bool reconnect = false, bool force = false);
    /// The voice moved from group `from` to `to` (either may be null): their counts of what plays below them.
    static ZEVO_RESULT moveLiveCount(ChannelGroupI* from, ChannelGroupI* to);
    ZEVO_RESULT updateSyncPoints(bool seek);
    /// Records what a move to another real channel must carry over, and marks the real channel (0x8000).
    ZEVO_RESULT saveState();
    /// Applies the saved state to the current real channel; the caller restores the paused state.
    ZEVO_RESULT restoreState();
    /// The real channel that carries the audio.
    ChannelReal* getRealChannel() const { return mRealChannel; }
    /// Stops the voice and releases its fader (engine shutdown).
    ZEVO_RESULT destroy();

    /// The public handle as a value.
    uint64_t handle() const { return mHandleCurrent; }

    /// Node in the instance's priority list; `mSortKey` is its ordering key (-1 while unordered).
    LinkedListNode mSortedNode;
    int mSortKey;
    SortedLinkedListNode mSoundGroupNode;
    int mIndex;
    /// The current handle; its counter is 1 and bit 0 clear before the first start.
    uint64_t mHandleCurrent;
    uint64_t mHandleIssued;
    ChannelReal* mRealChannel;
    int mPriority;
    int mListPosition;
    int mSoundGroupListPosition;
    void* mSyncPointCurrent;
    unsigned int mSyncPointLastPosition;
    LinkedListNode mChannelGroupNode;
    float mSoundGroupFade;
    float mSoundGroupFadeTarget;
    float mLowPassGain;
    int mSpeakerMode;
    unsigned int mVirtualRequestTick;
    float mFrequency;
    /// The sound this channel was started with, counted among its playing channels until the channel ends.
    SoundI* mCountedSound = nullptr;
    /// Counts this channel as one that plays `sound` (once per start), at the engine's current tick.
    void countSound(SoundI* sound);

    struct SavedState
    {
        unsigned int mMode;
        unsigned int mPosition;
        unsigned int mLoopStart;
        unsigned int mLoopEnd;
        ChannelReal* mRealChannel;
        int mLoopCount;
        uint8_t mPaused;
    } mSavedState;

private:
    ZEVO_RESULT bind(SoundI* sound, DSPI* unit, ChannelGroupI* group, bool reset);
    ZEVO_RESULT applySoundDefaults(SoundI* sound, DSPI* unit);
    bool realInMixer() const;
    ZEVO_RESULT moveToEmulated();
};

} // namespace Zevo
