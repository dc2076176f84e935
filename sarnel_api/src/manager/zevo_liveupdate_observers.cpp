// The tool's set of forwarding observers: made once, joined to the runtime's shared lists while the link is
// connected, left when it resets.
#include "zevo_liveupdate_observers.h"

#include "zevo_debug.h"
#include "zevo_memory.h"

#include <new>
#include <type_traits>

namespace Zevo {

namespace {

/// Attach order: the mixer and effect observers, the creation observer, then the rest in creation order.
const int ATTACH_ORDER[ToolLiveUpdateObserverSet::OBSERVER_COUNT] = {
    0, 1, 2, 3, 4, 5, 6, 7, 25, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
};

/// The list observer `slot` joins: slots 0 to 24 take lists 1 to 25, the creation observer list 0.
int listOf(int slot) { return slot == ToolLiveUpdateObserverSet::OBSERVER_COUNT - 1 ? 0 : slot + 1; }

} // namespace

// Builds observer O in zeroed memory and records it with its destroyer under the same slot.
// mLiveUpdate must be set first, because O's constructor copies that pointer. On failure the slot
// stays null.
template <typename O> ZEVO_RESULT ToolLiveUpdateObserverSet::create(int slot)
{
    void* block = ZEVO_Memory_Calloc(sizeof(O));
    if (!block) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    O* observer = new (block) O(mLiveUpdate);
    mObservers[slot] = observer;
    // Remembers the concrete type: the cast back to O* restores the address the allocator
    // returned, even if the ObserverBase part sits at another offset, and the destructor runs
    // before the memory is freed.
    mDestroy[slot] = [](ObserverBase* base) {
        O* o = static_cast<O*>(base);
        o->~O();
        ZEVO_Memory_Free(o);
    };
    return ZEVO_OK;
}

ToolLiveUpdateObserverSet::~ToolLiveUpdateObserverSet() { destroyObservers(); }

// Works on an empty or half-filled set too: null slots are skipped and freed ones are nulled, so a
// second call destroys nothing twice.
void ToolLiveUpdateObserverSet::destroyObservers()
{
    for (int i = 0; i < OBSERVER_COUNT; i++) {
        if (!mObservers[i])
            continue;
        // The shared list links to this node, so it has to leave the list before the observer's
        // memory is freed.
        mObservers[i]->observerNode()->removeNode();
        mDestroy[i](mObservers[i]);
        mObservers[i] = nullptr;
    }
    mAttached = false;
}

ZEVO_RESULT ToolLiveUpdateObserverSet::init(LiveUpdate* liveUpdate, ObserverList** lists, int count)
{
    if (!ZEVO_ASSERT(liveUpdate && lists && count == OBSERVER_COUNT))
        return ZEVO_ERR_INVALID_PARAM;
    // A repeated init must start from empty slots; otherwise the earlier observers would be
    // overwritten without being freed.
    destroyObservers();
    mLiveUpdate = liveUpdate;
    for (int i = 0; i < OBSERVER_COUNT; i++)
        mLists[i] = lists[i];
    ZEVO_RESULT result = ZEVO_OK;
    int slot = 0;
    // The null argument only carries a type. After the first failure nothing more is created,
    // though slot still advances. The order of the calls fixes each observer's list: the sixth
    // call fills slot 5, which joins list 6.
    auto make = [&](auto* tag) {
        if (result == ZEVO_OK)
            result = create<std::remove_pointer_t<decltype(tag)>>(slot);
        slot++;
    };
    make((LiveUpdateMixerStripObserver*)nullptr);
    make((LiveUpdateBusObserver*)nullptr);
    make((LiveUpdateRoutableObserver*)nullptr);
    make((LiveUpdateEffectObserver*)nullptr);
    make((LiveUpdateEffectParameterObserver*)nullptr);
    make((LiveUpdateSendEffectObserver*)nullptr);
    make((LiveUpdateSideChainEffectObserver*)nullptr);
    make((LiveUpdatePluginEffectObserver*)nullptr);
    make((LiveUpdateTimelineObserver*)nullptr);
    make((LiveUpdateInstrumentObserver*)nullptr);
    make((LiveUpdateProgrammerInstrumentObserver*)nullptr);
    make((LiveUpdateEventInstrumentObserver*)nullptr);
    make((LiveUpdateWaveformInstrumentObserver*)nullptr);
    make((LiveUpdatePlaylistObserver*)nullptr);
    make((LiveUpdateSpawningInstrumentObserver*)nullptr);
    make((LiveUpdateControllerObserver*)nullptr);
    make((LiveUpdateEventObserver*)nullptr);
    make((LiveUpdateParameterObserver*)nullptr);
    make((LiveUpdateParameterLayoutObserver*)nullptr);
    make((LiveUpdateCurveObserver*)nullptr);
    make((LiveUpdateControllerOwnerObserver*)nullptr);
    make((LiveUpdateMappingObserver*)nullptr);
    make((LiveUpdateModulatorObserver*)nullptr);
    make((LiveUpdatePropertyObserver*)nullptr);
    make((LiveUpdateSnapshotObserver*)nullptr);
    make((LiveUpdateFactoryObserver*)nullptr);
    // All or nothing: observers made before the failure are destroyed and the first error is
    // returned.
    if (result != ZEVO_OK)
        destroyObservers();
    return result;
}

ZEVO_RESULT ToolLiveUpdateObserverSet::attach()
{
    if (mAttached)
        return ZEVO_OK;
    for (int i = 0; i < OBSERVER_COUNT; i++) {
        const int slot = ATTACH_ORDER[i];
        // A failed attach leaves the observers before the failure listed: they stay.
        if (ObserverLists::contains(*mLists[listOf(slot)], mObservers[slot]))
            continue;
        ZEVO_CHECK_RESULT(ObserverLists::registerObserver(*mLists[listOf(slot)], mObservers[slot]));
    }
    // Set only once every observer is listed. If slot 25, the ninth to attach, fails, slots 0 to 7
    // stay listed and the flag stays false, so the next call skips those and resumes at slot 25.
    mAttached = true;
    return ZEVO_OK;
}

ZEVO_RESULT ToolLiveUpdateObserverSet::detach()
{
    // mAttached is not consulted here, because it is also false after a partial attach that left
    // observers in the lists.
    for (int i = 0; i < OBSERVER_COUNT; i++) {
        const int slot = ATTACH_ORDER[i];
        // After a failed attach only the observers before the failure are listed.
        if (!mObservers[slot] || !ObserverLists::contains(*mLists[listOf(slot)], mObservers[slot]))
            continue;
        ZEVO_CHECK_RESULT(ObserverLists::unregisterObserver(*mLists[listOf(slot)], mObservers[slot]));
    }
    mAttached = false;
    return ZEVO_OK;
}

} // namespace Zevo
