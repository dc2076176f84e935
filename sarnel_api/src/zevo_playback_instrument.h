// Instrument instances of a playing event and the managers that keep them: a waveform or programmer
// instrument starts an engine channel paused in its event's master track, sets its start and stop clocks, and
// unpauses it, so that it sounds from exactly the scheduled DSP clock.
#pragma once

#include "zevo_array.h"
#include "zevo_attributes_node.h"
#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_playback_modulator.h"
#include "zevo_playback_property.h"
#include "zevo_sarnel.h"

namespace Zevo {

class Channel;
class ChannelControl;
class ChannelGroup;
class DSP;
class BusInstance;
class EventInstance;
class InstrumentModel;
class Sound;
class SoundSource;
class WaveformInstrumentModel;
class WaveformResourceInstance;

class InstrumentInstanceManager;

class InstrumentInstance : public PropertyOwnerInstance, public InstrumentModelObserver, public AttributesNode
{
public:
    /// Placed in the frame of its event.
    InstrumentInstance(EventInstance* owner, InstrumentModel* model);
    /// Leaves its model's observer list.
    ~InstrumentInstance() override;

    // Its properties: volume (0) and pitch (1) reach its sound; the position offset (5, 6, 7) places it and the
    // start position in percent (11) moves where it starts; extra gain (4) multiplies the volume; trigger chance
    // (8) and the start offset in milliseconds (9) have no effect here. Any other index goes to `applyProperty`.
    PropertyOwner* model() const override;
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    InstanceFactory* instanceFactory() const override;
    /// Listens to its model, so that volume and pitch edits reach the sound while it plays.
    ZEVO_RESULT attachToModel();
    ZEVO_RESULT onSetVolume(InstrumentModel* model, float volume) override;
    ZEVO_RESULT onSetPitch(InstrumentModel* model, float pitch) override;
    /// Its modulators start with it and are keyed off when it is stopped.
    void* modulatorContext() const override { return const_cast<ModulatorManager*>(&mModulators); }
    ModulatorManager& modulators() { return mModulators; }
    /// Keys its modulators off at `clock`; true when one of them has a release stage to play first.
    virtual bool releaseModulators(unsigned long long clock);
    bool isReleasing() const { return mReleasing && !mEnded; }
    /// A further gain (a transition's lead-in or lead-out curve) on top of the volume.
    virtual ZEVO_RESULT setFadeVolume(float gain);
    float fadeVolume() const { return mFadeVolume; }
    /// Gain and pitch ratio of the current property values.
    float gain() const { return mGain; }
    /// What its output is set to: volume gain × extra gain × fade gain.
    float outputGain() const { return engineGain(mGain * mExtraGain * mFadeVolume); }
    float pitchRatio() const { return mPitchRatio; }
    /// Its own start position in milliseconds of its content (property 9), as last delivered.
    float startOffsetMilliseconds() const { return mStartOffsetMilliseconds; }

    /// Takes what the instrument needs before it can start (sample data references).
    virtual ZEVO_RESULT prepare() = 0;
    /// Sounds from `startClock` until `stopClock` (0: to the end of its content).
    virtual ZEVO_RESULT start(unsigned long long startClock, unsigned long long stopClock) = 0;
    /// Sounds from `clock`, `offset` timeline samples into its content, fading in.
    virtual ZEVO_RESULT startPartWay(unsigned long long clock, unsigned long long stopClock, uint32_t offset)
    {
        mOffset = offset;
        return start(clock, stopClock);
    }
    /// Ends the sound at `clock` (at once when that is not later than its start). Unless `immediate` or the
    /// instrument cuts off, a sound plays to its natural end, and a looping one to the end of its loop pass.
    virtual ZEVO_RESULT stop(unsigned long long clock, bool immediate) = 0;
    /// Moves the planned end to `clock`, earlier or later (a placement lengthened or shortened while it plays);
    /// by default only an earlier end is kept.
    virtual ZEVO_RESULT setEndTime(unsigned long long clock) { return stop(clock, true); }
    /// Notices the end of the sound.
    virtual ZEVO_RESULT update(unsigned long long now) = 0;
    /// Whether its manager's updates at clocks before `*wake` only note the clock: nothing starts, ends, moves
    /// or is reported. Lowers `*wake` to the first clock at which something may; false when it cannot tell.
    virtual bool quietUntil(unsigned long long* wake) const
    {
        (void)wake;
        return false;
    }
    /// Ends the sound now, reporting the end of a sound it reported as played.
    virtual ZEVO_RESULT close() { return ZEVO_OK; }
    /// What scheduled it needs it no longer (a playlist that schedules nothing more): content that could still
    /// be started from within (a nested event's parameters) no longer keeps it playing.
    virtual ZEVO_RESULT release() { return ZEVO_OK; }
    bool hasEnded() const { return mEnded; }
    /// Started, but its sound is not ready to play yet (a stream still opening).
    virtual bool isWaiting() const { return false; }
    unsigned long long startClock() const { return mStartClock; }
    InstrumentModel* instrumentModel() const { return mModel; }
    EventInstance* owner() const { return mOwner; }
    /// Stopped at once (stolen or cut): no longer counts as playing.
    bool isCut() const { return mCut; }
    /// Clock at which its content ends by itself, once known (0: unknown or never).
    virtual unsigned long long naturalEndClock() const { return 0; }
    /// False when it plays for ever (its model loops without end).
    virtual bool hasFiniteLength() const;
    /// Its start clock had come at its manager's last update, and it has neither ended nor been cut or keyed
    /// off since: it counts towards polyphony and may be stolen.
    bool isPlayingOrStopping() const { return mReachedStart && !mEnded && !mCut && !mReleasing; }
    /// Called by its manager's update: whether its start clock has come.
    void noteClock(unsigned long long clock) { mReachedStart = mReachedStart || clock >= mStartClock; }

    // What each kind plays through (null for the other kinds, and while there is none).
    /// The engine channel of a waveform, programmer or effect instrument.
    virtual Channel* channel() const { return nullptr; }
    /// The nested event of an event instrument.
    virtual EventInstance* eventInstance() const { return nullptr; }
    /// The entries of a multi or scatterer instrument.
    virtual InstrumentInstanceManager* playlistEntries() { return nullptr; }

    // Its place in 3D: while its position offset is enabled (its model has an offset distance, or the playlist
    // it is an entry of is placed itself) it sits at its offset's azimuth (property 5), elevation (6) and
    // distance (7) in the frame of its parent (that playlist, else its event), and its sound plays in 3D there.
    ZEVO_RESULT setPositionOffsetEnabled(bool enabled);
    bool isPositionOffsetEnabled() const { return mPositionOffsetOn; }
    /// Its place relative to its parent: the offset while enabled, else the parent's own place. Its node holds
    /// it, chained under the playlist it is an entry of, else under its event: `worldAttributes` is its place in
    /// the world.
    ZEVO_3D_ATTRIBUTES offsetAttributes() const;
    /// Chains its node under the playlist instance it is an entry of (null: under its event).
    void setParentInstrument(InstrumentInstance* parent);
    /// The offset distance edited: the sound moves with it.
    ZEVO_RESULT onSetOffset3DDistance(InstrumentModel* model, float distance) override;

    /// The timeline pass that scheduled the instance (-1: none).
    int32_t mTag = -1;
    /// The event's track the sound plays into.
    BusInstance* mTrack = nullptr;
    /// The group it plays into instead of its track's (the group of the playlist it is an entry of).
    ChannelGroup* mParentGroup = nullptr;
    /// The manager that holds it (set when it is scheduled).
    InstrumentInstanceManager* mParentManager = nullptr;
    /// Start position in percent of its content handed on by what scheduled it (a playlist hands its own on to
    /// its first entry); its own start position in percent adds to it.
    float mSeekPercent = 0.0f;
    /// The playlist instance it is an entry of (null on a track).
    InstrumentInstance* mParentInstrument = nullptr;

protected:
    EventInstance* mOwner;
    InstrumentModel* mModel;
    // What every update reads or writes sits together, from here to the modulators' clock, so that a playing
    // instance costs its update as few cache lines as possible.
    unsigned long long mStartClock = 0;
    unsigned long long mStopClock = 0;
    bool mEnded = false;
    bool mCut = false;
    bool mReachedStart = false;
    /// Keyed off with a release to play: the sound stops once its modulators have finished.
    bool mReleasing = false;
    bool mPositionOffsetOn = false;
    ModulatorManager mModulators;
    /// Timeline samples into the content at which the sound starts.
    uint32_t mOffset = 0;
    float mGain = 1.0f;
    float mExtraGain = 1.0f;
    float mPitchRatio = 1.0f;
    float mFadeVolume = 1.0f;
    /// Its own start position in percent of its content (property 11).
    float mStartOffsetPercent = 0.0f;
    /// Its own start position in milliseconds of its content (property 9).
    float mStartOffsetMilliseconds = 0.0f;

    /// Where in its content it starts, in percent of its length: what its scheduler handed on plus its own.
    float startPercent() const { return mSeekPercent + mStartOffsetPercent; }

    /// The speaker mode of what it plays into: its track's bus, or the playlist it is an entry of (its own
    /// output format, so that no matrix applies, when that playlist is not known).
    int parentSpeakerMode() const;
    /// The channel or group the properties apply to (none before it plays).
    virtual ChannelControl* soundChannel() const { return nullptr; }
    /// The pitch changed while the sound plays: where it ends by itself moves.
    virtual ZEVO_RESULT pitchChanged() { return ZEVO_OK; }
    /// Its position offset was enabled or disabled.
    virtual ZEVO_RESULT positionOffsetChanged() { return ZEVO_OK; }
    /// A property index the shared ones do not cover: refused with 28 unless the instrument's kind exposes it.
    virtual ZEVO_RESULT applyProperty(uint32_t index, float value);

private:
    float mOffsetAzimuthDegrees = 0.0f;
    float mOffsetElevationDegrees = 0.0f;
    float mOffsetDistance3D = 0.0f;
};

/// Plays nothing and ends at its first update: a programmer instrument the game gives no sound, a multi or
/// scatterer instrument without entries.
class SilentInstrumentInstance : public InstrumentInstance
{
public:
    using InstrumentInstance::InstrumentInstance;
    ZEVO_RESULT prepare() override { return ZEVO_OK; }
    ZEVO_RESULT start(unsigned long long startClock, unsigned long long stopClock) override;
    ZEVO_RESULT stop(unsigned long long, bool immediate) override;
    ZEVO_RESULT update(unsigned long long) override;
};

/// Plays one channel: of its waveform's sample data or stream, or of the sound of a `SoundSource` it owns.
class SoundSourceInstrumentInstance : public InstrumentInstance
{
public:
    SoundSourceInstrumentInstance(EventInstance* owner, WaveformInstrumentModel* model);
    /// Plays the sound of `source` (taken over).
    SoundSourceInstrumentInstance(EventInstance* owner, InstrumentModel* model, SoundSource* source);
    /// Stops the channel, hands back a stream sound, the resource reference or its source.
    ~SoundSourceInstrumentInstance() override;
    ZEVO_RESULT prepare() override;
    ZEVO_RESULT start(unsigned long long startClock, unsigned long long stopClock) override;
    ZEVO_RESULT stop(unsigned long long clock, bool immediate) override;
    ZEVO_RESULT setEndTime(unsigned long long clock) override;
    ZEVO_RESULT update(unsigned long long now) override;
    bool quietUntil(unsigned long long* wake) const override;
    ZEVO_RESULT close() override;
    bool isWaiting() const override { return mWaiting; }
    unsigned long long naturalEndClock() const override { return mNaturalEndClock; }
    Channel* channel() const override { return mChannel; }

protected:
    ChannelControl* soundChannel() const override;
    ZEVO_RESULT pitchChanged() override;

private:
    ZEVO_RESULT soundEnded();
    /// With its position offset enabled, the channel plays in 3D at the instrument's place in the world (without
    /// velocity or Doppler); moved whenever that place changes.
    ZEVO_RESULT place3D();
    /// Its node or a node above it moved.
    ZEVO_RESULT positionChangeHook() override;
    /// Plays once the sound is ready (at once for loaded samples).
    ZEVO_RESULT playWhenReady(unsigned long long now);
    /// Ends the instrument whose sound cannot be opened (`result` the open's error) and lets its event go on.
    ZEVO_RESULT cannotOpen(ZEVO_RESULT result);
    /// A stream's open failed: made again once in the next update, else `cannotOpen`.
    ZEVO_RESULT openFailed(ZEVO_RESULT result);
    /// Whether the stream this play opened was closed under it (its bank went): its sounds are gone.
    bool streamClosed() const;
    /// Ends the play of a stream closed under it, without touching its gone sounds.
    ZEVO_RESULT endClosedStream();
    /// Ends the play of a stream whose read failed: its channel stopped, SOUND_STOPPED delivered.
    ZEVO_RESULT streamFailed();

    // Read every update, kept together.
    Channel* mChannel = nullptr;
    /// Clock at which a sound that is not looping ends by itself (0: unknown).
    unsigned long long mNaturalEndClock = 0;
    bool mWaiting = false;
    bool mPlayedPending = false;
    bool mPlayedReported = false;
    WaveformResourceInstance* mResource = nullptr;
    /// Where the sound comes from instead of a waveform resource.
    SoundSource* mSource = nullptr;
    Sound* mSound = nullptr;
    Sound* mStreamSound = nullptr;
    /// The stream resource's count of closings when this play opened its stream (see `streamClosed`).
    uint32_t mStreamCuts = 0;
    /// The stream's open failed once and was made again.
    bool mOpenRetried = false;
    /// A looping sound: end of its first pass and length of each further pass (0: unknown).
    unsigned long long mFirstPassEnd = 0;
    unsigned long long mPassTicks = 0;
    /// Ticks by which the sound started after its scheduled clock.
    unsigned long long mLateBy = 0;
    /// The channel's 3D position, once it plays in 3D.
    ZEVO_VECTOR mChannelPosition = {};
    bool mChannel3D = false;
    bool mReferenced = false;
};

/// Makes and destroys the instrument instances of an event.
class InstrumentInstanceFactory
{
public:
    /// Creates the instance of an instrument model's kind, playing into the track the instrument is routed to;
    /// kinds not playable yet fail with 28 and a log line.
    static ZEVO_RESULT createInstrumentInstance(EventInstance* owner, InstrumentModel* model,
                                                InstrumentInstance** out);
    /// Destroys an instance made by `createInstrumentInstance`.
    static void destroyInstrumentInstance(InstrumentInstance* instance);
};

/// The instrument instances of one event, started, stopped and reaped together.
class InstrumentInstanceManager
{
public:
    InstrumentInstanceManager() = default;
    ~InstrumentInstanceManager() { close(); }
    InstrumentInstanceManager(const InstrumentInstanceManager&) = delete;
    InstrumentInstanceManager& operator=(const InstrumentInstanceManager&) = delete;

    /// Takes ownership of a started instance (destroyed here when the list cannot grow).
    ZEVO_RESULT add(InstrumentInstance* instance);
    /// Creates, prepares and starts an instance of `model` from `start` (until `end`, 0: its own end),
    /// `offset` timeline samples plus `seekPercent` percent of its length (and its own start position in
    /// percent) into its content.
    ZEVO_RESULT scheduleInstrument(InstrumentModel* model, int32_t tag, unsigned long long start,
                                   unsigned long long end, uint32_t offset, float seekPercent,
                                   InstrumentInstance** out);
    /// Updates every instance and destroys those whose sound ended, telling their event.
    ZEVO_RESULT update(unsigned long long now);
    ZEVO_RESULT stopAll(unsigned long long clock);
    /// Stops the newest instance of the instrument at `clock`.
    ZEVO_RESULT stopInstrument(const ZEVO_GUID& id, unsigned long long clock, bool immediate, bool preferRelease);
    /// Cuts the oldest sounding instance of the instrument when `limit` of them sound.
    ZEVO_RESULT stopOldestForPolyphony(const ZEVO_GUID& id, unsigned long long clock, int limit);
    InstrumentInstance* findNewestInstance(const ZEVO_GUID& id) const;
    /// Destroys every instance of the instrument.
    ZEVO_RESULT removeInstancesOf(const ZEVO_GUID& id);
    /// Destroys `instance` (28 when the manager does not hold it), telling the event as for an end.
    ZEVO_RESULT destroyInstance(InstrumentInstance* instance);
    /// Destroys every instance.
    ZEVO_RESULT close();
    /// Cuts the oldest instance that plays (see `InstrumentInstance::isPlayingOrStopping`), whatever its
    /// instrument, at `clock`; it stays held until an update finds it ended.
    ZEVO_RESULT stopOldest(unsigned long long clock);
    int count() const { return mInstances.count(); }
    InstrumentInstance* at(int i) const { return mInstances[i]; }
    InstrumentInstance* const* instances() const { return mInstances.data(); }

    /// The owner's clock at its last update (scheduled instances that have not started by then do not sound).
    unsigned long long mClock = 0;
    /// The event told of every instance that ends.
    EventInstance* mOwner = nullptr;
    /// Whether ends count down the event's per-instrument counts (not for a playlist's entries).
    bool mCountsInstances = true;
    /// The group new instances play into instead of their tracks' (none: their tracks').
    ChannelGroup* mParentGroup = nullptr;
    /// The playlist instance whose entries these are (none: an event's own instruments).
    InstrumentInstance* mParentInstrument = nullptr;
    /// Handed to every instance it schedules, and to those it holds when it changes.
    ZEVO_RESULT setPositionOffsetEnabled(bool enabled);
    bool mPositionOffsetEnabled = false;

private:
    ZEVO_RESULT destroyAt(int i);

    InlineArray<InstrumentInstance*, 4> mInstances;
};

} // namespace Zevo
