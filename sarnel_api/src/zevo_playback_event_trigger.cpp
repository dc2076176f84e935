// Event instance triggering and content: the trigger state of each instrument counts its timeline and
// parameter conditions; an instrument whose conditions all hold is handed to the scheduler, and one that
// stops being fully met is stopped. Also the event's parameter instances and sheets, its tracks, the
// quantised delay the scheduler uses and the programmer sound requests.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_event.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_scheduling.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

TriggerState* EventInstance::findTriggerState(const ZEVO_GUID& id) const
{
    for (LinkedListNode* node = mTriggerStates.getNext(); node != &mTriggerStates; node = node->getNext()) {
        TriggerState* state = static_cast<TriggerState*>(node->getData());
        if (state->mInstrument->id() == id)
            return state;
    }
    return nullptr;
}

ZEVO_RESULT EventInstance::getOrCreateTriggerState(const ZEVO_GUID& id, TriggerState** out)
{
    *out = findTriggerState(id);
    if (*out)
        return ZEVO_OK;
    InstrumentModel* instrument = mLookup->get<InstrumentModel>(id);
    if (!instrument) {
        ZEVO_ASSERT_FAILED("instrument");
        return ZEVO_ERR_INTERNAL;
    }
    TriggerState* state = makeIn<TriggerState>(mTriggerSlots, ZEVO_SRC, __LINE__);
    if (!state) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // Set before the state is listed, because findTriggerState reads the instrument of the states
    // it passes without checking for null.
    state->mInstrument = instrument;
    mTriggerStates.addTail(&state->mNode);
    *out = state;
    return ZEVO_OK;
}

// Destruction must take the state off mTriggerStates as well: destroyContent keeps destroying the
// first state until the list is empty.
void EventInstance::destroyTriggerState(TriggerState* state) { destroyIn(mTriggerSlots, state, ZEVO_SRC, __LINE__); }

// Counts one more condition as met and schedules the instrument at the moment the last one joins.
// With two conditions the first call moves the count to 1 and does nothing more; the second moves
// it to 2 and schedules. A call when all are already met is refused as an internal error.
ZEVO_RESULT EventInstance::updateTrigger(TriggerState* state, Scheduler* scheduler)
{
    if (state->mTriggerCount >= state->conditionCount()) {
        ZEVO_ASSERT_FAILED("state->mTriggerCount < state->conditionCount()");
        return ZEVO_ERR_INTERNAL;
    }
    state->mTriggerCount++;
    if (state->mTriggerCount != state->conditionCount())
        return ZEVO_OK;
    // The inactive scheduler is a placeholder passed while content is built, when the conditions
    // are added as not met. It is not meant to start an instrument, so completing the conditions
    // with it is an error.
    if (scheduler == Scheduler::inactive()) {
        ZEVO_ASSERT_FAILED("scheduler != Scheduler::inactive()");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(scheduler->schedule(state));
}

ZEVO_RESULT EventInstance::stopTriggeredInstrument(TriggerState* state, unsigned long long clock, bool preferRelease)
{
    // The manager is chosen by the state's current mIsTimelocked, so the flag has to match the way
    // the instrument was started, or the stop is sent to the wrong manager.
    InstrumentInstanceManager& manager = state->mIsTimelocked ? mTimelockedInstrumentManager : mTriggeredInstrumentManager;
    return ZEVO_TRACE(manager.stopInstrument(state->mInstrument->id(), clock, state->mIsTimelocked, preferRelease));
}

// The counterpart of updateTrigger: it stops the instrument only when the count leaves its full
// value. With three conditions, 3 to 2 stops and 2 to 1 does not. stopped tells the caller whether
// a stop was requested, even if that stop then fails.
ZEVO_RESULT EventInstance::decrementTrigger(TriggerState* state, unsigned long long clock, bool preferRelease,
                                            bool* stopped)
{
    *stopped = false;
    if (state->mTriggerCount <= 0) {
        ZEVO_ASSERT_FAILED("state->mTriggerCount > 0");
        return ZEVO_ERR_INTERNAL;
    }
    const bool wasMet = state->mTriggerCount == state->conditionCount();
    state->mTriggerCount--;
    if (!wasMet)
        return ZEVO_OK;
    *stopped = true;
    return ZEVO_TRACE(stopTriggeredInstrument(state, clock, preferRelease));
}

// Takes a condition away altogether, where decrementTrigger only marks one as no longer met. The
// state keeps counts and not which conditions are met, so the caller has to say whether this one
// was. When the last condition goes, the state is destroyed and the caller must not use it again.
ZEVO_RESULT EventInstance::removeCondition(TriggerState* state, bool wasMet, bool isFixed)
{
    int32_t& count = isFixed ? state->mFixedConditionCount : state->mVariableConditionCount;
    if (count <= 0) {
        ZEVO_ASSERT_FAILED(isFixed ? "state->mFixedConditionCount > 0" : "state->mVariableConditionCount > 0");
        return ZEVO_ERR_INTERNAL;
    }
    count--;
    if (state->conditionCount() == 0) {
        InstrumentInstanceManager& manager =
            state->mIsTimelocked ? mTimelockedInstrumentManager : mTriggeredInstrumentManager;
        // The result is kept until the state is gone, so a failure here does not leave a state
        // with no conditions in the list.
        ZEVO_RESULT result = manager.removeInstancesOf(state->mInstrument->id());
        destroyTriggerState(state);
        return ZEVO_TRACE(result);
    }
    // A met condition leaves both tallies: two met out of three become one out of two.
    if (wasMet && state->mTriggerCount > 0)
        state->mTriggerCount--;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::scheduleForParameter(TriggerState* state)
{
    // Parameters can move at any time, so the start is aligned by the instrument's own
    // quantization; timeline activations bring their own scheduler instead.
    Scheduler scheduler = mTimeline.makeScheduler();
    scheduler.setQuantization(state->mInstrument->mQuantization);
    return ZEVO_TRACE(updateTrigger(state, &scheduler));
}

ZEVO_RESULT EventInstance::addParameterCondition(const ZEVO_GUID& id, bool isMet, bool isFixed)
{
    TriggerState* state = nullptr;
    ZEVO_CHECK_RESULT(getOrCreateTriggerState(id, &state));
    (isFixed ? state->mFixedConditionCount : state->mVariableConditionCount)++;
    if (isMet) {
        state->mTriggerCount++;
        // A condition that is already met cannot change whether the others hold: two of two become
        // three of three and the instrument plays on, one of two becomes two of three and it keeps
        // waiting. Only a first condition has to start it from here.
        if (state->conditionCount() != 1)
            return ZEVO_OK;
        // The only condition: it was counted above, so the scheduler gets the state as it is.
        Scheduler scheduler = mTimeline.makeScheduler();
        scheduler.setQuantization(state->mInstrument->mQuantization);
        return ZEVO_TRACE(scheduler.schedule(state));
    }
    // The new condition is in the total but not in the count, so equality means that all the
    // others were met and the instrument could be playing. Two of two has become two of three, and
    // it is stopped.
    if (state->mTriggerCount == state->conditionCount() - 1)
        return ZEVO_TRACE(stopTriggeredInstrument(state, 0, false));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::removeParameterCondition(const ZEVO_GUID& id, bool wasMet, bool isFixed)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(removeCondition(state, wasMet, isFixed));
}

ZEVO_RESULT EventInstance::triggerInstrument(const ZEVO_GUID& id)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(scheduleForParameter(state));
}

ZEVO_RESULT EventInstance::untriggerInstrument(const ZEVO_GUID& id, unsigned long long clock)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    bool stopped = false;
    return ZEVO_TRACE(decrementTrigger(state, clock, true, &stopped));
}

// Moves one condition between the fixed and the variable tally. The total stays the same, so the
// met count still fits and nothing is started or stopped.
ZEVO_RESULT EventInstance::setConditionFixed(const ZEVO_GUID& id, bool isFixed)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    if (isFixed) {
        if (state->mVariableConditionCount <= 0) {
            ZEVO_ASSERT_FAILED("state->mVariableConditionCount > 0");
            return ZEVO_ERR_INTERNAL;
        }
        state->mVariableConditionCount--;
        state->mFixedConditionCount++;
        return ZEVO_OK;
    }
    if (state->mFixedConditionCount <= 0) {
        ZEVO_ASSERT_FAILED("state->mFixedConditionCount > 0");
        return ZEVO_ERR_INTERNAL;
    }
    state->mFixedConditionCount--;
    state->mVariableConditionCount++;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::addTimelineCondition(const ZEVO_GUID& id, Scheduler* scheduler, bool isTimelocked,
                                                unsigned long long timelockedStartTime, bool active)
{
    TriggerState* state = nullptr;
    ZEVO_CHECK_RESULT(getOrCreateTriggerState(id, &state));
    state->mHasTimelineCondition = true;
    // Taken before the new condition is counted, so that both branches below can ask about the
    // conditions that were there already.
    const int others = state->conditionCount();
    state->mVariableConditionCount++;
    // Where the instrument plays follows its placement even before the cursor reaches it.
    state->mIsTimelocked = isTimelocked;
    if (active) {
        state->mTriggerCount++;
        state->mIsActiveOnTimeline = true;
        state->mTimelockedStartTime = timelockedStartTime;
        return others == 0 ? ZEVO_TRACE(scheduler->schedule(state)) : ZEVO_OK;
    }
    // One met parameter condition out of one becomes one out of two, and the instrument stops
    // until the cursor arrives. Testing others > 0 skips a new state, where 0 == 0 would ask for a
    // stop with nothing to stop.
    if (state->mTriggerCount == others && others > 0)
        return ZEVO_TRACE(stopTriggeredInstrument(state, 0, false));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::removeTimelineCondition(const ZEVO_GUID& id, bool wasTimelocked)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    const bool wasActive = state->mIsActiveOnTimeline;
    state->mIsActiveOnTimeline = false;
    state->mHasTimelineCondition = false;
    // Worked out in advance: with a total of 1 removeCondition destroys the state, and the start
    // time below must then not be touched.
    const bool last = state->conditionCount() == 1;
    ZEVO_CHECK_RESULT(removeCondition(state, wasActive, false));
    if (wasTimelocked && !last)
        state->mTimelockedStartTime = 0;
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::activateOnTimeline(const ZEVO_GUID& id, Scheduler* scheduler, bool isTimelocked,
                                              unsigned long long timelockedStartTime, bool tolerateActive)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    if (state->mIsActiveOnTimeline) {
        if (tolerateActive)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("!state->mIsActiveOnTimeline");
        return ZEVO_ERR_INTERNAL;
    }
    // Only a timelocked instrument has a start time to follow; for any other it must be 0, which
    // deactivateOnTimeline checks again.
    if (!isTimelocked && timelockedStartTime != 0) {
        ZEVO_ASSERT_FAILED("isTimelocked || (timelockedStartTime == 0)");
        return ZEVO_ERR_INTERNAL;
    }
    // The scheduler receives the state itself, so these fields are set before updateTrigger may
    // call it.
    state->mIsActiveOnTimeline = true;
    state->mIsTimelocked = isTimelocked;
    state->mTimelockedStartTime = timelockedStartTime;
    return ZEVO_TRACE(updateTrigger(state, scheduler));
}

ZEVO_RESULT EventInstance::deactivateOnTimeline(const ZEVO_GUID& id, unsigned long long clock, bool wasTimelocked,
                                                bool tolerateInactive)
{
    TriggerState* state = findTriggerState(id);
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    // An instrument the cursor has not reached has no met timeline condition to give back;
    // lowering the count for it would take away one that a parameter had met.
    if (!state->mIsActiveOnTimeline) {
        if (tolerateInactive)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("state->mIsActiveOnTimeline");
        return ZEVO_ERR_INTERNAL;
    }
    bool stopped = false;
    ZEVO_CHECK_RESULT(decrementTrigger(state, clock, false, &stopped));
    // A timelocked instrument never outlives its region.
    if (wasTimelocked && !stopped)
        ZEVO_CHECK_RESULT(stopTriggeredInstrument(state, clock, false));
    state->mIsActiveOnTimeline = false;
    // activateOnTimeline allows a start time only with timelocked instruments, so one found here
    // on any other means that wasTimelocked does not match the activation.
    if (wasTimelocked || state->mTimelockedStartTime == 0) {
        state->mTimelockedStartTime = 0;
        return ZEVO_OK;
    }
    ZEVO_ASSERT_FAILED("wasTimelocked || state->mTimelockedStartTime == 0");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT EventInstance::deactivateInstrumentsOnTimeline(unsigned long long clock,
                                                           const DynamicArray<TimelineEntry>& placements,
                                                           bool wasTimelocked)
{
    for (int i = 0; i < placements.count(); i++)
        ZEVO_CHECK_RESULT(deactivateOnTimeline(placements[i].instrument, clock, wasTimelocked, true));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::deactivateTimelockedInstruments(unsigned long long clock)
{
    for (LinkedListNode* node = mTriggerStates.getNext(); node != &mTriggerStates; node = node->getNext()) {
        TriggerState* state = static_cast<TriggerState*>(node->getData());
        if (!state->mIsTimelocked || !state->mIsActiveOnTimeline)
            continue;
        bool stopped = false;
        ZEVO_CHECK_RESULT(decrementTrigger(state, clock, false, &stopped));
        // When another condition had already failed, the decrement does not ask for a stop; the
        // timelocked instrument is stopped here all the same.
        if (!stopped)
            ZEVO_CHECK_RESULT(stopTriggeredInstrument(state, clock, false));
        state->mIsActiveOnTimeline = false;
        state->mTimelockedStartTime = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::instrumentInstanceEnded(InstrumentInstance* instance)
{
    TriggerState* state = findTriggerState(instance->model()->id());
    if (!state) {
        ZEVO_ASSERT_FAILED("state");
        return ZEVO_ERR_INTERNAL;
    }
    if (state->mInstanceCount <= 0) {
        // Counts were reset when playback stopped; instances that end afterwards are not counted again.
        if (mPlaybackState == PlaybackState_Stopped)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("state->mInstanceCount > 0");
        return ZEVO_ERR_INTERNAL;
    }
    state->mInstanceCount--;
    return ZEVO_OK;
}

// Clears the progress of each instrument and keeps its condition totals, since the conditions
// themselves are still in place. A state with two conditions goes back to none of two met.
void EventInstance::resetTriggerStates()
{
    for (LinkedListNode* node = mTriggerStates.getNext(); node != &mTriggerStates; node = node->getNext()) {
        TriggerState* state = static_cast<TriggerState*>(node->getData());
        state->mTriggerCount = 0;
        state->mTimelockedStartTime = 0;
        state->mIsActiveOnTimeline = false;
        state->mInstanceCount = 0;
    }
}

// Adds the delay to the clock time the root schedules at, moves that point to the quantization
// grid and returns the distance. With clock 48000, root delay 1024 and delay 100.4, base is 49024
// and target 49124; a quantized time of 50000 gives 976. The delay must not be negative, as it is
// cast to an unsigned type.
ZEVO_RESULT EventInstance::quantizeDelay(float delay, const Quantization& quantization, float* out)
{
    if (quantization.unit == 0) {
        ZEVO_ASSERT_FAILED("quant.unit != Quantization::Unit_None");
        return ZEVO_ERR_INTERNAL;
    }
    // Summed as signed numbers so that a negative root delay near the start of the clock gives 0
    // instead of wrapping round to a huge time.
    const long long baseSigned = (long long)clock() + mTimeline.rootScheduleDelay();
    const unsigned long long base = baseSigned > 0 ? (unsigned long long)baseSigned : 0;
    const unsigned long long target = base + (unsigned long long)(delay + 0.5f);
    unsigned long long quantized = target;
    // Quantizing runs on whole clock values. The difference is then formed in double and only that
    // smaller result becomes a float, which holds every whole number exactly only up to 16777216.
    ZEVO_CHECK_RESULT(mTimeline.quantizeTime(target, quantization, &quantized));
    *out = (float)((double)quantized - (double)base);
    return ZEVO_OK;
}

// Searches the event's own parameters only. onRemoveParameterLayout relies on this to tell them
// from shared global ones.
ParameterInstance* EventInstance::findParameterInstance(const ZEVO_GUID& parameterId) const
{
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        ParameterInstance* parameter = static_cast<ParameterInstance*>(node->getData());
        if (parameter->parameterModel()->id() == parameterId)
            return parameter;
    }
    return nullptr;
}

ZEVO_RESULT EventInstance::addParameterInstance(ParameterInstance* parameter)
{
    ZEVO_RESULT result = mParameters.insert(&parameter->mOwnerLink);
    if (result != ZEVO_OK)
        return result;
    // A built-in parameter added to a playing event is measured in the next update.
    if (parameter->isAutomatic())
        markDirty();
    // A parameter added to a playing event becomes active at once; before that it stays inactive
    // until startContent activates the whole list.
    return ZEVO_TRACE(parameter->setActive(mPlaybackState >= PlaybackState_Playing));
}

ZEVO_RESULT EventInstance::insertParameterLayout(ParameterLayoutInstance* layout, int position)
{
    if (position < 0 || position > mParameterLayouts.count())
        position = mParameterLayouts.count();
    return ZEVO_TRACE(mParameterLayouts.insert(position, layout));
}

namespace {

BusInstance* findTrack(BusInstance* bus, const ZEVO_GUID& id)
{
    if (bus->id() == id)
        return bus;
    for (int i = 0; i < bus->mInputs.count(); i++)
        if (BusInstance* found = findTrack(bus->mInputs[i], id))
            return found;
    return nullptr;
}

} // namespace

BusInstance* EventInstance::findOwnTrack(const ZEVO_GUID& trackId) const
{
    return mMasterTrack ? findTrack(mMasterTrack, trackId) : nullptr;
}

ZEVO_RESULT EventInstance::getTrack(const ZEVO_GUID& trackId, BusInstance** out)
{
    *out = findOwnTrack(trackId);
    if (*out)
        return ZEVO_OK;
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "EventInstance::getTrack", "Event %s is missing track %s\n",
             GuidText(mModel->id()).c_str(), GuidText(trackId).c_str());
    ZEVO_ASSERT_FAILED("*instance");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT EventInstance::onRouteInput(EventModel* model, const ZEVO_GUID& bus)
{
    if (model != mModel) {
        ZEVO_ASSERT_FAILED("mModel == model");
        return ZEVO_ERR_INTERNAL;
    }
    BusInstance* acquired = nullptr;
    ZEVO_CHECK_RESULT(mPlayback->acquireBusInstances(bus, mInstanceIndex, &acquired));
    // Before buildContent has made the factory there is nothing to refresh, since buildContent
    // initialises the track properties itself.
    return mFactory && mMasterTrack ? ZEVO_TRACE(mMasterTrack->initTrackProperties()) : ZEVO_OK;
}

// Without a callback interface the outputs are left as they were, and a callback that gives no
// sound is only a warning; both return OK. The caller therefore has to set *sound to null
// beforehand and test it afterwards.
ZEVO_RESULT EventInstance::createProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound** sound,
                                                     int* subsoundIndex)
{
    if (!mCallbackInterface)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mCallbackInterface->createProgrammerSound(this, instrumentId, name, sound, subsoundIndex));
    if (!*sound)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstance::createProgrammerSoundImpl",
                 "Programmer sound callback for instrument '%s' returned no sound.\n", name ? name : "");
    return ZEVO_OK;
}

// Mirrors creation but can climb: an instance without a callback interface passes the sound along
// mHandsBackTo, which does the same in turn, until one with an interface takes it back or the
// chain ends.
ZEVO_RESULT EventInstance::destroyProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound* sound,
                                                      int subsoundIndex)
{
    // Cut from the instrument that played it, the instance is going with or after it: its sounds still go back.
    if (!mCallbackInterface)
        return mHandsBackTo ? ZEVO_TRACE(mHandsBackTo->destroyProgrammerSoundImpl(instrumentId, name, sound,
                                                                                 subsoundIndex))
                            : ZEVO_OK;
    return ZEVO_TRACE(mCallbackInterface->destroyProgrammerSound(this, instrumentId, name, sound, subsoundIndex));
}

ZEVO_RESULT EventInstance::pluginCreated(const char* name, DSP* dsp)
{
    // A unit is reported again when its track joins the instance (the report before may have found no callback).
    bool known = false;
    for (int i = 0; i < mPlugins.count() && !known; i++)
        known = mPlugins[i].dsp == dsp;
    // Noted even without a callback interface, and noted once, so that firePluginsDestroyed
    // reports one end for each unit. The callback below is still told of a repeated report.
    if (!known)
        ZEVO_CHECK_RESULT(mPlugins.add(PluginNote { name, dsp }));
    return mCallbackInterface ? mCallbackInterface->pluginCreated(this, name, dsp) : ZEVO_OK;
}

ZEVO_RESULT EventInstance::pluginDestroyed(const char* name, DSP* dsp)
{
    // Only a plug-in whose creation was reported, once.
    for (int i = 0; i < mPlugins.count(); i++) {
        if (mPlugins[i].dsp != dsp)
            continue;
        // Erased before the callback, so that a second report made from inside it finds nothing
        // and does not announce the end twice.
        mPlugins.erase(i);
        return mCallbackInterface ? mCallbackInterface->pluginDestroyed(this, name, dsp) : ZEVO_OK;
    }
    return ZEVO_OK;
}

// Empties mPlugins from the end. pluginDestroyed erases the entry before its callback can fail, so
// the loop ends even when callbacks return errors; the first error is returned once all are
// reported.
ZEVO_RESULT EventInstance::firePluginsDestroyed()
{
    ZEVO_RESULT result = ZEVO_OK;
    while (mPlugins.count() > 0) {
        const PluginNote note = mPlugins[mPlugins.count() - 1];
        ZEVO_RESULT fired = pluginDestroyed(note.name, note.dsp);
        if (result == ZEVO_OK)
            result = fired;
    }
    return ZEVO_TRACE(result);
}

// Makes the factory first, because the parameters are destroyed through it and onRouteInput takes
// it as the sign that content exists; then come track properties, parameter sheets, and the
// timeline's controllers and conditions. An error stops it midway, and createEventInstance then
// deletes the tracks and the instance.
ZEVO_RESULT EventInstance::buildContent(InstanceFactory* root)
{
    mFactory = makeIn<InstanceFactory>(mFactorySlots, ZEVO_SRC, __LINE__, mLookup, mInstanceIndex, root);
    if (!mFactory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_CHECK_RESULT(mFactory->setPlaybackSystem(mPlayback));
    ZEVO_CHECK_RESULT(mFactory->setEvent(this));
    if (mMasterTrack)
        ZEVO_CHECK_RESULT(mMasterTrack->initTrackProperties());
    ZEVO_CHECK_RESULT(mModel->mEventObservers.registerObserver(this));
    ZEVO_CHECK_RESULT(mParameterLayouts.reserve(mModel->parameterLayouts().count()));
    for (int i = 0; i < mModel->parameterLayouts().count(); i++)
        ZEVO_CHECK_RESULT(mPlayback->createParameterLayoutInstance(mModel->parameterLayouts()[i], mInstanceIndex, this, i));
    TimelineModel* timeline = mTimeline.model();
    if (!timeline)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(timeline->mControllerOwnerObservers.registerObserver(&mTimeline));
    ZEVO_CHECK_RESULT(timeline->mTimelineObservers.registerObserver(&mTimeline));
    for (int i = 0; i < timeline->controllers().count(); i++) {
        ControllerInstance* controller = nullptr;
        ZEVO_CHECK_RESULT(mPlayback->createControllerInstance(timeline->controllers()[i], this, &controller));
        if (controller)
            mTimeline.addController(controller);
    }
    // Each placement adds a condition that is not yet met, so an instrument that also waits for a
    // parameter cannot start before the cursor reaches it. With active false the inactive
    // scheduler is passed along but not used.
    for (int i = 0; i < timeline->mTimeLockedInstruments.count(); i++)
        ZEVO_CHECK_RESULT(
            addTimelineCondition(timeline->mTimeLockedInstruments[i].instrument, Scheduler::inactive(), true, 0, false));
    for (int i = 0; i < timeline->mTriggeredInstruments.count(); i++)
        ZEVO_CHECK_RESULT(
            addTimelineCondition(timeline->mTriggeredInstruments[i].instrument, Scheduler::inactive(), false, 0, false));
    // The placements of transition timelines, too.
    for (LinkedListNode* node = timeline->mTransitionRegions.getNext(); node != &timeline->mTransitionRegions;
         node = node->getNext()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(node->getData());
        for (int i = 0; i < region->mTimeLockedInstruments.count(); i++)
            ZEVO_CHECK_RESULT(
                addTimelineCondition(region->mTimeLockedInstruments[i].instrument, Scheduler::inactive(), true, 0, false));
        for (int i = 0; i < region->mTriggeredInstruments.count(); i++)
            ZEVO_CHECK_RESULT(
                addTimelineCondition(region->mTriggeredInstruments[i].instrument, Scheduler::inactive(), false, 0, false));
    }
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::startContent()
{
    // The counts are cleared first, so that conditions reported while the parameters become active
    // are counted from zero and are not lost.
    resetTriggerStates();
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext())
        ZEVO_CHECK_RESULT(static_cast<ParameterInstance*>(node->getData())->setActive(true));
    return ZEVO_OK;
}

// The reverse of startContent, which also switches off the sheets' controllers. It carries on
// after an error so that every sheet and parameter gets its call, and returns the first error.
ZEVO_RESULT EventInstance::stopContent()
{
    resetTriggerStates();
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; i < mParameterLayouts.count(); i++) {
        ZEVO_RESULT r = mParameterLayouts[i]->deactivateControllers();
        if (result == ZEVO_OK)
            result = r;
    }
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        ZEVO_RESULT r = static_cast<ParameterInstance*>(node->getData())->setActive(false);
        if (result == ZEVO_OK)
            result = r;
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT EventInstance::updateParameters(float elapsedSeconds)
{
    // The properties the parameters drive are evaluated once each, after every parameter has moved.
    PropertyUpdateBatch batch;
    for (LinkedListNode* node = mParameters.getNext(); node != &mParameters; node = node->getNext()) {
        const ZEVO_RESULT result = static_cast<ParameterInstance*>(node->getData())->update(elapsedSeconds);
        if (result != ZEVO_OK) {
            batch.close();
            return ZEVO_TRACE(result);
        }
    }
    return ZEVO_TRACE(batch.close());
}

void EventInstance::destroyContent()
{
    // The instance leaves the model's observers first, so that no change to the model reaches it
    // while its parts are being taken down.
    EventModelObserver::observerNode()->removeNode();
    mTimeline.releaseControllers();
    while (mParameterLayouts.count() > 0) {
        ParameterLayoutInstance* layout = mParameterLayouts.last();
        mParameterLayouts.erase(mParameterLayouts.count() - 1);
        poolDelete(layout, ZEVO_SRC, __LINE__);
    }
    while (!mParameters.isEmpty()) {
        ParameterInstance* parameter = static_cast<ParameterInstance*>(mParameters.getNext()->getData());
        if (mFactory->destroyParameterInstance(parameter) != ZEVO_OK)
            ZEVO_ASSERT_FAILED("mFactory->destroyParameterInstance(parameter) == ZEVO_OK");
    }
    while (!mTriggerStates.isEmpty())
        destroyTriggerState(static_cast<TriggerState*>(mTriggerStates.getNext()->getData()));
    // The factory goes last because the parameters above are destroyed through it.
    destroyIn(mFactorySlots, mFactory, ZEVO_SRC, __LINE__);
    mFactory = nullptr;
}

ZEVO_RESULT EventInstance::onAddParameterLayout(EventModel* model, const ZEVO_GUID& layout)
{
    if (model != mModel) {
        ZEVO_ASSERT_FAILED("model == this->model()");
        return ZEVO_ERR_INTERNAL;
    }
    // The sheet's place in the model becomes its place here; the checks below compare the two
    // lists entry by entry, because both must keep the same order.
    int index = -1;
    for (int i = 0; i < model->parameterLayouts().count() && index < 0; i++)
        if (model->parameterLayouts()[i] == layout)
            index = i;
    if (index < 0) {
        ZEVO_ASSERT_FAILED("paramIndex != -1");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(mPlayback->createParameterLayoutInstance(layout, mInstanceIndex, this, index));
    if (mParameterLayouts.count() != model->parameterLayouts().count())
        ZEVO_ASSERT_FAILED("mParameterLayouts.count() == count");
    for (int i = 0; i < mParameterLayouts.count() && i < model->parameterLayouts().count(); i++)
        if (mParameterLayouts[i]->model()->id() != model->parameterLayouts()[i])
            ZEVO_ASSERT_FAILED("mParameterLayouts[i]->model()->id() == model->parameterLayouts()[i]");
    return ZEVO_OK;
}

ZEVO_RESULT EventInstance::onRemoveParameterLayout(EventModel*, const ZEVO_GUID& layout)
{
    for (int i = 0; i < mParameterLayouts.count(); i++) {
        ParameterLayoutInstance* instance = mParameterLayouts[i];
        if (instance->model()->id() != layout)
            continue;
        mParameterLayouts.erase(i);
        ParameterInstance* parameter = instance->parameter();
        // Its instruments lose the conditions it gave them, so that they cannot wait for it for ever.
        ZEVO_RESULT result = instance->onDisconnectParameter(instance->model());
        poolDelete(instance, ZEVO_SRC, __LINE__);
        ZEVO_CHECK_RESULT(result);
        // The event's own parameter goes with its sheet; a shared global one stays.
        if (parameter && parameter->mOwnerLink.isLinked() && findParameterInstance(parameter->parameterModel()->id()) == parameter)
            return ZEVO_TRACE(mFactory->destroyParameterInstance(parameter));
        return ZEVO_OK;
    }
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

// The timeline is given to the instance when it is created and is not exchanged while it lives, so
// a change is refused as an internal error.
ZEVO_RESULT EventInstance::onAssignTimeline(EventModel*, const ZEVO_GUID&)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT EventInstance::onAssignInputBus(EventModel*, const ZEVO_GUID&)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

// The master track instance and the tracks routed into it are built from the model at creation, so
// another one cannot be put in their place here.
ZEVO_RESULT EventInstance::onAssignMasterTrack(EventModel*, const ZEVO_GUID&)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

} // namespace Zevo
