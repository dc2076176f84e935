/*
 * Plays one event inside another: the instrument creates a nested event instance paused, hangs its
 * master track under the group it plays into, and lets it run when the owner schedules it. Control
 * runs through prepare, then start, then update on later passes, with stop, setEndTime, release or
 * close shaping the end. Volume, pitch, place in the world and stub values flow down into the
 * nested instance, while programmer sound requests and plug-in reports flow up to the owner. A set
 * mEnded or a null mEventInstance means that nothing is left to play, and the scheduling methods
 * test both before they touch the nested instance. Window clocks are on the parent group's clock,
 * so code that works on the nested master track's own clock scales by that group's pitch.
 */
#include "zevo_playback_nested.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_held.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_mixmatrix.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_snapshot.h"
#include "zevo_playback_timeline.h"
#include "zevo_playbacksystem.h"
#include "zevo_property.h"
#include "zevo_timelinemodel.h"

#include <string.h>

namespace Zevo {

namespace {

/// Property indices an event instrument handles itself.
const uint32_t kSnapshotIntensityIndex = 3;
const uint32_t kOffsetAzimuthIndex = PropertyIndex::OffsetAzimuth;
const uint32_t kOffsetElevationIndex = PropertyIndex::OffsetElevation;
const uint32_t kOffsetDistanceIndex = PropertyIndex::OffsetDistance;
/// A parameter stub's initial value at or above this was never set.
const float kUnsetValue = 3.4028235e38f;

} // namespace

EventInstrumentInstance::EventInstrumentInstance(EventInstance* owner, EventInstrumentModel* model)
    : InstrumentInstance(owner, model)
{
}

EventInstrumentInstance::~EventInstrumentInstance()
{
    // Three observer bases each bring their own node, so every call has to name its base. They
    // leave first, so that no model edit arrives while the nested instance is being torn down.
    EventInstrumentModelObserver::observerNode()->removeNode();
    RoutableObserver::observerNode()->removeNode();
    BusModelObserver::observerNode()->removeNode();
    EventInstance* nested = mEventInstance;
    // Cleared before the teardown below: a call that comes back into this instance during stop or
    // destroy finds no nested instance and returns early.
    mEventInstance = nullptr;
    if (!nested)
        return;
    nested->setNestedOwner(nullptr);
    // Nothing the nested instance reports from here on reaches this instance, but for the programmer sounds it
    // gives back as it goes.
    if (nested->leaveNestedOwner(mOwner) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("nested->leaveNestedOwner(mOwner) == ZEVO_OK");
    // destroy() is reached only when the stop succeeded; a failed stop is reported and the
    // instance is not destroyed here.
    if (nested->stop(StopMode_Immediate, true) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mEventInstance->stop(EventInstance::StopMode_Immediate) == ZEVO_OK");
    else if (nested->destroy() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mEventInstance->destroy() == ZEVO_OK");
}

EventInstrumentModel* EventInstrumentInstance::eventInstrument() const
{
    // The constructor takes an EventInstrumentModel and hands it to the base, so the downcast
    // holds for the life of the instance.
    return static_cast<EventInstrumentModel*>(mModel);
}

bool EventInstrumentInstance::isNestedAlready() const
{
    const ZEVO_GUID& nested = eventInstrument()->mEvent;
    // Climbs from the owner through each nesting instrument to that instrument's owner. If A plays
    // B and an instrument in B names A, the walk sees B, then A, and returns true. Starting at the
    // owner itself also catches an event that names itself.
    for (EventInstance* e = mOwner; e; e = e->nestedOwner() ? e->nestedOwner()->owner() : nullptr)
        if (e->model()->id() == nested)
            return true;
    return false;
}

ZEVO_RESULT EventInstrumentInstance::prepare()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    EventInstrumentModel* model = eventInstrument();
    if (!guidIsValid(model->mEvent)) {
        ZEVO_ASSERT_FAILED("instrument->event().isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    // A bank whose events nest one another would nest without end.
    if (isNestedAlready()) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstrumentInstance::prepare",
                 "Event instrument %s nests event %s, which already plays above it; it plays nothing.\n",
                 GuidText(model->id()).c_str(), GuidText(model->mEvent).c_str());
        // Ended with ZEVO_OK rather than an error, so the owner carries on: start, stop and update
        // return at once for an ended instrument.
        mEnded = true;
        return ZEVO_OK;
    }
    // A playlist's group takes precedence over the track, which matters because entries of a
    // playlist have no routing of their own.
    ChannelGroup* parent = mParentGroup ? mParentGroup : (mTrack ? mTrack->channelGroup() : nullptr);
    if (!parent) {
        ZEVO_ASSERT_FAILED("track");
        return ZEVO_ERR_INTERNAL;
    }
    PlaybackSystem* playback = mOwner->playback();
    ZEVO_RESULT result = playback->createNestedEventInstance(model->mEvent, mOwner, &mEventInstance);
    if (result == ZEVO_ERR_OBJECT_NOTFOUND) {
        // The nested event's bank is not loaded: the rest of the event plays on without it.
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstrumentInstance::prepare",
                 "Event instrument %s: nested event %s is not loaded.\n", GuidText(model->id()).c_str(),
                 GuidText(model->mEvent).c_str());
        mEnded = true;
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(result);
    // The back link and the callback interface are in place before fireCreated below, so whatever
    // the nested instance reports from then on finds its way to this instrument.
    mEventInstance->setNestedOwner(this);
    ZEVO_CHECK_RESULT(mEventInstance->setCallbackInterface(this));
    // The nested event may fall idle and still be started again by a parameter, so idleness alone
    // does not stop it until release() turns this on.
    ZEVO_CHECK_RESULT(mEventInstance->setStopWhenIdle(false));
    // Paused until its window is set, under the group the instrument plays into, running on its clock.
    ChannelGroup* group = mEventInstance->masterTrack()->channelGroup();
    ZEVO_CHECK_RESULT(group->setPaused(true));
    ZEVO_CHECK_RESULT(parent->addGroup(group, true, &mConnection));
    ZEVO_CHECK_RESULT(updateMixMatrix());
    ZEVO_CHECK_RESULT(mEventInstance->fireCreated());
    // Registered only now that the nested instance exists and is connected, since a notification
    // handled earlier would find neither.
    ZEVO_CHECK_RESULT(model->mEventInstrumentObservers.registerObserver(this));
    // A playlist's entry plays into the playlist's group and is never routed.
    if (mParentGroup)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(observeTrack());
    return ZEVO_TRACE(model->mRoutableObservers.registerObserver(this));
}

ZEVO_RESULT EventInstrumentInstance::observeTrack()
{
    // Leaving the old bus first lets the same node move from track to track. Without a track it
    // stays out of any list, and no format edit arrives.
    BusModelObserver::observerNode()->removeNode();
    return mTrack ? ZEVO_TRACE(mTrack->model()->mBusObservers.registerObserver(this)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::checkRoutable(Routable* routable) const
{
    if (!mEventInstance) {
        ZEVO_ASSERT_FAILED("mEventInstance");
        return ZEVO_ERR_INTERNAL;
    }
    // The cast moves the model pointer to its Routable base, so that both sides of the comparison
    // point at the same subobject.
    if (routable != static_cast<Routable*>(mModel)) {
        ZEVO_ASSERT_FAILED("mModel.get() == routable");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::onSetOutput(Routable* routable, const ZEVO_GUID& bus)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    BusInstance* track = nullptr;
    ZEVO_CHECK_RESULT(mOwner->getTrack(bus, &track));
    // Stored before observeTrack, which registers with whatever mTrack holds at that moment.
    mTrack = track;
    ZEVO_CHECK_RESULT(observeTrack());
    // Already under that group, the engine keeps the connection it has and makes none.
    DSPConnection* made = nullptr;
    ZEVO_CHECK_RESULT(track->channelGroup()->addGroup(mEventInstance->masterTrack()->channelGroup(), true, &made));
    if (made)
        mConnection = made;
    // Has to come before updateMixMatrix, because connection() returns null as long as the flag is
    // set.
    mRouteRemoved = false;
    return ZEVO_TRACE(updateMixMatrix());
}

ZEVO_RESULT EventInstrumentInstance::onClearOutput(Routable* routable, const ZEVO_GUID&)
{
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    // Its track no longer takes it: neither that track's format edits nor the instrument's reach the nested
    // output until it is routed again.
    BusModelObserver::observerNode()->removeNode();
    mTrack = nullptr;
    // mConnection keeps its pointer and is merely hidden by connection(), so a later onSetOutput
    // into the same group, which makes no new connection, can use it again.
    mRouteRemoved = true;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::onSetOutputChannelLayout(Routable* routable, int, int)
{
    ZEVO_CHECK_RESULT(checkRoutable(routable));
    return ZEVO_TRACE(updateMixMatrix());
}

ZEVO_RESULT EventInstrumentInstance::onSetInputChannelLayout(BusModel* bus, int)
{
    if (!mTrack || bus != mTrack->model()) {
        ZEVO_ASSERT_FAILED("mParentTrack == bus");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(updateMixMatrix());
}

ZEVO_RESULT EventInstrumentInstance::updateMixMatrix()
{
    // The matrix goes on the connection between the two groups, turning the instrument's output
    // format into the parent's speaker mode. It is worked out again whenever either format or the
    // route changes.
    return ZEVO_TRACE(applyDefaultMixMatrix(mOwner->playback()->mSystem, (int)mModel->mOutputSpeakerMode, 0,
                                            parentSpeakerMode(), connection()));
}

ZEVO_RESULT EventInstrumentInstance::start(unsigned long long startClock, unsigned long long stopClock)
{
    // The window is kept even when nothing will play, and stop, setEndTime and naturalEndClock
    // measure against it later.
    mStartClock = startClock;
    mStopClock = stopClock;
    if (mEnded || !mEventInstance)
        return ZEVO_OK;
    EventInstance* nested = mEventInstance;
    TimelineInstance& timeline = nested->timeline();
    // A looping instrument or a nested snapshot has no end of its own here: the timeline loops
    // without limit and the window end, or a stop, finishes it. This also makes hasFiniteLength
    // return false from now on.
    if ((mModel->mLoopCount != 0) || nested->snapshotInstance())
        ZEVO_CHECK_RESULT(timeline.setLoopCount(-1));
    // Intensity, stub values, volume, pitch and position are all pushed down before the group is
    // unpaused, so the first audible samples already carry them.
    ZEVO_CHECK_RESULT(refreshProperty(kSnapshotIntensityIndex));
    EventInstrumentModel* model = eventInstrument();
    for (LinkedListNode* n = model->mParameterStubs.getNext(); n != &model->mParameterStubs; n = n->getNext())
        ZEVO_CHECK_RESULT(refreshProperty(static_cast<ParameterStub*>(n->getData())->mPropertyIndex));
    ZEVO_CHECK_RESULT(applyOwnerVolume());
    ZEVO_CHECK_RESULT(applyOwnerPitch());
    ZEVO_CHECK_RESULT(followOwner3D());
    // The nested master track runs from now on, in step with the group above it (a start delay would hold
    // its clock until then, and the nested timeline would no longer know where its clock stands): its
    // timeline begins where that clock meets the start clock.
    ChannelGroup* group = nested->masterTrack()->channelGroup();
    unsigned long long localClock = 0, parentClock = 0;
    float pitch = 1.0f;
    // Both clocks and the pitch are read while the group is still paused, so the delay is measured
    // from the point where its own clock begins to run.
    ZEVO_CHECK_RESULT(group->getDSPClock(&localClock, &parentClock));
    ZEVO_CHECK_RESULT(group->getPitch(&pitch));
    // Converts the wait from parent ticks to nested ticks, rounded to the nearest. With a start
    // clock of 10000, a parent clock of 9000 and a pitch of 2, the delay is 2000. A start clock
    // already passed gives 0.
    mLocalStartDelay = startClock > parentClock ? (unsigned long long)((double)(startClock - parentClock) * pitch + 0.5) : 0;
    ZEVO_CHECK_RESULT(group->setPaused(false));
    // Where the nested timeline begins: how late the start is, plus the start position in percent.
    uint32_t offset = mOffset;
    const float percent = startPercent();
    if (percent != 0.0f && timeline.model()) {
        uint32_t length = 0;
        ZEVO_CHECK_RESULT(timeline.model()->length(&length));
        const float fraction = percent * 0.01f;
        // At exactly 100 percent the length is kept as it is. Other values go through a 20-bit
        // fixed-point factor: 25 percent gives 262144, and a length of 96000 becomes 96000 *
        // 262144 >> 20 = 24000. The product is formed in 64 bits and capped at the 32-bit maximum.
        if (fraction != 1.0f) {
            const unsigned long long scale = (unsigned long long)(uint32_t)(fraction * 1048576.0f);
            const unsigned long long scaled = ((unsigned long long)length * scale) >> 20;
            length = scaled > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)scaled;
        }
        offset = addPositions(offset, length);
    }
    // The position has to be set before nested->start(), which plans the timeline from where it
    // stands.
    ZEVO_CHECK_RESULT(timeline.setPosition(offset));
    ZEVO_CHECK_RESULT(nested->start());
    // From here on update() takes a stopped nested instance as the end of the instrument, and
    // offset changes are passed on at once.
    mStarted = true;
    // The end is given once the nested timeline has planned its start, so that it knows whether it ends.
    if (stopClock != 0) {
        mWindowEnd = stopClock;
        ZEVO_CHECK_RESULT(nested->setDelay(0, stopClock, mModel->mCutoff));
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::stop(unsigned long long clock, bool immediate)
{
    // Recorded ahead of the early return, so the cut is remembered even when there is nothing left
    // to stop.
    if (immediate)
        mCut = true;
    if (mEnded || !mEventInstance)
        return ZEVO_OK;
    // An envelope with a release stage plays it out on the nested instance's level first, and so do the nested
    // event's own (those of its tracks).
    if (!immediate && releaseModulators(clock))
        return ZEVO_OK;
    // The end can move earlier but not past one already set: with a stop clock of 5000, a stop at
    // 8000 still ends at 5000.
    unsigned long long at = clock;
    if (mStopClock != 0 && mStopClock < at)
        at = mStopClock;
    // A cut at or before the start leaves no window at all, so the nested instance is stopped
    // outright.
    if (immediate && at <= mStartClock)
        return ZEVO_TRACE(stopNested());
    // A stop that is not immediate is held to the start clock at the earliest: with a start of
    // 1000, a stop at 500 becomes 1000.
    if (at < mStartClock)
        at = mStartClock;
    mStopClock = at;
    // Giving the same end twice would change nothing. An immediate stop still goes on, because it
    // has to turn the end into a cut even at an unchanged clock.
    if (at == mWindowEnd && !immediate)
        return ZEVO_OK;
    mWindowEnd = at;
    return ZEVO_TRACE(mEventInstance->setDelay(0, at, immediate || mModel->mCutoff));
}

ZEVO_RESULT EventInstrumentInstance::setEndTime(unsigned long long clock)
{
    mStopClock = clock;
    if (mEnded || !mEventInstance)
        return ZEVO_OK;
    // Zero means no end and is passed on to clear the window; any other clock at or before the
    // start leaves nothing to play.
    if (clock != 0 && clock <= mStartClock)
        return ZEVO_TRACE(stopNested());
    mWindowEnd = clock;
    return ZEVO_TRACE(mEventInstance->setDelay(0, clock, true));
}

ZEVO_RESULT EventInstrumentInstance::update(unsigned long long)
{
    if (mEnded)
        return ZEVO_OK;
    if (!mEventInstance) {
        mEnded = true;
        return ZEVO_OK;
    }
    // The stop waits for both sets of modulators. The nested event's own count only if they were
    // keyed off for a release, so an event without one does not hold up the end.
    if (mReleasing && mModulators.allFinished()
        && (!mNestedReleasing || mEventInstance->modulators().allFinished())) {
        mReleasing = false;
        mNestedReleasing = false;
        return ZEVO_TRACE(stopNested());
    }
    // Repeated on each update because the owner may move or change its listeners at any time; an
    // unchanged place costs only the comparison.
    ZEVO_CHECK_RESULT(followOwner3D());
    if (mStarted && mEventInstance->isStopped())
        mEnded = true;
    return ZEVO_OK;
}

bool EventInstrumentInstance::releaseModulators(unsigned long long clock)
{
    // Both results are taken before they are combined. Joined in a single expression with ||, a
    // release stage of the instrument's own would keep the nested modulators from being keyed off.
    const bool own = InstrumentInstance::releaseModulators(clock);
    const bool nested = mEventInstance && releaseNestedModulators(clock);
    mReleasing = own || nested;
    return mReleasing;
}

bool EventInstrumentInstance::releaseNestedModulators(unsigned long long clock)
{
    ModulatorManager& modulators = mEventInstance->modulators();
    // A second stop during the release does not key off again; it gets the first answer, so stop()
    // keeps waiting instead of ending the window.
    if (modulators.isKeyedOff())
        return mNestedReleasing;
    // Without a release stage nothing is keyed off here, and stop() goes on to set the window end.
    if (!modulators.anyNeedsRelease())
        return false;
    // The key-off clock on the nested master track's own clock, which runs at its pitch.
    ChannelGroup* group = mEventInstance->masterTrack()->channelGroup();
    unsigned long long localClock = 0, parentClock = 0;
    float pitch = 1.0f;
    // A clock that can't be read counts as no release stage, so the instrument still ends at its
    // window instead of waiting.
    if (group->getDSPClock(&localClock, &parentClock) != ZEVO_OK || group->getPitch(&pitch) != ZEVO_OK)
        return false;
    // Time before the start clock doesn't count. With a parent clock of 4000, a start of 1000, a
    // key-off at 5000, a pitch of 0.5 and a local clock of 800, the key-off lands at 800 + 500 =
    // 1300.
    const unsigned long long from = parentClock > mStartClock ? parentClock : mStartClock;
    const unsigned long long elapsed = clock > from ? clock - from : 0;
    if (modulators.keyOff(localClock + (unsigned long long)((double)elapsed * pitch + 0.5)) != ZEVO_OK)
        return false;
    mNestedReleasing = true;
    return true;
}

ZEVO_RESULT EventInstrumentInstance::stopNested()
{
    // Set before the stop, so the instrument counts as ended even if the call fails, and a later
    // close() does nothing.
    mEnded = true;
    return mEventInstance ? ZEVO_TRACE(mEventInstance->stop(StopMode_Immediate, false)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::close()
{
    if (mEnded)
        return ZEVO_OK;
    return ZEVO_TRACE(stopNested());
}

ZEVO_RESULT EventInstrumentInstance::release()
{
    if (mEnded || !mEventInstance)
        return ZEVO_OK;
    return ZEVO_TRACE(mEventInstance->setStopWhenIdle(true));
}

bool EventInstrumentInstance::hasFiniteLength() const
{
    // The instrument's endless loop is checked on the model, since the nested timeline's loop
    // count is not changed until start.
    if (mModel->mLoopCount == -1)
        return false;
    return !mEventInstance || mEventInstance->timeline().loopCount() != -1;
}

unsigned long long EventInstrumentInstance::naturalEndClock() const
{
    if (!mEventInstance || !mStarted || mEnded)
        return 0;
    bool finite = false;
    // A failed query is treated like an endless event: 0 tells the caller that no end is known.
    if (mEventInstance->hasFiniteLength(&finite) != ZEVO_OK || !finite)
        return 0;
    // What is left of the nested timeline from where it stands, at the nested master track's pitch, from its
    // start or from now, whichever is later.
    const int rate = mOwner->playback()->outputRate();
    const TimelineInstance& timeline = mEventInstance->timeline();
    const unsigned long long position = timelineSamplesToTicks(timeline.getPosition(), rate);
    const unsigned long long length = timelineSamplesToTicks(timeline.length(), rate);
    // Clamped at 0, because unsigned subtraction would wrap to a huge value if the position were
    // past the length.
    const unsigned long long remaining = length > position ? length - position : 0;
    ChannelGroup* group = mEventInstance->masterTrack()->channelGroup();
    unsigned long long localClock = 0, parentClock = 0;
    float pitch = 1.0f;
    if (group->getDSPClock(&localClock, &parentClock) != ZEVO_OK || group->getPitch(&pitch) != ZEVO_OK
        || !(pitch > 0.0f))
        return 0;
    // Dividing by the pitch turns nested ticks back into parent ticks. With 72000 ticks left, a
    // pitch of 1.5 and the later clock at 10000, the end is 10000 + 48000 = 58000. The test above
    // refuses a pitch of zero, below zero or NaN, which would make the division meaningless.
    const unsigned long long from = parentClock > mStartClock ? parentClock : mStartClock;
    return from + (unsigned long long)((double)remaining / pitch + 0.5);
}

ZEVO_RESULT EventInstrumentInstance::setFadeVolume(float gain)
{
    // An exact comparison is enough here: it only saves a repeated call with the same gain.
    if (gain == mFadeVolume)
        return ZEVO_OK;
    mFadeVolume = gain;
    return ZEVO_TRACE(applyOwnerVolume());
}

ZEVO_RESULT EventInstrumentInstance::applyOwnerVolume()
{
    return mEventInstance ? ZEVO_TRACE(mEventInstance->setOwnerVolume(outputGain())) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::applyOwnerPitch()
{
    return mEventInstance ? ZEVO_TRACE(mEventInstance->setOwnerPitch(mPitchRatio)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::applyPropertyValue(uint32_t index, float value, bool force)
{
    // Volume arrives in decibels and is converted to a gain, while the extra gain is stored as
    // given. Both end up in the one owner volume of the nested instance.
    if (index == PropertyIndex::Volume || index == PropertyIndex::ExtraGain) {
        if (index == PropertyIndex::Volume)
            mGain = decibelsToGain(value);
        else
            mExtraGain = value;
        return ZEVO_TRACE(applyOwnerVolume());
    }
    if (index == PropertyIndex::Pitch) {
        mPitchRatio = semitonesToRatio(value);
        return ZEVO_TRACE(applyOwnerPitch());
    }
    if (index == kOffsetAzimuthIndex || index == kOffsetElevationIndex || index == kOffsetDistanceIndex) {
        // The base has to take the new offset first, since followOwner3D reads the resulting world
        // place. Before the start nothing is pushed, because start() does so itself.
        ZEVO_CHECK_RESULT(InstrumentInstance::applyPropertyValue(index, value, force));
        return mStarted ? ZEVO_TRACE(followOwner3D()) : ZEVO_OK;
    }
    return ZEVO_TRACE(InstrumentInstance::applyPropertyValue(index, value, force));
}

ZEVO_RESULT EventInstrumentInstance::applyProperty(uint32_t index, float value)
{
    if (index == kSnapshotIntensityIndex) {
        SnapshotInstance* snapshot = mEventInstance ? mEventInstance->snapshotInstance() : nullptr;
        // A nested event that holds no snapshot accepts the intensity and ignores it.
        return snapshot ? ZEVO_TRACE(snapshot->setInstrumentIntensity(value)) : ZEVO_OK;
    }
    if (index < PropertyIndex::FirstGenericIndex) {
        ZEVO_ASSERT_FAILED("index >= PropertyIndex::FirstGenericIndex");
        return ZEVO_ERR_INTERNAL;
    }
    // Stubs are looked up by property index here and by parameter in refreshStub; the index is
    // what ties a property value to the nested parameter.
    const ParameterStub* stub = eventInstrument()->findStubByIndex(index);
    if (!stub) {
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
    // A stub without a value leaves the parameter at its own initial value.
    if (value >= kUnsetValue || !mEventInstance)
        return ZEVO_OK;
    ParameterInstance* parameter = mEventInstance->findParameterInstance(stub->mParameter);
    // A parameter the nested event has no instance of is passed over without an error.
    return parameter ? ZEVO_TRACE(parameter->setUserValue(value)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::followOwner3D()
{
    if (!mEventInstance)
        return ZEVO_OK;
    const ZEVO_3D_ATTRIBUTES world = worldAttributes();
    // Bytes are compared rather than values, so at worst equal numbers stored differently, such as
    // 0.0 and -0.0, cause one extra update. The listener mask is part of the test because it can
    // change while the place stays the same.
    if (memcmp(&world, &mEventInstance->attributes(), sizeof(world)) == 0
        && mEventInstance->listenerMask() == mOwner->listenerMask())
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mEventInstance->setListenerMask(mOwner->listenerMask()));
    return ZEVO_TRACE(mEventInstance->set3DAttributes(world));
}

ZEVO_RESULT EventInstrumentInstance::positionOffsetChanged()
{
    return mStarted ? ZEVO_TRACE(followOwner3D()) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::nestedEventDestroyed(EventInstance* instance)
{
    if (instance != mEventInstance)
        ZEVO_ASSERT_FAILED("mEventInstance == instance");
    // The instance reports its instruments' ends and its own destruction after this one has gone.
    if (instance && instance->callbackInterface() == this && instance->leaveNestedOwner(mOwner) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("instance->leaveNestedOwner(mOwner) == ZEVO_OK");
    // Cleared before destroyInstance, so that the destructor finds no nested instance and does not
    // stop and destroy one that is already going.
    mEventInstance = nullptr;
    mEnded = true;
    if (!mParentManager) {
        ZEVO_ASSERT_FAILED("mParentManager");
        return ZEVO_ERR_INTERNAL;
    }
    // Destroys this instance: nothing may follow.
    return ZEVO_TRACE(mParentManager->destroyInstance(this));
}

ZEVO_RESULT EventInstrumentInstance::refreshStub(const ZEVO_GUID& parameter)
{
    const ParameterStub* stub = eventInstrument()->findStub(parameter);
    // A parameter without a stub is no error; there is simply nothing to apply.
    return stub ? ZEVO_TRACE(refreshProperty(stub->mPropertyIndex)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::onCreateParameterStub(EventInstrumentModel*, const ZEVO_GUID& parameter, int)
{
    // A stub created while the event plays takes effect at once, by the same path as an edited
    // initial value.
    return ZEVO_TRACE(refreshStub(parameter));
}

ZEVO_RESULT EventInstrumentInstance::onSetParameterStubInitialValue(EventInstrumentModel*, const ZEVO_GUID& parameter,
                                                                   float)
{
    return ZEVO_TRACE(refreshStub(parameter));
}

ZEVO_RESULT EventInstrumentInstance::onSetSnapshotIntensity(EventInstrumentModel*, float)
{
    return ZEVO_TRACE(refreshProperty(kSnapshotIntensityIndex));
}

// Answers ZEVO_OK and passes nothing on, so the nested event's lifecycle does not look like the
// owner's.
ZEVO_RESULT EventInstrumentInstance::eventCallback(EventInstance*, uint32_t, void*) { return ZEVO_OK; }

ZEVO_RESULT EventInstrumentInstance::createProgrammerSound(EventInstance*, const ZEVO_GUID& instrument, const char* name,
                                                          Sound** sound, int* subsoundIndex)
{
    // The request goes out with the owner in place of the nested instance. If the owner is itself
    // nested, its interface is another event instrument, which repeats this step one level up.
    // Without an interface the result is ZEVO_OK and the sound and subsound index stay untouched.
    EventInstance::CallbackInterface* iface = mOwner->callbackInterface();
    return iface ? ZEVO_TRACE(iface->createProgrammerSound(mOwner, instrument, name, sound, subsoundIndex)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::destroyProgrammerSound(EventInstance*, const ZEVO_GUID& instrument,
                                                           const char* name, Sound* sound, int subsoundIndex)
{
    // Takes the same way up as the request did, so the sound is given back to the interface that
    // supplied it.
    EventInstance::CallbackInterface* iface = mOwner->callbackInterface();
    return iface ? ZEVO_TRACE(iface->destroyProgrammerSound(mOwner, instrument, name, sound, subsoundIndex)) : ZEVO_OK;
}

ZEVO_RESULT EventInstrumentInstance::pluginCreated(EventInstance*, const char* name, DSP* dsp)
{
    // Goes through the InstrumentOwner base, whose form of the call carries no instance: the
    // effect is reported as one of the owner's.
    InstrumentOwner* owner = mOwner;
    return ZEVO_TRACE(owner->pluginCreated(name, dsp));
}

ZEVO_RESULT EventInstrumentInstance::pluginDestroyed(EventInstance*, const char* name, DSP* dsp)
{
    InstrumentOwner* owner = mOwner;
    return ZEVO_TRACE(owner->pluginDestroyed(name, dsp));
}

ZEVO_RESULT createEventInstrumentInstance(EventInstance* owner, EventInstrumentModel* model, InstrumentInstance** out)
{
    *out = poolNew<EventInstrumentInstance>(ZEVO_SRC, __LINE__, owner, model);
    // On failure the caller's pointer has already been set to null, so it holds no stale instance.
    // On success the instance has yet to be prepared and owns no nested event.
    if (!*out) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    return ZEVO_OK;
}

} // namespace Zevo
