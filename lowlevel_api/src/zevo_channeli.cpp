/*
 * Runs one playing voice: it binds a sound or a DSP unit to a real channel, hangs its fader under
 * a channel group and carries pause, gain, pitch, 3D and position changes down to the real
 * channel. A start links the group, binds, pauses, applies defaults, starts the real channel and
 * may then un-pause; the update ranks the voice and fires sync points; the stop undoes the start.
 * Voice settings live in the channel, so a saved voice can move onto another real channel. A
 * numbered handle, checked on entry, tells one play from the next.
 */
#include "zevo_channeli.h"

#include "zevo_channel_real.h"
#include "zevo_channel_stream.h"
#include "zevo_debug.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_memory.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

const char* const kChannelFaderName = "Channel Fader";

// A handle packs, from the low end: bit 0, the mark of a named voice; bits 1-16, the counter;
// 17-28, the channel index; 29-31, the instance slot; 32-47, the wraps; 48-63, the instance's
// serial. For example 0x00010000000A0005 has bit 0 set, counter 2, index 5, slot 0, no wraps and
// serial 1. validate takes the same fields apart, so the two must change together.
const uint64_t kCounterBits = 0x1FFFEu;
const uint64_t kWrapBits = 0xFFFFull << 32;

uint32_t counterOf(uint64_t handle) { return (uint32_t)(handle >> 1) & 0xFFFFu; }
uint32_t wrapsOf(uint64_t handle) { return (uint32_t)(handle >> 32) & 0xFFFFu; }
uint32_t serialOf(uint64_t handle) { return (uint32_t)(handle >> 48); }

/// The plays of a voice before the one `handle` names: the counter runs 1 to 0xFFFE, then counts a wrap.
uint64_t playsBefore(uint64_t handle) { return (uint64_t)wrapsOf(handle) * 0xFFFEu + counterOf(handle) - 1u; }

/// `bits` with the counter and wraps that follow those of `from` (0xFFFE is followed by 1 and one wrap more).
uint64_t nextHandle(uint64_t from, uint64_t bits)
{
    // From counter 0xFFFE and wraps 0 the next handle has counter 1 and wraps 1, and playsBefore
    // goes from 0xFFFD to 0xFFFE, so the number of plays runs on without a gap. Counter 0 is
    // skipped because validate refuses it, and 0xFFFF because validate does not compare a handle
    // that carries it.
    uint32_t counter = counterOf(from), wraps = wrapsOf(from);
    if (counter < 0xFFFEu) {
        counter++;
    } else {
        counter = 1;
        wraps = (wraps + 1u) & 0xFFFFu;
    }
    // The index, slot, serial and bit 0 come from `bits`, so a handle whose bit 0 is clear keeps
    // it clear until updateHandle sets it.
    return (bits & ~(kCounterBits | kWrapBits)) | ((uint64_t)counter << 1) | ((uint64_t)wraps << 32);
}

} // namespace

ChannelI::ChannelI()
    : mIndex(0), mHandleCurrent(0), mHandleIssued(0), mRealChannel(nullptr), mPriority(128), mListPosition(-1),
      mSoundGroupListPosition(-1), mSyncPointCurrent(nullptr), mSyncPointLastPosition(0), mSoundGroupFade(1.0f),
      mSoundGroupFadeTarget(1.0f), mLowPassGain(1.0f), mSpeakerMode(0), mVirtualRequestTick(0), mFrequency(44100.0f),
      mSavedState()
{
    // Each list node points back to its channel, so that a walk over a list gets from the node to
    // the voice. The key -1 marks a voice without a rank, as isPlaying gives to one that has
    // ended.
    mSortedNode.setData(this);
    mSortKey = -1;
    new (&mSoundGroupNode.mNode) LinkedListNode();
    mSoundGroupNode.mNode.setData(this);
    mSoundGroupNode.mKey = -1;
    mChannelGroupNode.setData(this);
}

ChannelI::~ChannelI()
{
    // The fader goes only while the instance's graph can still take it back.
    if (mDSPFader && mSystem && mSystem->mConnectionPool)
        destroy();
    // The nodes are members of the channel, so they must leave their lists before its memory goes;
    // a list would otherwise link into freed memory.
    mSortedNode.removeNode();
    mSoundGroupNode.mNode.removeNode();
    mChannelGroupNode.removeNode();
    mMixMatrix.release();
}

// True while the real channel carries the in-mixer flag. Such a voice takes no reverb sends of its
// own, is not put under the master group by default and passes a different last argument to the
// pitch and mix matrix calls.
bool ChannelI::realInMixer() const
{
    return mRealChannel && (mRealChannel->loadFlags() & CHANNELREAL_FLAG_IN_MIXER);
}

// Turns a public handle into its channel. The cheap checks come first: bit 0 and the counter, then
// the instance slot, its serial, the channel pool and the index. The lock, when a holder is given,
// is taken before the channel's current handle is compared, so the answer still holds when the
// caller goes on to use the channel.
ZEVO_RESULT ChannelI::validate(uint64_t handle, ChannelI** channel, AutoUpdateLock* lock)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    *channel = nullptr;
    const uint32_t generation = counterOf(handle);
    const int index = (int)((handle >> 17) & 0xFFFu);
    const int slot = (int)((handle >> 29) & 7u);
    if (!(handle & 1u) || generation == 0)
        return ZEVO_ERR_INVALID_HANDLE;
    SystemI* system = nullptr;
    if (SystemI::getInstance(slot, &system) != ZEVO_OK || !system)
        return ZEVO_ERR_INVALID_HANDLE;
    // A voice of an instance released since: the slot's instance now is another.
    if (serialOf(handle) != (system->mHandleSerial & 0xFFFFu))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!system->mChannelPool)
        return ZEVO_ERR_NOT_STARTED;
    if (index >= system->mNumChannels)
        return ZEVO_ERR_INVALID_HANDLE;
    if (lock)
        ZEVO_CHECK_RESULT(lock->set(system));

    ChannelI* entry = &system->mChannelPool[index];
    if (generation != 0xFFFFu && entry->mHandleCurrent != handle) {
        // A stop moves the channel's handle on by one and the next play by one more. A voice
        // played as counter 2 leaves 3 behind when it stops, a difference of 1: the handle is
        // merely invalid. Once the channel plays again as 4 the difference is 2, and the caller
        // learns that the channel went to another voice. The subtraction is unsigned, so a handle
        // ahead of the current one also gives a large difference and counts as reused.
        const uint64_t difference = playsBefore(entry->mHandleCurrent) - playsBefore(handle);
        return difference < 2 ? ZEVO_ERR_INVALID_HANDLE : ZEVO_ERR_CHANNEL_REUSED;
    }
    *channel = entry;
    return ZEVO_OK;
}

// Gives the channel its place in the pool, its first handle and the fader it keeps from voice to
// voice. At this point the fader is the whole chain: head, tail and fader are one unit, the state
// to which stopEx returns the chain.
ZEVO_RESULT ChannelI::init(int index, SystemI* system)
{
    mIndex = index;
    mSystem = system;
    // Counter 1 with bit 0 clear: no voice is named before the first play.
    mHandleCurrent
        = makeChannelHandle(system ? system->mIndex : 0, index, 1, system ? system->mHandleSerial : 0)
        & ~1ull;
    mHandleIssued = mHandleCurrent;
    mHandle = mHandleCurrent;
    DSPFader* fader = nullptr;
    ZEVO_CHECK_RESULT(DSPFader::create(system, kChannelFaderName, false, &fader));
    mDSPHead = mDSPTail = mDSPFader = fader;
    mNumDSPs = 1;
    fader->setFlags(DSP_FLAG_ATTACHED | DSP_FLAG_RESERVED);
    return ZEVO_OK;
}

// A new play counts on from the current handle and becomes the issued one. Otherwise the count
// goes on from the last issued handle, so repeated calls between two plays give the same number
// instead of using up more. Bit 0 is set here, which makes the handle one that validate accepts.
ZEVO_RESULT ChannelI::updateHandle(bool newPlay)
{
    mHandleCurrent = nextHandle(newPlay ? mHandleCurrent : mHandleIssued, mHandleCurrent) | 1u;
    if (newPlay) {
        mHandleIssued = mHandleCurrent;
        // A new voice: no handle of an earlier voice's fader reaches it.
        if (mDSPFader)
            mDSPFader->renewHandle();
    }
    mHandle = mHandleCurrent;
    // The profiler names this channel's units by the handle it plays under now.
    claimChainUnits();
    return ZEVO_OK;
}

// ---- Starting ----

ZEVO_RESULT ChannelI::bind(SoundI* sound, DSPI* unit, ChannelGroupI* group, bool reset)
{
    // With reset the channel forgets what the last voice left: its unit list, flags, 3D settings,
    // reverb sends and delay. Without it only the real channel is bound anew, and the voice's
    // settings and graph connections stay as they are.
    if (reset) {
        if (mDSPList)
            ZEVO_Memory_Free(mDSPList);
        mDSPList = nullptr;
        mNumDSPs = 1;
        if (!realInMixer() && mSystem)
            mSpeakerMode = mSystem->mSpeakerMode;
        // The flags of the last voice go, among them pause, mute and forced virtual.
        // NEVER_UNPAUSED is not in the list: startSound and startDSP set it after this call.
        clearFlagBits(CHANNELCONTROL_FLAG_PAUSED | CHANNELCONTROL_FLAG_MUTED | CHANNELCONTROL_FLAG_3D_CHANGED
            | CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF | CHANNELCONTROL_FLAG_FORCED_VIRTUAL
            | CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER | CHANNELCONTROL_FLAG_REORDER);
        mVirtualRequestTick = 0;
        mLowPassGain = 1.0f;
        mPitch = 1.0f;
        mDistanceGain = 1.0f;
        mConeGain = 1.0f;
        mDopplerFactor = 1.0f;
        mGeometryOcclusion[0] = 0.0f;
        mDistance = 0.0f;
        mGainScale = 1.0f;
        mGainOffset = 0.0f;
        m3DLevel = 1.0f;
        mDopplerLevel = 1.0f;
        mDistanceFilterLevel = 0.0f;
        mListenerAngle = 0.0f;
        mDistanceFilterCentreFrequency = mSystem ? mSystem->mAdvancedSettings.distanceFilterFrequency : 1500.0f;
        // Sends start at full wet, and the connections are forgotten, since they belonged to the
        // voice before.
        for (int i = 0; i < 4; i++) {
            mReverbWet[i] = 1.0f;
            mReverbConnection[i] = nullptr;
        }
        mDelayStart = mDelayEnd = 0;
        mDelayStopVoices = 0;
        if (sound) {
            mMinDistance = sound->mMinDistance;
            mMaxDistance = sound->mMaxDistance;
            mConeInsideAngle = 360.0f;
            mConeOutsideAngle = 360.0f;
            mConeOutsideVolume = 1.0f;
        } else {
            mMinDistance = 1.0f;
            mMaxDistance = 10000.0f;
            mConeInsideAngle = 360.0f;
            mConeOutsideAngle = 360.0f;
            mConeOutsideVolume = 1.0f;
        }
        mRolloffPoints = nullptr;
        mNumRolloffPoints = 0;
        mConeOrientation.x = 0.0f;
        mConeOrientation.y = 0.0f;
        mConeOrientation.z = 1.0f;
    }

    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    ChannelReal* real = mRealChannel;
    if (sound) {
        // The update binds a virtual voice's sound while a game thread may set its mode and loop points.
        const unsigned int mode = sound->modeNow();
        real->mSound = sound;
        real->mDSP = nullptr;
        real->mMode = mode;
        real->mLoopStart = __atomic_load_n(&sound->mLoopStart, __ATOMIC_RELAXED);
        real->mLoopLength = __atomic_load_n(&sound->mLoopLength, __ATOMIC_RELAXED);
        // A loop count of 0 plays the sound once, and -1 loops without end. A sound with the
        // loop-off bit gets 0, and any other mode gets -1.
        real->mLoopCount.set((mode & CHANNEL_MODE_LOOP_OFF) ? 0 : -1);
        real->mLength = sound->mLength;
    } else {
        real->mSound = nullptr;
        real->mDSP = unit;
        if (unit)
            unit->setFlags(DSP_FLAG_FED_A_VOICE);
        // A DSP voice has no length of its own: it is 2D, its loop spans the whole 32-bit range
        // and it repeats without end. Being 2D, it is refused by the occlusion calls, which need a
        // 3D mode.
        real->mMode = CHANNEL_MODE_2D;
        real->mLoopStart = 0;
        real->mLoopLength = 0xFFFFFFFFu;
        real->mLoopCount.set(-1);
    }
    real->mParent = this;

    // The head goes inactive before its connections change, so it does not run half connected. It
    // becomes active again when the voice is un-paused.
    ZEVO_CHECK_RESULT(mDSPHead->setActive(false, true));
    if (reset) {
        if (realInMixer())
            mDSPHead->setFlags(DSP_FLAG_MIXER_OWNED);
        ZEVO_CHECK_RESULT(mDSPHead->disconnectAll(true, false));
        ZEVO_CHECK_RESULT(((DSPFader*)mDSPFader)->resetAll());
        // The voice joins the group's mix here, at the group's tail, where the group gathers its
        // inputs. This is why startSound asks setChannelGroupInternal not to reconnect.
        if (group && group->mDSPTail)
            ZEVO_CHECK_RESULT(group->mDSPTail->addInput(mDSPHead, nullptr, 0, false, nullptr));
    }
    if (sound)
        ZEVO_CHECK_RESULT(real->alloc());
    else
        ZEVO_CHECK_RESULT(real->alloc(unit));
    return ZEVO_OK;
}

// Gives a fresh voice the priority, frequency and channel layout of its source. A sound brings its
// own; a DSP unit gets priority 128 and the system's sample rate, or 48000 when there is no
// system. With neither a sound nor a unit the call fails.
ZEVO_RESULT ChannelI::applySoundDefaults(SoundI* sound, DSPI* unit)
{
    int priority;
    float frequency;
    int channels = 0;
    unsigned int mask = 0;
    int order = 0;
    if (sound) {
        priority = sound->mPriority;
        frequency = (float)sound->mDefaultFrequency;
        channels = sound->mChannels;
        mask = sound->mChannelMask;
        order = sound->mChannelOrder;
    } else if (unit) {
        priority = 128;
        frequency = mSystem ? (float)mSystem->mSampleRate : 48000.0f;
    } else {
        return ZEVO_ERR_INTERNAL;
    }
    mPriority = priority;
    // Both occlusion parts, direct and reverb, go back to 0, together with their targets and
    // rates, so that no fade towards an earlier voice's value goes on.
    for (int i = 0; i < 2; i++) {
        mGeometryOcclusion[i] = mGeometryOcclusionTarget[i] = mUserOcclusion[i] = mOcclusionRate[i] = 0.0f;
    }
    // The frequency goes in before the pitch because setPitch applies mFrequency again, which
    // would otherwise still be the last voice's.
    ZEVO_CHECK_RESULT(setFrequency(frequency));
    ZEVO_CHECK_RESULT(setVolume(1.0f, false));
    ZEVO_CHECK_RESULT(setPitch(1.0f));
    if (sound) {
        // Channel orders 3 and 4 carry fixed layout arguments along with the mask. For other
        // orders the channel count is passed only together with a mask; with mask 0 the count goes
        // in as 0.
        if (order == 3)
            ZEVO_CHECK_RESULT(mDSPHead->setChannelFormat(mask, 1, 2));
        else if (order == 4)
            ZEVO_CHECK_RESULT(mDSPHead->setChannelFormat(mask, 2, 3));
        else
            ZEVO_CHECK_RESULT(mDSPHead->setChannelFormat(mask, mask ? channels : 0, 0));
    }
    return ZEVO_OK;
}

// Starts a sound on a channel that already has a real channel. The voice is bound and started
// while paused, so that defaults, position and 3D placement are in place before anything is heard;
// the un-pause, if asked for, comes last. A failed step returns at once and leaves the earlier
// steps done, so the caller must stop the channel.
ZEVO_RESULT ChannelI::startSound(SoundI* sound, ChannelGroupI* group, bool paused, bool reset, bool startSilent)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    // A container holds no data; a stream is its own sub-sounds and plays the one it was switched to.
    if (sound->mNumSubSounds > 0 && !sound->mIsStream)
        return ZEVO_ERR_SUBSOUNDS;
    // A stream plays through its stream channel, which takes the real voice underneath.
    if (sound->mIsStream)
        ZEVO_CHECK_RESULT(ChannelStream::attach(this, sound));
    if (!group && !realInMixer() && mSystem)
        group = mSystem->mMasterChannelGroup;
    DSPI* head = nullptr;
    ZEVO_CHECK_RESULT(getDSP(0, &head));
    ZEVO_CHECK_RESULT(setChannelGroupInternal(group, false, false));
    ZEVO_CHECK_RESULT(bind(sound, nullptr, group, reset));
    // The sound's sync points are passed from its first on.
    mSyncPointCurrent = sound->firstSyncPoint();
    mSyncPointLastPosition = 0;
    // The flag must be set before the voice is un-paused: the first un-pause looks for it to rank
    // the voice and to compute its first 3D state.
    setFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    ZEVO_CHECK_RESULT(setPaused(true));
    if (reset) {
        // Fade and target are set alike, so the sound group's gain stands at 0 or 1 at once and no
        // fade begins by itself.
        mSoundGroupFade = mSoundGroupFadeTarget = startSilent ? 0.0f : 1.0f;
        ZEVO_CHECK_RESULT(applySoundDefaults(sound, nullptr));
        // setPosition refuses a position at or past the end, so a sound of length 0 fails here
        // with an invalid position.
        ZEVO_CHECK_RESULT(setPosition(0, CHANNEL_TIMEUNIT_PCM));
    }
    ZEVO_CHECK_RESULT(mRealChannel->start());
    if (reset && (sound->modeNow() & CHANNEL_MODE_3D) && mSystem) {
        // Until the game places the voice it stands at the first listener with no velocity.
        const ZEVO_VECTOR zero = { 0.0f, 0.0f, 0.0f };
        ZEVO_CHECK_RESULT(set3DAttributes(&mSystem->mListener[0].mPosition, &zero));
    }
    if (!paused)
        ZEVO_CHECK_RESULT(setPaused(false));
    return ZEVO_OK;
}

// The same start for a DSP unit, with no sync points, stream or 3D placement to prepare. The group
// change is done in place here instead of through setChannelGroupInternal.
ZEVO_RESULT ChannelI::startDSP(DSPI* unit, ChannelGroupI* group, bool paused, bool reset, bool startSilent)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!group && !realInMixer() && mSystem)
        group = mSystem->mMasterChannelGroup;
    DSPI* head = nullptr;
    ZEVO_CHECK_RESULT(getDSP(0, &head));
    // The old group is taken only while the voice is linked in its list. A voice that is not
    // linked is not among its channels, and taking one off would leave mNumChannels too low.
    ChannelGroupI* old = mChannelGroupNode.isLinked() ? mParent : nullptr;
    if (old) {
        mChannelGroupNode.removeNode();
        old->mNumChannels--;
    }
    mParent = group;
    if (group) {
        group->mChannelHead.addTail(&mChannelGroupNode);
        group->mNumChannels++;
    }
    ZEVO_CHECK_RESULT(moveLiveCount(old, group));
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(bind(nullptr, unit, group, reset));
    setFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    ZEVO_CHECK_RESULT(setPaused(true));
    mSoundGroupFade = mSoundGroupFadeTarget = startSilent ? 0.0f : 1.0f;
    if (reset)
        ZEVO_CHECK_RESULT(applySoundDefaults(nullptr, unit));
    ZEVO_CHECK_RESULT(mRealChannel->start());
    if (!paused)
        ZEVO_CHECK_RESULT(setPaused(false));
    return ZEVO_OK;
}

// ---- Stopping ----

void ChannelI::countSound(SoundI* sound)
{
    // The count changes only when the sound does. A channel that counts the same sound again
    // neither adds to mPlayingChannels nor renews the last play tick, so repeated calls keep one
    // count per channel.
    if (mCountedSound == sound)
        return;
    if (mCountedSound)
        __atomic_sub_fetch(&mCountedSound->mPlayingChannels, 1, __ATOMIC_ACQ_REL);
    mCountedSound = sound;
    if (sound) {
        // The counts are atomic because channels share the sound's counter. The tick of this
        // update is noted as the sound's last play, or 0 when the channel has no system.
        __atomic_add_fetch(&sound->mPlayingChannels, 1, __ATOMIC_ACQ_REL);
        const unsigned int tick = mSystem ? __atomic_load_n(&mSystem->mUpdateTick, __ATOMIC_RELAXED) : 0;
        __atomic_store_n(&sound->mLastPlayTick, tick, __ATOMIC_RELAXED);
    }
}

// Ends the voice in the parts that `flags` selects: the chain, the group, the channel's return to
// the free list, the callback and the new handle. A channel without a real channel gives an
// invalid handle; one that has already stopped succeeds and does nothing more, so a second stop
// does not put it on the free list twice.
ZEVO_RESULT ChannelI::stopEx(unsigned int flags)
{
    // A channel that ends no longer plays its sound, whatever state its voice is in.
    if (flags & CHANNELI_STOPFLAG_RELEASE)
        countSound(nullptr);
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED)
        return ZEVO_OK;
    // Called without seek, this still fires the callbacks of the points passed since the last
    // update. It must come before the real channel stops, while the play position can still be
    // read.
    if (flags & CHANNELI_STOPFLAG_RESET_SYNCPOINTS)
        ZEVO_CHECK_RESULT(updateSyncPoints(false));
    if (!(flags & CHANNELI_STOPFLAG_KEEP_CHAIN)) {
        ZEVO_CHECK_RESULT(setDelay(0, 0, false));
        ZEVO_CHECK_RESULT(removeFadePoints(0, ZEVO_CHANNELCONTROL_MAX_CLOCK));
        ZEVO_CHECK_RESULT(removeDSP(nullptr));
        if (mDSPHead) {
            ZEVO_CHECK_RESULT(mDSPHead->setActive(false, true));
            ZEVO_CHECK_RESULT(mDSPHead->disconnectAll(false, true));
        }
    }
    ZEVO_CHECK_RESULT(mRealChannel->stop());
    if ((flags & CHANNELI_STOPFLAG_LEAVE_GROUP) && mParent) {
        // The group's channel count and live count follow the link in its list, so they go down
        // just when the node comes out. The parent pointer is cleared either way.
        if (mChannelGroupNode.isLinked()) {
            mChannelGroupNode.removeNode();
            mParent->mNumChannels--;
            ZEVO_CHECK_RESULT(mParent->countLive(-1));
        }
        mParent = nullptr;
    }
    if (flags & CHANNELI_STOPFLAG_RELEASE) {
        mSortedNode.removeNode();
        mSoundGroupNode.mNode.removeNode();
        if (mSystem) {
            mSystem->mChannelFreeHead.addTail(&mNode);
            if (mSystem->mNumChannelsPlaying > 0)
                mSystem->mNumChannelsPlaying--;
            else
                ZEVO_ASSERT_FAILED("systemi->mNumChannelsPlaying > 0");
        }
        clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
        mListPosition = -1;
    }
    // Cleared before the callback, so that finding it set again further down means that the
    // callback started the channel anew.
    clearFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    // Kept in a local variable because the callback may put another real channel in mRealChannel.
    // The code below must let go of the one that was stopped, not the new one.
    ChannelReal* real = mRealChannel;
    if ((flags & CHANNELI_STOPFLAG_CALLBACK) && mCallback)
        ZEVO_CHECK_RESULT(invokeCallback((void*)(uintptr_t)mHandleCurrent, 0, 0, nullptr, nullptr));
    // The stopped real channel forgets its source unless the channel still holds it and it plays
    // again, as after a restart from the callback.
    if (!(real->loadFlags() & CHANNELREAL_FLAG_PLAYING) || real != mRealChannel) {
        // The stream service and the open thread read a stream channel's sound under the stream state lock,
        // which the stop above has taken already: no lock is added to the caller's order.
        const bool streamState = real->isStream() && mSystem && mSystem->mCrit[ZEVO_CRIT_STREAM_STATE];
        if (streamState)
            mSystem->enterCrit(ZEVO_CRIT_STREAM_STATE);
        real->mSound = nullptr;
        real->mDSP = nullptr;
        real->mParent = nullptr;
        if (streamState)
            mSystem->leaveCrit(ZEVO_CRIT_STREAM_STATE);
    }
    if (!(flags & CHANNELI_STOPFLAG_KEEP_CHAIN)) {
        // Back to the chain of one fader that init made, so the next voice starts without units or
        // a mix matrix of this one.
        mDSPHead = mDSPTail = mDSPFader;
        mMixMatrix.release();
        if (mDSPList)
            ZEVO_Memory_Free(mDSPList);
        mDSPList = nullptr;
        mNumDSPs = 1;
    }
    // A list position other than -1, or a start made from the callback, means that the channel is
    // still in use. The real channel then stays, as it does when the caller asks to keep it.
    if (mListPosition != -1 || (mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED) || (flags & CHANNELI_STOPFLAG_KEEP_REAL))
        return ZEVO_OK;
    mRealChannel = nullptr;
    if (!(flags & CHANNELI_STOPFLAG_KEEP_CHAIN)) {
        mCallback = nullptr;
        mSyncPointCurrent = nullptr;
    }
    if (flags & CHANNELI_STOPFLAG_NEW_HANDLE) {
        // Counts on from the issued handle but leaves mHandleIssued alone. The ended voice's
        // handle is now one behind and no longer valid, and the next play moves on by one more;
        // validate relies on this to tell an ended voice from a reused channel.
        mHandleCurrent = nextHandle(mHandleIssued, mHandleCurrent);
        mHandle = mHandleCurrent;
        // The voice's fader stays with the channel: what the game kept of this voice must not reach the next.
        if (mDSPFader)
            mDSPFader->renewHandle();
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::stop() { return stopEx(0x5B); }

// Ends what still plays and gives back the fader that init made. The result of the stop is not
// passed on, so the fader is released even when the stop fails.
ZEVO_RESULT ChannelI::destroy()
{
    if (mRealChannel)
        stopEx(0x53);
    if (mDSPFader) {
        mDSPFader->clearFlags(DSP_FLAG_ATTACHED | DSP_FLAG_RESERVED);
        ZEVO_CHECK_RESULT(mDSPFader->release());
    }
    mDSPHead = mDSPTail = mDSPFader = nullptr;
    return ZEVO_OK;
}

// ---- Overrides ----

ZEVO_RESULT ChannelI::getSystemObject(SystemI** system)
{
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    *system = mSystem;
    return ZEVO_OK;
}

// Pauses or un-pauses the voice itself. The wish is kept in the voice's flag even while its group
// is paused: the real channel then stays paused and the chain's units are left alone, and the
// voice plays once the group goes on. A voice needs a parent group here, since the group's pause
// counts too.
ZEVO_RESULT ChannelI::setPaused(bool paused)
{
    if (!mRealChannel || !mParent)
        return ZEVO_ERR_INVALID_HANDLE;
    if (paused)
        setFlagBits(CHANNELCONTROL_FLAG_PAUSED);
    else
        clearFlagBits(CHANNELCONTROL_FLAG_PAUSED);
    const bool groupPaused = (mParent->mFlags & CHANNELCONTROL_FLAG_GROUP_PAUSED) != 0;
    const bool effective = paused || groupPaused;
    // NEVER_UNPAUSED goes before update runs, because update returns before its 3D part while the
    // flag is set. FIRST_3D makes setMixMatrix take the first panning without a ramp, and it is
    // cleared before the result is checked, so a failure does not leave it behind.
    if (!groupPaused && !paused && (mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED)) {
        // The first unpause after a start: the voice takes its place in the order now.
        clearFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
        ZEVO_CHECK_RESULT(updatePriorityOrder());
        if (mRealChannel->mMode & CHANNEL_MODE_3D) {
            setFlagBits(CHANNELCONTROL_FLAG_FIRST_3D);
            ZEVO_RESULT result = update(0, true);
            clearFlagBits(CHANNELCONTROL_FLAG_FIRST_3D);
            ZEVO_CHECK_RESULT(result);
        }
    }
    bool isVirtualNow = false;
    ZEVO_CHECK_RESULT(mRealChannel->isVirtual(&isVirtualNow));
    // On a pause the units go inactive before the real channel pauses; on an un-pause the real
    // channel goes first and the head last. A virtual voice has no units to switch here.
    if (!groupPaused && effective && !isVirtualNow) {
        ZEVO_CHECK_RESULT(mDSPHead->setActive(false, true));
        if (mDSPFader != mDSPHead)
            ZEVO_CHECK_RESULT(mDSPFader->setActive(false, true));
    }
    ZEVO_CHECK_RESULT(mRealChannel->setPaused(effective));
    if (groupPaused)
        return ZEVO_OK;
    if (!paused && !isVirtualNow) {
        if (mDSPFader != mDSPHead)
            ZEVO_CHECK_RESULT(mDSPFader->setActive(true, true));
        ZEVO_CHECK_RESULT(mDSPHead->setActive(true, true));
    }
    // Only an un-pause ends the silence a long pause gave the voice: a pause again (the move onto an emulated
    // voice pauses it anew) keeps it, so that the un-pause finds it and makes the voice audible, and real, again.
    if (!paused && (mFlags & CHANNELCONTROL_FLAG_PAUSED_TWICE)) {
        clearFlagBits(CHANNELCONTROL_FLAG_PAUSED_TWICE | CHANNELCONTROL_FLAG_PAUSED_ONCE);
        ZEVO_CHECK_RESULT(updatePriorityOrder());
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getPaused(bool* paused)
{
    if (!paused)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *paused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setVolume(float volume, bool force)
{
    ZEVO_CHECK_RESULT(checkChannelGain(volume));
    if (!mRealChannel || !mDSPFader)
        return ZEVO_ERR_INVALID_HANDLE;
    // The real channel gets the volume whether or not it changed, so callers can pass mVolume
    // again to bring a new real channel up to date. The gain modifiers are worked out again only
    // for a real change or when forced.
    const bool changed = volume != mVolume;
    mVolume = volume;
    ZEVO_CHECK_RESULT(mRealChannel->setVolume(volume, force));
    if ((changed || force) && !realInMixer())
        ZEVO_CHECK_RESULT(updateGainModifiers(force));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getVolume(float* volume)
{
    if (!volume)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *volume = mVolume;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setPitch(float pitch)
{
    ZEVO_CHECK_RESULT(setPitchCommon(pitch));
    if (!mRealChannel || !mDSPHead)
        return ZEVO_ERR_INVALID_HANDLE;
    // The head gets the pitch for the units of the chain. The frequency is then set again from
    // mFrequency, so that the real channel takes it up under the new pitch.
    ZEVO_CHECK_RESULT(mDSPHead->setPitch(mPitch, !realInMixer()));
    ZEVO_CHECK_RESULT(setFrequency(mFrequency));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setReverbProperties(int instance, float wet)
{
    if (realInMixer())
        return ZEVO_ERR_REVERB_GROUP_OWNED;
    ZEVO_CHECK_RESULT(setReverbCommon(instance, wet));
    return updateReverbInstance(instance);
}

ZEVO_RESULT ChannelI::updateReverbInstance(int instance)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    // The unsigned compare refuses negative instances too: -1 becomes 4294967295.
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_REVERB_INSTANCE;
    return mRealChannel->setReverbProperties(instance, mReverbWet[instance]);
}

ZEVO_RESULT ChannelI::setLowPassGain(float gain)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!channelFloatIsValid(gain))
        return ZEVO_ERR_INVALID_FLOAT;
    mLowPassGain = gain < 0.0f ? 0.0f : (gain > 1.0f ? 1.0f : gain);
    return mRealChannel->setLowPassGain(mLowPassGain);
}

ZEVO_RESULT ChannelI::getLowPassGain(float* gain)
{
    if (!gain)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *gain = mLowPassGain;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setMode(unsigned int mode)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    const unsigned int old = mRealChannel->mMode;
    ZEVO_CHECK_RESULT(mRealChannel->setMode(mode));
    // The mode is read back, so what follows acts on the bits that really changed in the real
    // channel and not on those the caller asked for.
    const unsigned int now = mRealChannel->mMode;
    if ((now & CHANNEL_MODE_2D) && !(old & CHANNEL_MODE_2D)) {
        // A voice that turns 2D leaves its 3D gain and panning, so its own volume and stored mix
        // matrix are applied again. The matrix is passed with store false because it is already
        // the stored one.
        ZEVO_CHECK_RESULT(setVolume(mVolume, false));
        if (mMixMatrix.mData)
            ZEVO_CHECK_RESULT(setMixMatrix(mMixMatrix.mData, mMixMatrix.mNumOut, mMixMatrix.mNumIn, 0, false));
    } else if (((now & CHANNEL_MODE_3D) && !(old & CHANNEL_MODE_3D))
               || ((now ^ old) & CHANNEL_MODE_ROLLOFF_MASK)) {
        const ZEVO_VECTOR position = mPosition;
        const ZEVO_VECTOR velocity = mVelocity;
        // Moves the stored position by 1 so that it differs from the one passed to
        // set3DAttributes, which then sees a move although the voice stands still. The call puts
        // the true position back.
        mPosition.x += 1.0f;
        ZEVO_CHECK_RESULT(set3DAttributes(&position, &velocity));
    }
    if ((now ^ old) & CHANNEL_MODE_IGNORE_GEOMETRY) {
        if (now & CHANNEL_MODE_IGNORE_GEOMETRY)
            ZEVO_CHECK_RESULT(setGeometryOcclusion(mUserOcclusion[0], mUserOcclusion[1], true));
        else
            setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getMode(unsigned int* mode)
{
    if (!mode)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *mode = mRealChannel->mMode;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setCallback(ZEVO_CHANNELCONTROL_CALLBACK callback)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    mCallback = callback;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::isPlaying(bool* playing)
{
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    *playing = false;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mRealChannel->isPlaying(playing));
    if (!*playing && !realInMixer() && mSystem) {
        // Finished: the next update stops it.
        mListPosition = -1;
        mSortKey = -1;
        mSortedNode.removeNode();
        mSystem->mChannelSortedHead.addTail(&mSortedNode);
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setOutputLevels(float fl, float fr, float c, float lfe, float sl, float sr, float bl, float br,
                                      bool store)
{
    const float levels[8] = { fl, fr, c, lfe, sl, sr, bl, br };
    ZEVO_CHECK_RESULT(checkChannelOutputLevels(levels));
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    int sourceChannels = 0;
    SoundI* sound = mRealChannel->mSound;
    if (sound) {
        // Mask 0x33 has four bits set, so such a sound counts as four channels here whatever its
        // own count says. A source that reports no channels is treated as mono, so the matrix has
        // at least one column.
        sourceChannels = sound->mChannelMask == 0x33 ? 4 : sound->mChannels;
    } else if (mRealChannel->mDSP) {
        ZEVO_CHECK_RESULT(getNumSourceChannels(&sourceChannels));
    }
    if (sourceChannels < 1)
        sourceChannels = 1;
    // Both this matrix and the one in setInputLevels are built with a row step of 32, which is the
    // hop passed on to setMixMatrix.
    const int outputs = (mSpeakerMode == 3 || mSpeakerMode == 1000 || !mSystem) ? 2 : mSystem->mSpeakerModeChannels;
    float matrix[32 * 32];
    ZEVO_CHECK_RESULT(buildChannelLevelMatrix(levels, sourceChannels, outputs, matrix, 32));
    return setMixMatrix(matrix, outputs, sourceChannels, 32, store);
}

ZEVO_RESULT ChannelI::setInputLevels(const float* levels, int count)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    int n = 0;
    ZEVO_RESULT result = getNumSourceChannels(&n);
    if (result != ZEVO_OK || n < 1)
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(checkChannelInputLevels(levels, count));
    // The channel count is capped at 32 because the matrix on the stack holds 32 rows of 32.
    if (n > 32)
        n = 32;
    float matrix[32 * 32];
    memset(matrix, 0, sizeof(matrix));
    // Each input goes to the output of the same number, scaled by its level; channels beyond
    // `count` keep the level 1. One level of 0.5 on a stereo voice gives 0.5 on the left and 1 on
    // the right, with nothing crossing over.
    for (int i = 0; i < n; i++)
        matrix[i * 32 + i] = i < count ? levels[i] : 1.0f;
    return setMixMatrix(matrix, n, n, 32, false);
}

ZEVO_RESULT ChannelI::setMixMatrix(const float* matrix, int outputs, int inputs, int inHop, bool store)
{
    ZEVO_CHECK_RESULT(setMixMatrixCommon(matrix, outputs, inputs, inHop, store));
    if (!mRealChannel || !mDSPFader)
        return ZEVO_ERR_INVALID_HANDLE;
    // The panning of a 3D voice works on the same connection, so a matrix set for keeping is not
    // applied to it now. setMode applies it when the voice turns 2D.
    if (store && (mRealChannel->mMode & CHANNEL_MODE_3D))
        return ZEVO_OK;
    bool virtualNow = false;
    ZEVO_CHECK_RESULT(mRealChannel->isVirtual(&virtualNow));
    if (virtualNow)
        return ZEVO_OK;
    DSPConnectionI* connection = ((DSPFader*)mDSPFader)->mConnection;
    if (!connection)
        return ZEVO_ERR_INVALID_HANDLE;
    // A voice that has not been heard yet takes the matrix at once, with a ramp argument of 0
    // instead of 64; a ramp would let the first sound slide in from the old levels.
    const bool noRamp = (mFlags & (CHANNELCONTROL_FLAG_NEVER_UNPAUSED | CHANNELCONTROL_FLAG_FIRST_3D)) != 0;
    // A null matrix takes the connection's matrix away and puts the connection back to its plain
    // volume.
    if (!matrix)
        return connection->removeMixMatrix(connection->mApiVolume, !realInMixer());
    return connection->setMixMatrix(matrix, outputs, inputs, inHop, noRamp ? 0 : 64, !realInMixer());
}

ZEVO_RESULT ChannelI::getDSPClock(unsigned long long* clock, unsigned long long* parentClock)
{
    if (clock) {
        // The clock is read at the tail, where the voice's signal enters the chain, and the
        // parent's at its group's tail, the unit that the voice feeds.
        DSPI* unit = mDSPTail ? mDSPTail : mDSPHead;
        if (!unit)
            return ZEVO_ERR_DSP_NOTFOUND;
        *clock = unit->dspClock();
    }
    if (parentClock) {
        if (!mParent || !mParent->mDSPTail)
            return ZEVO_ERR_DSP_NOTFOUND;
        *parentClock = mParent->mDSPTail->dspClock();
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setOcclusion(float direct, float reverb)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!(mRealChannel->mMode & CHANNEL_MODE_3D))
        return ZEVO_ERR_NEEDS_3D;
    if (!channelFloatIsValid(direct) || !channelFloatIsValid(reverb))
        return ZEVO_ERR_INVALID_FLOAT;
    mUserOcclusion[0] = direct < 0.0f ? 0.0f : (direct > 1.0f ? 1.0f : direct);
    mUserOcclusion[1] = reverb < 0.0f ? 0.0f : (reverb > 1.0f ? 1.0f : reverb);
    // The audibility changed: the voice takes its new place at the next update.
    setFlagBits(CHANNELCONTROL_FLAG_REORDER);
    // Hands the current geometry values back unchanged and leaves their targets alone, so a
    // running geometry fade is not cut short by the caller's own occlusion.
    return setGeometryOcclusion(mGeometryOcclusion[0], mGeometryOcclusion[1], false);
}

ZEVO_RESULT ChannelI::setGeometryOcclusion(float direct, float reverb, bool setTargets)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!(mRealChannel->mMode & CHANNEL_MODE_3D))
        return ZEVO_ERR_NEEDS_3D;
    const float values[2] = { direct, reverb };
    for (int i = 0; i < 2; i++) {
        float v = values[i];
        // NaN is the one value that differs from itself. It becomes 0, no occlusion, because it
        // would pass through the range limits below and spread into the gains.
        if (v != v)
            v = 0.0f;
        v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        if (v != mGeometryOcclusion[i])
            setFlagBits(CHANNELCONTROL_FLAG_REORDER);
        mGeometryOcclusion[i] = v;
        if (setTargets)
            mGeometryOcclusionTarget[i] = v;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getOcclusion(float* direct, float* reverb)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!(mRealChannel->mMode & CHANNEL_MODE_3D))
        return ZEVO_ERR_NEEDS_3D;
    if (direct)
        *direct = mUserOcclusion[0];
    if (reverb)
        *reverb = mUserOcclusion[1];
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::set3DLevel(float level)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(ChannelControlI::set3DLevel(level));
    bool paused = false;
    ZEVO_CHECK_RESULT(mRealChannel->getPaused(&paused));
    // A paused voice takes the new level now instead of waiting for the next update. The call also
    // counts as one paused pass in update.
    if (paused && level < 1.0f)
        ZEVO_CHECK_RESULT(update(0, false));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setDSPHeadTail(DSPI* head, DSPI* tail)
{
    const bool paused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) != 0;
    DSPI* oldHead = mDSPHead;
    if (head)
        mDSPHead = head;
    if (tail)
        mDSPTail = tail;
    // Delay and pitch belong on the head only. They move to the new head, and the old one goes
    // back to no delay and pitch 1; left there, they would apply twice along the chain.
    if (head && head != oldHead && oldHead) {
        // The delay the caller set, kept here: the old head's own fields are the mixer's, which may not have
        // taken the latest one yet.
        ZEVO_CHECK_RESULT(head->setDelay(mDelayStart, mDelayEnd, mDelayStopVoices != 0));
        ZEVO_CHECK_RESULT(head->setPitch(mPitch, true));
        if (!paused)
            ZEVO_CHECK_RESULT(head->setActive(true, true));
        ZEVO_CHECK_RESULT(oldHead->setDelay(0, 0, false));
        ZEVO_CHECK_RESULT(oldHead->setPitch(1.0f, true));
        if (oldHead != mDSPFader)
            ZEVO_CHECK_RESULT(oldHead->setActive(true, true));
        // The new head was not made active for a paused voice; pausing the real channel again
        // brings it in line with the chain as it is now.
        if (paused && mRealChannel)
            ZEVO_CHECK_RESULT(mRealChannel->setPaused(true));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::isVirtual(bool* isVirtual)
{
    if (!isVirtual)
        return ZEVO_ERR_INVALID_PARAM;
    *isVirtual = false;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    return mRealChannel->isVirtual(isVirtual);
}

ZEVO_RESULT ChannelI::getNumSourceChannels(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = 0;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (SoundI* sound = mRealChannel->mSound) {
        // A stream's open thread gives the sound the format of the sub-sound it switches to.
        *count = __atomic_load_n(&sound->mChannels, __ATOMIC_RELAXED);
    } else if (mRealChannel->mDSP) {
        unsigned int mask = 0;
        int mode = 0;
        ZEVO_CHECK_RESULT(mRealChannel->mDSP->getChannelFormat(&mask, count, &mode));
        // A unit that states no fixed format gives 0 channels; the count it last put out is used
        // instead.
        if (*count == 0)
            *count = mRealChannel->mDSP->mLastChannels;
    } else {
        return ZEVO_ERR_INVALID_HANDLE;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::updateAudibility()
{
    setFlagBits(CHANNELCONTROL_FLAG_REORDER);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::addToUpdateList() { return ZEVO_OK; }

ZEVO_RESULT ChannelI::checkUpdateList() { return ZEVO_OK; }

// ---- Voice operations ----

ZEVO_RESULT ChannelI::update(int elapsedMs, bool synchronous)
{
    // One pass of the voice: gains first, then the pause steps, 3D, sync points, the real channel
    // and at last the rank. The rank comes last because it depends on what the earlier steps
    // worked out. `synchronous` asks for the new state at once, as the first un-pause of a 3D
    // voice does.
    ZEVO_CHECK_RESULT(updateGainModifiers(synchronous));
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    bool realPaused = false;
    ZEVO_CHECK_RESULT(mRealChannel->getPaused(&realPaused));
    if (!(mFlags & CHANNELCONTROL_FLAG_PAUSED) && !realPaused && !(mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED)) {
        const bool wasSilenced = (mFlags & CHANNELCONTROL_FLAG_PAUSED_TWICE) != 0;
        clearFlagBits(CHANNELCONTROL_FLAG_PAUSED_ONCE | CHANNELCONTROL_FLAG_PAUSED_TWICE);
        // Playing again without an un-pause of its own (its group's): it is heard, and ranked, by its audibility.
        if (wasSilenced)
            ZEVO_CHECK_RESULT(updatePriorityOrder());
    } else if (!(mFlags & CHANNELCONTROL_FLAG_PAUSED_ONCE)) {
        setFlagBits(CHANNELCONTROL_FLAG_PAUSED_ONCE);
    } else if (!(mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL) && !(mFlags & CHANNELCONTROL_FLAG_PAUSED_TWICE)) {
        // A voice that was started paused and left so stops counting as never un-paused here. The
        // updates then go on past the check below, and its later un-pause goes through the
        // PAUSED_TWICE branch of setPaused.
        clearFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
        setFlagBits(CHANNELCONTROL_FLAG_PAUSED_TWICE);
        ZEVO_CHECK_RESULT(updatePriorityOrder());
    }
    if (mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED)
        return ZEVO_OK;
    if (!(mRealChannel->mMode & CHANNEL_MODE_2D) && (mRealChannel->mMode & CHANNEL_MODE_3D)) {
        // Whether the real channel plays matters only while it is paused: a paused channel that plays takes
        // its 3D state at once.
        bool playing = false;
        if (realPaused && !synchronous)
            ZEVO_CHECK_RESULT(mRealChannel->isPlaying(&playing));
        ZEVO_CHECK_RESULT(update3D(elapsedMs, synchronous || (playing && realPaused)));
    }
    ZEVO_CHECK_RESULT(updateSyncPoints(false));
    if (mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mRealChannel->update(elapsedMs));
    if ((mFlags & (CHANNELCONTROL_FLAG_REORDER | CHANNELCONTROL_FLAG_3D_CHANGED)) || listenersChanged(mSystem)) {
        clearFlagBits(CHANNELCONTROL_FLAG_REORDER | CHANNELCONTROL_FLAG_3D_CHANGED);
        ZEVO_CHECK_RESULT(updatePriorityOrder());
    } else {
        // The keys also follow what changes without a flag (a fader coming up after the start, a parent group's
        // gain): a stale key would misplace the voice. Unchanged keys leave the lists alone.
        ZEVO_CHECK_RESULT(updatePriorityOrder(true));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setFrequency(float hz)
{
    if (!channelFloatIsValid(hz))
        return ZEVO_ERR_INVALID_FLOAT;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    // The limits are the real channel's, and the limited value is the one that is kept: asking for
    // more than the maximum makes getFrequency return the maximum.
    if (hz < mRealChannel->mMinFrequency)
        hz = mRealChannel->mMinFrequency;
    if (hz > mRealChannel->mMaxFrequency)
        hz = mRealChannel->mMaxFrequency;
    mFrequency = hz;
    return mRealChannel->setFrequency(hz);
}

ZEVO_RESULT ChannelI::getFrequency(float* hz)
{
    if (!hz)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *hz = mFrequency;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setPosition(unsigned int position, unsigned int unit)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    SoundI* sound = mRealChannel->mSound;
    // The position must lie inside the sound, counted in the unit given. A sound of 88200 frames
    // at 44100 Hz is 2000 ms long, so 1999 is taken and 2000 refused. A position in PCM fractions
    // and a DSP voice are passed on without this check.
    if (sound && unit != CHANNEL_TIMEUNIT_PCMFRACTION) {
        unsigned int length = 0;
        switch (unit) {
        case CHANNEL_TIMEUNIT_PCM:
            length = sound->mLength;
            break;
        case CHANNEL_TIMEUNIT_PCMBYTES:
            length = sound->mLength * (unsigned int)(sound->mChannels > 0 ? sound->mChannels : 0)
                     * (unsigned int)(sound->mFormat == 3 ? 3 : (soundBytesPerSample(sound->mFormat) > 0
                                                                    ? soundBytesPerSample(sound->mFormat)
                                                                    : 1));
            break;
        case CHANNEL_TIMEUNIT_MS:
            length = sound->mDefaultFrequency > 0
                         ? (unsigned int)((double)sound->mLength * 1000.0 / (double)sound->mDefaultFrequency)
                         : 0;
            break;
        case CHANNEL_TIMEUNIT_RAWBYTES:
            length = sound->mLengthBytes;
            break;
        default:
            return ZEVO_ERR_FORMAT;
        }
        if (position >= length)
            return ZEVO_ERR_INVALID_POSITION;
    }
    ZEVO_CHECK_RESULT(mRealChannel->setPosition(position, unit));
    // Searches the sync points anew from the position just set, without callbacks: points jumped
    // over by a seek were not played.
    return updateSyncPoints(true);
}

ZEVO_RESULT ChannelI::getPosition(unsigned int* position, unsigned int unit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    return mRealChannel->getPosition(position, unit);
}

ZEVO_RESULT ChannelI::setLoopCount(int count)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    // -1 loops without end and is the lowest count allowed.
    if (count < -1)
        return ZEVO_ERR_INVALID_PARAM;
    return mRealChannel->setLoopCount(count);
}

ZEVO_RESULT ChannelI::getLoopCount(int* count)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    return mRealChannel->getLoopCount(count);
}

ZEVO_RESULT ChannelI::setLoopPoints(unsigned int start, unsigned int length)
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    return mRealChannel->setLoopPoints(start, length);
}

ZEVO_RESULT ChannelI::setPriority(int priority)
{
    // Below 0 the sort key would fall among the marks of ended voices.
    if (priority < 0 || priority > 256)
        return ZEVO_ERR_INVALID_PARAM;
    mPriority = priority;
    return updatePriorityOrder();
}

ZEVO_RESULT ChannelI::getPriority(int* priority)
{
    if (!priority)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *priority = mPriority;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getCurrentSound(SoundI** sound)
{
    // A voice that plays a DSP unit, or a channel without a real channel, gives a null sound and
    // still succeeds; getCurrentDSP does the same with a null unit.
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    *sound = mRealChannel ? mRealChannel->mSound : nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getCurrentDSP(DSPI** unit)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    *unit = mRealChannel ? mRealChannel->mDSP : nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getIndex(int* index)
{
    if (!index)
        return ZEVO_ERR_INVALID_PARAM;
    *index = mIndex;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::setChannelGroup(ChannelGroupI* group)
{
    if (!group && mSystem)
        group = mSystem->mMasterChannelGroup;
    return setChannelGroupInternal(group, true, false);
}

ZEVO_RESULT ChannelI::getChannelGroup(ChannelGroupI** group)
{
    if (!group)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    *group = mParent;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::moveLiveCount(ChannelGroupI* from, ChannelGroupI* to)
{
    // The new group counts the voice first: a voice that starts again in its own group leaves the groups
    // above it as live as they were.
    if (to)
        ZEVO_CHECK_RESULT(to->countLive(1));
    return from ? from->countLive(-1) : ZEVO_OK;
}

// Moves the voice to another group. The list, the counts and the parent change in any case; the
// graph changes only with `reconnect`, and only when the group is a new one or `force` is set. A
// start passes no reconnect, since bind makes the connection.
ZEVO_RESULT ChannelI::setChannelGroupInternal(ChannelGroupI* group, bool reconnect, bool force)
{
    ChannelGroupI* old = mParent;
    // Only a voice that is linked in its group's list was counted as live there, so only then does
    // the old group lose one.
    ChannelGroupI* counted = mChannelGroupNode.isLinked() ? old : nullptr;
    if (mChannelGroupNode.isLinked()) {
        mChannelGroupNode.removeNode();
        if (old)
            old->mNumChannels--;
    }
    mParent = group;
    if (group) {
        group->mChannelHead.addTail(&mChannelGroupNode);
        group->mNumChannels++;
    }
    ZEVO_CHECK_RESULT(moveLiveCount(counted, group));
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!reconnect)
        return ZEVO_OK;
    if (mDSPHead && group && (old != group || force)) {
        if (old && old->mDSPTail)
            ZEVO_CHECK_RESULT(old->mDSPTail->disconnectFrom(mDSPHead, nullptr));
        if (group->mDSPTail)
            ZEVO_CHECK_RESULT(group->mDSPTail->addInput(mDSPHead, nullptr, 0, false, nullptr));
    }
    // What the voice takes from its group is applied again: setPaused reads the new parent's pause
    // flag, and volume, matrix and frequency are handed down once more with the voice's own
    // values.
    ZEVO_CHECK_RESULT(setPaused((mFlags & CHANNELCONTROL_FLAG_PAUSED) != 0));
    ZEVO_CHECK_RESULT(setVolume(mVolume, false));
    if (!(mRealChannel->mMode & CHANNEL_MODE_3D) && mMixMatrix.mData)
        ZEVO_CHECK_RESULT(setMixMatrix(mMixMatrix.mData, mMixMatrix.mNumOut, mMixMatrix.mNumIn, 0, false));
    ZEVO_CHECK_RESULT(setFrequency(mFrequency));
    return ZEVO_OK;
}

// Keeps what only the real channel knows (mode, position, loop) before the voice moves to another
// one. Volume, pitch, frequency and reverb sends live in the channel itself and need no copy. The
// flag set on the real channel stays until restoreState clears it, so each save needs its restore.
ZEVO_RESULT ChannelI::saveState()
{
    ChannelReal* real = getRealChannel();
    if (!real)
        return ZEVO_ERR_INVALID_HANDLE;
    mSavedState.mMode = real->mMode;
    ZEVO_CHECK_RESULT(real->getPosition(&mSavedState.mPosition, CHANNEL_TIMEUNIT_PCM));
    if (real->mSound) {
        mSavedState.mLoopStart = real->mLoopStart;
        // The end is the last frame of the loop: a start of 1000 and a length of 500 give 1499,
        // and restoreState gets 500 back as 1499 - 1000 + 1.
        mSavedState.mLoopEnd = real->mLoopStart + real->mLoopLength - 1;
    }
    mSavedState.mLoopCount = real->mLoopCount.get();
    mSavedState.mPaused = (mFlags & CHANNELCONTROL_FLAG_PAUSED) ? 1 : 0;
    mSavedState.mRealChannel = real;
    real->setFlagBits(CHANNELREAL_FLAG_SAVED_STATE);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::restoreState()
{
    if (!mRealChannel)
        return ZEVO_ERR_INVALID_HANDLE;
    // The steps run in a lambda so that a failed check leaves only the lambda; the cleanup of the
    // old real channel below then still takes place.
    auto restore = [this]() -> ZEVO_RESULT {
        // The mode goes first because it decides how the new real channel takes the rest. The loop
        // is set before the position, so that the position is judged against the voice's own loop.
        ZEVO_CHECK_RESULT(setMode(mSavedState.mMode));
        ZEVO_CHECK_RESULT(setFrequency(mFrequency));
        ZEVO_CHECK_RESULT(setPitch(mPitch));
        if (mRealChannel->mSound && mSavedState.mLoopStart < mSavedState.mLoopEnd)
            ZEVO_CHECK_RESULT(mRealChannel->setLoopPoints(mSavedState.mLoopStart,
                                                          mSavedState.mLoopEnd - mSavedState.mLoopStart + 1));
        ZEVO_CHECK_RESULT(mRealChannel->setLoopCount(mSavedState.mLoopCount));
        ZEVO_RESULT placed = mRealChannel->setPosition(mSavedState.mPosition, CHANNEL_TIMEUNIT_PCM);
        // A virtual voice runs on past the end of its sound until the update ends it; the new voice takes it up at
        // the last frame it may play (of the loop, while it loops) and ends there, rather than not at all.
        SoundI* sound = mRealChannel->mSound;
        if (placed == ZEVO_ERR_INVALID_POSITION && sound && sound->mLength > 0) {
            placed = mRealChannel->setPosition(sound->mLength - 1, CHANNEL_TIMEUNIT_PCM);
            if (placed == ZEVO_ERR_INVALID_POSITION && mSavedState.mLoopStart < mSavedState.mLoopEnd)
                placed = mRealChannel->setPosition(mSavedState.mLoopEnd, CHANNEL_TIMEUNIT_PCM);
        }
        ZEVO_CHECK_RESULT(placed);
        // mVolume has not changed, so this hands it to the new real channel without working out
        // the gain modifiers again.
        ZEVO_CHECK_RESULT(setVolume(mVolume, false));
        for (int i = 0; i < 4; i++)
            ZEVO_CHECK_RESULT(updateReverbInstance(i));
        // The callback comes last, when the voice is whole again. It tells the game whether the
        // voice is virtual now, 1, or real, 0.
        if (mCallback) {
            bool virtualNow = false;
            ZEVO_CHECK_RESULT(isVirtual(&virtualNow));
            ZEVO_CHECK_RESULT(invokeCallback((void*)(uintptr_t)mHandleCurrent, 0, 1,
                                             (void*)(uintptr_t)(virtualNow ? 1 : 0), nullptr));
        }
        return ZEVO_OK;
    };
    ZEVO_RESULT result = restore();
    // The voice the state was saved from is let go of whatever the restore met (a virtual voice that ran to the
    // end of its sound refuses that position on a real one): left flagged, its pool would never hand it out
    // again, and a full pool of virtual voices fails every later swap.
    ChannelReal* old = mSavedState.mRealChannel;
    if (old) {
        const ZEVO_RESULT stopped = old->onStop();
        old->clearFlagBits(CHANNELREAL_FLAG_SAVED_STATE);
        // The first error is the one reported; a failed stop of the old real channel counts only
        // when the restore itself went well.
        if (result == ZEVO_OK)
            result = stopped;
    }
    return ZEVO_TRACE(result);
}

// Fires a callback for each sync point passed since the last check, or, with seek, only finds the
// next point. mSyncPointCurrent is the next point in the playing direction, or the end marker of
// the list once the last one is behind.
ZEVO_RESULT ChannelI::updateSyncPoints(bool seek)
{
    SoundI* sound = mRealChannel ? mRealChannel->mSound : nullptr;
    // A stream playing a sub-sound passes the points of the sub-sound it decodes, unless it has its own.
    if (sound && sound->mIsStream && !sound->firstSyncPoint())
        sound = sound->decodedSound();
    if (!sound || !sound->firstSyncPoint() || sound->firstSyncPoint() == sound->syncPointTail())
        return ZEVO_OK;
    SyncPoint* const head = sound->syncPointHeadMarker();
    SyncPoint* const tail = sound->syncPointTail();
    SyncPoint* next = (SyncPoint*)mSyncPointCurrent;
    if (!next)
        next = sound->firstSyncPoint();
    unsigned int position = 0;
    // Without a position nothing can be judged as passed. The next point is kept and the last
    // position becomes 0.
    if (mRealChannel->getPosition(&position, CHANNEL_TIMEUNIT_PCM) != ZEVO_OK) {
        mSyncPointCurrent = next;
        mSyncPointLastPosition = position;
        return ZEVO_OK;
    }
    const bool forward = mFrequency > 0.0f;
    const bool backward = mFrequency < 0.0f;
    if (seek) {
        // Search anew in the playing direction; no callbacks.
        if (forward) {
            next = sound->firstSyncPoint();
            while (next != tail && next->mOffset < position)
                next = next->mNext;
        } else {
            // Played backwards, the next point is the last one at or before the position, so the
            // search runs from the tail to the head.
            next = tail->mPrev;
            while (next != head && next->mOffset > position)
                next = next->mPrev;
        }
    } else {
        // Moving against the playing direction since the last check means the voice looped.
        bool wrapPending = (forward && position < mSyncPointLastPosition)
            || (backward && position > mSyncPointLastPosition);
        const bool filterSubSound
            = sound->mSharedSubSound == sound || (sound->mIsStream && sound->mNumSubSounds > 1);
        // Points at 100 and 5000, last position 4000, now 200: 5000 has not been reached, but the
        // pending wrap passes it and fires it. The end marker then turns back to the first point
        // and clears the wrap; 100 lies before 200 and fires, 5000 does not, and the loop ends.
        // The wrap is cleared at the marker, so the list is gone round at most once in a call.
        for (;;) {
            const bool atMarker = forward ? next == tail : next == head;
            const bool passed = !atMarker
                && ((forward && next->mOffset < position) || (backward && next->mOffset > position));
            if (!passed && !wrapPending)
                break;
            if (atMarker) {
                // The loop's wrap: points after the loop start are passed in this same update.
                next = forward ? sound->firstSyncPoint() : tail->mPrev;
                wrapPending = false;
                continue;
            }
            // When several sub-sounds share one list, points of the others are stepped over
            // without a callback, so that the next point still moves on.
            if (!filterSubSound || next->mSubSound == sound->mSubSoundIndex)
                ZEVO_CHECK_RESULT(invokeCallback((void*)(uintptr_t)mHandleCurrent, 0, 2,
                                                 (void*)(intptr_t)next->mIndex, nullptr));
            next = forward ? next->mNext : next->mPrev;
        }
    }
    mSyncPointCurrent = next;
    mSyncPointLastPosition = position;
    return ZEVO_OK;
}

} // namespace Zevo
