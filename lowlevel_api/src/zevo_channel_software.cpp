/*
 * Plays one voice through the DSP graph from one of three sources: a wave-table unit for PCM
 * samples, a pooled codec unit for compressed ones, or a resampler around a played DSP unit. The
 * alloc methods prepare the source while inactive and link it below the voice's tail, after which
 * start or setPaused lets it run. Volume, frequency, position and loop calls go to whichever
 * source is in use, and volume also drives the optional filters and the reverb sends. Stopping
 * unlinks everything and sets a stop clock, which isPlaying compares with the mixer's block count
 * to tell when the channel has ended.
 */
#include "zevo_channel_software.h"

#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_debug.h"
#include "zevo_dsp_codec.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_dsp_resampler.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_soundgroupi.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

// These are the limits that close() puts back, and stop() too after a compressed sample. The lower
// one is also the floor for compressed samples.
const float kMaxFrequency = 1000000.0f;
const float kMinFrequency = 100.0f;
// Top of the occlusion and distance filter's cutoff range.
const float kFilterTop = 22050.0f;
// Ramp of a gain change on the voice's connections, in samples.
const unsigned int kGainRamp = 64;

// Size of one sample of one channel, used to convert between frames and PCM bytes. Unknown formats
// count as 1, so the division in setPosition never gets a zero from here.
int bytesPerSample(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return 1;
    case ZEVO_SOUND_FORMAT_PCM16: return 2;
    case ZEVO_SOUND_FORMAT_PCM24: return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT: return 4;
    default: return 1;
    }
}

} // namespace

// The stop clock starts at 0 and not at -1, so once the ALLOCATED bit is clear a channel that has
// not been connected yet reports that it is not playing.
ChannelSoftware::ChannelSoftware()
    : mWaveTable(nullptr), mWaveTableMemory(), mResampler(nullptr), mCodecUnit(nullptr), mCodecPool(nullptr),
      mLowPass(nullptr), mHighPass(nullptr), mReverbSource(nullptr), mStopClock(0), mLastParentAudibility(1.0f)
{
}

// Releases the wave-table unit if close() has not done so. close() nulls the pointer, so the unit
// is not released twice.
ChannelSoftware::~ChannelSoftware()
{
    if (mWaveTable)
        mWaveTable->releaseInternal();
    mWaveTable = nullptr;
}

// Creates the units that stay with the channel from one voice to the next. A unit that already
// exists is kept, so a repeated call does not create it twice.
ZEVO_RESULT ChannelSoftware::init(int index, SystemI* system, Output* output)
{
    ZEVO_CHECK_RESULT(ChannelReal::init(index, system, output));
    if (!system)
        return ZEVO_ERR_INVALID_PARAM;
    // The filters stay bypassed (transparent) until a volume asks for filtering.
    if ((system->mFlags & (ZEVO_INIT_CHANNEL_LOWPASS | ZEVO_INIT_CHANNEL_DISTANCEFILTER)) && !mLowPass) {
        // The distance filter works with both filters, so its flag creates the low-pass as well.
        // connectSource relies on this: it links the high-pass only behind an existing low-pass.
        ZEVO_CHECK_RESULT(system->createDSPByType(ZEVO_DSP_TYPE_LOWPASS_SIMPLE, &mLowPass));
        ZEVO_CHECK_RESULT(mLowPass->setBypass(true));
    }
    if ((system->mFlags & ZEVO_INIT_CHANNEL_DISTANCEFILTER) && !mHighPass) {
        ZEVO_CHECK_RESULT(system->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &mHighPass));
        ZEVO_CHECK_RESULT(mHighPass->setBypass(true));
    }
    if (!mWaveTable) {
        // Rounds the start of the member array up to a multiple of 16, for example 0x1009 to
        // 0x1010. Up to 15 bytes are lost this way, so the array must be that much larger than the
        // unit.
        void* placement = (void*)(((uintptr_t)mWaveTableMemory + 15) & ~(uintptr_t)15);
        ZEVO_CHECK_RESULT(DSPWaveTable::create(system, placement, &mWaveTable));
    }
    mWaveTable->mMixerRate = system->mSampleRate;
    // A PCM sample may play backwards.
    mMinFrequency = -mMaxFrequency;
    return ZEVO_OK;
}

// Marks the channel as driven from the mixer. Such a channel gets no reverb sends when it is
// connected, and it counts as ended as soon as it is stopped. The units that carry the mark are
// created in init, so call this after it.
void ChannelSoftware::setDrivenFromMixer()
{
    setFlagBits(CHANNELREAL_FLAG_IN_MIXER);
    DSPI* units[] = {mWaveTable, mLowPass, mHighPass};
    for (DSPI* unit : units)
        if (unit)
            unit->setFlags(DSP_FLAG_MIXER_OWNED);
}

// Finds the unit that produces the signal. The wave-table unit exists even when idle, so only its
// sound tells whether it is in use; null means that nothing is being played.
DSPI* ChannelSoftware::source() const
{
    if (mCodecUnit)
        return mCodecUnit;
    if (mResampler)
        return mResampler;
    return mWaveTable && mWaveTable->mSound ? mWaveTable : nullptr;
}

// Number of blocks the mixer has counted, or 0 without an output. isPlaying compares it with the
// stop clock.
unsigned int ChannelSoftware::mixerBlocks() const
{
    return mSystem && mSystem->mOutput ? __atomic_load_n(&mSystem->mOutput->mMixTick, __ATOMIC_ACQUIRE) : 0;
}

unsigned int ChannelSoftware::queuedEditsTick() const
{
    // Read after the edits were queued: a block that took the queue before them set its mark under the same lock.
    return mSystem && mSystem->mOutput ? __atomic_load_n(&mSystem->mOutput->mQueueTick, __ATOMIC_RELAXED) + 1 : 1;
}

// Takes both filters out of any chain, resets them and leaves them inactive. Both alloc methods
// run it before they connect, since the same two filters serve one voice after another.
ZEVO_RESULT ChannelSoftware::disconnectFilters()
{
    // The filters may still sit in the chain of the voice this channel played before.
    DSPI* filters[] = {mLowPass, mHighPass};
    for (DSPI* unit : filters) {
        if (!unit)
            continue;
        ZEVO_CHECK_RESULT(unit->disconnectAll(true, true));
        ZEVO_CHECK_RESULT(unit->reset());
        ZEVO_CHECK_RESULT(unit->setActive(false, true));
    }
    return ZEVO_OK;
}

// Links the source below the voice's tail, so the voice must already be attached and have its
// units. The chain is built from the tail down, with each new unit becoming the target of the next
// addInput.
ZEVO_RESULT ChannelSoftware::connectSource(DSPI* unit, bool filtered)
{
    if (!mParent || !mParent->mDSPTail)
        return ZEVO_ERR_INVALID_HANDLE;
    // tail <- [low-pass <- [high-pass <-]] source
    DSPI* target = mParent->mDSPTail;
    if (filtered && mLowPass) {
        ZEVO_CHECK_RESULT(target->addInput(mLowPass, nullptr, 0, false, nullptr));
        target = mLowPass;
        if (mHighPass) {
            ZEVO_CHECK_RESULT(target->addInput(mHighPass, nullptr, 0, false, nullptr));
            target = mHighPass;
        }
    }
    ZEVO_CHECK_RESULT(target->addInput(unit, nullptr, 0, false, nullptr));
    if (!(loadFlags() & CHANNELREAL_FLAG_IN_MIXER)) {
        // The tap point is remembered because the sends must later be disconnected from this same
        // unit. All four slots are tried; connectReverb skips those without a reverb unit.
        mReverbSource = sendSource();
        for (int i = 0; i < 4; i++)
            ZEVO_CHECK_RESULT(connectReverb(mReverbSource, i));
    }
    // A value of -1 means "not stopped": isPlaying then asks the source unit whether it has
    // finished and leaves the block count aside.
    __atomic_store_n(&mStopClock, -1, __ATOMIC_RELAXED);
    // Records the audibility that update() compares against, so only a later change makes it apply
    // the volume again.
    ChannelGroupI* group = mParent->mParent;
    mLastParentAudibility = group ? group->mAudibility : 1.0f;
    return ZEVO_OK;
}

// Prepares the channel for its sound. The source is left inactive, so nothing is heard until
// start() or setPaused(false) activates it.
ZEVO_RESULT ChannelSoftware::alloc()
{
    ZEVO_CHECK_RESULT(ChannelReal::alloc());
    if (!mSound || !mWaveTable)
        return ZEVO_ERR_INVALID_PARAM;
    const bool inMixer = (loadFlags() & CHANNELREAL_FLAG_IN_MIXER) != 0;
    DSPI* src = nullptr;
    ZEVO_CHECK_RESULT(disconnectFilters());
    if (mSound->modeNow() & CHANNEL_MODE_COMPRESSED) {
        // The wave-table unit may still be linked from an earlier PCM sample, so it is taken out
        // before the codec unit takes its place.
        if (mWaveTable->mSound)
            ZEVO_CHECK_RESULT(mWaveTable->disconnectAll(false, true));
        // Compressed samples decode through a unit of their format's pool.
        if (!mCodecPool)
            return ZEVO_ERR_DSP_NOTFOUND;
        ZEVO_CHECK_RESULT(mCodecPool->alloc(&mCodecUnit));
        ZEVO_RESULT result = mCodecUnit->setupForSound(mSound);
        // A unit that cannot be set up goes back to its pool before the error is returned.
        // Otherwise the pool would lose one unit with each failure.
        if (result != ZEVO_OK) {
            mCodecPool->giveBack(mCodecUnit);
            mCodecUnit = nullptr;
            ZEVO_CHECK_RESULT(result);
        }
        mCodecUnit->setFinished(false, false);
        // The length is passed as -1 when the sound reports 0, the same value that a played DSP
        // unit gets.
        mCodecUnit->setSourceLength(mSound->mLength ? (int)mSound->mLength : -1, mLoopCount.get());
        setSharedWord(&mCodecUnit->mCodecState.mLoopStart, mLoopStart);
        setSharedWord(&mCodecUnit->mCodecState.mLoopLength, mLoopLength);
        setSharedWord(&mCodecUnit->mCodecState.mFlags, mMode);
        // Compressed samples do not play backwards here: the negative minimum that init sets for
        // PCM is raised to 100 Hz.
        if (mMinFrequency < kMinFrequency)
            mMinFrequency = kMinFrequency;
        ZEVO_CHECK_RESULT(mCodecUnit->setResamplerPosition(0));
        ZEVO_CHECK_RESULT(mCodecUnit->setActive(false, true));
        src = mCodecUnit;
    } else {
        mCodecUnit = nullptr;
        if (inMixer)
            mWaveTable->setFlags(DSP_FLAG_MIXER_OWNED);
        ZEVO_CHECK_RESULT(mWaveTable->disconnectAll(false, true));
        mLoopStart = mSound->mLoopStart;
        mLoopLength = mSound->mLoopLength;
        // Allows backward play again, since an earlier compressed sample on this channel leaves
        // the minimum at 100 Hz.
        mMinFrequency = -mMaxFrequency;
        mWaveTable->resetUnit();
        mWaveTable->mMixerRate = mSystem ? mSystem->mSampleRate : mWaveTable->mMixerRate;
        // The unit is given the channel and not just the sound. The loop count it counts down
        // while playing is the channel's own.
        ZEVO_CHECK_RESULT(mWaveTable->setSound(this));
        ZEVO_CHECK_RESULT(mWaveTable->setWavePosition(0));
        ZEVO_CHECK_RESULT(mWaveTable->setActive(false, true));
        src = mWaveTable;
    }
    return connectSource(src, true);
}

// Plays a DSP unit instead of a sound. The unit becomes the input of a new resampler, which then
// acts as the channel's source and lives until stop() or close().
ZEVO_RESULT ChannelSoftware::alloc(DSPI* unit)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    // The master group's head already receives what this voice would feed, so linking it as a
    // source would close a loop in the graph. The test comes before any other change to the
    // channel.
    if (mSystem && mSystem->mMasterChannelGroup && unit == mSystem->mMasterChannelGroup->mDSPHead) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "ChannelSoftware::alloc",
                 "Error.  the DSP passed to System::playDSP is already part of the DSP tree.  Connecting would result "
                 "in a circular dependency.\n");
        mDSP = nullptr;
        return ZEVO_ERR_DSP_CONNECTION;
    }
    ZEVO_CHECK_RESULT(ChannelReal::alloc(unit));
    int channels = 0;
    // Asks the unit for its output channel count with a query of zero samples. The "don't process"
    // and "silence" results are valid answers here and not failures.
    if (unit->mProcess) {
        unsigned int mask = 0;
        float* buffer = nullptr;
        ZEVO_DSP_BUFFER_ARRAY out = {1, &channels, &mask, &buffer, 0};
        const ZEVO_RESULT result = unit->mProcess(&unit->mState, 0, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY);
        if (result != ZEVO_OK && result != ZEVO_ERR_DSP_DONTPROCESS && result != ZEVO_ERR_DSP_SILENCE)
            ZEVO_CHECK_RESULT(result);
    }
    // A unit without a process callback, or one that reports no channels, is treated as mono.
    if (channels <= 0)
        channels = 1;
    DSPResamplerParams params = {0, channels, RESAMPLER_FORMAT_FLOAT, 1};
    ZEVO_CHECK_RESULT(DSPResampler::create(mSystem, &params, &mResampler));
    mResampler->mMixerRate = mSystem->mSampleRate;
    // Played units skip the filters.
    ZEVO_CHECK_RESULT(disconnectFilters());
    if (mWaveTable->mSound)
        ZEVO_CHECK_RESULT(mWaveTable->disconnectAll(false, true));
    mWaveTable->resetUnit();
    mResampler->mInput = unit;
    mResampler->mClass.mChannels = (uint16_t)channels;
    mResampler->setSourceLength(-1, mLoopCount.get());
    setSharedWord(&mResampler->state()->mLoopStart, mLoopStart);
    setSharedWord(&mResampler->state()->mLoopLength, mLoopLength);
    setSharedWord(&mResampler->state()->mFlags, mMode);
    mResampler->setFinished(false, false);
    ZEVO_CHECK_RESULT(mResampler->setActive(false, true));
    ZEVO_CHECK_RESULT(unit->setActive(false, true));
    return connectSource(mResampler, false);
}

// Activates the units that alloc left inactive. If the channel is paused they stay inactive, and
// setPaused(false) activates them later. With a resampler the filters are left alone, because they
// are not part of its chain.
ZEVO_RESULT ChannelSoftware::start()
{
    if (!(loadFlags() & CHANNELREAL_FLAG_PAUSED)) {
        if (mWaveTable && mWaveTable->mSound)
            ZEVO_CHECK_RESULT(mWaveTable->setActive(true, true));
        if (mResampler)
            ZEVO_CHECK_RESULT(mResampler->setActive(true, true));
        if (mLowPass && !mResampler)
            ZEVO_CHECK_RESULT(mLowPass->setActive(true, true));
        if (mHighPass && !mResampler)
            ZEVO_CHECK_RESULT(mHighPass->setActive(true, true));
        if (mCodecUnit)
            ZEVO_CHECK_RESULT(mCodecUnit->setActive(true, true));
        if (mDSP)
            ZEVO_CHECK_RESULT(mDSP->setActive(true, true));
    }
    return ChannelReal::start();
}

ZEVO_RESULT ChannelSoftware::setPaused(bool paused)
{
    // Also run by the stream service's thread when a stream ends or fails.
    const bool groupPaused = mParent && (mParent->loadFlags() & CHANNELCONTROL_FLAG_GROUP_PAUSED);
    // While the group is paused the units are left as they are, so unpausing the voice alone does
    // not make it sound. The channel's own pause state is still passed on below.
    if (!groupPaused) {
        DSPI* units[] = {mWaveTable && mWaveTable->mSound ? mWaveTable : nullptr, mResampler,
                         mResampler ? nullptr : mLowPass, mResampler ? nullptr : mHighPass, mCodecUnit, mDSP};
        for (DSPI* unit : units)
            if (unit)
                ZEVO_CHECK_RESULT(unit->setActive(!paused, true));
    }
    return ChannelReal::setPaused(paused);
}

ZEVO_RESULT ChannelSoftware::getPaused(bool* paused)
{
    if (!paused)
        return ZEVO_ERR_INVALID_PARAM;
    // The voice's head and the source units in use must all be active for the channel to count as
    // running. One inactive unit is enough to report a pause; only otherwise does the base class
    // answer.
    bool active = mParent && mParent->mDSPHead && mParent->mDSPHead->mixerActive();
    DSPI* units[] = {mWaveTable && mWaveTable->mSound ? mWaveTable : nullptr, mResampler, mCodecUnit, mDSP};
    for (DSPI* unit : units)
        if (unit && !unit->mixerActive())
            active = false;
    if (!active) {
        *paused = true;
        return ZEVO_OK;
    }
    return ChannelReal::getPaused(paused);
}

// Takes the channel's units out of the voice and gives back or releases those obtained for this
// one sound. The wave-table unit and the filters are kept for the next voice.
ZEVO_RESULT ChannelSoftware::stop()
{
    // This has to come first: the sends are disconnected from the unit they tap, which may be the
    // codec unit or resampler given up just below.
    ZEVO_CHECK_RESULT(disconnectReverbs());
    if (mCodecUnit) {
        mCodecUnit->setActive(false, true);
        if (mCodecPool)
            mCodecPool->giveBack(mCodecUnit);
        mCodecUnit = nullptr;
        mMinFrequency = kMinFrequency;
        mMaxFrequency = kMaxFrequency;
    }
    if (mResampler) {
        mResampler->setActive(false, true);
        mResampler->release();
        mResampler = nullptr;
    }
    if (mWaveTable) {
        mWaveTable->setFinished(true, false);
        mWaveTable->setActive(false, true);
        mWaveTable->disconnectAll(false, true);
    }
    if (mDSP) {
        mDSP->setActive(false, true);
        mDSP->disconnectAll(false, true);
    }
    // Out of the voice's chain, so that the voice's tail does not keep a stale input.
    DSPI* filters[] = {mLowPass, mHighPass};
    for (DSPI* unit : filters) {
        if (unit) {
            unit->setActive(false, true);
            unit->disconnectAll(true, true);
        }
    }
    return ChannelReal::stop();
}

// Sets the block count from which isPlaying reports the end. A channel driven from the mixer gets
// 0 and so has ended at once.
ZEVO_RESULT ChannelSoftware::onStop()
{
    // The stop's graph edits run at the start of the block that takes the queue next, and the mix tick counts a
    // block once its job list is made: from that block's tick on the mixer no longer touches this channel's
    // units, whether or not a block was in progress at the stop. (A block that took the queue just before the
    // stop plays the units once more: its tick is not enough. Waiting a second tick otherwise left a voice going
    // real an update late.)
    __atomic_store_n(&mStopClock, (loadFlags() & CHANNELREAL_FLAG_IN_MIXER) ? 0 : (int)queuedEditsTick(),
        __ATOMIC_RELAXED);
    return ZEVO_OK;
}

// Asking has a side effect: once the channel is found to have ended, its state bits are cleared
// below.
ZEVO_RESULT ChannelSoftware::isPlaying(bool* playing)
{
    if (!playing)
        return ZEVO_ERR_INVALID_PARAM;
    // An allocated channel counts as playing whatever its units say, since they may not have run
    // yet.
    if (loadFlags() & CHANNELREAL_FLAG_ALLOCATED) {
        *playing = true;
        return ZEVO_OK;
    }
    // Asked by the stream service too: the stop clock is set on the API thread.
    const int stopClock = __atomic_load_n(&mStopClock, __ATOMIC_RELAXED);
    if (stopClock == -1) {
        if (mCodecUnit)
            *playing = !mCodecUnit->isFinished();
        else if (mResampler)
            *playing = !mResampler->isFinished();
        else if (!mWaveTable || !mWaveTable->mSound)
            *playing = mSound != nullptr || mDSP != nullptr;
        else
            *playing = !mWaveTable->isFinished();
    } else {
        *playing = !(loadFlags() & CHANNELREAL_FLAG_IN_MIXER) && (int)mixerBlocks() < stopClock;
    }
    if (!*playing)
        clearFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_PLAYING);
    return ZEVO_OK;
}

// Volume of the sound's group. A played DSP unit has no sound and gets 1.0, which leaves the gain
// unchanged.
float ChannelSoftware::soundGroupVolume() const
{
    const SoundGroupI* group = mSound ? SoundGroupI::groupOf(mSystem, mSound) : nullptr;
    return group ? group->mVolume : 1.0f;
}

// Picks the ramp for a gain change. The direct path and the reverb sends both use it, so they move
// together. The voice is read without a test, so callers must have checked it.
void ChannelSoftware::rampFor(unsigned int* ramp, bool* force) const
{
    const ChannelI* v = mParent;
    // A voice being moved onto this channel takes its gain at once, ramped in from silence.
    if (v->mFlags & CHANNELCONTROL_FLAG_MOVING_TO_REAL) {
        *force = true;
        *ramp = kGainRamp;
        return;
    }
    *force = false;
    const bool noRamp = (v->mFlags & (CHANNELCONTROL_FLAG_VOLUME_RAMP_OFF | CHANNELCONTROL_FLAG_NEVER_UNPAUSED
                                      | CHANNELCONTROL_FLAG_FIRST_3D | CHANNELCONTROL_FLAG_GROUP_PAUSED))
                        != 0;
    *ramp = noRamp ? 0 : kGainRamp;
}

// Computes the voice's direct gain, sets the filters to match and then updates the reverb sends.
// It reads the other factors from the voice, so it is also the way to apply a change to one of
// them.
ZEVO_RESULT ChannelSoftware::setVolume(float volume, bool)
{
    if (loadFlags() & 0x80000000u)
        return ZEVO_OK;
    if (!mParent || !mParent->mDSPFader)
        return ZEVO_ERR_INVALID_HANDLE;
    ChannelI* v = mParent;
    const float l = v->m3DLevel;
    const bool muted = (v->mFlags & CHANNELCONTROL_FLAG_MUTED) != 0;
    // The 3D level blends between no effect and the full effect. With a level of 0.5 and a
    // distance gain of 0.2 the factor is 0.5 * 0.2 + 0.5 = 0.6; at level 0 distance and cone have
    // no influence. Volume 0.5 would then give 0.3, with the other factors at 1.
    float gain = (l * v->mDistanceGain + 1.0f - l) * (muted ? 0.0f : volume) * v->mSoundGroupFade
                 * (1.0f - l + l * v->mConeGain) * soundGroupVolume();
    // This is the part that gets through: two occlusions of 0.5 leave 0.25.
    float occlusion = (1.0f - v->mUserOcclusion[0]) * (1.0f - v->mGeometryOcclusion[0]);
    if (!mLowPass) {
        gain *= occlusion;
    } else {
        // The direct path's occlusion and the low-pass gain filter instead of attenuating.
        occlusion *= v->mLowPassGain;
        // Filter strength from 0 (near) to 1 (far). With minimum 10 and maximum 110, a distance of
        // 60 gives 0.5. Without the distance filter it stays 0, and occlusion alone decides the
        // low-pass cutoff.
        float distance = 0.0f;
        if ((mSystem->mFlags & ZEVO_INIT_CHANNEL_DISTANCEFILTER) && mHighPass) {
            if (v->mFlags & CHANNELCONTROL_FLAG_CUSTOM_DISTANCE_FILTER)
                distance = v->mDistanceFilterLevel;
            else if (v->mDistance > v->mMaxDistance)
                distance = 1.0f;
            else if (v->mDistance <= v->mMinDistance || v->mMaxDistance <= v->mMinDistance)
                distance = 0.0f;
            else
                distance = (v->mDistance - v->mMinDistance) / (v->mMaxDistance - v->mMinDistance);
            if (distance > 0.0f) {
                // The high-pass rises with the square of the strength, from 10 Hz up to the
                // centre. For a centre of 1500 and a strength of 0.5 that is 1490 * 0.25 + 10 =
                // 382.5 Hz.
                const float centre = v->mDistanceFilterCentreFrequency;
                ZEVO_CHECK_RESULT(mHighPass->setParameterFloat(DSPHighPassSimple::PARAM_CUTOFF,
                                                               (centre - 10.0f) * distance * distance + 10.0f));
                ZEVO_CHECK_RESULT(mHighPass->setBypass(false));
            } else {
                ZEVO_CHECK_RESULT(mHighPass->setBypass(true));
            }
        }
        if (occlusion < 1.0f || distance > 0.0f) {
            // Distance lowers the cutoff from the top towards the centre, occlusion lowers it
            // towards 0, and the lower result wins. With centre 1500, strength 0.5 and occlusion
            // 0.8, distance gives 20550 * 0.25 + 1500 = 6637.5 Hz and occlusion gives 22050 * 0.64
            // = 14112 Hz, so 6637.5 is set.
            const float centre = v->mDistanceFilterCentreFrequency;
            const float near = 1.0f - distance;
            const float byDistance = (kFilterTop - centre) * near * near + centre;
            const float byOcclusion = kFilterTop * occlusion * occlusion;
            ZEVO_CHECK_RESULT(mLowPass->setParameterFloat(DSPLowPassSimple::PARAM_CUTOFF,
                                                          byDistance < byOcclusion ? byDistance : byOcclusion));
            ZEVO_CHECK_RESULT(mLowPass->setBypass(false));
        } else {
            ZEVO_CHECK_RESULT(mLowPass->setBypass(true));
        }
    }
    const bool inMixer = (loadFlags() & CHANNELREAL_FLAG_IN_MIXER) != 0;
    // The gain is set on the fader's connection, so without one there is nothing to apply it to.
    DSPConnectionI* connection = ((DSPFader*)v->mDSPFader)->mConnection;
    if (!connection)
        return ZEVO_ERR_INVALID_HANDLE;
    unsigned int ramp = 0;
    bool force = false;
    rampFor(&ramp, &force);
    ZEVO_CHECK_RESULT(connection->setMix(gain, ramp, !inMixer, force));
    if (mReverbSource) {
        // Only slots with a reverb unit can take a send level (the engine's slots are at hand, the voice's
        // sends are not).
        for (int i = 0; i < 4; i++)
            if (mSystem && mSystem->mReverbGlobal[i].mDSP)
                ZEVO_CHECK_RESULT(setReverbLevel(i, volume));
    }
    return ZEVO_OK;
}

// Picks the unit that the reverb sends tap. It reads the voice without a test, so the voice must
// be attached.
DSPI* ChannelSoftware::sendSource() const
{
    DSPI* tail = mParent->mDSPTail;
    if (tail != mParent->mDSPFader)
        return tail;
    // The fader applies the voice's gain inside the unit, so its output already carries the volume the send
    // level counts again: sends tap the signal that enters it, the end of this channel's part of the chain.
    if (mResampler)
        return mResampler;
    // The low-pass is the last unit of this channel's part of the chain, so the sends carry the
    // filtered signal. The resampler is tested before it because its chain has no filters.
    if (mLowPass)
        return mLowPass;
    DSPI* src = source();
    return src ? src : tail;
}

// Adds one send from the source to a reverb slot and stores the connection on the voice, where
// setReverbLevel looks for it. A slot without a reverb unit, or one already connected, is left
// alone and counts as success, so repeated calls add no second send.
ZEVO_RESULT ChannelSoftware::connectReverb(DSPI* source, int instance)
{
    if (!source || (unsigned int)instance > 3)
        return ZEVO_ERR_INVALID_PARAM;
    DSPI* reverb = mSystem ? mSystem->mReverbGlobal[instance].mDSP : nullptr;
    if (!reverb || !mParent || mParent->mReverbConnection[instance])
        return ZEVO_OK;
    DSPConnectionI* connection = nullptr;
    ZEVO_CHECK_RESULT(reverb->addInput(source, &connection, 2, false, nullptr));
    mParent->mReverbConnection[instance] = connection;
    return ZEVO_OK;
}

// Sets the level of one send, and does nothing if the slot has no reverb unit or no connection. It
// uses the second occlusion value of each pair, so the reverb path can be occluded differently
// from the direct one.
ZEVO_RESULT ChannelSoftware::setReverbLevel(int instance, float volume)
{
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_INVALID_PARAM;
    DSPI* reverb = mSystem ? mSystem->mReverbGlobal[instance].mDSP : nullptr;
    ChannelI* v = mParent;
    if (!reverb || !v || !v->mReverbConnection[instance])
        return ZEVO_OK;
    const ChannelGroupI* group = v->mParent;
    const float l = v->m3DLevel;
    const bool muted = (v->mFlags & CHANNELCONTROL_FLAG_MUTED) != 0;
    // The send leaves before the groups' faders: the group's audibility applies here.
    const float level = (1.0f - v->mUserOcclusion[1]) * (1.0f - v->mGeometryOcclusion[1])
                        * (group ? group->mReverbOcclusionFactor : 1.0f) * v->mReverbWet[instance]
                        * v->mSoundGroupFade * (l * v->mDistanceGain + 1.0f - l)
                        * (group ? group->mAudibility : 1.0f) * soundGroupVolume() * (muted ? 0.0f : volume);
    unsigned int ramp = 0;
    bool force = false;
    rampFor(&ramp, &force);
    const bool inMixer = (loadFlags() & CHANNELREAL_FLAG_IN_MIXER) != 0;
    return v->mReverbConnection[instance]->setMix(level, ramp, !inMixer, force);
}

// Opens or closes one send. The given wet value only chooses between the two: the level comes from
// the wet value stored on the voice, so the caller must store it before this call.
ZEVO_RESULT ChannelSoftware::setReverbProperties(int instance, float wet)
{
    if ((unsigned int)instance > 3)
        return ZEVO_ERR_REVERB_INSTANCE;
    ChannelI* v = mParent;
    if (!v)
        return ZEVO_ERR_INVALID_HANDLE;
    DSPI* reverb = mSystem ? mSystem->mReverbGlobal[instance].mDSP : nullptr;
    // A reference into the voice's array, so assigning to it changes the voice, and a connection
    // stored by connectReverb shows up here as well.
    DSPConnectionI*& connection = v->mReverbConnection[instance];
    if (!reverb) {
        // Without a reverb unit the stored pointer has no other end, so it is dropped without a
        // disconnect.
        connection = nullptr;
        return ZEVO_OK;
    }
    if (wet != 0.0f) {
        if (!connection) {
            if (!mReverbSource)
                mReverbSource = sendSource();
            ZEVO_CHECK_RESULT(connectReverb(mReverbSource, instance));
        }
        return setReverbLevel(instance, v->mVolume);
    }
    if (connection) {
        ZEVO_CHECK_RESULT(reverb->disconnectFrom(mReverbSource, connection));
        connection = nullptr;
        // The source stays while another slot still takes a send from it, so that stop can remove that one.
        bool sending = false;
        for (int i = 0; i < 4; i++)
            sending = sending || v->mReverbConnection[i] != nullptr;
        if (!sending)
            mReverbSource = nullptr;
    }
    return ZEVO_OK;
}

// Removes all sends and forgets the tap point. The stored connections are cleared even where the
// slot has no reverb unit, so the next voice setup does not take them for live ones.
ZEVO_RESULT ChannelSoftware::disconnectReverbs()
{
    if (loadFlags() & CHANNELREAL_FLAG_IN_MIXER)
        return ZEVO_OK;
    ChannelI* v = mParent;
    for (int i = 0; v && i < 4; i++) {
        DSPI* reverb = mSystem ? mSystem->mReverbGlobal[i].mDSP : nullptr;
        if (v->mReverbConnection[i] && reverb && mReverbSource)
            ZEVO_CHECK_RESULT(reverb->disconnectFrom(mReverbSource, v->mReverbConnection[i]));
        v->mReverbConnection[i] = nullptr;
    }
    mReverbSource = nullptr;
    return ZEVO_OK;
}

// Applies Doppler, limits the result and passes it to the source in use. With none in use the call
// succeeds and changes nothing.
ZEVO_RESULT ChannelSoftware::setFrequency(float hz)
{
    if (mParent) {
        const float l = mParent->m3DLevel;
        // Doppler is blended in by the 3D level. At level 0.5 a factor of 1.5 becomes 0.5 * 1.5 +
        // 0.5 = 1.25, so 44100 Hz turns into 55125 Hz.
        hz *= l * mParent->mDopplerFactor + 1.0f - l;
    }
    if (hz > mMaxFrequency) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ChannelSoftware::setFrequency",
                 "Warning!!! Extreme frequency being set (%.02f hz).  Possibly because of bad velocity in "
                 "set3DAttributes call.\n",
                 (double)hz);
        hz = mMaxFrequency;
    } else if (!(hz >= mMinFrequency)) {
        // The negated comparison also catches NaN, which fails both tests and ends up at the
        // minimum. Writing it as a plain "less than" would let NaN through to the units.
        hz = mMinFrequency;
    }
    if (mCodecUnit)
        return mCodecUnit->setFrequency(hz);
    if (mResampler)
        return mResampler->setFrequency(hz);
    if (mWaveTable && mWaveTable->mSound)
        return mWaveTable->setFrequency(hz);
    return ZEVO_OK;
}

// Converts the position to frames, checks it against the playable range and hands it to the unit
// in use. A fraction is the exception: it changes only the part below one frame.
ZEVO_RESULT ChannelSoftware::setPosition(unsigned int position, unsigned int unit)
{
    if (unit != CHANNEL_TIMEUNIT_MS && unit != CHANNEL_TIMEUNIT_PCM && unit != CHANNEL_TIMEUNIT_PCMBYTES
        && unit != CHANNEL_TIMEUNIT_PCMFRACTION)
        return ZEVO_ERR_FORMAT;
    if (unit == CHANNEL_TIMEUNIT_PCMFRACTION) {
        // Positions are 64 bits wide, with whole frames in the upper half and the fraction in the
        // lower. The mask keeps the frame, so 0x80000000 means half a frame past it.
        if (mCodecUnit)
            mCodecUnit->storePosition((mCodecUnit->loadPosition() & ~0xFFFFFFFFull) | position);
        else if (mWaveTable && mWaveTable->mSound)
            mWaveTable->setPositionFraction(position);
        else if (mResampler)
            mResampler->storePosition((mResampler->loadPosition() & ~0xFFFFFFFFull) | position);
        return ZEVO_OK;
    }
    unsigned int frames = position;
    if (unit == CHANNEL_TIMEUNIT_MS) {
        // Milliseconds are counted at the sound's default rate, or at the mixer's rate without a
        // sound: 500 ms at 44100 Hz is frame 22050.
        const double rate = mSound ? (double)mSound->mDefaultFrequency : (mSystem ? (double)mSystem->mSampleRate : 0.0);
        frames = (unsigned int)((double)position * 0.001 * rate);
    } else if (unit == CHANNEL_TIMEUNIT_PCMBYTES) {
        // For 16-bit stereo a frame is 4 bytes, so byte 1000 is frame 250. A channel count of 0 is
        // taken as 1 to keep the divisor above zero.
        const int bytes = mSound ? bytesPerSample(mSound->mFormat) * (mSound->mChannels > 0 ? mSound->mChannels : 1)
                                 : 4;
        frames = position / (unsigned int)bytes;
    }
    if (mSound) {
        const bool noLoop = (mMode & CHANNEL_MODE_LOOP_OFF)
            || !(mMode & (CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI)) || mLoopCount.get() == 0;
        // The last frame allowed is the sound's last, or the loop's last while looping: a loop
        // from 1000 with length 500 ends at 1499. The sum is made in 64 bits so that it cannot
        // wrap.
        const unsigned long long last = noLoop ? (unsigned long long)mSound->mLength - 1
                                               : (unsigned long long)mLoopStart + mLoopLength - 1;
        // The length test is needed because a length of 0 makes "length - 1" wrap to a huge
        // number, which would let any position pass.
        if (mSound->mLength == 0 || frames > last)
            return ZEVO_ERR_INVALID_POSITION;
    }
    mPosition = frames;
    if (mCodecUnit)
        return mCodecUnit->setCodecPosition(frames);
    if (mDSP)
        return mDSP->setPosition(frames, true);
    if (mWaveTable && mWaveTable->mSound)
        return mWaveTable->setWavePosition(frames);
    if (mResampler)
        return mResampler->setResamplerPosition(frames);
    if (mParent && mParent->mDSPHead)
        return mParent->mDSPHead->setPosition(frames, true);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelSoftware::getPosition(unsigned int* position, unsigned int unit)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    // The buffered bit is dropped, so a buffered unit gives the same answer as the plain one.
    unit &= ~(unsigned int)CHANNEL_TIMEUNIT_BUFFERED;
    if (unit != CHANNEL_TIMEUNIT_MS && unit != CHANNEL_TIMEUNIT_PCM && unit != CHANNEL_TIMEUNIT_PCMBYTES
        && unit != CHANNEL_TIMEUNIT_PCMFRACTION)
        return ZEVO_ERR_FORMAT;
    uint64_t pos;
    if (mCodecUnit)
        pos = mCodecUnit->loadPosition();
    else if (mWaveTable && mWaveTable->mSound) {
        // A position that was set but not yet taken by the mixer is reported in place of the old
        // one, so reading straight after setting gives the new value. It is a whole frame and is
        // shifted into the upper half.
        const int pending = mWaveTable->pendingPosition();
        pos = pending != -1 ? (uint64_t)(unsigned int)pending << 32 : mWaveTable->wavePosition();
    }
    else if (mResampler)
        pos = (uint32_t)mResampler->loadPosition();
    else
        return ZEVO_ERR_INVALID_HANDLE;
    const unsigned int frames = (unsigned int)(pos >> 32);
    switch (unit) {
    case CHANNEL_TIMEUNIT_PCMFRACTION: *position = (unsigned int)pos; break;
    case CHANNEL_TIMEUNIT_PCM: *position = frames; break;
    case CHANNEL_TIMEUNIT_MS: {
        float f = 0.0f;
        if (mCodecUnit)
            f = mCodecUnit->getFrequency();
        else if (mWaveTable && mWaveTable->mSound)
            f = mWaveTable->frequency();
        else if (mResampler)
            f = mResampler->getFrequency();
        *position = f > 0.0f ? (unsigned int)((double)frames / f * 1000.0) : 0;
        break;
    }
    default:
        *position = frames * (unsigned int)(mSound ? bytesPerSample(mSound->mFormat) * mSound->mChannels : 4);
        break;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelSoftware::setLoopPoints(unsigned int start, unsigned int length)
{
    ZEVO_CHECK_RESULT(ChannelReal::setLoopPoints(start, length));
    // A codec unit holds its own copy of the loop points, so a change during play has to be
    // written there too.
    if (mCodecUnit) {
        setSharedWord(&mCodecUnit->mCodecState.mLoopStart, start);
        setSharedWord(&mCodecUnit->mCodecState.mLoopLength, length);
    }
    return ZEVO_OK;
}

ZEVO_RESULT ChannelSoftware::setLoopCount(int count)
{
    ZEVO_CHECK_RESULT(ChannelReal::setLoopCount(count));
    // The codec unit counts its loops itself, unlike the wave-table unit, which uses the channel's
    // count. It must be told separately.
    if (mCodecUnit)
        mCodecUnit->setCodecLoopCount(count);
    return ZEVO_OK;
}

ZEVO_RESULT ChannelSoftware::getLoopCount(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    if (mCodecUnit) {
        const DSPResamplerState& st = mCodecUnit->mCodecState;
        // While the number of requests differs from the number applied, the newest count is still
        // waiting for the unit. It is reported in place of the old count, so a caller reads back
        // what was just set. Here -2 stands for "nothing waiting".
        const int pending = mCodecUnit->mLoopCountApplied != requestCount(&st.mLoopCountCount)
                                ? sharedWord(&st.mLoopCountPending)
                                : -2;
        *count = pending != -2 ? pending : mCodecUnit->mLoopCount;
        return ZEVO_OK;
    }
    return ChannelReal::getLoopCount(count);
}

ZEVO_RESULT ChannelSoftware::setMode(unsigned int mode)
{
    ZEVO_CHECK_RESULT(ChannelReal::setMode(mode));
    // The codec unit reads the mode from its own state, so the stored mode is copied there after
    // the base class has set it.
    if (mCodecUnit)
        setSharedWord(&mCodecUnit->mCodecState.mFlags, mMode);
    return ZEVO_OK;
}

// The argument is not used: setVolume reads the low-pass gain from the voice, so the caller must
// have stored it there first.
ZEVO_RESULT ChannelSoftware::setLowPassGain(float)
{
    if (!mParent)
        return ZEVO_OK;
    return setVolume(mParent->mVolume, false);
}

ZEVO_RESULT ChannelSoftware::update(int)
{
    // A 2D voice's gain follows its group's audibility: apply the volume again when that changed.
    ChannelGroupI* group = mParent ? mParent->mParent : nullptr;
    if (!group || group->mAudibility == mLastParentAudibility)
        return ZEVO_OK;
    // Stored for 3D voices too, although only 2D ones apply the volume here, so one change is
    // handled once and not again at each update.
    mLastParentAudibility = group->mAudibility;
    if (mMode & CHANNEL_MODE_2D)
        return setVolume(mParent->mVolume, false);
    return ZEVO_OK;
}

// Gives up all units of the channel. The base class's result is kept and returned at the end, so a
// failure there does not stop the units from being released.
ZEVO_RESULT ChannelSoftware::close()
{
    ZEVO_RESULT result = ChannelReal::close();
    // The wave-table unit lives inside this channel: the graph commands still aimed at it run before it goes.
    if (mWaveTable && mSystem)
        mSystem->flushDSPQueue(true);
    if (mWaveTable) {
        mWaveTable->releaseInternal();
        mWaveTable = nullptr;
    }
    if (mResampler) {
        mResampler->release();
        mResampler = nullptr;
    }
    DSPI** filters[] = {&mLowPass, &mHighPass};
    for (DSPI** unit : filters) {
        if (*unit) {
            (*unit)->release();
            *unit = nullptr;
        }
    }
    // Only forgotten, not released: codec units belong to their pool, and stop() is what gives
    // them back.
    mCodecUnit = nullptr;
    mReverbSource = nullptr;
    mMinFrequency = kMinFrequency;
    mMaxFrequency = kMaxFrequency;
    return result;
}

} // namespace Zevo
