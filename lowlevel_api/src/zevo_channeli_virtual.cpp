// A voice's audibility, its place in the engine's importance order and in its sound group's, and its move onto
// an emulated channel when it is too quiet to be worth a real one.
#include "zevo_channeli.h"

#include "zevo_channel_real.h"
#include "zevo_debug.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stddef.h>

#include <type_traits>

namespace Zevo {

namespace {

// Audibility above these adds nothing to the keys: an unbounded volume would push a key below 0, which compared
// unsigned makes the loudest voice the least important.
const float kMaxOrderingAudibility = 10.0f;
const float kMaxGroupAudibility = 1.0f;

// Moves `node` (whose key is now `key`) to its sorted place, after every node of an equal key. Keys compare
// unsigned. The walk starts where the node stands: keys move a little per update, so it takes a few steps.
template <typename KeyOf>
void moveToSortedPlace(LinkedListNode* head, LinkedListNode* node, int key, KeyOf keyOf)
{
    const unsigned int k = (unsigned int)key;
    LinkedListNode* after;
    if (!node->isLinked()) {
        after = head->getPrev();
        while (after != head && (unsigned int)keyOf(after) > k)
            after = after->getPrev();
    } else {
        after = node->getPrev();
        LinkedListNode* next = node->getNext();
        node->removeNode();
        if (after != head && (unsigned int)keyOf(after) > k) {
            while (after != head && (unsigned int)keyOf(after) > k)
                after = after->getPrev();
        } else {
            while (next != head && (unsigned int)keyOf(next) <= k) {
                after = next;
                next = next->getNext();
            }
        }
    }
    after->addAfter(node);
}

} // namespace

ZEVO_RESULT ChannelI::getAudibilityInternal(float* audibility, bool withFade)
{
    if (!audibility)
        return ZEVO_ERR_INVALID_PARAM;
    if (!mRealChannel || !mParent)
        return ZEVO_ERR_INVALID_HANDLE;
    if (mFlags & (CHANNELCONTROL_FLAG_MUTED | CHANNELCONTROL_FLAG_PAUSED_TWICE)) {
        *audibility = 0.0f;
        return ZEVO_OK;
    }
    const float fade = withFade ? mSoundGroupFade : 1.0f;
    const float group = mParent->mAudibility;
    float a;
    if (!(mRealChannel->mMode & CHANNEL_MODE_3D)) {
        a = fade * group;
    } else {
        const float level = m3DLevel;
        float factors[5] = { mConeGain, mDistanceGain, 1.0f - mGeometryOcclusion[0], 1.0f - mUserOcclusion[0],
                             mParent->mDirectOcclusionFactor };
        if (level < 1.0f)
            for (float& x : factors)
                x = level * x + (1.0f - level);
        a = factors[0] * factors[1] * factors[2] * factors[3] * fade * factors[4] * group;
    }
    a = a * mGainScale + mGainOffset;
    SoundI* sound = mRealChannel->mSound;
    // A stream's open thread gives the sound the peak of the sub-sound it switches to.
    float peak = 0.0f;
    if (sound)
        __atomic_load(&sound->mPeakVolume, &peak, __ATOMIC_RELAXED);
    if (peak != 0.0f)
        a *= peak;
    *audibility = fabsf(a);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::getAudibility(float* audibility) { return getAudibilityInternal(audibility, true); }

int ChannelI::soundGroupKey(float audibility) const
{
    const float a = audibility > kMaxGroupAudibility ? kMaxGroupAudibility : audibility;
    return mPriority * 10001 - (int)(a * 10000.0f) + 10000;
}

ZEVO_RESULT ChannelI::updatePriorityOrder(bool keysOnly)
{
    if (mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED)
        return ZEVO_OK;
    if (!mRealChannel || !mParent)
        return ZEVO_ERR_INVALID_HANDLE;
    if (realInMixer() || !mSystem)
        return ZEVO_OK;
    float a = 0.0f;
    ZEVO_CHECK_RESULT(getAudibilityInternal(&a, false));
    const float e = a * mSoundGroupFade;

    if (!keysOnly) {
        bool goVirtual = false;
        if (e <= mSystem->mAdvancedSettings.virtualVolumeThreshold)
            goVirtual = (mSystem->mFlags & ZEVO_INIT_VOL0_BECOMES_VIRTUAL) != 0;
        const float direct
            = (1.0f - mUserOcclusion[0]) * (1.0f - mGeometryOcclusion[0]) * mParent->mDirectOcclusionFactor;
        const float reverb
            = (1.0f - mUserOcclusion[1]) * (1.0f - mGeometryOcclusion[1]) * mParent->mReverbOcclusionFactor;
        if (direct == 0.0f && reverb > 0.0f)
            goVirtual = false;
        goVirtual = goVirtual && mPriority != 0;
        ZEVO_CHECK_RESULT(forceVirtual(goVirtual));
    }

    const float limited = e > kMaxOrderingAudibility ? kMaxOrderingAudibility : e;
    const int key = mPriority * 10001 - (int)(limited * 0.1f * 10000.0f) + 10000;
    if (key != mSortKey || !mSortedNode.isLinked()) {
        mSortKey = key;
        mListPosition = key;
        // After every voice of an equal key: voices that tie keep the order they were placed in.
        moveToSortedPlace(&mSystem->mChannelSortedHead, &mSortedNode, key,
                          [](LinkedListNode* n) { return ((ChannelI*)n->getData())->mSortKey; });
    }
    SoundI* sound = mRealChannel->mSound;
    const int groupKey = soundGroupKey(a);
    if (sound && mSoundGroupNode.mNode.isLinked() && groupKey != mSoundGroupNode.mKey) {
        SoundGroupI* group = SoundGroupI::groupOf(mSystem, sound);
        if (group) {
            mSoundGroupNode.mKey = groupKey;
            // The list links only voices' sound-group nodes: each key is read beside its links, not through
            // the voice (one load less on every step of the walk).
            static_assert(std::is_standard_layout<SortedLinkedListNode>::value
                    && offsetof(SortedLinkedListNode, mNode) == 0,
                "a sound-group list node is its record");
            moveToSortedPlace(&group->mChannelListHead.mNode, &mSoundGroupNode.mNode, groupKey,
                [](LinkedListNode* n) { return ((SortedLinkedListNode*)n)->mKey; });
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelI::forceVirtual(bool force)
{
    if (!force) {
        mVirtualRequestTick = 0;
        clearFlagBits(CHANNELCONTROL_FLAG_FORCED_VIRTUAL);
        return ZEVO_OK;
    }
    if (mFlags & CHANNELCONTROL_FLAG_MOVING_TO_REAL) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "ChannelI::forceVirtual",
                 "Ignoring force virtual since channel just went real\n");
        return ZEVO_OK;
    }
    bool playing = false;
    ZEVO_CHECK_RESULT(isPlaying(&playing));
    if ((mFlags & CHANNELCONTROL_FLAG_FORCED_VIRTUAL) || !playing)
        return ZEVO_OK;

    // Hysteresis: the voice moves only on a request two or more mix ticks after the first one. The stamp keeps
    // the tick plus one, so that 0 means no request.
    const unsigned int tick = mSystem && mSystem->mOutput ? __atomic_load_n(&mSystem->mOutput->mMixTick, __ATOMIC_RELAXED)
                                                          : 0;
    if (mVirtualRequestTick == 0) {
        mVirtualRequestTick = tick + 1;
        setFlagBits(CHANNELCONTROL_FLAG_REORDER);
        return ZEVO_OK;
    }
    const unsigned int first = mVirtualRequestTick - 1;
    if (tick == first || tick == first + 1) {
        setFlagBits(CHANNELCONTROL_FLAG_REORDER);
        return ZEVO_OK;
    }

    bool isVirtualNow = false;
    ZEVO_CHECK_RESULT(isVirtual(&isVirtualNow));
    setFlagBits(CHANNELCONTROL_FLAG_FORCED_VIRTUAL);
    mVirtualRequestTick = 0;
    if (isVirtualNow || !mRealChannel)
        return ZEVO_OK;
    return moveToEmulated();
}

ZEVO_RESULT ChannelI::moveToEmulated()
{
    ChannelReal* real = mRealChannel;
    SoundI* sound = real->mSound;
    DSPI* unit = real->mDSP;
    if (!mSystem || !mSystem->mEmulatedOutput)
        return ZEVO_ERR_CHANNEL_ALLOC;
    ChannelReal* emulated = nullptr;
    ZEVO_CHECK_RESULT(mSystem->mEmulatedOutput->getFreeChannel(&emulated, false));
    const bool neverUnpaused = (mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED) != 0;
    ZEVO_CHECK_RESULT(saveState());
    ZEVO_CHECK_RESULT(stopEx(CHANNELI_STOPFLAG_KEEP_CHAIN));
    real->clearFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
    mRealChannel = emulated;
    emulated->mParent = this;
    if (sound)
        ZEVO_CHECK_RESULT(startSound(sound, mParent, true, false, false));
    else if (unit)
        ZEVO_CHECK_RESULT(startDSP(unit, mParent, true, false, false));
    else
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(restoreState());
    clearFlagBits(CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    ZEVO_CHECK_RESULT(setPaused(mSavedState.mPaused != 0));
    if (neverUnpaused)
        setFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
    return ZEVO_OK;
}

} // namespace Zevo
