#include "zevo_playback_event_factory.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_held.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_nested.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

/// Room in `list` for `needed` entries, grown by half its capacity at least.
template <typename T> ZEVO_RESULT reserveRoom(DynamicArray<T>& list, int needed)
{
    if (list.capacity() >= needed)
        return ZEVO_OK;
    const int grown = list.capacity() + list.capacity() / 2;
    return ZEVO_TRACE(list.reserve(grown > needed ? grown : needed));
}

/// Room for one more entry, so that the add after the creation cannot fail; grown by half at a time, as an
/// add would, so that creating many instances does not copy the list each time.
template <typename T> ZEVO_RESULT reserveOneMore(DynamicArray<T>& list)
{
    return reserveRoom(list, list.count() + 1);
}

/// A failed creation frees the event's tracks, the tracks routed into each first; the repository forgets
/// them as the transaction rolls back.
void deleteTrackTree(BusInstance* bus)
{
    while (bus->mInputs.count() > 0)
        deleteTrackTree(bus->mInputs.last());
    poolDelete(bus, ZEVO_SRC, __LINE__);
}

/// Takes `group`'s head out of its parent's inputs; the group stays in the engine's tree.
ZEVO_RESULT leaveMix(ChannelGroup* group)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    ChannelGroup* parent = nullptr;
    ZEVO_CHECK_RESULT(group->getParentGroup(&parent));
    if (!parent)
        return ZEVO_OK;
    DSP* head = nullptr;
    DSP* parentTail = nullptr;
    ZEVO_CHECK_RESULT(group->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
    ZEVO_CHECK_RESULT(parent->getDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, &parentTail));
    return ZEVO_TRACE(parentTail->disconnectFrom(head, nullptr));
}

} // namespace

ZEVO_RESULT EventInstanceFactory::createEventInstance(
    EventModel* model, int index, EventInstance* parent, EventInstance** out)
{
    PlaybackSystem& p = *mPlayback;
    TimelineModel* timeline
        = guidIsValid(model->timeline()) ? p.mLookup->get<TimelineModel>(model->timeline()) : nullptr;
    BusModel* trackModel = p.mLookup->get<BusModel>(model->masterTrack());
    // A damaged bank can name a timeline or master track that no loaded bank holds: the event cannot play, as
    // when its bank is not loaded (a nested one is left out and its owner plays on), and no update fails for it.
    if ((guidIsValid(model->timeline()) && !timeline) || !trackModel) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EventInstanceFactory::createEventInstance",
                 "Event %s: its %s is not loaded.\n", GuidText(model->id()).c_str(),
                 trackModel ? "timeline" : "master track");
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    // Everything below is undone on failure, in reverse: the container when new, the input bus reference,
    // the master track and the instance.
    // The instance may be released from anywhere, a command or a bank's unload, and that cannot fail for memory.
    ZEVO_CHECK_RESULT(reserveRoom(p.mReleasedInstances, p.mEventInstanceTotal + 1));
    EventInstanceContainer* container = p.findContainer(model->id());
    const bool newContainer = container == nullptr;
    if (newContainer) {
        ZEVO_CHECK_RESULT(reserveOneMore(p.mContainers));
        container = poolNew<EventInstanceContainer>(ZEVO_SRC, __LINE__, model);
        if (!container) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        EventInstanceContainer** existing = nullptr;
        const ZEVO_RESULT indexed = p.mContainersById.findOrInsert(model->id(), container, &existing);
        if (indexed != ZEVO_OK) {
            poolDelete(container, ZEVO_SRC, __LINE__);
            if (p.mContainersById.count() == 0)
                p.mContainersById.clear();
            return ZEVO_TRACE(indexed);
        }
        p.mContainers.add(container);
    }
    BusInstance* inputBus = nullptr;
    BusInstance* track = nullptr;
    EventInstance* instance = nullptr;
    RepositoryTransaction transaction(p.mBusInstances);
    ZEVO_RESULT result = ZEVO_OK;
    // A nested instance plays into its owner's group, not into a bus of its own.
    if (result == ZEVO_OK && guidIsValid(model->inputBus()) && !parent)
        result = p.acquireBusInstance(model->inputBus(), GLOBAL_INDEX, &inputBus);
    if (result == ZEVO_OK) {
        instance = poolNew<EventInstance>(
            ZEVO_SRC, __LINE__, model, timeline, p.mLookup, mPlayback, index, inputBus);
        if (!instance) {
            ZEVO_ASSERT_FAILED("_memory");
            result = ZEVO_ERR_MEMORY;
        }
    }
    if (result == ZEVO_OK) {
        // The master track is the event's own bus; it plays into the event's input bus.
        track = poolNew<BusInstance>(ZEVO_SRC, __LINE__, mPlayback, trackModel, index);
        if (track)
            track->mParentEvent = instance;
        result = track ? track->init() : ZEVO_ERR_MEMORY;
        if (!track)
            ZEVO_ASSERT_FAILED("_memory");
        // The master track joins the input bus at the instance's first start (`EventInstance::
        // connectToInputBus`). Until then its group (placed under the engine's master group when made) is
        // out of the mix, so that instances created and not started cost nothing per mix.
        if (result == ZEVO_OK && inputBus)
            result = leaveMix(track->channelGroup());
        if (result == ZEVO_OK)
            result = p.mBusInstances.add(track->id(), index, track);
        if (result == ZEVO_OK)
            result = p.acquireTrackInputs(track);
        if (result != ZEVO_OK && track) {
            deleteTrackTree(track);
            track = nullptr;
        }
    }
    if (result == ZEVO_OK) {
        track->mRefCount = 1;
        instance->setMasterTrack(track);
        result = instance->buildContent(parent ? parent->factory() : p.rootFactory());
        if (result == ZEVO_OK && guidIsValid(model->snapshot()))
            result = instance->createSnapshotInstance();
        if (result != ZEVO_OK)
            deleteTrackTree(track);
    }
    if (result == ZEVO_OK) {
        instance->mParentContainer = container;
        container->addInstance(instance);
        p.mEventInstanceTotal++;
        transaction.commit();
        *out = instance;
        return ZEVO_OK;
    }
    transaction.rollback();
    if (instance)
        poolDelete(instance, ZEVO_SRC, __LINE__);
    if (inputBus)
        p.releaseBusInstance(inputBus);
    if (newContainer) {
        p.mContainers.erase(p.mContainers.count() - 1);
        (void)p.mContainersById.erase(model->id());
        // As the last instance's destruction does: no storage is kept for an empty map.
        if (p.mContainersById.count() == 0)
            p.mContainersById.clear();
        poolDelete(container, ZEVO_SRC, __LINE__);
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT EventInstanceFactory::destroyEventInstance(EventInstance* instance)
{
    PlaybackSystem& p = *mPlayback;
    // Its instruments' sound ends and its destruction callback may call on the instance from here on: those calls
    // are refused and must not destroy it a second time under this one.
    instance->markDestroying();
    // Its plug-ins (its tracks' and its instruments', a nested instance's through the instrument that plays it)
    // report their end first, while their units live and the game still hears the instance.
    BusInstance* track = instance->masterTrack();
    BusInstance* input = instance->inputBus();
    if (track)
        track->detachEffectsFromEvent();
    ZEVO_RESULT plugins = instance->firePluginsDestroyed();
    if (plugins != ZEVO_OK)
        traceResult(plugins, ZEVO_SRC, __LINE__);
    // The event instrument that plays the instance lets go of it next.
    if (EventInstrumentInstance* owner = instance->nestedOwner()) {
        instance->setNestedOwner(nullptr);
        ZEVO_RESULT forgotten = owner->nestedEventDestroyed(instance);
        if (forgotten != ZEVO_OK)
            traceResult(forgotten, ZEVO_SRC, __LINE__);
    }
    // Instruments go first (their channels play in the master track's group), and report their sounds'
    // ends before the instance reports its own.
    ZEVO_RESULT result = instance->timelocked().close();
    ZEVO_RESULT closed = instance->triggered().close();
    if (result == ZEVO_OK)
        result = closed;
    ZEVO_RESULT fired = instance->fireDestroyed();
    if (result == ZEVO_OK)
        result = fired;
    if (EventInstance::CallbackInterface* iface = instance->callbackInterface())
        iface->instanceDestroyed(instance);
    p.forgetEventInstance(instance);
    poolDelete(instance, ZEVO_SRC, __LINE__);
    if (track) {
        ZEVO_RESULT destroyed = p.mBusInstanceFactory.destroyBusInstance(track);
        if (result == ZEVO_OK)
            result = destroyed;
    }
    if (input) {
        ZEVO_RESULT released = p.releaseBusInstance(input);
        if (result == ZEVO_OK)
            result = released;
    }
    return ZEVO_TRACE(result);
}

} // namespace Zevo
