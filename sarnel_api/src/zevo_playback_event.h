// The playback side of an event instance: its states from start to stop, the wait for sample data, the three
// stop modes, the per-update step and deferred destruction, with the callbacks that each of them fires; and
// the per-description container that keeps the started instances and applies the voice limit.
#pragma once

#include "zevo_array.h"
#include "zevo_attributes_node.h"
#include "zevo_autocleanup.h"
#include "zevo_intrusivelist.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_instrument.h"
#include "zevo_playback_timeline.h"
#include "zevo_sarnel.h"

namespace Zevo {

class BusInstance;
class EffectInstance;
class EventModel;
class InstanceFactory;
class ParameterInstance;
class ParameterLayoutInstance;
class Scheduler;
struct Quantization;
struct TimelineEntry;
struct TriggerState;
class SnapshotInstance;
class EventInstanceContainer;
class EventInstrumentInstance;
class ObjectLookup;
class PlaybackSystem;
class TimelineModel;

enum PlaybackState : int32_t {
    PlaybackState_Stopped = 0,
    PlaybackState_DelayedForSampleData = 1,
    PlaybackState_Playing = 2,
    PlaybackState_Releasing = 3,
    PlaybackState_StopScheduled = 4,
    PlaybackState_WaitingForIdle = 5
};

enum StopMode : int32_t { StopMode_AllowFadeOut = 0, StopMode_NextBlock = 1, StopMode_Immediate = 2 };

/// What a container or bus at its maximum polyphony does when one more instance starts.
namespace PolyphonyLimitBehavior {
enum Value : uint32_t { None = 0, Virtualize = 1, StealOldest = 2, StealQuietest = 3 };
}

/// Event callback type bits.
enum EventCallbackType : uint32_t {
    EventCallback_Created = 1,
    EventCallback_Destroyed = 2,
    EventCallback_Starting = 4,
    EventCallback_Started = 8,
    EventCallback_Restarted = 16,
    EventCallback_Stopped = 32,
    EventCallback_StartFailed = 64,
    EventCallback_TimelineMarker = 2048,
    EventCallback_TimelineBeat = 4096,
    EventCallback_SoundPlayed = 8192,
    EventCallback_SoundStopped = 16384
};

/// Public playback states written for the public shadow.
enum PublicPlaybackState : int32_t {
    PublicState_Playing = 0,
    PublicState_Sustaining = 1,
    PublicState_Stopped = 2,
    PublicState_Starting = 3,
    PublicState_Stopping = 4
};

/// What instrument instances and effects ask of the event they play in: its programmer sounds and the report
/// of plug-in units made and released for it.
class InstrumentOwner
{
public:
    virtual ~InstrumentOwner() = default;
    virtual ZEVO_RESULT createProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound** sound,
                                                  int* subsoundIndex) = 0;
    virtual ZEVO_RESULT destroyProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound* sound,
                                                   int subsoundIndex) = 0;
    virtual ZEVO_RESULT pluginCreated(const char* name, DSP* dsp) = 0;
    virtual ZEVO_RESULT pluginDestroyed(const char* name, DSP* dsp) = 0;
};

/// Its node holds its 3D attributes and listener mask; the nodes of the instruments it plays are chained under it.
class EventInstance : public EventModelObserver, public InstrumentOwner, public AttributesNode
{
public:
    typedef Zevo::InstrumentOwner InstrumentOwner;

    /// Receives the instance's notifications (the public shadow, the tool's twin).
    class CallbackInterface
    {
    public:
        virtual ~CallbackInterface() = default;
        virtual ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) = 0;
        virtual ZEVO_RESULT createProgrammerSound(EventInstance*, const ZEVO_GUID&, const char*, Sound**, int*)
        {
            return ZEVO_OK;
        }
        virtual ZEVO_RESULT destroyProgrammerSound(EventInstance*, const ZEVO_GUID&, const char*, Sound*, int)
        {
            return ZEVO_OK;
        }
        virtual ZEVO_RESULT pluginCreated(EventInstance*, const char*, DSP*) { return ZEVO_OK; }
        virtual ZEVO_RESULT pluginDestroyed(EventInstance*, const char*, DSP*) { return ZEVO_OK; }
        /// The public playback state (PublicPlaybackState) after each change.
        virtual void statePublished(EventInstance*, int32_t) { }
        /// The instance is being destroyed; its interface is not called again.
        virtual void instanceDestroyed(EventInstance*) { }
        /// The callback types it wants; the timeline plans marker and beat callbacks only for these.
        virtual uint32_t callbackMask() const { return 0xFFFFFFFFu; }
    };

    EventInstance(EventModel* model, TimelineModel* timeline, ObjectLookup* lookup, PlaybackSystem* playback,
                  int index, BusInstance* inputBus);
    /// Closes both instrument managers and gives back the sample data reference; the factory has released
    /// the buses before.
    ~EventInstance() override;
    void setMasterTrack(BusInstance* bus) { mMasterTrack = bus; }

    ZEVO_RESULT start();
    ZEVO_RESULT stop(StopMode mode, bool suppressStoppedCallback);
    /// Public release: a stopped instance is destroyed, a playing one when it has stopped.
    ZEVO_RESULT release();
    /// Destroys the instance, or marks it for the end of the current public call or update.
    ZEVO_RESULT destroy();
    void setInAPICall(bool inCall);
    bool isInAPICall() const { return mInAPICall; }
    /// Set while the factory destroys the instance (its destruction callback runs): no call ends in a second
    /// destruction, and the calls that would change it are refused.
    void markDestroying() { mDestroying = true; }
    bool isDestroying() const { return mDestroying; }
    /// A teardown of many instances reads each one's blocks cold, one pointer after another. Step `step` (0 to
    /// `TeardownPrefetchSteps` - 1) starts loading one level of the blocks it reads: the instance's own block
    /// first, then what that block points to, and so on; each step reads only blocks the one before loaded.
    /// Run on the following instances while one goes, so that their misses overlap its work.
    static constexpr int TeardownPrefetchSteps = 6;
    void prefetchForTeardown(int step) const;
    ZEVO_RESULT setCallbackInterface(CallbackInterface* iface);
    /// Lets go of the interface of the event instrument that plays this nested instance, as the instrument or the
    /// instance goes: the programmer sounds its instruments still hold go back through `above`, the instance the
    /// instrument plays in, to the callback that made them.
    ZEVO_RESULT leaveNestedOwner(EventInstance* above);
    CallbackInterface* callbackInterface() const { return mCallbackInterface; }
    uint32_t callbackMask() const { return mCallbackInterface ? mCallbackInterface->callbackMask() : 0; }
    ZEVO_RESULT loadSoundData();
    ZEVO_RESULT unloadSoundData();
    ZEVO_RESULT fireCallback(uint32_t type, void* parameter);
    /// The created callback, then the plug-in effects of the tracks.
    ZEVO_RESULT fireCreated();
    ZEVO_RESULT fireDestroyed() { return fireCallback(EventCallback_Destroyed, nullptr); }
    /// Mutes the master track while the container's voice limit keeps the instance virtual.
    ZEVO_RESULT setVirtual(bool isVirtual);
    /// Channel priority of the instance's channels (the model's unless overridden).
    int channelPriority() const;
    /// Connects the master track group while the instance plays and disconnects it while stopped.
    ZEVO_RESULT applyRoutingState();

    /// Per update: the master track's clock, then the step.
    ZEVO_RESULT syncClock();
    ZEVO_RESULT update(float elapsedSeconds);
    /// A virtual instance whose updates at clocks before `*wake` would only move its clocks: nothing starts,
    /// ends, moves or is reported, and what its update reads changes only through a command, the listeners
    /// or a call on the engine's objects from outside the update (each of which wakes every parked
    /// instance). `now` is the update's clock, which its own clocks must read. Lowers `*wake`.
    bool parkableUntil(unsigned long long now, unsigned long long* wake) const;
    /// The same for an instance with parameters, each the event's own game parameter standing at its target
    /// (no seeking, no velocity, no automation of its own), whose sheets start nothing and only automate the
    /// volume and pitch of waveform instruments, and which hears no listener (no position-dependent effect, no
    /// Doppler): while it is virtual a value set on it only changes what its next update works out. A sound's
    /// pitch set by that automation holds until then, so a deferred sound plays on at its last pitch.
    bool deferrableUntil(unsigned long long now, unsigned long long* wake) const;
    /// Brings a parked instance to where the updates it skipped would have left it: the update at
    /// `updateClock` (unless it had that one), then its clocks as they read before (`clocksRead`) or at
    /// `clock`, the update's clock.
    ZEVO_RESULT unpark(unsigned long long updateClock, bool clocksRead, unsigned long long clock);
    /// A deferred instance's automation worked out from the values set since, while it stays deferred; its
    /// sounds lower `*wake` to the clock at which the update must see them again (`*quiet` clear: at once).
    ZEVO_RESULT refreshAutomation(unsigned long long* wake, bool* quiet);
    bool isParked() const { return mParked; }
    void setParked(bool parked) { mParked = parked; }
    /// The timeline position at the last update, worked out from the clock for a parked instance (whose
    /// timeline did not move in the updates it skipped).
    uint32_t timelinePosition() const;
    ZEVO_RESULT isIdle(bool* idle) const;

    bool isStopped() const { return mPlaybackState == PlaybackState_Stopped; }
    int32_t playbackState() const { return mPlaybackState; }
    int32_t publicState() const { return mPublicState; }
    int32_t startCounter() const { return mStartCounter; }
    /// Counted on the polyphony lists of its input bus and the buses above.
    bool isPolyphonyRegistered() const { return mPolyphonyRegistered; }
    EventModel* model() const { return mModel; }
    BusInstance* masterTrack() const { return mMasterTrack; }
    /// The parameter instances the instance holds (the nodes' data).
    const LinkedListNode& parameterList() const { return mParameters; }
    BusInstance* inputBus() const { return mInputBus; }
    int index() const { return mInstanceIndex; }
    /// Master track clock read by the last `syncClock`.
    unsigned long long clock() const;
    TimelineInstance& timeline() { return mTimeline; }
    InstrumentInstanceManager& timelocked() { return mTimelockedInstrumentManager; }
    /// The event-level modulators (those on its tracks' and their effects' properties): they start with the
    /// event, are keyed off when it is released, and hold its stop until their release stages are over.
    ModulatorManager& modulators() { return mModulators; }
    InstrumentInstanceManager& triggered() { return mTriggeredInstrumentManager; }
    PlaybackSystem* playback() const { return mPlayback; }
    ObjectLookup* lookup() const { return mLookup; }
    bool isVirtual() const { return mVirtual; }
    bool isReleased() const { return mReleased; }
    bool releaseWhenStopped() const { return mReleaseWhenStopped; }

    // Triggering and content (zevo_playback_event_trigger.cpp): each instrument plays while all of its
    // timeline and parameter conditions hold.
    ZEVO_RESULT addTimelineCondition(const ZEVO_GUID& id, Scheduler* scheduler, bool isTimelocked,
                                     unsigned long long timelockedStartTime, bool active);
    ZEVO_RESULT removeTimelineCondition(const ZEVO_GUID& id, bool wasTimelocked);
    ZEVO_RESULT activateOnTimeline(const ZEVO_GUID& id, Scheduler* scheduler, bool isTimelocked,
                                   unsigned long long timelockedStartTime, bool tolerateActive);
    ZEVO_RESULT deactivateOnTimeline(const ZEVO_GUID& id, unsigned long long clock, bool wasTimelocked,
                                     bool tolerateInactive);
    ZEVO_RESULT deactivateInstrumentsOnTimeline(unsigned long long clock, const DynamicArray<TimelineEntry>& placements,
                                                bool wasTimelocked);
    ZEVO_RESULT deactivateTimelockedInstruments(unsigned long long clock);
    ZEVO_RESULT addParameterCondition(const ZEVO_GUID& id, bool isMet, bool isFixed);
    ZEVO_RESULT removeParameterCondition(const ZEVO_GUID& id, bool wasMet, bool isFixed);
    ZEVO_RESULT triggerInstrument(const ZEVO_GUID& id);
    ZEVO_RESULT untriggerInstrument(const ZEVO_GUID& id, unsigned long long clock);
    ZEVO_RESULT setConditionFixed(const ZEVO_GUID& id, bool isFixed);
    ZEVO_RESULT instrumentInstanceEnded(InstrumentInstance* instance);
    void resetTriggerStates();
    TriggerState* findTriggerState(const ZEVO_GUID& id) const;
    /// `delay` ticks from now quantised on the timeline's tempo grid, as a distance from now.
    ZEVO_RESULT quantizeDelay(float delay, const Quantization& quantization, float* out);
    ParameterInstance* findParameterInstance(const ZEVO_GUID& parameterId) const;
    ZEVO_RESULT addParameterInstance(ParameterInstance* parameter);
    ZEVO_RESULT insertParameterLayout(ParameterLayoutInstance* layout, int position);
    int parameterLayoutCount() const { return mParameterLayouts.count(); }
    ParameterLayoutInstance* parameterLayout(int i) const { return mParameterLayouts[i]; }
    /// The bus instance of the track `trackId` in the master track's tree, searched depth first (28 with a log
    /// line when missing).
    ZEVO_RESULT getTrack(const ZEVO_GUID& trackId, BusInstance** out);
    /// As getTrack, for a caller to whom a missing track is an answer: null, without a log line.
    BusInstance* findOwnTrack(const ZEVO_GUID& trackId) const;
    // As the owner of its instruments: each goes to the callback interface when one is set.
    ZEVO_RESULT createProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound** sound,
                                          int* subsoundIndex) override;
    ZEVO_RESULT destroyProgrammerSoundImpl(const ZEVO_GUID& instrumentId, const char* name, Sound* sound,
                                           int subsoundIndex) override;
    ZEVO_RESULT pluginCreated(const char* name, DSP* dsp) override;
    ZEVO_RESULT pluginDestroyed(const char* name, DSP* dsp) override;
    /// The plug-ins reported created and not yet destroyed report their end (the instance goes: its DESTROYED
    /// comes after them); a later report of one of them is not passed on again.
    ZEVO_RESULT firePluginsDestroyed();
    /// Built with the instance: its factory, its parameter sheets and a condition for every placement.
    ZEVO_RESULT buildContent(InstanceFactory* root);
    // Live edits of the event model.
    ZEVO_RESULT onAddParameterLayout(EventModel* model, const ZEVO_GUID& layout) override;
    ZEVO_RESULT onRemoveParameterLayout(EventModel* model, const ZEVO_GUID& layout) override;
    ZEVO_RESULT onAssignTimeline(EventModel* model, const ZEVO_GUID& timeline) override;
    ZEVO_RESULT onAssignInputBus(EventModel* model, const ZEVO_GUID& bus) override;
    ZEVO_RESULT onAssignMasterTrack(EventModel* model, const ZEVO_GUID& bus) override;
    /// A bus routed into the event's tracks is built for this instance.
    ZEVO_RESULT onRouteInput(EventModel* model, const ZEVO_GUID& bus) override;
    InstanceFactory* factory() const { return mFactory; }
    // Controls of the public interface (zevo_playback_event_mixing.cpp).
    ZEVO_RESULT setPitch(float pitch);
    ZEVO_RESULT setVolume(float volume);
    /// Pauses or resumes; a playing instance fades over 64 ticks (the update pauses the group after the fade).
    ZEVO_RESULT setPaused(bool paused);
    bool isPaused() const { return mPaused; }
    /// The update's step while paused: the group pauses once the pause fade has run out.
    ZEVO_RESULT holdWhilePaused();
    /// Paused, its group paused, and held out of the update's walk (see `EventInstanceContainer::hold`).
    bool isHeld() const { return mHeldSlot >= 0; }
    /// Back in the walk, when held: a call, a stop or a resume reaches it.
    ZEVO_RESULT unhold();
    ZEVO_RESULT setReverbLevel(int index, float level);
    ZEVO_RESULT setChannelPriority(int priority);
    /// Public properties 0 to 4: channel priority, the two scheduling values, minimum and maximum distance.
    ZEVO_RESULT setProperty(int index, float value);
    ZEVO_RESULT setTimelinePosition(uint64_t samples);

    // 3D, Doppler and pitch (zevo_playback_event_3d.cpp).
    /// Its node's hook, run by `update3DAttributes`: hands each position-dependent effect the attributes as the
    /// active listeners hear them, collects the distance gain of the master track's effects, recomputes the
    /// Doppler factor, and passes the instance's attributes and the listeners' on to its built-in parameters.
    ZEVO_RESULT positionChangeHook() override;
    /// The effects and Doppler part of it.
    ZEVO_RESULT placePositionDependents();
    ZEVO_RESULT addPositionDependentEffect(EffectInstance* effect);
    /// 74 when the effect is not registered.
    ZEVO_RESULT removePositionDependentEffect(EffectInstance* effect);
    ZEVO_RESULT resetPositionDependentEffects();
    /// The Doppler scale property in percent.
    ZEVO_RESULT setDopplerScale(float percent);
    ZEVO_RESULT onSetDopplerScale(EventModel* model, float scale) override;
    /// Master track volume × the distance gain: how loud the instance is, for the voice limit.
    float audibility() const;
    int positionDependentEffectCount() const { return mPositionDependentEffects.count(); }
    /// Has the next update destroy the instance whatever its state.
    void markForDestruction();
    /// The snapshot the event's model carries, active while the instance plays (null for other events).
    SnapshotInstance* snapshotInstance() const { return mSnapshotInstance; }
    /// Creates the snapshot instance of a model that carries a snapshot.
    ZEVO_RESULT createSnapshotInstance();
    /// Activates the snapshot once the master track has passed its start delay.
    ZEVO_RESULT updateSnapshotState();

    // The window an owning event instrument gives a nested instance (zevo_playback_event_window.cpp).
    /// The event instrument that plays this instance (null for a top-level instance).
    EventInstrumentInstance* nestedOwner() const { return mNestedOwner; }
    void setNestedOwner(EventInstrumentInstance* owner) { mNestedOwner = owner; }
    /// Clear: the instance outlives its natural end while parameter-triggered instruments could still start,
    /// and does not follow its parent group's end. Set while finished: it stops with a fade-out.
    ZEVO_RESULT setStopWhenIdle(bool stopWhenIdle);
    bool stopWhenIdle() const { return mStopWhenIdle; }
    /// The window in the parent group's clock: from `startClock`; at `endClock` (0: none) a fade to silence
    /// cuts the instance, unless it ends by itself by then and `forceFade` is clear.
    ZEVO_RESULT setDelay(unsigned long long startClock, unsigned long long endClock, bool forceFade);
    /// The master track group's start and end delays.
    ZEVO_RESULT getDelay(unsigned long long* startClock, unsigned long long* endClock) const;
    /// Whether the instance will end by itself: its timeline reaches its end, every parameter stands at its
    /// target without a velocity, and no instrument started by a parameter plays for ever.
    ZEVO_RESULT hasFiniteLength(bool* finite);
    /// The owner's pitch ratio and gain on the master track (negative values give 31).
    ZEVO_RESULT setOwnerPitch(float pitch);
    ZEVO_RESULT setOwnerVolume(float gain);
    unsigned long long fadeEndClock() const { return mFadeEndClock; }
    unsigned long long naturalEndClock() const { return mNaturalEndClock; }

    EventInstanceContainer* mParentContainer = nullptr;
    /// Its place in the container's list of every instance.
    LinkedListNode mContainerNode;
    /// Its index in the container's started list (-1: not filed there), kept by the container.
    int mStartedSlot = -1;
    /// Its index in the playback system's stop list while a bus stops its events (-1: not listed).
    int mStopListSlot = -1;
    /// Its index in the playback system's owners to update again in this update (-1: not listed).
    int mRevisitSlot = -1;
    /// Its index in the playback system's instances waiting to leave the mix once idle (-1: not listed).
    int mLeaveSlot = -1;
    /// Its index in its container's held instances (-1: not held).
    int mHeldSlot = -1;
    /// Its master track leaves its bus's mix if it is stopped, kept and idle; true once it has left or there
    /// is nothing to leave.
    ZEVO_RESULT leaveMixIfIdle(bool* done);
    void* mShadow = nullptr;
    int32_t mPriorityOverride = -1;
    float mPitch = 1.0f;
    float mDopplerFactor = 1.0f;
    /// Product of the overall gains of the master track's 3D effects.
    float m3DGain = 1.0f;
    /// The event's Doppler scale as a fraction.
    float mDopplerScale = 0.0f;
    DynamicArray<EffectInstance*> mPositionDependentEffects;
    /// The plug-ins reported created, until reported destroyed.
    struct PluginNote
    {
        const char* name;
        DSP* dsp;
    };
    DynamicArray<PluginNote> mPlugins;
    float mReverbLevels[4] = {};
    float mPropertyValues[5] = { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    /// The track effects took their automated values as their starting state (the first start).
    bool mEffectsSettled = false;
    bool mPaused = false;

private:
    ZEVO_RESULT applyListenerGain(const DynamicArray<EffectInstance*>& effects);
    ZEVO_RESULT updateDoppler();
    ZEVO_RESULT applyPitch();
    ZEVO_RESULT canStart(bool* ok);
    ZEVO_RESULT beginPlayback(bool restart);
    /// Connects the master track under the input bus, once, at the first start (the group's clock taken
    /// from the bus's); the track then holds a reference on the bus, given back as it goes.
    ZEVO_RESULT connectToInputBus();
    ZEVO_RESULT stopImmediate(bool suppressStoppedCallback);
    /// An instrument still plays the release stage of its envelopes.
    bool instrumentsReleasing() const;
    /// The event-level modulators were keyed off and a release stage still plays.
    bool eventModulatorsReleasing() const;
    /// Leaves the polyphony lists it is counted on.
    ZEVO_RESULT unregisterPolyphony();
    ZEVO_RESULT beginRelease();
    ZEVO_RESULT scheduleStop();
    void updatePublicState();
    ZEVO_RESULT getOrCreateTriggerState(const ZEVO_GUID& id, TriggerState** out);
    /// Takes a trigger state out of its list and frees it (or its slot in the instance).
    void destroyTriggerState(TriggerState* state);
    ZEVO_RESULT updateTrigger(TriggerState* state, Scheduler* scheduler);
    ZEVO_RESULT decrementTrigger(TriggerState* state, unsigned long long clock, bool preferRelease, bool* stopped);
    ZEVO_RESULT stopTriggeredInstrument(TriggerState* state, unsigned long long clock, bool preferRelease);
    ZEVO_RESULT removeCondition(TriggerState* state, bool wasMet, bool isFixed);
    ZEVO_RESULT scheduleForParameter(TriggerState* state);
    /// Playback begins: parameters activate, and the parameter sheets report the conditions that hold.
    ZEVO_RESULT startContent();
    /// Playback ends: conditions no longer hold, parameters deactivate.
    ZEVO_RESULT stopContent();
    ZEVO_RESULT updateParameters(float elapsedSeconds);
    /// What `parkableUntil` and `deferrableUntil` share, apart from the parameters.
    bool quietUntil(unsigned long long now, unsigned long long* wake) const;
    /// The parameters and sheets leave the instance's sound alone while it is virtual (see `deferrableUntil`).
    bool parametersOnlyAutomateSounds() const;
    void destroyContent();
    /// The update's window step: true when the instance stopped at its window end.
    ZEVO_RESULT updateWindow(bool* stopped);
    /// At the natural end: whether a parameter could still start an instrument of this instance.
    bool mayStillTrigger() const;
    /// Whether the update that ends now may hold it out of the walk: paused with its group paused, playing,
    /// and with nothing an update would do for it until something reaches it.
    bool holdable() const;

    // What every update of a playing instance reads or writes sits together, first.
    PlaybackSystem* mPlayback;
    BusInstance* mMasterTrack = nullptr;
    int32_t mPlaybackState = PlaybackState_Stopped;
    unsigned long long mLastUpdateClock = 0;
    unsigned long long mFadeEndClock = 0;
    unsigned long long mNaturalEndClock = 0;
    /// The playback system's listener change count at its last update (see `listenerChangeCount`).
    uint32_t mListenerChangesSeen = 0;
    bool mRestartedThisUpdate = false;
    bool mRestarting = false;
    bool mStopWhenIdle = true;
    bool mFinished = false;
    bool mReleaseWhenStopped = false;
    EventModel* mModel;
    ObjectLookup* mLookup;
    int mInstanceIndex;
    BusInstance* mInputBus;
    CallbackInterface* mCallbackInterface = nullptr;
    TimelineInstance mTimeline;
    InstrumentInstanceManager mTimelockedInstrumentManager;
    ModulatorManager mModulators;
    InstrumentInstanceManager mTriggeredInstrumentManager;
    int32_t mPublicState = PublicState_Stopped;
    int32_t mStartCounter = 0;
    bool mPolyphonyRegistered = false;
    uint32_t mSampleWaitStart = 0;
    unsigned long long mStopClock = 0;
    bool mPreloaded = false;
    bool mReleased = false;
    bool mVirtual = false;
    bool mParked = false;
    /// Its group has paused at the end of the pause fade (cleared by every pause or resume).
    bool mPauseSettled = false;
    bool mConnected = true;
    bool mInAPICall = false;
    bool mDestroying = false;
    bool mIdleWarningLogged = false;
    InstanceFactory* mFactory = nullptr;
    SnapshotInstance* mSnapshotInstance = nullptr;
    EventInstrumentInstance* mNestedOwner = nullptr;
    /// Set once the event instrument that played it let go (leaveNestedOwner).
    EventInstance* mHandsBackTo = nullptr;
    float mOwnerPitch = 1.0f;
    LinkedListNode mTriggerStates;
    IntrusiveList mParameters;
    InlineArray<ParameterLayoutInstance*, 2> mParameterLayouts;
    /// Its factory and its first trigger state (most have at most one) live in it.
    InlineSlots<296, 1> mFactorySlots;
    InlineSlots<64, 1> mTriggerSlots;
};

/// The instances of one event description: all by index, and the started ones in start order.
class EventInstanceContainer
{
public:
    explicit EventInstanceContainer(EventModel* model) : mEventModel(model) { }
    ~EventInstanceContainer() = default;

    int maximumPolyphony() const;
    uint32_t polyphonyLimitBehavior() const;
    /// Files a started instance (and registers the container with the playback system on the first).
    ZEVO_RESULT add(EventInstance* instance);
    /// Takes a stopped instance out of the started list.
    void remove(EventInstance* instance);
    /// Whether the instance is in the started list (found through its slot, in constant time).
    bool isFiled(const EventInstance* instance) const;
    /// The started instances playing or waiting for their sample data, counted as far as `limit`.
    int countActive(int limit) const;
    /// Stops the oldest (or quietest) instances that keep a new start over the limit.
    ZEVO_RESULT stealForStart();
    /// Updates the started instances, skipping the parked ones until their wake clock comes.
    ZEVO_RESULT updateInstances(float elapsedSeconds);
    ZEVO_RESULT readParentClocks();
    /// Makes the quietest instances beyond the polyphony virtual, then parks the virtual ones with nothing due.
    ZEVO_RESULT applyVirtualization();
    /// Works out the automation of the longest deferred instances, round robin, a bounded number at a time.
    ZEVO_RESULT refreshDeferred();
    /// Wakes every parked instance (and every deferred one with `deferred` set), each brought to where its
    /// skipped updates would have left it: the update at `updateClock` when this update's walk has passed it
    /// (`walk` 1: passed this container, 0: inside it, -1: not yet here), else at `previousClock`; its clocks
    /// then read `clock`.
    ZEVO_RESULT wakeParked(int walk, unsigned long long updateClock, unsigned long long previousClock,
                           unsigned long long clock, bool deferred);
    int parkedCount() const { return mParkedCount; }
    int deferredCount() const { return mDeferredCount; }
    /// Takes a paused instance whose group has paused out of the started list into the held ones, which no
    /// update walks: paused, it would do nothing but hold. Anything that must reach it (a call on it, a stop,
    /// a bus's stop, a limit that ranks it) brings it back first (`unhold`). Beyond a voice limit that
    /// virtualises none is held: the limit ranks every started instance each update.
    ZEVO_RESULT hold(EventInstance* instance);
    /// Files a held instance in the started list again (at its end).
    ZEVO_RESULT unhold(EventInstance* instance);
    ZEVO_RESULT unholdAll();
    bool mayHold() const;
    int heldCount() const { return mHeld.count(); }
    /// The instances started and not stopped: those filed and those held.
    int playingCount() const { return startedCount() + heldCount(); }
    /// The started instances filed (a place left by one taken out counts not).
    int startedCount() const { return mSortedByImportance.count() - mHoles; }
    /// Calls `f` with every started instance in the list's order, then with the held ones; `f` must not add
    /// or remove any.
    template <typename F> void forEachStarted(F f) const
    {
        EventInstance* const* items = mSortedByImportance.data();
        for (int i = 0; i < mSortedByImportance.count(); i++)
            if (items[i])
                f(items[i]);
        for (int i = 0; i < mHeld.count(); i++)
            f(mHeld[i]);
    }
    EventModel* model() const { return mEventModel; }

    /// Every existing instance, started or not, in creation order; each leaves it in constant time.
    int instanceCount() const { return mInstanceCount; }
    EventInstance* firstInstance() const
    {
        return mInstances.isEmpty() ? nullptr : static_cast<EventInstance*>(mInstances.getNext()->getData());
    }
    /// Calls `f` with every existing instance in creation order; `f` must not add or remove any.
    template <typename F> void forEachInstance(F f) const
    {
        for (LinkedListNode* node = mInstances.getNext(); node != &mInstances; node = node->getNext())
            f(static_cast<EventInstance*>(node->getData()));
    }
    void addInstance(EventInstance* instance)
    {
        mInstances.addTail(&instance->mContainerNode);
        mInstanceCount++;
    }
    void removeInstance(EventInstance* instance)
    {
        if (!instance->mContainerNode.isLinked())
            return;
        instance->mContainerNode.removeNode();
        mInstanceCount--;
    }

    IntrusiveList mInstances;
    int mInstanceCount = 0;
    DynamicArray<EventInstance*> mSortedByImportance;
    /// The held instances (see `hold`), in no order.
    DynamicArray<EventInstance*> mHeld;
    /// Beside each started instance: the clock from which a parked one updates again (0: not parked) and its
    /// audibility, kept while it is parked (nothing that changes it happens without waking it). The walks read
    /// these without touching a parked instance.
    /// A deferred instance is parked too, counted apart, with the walk count at which it was deferred.
    struct Parking
    {
        unsigned long long wake = 0;
        float key = 0.0f;
        bool deferred = false;
        uint32_t since = 0;
    };
    DynamicArray<Parking> mParking;
    int mParkedCount = 0;
    int mDeferredCount = 0;
    /// Where the round robin over the deferred instances goes on.
    int mRefreshCursor = 0;
    /// Every entry from `mTailFrom` on (the virtual ones at the last walk) is parked or deferred until
    /// `mTailWake` at the earliest (-1: not known). Any change of those entries forgets it.
    int mTailFrom = -1;
    unsigned long long mTailWake = 0;
    /// The entries an update at `now` must look at: all but a tail parked beyond `now`.
    int walkedCount(unsigned long long now) const
    {
        const int n = mParking.count() < mSortedByImportance.count() ? mParking.count() : mSortedByImportance.count();
        return mTailFrom >= 0 && mTailFrom <= n && now < mTailWake ? mTailFrom : n;
    }
    /// The index `updateInstances` is at (the count once past the last).
    int mWalkIndex = 0;
    /// Places left empty in the started list by instances taken out: taking one out is then constant time
    /// (no shift of the list's tail, so a frame that ends thousands stays linear); `compact` closes them
    /// before anything that reads the list by rank, keeping the order of the others and `mWalkIndex` on the
    /// instance it was at.
    int mHoles = 0;
    void compact();
    EventModel* mEventModel;
    bool mRegistered = false;
    /// Its registration's serial (the walk's order), its place in the playback system's list of containers
    /// with parked or deferred instances (-1: not listed), and the walk count at its last walk.
    uint32_t mRegisteredSerial = 0;
    int mRegisteredSlot = -1;
    int mParkingSlot = -1;
    uint32_t mWalkedAt = 0;
    /// A started instance may be virtual (set by a walk that made one so, or by filing one still virtual).
    bool mMayHoldVirtual = false;
    /// Counts the changes of the started list (an instance filed or taken out, the order sorted anew), and
    /// the count and polyphony limit at the last walk that made each instance audible or virtual.
    uint32_t mListChanges = 0;
    uint32_t mVirtualizedAt = ~0u;
    int mVirtualizedLimit = -1;
};

} // namespace Zevo
