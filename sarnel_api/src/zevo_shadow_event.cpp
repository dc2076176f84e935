/*
 * Gives the game a handle-addressed object for an event that can exist before its playback
 * instance does, holding the parameter entries, the callback settings and the last published
 * playback state. It is built by create and then init, and attach later ties it to a playback
 * instance, which needs the entries init made. From then on the playback instance reports through
 * the callback interface, and those reports pass through enqueueCallback, which either queues them
 * or calls the game at once under the command lock. The object ends in release, called directly or
 * through instanceDestroyed, which also frees its memory.
 */
#include "zevo_shadow_event.h"
#include "zevo_held.h"
#include "zevo_systemi.h"

#include "zevo_asyncmanager.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_parameter.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

#include <functional>
#include <new>
#include <string.h>

namespace Zevo {

ShadowEventInstance::ShadowEventInstance()
{
    mNode.setData(this);
    mDescriptionNode.setData(this);
    // The default orientation is two perpendicular unit vectors, forward (0, 0, 1) and up (0, 1,
    // 0); the vectors' own default of zero would name no direction.
    mAttributes.forward.z = 1.0f;
    mAttributes.up.y = 1.0f;
}

ZEVO_RESULT ShadowEventInstance::create(ShadowEventInstance** out)
{
    // The object is built in place in a block from the engine's allocator, so it must end through
    // release, which runs the destructor by hand and returns the block; a plain delete would not
    // match.
    void* block = ZEVO_Memory_Calloc(sizeof(ShadowEventInstance));
    if (!block) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    *out = new (block) ShadowEventInstance();
    return ZEVO_OK;
}

// Turns a handle from the game into the object. On failure the output stays null and the lookup's
// own error is returned.
ZEVO_RESULT ShadowEventInstance::resolve(uint32_t handle, ShadowEventInstance** out)
{
    *out = nullptr;
    // Handles of banks, descriptions and parameter entries share the table: only an instance's kind passes.
    void* object = nullptr;
    // The lookup yields an untyped pointer, which is read back as the callback interface first and
    // then cast down. The second cast applies any offset between that base and the whole object,
    // which a direct cast from void* would miss.
    ZEVO_RESULT result = WeakHandleSystem::lookupObject(handle, HandleKind::EventInstance, &object);
    if (result != ZEVO_OK)
        return result;
    *out = static_cast<ShadowEventInstance*>((EventInstance::CallbackInterface*)object);
    return ZEVO_OK;
}

ZEVO_RESULT ShadowEventInstance::init(Manager* manager, EventModel* model)
{
    if (!manager || !model) {
        ZEVO_ASSERT_FAILED("manager && eventModel");
        return ZEVO_ERR_INTERNAL;
    }
    mManager = manager;
    mEventModel = model;
    // The description's callback defaults are copied once here, so a later change to those
    // defaults does not reach this instance by itself.
    mCallback = (SarnelEventCallback)model->mAPIData.mDefaultCallback;
    mCallbackMask = model->mAPIData.mDefaultCallbackMask;
    mUserData = model->mAPIData.mDefaultUserData;
    const DynamicArray<ZEVO_GUID>& layouts = model->parameterLayouts();
    // Room for every entry is reserved before the first add, because the handles allocated below
    // and the parameters' mShadow pointers refer to the entries by address.
    ZEVO_CHECK_RESULT(mParameters.reserve(layouts.count()));
    ObjectLookup* lookup = manager->models().lookup();
    for (int i = 0; i < layouts.count(); i++) {
        ParameterLayoutModel* layout = lookup->get<ParameterLayoutModel>(layouts[i]);
        if (!layout) {
            ZEVO_ASSERT_FAILED("layout");
            return ZEVO_ERR_INTERNAL;
        }
        ParameterModel* parameter = lookup->get<ParameterModel>(layout->mParameter);
        if (!parameter) {
            ZEVO_ASSERT_FAILED("paramModel");
            return ZEVO_ERR_INTERNAL;
        }
        ShadowParameter entry;
        entry.mOwner = this;
        entry.mModel = parameter;
        // Entry i belongs to layout i of the event. linkParameters relies on this order to find
        // most entries without a search.
        entry.mIndex = i;
        entry.mValue = parameter->mDefaultValue;
        ZEVO_CHECK_RESULT(mParameters.add(entry));
    }
    // Every shadow is listed from its creation, so that the runtime's release finds those whose description
    // went before they had a playback instance.
    ZEVO_RESULT result = manager->mShadowInstances.insert(&mNode);
    if (result != ZEVO_OK)
        return result;
    // The array does not move from here on, so the entries' handles point at their final places.
    for (int i = 0; i < mParameters.count(); i++)
        ZEVO_CHECK_RESULT(WeakHandleSystem::allocHandle(manager->mManagerIndex, &mParameters[i]));
    // The instance's own handle comes last, so nobody can resolve it before all its parameter
    // entries have theirs.
    return ZEVO_TRACE(WeakHandleSystem::allocHandle(manager->mManagerIndex, &mTarget));
}

ZEVO_RESULT ShadowEventInstance::release()
{
    AsyncCommandLock lock;
    // Without a manager, as when init refused its arguments, there is nothing to lock against and
    // the teardown goes on unlocked.
    if (mManager)
        ZEVO_CHECK_RESULT(lock.acquire(mManager));
    // Handles go first, so the game can no longer reach the object or its entries while they are
    // taken apart. A failure here returns before anything is unlinked or freed.
    ZEVO_CHECK_RESULT(WeakHandleSystem::releaseHandle(&mTarget));
    for (int i = 0; i < mParameters.count(); i++)
        ZEVO_CHECK_RESULT(WeakHandleSystem::releaseHandle(&mParameters[i]));
    // Still listed, its description lives: the list is the description's.
    if (mDescriptionNode.isLinked() && mEventModel)
        mEventModel->mAPIData.removeShadowInstance(&mDescriptionNode);
    mDescriptionNode.removeNode();
    // This must precede clearing mParameters: the playback parameters point into that array, and
    // unlinking recognises its own entries by their addresses.
    if (mEventInstance)
        linkParameters(false);
    // The interface is reset only while it still points here, so an interface set by someone else
    // since then is kept.
    if (mEventInstance && mEventInstance->callbackInterface() == this)
        mEventInstance->setCallbackInterface(nullptr);
    mEventInstance = nullptr;
    mParameters.clear();
    mNode.removeNode();
    // The lock is given up explicitly so that the destructor and the free run outside it. After
    // the free no member may be touched.
    lock.release();
    this->~ShadowEventInstance();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

// Called when the description goes away. With the model pointers null, release leaves the
// description's list alone and parameterInstance no longer searches by model, while the entries
// keep their values and indices.
void ShadowEventInstance::detachModel()
{
    if (mEventInstance)
        ZEVO_ASSERT_FAILED("mEventInstance == nullptr");
    mEventModel = nullptr;
    for (int i = 0; i < mParameters.count(); i++)
        mParameters[i].mModel = nullptr;
}

ZEVO_RESULT ShadowEventInstance::attach(EventInstance* instance)
{
    // The playback instance has one parameter sheet per entry, in the same order.
    if (instance->parameterLayoutCount() > mParameters.count()) {
        ZEVO_ASSERT_FAILED("shadowIndex < shadowInstance->getParameterCount()");
        return ZEVO_ERR_INTERNAL;
    }
    // Registered before any member changes, so a refusal leaves this object unattached.
    ZEVO_CHECK_RESULT(instance->setCallbackInterface(this));
    mEventInstance = instance;
    // The playback instance keeps the handle bits rather than a pointer, so whoever uses them has
    // to go through the handle table.
    instance->mShadow = (void*)(uintptr_t)mTarget.mHandleBits;
    linkParameters(true);
    // States published before the interface was set did not arrive through statePublished, so the
    // current one is fetched here.
    mPlaybackState = instance->publicState();
    return ZEVO_OK;
}

void ShadowEventInstance::linkParameters(bool link)
{
    // The event's own parameter instances write their measured values (built-in types) into their entries;
    // shared ones belong to no single shadow. The entries follow the sheets in order, so the entry of sheet i
    // is looked for at i first: only sheets that live editing moved cost a search, and an instance with many
    // parameters links them in proportion to their number.
    ShadowParameter* entries = mParameters.count() ? &mParameters[0] : nullptr;
    const int count = mParameters.count();
    for (int i = 0; i < mEventInstance->parameterLayoutCount(); i++) {
        ParameterInstance* parameter = mEventInstance->parameterLayout(i)->parameter();
        if (!parameter || parameter->index() != mEventInstance->index())
            continue;
        if (!link) {
            // Only pointers into this object's own array are cleared; with 3 entries, those at
            // positions 0 to 2. std::less gives a total order even for unrelated pointers, which
            // the built-in comparison does not. Without entries the range is empty and nothing
            // matches.
            ShadowParameter* linked = static_cast<ShadowParameter*>(parameter->mShadow);
            if (linked && std::less_equal<const ShadowParameter*>()(entries, linked)
                && std::less<const ShadowParameter*>()(linked, entries + count)) {
                parameter->mShadow = nullptr;
                linked->mInstance = nullptr;
            }
            continue;
        }
        const ParameterModel* model = parameter->parameterModel();
        // If sheet 2 uses the model of entry 0, the test at position 2 fails, found is -1 and the
        // loop below stops at 0. A sheet whose model has no entry stays unlinked.
        int found = i < count && entries[i].mModel == model ? i : -1;
        for (int j = 0; j < count && found < 0; j++)
            if (entries[j].mModel == model)
                found = j;
        if (found >= 0) {
            parameter->mShadow = &entries[found];
            entries[found].mInstance = parameter;
        }
    }
}

// Linked entries answer at once. The search by model also reaches the shared parameters that
// linkParameters passes over; if it fails, the output is null.
ZEVO_RESULT ShadowEventInstance::parameterInstance(const ShadowParameter& entry, ParameterInstance** out) const
{
    *out = entry.mInstance;
    if (*out)
        return ZEVO_OK;
    if (mEventInstance && entry.mModel) {
        for (int i = 0; i < mEventInstance->parameterLayoutCount(); i++) {
            ParameterInstance* parameter = mEventInstance->parameterLayout(i)->parameter();
            if (parameter && parameter->parameterModel() == entry.mModel) {
                *out = parameter;
                return ZEVO_OK;
            }
        }
    }
    ZEVO_ASSERT_FAILED("realInstance");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT ShadowEventInstance::endQueuedPlaybackState()
{
    // A call with nothing queued is refused, which keeps the counter from going below zero.
    if (!(mPlaybackStateShadowQueued > 0)) {
        ZEVO_ASSERT_FAILED("mPlaybackStateShadowQueued > 0");
        return ZEVO_ERR_INTERNAL;
    }
    mPlaybackStateShadowQueued--;
    return ZEVO_OK;
}

// Calls the game directly, on the current thread. An event type outside the mask counts as
// success, and the game's own error is returned for the caller to deal with.
ZEVO_RESULT ShadowEventInstance::invokeCallback(uint32_t type, void* parameters)
{
    if (mTarget.mHandleBits && mManager && mManager->asyncManager() && !mManager->asyncManager()->isLocked())
        ZEVO_ASSERT_FAILED("isLocked");
    if (!mCallback || !(mCallbackMask & type))
        return ZEVO_OK;
    uint32_t handle = 0;
    ZEVO_CHECK_RESULT(WeakHandleSystem::getHandle(&mTarget, &handle));
    // What the game's callback does to the engine's channels and groups counts as done from outside.
    const bool runtimeCalls = SystemI::runtimeCallsOnThisThread();
    SystemI::setRuntimeCallsOnThisThread(false);
    Held::GameCall game;
    const ZEVO_RESULT result = mCallback(type, (Sarnel::EventInstance*)(uintptr_t)handle, parameters);
    SystemI::setRuntimeCallsOnThisThread(runtimeCalls);
    return result;
}

ZEVO_RESULT ShadowEventInstance::reportFailedCreation()
{
    // The failed start is reported before the destruction, since the game may free its data on the
    // latter. The destruction is reported whether or not a start was pending.
    if (mPlaybackStateShadowQueued > 0 && mLastRequested == 1)
        ZEVO_CHECK_RESULT(enqueueCallback(ZEVO_SARNEL_EVENT_CALLBACK_START_FAILED, nullptr, 0));
    return ZEVO_TRACE(enqueueCallback(ZEVO_SARNEL_EVENT_CALLBACK_DESTROYED, nullptr, 0));
}

ZEVO_RESULT ShadowEventInstance::enqueueCallback(uint32_t type, void* parameters, int size)
{
    if (!mCallback || !(mCallbackMask & type))
        return ZEVO_OK;
    if (mTarget.mHandleBits == 0)
        return ZEVO_ERR_INVALID_HANDLE;
    Manager* manager = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupManager(mTarget.mHandleBits, &manager));
    // Without a command system the runtime is being torn down on this thread after its update thread ended:
    // the game still hears of what goes (it frees an instance's data on its destruction), at once.
    AsyncManager* async = manager->asyncManager();
    // Only markers and beats can wait. Other types may carry a record on the caller's stack that
    // the game fills in, as createProgrammerSound needs, so they must finish before this returns.
    if (async && (manager->mSarnelFlags & ZEVO_SARNEL_INIT_QUEUED_CALLBACKS)
        && (type == ShadowCallback_TimelineMarker || type == ShadowCallback_TimelineBeat)) {
        DeferredCallback entry = {};
        entry.handle = mTarget.mHandleBits;
        entry.type = (int32_t)type;
        // The caller's data may be gone by delivery, so it is copied, at most 24 bytes. A marker
        // copies 16 and leaves the last 8 zero.
        if (parameters && size > 0)
            memcpy(entry.parameters, parameters, (size_t)(size < 24 ? size : 24));
        return ZEVO_TRACE(async->queueCallback(entry));
    }
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(manager));
    const bool scoped = async && async->isInAsyncThread();
    if (scoped) {
        async->enterAsyncScope();
        async->enterCallback();
    }
    const ZEVO_RESULT result = invokeCallback(type, parameters);
    // The scopes are left in reverse order and before the result is examined, so a failing
    // callback cannot leave them open.
    if (scoped) {
        async->leaveCallback();
        async->leaveAsyncScope();
    }
    // The game's error is logged and goes no further: the playback code that raised the event sees
    // success.
    if (result != ZEVO_OK)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ShadowEventInstance::enqueueCallback",
                 "User callback returned error.  ZEVO_RESULT = %2d -- %s\n", (int)result, ZEVO_ErrorString(result));
    return ZEVO_OK;
}

ZEVO_RESULT ShadowEventInstance::dispatchDeferredCallback(const DeferredCallback& entry)
{
    // Goes straight to invokeCallback, as enqueueCallback would queue the entry again. The mask is
    // tested anew there, so a type the game has unsubscribed from meanwhile is dropped.
    const uint32_t type = (uint32_t)entry.type;
    void* parameters = type == ShadowCallback_TimelineMarker || type == ShadowCallback_TimelineBeat
                           ? (void*)entry.parameters
                           : nullptr;
    return invokeCallback(type, parameters);
}

namespace {

bool isOwnInstance(const ShadowEventInstance* shadow, const EventInstance* instance)
{
    if (instance == shadow->instance())
        return true;
    ZEVO_ASSERT_FAILED("instance == mEventInstance");
    return false;
}

} // namespace

ZEVO_RESULT ShadowEventInstance::eventCallback(EventInstance* instance, uint32_t type, void* parameter)
{
    if (!isOwnInstance(this, instance))
        return ZEVO_ERR_INTERNAL;
    // The size matters only when the event is queued; a direct call passes the pointer through
    // unchanged.
    const int size = type == ShadowCallback_TimelineMarker ? 16 : type == ShadowCallback_TimelineBeat ? 24 : 0;
    return enqueueCallback(type, parameter, size);
}

namespace {

using PluginRecord = ZEVO_SARNEL_PLUGIN_INSTANCE_RECORD;

} // namespace

ZEVO_RESULT ShadowEventInstance::createProgrammerSound(EventInstance* instance, const ZEVO_GUID&, const char* name,
                                                       Sound** sound, int* subsound)
{
    if (!isOwnInstance(this, instance))
        return ZEVO_ERR_INTERNAL;
    // Tested here as well because enqueueCallback would skip the event silently. On this path the
    // caller's sound and subsound stay as they were.
    if (!(mCallbackMask & ShadowCallback_CreateProgrammerSound)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ShadowEventInstance::createProgrammerSound",
                 "Programmer sound callback is not set for instrument '%s'.\n", name ? name : "");
        return ZEVO_OK;
    }
    // The record starts as no sound and subsound -1. These values come back if the game fills in
    // nothing, and whatever it filled in is used even when its callback returned an error.
    ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD record = { name ? name : "", nullptr, -1 };
    ZEVO_CHECK_RESULT(enqueueCallback(ShadowCallback_CreateProgrammerSound, &record, 0));
    *sound = record.sound;
    *subsound = record.subsoundIndex;
    return ZEVO_OK;
}

ZEVO_RESULT ShadowEventInstance::destroyProgrammerSound(EventInstance* instance, const ZEVO_GUID&, const char* name,
                                                        Sound* sound, int subsound)
{
    if (!isOwnInstance(this, instance))
        return ZEVO_ERR_INTERNAL;
    ZEVO_SARNEL_PROGRAMMER_SOUND_RECORD record = { name ? name : "", sound, subsound };
    return enqueueCallback(ShadowCallback_DestroyProgrammerSound, &record, 0);
}

ZEVO_RESULT ShadowEventInstance::pluginCreated(EventInstance* instance, const char* name, DSP* dsp)
{
    if (!isOwnInstance(this, instance))
        return ZEVO_ERR_INTERNAL;
    PluginRecord record = { name, dsp };
    return enqueueCallback(ShadowCallback_PluginCreated, &record, 0);
}

ZEVO_RESULT ShadowEventInstance::pluginDestroyed(EventInstance* instance, const char* name, DSP* dsp)
{
    if (!isOwnInstance(this, instance))
        return ZEVO_ERR_INTERNAL;
    PluginRecord record = { name, dsp };
    return enqueueCallback(ShadowCallback_PluginDestroyed, &record, 0);
}

void ShadowEventInstance::statePublished(EventInstance*, int32_t state)
{
    // The release store lets a thread that reads the state with an acquire load also see what was
    // written before it.
    __atomic_store_n(&mPlaybackState, state, __ATOMIC_RELEASE);
}

void ShadowEventInstance::instanceDestroyed(EventInstance* instance)
{
    if (instance != mEventInstance)
        return;
    // This frees the object, so nothing of it may be used afterwards. The playback instance must
    // still be usable here, since release unlinks its parameters and resets its interface.
    ZEVO_RESULT result = release();
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
}

} // namespace Zevo
