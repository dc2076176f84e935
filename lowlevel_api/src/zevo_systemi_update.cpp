// Per-frame update of an engine instance, channel allocation by priority and the swap of virtual and real voices.
#include "zevo_channel_real.h"
#include "zevo_channel_software.h"
#include "zevo_channelpool.h"
#include "zevo_codec.h"
#include "zevo_dsp_codec.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_dsp_pan.h"
#include "zevo_debug.h"
#include "zevo_geometry_mgr.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

ChannelI* usedChannel(LinkedListNode* node) { return static_cast<ChannelI*>((ChannelControlI*)node->getData()); }
ChannelI* sortedChannel(LinkedListNode* node) { return (ChannelI*)node->getData(); }

// A stream that is being positioned or is switching sub-sounds cannot change its voice now.
bool streamIsBusy(const SoundI* sound)
{
    if (!sound || !sound->mIsStream)
        return false;
    int state = __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE);
    return state == ZEVO_OPENSTATE_SUBSOUNDSEEK || state == ZEVO_OPENSTATE_POSITIONING;
}

// The codec pool that would decode a compressed sample, when it has a free unit; null otherwise.
DSPCodecPool* freeCodecPool(SystemI* system, const SoundI* sound)
{
    if (!sound || !sound->mCodec)
        return nullptr;
    DSPCodecPool* pool = nullptr;
    if (system->getDSPCodecPool(sound->mCodec->mDescription.decoderkind, &pool) != ZEVO_OK)
        return nullptr;
    return pool->anyFree() == ZEVO_OK ? pool : nullptr;
}

/// What a change of voice carries over besides the channel's saved state (position, loops, mode, paused).
struct SavedVoiceState
{
    SoundI* sound;
    DSPI* unit;
};

ZEVO_RESULT saveVoiceState(ChannelI* channel, SavedVoiceState* state)
{
    memset(state, 0, sizeof(*state));
    ChannelReal* real = channel->mRealChannel;
    if (!real)
        return ZEVO_ERR_INVALID_HANDLE;
    state->sound = real->mSound;
    state->unit = real->mDSP;
    return channel->saveState();
}

// Starts the saved sound or unit on the channel's new voice, paused, then restores its state and pause. The
// state is restored even when the start failed, so that the old voice is let go of, and the pause even when the
// state was not: left paused, a channel the game never paused would hold its event for ever.
ZEVO_RESULT restartOnVoice(ChannelI* channel, const SavedVoiceState& state)
{
    ZEVO_RESULT result = state.unit ? channel->startDSP(state.unit, channel->mParent, true, false, false)
                                    : channel->startSound(state.sound, channel->mParent, true, false, false);
    ZEVO_RESULT restored = channel->restoreState();
    if (result != ZEVO_OK)
        return result;
    const ZEVO_RESULT paused = channel->setPaused(channel->mSavedState.mPaused != 0);
    ZEVO_CHECK_RESULT(restored);
    return paused;
}

} // namespace

ZEVO_RESULT SystemI::update(bool fromApi)
{
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;
    if (mCallback && (mCallbackMask & ZEVO_CALLBACK_TYPE_PREUPDATE))
        mCallback((ZEVO_SYSTEM*)this, ZEVO_CALLBACK_TYPE_PREUPDATE, nullptr, nullptr, mCallbackUserData);
    mUpdateTimeMeter.begin();
    __atomic_add_fetch(&mUpdateTick, 1u, __ATOMIC_RELAXED);

    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    if (mLastUpdateTime == 0)
        mLastUpdateTime = now;
    unsigned int delta = now >= mLastUpdateTime ? now - mLastUpdateTime : now;
    mLastUpdateTime = now;
    // An output that mixes only here renders one block per update, however fast the updates come: the
    // update moves on by the time it mixed, not by the clock, so that voices, group fades and occlusion
    // glides keep in step with the mix (and an offline render does not depend on the machine's speed).
    if (outputMixesOnlyInUpdate())
        delta = mixedMsSinceLastUpdate();
    else
        mMixTimeOutput = nullptr;

    if (mEmulatedOutput)
        ZEVO_CHECK_RESULT(mEmulatedOutput->update());
    ZEVO_CHECK_RESULT(blendReverb3D());
    // Groups that asked for per-frame work; a group may leave the list during its own update.
    for (LinkedListNode* node = mChannelGroupUpdateHead.getNext(); node != &mChannelGroupUpdateHead;) {
        LinkedListNode* next = node->getNext();
        ZEVO_CHECK_RESULT(((ChannelGroupI*)node->getData())->update((int)delta, false));
        node = next;
    }
    ZEVO_CHECK_RESULT(updateChannels(delta));
    ZEVO_CHECK_RESULT(updateSoundGroups(delta));
    // Pan units whose parameters changed send them to the mixer, before an output that mixes here mixes the
    // block they are for.
    ZEVO_CHECK_RESULT(DSPPan::updateChanged(this));
    if (mOutput) {
        // The output's own work (mixing, for outputs that mix here) is the DSP meter's, not the update's.
        mUpdateTimeMeter.exclude(true);
        ZEVO_RESULT result = mOutput->update();
        mUpdateTimeMeter.exclude(false);
        ZEVO_CHECK_RESULT(result);
    }
    if (fromApi)
        ZEVO_CHECK_RESULT(checkDriverList(true));
    // Recordings that reached their end (a recording without loop) give their driver back.
    for (int i = 0; i < mRecordNumDrivers; i++) {
        RecordInfo* recording = mRecordDriverCache[i].mRecording;
        if (recording && __atomic_load_n(&recording->mEnded, __ATOMIC_ACQUIRE))
            ZEVO_CHECK_RESULT(recordStop(i));
    }
    if (fromApi && mCallback && (mCallbackMask & ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED)) {
        ZEVO_RESULT result = updateRecordCache();
        if (result != ZEVO_OK && result != ZEVO_ERR_RECORD_INIT)
            return ZEVO_TRACE(result);
        if (mRecordListChanged) {
            mRecordListChanged = false;
            mCallback((ZEVO_SYSTEM*)this, ZEVO_CALLBACK_TYPE_RECORDLISTCHANGED, nullptr, nullptr, mCallbackUserData);
        }
    }
    for (int i = 0; i < mNumListeners; i++) {
        mListener[i].mMoved = 0;
        mListener[i].mRotated = 0;
    }
    if (mGeometryManager)
        mGeometryManager->mChanged = false;
    // A non-real-time output mixes only here, as fast as the updates come: the stream thread's own pace would
    // let the mix run past what it refilled, so the update serves the streams after each mix as well.
    // (The stream thread keeps its own time meter.)
    if (mFlags & ZEVO_INIT_STREAM_FROM_UPDATE) {
        mStreamTimeMeter.begin();
        ZEVO_RESULT result = updateStreams();
        mStreamTimeMeter.end(95.0f);
        ZEVO_CHECK_RESULT(result);
    } else if (outputMixesOnlyInUpdate() && mStreamThreadActive) {
        ZEVO_CHECK_RESULT(updateStreams());
    }
    if (mOutput && mNumMeteringEnabled > 0)
        ZEVO_CHECK_RESULT(updateMetering());
    ZEVO_CHECK_RESULT(releasePendingDSPs());
    // The profiler pump; its network failures are traced, never returned.
    updateProfiler();
    mUpdateTimeMeter.end(95.0f);

    if (mCallback && (mCallbackMask & ZEVO_CALLBACK_TYPE_POSTUPDATE))
        mCallback((ZEVO_SYSTEM*)this, ZEVO_CALLBACK_TYPE_POSTUPDATE, nullptr, nullptr, mCallbackUserData);
    return ZEVO_OK;
}

bool SystemI::outputMixesOnlyInUpdate() const
{
    return mOutput && !mOutput->mDescription.polling && !mOutput->mDescription.mixer;
}

unsigned int SystemI::mixedMsSinceLastUpdate()
{
    const unsigned int tick = __atomic_load_n(&mOutput->mMixTick, __ATOMIC_ACQUIRE);
    // Another output, or one made afresh (its tick starts again), counts from here.
    if (mMixTimeOutput != mOutput || tick < mMixTimeTick) {
        mMixTimeOutput = mOutput;
        mMixTimeTick = tick;
        mMixTimeRemainder = 0;
        return 0;
    }
    // The part of a millisecond left over is carried, so that the updates add up to the time mixed.
    const unsigned long long units
        = (unsigned long long)(tick - mMixTimeTick) * mDSPBlockSize * 1000u + mMixTimeRemainder;
    const unsigned long long rate = mSampleRate > 0 ? (unsigned long long)mSampleRate : 1u;
    mMixTimeTick = tick;
    mMixTimeRemainder = units % rate;
    return (unsigned int)(units / rate);
}

ZEVO_RESULT SystemI::updateChannels(unsigned int deltaMs)
{
    // Per-frame work of every channel in use; those that ended give their channel back.
    LinkedListNode* node = mChannelUsedHead.getNext();
    while (node != &mChannelUsedHead) {
        LinkedListNode* next = node->getNext();
        ChannelI* channel = usedChannel(node);
        bool playing = false;
        if (channel->mRealChannel) {
            channel->isPlaying(&playing);
            if (playing)
                channel->update((int)deltaMs, false);
            channel->isPlaying(&playing);
        }
        if (!playing && channel->mRealChannel)
            channel->stopEx(0x5B);
        node = next;
    }

    int emulatedInUse = 0;
    if (!mEmulatedOutput || mEmulatedOutput->getNumVoices(&emulatedInUse) != ZEVO_OK || emulatedInUse == 0)
        return ZEVO_OK;

    // Two cursors over the sorted list: `high` from the most important channel down, `low` from the least
    // important one up. The region still open is [high, low]; they have met when high follows low.
    // Restarting a channel on its new voice may move it in the list (its pause and first unpause re-rank it;
    // a voice that ends goes to the tail) or take it out, so a swap keeps the region by the nodes just
    // outside it, which the restart leaves where they are, and takes the cursors back from them.
    LinkedListNode* head = &mChannelSortedHead;
    LinkedListNode* high = head->getNext();
    LinkedListNode* low = head->getPrev();
    // Real voices given up in an earlier pass become free once the mixer has let go of them; candidates wait
    // for those instead of taking one more voice from a playing channel.
    int stopping = -1;
    for (;;) {
        ChannelI* candidate = nullptr;
        while (low->getNext() != high && high != head) {
            ChannelI* channel = sortedChannel(high);
            bool isVirtual = false;
            if (channel->isVirtual(&isVirtual) != ZEVO_OK)
                return ZEVO_OK;
            if (isVirtual && !(channel->mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL)
                && !streamIsBusy(channel->mRealChannel->mSound)) {
                candidate = channel;
                break;
            }
            high = high->getNext();
        }
        if (!candidate)
            return ZEVO_OK;

        ChannelReal* voice = candidate->mRealChannel;
        if (!voice->mSound && !voice->mDSP) {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::updateChannels",
                     "emu_channelreal has no mSound or mDSP\n");
            return ZEVO_ERR_INTERNAL;
        }

        // A compressed sample needs a free unit of its codec's pool as well as a voice.
        // A game thread may set the sound's mode while the update runs on another.
        const bool compressed = voice->mSound && (voice->mSound->modeNow() & ZEVO_CREATECOMPRESSEDSAMPLE);
        DSPCodecPool* codecPool = compressed ? freeCodecPool(this, voice->mSound) : nullptr;
        bool mayTakeVoice = !compressed || codecPool;
        ChannelReal* freeVoice = nullptr;
        if (mayTakeVoice && mSoftwareOutput)
            mSoftwareOutput->getFreeChannel(&freeVoice, true);
        if (freeVoice && codecPool)
            static_cast<ChannelSoftware*>(freeVoice)->setCodecPool(codecPool);

        if (!freeVoice && mayTakeVoice && !compressed && mSoftwareOutput && mSoftwareOutput->mChannelPool) {
            if (stopping < 0)
                stopping = mSoftwareOutput->mChannelPool->countStopping();
            if (stopping > 0) {
                stopping--;
                high = high->getNext();
                continue;
            }
        }
        if (!freeVoice) {
            // Look for a less important real channel to demote.
            ChannelI* victim = nullptr;
            while (low->getNext() != high) {
                ChannelI* channel = sortedChannel(low);
                bool isVirtual = false;
                channel->isVirtual(&isVirtual);
                if (isVirtual) {
                    channel->clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
                    low = low->getPrev();
                    continue;
                }
                if (mayTakeVoice) {
                    victim = channel;
                    break;
                }
                low = low->getPrev();
            }
            if (!victim) {
                candidate->clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
                continue;
            }
            // The victim moves to an emulated voice; its real voice becomes free. The emulated voice is taken
            // before the real one is stopped: with none free the victim plays on where it is, the candidate
            // keeps its time virtually, and no channel can be demoted in this pass. Stopped first, the victim
            // would stay in use and in its group on a stopped voice that its sound's release or the engine's
            // close frees under it.
            ChannelReal* emulated = nullptr;
            if (mEmulatedOutput->getFreeChannel(&emulated, false) != ZEVO_OK) {
                candidate->clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
                return ZEVO_OK;
            }
            LinkedListNode* afterVictim = low->getNext();
            SavedVoiceState saved;
            if (const ZEVO_RESULT result = saveVoiceState(victim, &saved); result != ZEVO_OK) {
                emulated->clearFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
                return ZEVO_TRACE(result);
            }
            ChannelReal* oldVoice = victim->mRealChannel;
            ZEVO_CHECK_RESULT(victim->stopEx(CHANNELI_STOPFLAG_KEEP_CHAIN));
            oldVoice->clearFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
            victim->mRealChannel = emulated;
            emulated->mParent = victim;
            victim->setFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
            ZEVO_CHECK_RESULT(restartOnVoice(victim, saved));
            // The candidate stays virtual in this pass; the pass ends where the victim stands (or stood, when
            // the restart moved it).
            high = candidate->mSortedNode.getNext();
            low = afterVictim->getPrev();
            if (low == &victim->mSortedNode)
                low = low->getPrev();
            continue;
        }

        // The candidate takes the free real voice.
        LinkedListNode* beforeRegion = high->getPrev();
        LinkedListNode* afterRegion = low->getNext();
        SavedVoiceState saved;
        ZEVO_CHECK_RESULT(saveVoiceState(candidate, &saved));
        ChannelReal* virtualVoice = candidate->mRealChannel;
        ZEVO_CHECK_RESULT(candidate->stopEx(CHANNELI_STOPFLAG_KEEP_CHAIN));
        virtualVoice->clearFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
        candidate->setFlagBits(CHANNELCONTROL_FLAG_MOVING_TO_REAL);
        candidate->clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
        candidate->mRealChannel = freeVoice;
        freeVoice->mParent = candidate;
        if (restartOnVoice(candidate, saved) != ZEVO_OK)
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SystemI::updateChannels",
                     "swapped channel failed to play. ZOMBIE CHANNEL!\n");
        candidate->clearFlagBits(CHANNELCONTROL_FLAG_MOVING_TO_REAL);
        // The same list position is examined again.
        high = beforeRegion->getNext();
        low = afterRegion->getPrev();
    }
}

ZEVO_RESULT SystemI::stopSound(SoundI* sound)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    return stopSoundChannels(sound);
}

ZEVO_RESULT SystemI::stopSoundChannels(SoundI* sound)
{
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (!sound->playedSinceStop())
        return ZEVO_OK;
    LinkedListNode* node = mChannelUsedHead.getNext();
    while (node != &mChannelUsedHead) {
        LinkedListNode* next = node->getNext();
        ChannelI* channel = usedChannel(node);
        if ((channel->mRealChannel && channel->mRealChannel->mSound == sound) || channel->mCountedSound == sound)
            channel->stop();
        node = next;
    }
    if (!sound->mIsStream)
        sound->clearFlags(ZEVO_SOUND_FLAG_PLAYED);
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::letMixerGoOfStoppedVoices()
{
    // A mix run by the update holds the API lock, and its first step applies the queued graph edits; a thread that
    // holds the graph itself (the mixer's) has no block to wait for, and the next block applies them first.
    if (!mOutput || !mOutput->mMixerThread.isRunning() || isInMixerThread())
        return ZEVO_OK;
    // The mixer holds the connection lock for a whole block: taking it waits for the block in progress, and the
    // stopped voices' queued disconnects run before the next block's job list is made.
    return flushDSPQueue(true);
}

ZEVO_RESULT SystemI::allocateChannel(int index, SoundI* sound, ChannelI** channelOut)
{
    if (!channelOut)
        return ZEVO_ERR_INVALID_PARAM;
    *channelOut = nullptr;
    if (sound) {
        unsigned int mode = 0;
        ZEVO_CHECK_RESULT(sound->getMode(&mode));
        if (mode & ZEVO_SOUND_MODE_STREAMBUFFER)
            ZEVO_CHECK_RESULT(stopSoundChannels(sound));
    }
    ZEVO_CHECK_RESULT(takeChannel(index, sound, channelOut));
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::takeChannel(int index, SoundI* sound, ChannelI** channelOut)
{
    *channelOut = nullptr;
    ChannelI* channel = nullptr;
    if (index < 0) {
        if (mChannelFreeHead.isEmpty()) {
            if (mChannelSortedHead.isEmpty())
                return ZEVO_ERR_CHANNEL_ALLOC;
            // Steal the least important playing channel.
            ZEVO_CHECK_RESULT(sortedChannel(mChannelSortedHead.getPrev())->stopEx(0x1B));
            if (mChannelFreeHead.isEmpty())
                return ZEVO_ERR_CHANNEL_ALLOC;
        }
        channel = usedChannel(mChannelFreeHead.getNext());
    } else {
        if (index >= mNumChannels)
            return ZEVO_ERR_INVALID_PARAM;
        channel = &mChannelPool[index];
        if (channel->mRealChannel)
            channel->stop();
    }

    mChannelUsedHead.addTail(&channel->mNode);
    mNumChannelsPlaying++;

    // Voice: a real one from the software output when one is free, else an emulated one.
    // A compressed sample takes a real voice only while its codec's pool has a free unit.
    bool compressed = sound && (sound->modeNow() & ZEVO_CREATECOMPRESSEDSAMPLE);
    DSPCodecPool* codecPool = compressed ? freeCodecPool(this, sound) : nullptr;
    ChannelReal* voice = nullptr;
    if ((!compressed || codecPool) && mSoftwareOutput)
        mSoftwareOutput->getFreeChannel(&voice, false);
    if (voice && codecPool)
        static_cast<ChannelSoftware*>(voice)->setCodecPool(codecPool);
    if (voice) {
        channel->clearFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
    } else {
        ZEVO_RESULT result = mEmulatedOutput ? mEmulatedOutput->getFreeChannel(&voice, false) : ZEVO_ERR_CHANNEL_ALLOC;
        if (result != ZEVO_OK) {
            channel->mNode.removeNode();
            mChannelFreeHead.addHead(&channel->mNode);
            mNumChannelsPlaying--;
            return ZEVO_TRACE(result);
        }
        channel->setFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
    }
    channel->mRealChannel = voice;
    voice->mParent = channel;
    *channelOut = channel;
    return ZEVO_OK;
}

ZEVO_RESULT SystemI::playSound(SoundI* sound, ChannelGroupI* group, bool paused, ChannelI** channelOut)
{
    if (channelOut)
        *channelOut = nullptr;
    if (!sound)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mInitialized)
        return ZEVO_ERR_NOT_STARTED;
    int state = __atomic_load_n(&sound->mOpenState, __ATOMIC_ACQUIRE);
    if (state != ZEVO_OPENSTATE_READY)
        return ZEVO_ERR_NOT_READY;
    if (sound->mType == ZEVO_SOUNDTYPE_PLAYLIST)
        return ZEVO_ERR_FORMAT;

    // The sound group's limit: refuse, start muted, or take over the group's quietest channel.
    SoundGroupI* soundGroup = SoundGroupI::groupOf(this, sound);
    bool mutedByGroup = false;
    int index = -1;
    if (soundGroup && soundGroup->mMaxAudible >= 0) {
        int playing = 0;
        ZEVO_CHECK_RESULT(soundGroup->getNumPlaying(&playing));
        if (playing >= soundGroup->mMaxAudible) {
            if (soundGroup->mMaxAudibleBehavior == SOUNDGROUP_BEHAVIOR_FAIL)
                return ZEVO_ERR_MAX_AUDIBLE;
            if (soundGroup->mMaxAudibleBehavior == SOUNDGROUP_BEHAVIOR_MUTE) {
                mutedByGroup = true;
            } else if (soundGroup->mMaxAudibleBehavior == SOUNDGROUP_BEHAVIOR_STEALLOWEST) {
                float lowest = 9999.0f;
                for (LinkedListNode* node = mChannelUsedHead.getNext(); node != &mChannelUsedHead;
                     node = node->getNext()) {
                    ChannelI* used = usedChannel(node);
                    ChannelReal* voice = used->mRealChannel;
                    if (!voice || !voice->mSound || SoundGroupI::groupOf(this, voice->mSound) != soundGroup)
                        continue;
                    float audibility = 0.0f;
                    if (used->getAudibility(&audibility) == ZEVO_OK && audibility < lowest) {
                        lowest = audibility;
                        index = used->mIndex;
                    }
                }
            }
        }
    }

    ChannelI* channel = nullptr;
    ZEVO_CHECK_RESULT(allocateChannel(index, sound, &channel));
    ZEVO_RESULT result = channel->startSound(sound, group, paused, true, mutedByGroup);
    if (result != ZEVO_OK) {
        channel->stopEx(0x52);
        return ZEVO_TRACE(result);
    }
    if (soundGroup) {
        // The channel counts in its group; a group with a playing channel is one the update fades.
        soundGroup->addChannel(channel);
        SoundGroupI::assignGroup(this, sound, soundGroup);
    }
    sound->setFlags(ZEVO_SOUND_FLAG_PLAYED);
    channel->countSound(sound);
    channel->setPriority(sound->mPriority);
    channel->updateHandle(true);
    if (channelOut)
        *channelOut = channel;
    return ZEVO_OK;
}

} // namespace Zevo
