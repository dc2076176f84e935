// The runtime's playback core: the waveform resource instances that events load with the two sample loaders
// that fill them, the bus instances by (model id, instance index), the event instances in one container per
// event description, the master bus instance and the per-update step against the mixer's DSP clock.
#pragma once

#include "zevo_array.h"
#include "zevo_attributes_node.h"
#include "zevo_instance_repository.h"
#include "zevo_linkedlist.h"
#include "zevo_map.h"
#include "zevo_playback_bus_factory.h"
#include "zevo_playback_event_factory.h"
#include "zevo_factoryobserver.h"
#include "zevo_model_base.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_snapshot.h"
#include "zevo_sarnel.h"

namespace Zevo {

class ObjectLookup;
class System;
class LinkedListNode;
class WaveformResourceModel;
class RuntimeBankModel;
class GoingModels;
class MasterBusModel;
class BusModel;
class PlaybackSystem;
class PlaylistSelector;
class ModulatorInstance;
class ResourceLoader;
class SoundLoader;
class BusInstance;
class VCAInstance;
class VCAModel;
class EventInstance;
class EventInstanceContainer;
class EventModel;
class ParameterInstance;
class ParameterModel;
class EffectInstance;

/// Load states an instance reports.
enum WaveformInstanceState : uint32_t {
    WaveformInstanceState_Loading = 2,
    WaveformInstanceState_Loaded = 3,
    WaveformInstanceState_Error = 4
};

/// The playback side of one waveform resource; sample and stream instances derive from it.
class WaveformResourceInstance
{
public:
    WaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource, bool stream);
    /// Leaves its model and its playback system.
    virtual ~WaveformResourceInstance();

    virtual ZEVO_RESULT addReference();
    /// 28 when no reference is held; the last reference unloads (flag 1: the instance let go). The instance
    /// may be gone afterwards.
    virtual ZEVO_RESULT releaseReference(int flag);
    /// Loading (2) while references are held and no data is loaded; 3 once loaded; 4 after a failure.
    virtual ZEVO_RESULT getLoadState(uint32_t* state) const;
    /// The resource goes away: forget it and drop the sample data.
    virtual ZEVO_RESULT waveformSourceDestroyed(WaveformResourceModel* resource);
    /// The bank that held the data unloaded: the data will come from another source. `fromFile` tells whether
    /// that bank was read from a file (whose opened sounds read on by themselves) or from memory or the game's
    /// callbacks (which go with the bank).
    virtual ZEVO_RESULT sourceChanged(WaveformResourceModel* resource, bool fromFile);
    const ZEVO_GUID& id() const { return mID; }
    int refCount() const { return mRefCount; }
    bool isStream() const { return mStream; }

    PlaybackSystem* mPlayback;
    ZEVO_GUID mID;
    WaveformResourceModel* mResource;
    int mRefCount;
    bool mStream;
    /// Set by a failed load request.
    bool mFailed;
    /// Its place in the playback system's list of resource instances, so that it leaves in constant time.
    int mListIndex = -1;
};

class ControllerInstance;

class PlaybackSystem : public FactoryObserver
{
public:
    PlaybackSystem() = default;
    ~PlaybackSystem();

    /// Keeps what the playback core will run on and creates the sound loader and the resource loader
    /// (the latter with its thread unless runtime flag 0x10 is set).
    ZEVO_RESULT init(System* system, ObjectLookup* lookup, unsigned int sarnelFlags, unsigned int flags,
                     LinkedListNode* furtherList, LinkedListNode* timelineList, int lookAhead, int idlePoolSize);
    /// One update: samples the DSP clock, steps the loaders and every started event instance, destroys
    /// released instances and idle relinquished buses, then runs the engine's update.
    ZEVO_RESULT update(void* meter, bool clockSampled);
    /// Reads the master channel group's clock and every started instance's master track clock.
    ZEVO_RESULT sampleClock();
    /// Unloads every sample instance, stops the loaders and destroys them and every instance.
    ZEVO_RESULT release();

    /// The instance of the resource `id`, created when absent: 74 for an unknown id, 28 for a resource
    /// without loading mode, 38 when memory runs out.
    ZEVO_RESULT getWaveformResourceInstance(ObjectLookup* lookup, const ZEVO_GUID& id, WaveformResourceInstance** out);
    int instanceCount() const { return mInstances.count(); }
    /// An instance leaves the list as it is destroyed.
    void forgetInstance(WaveformResourceInstance* instance);

    // Buses.
    /// The instance of (bus id, index); a global one gets one more reference, another index shares the global
    /// instance when it exists. Created (with its outputs) when absent.
    ZEVO_RESULT acquireBusInstance(const ZEVO_GUID& id, int index, BusInstance** out);
    /// Gives up one reference on a global bus; the last one destroys it once its DSP is idle.
    ZEVO_RESULT releaseBusInstance(BusInstance* instance);
    /// The started event instances whose input bus is `bus` or reaches it through first outputs.
    ZEVO_RESULT collectEventsOnBus(const BusInstance* bus, DynamicArray<EventInstance*>* out) const;
    /// Joins the modulators that the update advances.
    void addModulator(ModulatorInstance* modulator);
    /// Advances every modulator that is neither drawn nor idle.
    ZEVO_RESULT updateModulators();
    /// Updates the owners listed by `revisitOwner` again (with no time passed), and those their own ends list.
    ZEVO_RESULT revisitOwners();
    /// The selector shared by every instance of the playlist model `model`, made on first request.
    ZEVO_RESULT getPlaylistSelector(const ZEVO_GUID& model, PlaylistSelector** out);
    BusInstanceFactory* busInstanceFactory() { return &mBusInstanceFactory; }
    /// The bus (id, index), not global, and every bus routed into it, depth first; the ones already there are
    /// kept as they are.
    ZEVO_RESULT acquireBusInstances(const ZEVO_GUID& id, int index, BusInstance** out);
    BusInstance* findBusInstance(const ZEVO_GUID& id, int index) const { return mBusInstances.get(id, index); }
    /// Bus instances do not follow routing edits by themselves: the mixer bus `id`'s playing instance moves to
    /// the output its model names now (the engine's master when none), and the events playing through it count
    /// on the buses they reach now. Nothing without an instance.
    ZEVO_RESULT followOutputOf(const ZEVO_GUID& id);
    int busInstanceCount() const { return mBusInstances.count(); }
    template <typename F> void forEachBusInstance(F f) const { mBusInstances.forEach(f); }
    int relinquishedCount() const { return mRelinquish.count(); }
    /// An event's track model goes (a live edit deleted the track): every instance of it goes first, with the
    /// tracks still routed into it, so that no walk nor update reaches the freed model. A mixer bus's model
    /// goes: the buses still playing into its instance move to the output their models name now (the engine's
    /// master when none), and the instance leaves the repository, heard to its end.
    ZEVO_RESULT onDestroyInputBus(InputBusModel* model) override;
    ZEVO_RESULT onDestroyGroupBus(GroupBusModel* model) override;
    ZEVO_RESULT onDestroyMasterBus(MasterBusModel* model) override;
    ZEVO_RESULT onDestroyReturnBus(ReturnBusModel* model) override;

    // VCAs (one global instance per model, counted).
    /// The VCA's instance with one more reference, created (with its controlling VCAs) when absent.
    ZEVO_RESULT acquireVCAInstance(const ZEVO_GUID& id, int index, VCAInstance** out);
    /// Drops one reference; the last destroys it, giving back its references on controlling VCAs.
    ZEVO_RESULT releaseVCAInstance(VCAInstance* instance);
    /// Creates the VCA's instance with the next instance index (a VCA model was created).
    ZEVO_RESULT createVCAInstance(const ZEVO_GUID& id, VCAInstance** out);
    VCAInstance* findVCAInstance(const ZEVO_GUID& id) const { return mVCAInstances.get(id, GLOBAL_INDEX); }
    int vcaInstanceCount() const { return mVCAInstances.count(); }
    ZEVO_RESULT onCreateVCA(const ZEVO_GUID& id) override;
    ZEVO_RESULT onDestroyVCA(VCAModel* model) override;

    // Event instances.
    /// A new instance with the next instance index, created in one transaction.
    ZEVO_RESULT createEventInstance(const ZEVO_GUID& eventId, EventInstance** out);
    /// The instance of (event id, index), created for exactly that index when absent.
    ZEVO_RESULT getOrCreateEventInstance(const ZEVO_GUID& eventId, int index, EventInstance** out);
    /// An instance of `eventId` played by an event instrument of `parent`: the next instance index, no input
    /// bus, served by the parent's factory (ZEVO_ERR_OBJECT_NOTFOUND when the event is not loaded).
    ZEVO_RESULT createNestedEventInstance(const ZEVO_GUID& eventId, EventInstance* parent, EventInstance** out);
    /// Destroys an instance now, or after the update when called during it.
    ZEVO_RESULT destroyEventInstance(EventInstance* instance);
    ZEVO_RESULT destroyAllEventInstances();
    /// Destroys the buses that outlived their last reference to ring out (a reverb tail) at once: an unload
    /// of everything takes them down before the models they play.
    void destroyRingingBuses();
    /// An event description unloads: every instance of it goes (with a warning for those the public
    /// interface still holds).
    ZEVO_RESULT onDestroyEvent(EventModel* model) override;
    /// The snapshot's links to live properties go with it.
    ZEVO_RESULT onDestroySnapshot(SnapshotModel* model) override;
    EventInstanceContainer* findContainer(const ZEVO_GUID& eventId) const;
    int eventInstanceCount() const;
    int containerCount() const { return mContainers.count(); }
    EventInstanceContainer* container(int i) const { return mContainers[i]; }
    /// A container with a started instance joins the update; an emptied one leaves it.
    ZEVO_RESULT registerContainer(EventInstanceContainer* container);
    void unregisterContainer(EventInstanceContainer* container);

    /// xorshift128 draw in [minimum, maximum]; 0 after an assertion when minimum > maximum.
    float getRandomFloat(float minimum, float maximum);
    void seedRandom(uint32_t seed);
    unsigned long long lastUpdateClock() const { return mLastUpdateClock; }
    /// The clock read for the update under way (or the last one): the master group's.
    unsigned long long sampledClock() const { return mCurrentClock; }
    /// The clocks of the last and the previous update's walk over the instances.
    unsigned long long walkClock() const { return mWalkClock; }
    unsigned long long previousWalkClock() const { return mPreviousWalkClock; }

    // Parked instances: virtual ones with nothing due skip their updates until their wake clock comes (see
    // `EventInstanceContainer::applyVirtualization`). Anything that could change what their update reads
    // wakes them all first: a command, a listener change, a call on the engine's channels and groups from
    // outside the update, a connected tool.
    bool parkingAllowed() const { return mParkingAllowed && parkingEnabled() && mParkHoldWalks == 0; }
    /// Off while a tool is connected or watches the instances; turning it off wakes every parked instance.
    ZEVO_RESULT setParkingAllowed(bool allowed);
    /// Wakes every parked instance, each brought to where its skipped updates would have left it. What woke
    /// them reaches the mixer only in the blocks that follow (a pause, a delay, a pitch), so none parks again
    /// before the instances have updated over those.
    ZEVO_RESULT wakeParked();
    int parkedInstanceCount() const;
    /// Process-wide switch for tests that compare a run with parking against one without.
    static void setParkingEnabled(bool enabled) { __atomic_store_n(&sParkingEnabled, enabled, __ATOMIC_RELEASE); }
    static bool parkingEnabled() { return __atomic_load_n(&sParkingEnabled, __ATOMIC_ACQUIRE); }

    // Deferred instances: parked ones whose parameters only automate the volume and pitch of their sounds and
    // which hear no listener. A value the game sets on one is stored (its automation is worked out when it
    // updates again), as are the 3D attributes it is given, and a listener's move passes them by; anything
    // else wakes them as it wakes the parked ones. They update again when the voice limit makes them audible and at their wake clock; round robin,
    // each update works out the automation of the longest deferred, a bounded number of them (see
    // `EventInstanceContainer::refreshDeferred`).
    bool deferralAllowed() const
    {
        return mParkingAllowed && parkingEnabled() && deferralEnabled() && mDeferHoldWalks == 0;
    }
    /// Wakes the parked instances but not the deferred ones: for a parameter value or 3D attributes set on one
    /// instance and a listener's move, which change nothing a deferred instance's update reads but what it
    /// stores for its next update.
    ZEVO_RESULT wakeParkedOnly()
    {
        mParkHoldWalks = kParkHoldWalks;
        return mMayHoldParked ? wakeEveryParked() : ZEVO_OK;
    }
    /// A walk parked an instance of `container`.
    void noteParked(EventInstanceContainer* container)
    {
        mMayHoldParked = true;
        noteParkingContainer(container);
    }
    /// Counts the instances held out of the walk while paused (see `EventInstanceContainer::hold`).
    void noteHeld(int delta) { mHeldCount += delta; }
    int heldInstanceCount() const { return mHeldCount; }
    /// Brings every held instance back into the walk (something outside the runtime may have reached them).
    ZEVO_RESULT unholdEveryHeld();
    /// A walk deferred an instance of `container`.
    void noteDeferred(EventInstanceContainer* container)
    {
        mMayHoldDeferred = true;
        noteParkingContainer(container);
    }
    int deferredInstanceCount() const;
    /// Process-wide switch for tests that compare a run with deferral against one without.
    static void setDeferralEnabled(bool enabled) { __atomic_store_n(&sDeferralEnabled, enabled, __ATOMIC_RELEASE); }
    static bool deferralEnabled() { return __atomic_load_n(&sDeferralEnabled, __ATOMIC_ACQUIRE); }
    /// Updates whose walk began with a listener changed: an instance that has seen fewer places itself anew.
    uint32_t listenerChangeCount() const { return mListenerChangeCount; }
    /// Walks over the instances so far.
    uint32_t walkCount() const { return mWalkCount; }
    int outputRate() const { return __atomic_load_n(&mOutputRate, __ATOMIC_RELAXED); }
    unsigned int dspBufferLength() const { return mDSPBufferLength; }
    bool isAsynchronous() const { return mAsynchronous; }
    bool isInUpdate() const { return mInUpdate; }
    /// An instance was released and waits to be destroyed: the next update's walk looks for it.
    /// `instance` is to be destroyed by the next update that may (once, however often it is called).
    void noteReleasedInstance(EventInstance* instance);
    /// The instances a bus is stopping, one at a time: an instance destroyed meanwhile (by a callback, or
    /// as the nested instance of one stopped) clears its entry as it goes. Null while no bus stops.
    DynamicArray<EventInstance*>* stopList() const { return mStopList; }
    void setStopList(DynamicArray<EventInstance*>* list) { mStopList = list; }
    /// A nested instance stopped inside the update: its owner is updated again once the walk is over, so that
    /// an owner that ends with it ends in the same update, however deep the nesting and whatever the walk's
    /// order. Outside the update the next walk sees the stop.
    void revisitOwner(EventInstance* owner);
    /// The instance is going: it is not updated again.
    void forgetRevisit(EventInstance* instance);
    /// A kept instance stopped at once: its master track leaves the mix in the first update after the mixer
    /// has found it idle (its units then know they heard nothing, and take the state set meanwhile at once on
    /// the next start).
    void leaveWhenIdle(EventInstance* instance);
    /// The instance starts again or is going: it no longer waits to leave.
    void forgetLeave(EventInstance* instance);
    int nextStartCounter() { return ++mStartCounter; }
    /// The counter of the latest start.
    int startCounter() const { return mStartCounter; }
    /// A new index for the effect instance an effect instrument plays.
    int nextEffectIndex() { return ++mEffectCounter; }
    BusInstance* masterBusInstance() const { return mMasterBusInstance; }

    // Parameters (zevo_playbacksystem_parameters.cpp). Instances are keyed by (parameter id, instance index);
    // global ones are shared, live in the playback core's list and update with it.
    ZEVO_RESULT registerParameterInstance(ParameterInstance* instance);
    void unregisterParameterInstance(ParameterInstance* instance);
    /// Files a global parameter instance and activates it.
    ZEVO_RESULT addParameterInstance(ParameterInstance* instance);
    /// The instance of the parameter for `event` (global parameters: the shared one), created when absent.
    ZEVO_RESULT getOrCreateParameterInstance(const ZEVO_GUID& id, int index, EventInstance* event,
                                             ParameterInstance** out);
    /// The instance of a controller for `event` (null without a distributor for its property: nothing plays it).
    ZEVO_RESULT createControllerInstance(const ZEVO_GUID& controllerId, EventInstance* event, ControllerInstance** out);
    /// Builds the layout instance of `layoutId` for `event` at list position `position`.
    ZEVO_RESULT createParameterLayoutInstance(const ZEVO_GUID& layoutId, int index, EventInstance* event,
                                              int position);
    ParameterInstance* findParameterInstance(const ZEVO_GUID& id, int index) const
    {
        return mParameterInstances.get(id, index);
    }
    int parameterInstanceCount() const { return mParameterInstances.count(); }
    /// Starts loading the repository slots the destruction of `instance` looks up (its master track's, its own
    /// parameters'): step 2 of `EventInstance::prefetchForTeardown`, whose earlier steps loaded what it reads.
    void prefetchRepositorySlots(const EventInstance* instance) const;
    ZEVO_RESULT updateGlobalParameters(float elapsedSeconds);
    void destroyGlobalParameters();
    ZEVO_RESULT onDestroyParameter(ParameterModel* model) override;
    SnapshotManager* snapshotManager() { return &mSnapshotManager; }
    InstanceFactory* rootFactory() { return &mRootFactory; }
    /// Effect instances by (effect model id, instance index).
    EffectInstanceFactory* effectFactory() { return &mEffectFactory; }
    int effectInstanceCount() const { return mEffectInstances.count(); }
    // An effect model goes: its instances leave the repository (zevo_playback_effect_factory.cpp).
    ZEVO_RESULT onDestroyBuiltInEffect(BuiltInEffectModel* model) override;
    ZEVO_RESULT onDestroyPluginEffect(PluginEffectModel* model) override;
    ZEVO_RESULT onDestroySendEffect(SendEffectModel* model) override;
    ZEVO_RESULT onDestroySideChainEffect(SideChainEffectModel* model) override;
    /// Every effect meters its output (monitoring asked for all meters).
    bool mMeterAll = false;

    // Banks. The master bus instance is global; the engine's master channel group takes the bus's format.
    ZEVO_RESULT acquireMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    ZEVO_RESULT releaseMasterBus(RuntimeBankModel* bank, MasterBusModel* bus);
    /// Waits for the bank's sample loads and unloads its idle sample data.
    ZEVO_RESULT unloadBank(RuntimeBankModel* bank);
    ZEVO_RESULT releaseSounds(bool force);
    MasterBusModel* masterBus() const { return mMasterBus; }
    ResourceLoader* resourceLoader() const { return mResourceLoader; }
    SoundLoader* soundLoader() const { return mSoundLoader; }
    /// Master bus acquisitions so far.
    int mMasterBusAcquisitions = 0;

    // Listeners (zevo_playback_listeners.cpp): count 1 to 8, each a root node with its 3D attributes and weight.
    class Listener : public AttributesNode
    {
    };
    static const int MAX_LISTENERS = 8;
    /// 31 outside 1 to 8.
    ZEVO_RESULT setNumListeners(int count);
    int numListeners() const { return mNumListeners; }
    /// Stores the attributes, a zero forward or up vector made (0,0,1) or (0,1,0), and marks the listener.
    ZEVO_RESULT setListenerAttributes(int index, const ZEVO_3D_ATTRIBUTES& attributes);
    ZEVO_RESULT setListenerWeight(int index, float weight);
    const Listener& listener(int index) const { return mListeners[index]; }
    /// The listener's position, velocity, forward and up as one record.
    ZEVO_3D_ATTRIBUTES listenerAttributes(int index) const;
    /// Whether a listener in use moved or changed weight since the last update (asked by every started
    /// instance in every update, so kept as a flag that each listener change works out again).
    bool listenersChanged() const { return mListenersChanged; }
    /// The update has passed listener changes on to every started instance.
    void finishListenerChanges();
    /// How much each of the eight listeners hears a node at `position` with listener `mask` (they sum to 1
    /// at most).
    void calculateListenerWeights(const ZEVO_VECTOR& position, uint32_t mask, float* weights) const;
    /// The engine was initialised with right-handed 3D coordinates.
    bool isRightHanded() const;
    Listener mListeners[MAX_LISTENERS];
    int mNumListeners = 1;
    /// A listener among the first `mNumListeners` is marked.
    bool mListenersChanged = false;
    void noteListenerChanges();

    System* mSystem = nullptr;
    ObjectLookup* mLookup = nullptr;
    unsigned int mSarnelFlags = 0;
    unsigned int mFlags = 0;
    LinkedListNode* mFurtherList = nullptr;
    LinkedListNode* mTimelineList = nullptr;
    int mLookAhead = 0;
    int mIdlePoolSize = 0;

private:
    friend class EventInstanceFactory;

    /// Acquires the buses routed into `parent` (an event's track) for its index.
    ZEVO_RESULT acquireTrackInputs(BusInstance* parent);
    ZEVO_RESULT createVCAFor(const ZEVO_GUID& id, VCAInstance** out);
    void destroyVCA(VCAInstance* instance);
    void forgetEventInstance(EventInstance* instance);
    ZEVO_RESULT releaseIdleBuses();
    /// Ends the instances left without their tracks or instruments by `bank`'s unload, then takes the bus
    /// instances whose model goes with it out of the repository (see unloadBank).
    ZEVO_RESULT leaveBank(RuntimeBankModel* bank);
    void orphanBusesOf(const GoingModels& going);
    ZEVO_RESULT endInstancesLosingTracks(RuntimeBankModel* bank, const GoingModels& going);
    // Takes a bus instance whose model goes out of the repository and off the model's observers; it plays on
    // into its output as an orphan until its holders let it go.
    void leaveRepository(BusInstance* bus);
    ZEVO_RESULT destroyTracksOf(BusModel* model);
    ZEVO_RESULT retireGlobalBus(BusModel* model);
    /// Moves global `input` from `from` to the bus its model routes it to now.
    ZEVO_RESULT rerouteGlobalBus(BusInstance* input, BusInstance* from);
    ZEVO_RESULT destroyReleasedInstances();

    DynamicArray<WaveformResourceInstance*> mInstances;
    MasterBusModel* mMasterBus = nullptr;
    BusInstance* mMasterBusInstance = nullptr;
    InstanceRepository<BusInstance> mBusInstances;
    InstanceRepository<VCAInstance> mVCAInstances;
    BusInstanceFactory mBusInstanceFactory { this, &mBusInstances };
    EventInstanceFactory mEventInstanceFactory { this };
    /// One container per event description that has instances, and the same by event model id.
    DynamicArray<EventInstanceContainer*> mContainers;
    HashMap<ZEVO_GUID, EventInstanceContainer*> mContainersById;
    DynamicArray<EventInstanceContainer*> mRegisteredContainers;
    bool mHoles = false;
    DynamicArray<BusInstance*> mRelinquish;
    DynamicArray<PlaylistSelector*> mPlaylistSelectors;
    LinkedListNode mModulators;
    unsigned long long mCurrentClock = 0;
    unsigned long long mLastUpdateClock = 0;
    unsigned long long mWalkClock = 0;
    unsigned long long mPreviousWalkClock = 0;
    /// The container the update's walk is in (-1: outside the walk).
    int mWalkContainer = -1;
    bool mParkingAllowed = true;
    /// The parked instances of every container woken, not the deferred ones.
    ZEVO_RESULT wakeEveryParked();
    /// Lists a container that holds parked or deferred instances, so that a wake walks those alone.
    void noteParkingContainer(EventInstanceContainer* container);
    void forgetParkingContainer(EventInstanceContainer* container);
    /// The listed containers in the order of their registration (the walk's order), those that hold none
    /// dropped; every registered one when the list may lack one.
    ZEVO_RESULT parkingContainers(DynamicArray<EventInstanceContainer*>* out);
    /// `container`'s place relative to this update's walk: 1 passed (or no walk under way), 0 inside, -1
    /// ahead.
    int walkPlace(const EventInstanceContainer* container) const;
    /// A change made before an update is mixed in the block after it; one more for a mixer running ahead.
    static const int kParkHoldWalks = 3;
    /// Walks left before an instance may park again after a wake.
    int mParkHoldWalks = 0;
    /// An instance may be parked (not deferred): set by a walk that parks one, cleared once all are woken.
    bool mMayHoldParked = false;
    int mHeldCount = 0;
    /// Set when a walk defers an instance, cleared when every parked and deferred one wakes: until then no
    /// container needs the walk that wakes them.
    bool mMayHoldDeferred = false;
    /// The containers that may hold parked or deferred instances (see `noteParkingContainer`); with
    /// `mParkingListFull` clear one may be missing (no room), and a wake walks every registered container.
    DynamicArray<EventInstanceContainer*> mParkingContainers;
    bool mParkingListFull = true;
    /// Registrations so far: each registered container's serial orders it as the walk does.
    uint32_t mRegistrations = 0;
    /// The container the walk is in (null between walks).
    EventInstanceContainer* mWalking = nullptr;
    /// The same for deferral, after a wake of the deferred instances.
    int mDeferHoldWalks = 0;
    uint32_t mListenerChangeCount = 0;
    uint32_t mWalkCount = 0;
    uint64_t mSeenOutsideChanges = 0;
    static bool sParkingEnabled;
    static bool sDeferralEnabled;
    uint32_t mRandom[4] = { 0xDEF5EED1u, 0x210A112Eu, 0xB00D7817u, 0x0A24611Eu };
    int mInstanceIndexCounter = 0;
    int mStartCounter = 0;
    DynamicArray<EventInstance*>* mStopList = nullptr;
    /// Owners of nested instances stopped in this update, to update again (an entry nulled when it goes).
    DynamicArray<EventInstance*> mRevisits;
    /// Kept instances stopped at once, waiting for their master track to go idle (an entry nulled when it goes).
    DynamicArray<EventInstance*> mIdleLeaves;
    ZEVO_RESULT leaveIdleOnes();
    int mEffectCounter = 0;
    int mOutputRate = 48000;
    unsigned int mDSPBufferLength = 1024;
    bool mInUpdate = false;
    /// A released instance may wait for destruction; without one no update walks the instances for it.
    /// The instances marked for destruction and not destroyed yet, in marking order. It has room for every
    /// instance there is (made so as each is created), so that a release never fails for memory.
    DynamicArray<EventInstance*> mReleasedInstances;
    /// The event instances there are, nested ones included.
    int mEventInstanceTotal = 0;
    bool mAsynchronous = false;
    SoundLoader* mSoundLoader = nullptr;
    ResourceLoader* mResourceLoader = nullptr;
    InstanceRepository<ParameterInstance> mParameterInstances;
    LinkedListNode mGlobalParameters;
    InstanceFactory mRootFactory { nullptr, GLOBAL_INDEX, nullptr };
    SnapshotManager mSnapshotManager;
    InstanceRepository<EffectInstance> mEffectInstances;
    EffectInstanceFactory mEffectFactory;
};

} // namespace Zevo
