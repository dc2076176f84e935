#include "zevo_playback_instrument.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_attributes.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_nested.h"
#include "zevo_playback_playlist.h"
#include "zevo_playback_sound_source.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_waveform_instance.h"

#include <string.h>

namespace Zevo {

namespace {

/// Ticks over which a sound that starts part-way fades in.
const unsigned long long kPartWayFadeTicks = 64;

const uint32_t kStartOffsetPercentIndex = PropertyIndex::StartOffsetPercent;
/// Instrument properties that reach nothing here: trigger chance (read by the scheduler) and the start offset in
/// milliseconds.
const uint32_t kTriggerChanceIndex = 8;
const uint32_t kStartOffsetMillisecondsIndex = 9;

/// A channel that has ended answers with one of these; they are not failures.
bool channelEnded(ZEVO_RESULT result) { return result == ZEVO_ERR_CHANNEL_REUSED || result == ZEVO_ERR_INVALID_HANDLE; }

/// Builds the instance of each kind of instrument.
class InstrumentInstanceCreationVisitor : public InstrumentVisitor
{
public:
    explicit InstrumentInstanceCreationVisitor(EventInstance* owner) : mOwner(owner) { }
    ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel* i) override
    {
        if (i->mEntries.count() == 0)
            return ZEVO_TRACE(silent(i));
        return ZEVO_TRACE(createPlaylistInstrumentInstance(mOwner, i, &mCreated));
    }
    ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel* i) override
    {
        if (i->mEntries.count() == 0)
            return ZEVO_TRACE(silent(i));
        return ZEVO_TRACE(createPlaylistInstrumentInstance(mOwner, i, &mCreated));
    }
    ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel* i) override
    {
        // Without a sound from the game the instrument plays nothing.
        SoundSource* source = nullptr;
        ZEVO_CHECK_RESULT(ProgrammerSoundSource::create(i, mOwner, &source));
        return source ? ZEVO_TRACE(withSource(i, source)) : ZEVO_TRACE(silent(i));
    }
    ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel* i) override
    {
        SoundSource* source = nullptr;
        ZEVO_CHECK_RESULT(EffectSoundSource::create(i, mOwner, &source));
        return ZEVO_TRACE(withSource(i, source));
    }
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) override
    {
        return ZEVO_TRACE(createEventInstrumentInstance(mOwner, i, &mCreated));
    }
    ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel* i) override
    {
        mCreated = poolNew<SoundSourceInstrumentInstance>(ZEVO_SRC, __LINE__, mOwner, i);
        if (!mCreated) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        return ZEVO_OK;
    }

    InstrumentInstance* mCreated = nullptr;

private:
    ZEVO_RESULT silent(InstrumentModel* model)
    {
        mCreated = poolNew<SilentInstrumentInstance>(ZEVO_SRC, __LINE__, mOwner, model);
        if (!mCreated) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        return ZEVO_OK;
    }
    /// The instance that plays `source` (taken over).
    ZEVO_RESULT withSource(InstrumentModel* model, SoundSource* source)
    {
        mCreated = poolNew<SoundSourceInstrumentInstance>(ZEVO_SRC, __LINE__, mOwner, model, source);
        if (!mCreated) {
            poolDelete(source, ZEVO_SRC, __LINE__);
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        return ZEVO_OK;
    }
    EventInstance* mOwner;
};

} // namespace

ZEVO_RESULT InstrumentInstanceFactory::createInstrumentInstance(EventInstance* owner, InstrumentModel* model,
                                                                InstrumentInstance** out)
{
    *out = nullptr;
    // The sound plays into the track the instrument is routed to; one routed nowhere into the master track. So does
    // one routed to a track its event does not have (a damaged bank's: a track marked global, or whose id another
    // entry of the bank took), rather than failing every update of the event.
    BusInstance* track = owner->masterTrack();
    if (guidIsValid(model->output())) {
        if (BusInstance* own = owner->findOwnTrack(model->output()))
            track = own;
        else
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "InstrumentInstanceFactory::createInstrumentInstance",
                     "Event %s has no track %s: instrument %s plays into its master track\n",
                     GuidText(owner->model()->id()).c_str(), GuidText(model->output()).c_str(),
                     GuidText(model->id()).c_str());
    }
    InstrumentInstanceCreationVisitor visitor(owner);
    ZEVO_CHECK_RESULT(model->accept(&visitor));
    *out = visitor.mCreated;
    (*out)->mTrack = track;
    ZEVO_RESULT result = (*out)->attachToModel();
    if (result != ZEVO_OK) {
        destroyInstrumentInstance(*out);
        *out = nullptr;
    }
    return ZEVO_TRACE(result);
}

void InstrumentInstanceFactory::destroyInstrumentInstance(InstrumentInstance* instance)
{
    poolDelete(instance, ZEVO_SRC, __LINE__);
}

InstrumentInstance::InstrumentInstance(EventInstance* owner, InstrumentModel* model)
    : AttributesNode(owner, owner && owner->playback() ? owner->playback()->isRightHanded() : false), mOwner(owner),
      mModel(model)
{
}

InstrumentInstance::~InstrumentInstance() { InstrumentModelObserver::observerNode()->removeNode(); }

void InstrumentInstance::setParentInstrument(InstrumentInstance* parent)
{
    mParentInstrument = parent;
    setParent(parent ? static_cast<AttributesNode*>(parent) : mOwner);
}

PropertyOwner* InstrumentInstance::model() const { return mModel; }

bool InstrumentInstance::hasFiniteLength() const { return mModel->mLoopCount != -1; }

int InstrumentInstance::parentSpeakerMode() const
{
    if (mParentGroup) {
        const ZEVO_GUID& id = mModel->parentInstrument();
        InstrumentModel* playlist = guidIsValid(id) ? mOwner->lookup()->get<InstrumentModel>(id) : nullptr;
        return playlist ? (int)playlist->mOutputSpeakerMode : (int)mModel->mOutputSpeakerMode;
    }
    return mTrack ? (int)mTrack->model()->mInputChannelLayout : (int)mModel->mOutputSpeakerMode;
}

ZEVO_RESULT InstrumentInstance::attachToModel() { return ZEVO_TRACE(mModel->mInstrumentObservers.registerObserver(this)); }

// The model holds the new base value; the property instance combines it with automation and modulation.
ZEVO_RESULT InstrumentInstance::onSetVolume(InstrumentModel*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Volume)); }

ZEVO_RESULT InstrumentInstance::onSetPitch(InstrumentModel*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Pitch)); }

InstanceFactory* InstrumentInstance::instanceFactory() const { return mOwner->factory(); }

bool InstrumentInstance::releaseModulators(unsigned long long clock)
{
    if (mModulators.isKeyedOff())
        return mReleasing;
    mReleasing = mModulators.anyNeedsRelease();
    if (mModulators.keyOff(clock) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mModulators.keyOff(clock) == ZEVO_OK");
    return mReleasing;
}

ZEVO_RESULT InstrumentInstance::setFadeVolume(float gain)
{
    if (gain == mFadeVolume)
        return ZEVO_OK;
    mFadeVolume = gain;
    ChannelControl* channel = soundChannel();
    ZEVO_RESULT result = channel ? channel->setVolume(outputGain()) : ZEVO_OK;
    return channelEnded(result) ? ZEVO_OK : ZEVO_TRACE(result);
}

namespace {

const uint32_t kOffsetAzimuthIndex = PropertyIndex::OffsetAzimuth;
const uint32_t kOffsetElevationIndex = PropertyIndex::OffsetElevation;
const uint32_t kOffsetDistanceIndex = PropertyIndex::OffsetDistance;

} // namespace

ZEVO_RESULT InstrumentInstance::setPositionOffsetEnabled(bool enabled)
{
    if (enabled == mPositionOffsetOn)
        return ZEVO_OK;
    mPositionOffsetOn = enabled;
    ZEVO_CHECK_RESULT(set3DAttributes(offsetAttributes()));
    return ZEVO_TRACE(positionOffsetChanged());
}

ZEVO_3D_ATTRIBUTES InstrumentInstance::offsetAttributes() const
{
    return Attributes3D::offsetAttributes(mPositionOffsetOn ? mOffsetAzimuthDegrees : 0.0f,
                                          mPositionOffsetOn ? mOffsetElevationDegrees : 0.0f,
                                          mPositionOffsetOn ? mOffsetDistance3D : 0.0f);
}

ZEVO_RESULT InstrumentInstance::onSetOffset3DDistance(InstrumentModel*, float)
{
    return ZEVO_TRACE(refreshProperty(kOffsetDistanceIndex));
}

ZEVO_RESULT InstrumentInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    // The place is read when the sound is placed, at its start and at each update.
    if (index == kOffsetAzimuthIndex || index == kOffsetElevationIndex || index == kOffsetDistanceIndex) {
        if (index == kOffsetAzimuthIndex)
            mOffsetAzimuthDegrees = value;
        else if (index == kOffsetElevationIndex)
            mOffsetElevationDegrees = value;
        else
            mOffsetDistance3D = value;
        // Its node holds the place in its parent's frame.
        return ZEVO_TRACE(set3DAttributes(offsetAttributes()));
    }
    ChannelControl* channel = soundChannel();
    if (index == PropertyIndex::Volume || index == PropertyIndex::ExtraGain) {
        if (index == PropertyIndex::Volume)
            mGain = decibelsToGain(value);
        else
            mExtraGain = value;
        // A voice the engine has stolen (a modulated volume on an instance that lost its channel) is over.
        const ZEVO_RESULT result = channel ? channel->setVolume(outputGain()) : ZEVO_OK;
        return channelEnded(result) ? ZEVO_OK : ZEVO_TRACE(result);
    }
    if (index == PropertyIndex::Pitch) {
        const float ratio = semitonesToRatio(value);
        if (ratio == mPitchRatio)
            return ZEVO_OK;
        mPitchRatio = ratio;
        if (!channel)
            return ZEVO_OK;
        ZEVO_RESULT result = channel->setPitch(mPitchRatio);
        if (channelEnded(result))
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        return ZEVO_TRACE(pitchChanged());
    }
    if (index == kStartOffsetPercentIndex) {
        mStartOffsetPercent = value;
        return ZEVO_OK;
    }
    if (index == kStartOffsetMillisecondsIndex) {
        mStartOffsetMilliseconds = value;
        return ZEVO_OK;
    }
    if (index == kTriggerChanceIndex)
        return ZEVO_OK;
    return ZEVO_TRACE(applyProperty(index, value));
}

ZEVO_RESULT InstrumentInstance::applyProperty(uint32_t, float)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT SilentInstrumentInstance::start(unsigned long long startClock, unsigned long long stopClock)
{
    mStartClock = startClock;
    mStopClock = stopClock;
    return ZEVO_OK;
}

ZEVO_RESULT SilentInstrumentInstance::stop(unsigned long long, bool immediate)
{
    if (immediate)
        mCut = true;
    return ZEVO_OK;
}

ZEVO_RESULT SilentInstrumentInstance::update(unsigned long long)
{
    mEnded = true;
    return ZEVO_OK;
}

SoundSourceInstrumentInstance::SoundSourceInstrumentInstance(EventInstance* owner, WaveformInstrumentModel* model)
    : InstrumentInstance(owner, model)
{
}

SoundSourceInstrumentInstance::SoundSourceInstrumentInstance(EventInstance* owner, InstrumentModel* model,
                                                             SoundSource* source)
    : InstrumentInstance(owner, model), mSource(source)
{
}

ChannelControl* SoundSourceInstrumentInstance::soundChannel() const { return mChannel; }

SoundSourceInstrumentInstance::~SoundSourceInstrumentInstance()
{
    if (mChannel) {
        ZEVO_RESULT result = mChannel->stop();
        if (result != ZEVO_OK && !channelEnded(result))
            traceResult(result, ZEVO_SRC, __LINE__);
        mChannel = nullptr;
    }
    if (mStreamSound && mResource && mResource->isStream() && !streamClosed())
        static_cast<StreamWaveformResourceInstance*>(mResource)->releaseStreamSound(mStreamSound);
    mStreamSound = nullptr;
    // The channel has stopped before a source hands its sound back.
    if (mSource)
        poolDelete(mSource, ZEVO_SRC, __LINE__);
    if (mReferenced && mResource->releaseReference(1) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mResource->releaseReference(1) == ZEVO_OK");
}

ZEVO_RESULT SoundSourceInstrumentInstance::prepare()
{
    if (mSource)
        return ZEVO_OK;
    WaveformInstrumentModel* model = static_cast<WaveformInstrumentModel*>(mModel);
    PlaybackSystem* playback = mOwner->playback();
    // An instrument that names no waveform, or one no loaded bank holds (a damaged or mismatched bank), plays
    // nothing and ends: its event plays its other instruments, and the update goes on.
    const ZEVO_RESULT found = guidIsValid(model->mResource)
                                  ? playback->getWaveformResourceInstance(mOwner->lookup(), model->mResource, &mResource)
                                  : ZEVO_ERR_OBJECT_NOTFOUND;
    if (found == ZEVO_ERR_OBJECT_NOTFOUND) {
        if (guidIsValid(model->mResource))
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "InstrumentInstanceCreationVisitor::visitWaveformInstrumentModel",
                     "Instrument %s has missing waveform resource!", GuidText(model->id()).c_str());
        mResource = nullptr;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(found);
    ZEVO_CHECK_RESULT(mResource->addReference());
    mReferenced = true;
    return ZEVO_OK;
}

ZEVO_RESULT SoundSourceInstrumentInstance::start(unsigned long long startClock, unsigned long long stopClock)
{
    mStartClock = startClock;
    mStopClock = stopClock;
    if (mResource && mResource->isStream()) {
        // Without loader threads the stream opens here, blocking, and its failure is known at once.
        auto* stream = static_cast<StreamWaveformResourceInstance*>(mResource);
        const ZEVO_RESULT result = stream->createStreamSound(&mStreamSound);
        mWaiting = true;
        if (result != ZEVO_OK)
            return ZEVO_TRACE(openFailed(result));
        mStreamCuts = stream->cuts();
    }
    mWaiting = true;
    return ZEVO_TRACE(playWhenReady(startClock));
}

ZEVO_RESULT SoundSourceInstrumentInstance::openFailed(ZEVO_RESULT result)
{
    // A stream's open that failed once (a file read failing for a moment) is made again in the next update,
    // and its sound starts late; failing again, the instrument ends.
    if (mOpenRetried || !mResource || !mResource->isStream())
        return ZEVO_TRACE(cannotOpen(result));
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::start",
             "Stream of waveform %s failed to open (error %d); opening it again\n",
             GuidText(mResource->id()).c_str(), (int)result);
    mOpenRetried = true;
    if (mStreamSound && !streamClosed())
        ZEVO_CHECK_RESULT(static_cast<StreamWaveformResourceInstance*>(mResource)->releaseStreamSound(mStreamSound));
    mStreamSound = nullptr;
    mSound = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT SoundSourceInstrumentInstance::cannotOpen(ZEVO_RESULT result)
{
    // A sound that cannot be opened ends the instrument, not the event: the event plays its other
    // instruments and ends as they do.
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::start",
             "Waveform %s cannot be opened (error %d)\n", mResource ? GuidText(mResource->id()).c_str() : "",
             (int)result);
    mWaiting = false;
    mEnded = true;
    return ZEVO_OK;
}

bool SoundSourceInstrumentInstance::streamClosed() const
{
    return mStreamSound && mResource && mResource->isStream()
        && static_cast<const StreamWaveformResourceInstance*>(mResource)->cuts() != mStreamCuts;
}

ZEVO_RESULT SoundSourceInstrumentInstance::endClosedStream()
{
    // The closing stopped the channel; the sounds' pointers are forgotten before any callback sees them.
    mStreamSound = nullptr;
    mSound = nullptr;
    mWaiting = false;
    if (mEnded)
        return ZEVO_OK;
    return ZEVO_TRACE(soundEnded());
}

ZEVO_RESULT SoundSourceInstrumentInstance::playWhenReady(unsigned long long now)
{
    ZEVO_RESULT result = ZEVO_OK;
    if (mSource) {
        bool ready = false;
        result = mSource->isReady(&ready);
        if (result != ZEVO_OK) {
            // A sound that cannot be opened ends the instrument, not the event.
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::start",
                     "Waveform instance in error state %d\n", (int)result);
            mWaiting = false;
            mEnded = true;
            return ZEVO_OK;
        }
        if (!ready)
            return ZEVO_OK;
        mSound = mSource->sound();
    } else if (!mResource) {
        mWaiting = false;
        mEnded = true;
        return ZEVO_OK;
    } else if (mResource->isStream()) {
        auto* stream = static_cast<StreamWaveformResourceInstance*>(mResource);
        if (!mStreamSound) {
            // The open made again after a failure.
            result = stream->createStreamSound(&mStreamSound);
            if (result != ZEVO_OK)
                return ZEVO_TRACE(cannotOpen(result));
            mStreamCuts = stream->cuts();
        }
        // The open's outcome: an error is the stream's own, not the update's.
        result = stream->playableSound(mStreamSound, &mSound);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(openFailed(result));
        if (!mSound)
            return ZEVO_OK;
    } else
        result = static_cast<SampleWaveformResourceInstance*>(mResource)->playableSound(&mSound);
    if (result == ZEVO_ERR_NOT_LOADED) {
        // Sample data that failed to load plays nothing; the event goes on without it.
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::start",
                 "Waveform %s has no sample data\n", GuidText(mResource->id()).c_str());
        mWaiting = false;
        mEnded = true;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(result);
    if (!mSound && !mSource)
        return ZEVO_OK;
    mWaiting = false;
    if (mStopClock != 0 && mStopClock <= now) {
        mEnded = true;
        return ZEVO_OK;
    }
    ChannelGroup* group = mParentGroup ? mParentGroup : (mTrack ? mTrack->channelGroup() : nullptr);
    if (!ZEVO_ASSERT(group))
        return ZEVO_ERR_INTERNAL;
    Channel* channel = nullptr;
    System* system = mOwner->playback()->mSystem;
    const ZEVO_RESULT played = mSource ? mSource->play(system, group, true, mOwner->channelPriority(), &channel)
                                       : system->playSound(mSound, group, true, &channel);
    if (played == ZEVO_ERR_CHANNEL_ALLOC) {
        // Every channel is taken and none can be stolen (those just created under a paused group have no place
        // in the order yet): this sound loses, as a stolen one would, and the event goes on without it.
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::start",
                 "No channel free for waveform %s\n", mResource ? GuidText(mResource->id()).c_str() : "");
        mEnded = true;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(played);
    if (!mSource)
        ZEVO_CHECK_RESULT(channel->setPriority(mOwner->channelPriority()));
    mChannel = channel;
    ZEVO_CHECK_RESULT(place3D());
    ZEVO_CHECK_RESULT(channel->setVolume(outputGain()));
    ZEVO_CHECK_RESULT(channel->setPitch(mPitchRatio));
    // A sound that became ready after its start clock starts now, from the start of its data.
    const unsigned long long start = mStartClock > now ? mStartClock : now;
    mLateBy = start - mStartClock;
    // Looping sounds loop until the region ends; others play at least to their natural end unless cut off.
    const bool looping = mModel->mLoopCount > 0 || mModel->mLoopCount == -1;
    float frequency = 0.0f;
    unsigned int frames = 0;
    // An effect has no sound: it plays, unlooped and of unknown length, until it is stopped.
    if (mSound) {
        ZEVO_CHECK_RESULT(channel->setLoopCount(looping ? -1 : 0));
        ZEVO_CHECK_RESULT(mSound->getDefaults(&frequency, nullptr));
        ZEVO_CHECK_RESULT(mSound->getLength(&frames, ZEVO_TIMEUNIT_PCM));
    }
    // A length of 0 or all bits set is unknown (a stream still finding out).
    const bool knownLength = frames != 0 && frames != 0xFFFFFFFFu;
    // A start position in percent of the sound's length moves the start further in, in timeline samples.
    const float percent = startPercent();
    if (percent > 0.0f && knownLength && frequency > 0.0f) {
        unsigned long long seek = (unsigned long long)((double)frames * (double)percent * 0.01);
        if (frequency != (float)TIMELINE_RATE)
            seek = (unsigned long long)((double)seek * TIMELINE_RATE / frequency);
        mOffset = addPositions(mOffset, seek > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)seek);
    }
    // Part-way into the sound: from the matching frame, faded in over 64 ticks.
    unsigned long long first = mOffset > 0 ? (unsigned long long)mOffset * (unsigned long long)frequency / TIMELINE_RATE : 0;
    // A looping sound has played round its loop by then: the offset lands in the pass that covers it.
    if (looping && knownLength && first > 0) {
        unsigned int loopStart = 0, loopEnd = frames - 1;
        if (mSound->getLoopPoints(&loopStart, ZEVO_TIMEUNIT_PCM, &loopEnd, ZEVO_TIMEUNIT_PCM) != ZEVO_OK
            || loopEnd < loopStart || loopEnd >= frames) {
            loopStart = 0;
            loopEnd = frames - 1;
        }
        if (first > loopStart)
            first = loopStart + (first - loopStart) % ((unsigned long long)loopEnd - loopStart + 1);
    }
    if (knownLength && first >= frames) {
        ZEVO_CHECK_RESULT(channel->stop());
        mChannel = nullptr;
        mEnded = true;
        return ZEVO_OK;
    }
    const float pitch = mPitchRatio;
    if (looping && knownLength && frequency > 0.0f && pitch > 0.0f) {
        const double ticksPerFrame = (double)mOwner->playback()->outputRate() / frequency / pitch;
        mFirstPassEnd = start + (unsigned long long)((double)(frames - first) * ticksPerFrame);
        mPassTicks = (unsigned long long)((double)frames * ticksPerFrame);
    }
    if (!looping && knownLength && frequency > 0.0f && pitch > 0.0f) {
        const unsigned long long natural =
            (unsigned long long)((double)(frames - first) * mOwner->playback()->outputRate() / frequency / pitch);
        mNaturalEndClock = start + natural;
        // Playing to its natural end needs no stop clock (a late start cannot cut the end off then).
        if (!mModel->mCutoff && mStopClock != 0 && mNaturalEndClock >= mStopClock)
            mStopClock = 0;
    }
    ZEVO_CHECK_RESULT(channel->setDelay(start, mStopClock, true));
    if (first > 0) {
        ZEVO_CHECK_RESULT(channel->setPosition((unsigned int)first, ZEVO_TIMEUNIT_PCM));
        ZEVO_CHECK_RESULT(channel->addFadePoint(start, 0.0f));
        ZEVO_CHECK_RESULT(channel->addFadePoint(start + kPartWayFadeTicks, 1.0f));
    }
    ZEVO_CHECK_RESULT(channel->setPaused(false));
    // Reported from the next update on, after the event's own start callbacks; an effect plays no sound.
    mPlayedPending = mSound != nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT SoundSourceInstrumentInstance::place3D()
{
    if (!isPositionOffsetEnabled() || !mChannel || mEnded)
        return ZEVO_OK;
    const ZEVO_VECTOR position = worldAttributes().position;
    if (mChannel3D && memcmp(&position, &mChannelPosition, sizeof(position)) == 0)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    if (!mChannel3D) {
        result = mChannel->setMode(ZEVO_MODE_3D);
        if (result == ZEVO_OK)
            result = mChannel->set3DDopplerLevel(0.0f);
    }
    if (result == ZEVO_OK)
        result = mChannel->set3DAttributes(&position, nullptr);
    if (channelEnded(result))
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(result);
    mChannel3D = true;
    mChannelPosition = position;
    return ZEVO_OK;
}

ZEVO_RESULT SoundSourceInstrumentInstance::positionChangeHook() { return ZEVO_TRACE(place3D()); }

ZEVO_RESULT SoundSourceInstrumentInstance::pitchChanged()
{
    if (!mChannel || mEnded || !mSound || mPitchRatio <= 0.0f || streamClosed())
        return ZEVO_OK;
    float frequency = 0.0f;
    unsigned int frames = 0, position = 0;
    unsigned long long now = 0;
    ZEVO_CHECK_RESULT(mSound->getDefaults(&frequency, nullptr));
    ZEVO_CHECK_RESULT(mSound->getLength(&frames, ZEVO_TIMEUNIT_PCM));
    if (frames == 0 || frames == 0xFFFFFFFFu || frequency <= 0.0f)
        return ZEVO_OK;
    ZEVO_RESULT result = mChannel->getPosition(&position, ZEVO_TIMEUNIT_PCM);
    if (result == ZEVO_OK)
        result = mChannel->getDSPClock(nullptr, &now);
    if (channelEnded(result))
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(result);
    // What is left of the sound now plays at the new rate, from the later of now and its start.
    const unsigned long long from = now > mStartClock ? now : mStartClock;
    const unsigned int left = position < frames ? frames - position : 0;
    const double ticksPerFrame = (double)mOwner->playback()->outputRate() / frequency / mPitchRatio;
    if (mPassTicks > 0) {
        mFirstPassEnd = from + (unsigned long long)((double)left * ticksPerFrame);
        mPassTicks = (unsigned long long)((double)frames * ticksPerFrame);
        return ZEVO_OK;
    }
    if (mNaturalEndClock == 0)
        return ZEVO_OK;
    mNaturalEndClock = from + (unsigned long long)((double)left * ticksPerFrame);
    // A sound that is not cut off now outlasts the stop clock its region gave it: it plays to its end.
    if (!mModel->mCutoff && !mCut && mStopClock != 0 && mNaturalEndClock >= mStopClock) {
        mStopClock = 0;
        result = mChannel->setDelay(mStartClock, 0, true);
        return channelEnded(result) ? ZEVO_OK : ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT SoundSourceInstrumentInstance::stop(unsigned long long clock, bool immediate)
{
    if (immediate)
        mCut = true;
    if (mWaiting) {
        mStopClock = clock;
        return ZEVO_OK;
    }
    if (!mChannel || mEnded)
        return ZEVO_OK;
    // An envelope with a release stage plays it out from the stop; the sound ends when it is over.
    if (!immediate && releaseModulators(clock))
        return ZEVO_OK;
    // A sound that had to start late (a stream still opening) keeps its full length up to where its region
    // would have let it end.
    if (!mModel->mCutoff && mPassTicks == 0 && mNaturalEndClock != 0 && clock + mLateBy >= mNaturalEndClock)
        return ZEVO_OK;
    if (!immediate && !mModel->mCutoff) {
        // Without a cut the sound plays to its natural end, a looping one to the end of its current pass.
        if (mPassTicks == 0 && mNaturalEndClock != 0 && mNaturalEndClock >= clock)
            return ZEVO_OK;
        if (mPassTicks > 0 && clock > mFirstPassEnd)
            clock = mFirstPassEnd + (clock - mFirstPassEnd + mPassTicks - 1) / mPassTicks * mPassTicks;
        else if (mPassTicks > 0)
            clock = mFirstPassEnd;
    }
    if (mStopClock != 0 && mStopClock <= clock)
        return ZEVO_OK;
    mStopClock = clock;
    ZEVO_RESULT result = clock <= mStartClock ? mChannel->stop() : mChannel->setDelay(mStartClock, clock, true);
    if (channelEnded(result))
        return ZEVO_TRACE(soundEnded());
    if (result == ZEVO_OK && clock <= mStartClock)
        return ZEVO_TRACE(soundEnded());
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SoundSourceInstrumentInstance::setEndTime(unsigned long long clock)
{
    mStopClock = clock;
    if (mWaiting || !mChannel || mEnded)
        return ZEVO_OK;
    ZEVO_RESULT result = clock != 0 && clock <= mStartClock ? mChannel->stop() : mChannel->setDelay(mStartClock, clock, true);
    if (channelEnded(result) || (result == ZEVO_OK && clock != 0 && clock <= mStartClock))
        return ZEVO_TRACE(soundEnded());
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SoundSourceInstrumentInstance::update(unsigned long long now)
{
    if (streamClosed())
        return ZEVO_TRACE(endClosedStream());
    if (mWaiting && !mEnded)
        ZEVO_CHECK_RESULT(playWhenReady(now));
    if (mPlayedPending) {
        mPlayedPending = false;
        mPlayedReported = true;
        ZEVO_CHECK_RESULT(mOwner->fireCallback(EventCallback_SoundPlayed, mSound));
    }
    if (!mChannel || mEnded)
        return ZEVO_OK;
    if (mStreamSound && StreamWaveformResourceInstance::hasFailed(mStreamSound, mSound))
        return ZEVO_TRACE(streamFailed());
    // Its event, the playlist it is an entry of or its own offset may have moved.
    if (isPositionOffsetEnabled())
        ZEVO_CHECK_RESULT(place3D());
    if (mReleasing && mModulators.allFinished()) {
        mReleasing = false;
        ZEVO_RESULT result = mChannel->stop();
        if (result != ZEVO_OK && !channelEnded(result))
            return ZEVO_TRACE(result);
        return ZEVO_TRACE(soundEnded());
    }
    // A channel plays on at least until its stop clock or its natural end; asking the engine earlier costs a
    // lock per channel and update.
    const unsigned long long earliestEnd = mStopClock != 0 ? mStopClock : mNaturalEndClock;
    if (earliestEnd != 0 && now < earliestEnd)
        return ZEVO_OK;
    bool playing = false;
    ZEVO_RESULT result = mChannel->isPlaying(&playing);
    if (channelEnded(result) || (result == ZEVO_OK && !playing))
        return ZEVO_TRACE(soundEnded());
    return ZEVO_TRACE(result);
}

ZEVO_RESULT SoundSourceInstrumentInstance::streamFailed()
{
    // The engine leaves a stream whose read failed playing silence: its sound ends here, told to the game.
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "SoundSourceInstrumentInstance::update",
             "Stream of waveform %s failed to read\n", mResource ? GuidText(mResource->id()).c_str() : "");
    ZEVO_RESULT result = mChannel->stop();
    if (result != ZEVO_OK && !channelEnded(result))
        return ZEVO_TRACE(result);
    return ZEVO_TRACE(soundEnded());
}

bool SoundSourceInstrumentInstance::quietUntil(unsigned long long* wake) const
{
    // Until its stop clock or natural end the update asks nothing of the engine (see `update`); a stream is
    // watched for a failed read.
    if (mEnded || !mChannel || mWaiting || mPlayedPending || mReleasing || mStreamSound || isPositionOffsetEnabled()
        || !mModulators.isEmpty())
        return false;
    const unsigned long long end = mStopClock != 0 ? mStopClock : mNaturalEndClock;
    if (end == 0)
        return false;
    if (!mReachedStart && mStartClock < *wake)
        *wake = mStartClock;
    if (end < *wake)
        *wake = end;
    return true;
}

ZEVO_RESULT SoundSourceInstrumentInstance::soundEnded()
{
    mChannel = nullptr;
    mEnded = true;
    if (mPlayedPending) {
        mPlayedPending = false;
        mPlayedReported = true;
        ZEVO_CHECK_RESULT(mOwner->fireCallback(EventCallback_SoundPlayed, mSound));
    }
    if (!mPlayedReported)
        return ZEVO_OK;
    mPlayedReported = false;
    return ZEVO_TRACE(mOwner->fireCallback(EventCallback_SoundStopped, mSound));
}

ZEVO_RESULT SoundSourceInstrumentInstance::close()
{
    if (mEnded || !mChannel)
        return ZEVO_OK;
    ZEVO_RESULT result = mChannel->stop();
    if (result != ZEVO_OK && !channelEnded(result))
        return ZEVO_TRACE(result);
    mPlayedPending = false;
    return ZEVO_TRACE(soundEnded());
}

ZEVO_RESULT InstrumentInstanceManager::add(InstrumentInstance* instance)
{
    ZEVO_RESULT result = mInstances.add(instance);
    if (result != ZEVO_OK)
        InstrumentInstanceFactory::destroyInstrumentInstance(instance);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT InstrumentInstanceManager::scheduleInstrument(InstrumentModel* model, int32_t tag, unsigned long long start,
                                                          unsigned long long end, uint32_t offset,
                                                          float seekPercent, InstrumentInstance** out)
{
    if (out)
        *out = nullptr;
    if (end != 0 && start >= end) {
        ZEVO_ASSERT_FAILED("end == 0 || clockLess(time, end)");
        return ZEVO_ERR_INTERNAL;
    }
    if (!mOwner) {
        ZEVO_ASSERT_FAILED("owner");
        return ZEVO_ERR_INTERNAL;
    }
    InstrumentInstance* instance = nullptr;
    ZEVO_RESULT result = InstrumentInstanceFactory::createInstrumentInstance(mOwner, model, &instance);
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "InstrumentInstanceManager::scheduleInstrument",
                 "An error occurred while creating instrument instance: %s", GuidText(model->id()).c_str());
        return ZEVO_TRACE(result);
    }
    instance->mTag = tag;
    instance->mParentGroup = mParentGroup;
    instance->mParentManager = this;
    instance->mSeekPercent = seekPercent;
    instance->setParentInstrument(mParentInstrument);
    // Entries of a playlist placed in 3D are placed too; an instrument with an offset distance places itself, as
    // does one whose distance a parameter or a modulator moves.
    const ModelProperty* distance = model->findProperty(kOffsetDistanceIndex);
    const bool distanceMoves =
        distance && (distance->controllers().count() > 0 || distance->modulators().count() > 0);
    result = instance->setPositionOffsetEnabled(mPositionOffsetEnabled || model->m3DDistanceOffset != 0.0f
                                                || distanceMoves);
    // Its property records become property instances; volume, pitch and the position offset reach it either way.
    if (result == ZEVO_OK && mOwner->factory())
        result = mOwner->factory()->createPropertyInstances(instance);
    for (uint32_t index : { PropertyIndex::Volume, PropertyIndex::Pitch, kOffsetAzimuthIndex, kOffsetElevationIndex,
                            kOffsetDistanceIndex })
        if (result == ZEVO_OK)
            result = instance->refreshProperty(index);
    for (uint32_t index : { kStartOffsetMillisecondsIndex, kStartOffsetPercentIndex })
        if (result == ZEVO_OK)
            result = instance->refreshProperty(index);
    if (result == ZEVO_OK)
        result = instance->prepare();
    if (result != ZEVO_OK) {
        InstrumentInstanceFactory::destroyInstrumentInstance(instance);
        return ZEVO_TRACE(result);
    }
    ZEVO_CHECK_RESULT(add(instance));
    instance->modulators().mRate = mOwner->playback()->outputRate();
    ZEVO_CHECK_RESULT(instance->modulators().start(start));
    // Its own start offset in milliseconds starts it that far into its content, any lateness on top.
    const float milliseconds = instance->startOffsetMilliseconds();
    if (milliseconds > 0.0f) {
        const double samples = (double)milliseconds * (TIMELINE_RATE / 1000);
        offset = addPositions(samples >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)samples, offset);
    }
    ZEVO_CHECK_RESULT(offset > 0 ? instance->startPartWay(start, end, offset) : instance->start(start, end));
    if (out)
        *out = instance;
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::setPositionOffsetEnabled(bool enabled)
{
    mPositionOffsetEnabled = enabled;
    for (int i = 0; i < mInstances.count(); i++)
        ZEVO_CHECK_RESULT(mInstances[i]->setPositionOffsetEnabled(enabled));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::destroyAt(int i)
{
    InstrumentInstance* instance = mInstances[i];
    mInstances.erase(i);
    ZEVO_RESULT result = mOwner && mCountsInstances ? mOwner->instrumentInstanceEnded(instance) : ZEVO_OK;
    InstrumentInstanceFactory::destroyInstrumentInstance(instance);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT InstrumentInstanceManager::update(unsigned long long now)
{
    mClock = now;
    for (int i = 0; i < mInstances.count();) {
        InstrumentInstance* instance = mInstances[i];
        instance->modulators().setCurrentClock(now);
        instance->noteClock(now);
        ZEVO_CHECK_RESULT(instance->update(now));
        if (instance->hasEnded()) {
            ZEVO_CHECK_RESULT(destroyAt(i));
            continue;
        }
        i++;
    }
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::stopAll(unsigned long long clock)
{
    for (int i = 0; i < mInstances.count(); i++)
        ZEVO_CHECK_RESULT(mInstances[i]->stop(clock, true));
    return ZEVO_OK;
}

InstrumentInstance* InstrumentInstanceManager::findNewestInstance(const ZEVO_GUID& id) const
{
    for (int i = mInstances.count() - 1; i >= 0; i--)
        if (mInstances[i]->model()->id() == id)
            return mInstances[i];
    return nullptr;
}

ZEVO_RESULT InstrumentInstanceManager::stopInstrument(const ZEVO_GUID& id, unsigned long long clock, bool immediate,
                                                      bool)
{
    // Modulators are not played yet, so no instance has a release stage to prefer.
    for (int i = mInstances.count() - 1; i >= 0; i--) {
        InstrumentInstance* instance = mInstances[i];
        if (instance->model()->id() != id)
            continue;
        ZEVO_CHECK_RESULT(instance->stop(clock != 0 ? clock : mClock, immediate));
        return instance->hasEnded() ? ZEVO_TRACE(destroyAt(i)) : ZEVO_OK;
    }
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::stopOldestForPolyphony(const ZEVO_GUID& id, unsigned long long clock, int limit)
{
    if (limit <= 0) {
        ZEVO_ASSERT_FAILED("polyphonyLimit > 0");
        return ZEVO_ERR_INTERNAL;
    }
    int sounding = 0;
    int oldest = -1;
    for (int i = 0; i < mInstances.count(); i++) {
        InstrumentInstance* instance = mInstances[i];
        // Scheduled instances that have not started yet, releasing and cut ones do not count.
        if (instance->model()->id() != id || !instance->isPlayingOrStopping())
            continue;
        if (oldest < 0)
            oldest = i;
        sounding++;
    }
    if (sounding < limit)
        return ZEVO_OK;
    InstrumentInstance* instance = mInstances[oldest];
    ZEVO_CHECK_RESULT(instance->stop(clock, true));
    return instance->hasEnded() ? ZEVO_TRACE(destroyAt(oldest)) : ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::stopOldest(unsigned long long clock)
{
    for (int i = 0; i < mInstances.count(); i++)
        if (mInstances[i]->isPlayingOrStopping())
            return ZEVO_TRACE(mInstances[i]->stop(clock, true));
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::removeInstancesOf(const ZEVO_GUID& id)
{
    for (int i = 0; i < mInstances.count();) {
        InstrumentInstance* instance = mInstances[i];
        if (instance->model()->id() != id) {
            i++;
            continue;
        }
        mInstances.erase(i);
        ZEVO_RESULT closed = instance->close();
        InstrumentInstanceFactory::destroyInstrumentInstance(instance);
        ZEVO_CHECK_RESULT(closed);
    }
    return ZEVO_OK;
}

ZEVO_RESULT InstrumentInstanceManager::destroyInstance(InstrumentInstance* instance)
{
    for (int i = 0; i < mInstances.count(); i++)
        if (mInstances[i] == instance)
            return ZEVO_TRACE(destroyAt(i));
    ZEVO_ASSERT_FAILED("instrument");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT InstrumentInstanceManager::close()
{
    ZEVO_RESULT result = ZEVO_OK;
    while (mInstances.count() > 0) {
        InstrumentInstance* instance = mInstances.last();
        mInstances.erase(mInstances.count() - 1);
        ZEVO_RESULT closed = instance->close();
        if (result == ZEVO_OK)
            result = closed;
        InstrumentInstanceFactory::destroyInstrumentInstance(instance);
    }
    mInstances.clear();
    return ZEVO_TRACE(result);
}

} // namespace Zevo
