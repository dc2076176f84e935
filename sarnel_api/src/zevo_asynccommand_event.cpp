// Event description, event instance and parameter instance commands.
#include "zevo_asynccommand_impl.h"

#include "zevo_asyncmanager.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_parameter.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_event.h"
#include "zevo_timelinemodel.h"

#include <string.h>

namespace Zevo {

namespace {

// A description handle names the EventModelAPIData held inside an event model; there is no
// separate shadow object for it.
ZEVO_RESULT resolveDescription(uint32_t handle, EventModelAPIData** out)
{
    return WeakHandleSystem::lookupAs(handle, out);
}

/// The playback instance of a resolved shadow, 28 when the update thread has none; 30 while it is being
/// destroyed (a call from its destruction callback).
ZEVO_RESULT realInstance(ShadowEventInstance* shadow, EventInstance** out)
{
    *out = shadow->instance();
    // The out pointer is filled before the tests, so it may be set even when an error is returned;
    // callers must go by the result.
    if (!*out) {
        ZEVO_ASSERT_FAILED("realInstance");
        return ZEVO_ERR_INTERNAL;
    }
    if ((*out)->isDestroying())
        return ZEVO_ERR_INVALID_HANDLE;
    return ZEVO_OK;
}

/// Case-insensitive (A to Z) comparison of parameter names.
bool sameName(const char* a, const char* b)
{
    // Walks both names together and folds only the letters A to Z; other bytes must match exactly.
    // The difference is tested before the end of the text, so "Gain" against "gain2" fails where
    // the terminator meets the 2, and true is returned only when both names end together.
    for (;; a++, b++) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (char)(y - 'A' + 'a');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// Searches the entries in index order and returns the first match. An entry without a model ends
// the search with ZEVO_ERR_INVALID_HANDLE, even if a later one would match. The name must not be
// null, and the out pointer is written only on success.
ZEVO_RESULT findParameter(ShadowEventInstance* shadow, const char* name, ShadowParameter** out)
{
    for (int i = 0; i < shadow->parameterCount(); i++) {
        ShadowParameter* entry = shadow->parameter(i);
        if (!entry->mModel) {
            ZEVO_ASSERT_FAILED("model");
            return ZEVO_ERR_INVALID_HANDLE;
        }
        if (sameName(entry->mModel->mName.c_str(), name)) {
            *out = entry;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_OBJECT_NOTFOUND;
}

/// The type test and clamp of the parameter setters; the clamped value goes to the entry and the record.
ZEVO_RESULT setShadowParameter(ShadowParameter* entry, float* value)
{
    // The entry must have a model; the callers see to that before they come here. Only parameters
    // whose model has type 0 accept a value.
    if (entry->mModel->mType != 0)
        return ZEVO_ERR_INVALID_PARAM;
    // With a range of 0 to 10, a value of 12.5 becomes 10 both in the entry and in the caller's
    // record, so the update thread and a capture get the clamped number. NaN fails both
    // comparisons and would pass through unchanged, so the callers test the float first.
    if (*value < entry->mModel->mMinimum)
        *value = entry->mModel->mMinimum;
    if (*value > entry->mModel->mMaximum)
        *value = entry->mModel->mMaximum;
    entry->mValue = *value;
    return ZEVO_OK;
}

/// The update thread's half of the three parameter setters: the caller's value for the playback parameter.
ZEVO_RESULT applyParameter(uint32_t handle, float value)
{
    // The handle is that of the parameter entry, also for the setters by name and by index: their
    // shadow half stored it in the record, so no search is repeated on the update thread. It is
    // resolved anew, as the instance may have gone meanwhile.
    ShadowParameter* entry = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(handle, &entry));
    // An entry without an owner has no shadow instance through which the playback parameter could
    // be reached.
    if (!entry->mOwner) {
        ZEVO_ASSERT_FAILED("realInstance");
        return ZEVO_ERR_INTERNAL;
    }
    // The linked instance at once (what the lookup gives first), else through the sheets.
    ParameterInstance* parameter = entry->mInstance;
    if (!parameter)
        ZEVO_CHECK_RESULT(entry->mOwner->parameterInstance(*entry, &parameter));
    // An active parameter only stores the value for its event's next update: nothing runs that could end the
    // event under the call, and the event itself is not touched.
    if (parameter->isActive())
        return ZEVO_TRACE(parameter->setUserValue(value));
    // For a parameter that is not active the new value may do more than be stored, so the event is
    // marked as inside a public call for as long as setUserValue runs.
    InAPICall call(entry->mOwner->instance());
    return ZEVO_TRACE(parameter->setUserValue(value));
}

/// The calling thread's half of a start (1) or stop (0): the request counts as queued until carried out.
ZEVO_RESULT queuePlaybackRequest(Manager* manager, InstanceCommand* command, uint8_t requested)
{
    // Raises the count that runPlaybackRequest ends once the record has been carried out; each
    // queued start or stop needs that counterpart. The shadow is resolved first, so a stale handle
    // counts nothing.
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(command->mHandle, &shadow));
    shadow->mPlaybackStateShadowQueued++;
    // Holds only the newest request: a start followed by a stop, both still queued, leaves a count
    // two higher and a last request of 0.
    shadow->mLastRequested = requested;
    return manager->asyncManager()->enqueueCommand(command);
}

/// The update thread's half: `apply` on the playback instance inside a public call, then the request is no
/// longer queued; the result of `apply` is returned. The request ends before the call does: a released
/// instance that `apply` stopped (or one marked for destruction) is destroyed with its shadow when the call ends.
template <typename Apply> ZEVO_RESULT runPlaybackRequest(Manager* manager, uint32_t handle, Apply apply)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(handle, &shadow));
    EventInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(realInstance(shadow, &instance));
    // Declared before the lock, so on every way out the lock is given up first and the call ends
    // last.
    InAPICall call(instance);
    // Kept and not returned at once: the request must stop counting as queued even when it failed,
    // or the shadow would go on waiting for it.
    const ZEVO_RESULT result = apply(instance);
    AsyncCommandLock lock;
    // The count is also raised by the calling threads, so it is ended under the command-queue
    // lock.
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    ZEVO_CHECK_RESULT(shadow->endQueuedPlaybackState());
    // The shadow must not be used after this: the end of the call may destroy it together with the
    // instance.
    lock.release();
    return ZEVO_TRACE(result);
}

} // namespace

// Remembers whether the instance was already inside a public call, so that calls can nest: an
// inner scope finds true and puts true back, and only the outermost one returns the flag to false.
InAPICall::InAPICall(EventInstance* instance) : mInstance(instance), mWas(instance->isInAPICall())
{
    instance->setInAPICall(true);
}

// Touches the instance, which must therefore outlive the scope. Code that may destroy it, such as
// a stop of a released instance, counts on the flag being up until here.
InAPICall::~InAPICall()
{
    if (!mInstance->isInAPICall())
        ZEVO_ASSERT_FAILED("mInstance->isInAPICall()");
    // When this returns the flag to false the public call is over, and a released or marked
    // instance may be destroyed; the caller must not use the instance afterwards.
    mInstance->setInAPICall(mWas);
}

// EventDescription::createInstance

namespace {

/// Refuses an instance of an event whose mix is not loaded: its master track, or a bus its input routes through
/// to the master bus (the master bank unloaded, or of another build than the event's bank); the log names it.
ZEVO_RESULT checkMixLoaded(Manager* manager, const EventModel* model)
{
    ObjectLookup* lookup = manager->models().lookup();
    const char* what = nullptr;
    ZEVO_GUID missing = NULL_GUID;
    // Nothing is missing as long as `what` is null. The first object not found sets it together
    // with its id, and both go into the warning.
    const BusModel* track = lookup->find<BusModel>(model->masterTrack());
    if (!track) {
        what = "master track";
        missing = model->masterTrack();
    }
    // From the master track (through the event's input bus when it has one) to the master bus; a chain longer
    // than any mix is a damaged one, left to the playback code.
    ZEVO_GUID bus = guidIsValid(model->inputBus()) ? model->inputBus() : (track ? track->outputBus() : NULL_GUID);
    // Does not run when the master track is already missing. For a track that feeds bus A, which
    // feeds the master bus, it looks up A, then the master bus, and ends there because that bus
    // has no valid output. If the master bus is not loaded, the second lookup fails and its id is
    // reported.
    for (int depth = 0; !what && guidIsValid(bus) && depth < 256; depth++) {
        const BusModel* found = lookup->find<BusModel>(bus);
        if (!found) {
            what = "bus";
            missing = bus;
            break;
        }
        bus = found->outputBus();
    }
    if (!what)
        return ZEVO_OK;
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventDescription::createInstance",
             "Event %s cannot play: its %s %s is in no loaded bank (is its master bank loaded, and of the same "
             "build?)\n",
             GuidText(model->id()).c_str(), what, GuidText(missing).c_str());
    // The caller gets this error from createInstance itself, before a shadow is made.
    return ZEVO_ERR_NOT_LOADED;
}

} // namespace

int AsyncCommand_eventDescription_createInstance::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).u(mInstance).length();
}

// Gives the caller a working handle before any playback instance exists. The shadow is made and
// put in the description's list here; executeMain later creates the real instance and attaches it
// to the shadow.
ZEVO_RESULT AsyncCommand_eventDescription_createInstance::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // Checked before the shadow is created, so that a refusal leaves nothing to undo.
    if (description->mOwner)
        ZEVO_CHECK_RESULT(checkMixLoaded(manager, description->mOwner));
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::create(&shadow));
    ZEVO_RESULT result = shadow->init(manager, description->mOwner);
    if (result == ZEVO_OK)
        result = description->addShadowInstance(&shadow->mDescriptionNode);
    // A shadow that init or the list refused is released here, with its event model cleared first,
    // and the caller gets the error but no handle.
    if (result != ZEVO_OK) {
        shadow->mEventModel = nullptr;
        shadow->release();
        return ZEVO_TRACE(result);
    }
    // Carries the shadow over to the update thread, and is what a capture prints as the result.
    mInstance = shadow->handle();
    return manager->asyncManager()->enqueueCommand(this);
}

// Creates the playback instance, attaches it to the shadow under the lock, loads its sound data
// and fires the created callback, in that order. Each step runs only if the ones before it
// succeeded.
ZEVO_RESULT AsyncCommand_eventDescription_createInstance::executeMain(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    // Returning at once is fine here, as without the shadow there is nothing to tidy up.
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mInstance, &shadow));
    EventModelAPIData* description = nullptr;
    // From here on errors are kept in `result` and not returned, because the shadow must be
    // released or the instance destroyed at the end.
    ZEVO_RESULT result = resolveDescription(mHandle, &description);
    if (result == ZEVO_OK && !shadow->eventModel()) {
        ZEVO_ASSERT_FAILED("shadowInstance->getEventModel()");
        result = ZEVO_ERR_INTERNAL;
    }
    EventInstance* instance = nullptr;
    if (result == ZEVO_OK)
        result = manager->playbackSystem()->createEventInstance(shadow->eventModel()->id(), &instance);
    if (result == ZEVO_OK) {
        // The calling threads use the shadow too, so it gets its instance under the command-queue
        // lock, which is given up again before any sound data is loaded or a callback runs.
        AsyncCommandLock lock;
        result = lock.acquire(manager);
        if (result == ZEVO_OK)
            result = shadow->attach(instance);
    }
    if (result == ZEVO_OK) {
        // The created callback may make calls on this same instance. The scope holds back its
        // destruction until loadSoundData and fireCreated are done with it.
        InAPICall call(instance);
        result = instance->loadSoundData();
        if (result == ZEVO_OK)
            result = instance->fireCreated();
    }
    // The game still hears of the instance it made (its mix went between its creation and now).
    if (result != ZEVO_OK && !instance) {
        // A failure of the report is only traced; the caller still gets the error that stopped the
        // creation.
        const ZEVO_RESULT reported = shadow->reportFailedCreation();
        if (reported != ZEVO_OK)
            traceResult(reported, ZEVO_SRC, __LINE__);
    }
    // Undoes what was made: destroying an attached instance also releases its shadow, and when no
    // instance was created the shadow is released directly.
    if (result != ZEVO_OK) {
        AsyncCommandLock lock;
        lock.acquire(manager);
        if (instance && shadow->instance() != instance)
            manager->playbackSystem()->destroyEventInstance(instance);
        else if (instance)
            manager->playbackSystem()->destroyEventInstance(instance); // releases the shadow
        else
            shadow->release();
    }
    return ZEVO_TRACE(result);
}

// EventDescription sample data and instances

int AsyncCommand_eventDescription_loadSampleData::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_eventDescription_loadSampleData::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // The request is entered on the calling thread first, so the loading state can tell what was
    // asked for from what has been carried out. If it is refused, nothing is queued.
    ZEVO_CHECK_RESULT(description->shadowLoadSampleData());
    return manager->asyncManager()->enqueueCommand(this);
}
// Resolves the description again, as it may have gone since the call was queued, then does the
// actual loading with the playback system and the model lookup.
ZEVO_RESULT AsyncCommand_eventDescription_loadSampleData::executeMain(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    return ZEVO_TRACE(description->loadSampleData(manager->playbackSystem(), manager->models().lookup()));
}

int AsyncCommand_eventDescription_unloadSampleData::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_eventDescription_unloadSampleData::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // The counterpart of shadowLoadSampleData: the calling thread's request changes now, the
    // loaded data only when executeMain runs.
    ZEVO_CHECK_RESULT(description->shadowUnloadSampleData());
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventDescription_unloadSampleData::executeMain(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    return ZEVO_TRACE(description->unloadSampleData(manager->models().lookup()));
}

int AsyncCommand_eventDescription_releaseAllInstances::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
// Only checks the handle. Which instances are affected is settled when the update thread walks the
// list, not at the time of the call.
ZEVO_RESULT AsyncCommand_eventDescription_releaseAllInstances::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventDescription_releaseAllInstances::executeMain(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // The list and its shadows are the game threads' (a create adds to it under the command-queue lock): walked
    // under the same lock.
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    description->forEachShadowInstance([&](void* each) {
        ShadowEventInstance* shadow = static_cast<ShadowEventInstance*>(each);
        // A shadow whose create record has not been carried out has no playback instance and is
        // passed over. The others are only marked, so nothing is destroyed while the list is being
        // walked.
        if (shadow->eventModel() == description->mOwner && shadow->instance())
            shadow->instance()->markForDestruction();
    });
    return ZEVO_OK;
}

// EventDescription instance count and list

const char* AsyncCommand_eventDescription_instances::name() const
{
    static const char* const names[] = { "EventDescription::getInstanceCount", "EventDescription::getInstanceList",
                                         "EventDescription::getInstanceListItem" };
    return names[mKind];
}
int AsyncCommand_eventDescription_instances::printArguments(char* buffer, int size) const
{
    ArgumentText text(buffer, size);
    text.u(mHandle).i(mFirst);
    // The second value is signed text for a list and unsigned for a list item; the count kind
    // prints only mFirst.
    if (mKind == List)
        text.i((int32_t)mSecond);
    else if (mKind == ListItem)
        text.u(mSecond);
    return text.length();
}
ZEVO_RESULT AsyncCommand_eventDescription_instances::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // The handle is checked, but mFirst and mSecond are used here as the caller left them: the
    // record exists for the capture.
    return manager->asyncManager()->enqueueIfCapturing(this);
}

// EventInstance::start, stop, release, triggerCue

int AsyncCommand_eventInstance_start::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_start::executeShadow(Manager* manager)
{
    // From an event callback the start waits as a stop does: a start of a playing instance restarts it, and
    // ends its instruments under the playback code that raised the callback, which goes on with them.
    if (manager->asyncManager()->isDeferring()) {
        // The same bookkeeping as in queuePlaybackRequest, which must be kept in step with it:
        // runPlaybackRequest ends the count whichever way the record came.
        ShadowEventInstance* shadow = nullptr;
        ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
        shadow->mPlaybackStateShadowQueued++;
        shadow->mLastRequested = 1;
        return manager->asyncManager()->enqueueOrDefer(this, DeferredRequest::InstanceStart, mHandle, 0);
    }
    return queuePlaybackRequest(manager, this, 1);
}
ZEVO_RESULT AsyncCommand_eventInstance_start::executeMain(Manager* manager)
{
    return runPlaybackRequest(manager, mHandle, [](EventInstance* instance) { return instance->start(); });
}

int AsyncCommand_eventInstance_stop::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mMode).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_stop::executeShadow(Manager* manager)
{
    // Refused before anything is counted, so a bad mode leaves the shadow's queued count and last
    // request alone.
    if (!isStopMode(mMode)) {
        ZEVO_ASSERT_FAILED("mode == ZEVO_SARNEL_STOP_ALLOWFADEOUT || mode == ZEVO_SARNEL_STOP_IMMEDIATE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // From an event callback the stop waits until the runtime is back from the call that delivered it: the
    // playback code that raised the callback goes on with the instance's instruments, which a stop at once
    // would end under it. It counts as queued meanwhile, so that a release asked for after it waits for it.
    if (manager->asyncManager()->isDeferring()) {
        ShadowEventInstance* shadow = nullptr;
        ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
        shadow->mPlaybackStateShadowQueued++;
        shadow->mLastRequested = 0;
        // The handle and the mode go along with the kind of request, so that the stop can be
        // carried out later in the mode that was asked for.
        return manager->asyncManager()->enqueueOrDefer(this, DeferredRequest::InstanceStop, mHandle, mMode);
    }
    return queuePlaybackRequest(manager, this, 0);
}
ZEVO_RESULT AsyncCommand_eventInstance_stop::executeMain(Manager* manager)
{
    const StopMode mode = mMode == 0 ? StopMode_AllowFadeOut : StopMode_Immediate;
    return runPlaybackRequest(manager, mHandle, [mode](EventInstance* instance) {
        // The instance may have stopped by itself while the record waited; that is a success. It
        // still passes through runPlaybackRequest, so the queued count is ended.
        return instance->isStopped() ? ZEVO_OK : instance->stop(mode, false);
    });
}

int AsyncCommand_eventInstance_release::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_release::executeShadow(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    // Neither the queued count nor the last request changes, since a release is not a playback
    // state. The async manager decides whether it is queued or deferred.
    return manager->asyncManager()->enqueueOrDefer(this, DeferredRequest::InstanceRelease, mHandle);
}
ZEVO_RESULT AsyncCommand_eventInstance_release::executeMain(Manager*)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventInstance* instance = shadow->instance();
    // An instance that is missing or already being destroyed needs no release, so this succeeds
    // where realInstance would give an error.
    if (!instance || instance->isDestroying())
        return ZEVO_OK;
    InAPICall call(instance);
    return ZEVO_TRACE(instance->release());
}

int AsyncCommand_eventInstance_triggerCue::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
// Tests on the calling thread whether the event has anything to cue, so that the caller learns of
// it from the call itself.
ZEVO_RESULT AsyncCommand_eventInstance_triggerCue::executeShadow(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventModel* model = shadow->eventModel();
    if (!model) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    TimelineModel* timeline = manager->models().lookup()->get<TimelineModel>(model->timeline());
    if (!timeline) {
        ZEVO_ASSERT_FAILED("timeline != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // A timeline without sustain points has nothing that a cue could continue from.
    if (timeline->mSustainPoints.count() == 0)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_triggerCue::executeMain(Manager*)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(realInstance(shadow, &instance));
    InAPICall call(instance);
    return ZEVO_TRACE(instance->timeline().triggerCue());
}

// EventInstance::set3DAttributes

int AsyncCommand_eventInstance_set3DAttributes::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).attributes(mAttributes).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_set3DAttributes::executeShadow(Manager* manager)
{
    // Checked before the handle is resolved, so that bad attributes never reach the shadow or the
    // queue.
    ZEVO_CHECK_RESULT(checkAttributes(mAttributes));
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    // Copies the bytes of the record's attributes, so the shadow's member must have the same
    // layout and at least the same size.
    memcpy(&shadow->mAttributes, &mAttributes, sizeof(mAttributes));
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_set3DAttributes::executeMain(Manager*)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(realInstance(shadow, &instance));
    InAPICall call(instance);
    return ZEVO_TRACE(instance->set3DAttributes(mAttributes));
}

// The value setters kept in the shadow.

const char* AsyncCommand_eventInstance_setValue::name() const
{
    // Indexed by mKind, so a new setter needs its name at the position of its Kind value.
    static const char* const names[] = { "EventInstance::setVolume", "EventInstance::setPitch",
                                         "EventInstance::setPaused", "EventInstance::setListenerMask",
                                         "EventInstance::setProperty", "EventInstance::setReverbLevel",
                                         "EventInstance::setTimelinePosition" };
    return names[mKind];
}

int AsyncCommand_eventInstance_setValue::printArguments(char* buffer, int size) const
{
    ArgumentText text(buffer, size);
    text.u(mHandle);
    // mIndex has two uses: it selects the property or reverb level, whose value follows it, and
    // for TimelinePosition it is the position itself.
    switch (mKind) {
    case Volume:
    case Pitch: text.f(mValue); break;
    case Paused: text.b(mBits != 0); break;
    case ListenerMask: text.u(mBits); break;
    case Property:
    case ReverbLevel: text.i(mIndex).f(mValue); break;
    case TimelinePosition: text.i(mIndex); break;
    }
    return text.length();
}

ZEVO_RESULT AsyncCommand_eventInstance_setValue::executeShadow(Manager* manager)
{
    // The first switch only tests and the second only stores. A refused call therefore changes
    // nothing in the shadow, and mIndex is known to be in range before it is used on an array.
    switch (mKind) {
    case Volume:
        if (isBadFloat(mValue))
            return ZEVO_ERR_INVALID_FLOAT;
        // A gain below 0 is no level: the master track would refuse it and keep the old one.
        if (!isGain(mValue)) {
            ZEVO_ASSERT_FAILED("volume >= 0.0f && volume <= kMaximumGain");
            return ZEVO_ERR_INVALID_PARAM;
        }
        break;
    case Pitch:
        if (isBadFloat(mValue))
            return ZEVO_ERR_INVALID_FLOAT;
        // Zero is accepted and the largest finite float is not. Written as a negated test, it
        // would refuse NaN as well.
        if (!(mValue >= 0.0f && mValue < 3.402823466e+38F)) {
            ZEVO_ASSERT_FAILED("pitch >= 0.0f && pitch < 3.402823466e+38F");
            return ZEVO_ERR_INVALID_PARAM;
        }
        break;
    case Property:
        if (isBadFloat(mValue))
            return ZEVO_ERR_INVALID_FLOAT;
        // Index 0 takes 0 to 256 or exactly -1: 256 passes, while 257 and -0.5 are refused.
        if (mIndex == 0) {
            if (!((0 <= mValue && mValue <= 256) || mValue == -1.0f)) {
                ZEVO_ASSERT_FAILED("(0 <= value && value <= 256) || value == "
                                   "ZEVO::EventInstance::CHANNEL_PRIORITY_USE_MODEL");
                return ZEVO_ERR_INVALID_PARAM;
            }
        } else if (mIndex >= 1 && mIndex < ZEVO_SARNEL_EVENT_PROPERTY_MAX) {
            // The other properties have no upper limit, so 300 is refused at index 0 but accepted
            // at index 1. -1 is allowed for them too.
            if (!(mValue >= 0.0f || mValue == -1.0f)) {
                ZEVO_ASSERT_FAILED("value >= 0.0f || value == -1.0f");
                return ZEVO_ERR_INVALID_PARAM;
            }
        } else {
            ZEVO_ASSERT_FAILED("0 <= index && index < ZEVO_SARNEL_EVENT_PROPERTY_MAX");
            return ZEVO_ERR_INVALID_PARAM;
        }
        break;
    case ReverbLevel:
        // Here the index is tested before the float, so a call with both wrong gets
        // ZEVO_ERR_INVALID_PARAM. Valid indexes are 0 to 3.
        if (!(mIndex >= 0 && mIndex < 4)) {
            ZEVO_ASSERT_FAILED("index >= 0 && index < 4");
            return ZEVO_ERR_INVALID_PARAM;
        }
        if (isBadFloat(mValue))
            return ZEVO_ERR_INVALID_FLOAT;
        if (!isGain(mValue)) {
            ZEVO_ASSERT_FAILED("level >= 0.0f && level <= kMaximumGain");
            return ZEVO_ERR_INVALID_PARAM;
        }
        break;
    // Paused, ListenerMask and TimelinePosition have no refused values; executeMain turns a
    // negative position into 0.
    default:
        break;
    }
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    switch (mKind) {
    case Volume: shadow->mVolume = mValue; break;
    case Pitch: shadow->mPitch = mValue; break;
    case Paused: shadow->mPaused = mBits ? 1 : 0; break;
    case ListenerMask: shadow->mListenerMask = mBits; break;
    case Property: shadow->mProperties[mIndex] = mValue; break;
    case ReverbLevel: shadow->mReverbLevels[mIndex] = mValue; break;
    // The position is not kept in the shadow; it travels in the record alone.
    case TimelinePosition: break;
    }
    return manager->asyncManager()->enqueueCommand(this);
}

// Hands the value to the playback instance inside a public call. Unlike a release, a setter gives
// an error when the instance is missing or being destroyed.
ZEVO_RESULT AsyncCommand_eventInstance_setValue::executeMain(Manager*)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(realInstance(shadow, &instance));
    InAPICall call(instance);
    switch (mKind) {
    case Volume: return ZEVO_TRACE(instance->setVolume(mValue));
    case Pitch: return ZEVO_TRACE(instance->setPitch(mValue));
    case Paused: return ZEVO_TRACE(instance->setPaused(mBits != 0));
    case ListenerMask: return ZEVO_TRACE(instance->setListenerMask(mBits));
    case Property: return ZEVO_TRACE(instance->setProperty(mIndex, mValue));
    case ReverbLevel: return ZEVO_TRACE(instance->setReverbLevel(mIndex, mValue));
    case TimelinePosition: {
        // Each unit of mIndex is 48 samples, so 1000 gives 48000. Zero and negative positions give
        // 0, which also keeps a negative float out of the conversion to an unsigned type, where
        // C++ leaves the result undefined.
        const float samples = mIndex > 0 ? (float)mIndex * 48.0f : 0.0f;
        return ZEVO_TRACE(instance->setTimelinePosition((uint64_t)samples));
    }
    }
    return ZEVO_ERR_INTERNAL;
}

// EventInstance::getDescription

int AsyncCommand_eventInstance_getDescription::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).u(mDescription).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_getDescription::executeShadow(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventModel* model = shadow->eventModel();
    if (!model) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    // The description's handle is made on first need, with 0 standing for none; later calls give
    // out the same one.
    if (model->mAPIData.mHandleBits == 0)
        ZEVO_CHECK_RESULT(WeakHandleSystem::allocHandle(manager->mManagerIndex, &model->mAPIData));
    mDescription = model->mAPIData.mHandleBits;
    return manager->asyncManager()->enqueueIfCapturing(this);
}
// The handle was already given out by the shadow half, so the update thread has nothing to add.
ZEVO_RESULT AsyncCommand_eventInstance_getDescription::executeMain(Manager*) { return ZEVO_OK; }

// Parameters

int AsyncCommand_eventInstance_getParameter::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).s(mName).u(mParameter).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_getParameter::executeShadow(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    ShadowParameter* entry = nullptr;
    ZEVO_CHECK_RESULT(findParameter(shadow, mName, &entry));
    // The entry's own handle is given out, so a later set through it needs neither the instance
    // handle nor the name.
    mParameter = entry->mHandleBits;
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_getParameter::executeMain(Manager*) { return ZEVO_OK; }

int AsyncCommand_eventInstance_setParameterValue::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).s(mName).f(mValue).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_setParameterValue::executeShadow(Manager* manager)
{
    // Must come before setShadowParameter, whose clamp does not catch NaN.
    if (isBadFloat(mValue))
        return ZEVO_ERR_INVALID_FLOAT;
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    ShadowParameter* entry = nullptr;
    ZEVO_CHECK_RESULT(findParameter(shadow, mName, &entry));
    // Replaces mValue by the clamped value, so the queued record and its captured text differ from
    // the argument when that was out of range.
    ZEVO_CHECK_RESULT(setShadowParameter(entry, &mValue));
    // Kept for executeMain, which finds the entry by this handle and does not compare names again.
    mParameter = entry->mHandleBits;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_setParameterValue::executeMain(Manager*)
{
    return ZEVO_TRACE(applyParameter(mParameter, mValue));
}

int AsyncCommand_parameterInstance_setValue::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).f(mValue).length();
}
ZEVO_RESULT AsyncCommand_parameterInstance_setValue::executeShadow(Manager* manager)
{
    if (isBadFloat(mValue))
        return ZEVO_ERR_INVALID_FLOAT;
    ShadowParameter* entry = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupAs(mHandle, &entry));
    // setShadowParameter reads the model without a test. The setters by name and by index get this
    // check from their search functions; here it has to be made directly.
    if (!entry->mModel) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    ZEVO_CHECK_RESULT(setShadowParameter(entry, &mValue));
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_parameterInstance_setValue::executeMain(Manager*)
{
    return ZEVO_TRACE(applyParameter(mHandle, mValue));
}

// Parameters by index

namespace {

/// The entry at `index` of the shadow of `handle`, with its model; 31 for an index out of range.
ZEVO_RESULT parameterByIndex(uint32_t handle, int index, bool assertRange, ShadowParameter** out)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(handle, &shadow));
    // With three parameters the indexes 0 to 2 are valid; -1 and 3 are refused. assertRange
    // decides only whether this is also reported as a failed assertion; the result is the same.
    if (!(index >= 0 && index < shadow->parameterCount())) {
        if (assertRange)
            ZEVO_ASSERT_FAILED("index >= 0 && index < shadowInstance->getParameterCount()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ShadowParameter* entry = shadow->parameter(index);
    if (!entry->mModel) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    *out = entry;
    return ZEVO_OK;
}

} // namespace

int AsyncCommand_eventInstance_getParameterByIndex::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mIndex).u(mParameter).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_getParameterByIndex::executeShadow(Manager* manager)
{
    ShadowParameter* entry = nullptr;
    // Passes true, so a bad index is reported as an assertion; the setter below passes false and
    // just returns the error.
    ZEVO_CHECK_RESULT(parameterByIndex(mHandle, mIndex, true, &entry));
    mParameter = entry->mHandleBits;
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_getParameterByIndex::executeMain(Manager*) { return ZEVO_OK; }

int AsyncCommand_eventInstance_setParameterValueByIndex::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mIndex).f(mValue).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_setParameterValueByIndex::executeShadow(Manager* manager)
{
    // Tested ahead of the index, so a call with a bad float and a bad index gets
    // ZEVO_ERR_INVALID_FLOAT.
    if (isBadFloat(mValue))
        return ZEVO_ERR_INVALID_FLOAT;
    ShadowParameter* entry = nullptr;
    ZEVO_CHECK_RESULT(parameterByIndex(mHandle, mIndex, false, &entry));
    ZEVO_CHECK_RESULT(setShadowParameter(entry, &mValue));
    // The update thread uses this handle and not the index, just as the setter by name does.
    mParameter = entry->mHandleBits;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_setParameterValueByIndex::executeMain(Manager*)
{
    return ZEVO_TRACE(applyParameter(mParameter, mValue));
}

// EventInstance::getChannelGroup: read on the calling thread.

int AsyncCommand_eventInstance_getChannelGroup::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).p(mChannelGroup).length();
}
ZEVO_RESULT AsyncCommand_eventInstance_getChannelGroup::executeShadow(Manager* manager)
{
    ShadowEventInstance* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowEventInstance::resolve(mHandle, &shadow));
    EventInstance* instance = shadow->instance();
    // Between createInstance and the execution of its record there is no playback instance, so a
    // call made right after the creation may get this error.
    if (!instance || !instance->masterTrack())
        return ZEVO_ERR_NOT_LOADED;
    mChannelGroup = instance->masterTrack()->channelGroup();
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_eventInstance_getChannelGroup::executeMain(Manager*) { return ZEVO_OK; }

// EventDescription::getSampleLoadingState: the requests of the calling threads against those carried out.

int AsyncCommand_eventDescription_getSampleLoadingState::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mState).length();
}
ZEVO_RESULT AsyncCommand_eventDescription_getSampleLoadingState::executeShadow(Manager* manager)
{
    EventModelAPIData* description = nullptr;
    ZEVO_CHECK_RESULT(resolveDescription(mHandle, &description));
    // Read through a local because the record keeps the state as a signed value for printing; on
    // an error mState keeps its old value.
    uint32_t state = 0;
    ZEVO_CHECK_RESULT(description->getDescriptionLoadingState(&state));
    mState = (int32_t)state;
    return manager->asyncManager()->enqueueIfCapturing(this);
}
ZEVO_RESULT AsyncCommand_eventDescription_getSampleLoadingState::executeMain(Manager*) { return ZEVO_OK; }

} // namespace Zevo
