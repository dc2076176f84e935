// Bus and VCA commands, and the lookups that give out their handles.
#include "zevo_asynccommand_impl.h"

#include "zevo_asyncmanager.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_vca.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

namespace Zevo {

namespace {

/// The shadow of a global bus model, made on its first lookup; 74 for an unknown id (with the lookup's
/// warning) and, silently, for a bus that is not global (as those inside events).
ZEVO_RESULT getBusShadow(Manager* manager, const ZEVO_GUID& id, uint32_t* handle)
{
    ObjectLookup* lookup = manager->models().lookup();
    if (!lookup) {
        ZEVO_ASSERT_FAILED("lookup");
        return ZEVO_ERR_INTERNAL;
    }
    BusModel* model = lookup->get<BusModel>(id);
    if (!model || !model->isGlobal())
        return ZEVO_ERR_OBJECT_NOTFOUND;
    // A shadow already on the model is used again, so repeated lookups of one bus give out the
    // same handle.
    ShadowBus* shadow = static_cast<ShadowBus*>(model->mGlobalShadowInstance);
    if (!shadow)
        ZEVO_CHECK_RESULT(ShadowBus::create(manager, model, &shadow));
    *handle = shadow->mHandleBits;
    return ZEVO_OK;
}

// Takes the steps of getBusShadow without its test for global: a VCA model that the lookup finds
// gets a shadow. ZEVO_ERR_OBJECT_NOTFOUND means the id is unknown.
ZEVO_RESULT getVCAShadow(Manager* manager, const ZEVO_GUID& id, uint32_t* handle)
{
    ObjectLookup* lookup = manager->models().lookup();
    if (!lookup) {
        ZEVO_ASSERT_FAILED("lookup");
        return ZEVO_ERR_INTERNAL;
    }
    VCAModel* model = lookup->get<VCAModel>(id);
    if (!model)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    ShadowVCA* shadow = static_cast<ShadowVCA*>(model->mGlobalShadowInstance);
    if (!shadow)
        ZEVO_CHECK_RESULT(ShadowVCA::create(manager, model, &shadow));
    *handle = shadow->mHandleBits;
    return ZEVO_OK;
}

/// Whether the output of `instance` passes through `bus`.
bool isRoutedTo(EventInstance* instance, BusInstance* bus)
{
    // Starts at the instance's input bus, or at its master track when it has none, and follows the
    // outputs until there is no next one. For a track that feeds bus A, which feeds bus B, the
    // answer is true for the track, A and B. The starting strip counts as well.
    for (BusInstance* b = instance->inputBus() ? instance->inputBus() : instance->masterTrack(); b; b = b->output())
        if (b == bus)
            return true;
    return false;
}

} // namespace

// The lookups

const char* AsyncCommand_system_getStripByID::name() const
{
    // Indexed by mKind, so the order must be that of the record's Kind values.
    static const char* const names[] = { "System::getBusByID", "System::getBus", "System::getVCAByID",
                                         "System::getVCA" };
    return names[mKind];
}

int AsyncCommand_system_getStripByID::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).g(mID).u(mHandleOut).length();
}

// Finds or makes the shadow on the calling thread, so that the handle is known when the call
// returns. The record is queued even when the shadow already existed, and the update thread then
// links it to the playback side.
ZEVO_RESULT AsyncCommand_system_getStripByID::executeShadow(Manager* manager)
{
    if (isBus())
        ZEVO_CHECK_RESULT(getBusShadow(manager, mID, &mHandleOut));
    else
        ZEVO_CHECK_RESULT(getVCAShadow(manager, mID, &mHandleOut));
    return manager->asyncManager()->enqueueCommand(this);
}

ZEVO_RESULT AsyncCommand_system_getStripByID::executeMain(Manager* manager)
{
    return ZEVO_TRACE(isBus() ? linkBusShadow(manager, mHandleOut) : linkVCAShadow(manager, mHandleOut));
}

// Bus::setVolume, setPaused, setMute

const char* AsyncCommand_bus_setValue::name() const
{
    static const char* const names[] = { "Bus::setVolume", "Bus::setPaused", "Bus::setMute" };
    return names[mKind];
}

// One record serves three setters and only one of its values counts: mVolume for Volume, mFlag for
// the other two. The text carries just that one.
int AsyncCommand_bus_setValue::printArguments(char* buffer, int size) const
{
    ArgumentText text(buffer, size);
    text.u(mHandle);
    if (mKind == Volume)
        text.f(mVolume);
    else
        text.b(mFlag != 0);
    return text.length();
}

ZEVO_RESULT AsyncCommand_bus_setValue::executeShadow(Manager* manager)
{
    // Tested before the range, so that a bad float gets its own error code, and before the shadow
    // is resolved, so that a refused value changes nothing.
    if (mKind == Volume && isBadFloat(mVolume))
        return ZEVO_ERR_INVALID_FLOAT;
    // A gain below 0 is no level: the bus would refuse it and play on at the old one.
    if (mKind == Volume && !isGain(mVolume)) {
        ZEVO_ASSERT_FAILED("volume >= 0.0f && volume <= kMaximumGain");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    // The shadow takes the value now, ahead of the update thread; flags are brought down to 0 or
    // 1, so a mFlag of 5 is stored as 1.
    switch (mKind) {
    case Volume: shadow->mVolume = mVolume; break;
    case Paused: shadow->mPaused = mFlag ? 1 : 0; break;
    case Mute: shadow->mMute = mFlag ? 1 : 0; break;
    }
    return manager->asyncManager()->enqueueCommand(this);
}

// Resolves the handle again, because the shadow may have gone while the record was queued. The
// model takes the value whether or not the bus is running; an existing instance is then told to
// apply it. Without an instance the call still succeeds and the value stays in the model.
ZEVO_RESULT AsyncCommand_bus_setValue::executeMain(Manager*)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    BusModel* model = shadow->model();
    if (!model) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INTERNAL;
    }
    BusInstance* instance = shadow->instance();
    switch (mKind) {
    case Volume:
        // Written before applyVolume, which is passed no value. The two cases below keep the same
        // order.
        model->mGameVolume = mVolume;
        return instance ? ZEVO_TRACE(instance->applyVolume()) : ZEVO_OK;
    case Paused:
        model->mGamePaused = mFlag ? 1 : 0;
        return instance ? ZEVO_TRACE(instance->applyPaused()) : ZEVO_OK;
    case Mute:
        model->mGameMute = mFlag ? 1 : 0;
        return instance ? ZEVO_TRACE(instance->applyMute()) : ZEVO_OK;
    }
    return ZEVO_ERR_INTERNAL;
}

// Bus::stopAllEvents: a stale handle is found only on the update thread.

int AsyncCommand_bus_stopAllEvents::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).i(mMode).length();
}
// Checks only the mode; the handle is first resolved in executeMain, so the caller gets no error
// here for a stale one.
ZEVO_RESULT AsyncCommand_bus_stopAllEvents::executeShadow(Manager* manager)
{
    if (!isStopMode(mMode)) {
        ZEVO_ASSERT_FAILED("mode == ZEVO_SARNEL_STOP_ALLOWFADEOUT || mode == ZEVO_SARNEL_STOP_IMMEDIATE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_bus_stopAllEvents::executeMain(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    // Without a playback instance nothing can be routed through the bus, so there is nothing to
    // stop.
    BusInstance* bus = shadow->instance();
    if (!bus)
        return ZEVO_OK;
    PlaybackSystem* playback = manager->playbackSystem();
    // The instances are gathered first: stopping one may destroy it, or others (its nested instances, or
    // those a callback releases), and change the lists. Each destroyed one clears its entry in the list.
    DynamicArray<EventInstance*> routed;
    for (int c = 0; c < playback->containerCount(); c++) {
        EventInstanceContainer* container = playback->container(c);
        // The lambda returns nothing, so a failed add is kept in this variable, which turns the
        // container's remaining visits into no-ops and is checked after the walk.
        ZEVO_RESULT result = ZEVO_OK;
        container->forEachInstance([&](EventInstance* instance) {
            if (result == ZEVO_OK && !instance->isStopped() && isRoutedTo(instance, bus))
                result = routed.add(instance);
        });
        ZEVO_CHECK_RESULT(result);
    }
    // The playback system holds one stop list at a time. A second pass started inside the first
    // would replace the list and renumber the slots that the first still relies on, so it is
    // refused.
    if (playback->stopList()) {
        ZEVO_ASSERT_FAILED("!playback->stopList()");
        return ZEVO_ERR_INTERNAL;
    }
    // Each instance learns its index in the list, which lets its destruction clear the right
    // entry. If stopping entry 0 destroys the instance in entry 2, that entry becomes null and the
    // loop below passes over it.
    for (int i = 0; i < routed.count(); i++)
        routed[i]->mStopListSlot = i;
    // The playback system now points at a local array, so nothing may return before
    // setStopList(nullptr) at the end.
    playback->setStopList(&routed);
    // executeShadow let only stop modes through, so a value other than 0 means an immediate stop.
    const StopMode mode = mMode == 0 ? StopMode_AllowFadeOut : StopMode_Immediate;
    ZEVO_RESULT result = ZEVO_OK;
    // The first failure ends the loop; the entries it did not reach are still in the list and are
    // tidied up below.
    for (int i = 0; i < routed.count() && result == ZEVO_OK; i++) {
        EventInstance* instance = routed[i];
        if (!instance)
            continue;
        // Cleared before the stop, which may destroy it.
        instance->mStopListSlot = -1;
        routed[i] = nullptr;
        // An earlier stop in this loop may have stopped this one too, as with a nested instance.
        if (instance->isStopped())
            continue;
        // The scope ends with each pass, and a released instance may be destroyed at that point,
        // so the instance is not touched after it.
        InAPICall call(instance);
        result = instance->stop(mode, false);
    }
    // Entries are left only when a stop failed. Their slots are reset, or a later destruction
    // would write into a list that no longer exists.
    for (int i = 0; i < routed.count(); i++)
        if (routed[i])
            routed[i]->mStopListSlot = -1;
    playback->setStopList(nullptr);
    return ZEVO_TRACE(result);
}

// Bus::lockChannelGroup and Bus::unlockChannelGroup: the lock holds the shared bus instance.

int AsyncCommand_bus_lockChannelGroup::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_bus_lockChannelGroup::executeShadow(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    // mLocked belongs to the calling threads and allows one lock at a time; a second one is
    // refused until an unlock clears it. mLockHeld is the update thread's own record that an
    // instance was in fact acquired.
    if (shadow->mLocked)
        return ZEVO_ERR_ALREADY_LOCKED;
    shadow->mLocked = 1;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_bus_lockChannelGroup::executeMain(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    if (!shadow->model()) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INTERNAL;
    }
    BusInstance* bus = nullptr;
    ZEVO_CHECK_RESULT(manager->playbackSystem()->acquireBusInstance(shadow->model()->id(), GLOBAL_INDEX, &bus));
    // Set only when the shadow names the instance just acquired, because the unlock releases
    // whatever shadow->instance() gives.
    if (shadow->instance() == bus)
        shadow->mLockHeld = 1;
    if (bus->mShadow != shadow) {
        ZEVO_ASSERT_FAILED("busInstance->getShadow() == busShadow");
        return ZEVO_ERR_INTERNAL;
    }
    if (shadow->instance() != bus) {
        ZEVO_ASSERT_FAILED("busShadow->getInstance() == busInstance");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

int AsyncCommand_bus_unlockChannelGroup::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).length();
}
ZEVO_RESULT AsyncCommand_bus_unlockChannelGroup::executeShadow(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    // Refused here without a matching lock, so that an unpaired unlock never reaches the update
    // thread.
    if (!shadow->mLocked)
        return ZEVO_ERR_NOT_LOCKED;
    shadow->mLocked = 0;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_bus_unlockChannelGroup::executeMain(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    BusInstance* bus = shadow->instance();
    if (!bus) {
        ZEVO_ASSERT_FAILED("busShadow->getInstance()");
        return ZEVO_ERR_INTERNAL;
    }
    if (bus->mShadow != shadow) {
        ZEVO_ASSERT_FAILED("busShadow->getInstance()->getShadow() == busShadow");
        return ZEVO_ERR_INTERNAL;
    }
    // A lock whose execution failed holds nothing.
    if (!shadow->mLockHeld)
        return ZEVO_OK;
    // Cleared along with giving up the instance, so that one lock leads to one release.
    shadow->mLockHeld = 0;
    return ZEVO_TRACE(manager->playbackSystem()->releaseBusInstance(bus));
}

// Bus::getChannelGroup: read on the calling thread.

int AsyncCommand_bus_getChannelGroup::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).p(mChannelGroup).length();
}
ZEVO_RESULT AsyncCommand_bus_getChannelGroup::executeShadow(Manager* manager)
{
    ShadowBus* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowBus::resolve(mHandle, &shadow));
    // The shadow has an instance only once the update thread has given it one; a lock still
    // waiting in the queue does not make the group available.
    if (!shadow->instance())
        return ZEVO_ERR_NOT_LOADED;
    mChannelGroup = shadow->instance()->channelGroup();
    return manager->asyncManager()->enqueueIfCapturing(this);
}
// Nothing is left to do: the answer was complete on the calling thread, and the record is passed
// on only for a capture.
ZEVO_RESULT AsyncCommand_bus_getChannelGroup::executeMain(Manager*) { return ZEVO_OK; }

// VCA::setVolume

int AsyncCommand_vca_setVolume::printArguments(char* buffer, int size) const
{
    return ArgumentText(buffer, size).u(mHandle).f(mVolume).length();
}
// Tests the float, then the range, then the handle, so a refused volume leaves the shadow as it
// was. The shadow is updated before the record is queued.
ZEVO_RESULT AsyncCommand_vca_setVolume::executeShadow(Manager* manager)
{
    if (isBadFloat(mVolume))
        return ZEVO_ERR_INVALID_FLOAT;
    if (!isGain(mVolume)) {
        ZEVO_ASSERT_FAILED("volume >= 0.0f && volume <= kMaximumGain");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ShadowVCA* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowVCA::resolve(mHandle, &shadow));
    shadow->mVolume = mVolume;
    return manager->asyncManager()->enqueueCommand(this);
}
ZEVO_RESULT AsyncCommand_vca_setVolume::executeMain(Manager*)
{
    ShadowVCA* shadow = nullptr;
    ZEVO_CHECK_RESULT(ShadowVCA::resolve(mHandle, &shadow));
    if (!shadow->model()) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INTERNAL;
    }
    // The model keeps the volume even when the VCA has no instance. It is set before
    // refreshTargets, which is passed no volume.
    shadow->model()->mGameVolume = mVolume;
    return shadow->instance() ? ZEVO_TRACE(shadow->instance()->refreshTargets()) : ZEVO_OK;
}

} // namespace Zevo
