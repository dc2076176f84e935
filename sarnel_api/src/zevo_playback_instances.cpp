// The playback core's instances: bus instances by (model id, index) with their references, and event
// instances in one container per description; their factories build them and take them apart.
#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_going_models.h"
#include "zevo_held.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_parameter.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"

#include <string.h>

namespace Zevo {

ZEVO_RESULT PlaybackSystem::acquireBusInstance(const ZEVO_GUID& id, int index, BusInstance** out)
{
    BusInstance* bus = mBusInstances.get(id, index);
    if (bus) {
        if (index == GLOBAL_INDEX)
            bus->mRefCount++;
    } else if (index != GLOBAL_INDEX && (bus = mBusInstances.get(id, GLOBAL_INDEX)) != nullptr) {
        bus->mRefCount++;
    } else {
        BusModel* model = mLookup ? mLookup->get<BusModel>(id) : nullptr;
        if (!model) {
            ZEVO_ASSERT_FAILED("busModel");
            return ZEVO_ERR_OBJECT_NOTFOUND;
        }
        ZEVO_CHECK_RESULT(mBusInstanceFactory.createBusInstance(model, model->isGlobal() ? GLOBAL_INDEX : index, &bus));
    }
    for (int i = 0; i < mRelinquish.count(); i++) {
        if (mRelinquish[i] == bus) {
            mRelinquish.erase(i);
            break;
        }
    }
    *out = bus;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::releaseBusInstance(BusInstance* instance)
{
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (instance->mIndex != GLOBAL_INDEX)
        return ZEVO_OK;
    bool idle = true;
    ZEVO_CHECK_RESULT(instance->isIdle(&idle));
    if (!ZEVO_ASSERT(instance->mRefCount > 0))
        return ZEVO_ERR_INTERNAL;
    if (--instance->mRefCount > 0)
        return ZEVO_OK;
    // A bus made by an event instance's creation that failed was forgotten by the repository as the creation
    // rolled back: it never sounded, and nothing can find it or orphan it when its bank goes, so it goes at once
    // (under a bus the game paused it would never fall idle).
    const bool forgotten = !instance->mOrphaned && mBusInstances.get(instance->id(), instance->mIndex) != instance;
    // A bus still sounding its tail waits in the list to fall idle; with no room in the list its tail ends
    // now instead: unlisted and unreferenced it would never be freed.
    if (!idle && !forgotten && mRelinquish.add(instance) == ZEVO_OK)
        return ZEVO_OK;
    if (!instance->mOrphaned && !forgotten)
        mBusInstances.remove(instance->id(), instance->mIndex);
    poolDelete(instance, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::acquireBusInstances(const ZEVO_GUID& id, int index, BusInstance** out)
{
    *out = nullptr;
    if (index == GLOBAL_INDEX) {
        ZEVO_ASSERT_FAILED("index != GLOBAL_INDEX");
        return ZEVO_ERR_INTERNAL;
    }
    const bool existed = mBusInstances.get(id, index) != nullptr;
    BusInstance* bus = nullptr;
    ZEVO_CHECK_RESULT(acquireBusInstance(id, index, &bus));
    // A bus that was there has its inputs already (and a loop in the routing ends here).
    if (!existed && bus->mIndex != GLOBAL_INDEX)
        ZEVO_CHECK_RESULT(acquireTrackInputs(bus));
    *out = bus;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::acquireTrackInputs(BusInstance* parent)
{
    BusWithInputs* model = mLookup->get<BusWithInputs>(parent->id());
    if (!model)
        return ZEVO_OK;
    for (int i = 0; i < model->inputs().count(); i++) {
        // Instruments are inputs too; only buses are built here.
        BusModel* input = mLookup->find<BusModel>(model->inputs()[i]);
        // Only a bus that plays into this one is its input: an id that a damaged bank gave both an instrument
        // routed here and another event's track finds that track, which would be built beside this instance's
        // tree with an output of its own and never go with it.
        if (!input || input->outputBus() != parent->id())
            continue;
        if (input->isGlobal()) {
            ZEVO_ASSERT_FAILED("!input->isGlobal()");
            continue;
        }
        // A track that has a global instance (a damaged bank named it an event's input bus, or a global bus's
        // output) is no track of this tree: acquiring it here would take a reference on that instance that no
        // teardown of the tree gives back, and keep it and its outputs for good.
        if (!mBusInstances.get(input->id(), parent->mIndex) && mBusInstances.get(input->id(), GLOBAL_INDEX))
            continue;
        BusInstance* track = nullptr;
        ZEVO_CHECK_RESULT(acquireBusInstances(input->id(), parent->mIndex, &track));
    }
    return ZEVO_OK;
}

namespace {

// An orphan's pause was the game's, stored in the model that went with its bank: nothing can lift it any more.
// A bus paused that way, or playing into one, is never heard again, and its units, paused, never report idle.
bool silencedForGood(const BusInstance* bus)
{
    for (const BusInstance* b = bus; b; b = b->mOutput) {
        bool paused = false;
        if (b->mOrphaned && b->mChannelGroup && b->mChannelGroup->getPaused(&paused) == ZEVO_OK && paused)
            return true;
    }
    return false;
}

} // namespace

ZEVO_RESULT PlaybackSystem::releaseIdleBuses()
{
    for (int i = 0; i < mRelinquish.count();) {
        BusInstance* bus = mRelinquish[i];
        bool idle = false;
        ZEVO_CHECK_RESULT(bus->isIdle(&idle));
        if (!idle && !silencedForGood(bus)) {
            i++;
            continue;
        }
        mRelinquish.erase(i);
        // An orphan is out of the repository already, where a new instance may have its key.
        if (!bus->mOrphaned)
            mBusInstances.remove(bus->id(), bus->mIndex);
        poolDelete(bus, ZEVO_SRC, __LINE__);
    }
    return ZEVO_OK;
}

void PlaybackSystem::destroyRingingBuses()
{
    // Deleting one may release its output, which may then join the list: take from the end until empty.
    while (mRelinquish.count() > 0) {
        BusInstance* bus = mRelinquish[mRelinquish.count() - 1];
        mRelinquish.erase(mRelinquish.count() - 1);
        if (!bus->mOrphaned)
            mBusInstances.remove(bus->id(), bus->mIndex);
        poolDelete(bus, ZEVO_SRC, __LINE__);
    }
}

ZEVO_RESULT PlaybackSystem::leaveBank(RuntimeBankModel* bank)
{
    const GoingModels going(bank);
    ZEVO_CHECK_RESULT(endInstancesLosingTracks(bank, going));
    orphanBusesOf(going);
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::endInstancesLosingTracks(RuntimeBankModel* bank, const GoingModels& going)
{
    // A bank lists its events' tracks beside them, so an instance's tracks go with its event. A damaged bank can
    // leave them out and share another bank's: when that bank goes, the instances it leaves without tracks end
    // as those of its own events do. One at a time, as ending one ends the instances it nests.
    // Each instance ended takes its tracks out of the repository, so the walk ends within as many rounds.
    // So with an instrument: a damaged bank may give one an id of its own while another bank's event, whose
    // timeline or playlist it brought first, plays it; the instrument instances would keep its freed model.
    const ModelType instrumentTypes[] = { ModelType_ProgrammerInstrument, ModelType_EffectInstrument,
                                          ModelType_MultiInstrument,      ModelType_SpawningInstrument,
                                          ModelType_EventInstrument,      ModelType_WaveformInstrument };
    // The bound on the rounds is worked out only once an instance is found to end: counting an instrument's
    // observers walks them all (with a crowd playing, one cold instance after another), and an unload
    // almost never ends one this way.
    int rounds = -1;
    for (int ended = 0;; ended++) {
        EventInstance* ending = nullptr;
        const char* losing = "tracks";
        mBusInstances.forEach([&](BusInstance* bus) {
            if (!ending && bus->mIndex != GLOBAL_INDEX && bus->mParentEvent && going.goesWith(bus->mModel)
                && !going.goesWith(bus->mParentEvent->model()))
                ending = bus->mParentEvent;
        });
        for (ModelType type : instrumentTypes)
            for (int i = 0; !ending && i < bank->mModels[type].count(); i++) {
                InstrumentModel* model = static_cast<InstrumentModel*>(bank->mModels[type][i]);
                InstrumentModelObserver* observer = going.goesWith(model) ? model->mInstrumentObservers.firstObserver()
                                                                           : nullptr;
                EventInstance* owner = observer ? static_cast<InstrumentInstance*>(observer)->owner() : nullptr;
                if (owner && !going.goesWith(owner->model())) {
                    ending = owner;
                    losing = "instruments";
                }
            }
        if (!ending)
            return ZEVO_OK;
        if (rounds < 0) {
            rounds = mBusInstances.count();
            for (ModelType type : instrumentTypes)
                for (int i = 0; i < bank->mModels[type].count(); i++)
                    rounds += static_cast<InstrumentModel*>(bank->mModels[type][i])->mInstrumentObservers.count();
        }
        if (ended > rounds)
            break;
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaybackSystem::endInstancesLosingTracks",
                 "Destroying an instance of event %s: its %s go with the bank being unloaded\n",
                 GuidText(ending->model()->id()).c_str(), losing);
        const bool inUpdate = mInUpdate;
        mInUpdate = false;
        ZEVO_RESULT destroyed = destroyEventInstance(ending);
        mInUpdate = inUpdate;
        ZEVO_CHECK_RESULT(destroyed);
    }
    ZEVO_ASSERT_FAILED("no instance left without its tracks or instruments");
    return ZEVO_ERR_INTERNAL;
}

void PlaybackSystem::orphanBusesOf(const GoingModels& going)
{
    // The models only this bank holds are freed with it: every bus instance of one leaves the repository,
    // also where no memory is left for the lists below.
    DynamicArray<BusInstance*> orphans;
    bool listed = true;
    mBusInstances.forEach([&](BusInstance* bus) {
        if (listed && going.goesWith(bus->mModel) && orphans.add(bus) != ZEVO_OK)
            listed = false;
    });
    // A lock the game took on a bus ends with the bus's bank: the game can no longer reach the bus to unlock
    // it, and the reference would keep it and everything it plays into for good.
    DynamicArray<BusInstance*> locked;
    listed = listed && locked.reserve(orphans.count()) == ZEVO_OK;
    auto orphan = [&](BusInstance* bus) {
        mBusInstances.remove(bus->id(), bus->mIndex);
        unlinkDestroyedBusInstance(bus);
        // A snapshot that ends later resets the bus's properties from its model, which goes with the bank.
        bus->leaveSnapshots();
        bus->mModel = nullptr;
        bus->mOrphaned = true;
    };
    auto release = [&](BusInstance* bus) {
        const ZEVO_RESULT released = releaseBusInstance(bus);
        if (released != ZEVO_OK)
            traceResult(released, ZEVO_SRC, __LINE__);
    };
    if (listed) {
        for (int i = 0; i < orphans.count(); i++) {
            if (endBusLock(orphans[i]))
                locked.add(orphans[i]);
            orphan(orphans[i]);
        }
        // Given back once every orphan is out of the repository: the last reference frees an idle bus at
        // once.
        for (int i = 0; i < locked.count(); i++)
            release(locked[i]);
        return;
    }
    // One bus at a time, each looked up again: giving back a lock may free buses that were still listed.
    for (;;) {
        BusInstance* next = nullptr;
        mBusInstances.forEach([&](BusInstance* bus) {
            if (!next && going.goesWith(bus->mModel))
                next = bus;
        });
        if (!next)
            break;
        const bool lockEnded = endBusLock(next);
        orphan(next);
        if (lockEnded)
            release(next);
    }
}

void PlaybackSystem::leaveRepository(BusInstance* bus)
{
    mBusInstances.remove(bus->id(), bus->mIndex);
    unlinkDestroyedBusInstance(bus);
    bus->MixerStripObserver::observerNode()->removeNode();
    bus->BusModelObserver::observerNode()->removeNode();
    bus->leaveSnapshots();
    bus->mModel = nullptr;
    bus->mOrphaned = true;
}

ZEVO_RESULT PlaybackSystem::onDestroyInputBus(InputBusModel* model)
{
    // An event's input bus goes with its event's model while an instance of the event may still hold it
    // (an audition, the whole system stopping): the bus leaves the repository, keeps playing into its output
    // until its event lets it go, and no walk of the repository reads its freed model any more.
    BusInstance* bus = mBusInstances.get(model->id(), GLOBAL_INDEX);
    if (!bus || bus->mModel != model)
        return ZEVO_OK;
    leaveRepository(bus);
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onDestroyGroupBus(GroupBusModel* model)
{
    return model->isGlobal() ? ZEVO_TRACE(retireGlobalBus(model)) : ZEVO_TRACE(destroyTracksOf(model));
}

ZEVO_RESULT PlaybackSystem::onDestroyMasterBus(MasterBusModel* model)
{
    return model->isGlobal() ? ZEVO_TRACE(retireGlobalBus(model)) : ZEVO_TRACE(destroyTracksOf(model));
}

ZEVO_RESULT PlaybackSystem::onDestroyReturnBus(ReturnBusModel* model)
{
    return model->isGlobal() ? ZEVO_TRACE(retireGlobalBus(model)) : ZEVO_TRACE(destroyTracksOf(model));
}

ZEVO_RESULT PlaybackSystem::retireGlobalBus(BusModel* model)
{
    BusInstance* bus = mBusInstances.get(model->id(), GLOBAL_INDEX);
    if (!bus || bus->mModel != model)
        return ZEVO_OK;
    // Bus instances do not follow routing edits: the buses the edit rerouted or cut still play into this one,
    // and would keep it walked (by the monitoring, the voice limits) with its model freed. They move to where
    // their models route them now, or to the engine's master when the edit cut them; this bus is then out of
    // the repository and heard to its end.
    DynamicArray<BusInstance*> inputs;
    DynamicArray<BusInstance*> recount;
    ZEVO_RESULT result = ZEVO_OK;
    mBusInstances.forEach([&](BusInstance* input) {
        if (result == ZEVO_OK && input->mOutput == bus)
            result = inputs.add(input);
    });
    for (BusInstance* above = bus->mOutput; result == ZEVO_OK && above; above = above->mOutput)
        result = recount.add(above);
    ZEVO_CHECK_RESULT(result);
    // Each bus to recount is held until it is recounted: this bus's release may give back the last reference
    // on its output, and the inputs' moves on their old outputs.
    for (int i = 0; i < recount.count(); i++)
        if (recount[i]->mIndex == GLOBAL_INDEX)
            recount[i]->mRefCount++;
    // Held while its inputs give their references back (it may be on the relinquish list with none).
    bool relinquished = false;
    for (int i = 0; i < mRelinquish.count(); i++)
        relinquished = relinquished || mRelinquish[i] == bus;
    bus->mRefCount++;
    for (int i = 0; result == ZEVO_OK && i < inputs.count(); i++) {
        result = rerouteGlobalBus(inputs[i], bus);
        for (BusInstance* above = inputs[i]->mOutput; result == ZEVO_OK && above; above = above->mOutput) {
            bool counted = false;
            for (int j = 0; j < recount.count(); j++)
                counted = counted || recount[j] == above;
            if (!counted) {
                result = recount.add(above);
                if (result == ZEVO_OK && above->mIndex == GLOBAL_INDEX)
                    above->mRefCount++;
            }
        }
    }
    // A lock the game took ends with the bus's model (held meanwhile by the reference above).
    const bool locked = endBusLock(bus);
    leaveRepository(bus);
    if (locked) {
        const ZEVO_RESULT released = releaseBusInstance(bus);
        if (result == ZEVO_OK)
            result = released;
    }
    if (relinquished)
        bus->mRefCount--;
    else if (result == ZEVO_OK)
        result = releaseBusInstance(bus);
    else
        bus->mRefCount--;
    // The events that played through the bus count on the buses they reach now, and no longer on the others.
    for (int i = 0; i < recount.count(); i++) {
        if (result == ZEVO_OK)
            result = recount[i]->rebuildPolyphony();
        const ZEVO_RESULT released = releaseBusInstance(recount[i]);
        if (result == ZEVO_OK)
            result = released;
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT PlaybackSystem::followOutputOf(const ZEVO_GUID& id)
{
    BusInstance* bus = mBusInstances.get(id, GLOBAL_INDEX);
    if (!bus || !bus->mModel)
        return ZEVO_OK;
    const ZEVO_GUID target = bus->mModel->outputBus();
    BusInstance* from = bus->mOutput;
    if (from ? from->id() == target : !guidIsValid(target))
        return ZEVO_OK;
    DynamicArray<BusInstance*> recount;
    for (BusInstance* above = from; above; above = above->mOutput)
        ZEVO_CHECK_RESULT(recount.add(above));
    // Held until the recount, as the move gives back the reference the bus had on it (a release counts only
    // global instances, which every output of a global bus is).
    for (int i = 0; i < recount.count(); i++)
        recount[i]->mRefCount++;
    ZEVO_RESULT result = ZEVO_OK;
    if (from) {
        result = rerouteGlobalBus(bus, from);
    } else {
        BusInstance* to = nullptr;
        result = acquireBusInstance(target, GLOBAL_INDEX, &to);
        if (result == ZEVO_OK) {
            result = bus->connectOutput(to);
            if (result != ZEVO_OK)
                releaseBusInstance(to);
        }
    }
    for (BusInstance* above = bus->mOutput; result == ZEVO_OK && above; above = above->mOutput) {
        bool counted = false;
        for (int i = 0; i < recount.count(); i++)
            counted = counted || recount[i] == above;
        if (!counted) {
            result = recount.add(above);
            if (result == ZEVO_OK)
                above->mRefCount++;
            else
                break;
        }
    }
    for (int i = 0; i < recount.count(); i++) {
        if (result == ZEVO_OK)
            result = recount[i]->rebuildPolyphony();
    }
    for (int i = 0; i < recount.count(); i++) {
        const ZEVO_RESULT released = releaseBusInstance(recount[i]);
        if (result == ZEVO_OK)
            result = released;
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT PlaybackSystem::rerouteGlobalBus(BusInstance* input, BusInstance* from)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    BusInstance* to = nullptr;
    const ZEVO_GUID target = input->mModel->outputBus();
    if (guidIsValid(target) && target != from->id())
        ZEVO_CHECK_RESULT(acquireBusInstance(target, GLOBAL_INDEX, &to));
    input->mOutput = nullptr;
    from->mInputCount--;
    ZEVO_RESULT result = ZEVO_OK;
    if (to) {
        result = input->connectOutput(to);
        if (result != ZEVO_OK)
            releaseBusInstance(to);
    } else {
        // As a bus routed nowhere plays from its creation.
        ChannelGroup* master = nullptr;
        result = mSystem->getMasterChannelGroup(&master);
        if (result == ZEVO_OK)
            result = master->addGroup(input->mChannelGroup, true, nullptr);
    }
    const ZEVO_RESULT released = releaseBusInstance(from);
    ZEVO_CHECK_RESULT(result);
    return ZEVO_TRACE(released);
}

ZEVO_RESULT PlaybackSystem::destroyTracksOf(BusModel* model)
{
    // Only the instances of event tracks are taken down here; a bank's buses left the repository before
    // their models go (orphanBusesOf). The edit that destroys a track has cut its inputs and output in the
    // model already: its instances were left in place, each pointing at the model about to be freed.
    DynamicArray<BusInstance*> tracks;
    ZEVO_RESULT result = ZEVO_OK;
    mBusInstances.forEach([&](BusInstance* bus) {
        if (result == ZEVO_OK && bus->mModel == model && bus->mIndex != GLOBAL_INDEX)
            result = tracks.add(bus);
    });
    ZEVO_CHECK_RESULT(result);
    for (int i = 0; i < tracks.count(); i++) {
        BusInstance* track = tracks[i];
        // A master track goes only after its event, whose instances took it down.
        EventInstance* event = track->parentEvent();
        if (event && event->masterTrack() == track) {
            ZEVO_ASSERT_FAILED("event->masterTrack() != track");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(mBusInstanceFactory.destroyBusInstance(track));
    }
    return ZEVO_OK;
}

EventInstanceContainer* PlaybackSystem::findContainer(const ZEVO_GUID& eventId) const
{
    EventInstanceContainer* const* found = const_cast<HashMap<ZEVO_GUID, EventInstanceContainer*>&>(mContainersById).find(eventId);
    return found ? *found : nullptr;
}

int PlaybackSystem::eventInstanceCount() const
{
    int n = 0;
    for (int i = 0; i < mContainers.count(); i++)
        n += mContainers[i]->instanceCount();
    return n;
}

ZEVO_RESULT PlaybackSystem::createEventInstance(const ZEVO_GUID& eventId, EventInstance** out)
{
    // A fresh index: no instance has it, so none is looked for among the event's others.
    const int index = ++mInstanceIndexCounter;
    EventModel* model = mLookup ? mLookup->get<EventModel>(eventId) : nullptr;
    if (!model)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    return ZEVO_TRACE(mEventInstanceFactory.createEventInstance(model, index, nullptr, out));
}

ZEVO_RESULT PlaybackSystem::getOrCreateEventInstance(const ZEVO_GUID& eventId, int index, EventInstance** out)
{
    EventInstanceContainer* container = findContainer(eventId);
    EventInstance* found = nullptr;
    if (container)
        container->forEachInstance([&](EventInstance* instance) {
            if (!found && instance->index() == index)
                found = instance;
        });
    if (found) {
        *out = found;
        return ZEVO_OK;
    }
    EventModel* model = mLookup ? mLookup->get<EventModel>(eventId) : nullptr;
    if (!model)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    return ZEVO_TRACE(mEventInstanceFactory.createEventInstance(model, index, nullptr, out));
}

ZEVO_RESULT PlaybackSystem::createNestedEventInstance(const ZEVO_GUID& eventId, EventInstance* parent,
                                                      EventInstance** out)
{
    *out = nullptr;
    EventModel* model = mLookup ? mLookup->get<EventModel>(eventId) : nullptr;
    if (!model)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    const int index = ++mInstanceIndexCounter;
    return ZEVO_TRACE(mEventInstanceFactory.createEventInstance(model, index, parent, out));
}

void PlaybackSystem::forgetEventInstance(EventInstance* instance)
{
    mEventInstanceTotal--;
    if (instance->isReleased()) {
        for (int i = mReleasedInstances.count() - 1; i >= 0; i--)
            if (mReleasedInstances[i] == instance) {
                mReleasedInstances.erase(i);
                break;
            }
    }
    EventInstanceContainer* container = instance->mParentContainer;
    if (!container)
        return;
    container->remove(instance);
    container->removeInstance(instance);
    if (container->instanceCount() > 0)
        return;
    for (int i = 0; i < mContainers.count(); i++) {
        if (mContainers[i] == container) {
            mContainers.erase(i);
            break;
        }
    }
    (void)mContainersById.erase(container->model()->id());
    if (mContainersById.count() == 0)
        mContainersById.clear();
    unregisterContainer(container);
    poolDelete(container, ZEVO_SRC, __LINE__);
}

ZEVO_RESULT PlaybackSystem::destroyEventInstance(EventInstance* instance)
{
    if (mInUpdate)
        return ZEVO_OK;
    return mEventInstanceFactory.destroyEventInstance(instance);
}

namespace {

/// Instances made one after another lie one after another, each followed by the blocks made with it: the span
/// from one instance to the next, when it is no longer than this, is taken as the first one's blocks.
const size_t kInstanceSpanBytes = 16384;

/// Before `instance` goes in a teardown of its container's instances: each of the next ones takes its step of
/// loading, the nearest the deepest (see `EventInstance::prefetchForTeardown`). The farthest one's step also
/// loads the span up to the instance after it, which holds most of the blocks made with it, so that the
/// deeper steps find them loaded and the stores of the instance before it into their list nodes do not wait.
void prefetchFollowers(const PlaybackSystem& playback, const EventInstance* instance)
{
    const LinkedListNode* end = &instance->mParentContainer->mInstances;
    const LinkedListNode* next = instance->mContainerNode.getNext();
    for (int step = EventInstance::TeardownPrefetchSteps - 1; step >= 0 && next != end; step--) {
        const EventInstance* follower = static_cast<const EventInstance*>(next->getData());
        follower->prefetchForTeardown(step);
        if (step == 2)
            playback.prefetchRepositorySlots(follower);
        next = next->getNext();
        // Addresses as numbers: the span is no object.
        if (step == 0 && next != end) {
            const uintptr_t from = (uintptr_t)follower;
            const uintptr_t to = (uintptr_t)next;
            if (to > from && to - from <= kInstanceSpanBytes)
                for (uintptr_t at = from + sizeof(EventInstance); at < to; at += 64)
                    __builtin_prefetch((const void*)at);
        }
    }
}

} // namespace

void PlaybackSystem::prefetchRepositorySlots(const EventInstance* instance) const
{
    if (const BusInstance* track = instance->masterTrack())
        mBusInstances.prefetch(track->id(), track->index());
    const LinkedListNode& parameters = instance->parameterList();
    for (const LinkedListNode* node = parameters.getNext(); node != &parameters; node = node->getNext()) {
        const ParameterInstance* parameter = static_cast<const ParameterInstance*>(node->getData());
        mParameterInstances.prefetch(parameter->parameterModel()->id(), parameter->index());
    }
}

ZEVO_RESULT PlaybackSystem::destroyAllEventInstances()
{
    // Inside the update the instances are being walked and cannot go (a call from an event callback).
    if (mInUpdate && mContainers.count() > 0)
        return ZEVO_ERR_INVALID_THREAD;
    ZEVO_RESULT result = ZEVO_OK;
    while (mContainers.count() > 0) {
        EventInstanceContainer* container = mContainers[0];
        if (!ZEVO_ASSERT(container->instanceCount() > 0))
            return ZEVO_ERR_INTERNAL;
        prefetchFollowers(*this, container->firstInstance());
        ZEVO_RESULT destroyed = destroyEventInstance(container->firstInstance());
        if (result == ZEVO_OK)
            result = destroyed;
    }
    return result;
}

ZEVO_RESULT PlaybackSystem::onDestroyEvent(EventModel* model)
{
    // Every instance goes before the model does, and without an allocation: the model goes whatever this
    // answers. The container goes with its last instance, and an instance may take others with it (its
    // nested ones), so the container is looked up again for each.
    ZEVO_RESULT result = ZEVO_OK;
    // The event's id is written out once for all the warnings, not once an instance, and only for a warning:
    // an event without instances costs no formatting.
    char modelText[sizeof(GuidText::mText)] = "";
    EventInstance* previous = nullptr;
    while (EventInstanceContainer* container = findContainer(model->id())) {
        EventInstance* instance = container->firstInstance();
        if (!instance || instance == previous) {
            ZEVO_ASSERT_FAILED("a destroyed instance leaves its container");
            return ZEVO_ERR_INTERNAL;
        }
        previous = instance;
        if (instance->mShadow && !instance->releaseWhenStopped()) {
            if (!modelText[0])
                memcpy(modelText, GuidText(model->id()).c_str(), sizeof(modelText));
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "PlaybackSystem::onDestroyEvent",
                     "Destroying event instance '%x' due to event description %s unload\n",
                     (unsigned)(uintptr_t)instance->mShadow, modelText);
        }
        prefetchFollowers(*this, instance);
        // Deferral does not apply here: the model is going away now.
        const bool inUpdate = mInUpdate;
        mInUpdate = false;
        ZEVO_RESULT destroyed = destroyEventInstance(instance);
        mInUpdate = inUpdate;
        if (result == ZEVO_OK)
            result = destroyed;
    }
    return ZEVO_TRACE(result);
}

ZEVO_RESULT PlaybackSystem::onDestroySnapshot(SnapshotModel* model)
{
    mSnapshotManager.destroyModelManager(model);
    return ZEVO_OK;
}

void PlaybackSystem::noteReleasedInstance(EventInstance* instance)
{
    if (mReleasedInstances.add(instance) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mReleasedInstances.add(instance) == ZEVO_OK");
}

ZEVO_RESULT PlaybackSystem::destroyReleasedInstances()
{
    // Those inside a public call stay for a later update. Destroying one may destroy others (its nested
    // instances), which leave the list as they go, so the walk runs from the end and rechecks its place.
    for (int i = mReleasedInstances.count() - 1; i >= 0; i--) {
        if (i >= mReleasedInstances.count()) {
            i = mReleasedInstances.count();
            continue;
        }
        EventInstance* instance = mReleasedInstances[i];
        if (instance->isInAPICall())
            continue;
        ZEVO_CHECK_RESULT(destroyEventInstance(instance));
    }
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::registerContainer(EventInstanceContainer* container)
{
    ZEVO_CHECK_RESULT(mRegisteredContainers.add(container));
    container->mRegistered = true;
    container->mRegisteredSlot = mRegisteredContainers.count() - 1;
    container->mRegisteredSerial = ++mRegistrations;
    // Registered during a walk, it is walked later in it.
    container->mWalkedAt = mWalkCount - 1;
    return ZEVO_OK;
}

void PlaybackSystem::unregisterContainer(EventInstanceContainer* container)
{
    if (!container->mRegistered)
        return;
    const int slot = container->mRegisteredSlot;
    if (slot >= 0 && slot < mRegisteredContainers.count() && mRegisteredContainers[slot] == container) {
        mRegisteredContainers[slot] = nullptr;
        mHoles = true;
    } else {
        ZEVO_ASSERT_FAILED("mRegisteredContainers[slot] == container");
        for (int i = 0; i < mRegisteredContainers.count(); i++) {
            if (mRegisteredContainers[i] == container) {
                mRegisteredContainers[i] = nullptr;
                mHoles = true;
            }
        }
    }
    container->mRegistered = false;
    container->mRegisteredSlot = -1;
    // Its started list is empty: it holds nothing parked.
    forgetParkingContainer(container);
}

float PlaybackSystem::getRandomFloat(float minimum, float maximum)
{
    if (minimum > maximum) {
        ZEVO_ASSERT_FAILED("minimum <= maximum");
        return 0.0f;
    }
    uint32_t& x = mRandom[0];
    uint32_t& y = mRandom[1];
    uint32_t& z = mRandom[2];
    uint32_t& w = mRandom[3];
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return (float)(w & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) * (maximum - minimum) + minimum;
}

void PlaybackSystem::seedRandom(uint32_t seed)
{
    mRandom[0] = seed ^ 0xF55EED01u;
    mRandom[1] = ~mRandom[0];
    mRandom[2] = mRandom[0] * 0x2220C267u;
    mRandom[3] = mRandom[1] * 0xA8215EC9u;
}

} // namespace Zevo
