/*
 * Keeps the state that a channel and a group share and edits the chain of DSP units behind them:
 * volume ramp, mute, pan, mix matrix, delay, fade points, 3D settings and the ordered list of
 * units. Setters check their input first, store it, and then pass it to the head or fader unit, to
 * setVolume, or to a flag or update list that marks it for later work. Graph edits are made under
 * GraphLock, while the unit array, the gain modifier list and the head and tail pointers are
 * brought in line with the graph around that lock. The gain modifier list runs in chain order,
 * because updateGainModifiers folds it and the fader into one scale and one offset. Calls that
 * need a unit fail with ZEVO_ERR_DSP_NOTFOUND until the chain has a head.
 */
#include "zevo_channelcontroli.h"

#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dsp_fader.h"
#include "zevo_dspi.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// One node per chain unit that reports a gain modifier, sorted by chain position.
struct GainModifierNode
{
    // The link is embedded in the node and its data pointer leads back to the node, so it must be
    // unlinked before the node's memory is freed.
    LinkedListNode mNode;
    DSPI* mUnit;
    // Index of the unit's ZEVO_DSP_DATA_OVERALLGAIN data parameter, from which updateGainModifiers
    // reads a scale and an offset.
    int16_t mParameterIndex;
    // The unit's position in the chain, held as a number so it can be compared with the fader's.
    // addDSP and removeDSP shift it when a unit enters or leaves ahead of it.
    int16_t mDSPIndex;
};

GainModifierNode* modifierOf(LinkedListNode* node) { return (GainModifierNode*)node->getData(); }

// The list is circular with the head as sentinel, so the walk ends on coming back to it and an
// empty list gives null at once. addDSP uses this to refuse a second node for one unit, removeDSP
// to find the node it must free.
GainModifierNode* findModifier(LinkedListNode& head, DSPI* unit)
{
    for (LinkedListNode* n = head.getNext(); n != &head; n = n->getNext())
        if (modifierOf(n)->mUnit == unit)
            return modifierOf(n);
    return nullptr;
}

bool vectorIsValid(const ZEVO_VECTOR& v)
{
    return channelFloatIsValid(v.x) && channelFloatIsValid(v.y) && channelFloatIsValid(v.z);
}

} // namespace

// mSystem is kept only if the lock was really taken. Without a system, without the DSP critical
// section or after a failed lock, the object holds nothing and the scope runs on without reporting
// it.
GraphLock::GraphLock(SystemI* system) : mSystem(nullptr)
{
    if (system && system->mCrit[ZEVO_CRIT_DSP] && system->lockDSPGraph() == ZEVO_OK)
        mSystem = system;
}

// Unlocks only what the constructor locked. Being a destructor, it also covers the early returns
// that ZEVO_CHECK_RESULT makes inside a locked scope.
GraphLock::~GraphLock()
{
    if (mSystem)
        mSystem->unlockDSPGraph();
}

// ---- ChannelMixMatrix ----

ZEVO_RESULT ChannelMixMatrix::set(const float* source, int outputs, int inputs, int inHop)
{
    // Writes into the shape already allocated and does not resize it; setMixMatrixCommon makes
    // sure the storage is large enough first.
    if (!mData)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!source)
        return ZEVO_ERR_INVALID_PARAM;
    // A hop of 0 means tightly packed rows, so row i starts at i * inputs.
    if (inHop == 0)
        inHop = inputs;
    // The whole stored matrix is rewritten, not just the part the source covers. With 2x2 given to
    // a 6x6 store, the other 32 cells become 0, so no gain from an earlier, larger matrix
    // survives.
    for (int i = 0; i < mNumOut; i++)
        for (int j = 0; j < mNumIn; j++)
            mData[i * mNumIn + j] = (i < outputs && j < inputs) ? source[i * inHop + j] : 0.0f;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelMixMatrix::get(float* destination, int* outputs, int* inputs, int outHop) const
{
    // Without a destination this is a size query: either count may be left out, but not both.
    if (!destination) {
        if (!outputs && !inputs)
            return ZEVO_ERR_INVALID_PARAM;
        if (outputs)
            *outputs = mNumOut;
        if (inputs)
            *inputs = mNumIn;
        return ZEVO_OK;
    }
    if (!outputs || !inputs)
        return ZEVO_ERR_INVALID_PARAM;
    // A count of 0 asks for the stored size and is written back, so the caller learns how much was
    // filled. With no matrix stored that size is 0 and nothing is written.
    if (*outputs == 0)
        *outputs = mNumOut;
    if (*inputs == 0)
        *inputs = mNumIn;
    if (*outputs < 0 || *outputs > 32 || *inputs < 0 || *inputs > 32)
        return ZEVO_ERR_INVALID_PARAM;
    // Taken after the zero count has been replaced, so packed rows use the real number of inputs.
    const int hop = outHop ? outHop : *inputs;
    for (int i = 0; i < *outputs; i++) {
        for (int j = 0; j < *inputs; j++) {
            float value;
            // With no matrix stored the result is the identity: a 2x2 request reads 1, 0, 0, 1.
            // With one stored, cells beyond its shape read 0 instead.
            if (mData)
                value = (i < mNumOut && j < mNumIn) ? mData[i * mNumIn + j] : 0.0f;
            else
                value = i == j ? 1.0f : 0.0f;
            destination[i * hop + j] = value;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelMixMatrix::copy(const ChannelMixMatrix& from)
{
    const int count = from.mNumIn * from.mNumOut;
    // The buffer is kept when the cell count matches, even if the shape differs, since only the
    // product decides its size: 2x6 fits where 3x4 was. Otherwise release() also zeroes the
    // counts, so a failed allocation leaves an empty matrix rather than a shape without data.
    if (count != mNumIn * mNumOut || !mData) {
        release();
        if (count > 0) {
            mData = (float*)ZEVO_Memory_Alloc(sizeof(float) * (size_t)count);
            if (!mData)
                return ZEVO_ERR_MEMORY;
        }
    }
    mNumIn = from.mNumIn;
    mNumOut = from.mNumOut;
    if (count > 0 && from.mData)
        memcpy(mData, from.mData, sizeof(float) * (size_t)count);
    return ZEVO_OK;
}

void ChannelMixMatrix::release()
{
    if (mData)
        ZEVO_Memory_Free(mData);
    mData = nullptr;
    mNumIn = 0;
    mNumOut = 0;
}

// ---- ChannelControlI ----

ChannelControlI::ChannelControlI()
    : mSystem(nullptr), mDSPList(nullptr), mNumDSPs(1), mParent(nullptr), mVolume(1.0f), mPitch(1.0f), mMixMatrix(),
      mFlags(0), mHandle(0), mGainScale(1.0f), mGainOffset(0.0f), mDSPHead(nullptr), mDSPTail(nullptr),
      mDSPFader(nullptr), mDistanceGain(1.0f), mDopplerFactor(1.0f), mPosition(), mVelocity(), mDistance(0.0f),
      mMinDistance(1.0f), mMaxDistance(1000000000.0f), mConeGain(1.0f), mConeInsideAngle(360.0f),
      mConeOutsideAngle(360.0f), mConeOutsideVolume(1.0f), mConeOrientation{ 0.0f, 0.0f, 1.0f },
      mGeometryOcclusion{ 0.0f, 0.0f }, mGeometryOcclusionTarget{ 0.0f, 0.0f }, mUserOcclusion{ 0.0f, 0.0f },
      mOcclusionRate{ 0.0f, 0.0f }, mRolloffPoints(nullptr), mNumRolloffPoints(0), mSpread(0.0f), m3DLevel(1.0f),
      mDopplerLevel(1.0f), mDistanceFilterLevel(0.0f), mDistanceFilterCentreFrequency(1500.0f), mListenerAngle(0.0f),
      mDelayStart(0), mDelayEnd(0), mDelayStopVoices(0), mReverbWet{ 1.0f, 1.0f, 1.0f, 1.0f },
      mReverbConnection{ nullptr, nullptr, nullptr, nullptr }, mCallback(nullptr)
{
    // Lets code that walks a list of these nodes get back to the control. The unit count starts at
    // 1 although no head is set yet; getDSP tests the head before it looks at the count.
    mNode.setData(this);
}

ZEVO_RESULT ChannelControlI::validate(const void* handle, ChannelControlI** control, AutoUpdateLock* lock)
{
    if (!control)
        return ZEVO_ERR_INVALID_PARAM;
    *control = nullptr;
    // The lowest bit tells the two kinds of handle apart: an odd value is checked as a channel
    // handle, an even one as a group. The lock is passed on to whichever validate runs.
    if ((uintptr_t)handle & 1u) {
        ChannelI* channel = nullptr;
        ZEVO_RESULT result = ChannelI::validate((uintptr_t)handle, &channel, lock);
        *control = channel;
        return result;
    }
    ChannelGroupI* group = nullptr;
    ZEVO_RESULT result = ChannelGroupI::validate(handle, &group, lock);
    *control = group;
    return result;
}

ZEVO_RESULT ChannelControlI::setVolumeRamp(bool enabled)
{
    if (enabled)
        clearFlagBits(CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF);
    else
        setFlagBits(CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getVolumeRamp(bool* enabled)
{
    if (!enabled) {
        ZEVO_ASSERT_FAILED("ramp");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *enabled = !(mFlags & CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getPitch(float* pitch)
{
    if (!pitch)
        return ZEVO_ERR_INVALID_PARAM;
    *pitch = mPitch;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setMute(bool mute)
{
    // Setting the state it already has does no work, so the volume is not applied again.
    if (mute == ((mFlags & CHANNELCONTROL_FLAG_MUTED) != 0))
        return ZEVO_OK;
    if (mute)
        setFlagBits(CHANNELCONTROL_FLAG_MUTED);
    else
        clearFlagBits(CHANNELCONTROL_FLAG_MUTED);
    // The flag must be changed before this call. mVolume itself is left as it was while muted, and
    // updateGainModifiers counts a muted control's volume as 0, so unmuting has the old value to
    // go back to.
    return setVolume(mVolume, true);
}

ZEVO_RESULT ChannelControlI::getMute(bool* mute)
{
    if (!mute)
        return ZEVO_ERR_INVALID_PARAM;
    *mute = (mFlags & CHANNELCONTROL_FLAG_MUTED) != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getReverbProperties(int instance, float* wet)
{
    if (!wet)
        return ZEVO_ERR_INVALID_PARAM;
    // The cast turns a negative instance into a very large number, so one comparison refuses both
    // -1 and 4.
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_REVERB_INSTANCE;
    *wet = mReverbWet[instance];
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setLowPassGain(float gain)
{
    // Only the check is made here: a valid gain is accepted but not stored, and getLowPassGain
    // goes on reading 1.
    if (!channelFloatIsValid(gain))
        return ZEVO_ERR_INVALID_FLOAT;
    return ZEVO_OK;
}

// A group filters nothing: its low-pass gain reads as full.
ZEVO_RESULT ChannelControlI::getLowPassGain(float* gain)
{
    if (!gain)
        return ZEVO_ERR_INVALID_PARAM;
    *gain = 1.0f;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setCallback(ZEVO_CHANNELCONTROL_CALLBACK callback)
{
    mCallback = callback;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setPan(float pan)
{
    if (!channelFloatIsValid(pan))
        return ZEVO_ERR_INVALID_FLOAT;
    // Maps -1..1 to 0..1 and clamps a pan outside that range instead of refusing it.
    float p;
    if (pan < -1.0f)
        p = 0.0f;
    else if (pan > 1.0f)
        p = 1.0f;
    else
        p = (pan + 1.0f) * 0.5f;
    // The square roots keep the sum of the squared levels at 1, so power stays constant across the
    // pan. Pan 0 gives p = 0.5 and about 0.707 on both; pan -1 gives 1 and 0; pan 0.5 gives p =
    // 0.75, so 0.5 and about 0.866.
    return setOutputLevels(sqrtf(1.0f - p), sqrtf(p), 0, 0, 0, 0, 0, 0, true);
}

ZEVO_RESULT checkChannelInputLevels(const float* levels, int count)
{
    if (!levels || count < 1 || count > 32)
        return ZEVO_ERR_INVALID_PARAM;
    // Two passes, so that an invalid float anywhere is reported before a gain out of range, even
    // if the bad gain comes first. The matrix and output level checks below keep the same order.
    for (int i = 0; i < count; i++)
        if (!channelFloatIsValid(levels[i]))
            return ZEVO_ERR_INVALID_FLOAT;
    for (int i = 0; i < count; i++)
        ZEVO_CHECK_RESULT(checkChannelGain(levels[i]));
    return ZEVO_OK;
}

ZEVO_RESULT checkChannelMatrix(const float* matrix, int outputs, int inputs, int inHop)
{
    // The matrix pointer is not tested here, so a caller must deal with null first, as
    // setMixMatrixCommon does. The limit of 32 also bounds the products used for indexing and
    // allocation.
    if (outputs < 1 || inputs < 1 || outputs > 32 || inputs > 32)
        return ZEVO_ERR_INVALID_PARAM;
    // Rows lie forward of each other, at least a row apart: a shorter or negative hop would read outside them.
    if (inHop < 0 || (inHop > 0 && inHop < inputs))
        return ZEVO_ERR_INVALID_PARAM;
    const int hop = inHop ? inHop : inputs;
    for (int i = 0; i < outputs; i++)
        for (int j = 0; j < inputs; j++)
            if (!channelFloatIsValid(matrix[i * hop + j]))
                return ZEVO_ERR_INVALID_FLOAT;
    for (int i = 0; i < outputs; i++)
        for (int j = 0; j < inputs; j++)
            ZEVO_CHECK_RESULT(checkChannelMatrixGain(matrix[i * hop + j]));
    return ZEVO_OK;
}

ZEVO_RESULT checkChannelOutputLevels(const float levels[8])
{
    for (int i = 0; i < 8; i++)
        if (!channelFloatIsValid(levels[i]))
            return ZEVO_ERR_INVALID_FLOAT;
    for (int i = 0; i < 8; i++)
        ZEVO_CHECK_RESULT(checkChannelGain(levels[i]));
    return ZEVO_OK;
}

// A group's input is the mix of its speakers: levels scale them one by one (1 beyond the given count).
ZEVO_RESULT ChannelControlI::setInputLevels(const float* levels, int count)
{
    ZEVO_CHECK_RESULT(checkChannelInputLevels(levels, count));
    // The matrix is square over the system's speakers, with stereo assumed when there is no
    // system.
    const int n = mSystem ? mSystem->mSpeakerModeChannels : 2;
    if (n < 1 || n > 32)
        return ZEVO_ERR_INVALID_PARAM;
    float matrix[32 * 32];
    memset(matrix, 0, sizeof(matrix));
    // Only the diagonal is set, so no speaker leaks into another. With 6 speakers and the levels
    // 0.5 and 0.25, the diagonal is 0.5, 0.25, 1, 1, 1, 1. Rows are 32 apart whatever n is, which
    // is why 32 is passed as the hop below.
    for (int i = 0; i < n; i++)
        matrix[i * 32 + i] = i < count ? levels[i] : 1.0f;
    // The fader takes the group's input in the speakers' format, as the output levels do.
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    ZEVO_CHECK_RESULT(fader->setChannelFormat(0, n, mSystem ? mSystem->mSpeakerMode : 0));
    return setMixMatrix(matrix, n, n, 32, false);
}

ZEVO_RESULT ChannelControlI::getMixMatrix(float* matrix, int* outputs, int* inputs, int outHop)
{
    return mMixMatrix.get(matrix, outputs, inputs, outHop);
}

ZEVO_RESULT ChannelControlI::setDelay(unsigned long long start, unsigned long long end, bool stopVoices)
{
    // An unchanged delay returns before the head is looked up, so it succeeds even while the chain
    // has no units.
    if (start == mDelayStart && end == mDelayEnd && (uint8_t)stopVoices == mDelayStopVoices)
        return ZEVO_OK;
    DSPI* head = nullptr;
    ZEVO_CHECK_RESULT(getDSP(0, &head));
    ZEVO_CHECK_RESULT(head->setDelay(start, end, stopVoices));
    // Kept once the head took it: a unit that becomes the head later is given what the head was.
    mDelayStart = start;
    mDelayEnd = end;
    mDelayStopVoices = stopVoices ? 1 : 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getDelay(unsigned long long* start, unsigned long long* end, bool* stopVoices)
{
    if (start)
        *start = mDelayStart;
    if (end)
        *end = mDelayEnd;
    if (stopVoices)
        *stopVoices = mDelayStopVoices != 0;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::addFadePoint(unsigned long long clock, float volume)
{
    ZEVO_CHECK_RESULT(checkChannelGain(volume));
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    // The cast relies on the fader slot holding a DSPFader; the other fade point calls and the
    // clock source calls rely on the same.
    ZEVO_CHECK_RESULT(((DSPFader*)fader)->addFadePoint(clock, volume));
    ZEVO_CHECK_RESULT(addToUpdateList());
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setFadePointRamp(unsigned long long clock, float volume)
{
    ZEVO_CHECK_RESULT(checkChannelGain(volume));
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    ZEVO_CHECK_RESULT(((DSPFader*)fader)->setFadePointRamp(clock, volume));
    ZEVO_CHECK_RESULT(addToUpdateList());
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::removeFadePoints(unsigned long long start, unsigned long long end)
{
    // Tested directly instead of through getDSP, so that a control without a fader has nothing to
    // remove and does not fail with ZEVO_ERR_DSP_NOTFOUND.
    if (mDSPFader)
        ZEVO_CHECK_RESULT(((DSPFader*)mDSPFader)->removeFadePoints(start, end, true));
    ZEVO_CHECK_RESULT(addToUpdateList());
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getFadePoints(unsigned int* count, unsigned long long* clocks, float* volumes)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    return ((DSPFader*)fader)->getFadePoints(count, clocks, volumes);
}

// ---- Chain editing ----

ZEVO_RESULT ChannelControlI::getDSP(int index, DSPI** unit)
{
    // The output is cleared before any lookup, so a failed call leaves null rather than an old
    // pointer. Positions 0 and mNumDSPs - 1 are answered from the head and tail pointers and need
    // no list, which is what makes a chain of one unit work while mDSPList is null.
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    *unit = nullptr;
    if (!mDSPHead)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (index == ZEVO_CHANNELCONTROL_DSP_HEAD || index == 0) {
        *unit = mDSPHead;
    } else if (index == ZEVO_CHANNELCONTROL_DSP_TAIL || index == mNumDSPs - 1) {
        *unit = mDSPTail;
    } else if (index == ZEVO_CHANNELCONTROL_DSP_FADER) {
        *unit = mDSPFader;
    } else if (index < ZEVO_CHANNELCONTROL_DSP_TAIL) {
        return ZEVO_ERR_INVALID_PARAM;
    } else if (index >= mNumDSPs) {
        return ZEVO_ERR_DSP_NOTFOUND;
    } else {
        *unit = mDSPList ? mDSPList[index] : nullptr;
    }
    return *unit ? ZEVO_OK : ZEVO_ERR_DSP_NOTFOUND;
}

ZEVO_RESULT ChannelControlI::getNumDSPs(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumDSPs;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::getDSPIndex(DSPI* unit, int* index)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    if (index)
        *index = 0;
    // The array exists only once a second unit has been added. Without it the head is the whole
    // chain, and its index is the 0 already written.
    if (mDSPList) {
        for (int i = 0; i < mNumDSPs; i++) {
            if (mDSPList[i] == unit) {
                if (index)
                    *index = i;
                return ZEVO_OK;
            }
        }
        return ZEVO_ERR_DSP_NOTFOUND;
    }
    return unit == mDSPHead ? ZEVO_OK : ZEVO_ERR_DSP_NOTFOUND;
}

void ChannelControlI::claimChainUnits()
{
    // Rewrites the owner in the fader and in every listed unit, for when the handle has changed.
    // The stores are atomic so that another thread reads a whole 64-bit value; relaxed order is
    // enough for that, but it publishes no other data.
    const uint64_t owner = ownerHandle();
    if (mDSPFader)
        __atomic_store_n(&mDSPFader->mOwnerHandle, owner, __ATOMIC_RELAXED);
    for (int i = 0; mDSPList && i < mNumDSPs; i++)
        if (mDSPList[i])
            __atomic_store_n(&mDSPList[i]->mOwnerHandle, owner, __ATOMIC_RELAXED);
}

ZEVO_RESULT ChannelControlI::addDSP(int index, DSPI* unit)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    // Adding a unit that is already in this chain moves it. It is taken out first, so the index
    // counts positions without it: adding A at the tail of A, B, C resolves to index 2 and gives
    // B, C, A. A reserved unit cannot be removed, so the call stops here.
    if (getDSPIndex(unit, nullptr) == ZEVO_OK)
        ZEVO_CHECK_RESULT(removeDSP(unit));
    // A unit is in one chain at a time: taken into this one, it would leave the other chain's graph while that
    // chain still lists it.
    if (unit->flags() & DSP_FLAG_ATTACHED)
        return ZEVO_ERR_DSP_IN_GRAPH;
    if (!mDSPHead)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (index == ZEVO_CHANNELCONTROL_DSP_HEAD) {
        index = 0;
    } else if (index == ZEVO_CHANNELCONTROL_DSP_TAIL) {
        index = mNumDSPs;
    } else if (index == ZEVO_CHANNELCONTROL_DSP_FADER) {
        // The new unit takes the fader's own position and pushes the fader one place down the
        // chain.
        ZEVO_CHECK_RESULT(getDSPIndex(mDSPFader, &index));
    } else if (index < 0) {
        return ZEVO_ERR_INVALID_PARAM;
    }
    // An index equal to the count is allowed and appends the unit; setDSPIndex, which adds
    // nothing, refuses it.
    if (index > mNumDSPs)
        return ZEVO_ERR_INVALID_PARAM;

    // What the chain needs is allocated before the unit enters the graph: a unit in the graph that the chain
    // does not list could never be removed or released, and would be read by the mixer once freed.
    int parameter = -1;
    const bool modifies
        = unit->getDataParameterIndex(ZEVO_DSP_DATA_OVERALLGAIN, &parameter) == ZEVO_OK && parameter >= 0;
    // The parameter index and the position are both stored as int16_t in the node, so values that
    // do not fit are refused before anything is allocated.
    if (modifies && (findModifier(mGainModifierHead, unit) || parameter >= 32767 || index >= 32767)) {
        ZEVO_ASSERT_FAILED("gain modifier node");
        return ZEVO_ERR_INTERNAL;
    }
    GainModifierNode* node
        = modifies ? (GainModifierNode*)ZEVO_Memory_Calloc(sizeof(GainModifierNode)) : nullptr;
    // If the node was needed but could not be allocated, the list is not tried, and the single
    // test below handles both failures.
    DSPI** list
        = (modifies && !node) ? nullptr : (DSPI**)ZEVO_Memory_Alloc(sizeof(DSPI*) * (size_t)(mNumDSPs + 1));
    if (!list) {
        if (node)
            ZEVO_Memory_Free(node);
        return ZEVO_ERR_MEMORY;
    }
    auto giveBack = [&](ZEVO_RESULT result) {
        ZEVO_Memory_Free(list);
        if (node)
            ZEVO_Memory_Free(node);
        return result;
    };

    // Done before the unit is marked or linked, so a failure here has only the two allocations to
    // give back.
    ZEVO_RESULT result = unit->reset();
    if (result != ZEVO_OK)
        return giveBack(result);
    unit->setFlags(DSP_FLAG_ATTACHED);
    __atomic_store_n(&unit->mOwnerHandle, ownerHandle(), __ATOMIC_RELAXED);
    result = unit->setActive(true, true);
    if (result == ZEVO_OK) {
        GraphLock lock(mSystem);
        // The unit starts at the tail's clock, which a mixer thread advances under this lock.
        unit->takeClockOf(mDSPTail);
        // The -1 stands where setDSPIndex passes the unit's current position, as this unit has
        // none yet.
        result = mDSPHead->addInputChainAt(unit, -1, index, 1, true);
        // A unit added at position 0 becomes the head, and the fader takes its clock from the head
        // when that is another unit.
        if (result == ZEVO_OK && index == 0)
            result = ((DSPFader*)mDSPFader)->setClockSource(unit, true);
    }
    if (result != ZEVO_OK) {
        // Not taken into the chain: the unit is the caller's again, as before the call.
        unit->clearFlags(DSP_FLAG_ATTACHED);
        return giveBack(result);
    }

    // Positions from the insertion point on move up by one before the new node goes in. For an
    // insert at 2, modifiers at 0, 2 and 3 become 0, 3 and 4.
    for (LinkedListNode* n = mGainModifierHead.getNext(); n != &mGainModifierHead; n = n->getNext())
        if (modifierOf(n)->mDSPIndex >= index)
            modifierOf(n)->mDSPIndex++;

    if (node) {
        // The memory comes from a plain allocation that runs no constructor, so the link is
        // constructed in place before it is used.
        new (&node->mNode) LinkedListNode();
        node->mNode.setData(node);
        node->mUnit = unit;
        node->mParameterIndex = (int16_t)parameter;
        node->mDSPIndex = (int16_t)index;
        LinkedListNode* before = &mGainModifierHead;
        // Finds the first modifier behind the new unit and links the node ahead of it, which keeps
        // the list in chain order. If there is none, inserting before the sentinel puts the node
        // at the end.
        for (LinkedListNode* n = mGainModifierHead.getNext(); n != &mGainModifierHead; n = n->getNext()) {
            if (modifierOf(n)->mDSPIndex >= index) {
                before = n;
                break;
            }
        }
        before->addBefore(&node->mNode);
    }

    int out = 0;
    // Without an old list the chain has one unit, the head, so mNumDSPs is 1 and the head fills
    // the only old slot. The append case is handled after the loop, which does not reach i ==
    // mNumDSPs.
    for (int i = 0; i < mNumDSPs; i++) {
        if (i == index)
            list[out++] = unit;
        list[out++] = mDSPList ? mDSPList[i] : mDSPHead;
    }
    if (index == mNumDSPs)
        list[out++] = unit;
    if (mDSPList)
        ZEVO_Memory_Free(mDSPList);
    mDSPList = list;
    mNumDSPs++;
    if (node)
        ZEVO_CHECK_RESULT(addToUpdateList());

    DSPI* newHead = index == 0 ? unit : nullptr;
    // mNumDSPs already counts the new unit, so the last position is mNumDSPs - 1. One of the two
    // pointers stays null when that end of the chain has not changed.
    DSPI* newTail = index == mNumDSPs - 1 ? unit : nullptr;
    if (newHead || newTail)
        ZEVO_CHECK_RESULT(setDSPHeadTail(newHead, newTail));
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::removeDSP(DSPI* unit)
{
    if (!mDSPHead)
        return ZEVO_ERR_DSP_NOTFOUND;
    // The last unit of a chain stays: the call reports success and changes nothing.
    if (mDSPHead == mDSPTail)
        return ZEVO_OK;

    if (!unit) {
        int i = 0;
        // Null removes all units but the fader. The index moves on only past the fader, since
        // after a removal the next unit slides into the same position. For A, fader, B: A goes at
        // 0, the fader is passed at 0, and B goes at 1. A reserved unit ends the loop with an
        // error.
        while (mNumDSPs > 1 && i < mNumDSPs) {
            DSPI* candidate = nullptr;
            ZEVO_CHECK_RESULT(getDSP(i, &candidate));
            if (candidate == mDSPFader) {
                i++;
                continue;
            }
            ZEVO_CHECK_RESULT(removeDSP(candidate));
        }
        ZEVO_CHECK_RESULT(addToUpdateList());
        return ZEVO_OK;
    }

    if (unit->flags() & DSP_FLAG_RESERVED)
        return ZEVO_ERR_DSP_RESERVED;
    int position = -1;
    for (int i = 0; i < mNumDSPs; i++) {
        DSPI* candidate = nullptr;
        if (getDSP(i, &candidate) == ZEVO_OK && candidate == unit) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return ZEVO_ERR_DSP_NOTFOUND;
    // The neighbours that take over an end are looked up now, while the positions still include
    // the unit being removed.
    DSPI* newHead = nullptr;
    DSPI* newTail = nullptr;
    if (position == 0)
        getDSP(1, &newHead);
    if (position == mNumDSPs - 1)
        getDSP(mNumDSPs - 2, &newTail);

    {
        // The lock covers only the change to the graph and the fader's clock source; the list work
        // below runs after it is released.
        GraphLock lock(mSystem);
        unit->clearFlags(DSP_FLAG_ATTACHED);
        __atomic_store_n(&unit->mOwnerHandle, (uint64_t)0, __ATOMIC_RELAXED);
        ZEVO_CHECK_RESULT(unit->setActive(false, true));
        ZEVO_CHECK_RESULT(unit->removeFromChain(unit, true));
        // If the fader itself becomes the head, it is given null, so it does not follow its own
        // clock.
        if (newHead)
            ZEVO_CHECK_RESULT(((DSPFader*)mDSPFader)->setClockSource(newHead == mDSPFader ? nullptr : newHead, true));
    }

    // The node is unlinked and freed with its unit, since updateGainModifiers calls into every
    // unit on this list.
    GainModifierNode* node = findModifier(mGainModifierHead, unit);
    if (node) {
        node->mNode.removeNode();
        ZEVO_Memory_Free(node);
    }
    // The reverse of the shift in addDSP: after removing position 1, modifiers at 0, 2 and 3
    // become 0, 1 and 2.
    for (LinkedListNode* n = mGainModifierHead.getNext(); n != &mGainModifierHead; n = n->getNext())
        if (modifierOf(n)->mDSPIndex > position)
            modifierOf(n)->mDSPIndex--;

    DSPI** list = nullptr;
    // From two units down to one no list is built and mDSPList becomes null, the form the other
    // methods expect for a single unit.
    if (mNumDSPs >= 3) {
        list = (DSPI**)ZEVO_Memory_Alloc(sizeof(DSPI*) * (size_t)(mNumDSPs - 1));
        if (!list)
            return ZEVO_ERR_MEMORY;
        int out = 0;
        for (int i = 0; i < mNumDSPs; i++)
            if (i != position)
                list[out++] = mDSPList[i];
    }
    if (mDSPList)
        ZEVO_Memory_Free(mDSPList);
    mDSPList = list;
    if (newHead || newTail)
        ZEVO_CHECK_RESULT(setDSPHeadTail(newHead, newTail));
    mNumDSPs--;
    ZEVO_CHECK_RESULT(addToUpdateList());
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setDSPIndex(DSPI* unit, int index)
{
    if (!mDSPHead)
        return ZEVO_ERR_DSP_NOTFOUND;
    if (index == ZEVO_CHANNELCONTROL_DSP_HEAD)
        index = 0;
    else if (index == ZEVO_CHANNELCONTROL_DSP_TAIL)
        index = mNumDSPs - 1;
    else if (index == ZEVO_CHANNELCONTROL_DSP_FADER)
        ZEVO_CHECK_RESULT(getDSPIndex(mDSPFader, &index));
    else if (index < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (index >= mNumDSPs)
        return ZEVO_ERR_INVALID_PARAM;
    int current = 0;
    ZEVO_CHECK_RESULT(getDSPIndex(unit, &current));
    // Past this point the two positions differ, so the chain has at least two units and mDSPList
    // exists.
    if (current == index)
        return ZEVO_OK;

    DSPI* newHead = nullptr;
    DSPI* newTail = nullptr;
    // The new ends are read before the array is shifted. Moving A to 2 in A, B, C, D makes B the
    // head; moving D to 0 makes D the head and C the tail. With two units both ends change.
    if (current == 0)
        newHead = mDSPList[1];
    else if (index == 0)
        newHead = unit;
    if (current == mNumDSPs - 1)
        newTail = mDSPList[mNumDSPs - 2];
    else if (index == mNumDSPs - 1)
        newTail = unit;

    // Closes the gap at the old position and opens one at the new. Moving A from 0 to 2 in A, B,
    // C, D copies B and C one place down, and A then goes into slot 2: B, C, A, D. The ranges
    // overlap, so memmove is needed.
    if (current < index)
        memmove(&mDSPList[current], &mDSPList[current + 1], sizeof(DSPI*) * (size_t)(index - current));
    else
        memmove(&mDSPList[index + 1], &mDSPList[index], sizeof(DSPI*) * (size_t)(current - index));
    mDSPList[index] = unit;

    {
        GraphLock lock(mSystem);
        // mDSPHead is still the old head here, as the head and tail are replaced only after the
        // graph has the new order.
        ZEVO_CHECK_RESULT(mDSPHead->addInputChainAt(unit, current, index, 1, true));
        if (newHead)
            ZEVO_CHECK_RESULT(((DSPFader*)mDSPFader)->setClockSource(newHead == mDSPFader ? nullptr : newHead, true));
    }
    if (newHead || newTail)
        ZEVO_CHECK_RESULT(setDSPHeadTail(newHead, newTail));
    return ZEVO_OK;
}

// ---- 3D ----

ZEVO_RESULT ChannelControlI::needs3D()
{
    unsigned int mode = 0;
    ZEVO_CHECK_RESULT(getMode(&mode));
    // The mode comes from getMode rather than from a field here. Nearly all 3D setters and getters
    // begin with this test, so on a control without the 3D bit they return ZEVO_ERR_NEEDS_3D and
    // touch nothing.
    return (mode & CHANNEL_MODE_3D) ? ZEVO_OK : ZEVO_ERR_NEEDS_3D;
}

ZEVO_RESULT ChannelControlI::set3DAttributes(const ZEVO_VECTOR* position, const ZEVO_VECTOR* velocity)
{
    ZEVO_CHECK_RESULT(needs3D());
    // Both vectors are checked before either is stored, so a bad velocity does not leave a new
    // position behind. A null pointer leaves that attribute as it is.
    if (position && !vectorIsValid(*position))
        return ZEVO_ERR_INVALID_FLOAT;
    if (velocity && !vectorIsValid(*velocity))
        return ZEVO_ERR_INVALID_FLOAT;
    if (position) {
        // The flag goes up only on a real change, so sending the same position again asks for no
        // new 3D work.
        if (position->x != mPosition.x || position->y != mPosition.y || position->z != mPosition.z)
            setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
        mPosition = *position;
    }
    if (velocity) {
        if (velocity->x != mVelocity.x || velocity->y != mVelocity.y || velocity->z != mVelocity.z)
            setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
        mVelocity = *velocity;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DAttributes(ZEVO_VECTOR* position, ZEVO_VECTOR* velocity)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (position)
        *position = mPosition;
    if (velocity)
        *velocity = mVelocity;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(minDistance) || !channelFloatIsValid(maxDistance))
        return ZEVO_ERR_INVALID_FLOAT;
    if (minDistance < 0.0f || maxDistance < 0.0f || minDistance > maxDistance)
        return ZEVO_ERR_INVALID_PARAM;
    if (minDistance == mMinDistance && maxDistance == mMaxDistance)
        return ZEVO_OK;
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
    setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    unsigned int mode = 0;
    ZEVO_CHECK_RESULT(getMode(&mode));
    // The distances act on the gain only through a rolloff curve, so gain and volume are worked
    // out again at once only when the mode has one.
    if (mode & CHANNEL_MODE_ROLLOFF_MASK) {
        ZEVO_CHECK_RESULT(updateGainModifiers(false));
        ZEVO_CHECK_RESULT(setVolume(mVolume, false));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (minDistance)
        *minDistance = mMinDistance;
    if (maxDistance)
        *maxDistance = mMaxDistance;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(insideAngle) || !channelFloatIsValid(outsideAngle) || !channelFloatIsValid(outsideVolume))
        return ZEVO_ERR_INVALID_FLOAT;
    if (insideAngle > outsideAngle)
        return ZEVO_ERR_INVALID_PARAM;
    mConeInsideAngle = insideAngle;
    mConeOutsideAngle = outsideAngle;
    // The volume is clamped to 0..1, unlike the angles, which are refused when the inside one is
    // larger than the outside one.
    mConeOutsideVolume = outsideVolume < 0.0f ? 0.0f : (outsideVolume > 1.0f ? 1.0f : outsideVolume);
    setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DConeSettings(float* insideAngle, float* outsideAngle, float* outsideVolume)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (insideAngle)
        *insideAngle = mConeInsideAngle;
    if (outsideAngle)
        *outsideAngle = mConeOutsideAngle;
    if (outsideVolume)
        *outsideVolume = mConeOutsideVolume;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DConeOrientation(const ZEVO_VECTOR* orientation)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!orientation)
        return ZEVO_ERR_INVALID_PARAM;
    if (!vectorIsValid(*orientation))
        return ZEVO_ERR_INVALID_FLOAT;
    mConeOrientation = *orientation;
    setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DConeOrientation(ZEVO_VECTOR* orientation)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (orientation)
        *orientation = mConeOrientation;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DCustomRolloff(ZEVO_VECTOR* points, int count)
{
    if (count < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (points) {
        for (int i = 0; i < count; i++) {
            if (!vectorIsValid(points[i]))
                return ZEVO_ERR_INVALID_FLOAT;
            // The x values must rise strictly, so two points at the same distance are refused: 0,
            // 10, 20 passes and 0, 10, 10 does not. The y value must lie in 0..1.
            if (i > 0 && !(points[i].x > points[i - 1].x))
                return ZEVO_ERR_INVALID_PARAM;
            if (points[i].y < 0.0f || points[i].y > 1.0f)
                return ZEVO_ERR_INVALID_PARAM;
        }
    }
    // The array is not copied: the control keeps the caller's pointer, and get3DCustomRolloff
    // hands the same one back. The caller must keep the points in place, and points changed later
    // have not been through the checks above.
    mRolloffPoints = points;
    mNumRolloffPoints = count;
    setFlagBits(CHANNELCONTROL_FLAG_3D_CHANGED);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DCustomRolloff(ZEVO_VECTOR** points, int* count)
{
    if (points)
        *points = mRolloffPoints;
    if (count)
        *count = mNumRolloffPoints;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DSpread(float angle)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(angle))
        return ZEVO_ERR_INVALID_FLOAT;
    if (angle < 0.0f || angle > 360.0f)
        return ZEVO_ERR_INVALID_PARAM;
    mSpread = angle;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DSpread(float* angle)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!angle)
        return ZEVO_ERR_INVALID_PARAM;
    *angle = mSpread;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DLevel(float level)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(level))
        return ZEVO_ERR_INVALID_FLOAT;
    if (level < 0.0f || level > 1.0f)
        return ZEVO_ERR_INVALID_PARAM;
    m3DLevel = level;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DLevel(float* level)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!level)
        return ZEVO_ERR_INVALID_PARAM;
    *level = m3DLevel;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DDopplerLevel(float level)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(level))
        return ZEVO_ERR_INVALID_FLOAT;
    if (level < 0.0f || level > 5.0f)
        return ZEVO_ERR_INVALID_PARAM;
    mDopplerLevel = level;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DDopplerLevel(float* level)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!level)
        return ZEVO_ERR_INVALID_PARAM;
    *level = mDopplerLevel;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::set3DDistanceFilter(bool custom, float customLevel, float centreFrequency)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (!channelFloatIsValid(customLevel) || !channelFloatIsValid(centreFrequency))
        return ZEVO_ERR_INVALID_FLOAT;
    if (customLevel < 0.0f || customLevel > 1.0f)
        return ZEVO_ERR_INVALID_PARAM;
    // A frequency below 0.0001, negative ones included, selects the system's default. So 0 gives
    // the default, 5 is refused and 10 is the lowest explicit value. All checks come before the
    // flag and the fields are changed.
    if (centreFrequency < 0.0001f)
        centreFrequency = mSystem ? mSystem->mAdvancedSettings.distanceFilterFrequency : 1500.0f;
    else if (centreFrequency < 10.0f || centreFrequency > 22050.0f)
        return ZEVO_ERR_INVALID_PARAM;
    if (custom)
        setFlagBits(CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER);
    else
        clearFlagBits(CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER);
    mDistanceFilterLevel = customLevel;
    mDistanceFilterCentreFrequency = centreFrequency;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::get3DDistanceFilter(bool* custom, float* customLevel, float* centreFrequency)
{
    ZEVO_CHECK_RESULT(needs3D());
    if (custom)
        *custom = (mFlags & CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER) != 0;
    if (customLevel)
        *customLevel = mDistanceFilterLevel;
    if (centreFrequency)
        *centreFrequency = mDistanceFilterCentreFrequency;
    return ZEVO_OK;
}

// ---- Common steps ----

ZEVO_RESULT ChannelControlI::setPitchCommon(float pitch)
{
    // Both infinities are refused like NaN; above the units' largest pitch is refused before it is stored.
    if (!channelFloatIsValid(pitch))
        return ZEVO_ERR_INVALID_FLOAT;
    if (pitch > kChannelMaxPitch)
        return ZEVO_ERR_INVALID_PARAM;
    // A negative pitch is stored as 0 rather than refused.
    mPitch = pitch < 0.0f ? 0.0f : pitch;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setReverbCommon(int instance, float wet)
{
    if (!channelFloatIsValid(wet))
        return ZEVO_ERR_INVALID_FLOAT;
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_REVERB_INSTANCE;
    ZEVO_CHECK_RESULT(checkChannelGain(wet));
    mReverbWet[instance] = wet;
    return ZEVO_OK;
}

ZEVO_RESULT ChannelControlI::setMixMatrixCommon(const float* matrix, int outputs, int inputs, int inHop, bool store)
{
    // With store false nothing is checked or kept, and any matrix stored earlier stays.
    if (!store)
        return ZEVO_OK;
    // Null drops the stored matrix, after which getMixMatrix reads as the identity.
    if (!matrix) {
        mMixMatrix.release();
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(checkChannelMatrix(matrix, outputs, inputs, inHop));
    // Storage that is large enough is reused and keeps its larger shape; set() fills the cells
    // beyond the new matrix with 0.
    if (mMixMatrix.mData && mMixMatrix.mNumIn >= inputs && mMixMatrix.mNumOut >= outputs)
        return mMixMatrix.set(matrix, outputs, inputs, inHop);
    mMixMatrix.release();
    // At least as many columns as rows are allocated, so a later matrix with more inputs may fit
    // without a new allocation. A 6x2 matrix is stored as 6x6, and a 6x4 one can then reuse it.
    const int columns = outputs > inputs ? outputs : inputs;
    if (outputs * columns > 0) {
        mMixMatrix.mData = (float*)ZEVO_Memory_Alloc(sizeof(float) * (size_t)(outputs * columns));
        if (!mMixMatrix.mData)
            return ZEVO_ERR_MEMORY;
    }
    mMixMatrix.mNumOut = (int16_t)outputs;
    mMixMatrix.mNumIn = (int16_t)columns;
    if (!mMixMatrix.mData)
        return ZEVO_OK;
    return mMixMatrix.set(matrix, outputs, inputs, inHop);
}

void ChannelControlI::freeGainModifiers()
{
    // Each node is unlinked before it is freed, because the link lies inside the memory being
    // released.
    while (!mGainModifierHead.isEmpty()) {
        GainModifierNode* node = modifierOf(mGainModifierHead.getNext());
        node->mNode.removeNode();
        ZEVO_Memory_Free(node);
    }
}

ZEVO_RESULT ChannelControlI::updateGainModifiers(bool force)
{
    // The sum is the gain that a full-scale input of 1 gets. It is compared with the new sum at
    // the end to tell whether audibility must be updated.
    const float old = mGainScale + mGainOffset;
    DSPI* fader = nullptr;
    ZEVO_CHECK_RESULT(getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    int faderPosition = 0;
    ZEVO_CHECK_RESULT(getDSPIndex(fader, &faderPosition));
    const float faderLevel = ((DSPFader*)fader)->getLevel();
    const bool muted = (mFlags & CHANNELCONTROL_FLAG_MUTED) != 0;
    const float volume = muted ? 0.0f : mVolume;

    float scale = 1.0f;
    float offset = 0.0f;
    int previous = -1;
    bool faderApplied = false;
    // Folds the chain into gain = scale * input + offset, taking the modifiers in chain order. Say
    // the fader is at 1 with level 1 and volume 0.5, and modifiers at 0 and 2 give (2, 0.1) and
    // (0.5, 0.2). The first leaves scale 2, offset 0.1; the fader halves both to 1 and 0.05; the
    // last gives scale 0.5 and offset 0.5 * 0.05 + 0.2 = 0.225.
    for (LinkedListNode* n = mGainModifierHead.getNext(); n != &mGainModifierHead; n = n->getNext()) {
        GainModifierNode* node = modifierOf(n);
        // The fader has no node of its own here, so it is applied when its position falls between
        // the previous modifier and this one. The place matters: it scales the offsets gathered
        // before it but not those added after it.
        if (!faderApplied && faderPosition > previous && faderPosition < node->mDSPIndex) {
            offset *= faderLevel * volume;
            scale *= faderLevel * volume;
            faderApplied = true;
        }
        void* data = nullptr;
        unsigned int length = 0;
        ZEVO_CHECK_RESULT(node->mUnit->getParameterData(node->mParameterIndex, &data, &length, nullptr, 0));
        // A unit that returns no data, or less than two floats, leaves the gain unchanged.
        if (data && length >= sizeof(float) * 2) {
            const float s = ((const float*)data)[0];
            const float o = ((const float*)data)[1];
            offset = s * offset + o;
            scale *= s;
        }
        previous = node->mDSPIndex;
    }
    // No modifier comes after the fader, or there are none, so it is applied last. With an empty
    // list the scale is simply level * volume and the offset 0.
    if (!faderApplied) {
        offset *= faderLevel * volume;
        scale *= faderLevel * volume;
    }
    mGainScale = scale;
    mGainOffset = offset;
    if (scale + offset != old || force)
        ZEVO_CHECK_RESULT(updateAudibility());
    return checkUpdateList();
}

ZEVO_RESULT ChannelControlI::invokeCallback(void* handle, int controlType, int callbackType, void* data1, void* data2)
{
    if (!mCallback)
        return ZEVO_OK;
    if (mSystem)
        ZEVO_CHECK_RESULT(mSystem->enterUserCallback(false));
    ZEVO_RESULT result = mCallback(handle, controlType, callbackType, data1, data2);
    // The callback section is left before the callback's own result is looked at, so a callback
    // that fails still leaves it. An error from leaving is returned in place of the callback's
    // result.
    if (mSystem)
        ZEVO_CHECK_RESULT(mSystem->leaveUserCallback());
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return result;
}

unsigned int mergeChannelModeBits(unsigned int current, unsigned int mode)
{
    unsigned int merged = current;
    // The loop bits exclude one another, so a request for any of them clears all three and sets
    // one, off before normal before bidi. With none requested the current loop mode stays.
    if (mode & (CHANNEL_MODE_LOOP_OFF | CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI)) {
        merged &= ~(unsigned int)(CHANNEL_MODE_LOOP_OFF | CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI);
        if (mode & CHANNEL_MODE_LOOP_OFF)
            merged |= CHANNEL_MODE_LOOP_OFF;
        else if (mode & CHANNEL_MODE_LOOP_NORMAL)
            merged |= CHANNEL_MODE_LOOP_NORMAL;
        else
            merged |= CHANNEL_MODE_LOOP_BIDI;
    }
    if (mode & CHANNEL_MODE_HEAD_RELATIVE) {
        merged |= CHANNEL_MODE_HEAD_RELATIVE;
        merged &= ~(unsigned int)CHANNEL_MODE_WORLD_RELATIVE;
    } else if (mode & CHANNEL_MODE_WORLD_RELATIVE) {
        merged |= CHANNEL_MODE_WORLD_RELATIVE;
        merged &= ~(unsigned int)CHANNEL_MODE_HEAD_RELATIVE;
    }
    static const unsigned int rolloffs[] = { CHANNEL_MODE_ROLLOFF_INVERSE, CHANNEL_MODE_ROLLOFF_LINEAR,
                                             CHANNEL_MODE_ROLLOFF_LINEARSQUARED, CHANNEL_MODE_ROLLOFF_CUSTOM };
    // The first match in table order wins, so inverse and linear together give inverse. No rolloff
    // bit in the request keeps the current curve.
    for (unsigned int bit : rolloffs) {
        if (mode & bit) {
            merged &= ~(unsigned int)CHANNEL_MODE_ROLLOFF_MASK;
            merged |= bit;
            break;
        }
    }
    // These two bits follow the request in both directions: leaving one out clears it. With
    // current LOOP_NORMAL and IGNORE_GEOMETRY, a request of LOOP_BIDI alone gives just LOOP_BIDI.
    const unsigned int follow = CHANNEL_MODE_IGNORE_GEOMETRY | CHANNEL_MODE_VIRTUAL_PLAYFROMSTART;
    merged = (merged & ~follow) | (mode & follow);
    return merged;
}

bool ChannelControlI::listenersChanged(SystemI* system)
{
    if (!system)
        return false;
    // The count is also held to ZEVO_MAX_LISTENERS, and one moved listener is enough to end the
    // search.
    for (int i = 0; i < system->mNumListeners && i < ZEVO_MAX_LISTENERS; i++)
        if (system->mListener[i].mMoved)
            return true;
    return false;
}

} // namespace Zevo
