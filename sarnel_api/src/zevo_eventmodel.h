// Events and the runtime state of their public description: who asked for the sample data, which waveform
// instances it loaded, and the loading state.
#pragma once

#include "zevo_intrusivelist.h"
#include "zevo_property.h"
#include "zevo_runtimestring.h"
#include "zevo_weakhandle_system.h"

namespace Zevo {

class EventModel;
class ObjectLookup;
class PlaybackSystem;
class WaveformResourceInstance;
class InstrumentModel;
class TimelineModel;
class ParameterLayoutModel;

/// Loading states reported for an event description.
enum SampleLoadingState : uint32_t {
    SampleLoadingState_Unloading = 0,
    SampleLoadingState_Unloaded = 1,
    SampleLoadingState_Loading = 2,
    SampleLoadingState_Loaded = 3,
    SampleLoadingState_Error = 4
};

/// Structural updates: attach loads what the change adds, detach releases what it removes.
enum StructureChangeMode : uint32_t { StructureChange_Walk = 0, StructureChange_Attach = 1, StructureChange_Detach = 2 };

/// The description side of an event; its weak handle is the public event description.
class EventModelAPIData : public WeakHandleTarget
{
public:
    static constexpr HandleKind HANDLE_KIND = HandleKind::EventDescription;

    explicit EventModelAPIData(EventModel* owner);
    ~EventModelAPIData();

    ZEVO_RESULT loadSampleDataFromBank(PlaybackSystem* playback, ObjectLookup* lookup);
    ZEVO_RESULT unloadSampleDataFromBank();
    /// Description requests as executed (under the command-queue lock of the lookup's manager).
    ZEVO_RESULT loadSampleData(PlaybackSystem* playback, ObjectLookup* lookup);
    ZEVO_RESULT unloadSampleData(ObjectLookup* lookup);
    ZEVO_RESULT shadowLoadSampleData();
    ZEVO_RESULT shadowUnloadSampleData();
    ZEVO_RESULT acquireForInstance(PlaybackSystem* playback, ObjectLookup* lookup);
    ZEVO_RESULT releaseForInstance(ObjectLookup* lookup);
    ZEVO_RESULT getSampleLoadingState(uint32_t* state) const;
    /// The description's state from both totals and the loaded samples.
    ZEVO_RESULT getDescriptionLoadingState(uint32_t* state) const;

    int totalLoadCount() const { return mInstanceCount + mBankLoadCount + mEventLoadCount; }
    // The game thread's own count of sample-data loads, read by the update thread's state query too.
    int totalLoadCountShadow() const
    {
        return mInstanceCount + mBankLoadCount + __atomic_load_n(&mEventLoadCountShadow, __ATOMIC_RELAXED);
    }
    int eventLoadCount() const { return mEventLoadCount; }

    ZEVO_RESULT updateForNestedEvent(uint32_t mode, EventModel* changed, PlaybackSystem* playback, ObjectLookup* lookup);
    ZEVO_RESULT updateForInstrument(uint32_t mode, InstrumentModel* changed, PlaybackSystem* playback,
                                    ObjectLookup* lookup);
    ZEVO_RESULT updateForParameterLayout(uint32_t mode, ParameterLayoutModel* changed, PlaybackSystem* playback,
                                         ObjectLookup* lookup);
    ZEVO_RESULT updateForTimeline(uint32_t mode, TimelineModel* changed, PlaybackSystem* playback, ObjectLookup* lookup);

    EventModel* mOwner;
    DynamicArray<WaveformResourceInstance*> mLoadedSamples;
    /// The description's public instances in creation order (each a ShadowEventInstance, linked by its
    /// description node), and how many there are: one joins or leaves in constant time however many there are,
    /// and the count is read without a walk (a game thread reads it under the command-queue lock).
    ZEVO_RESULT addShadowInstance(LinkedListNode* node)
    {
        ZEVO_CHECK_RESULT(mShadowInstances.insert(node));
        mShadowInstanceCount++;
        return ZEVO_OK;
    }
    /// Takes the node out of the list, when it is in it.
    void removeShadowInstance(LinkedListNode* node)
    {
        if (!node->isLinked())
            return;
        node->removeNode();
        mShadowInstanceCount--;
    }
    /// The first shadow's node, or null when there is none.
    LinkedListNode* firstShadowInstance() const
    {
        return mShadowInstances.isEmpty() ? nullptr : mShadowInstances.getNext();
    }
    int shadowInstanceCount() const { return mShadowInstanceCount; }
    template <typename F> void forEachShadowInstance(F f) const
    {
        for (LinkedListNode* node = mShadowInstances.getNext(); node != &mShadowInstances; node = node->getNext())
            f(node->getData());
    }
    void clearShadowInstances()
    {
        while (LinkedListNode* node = firstShadowInstance())
            removeShadowInstance(node);
    }
    uint64_t mLastStartClock = ~0ull;
    int32_t mEventLoadCount = 0;
    int32_t mEventLoadCountShadow = 0;
    int32_t mBankLoadCount = 0;
    int32_t mInstanceCount = 0;
    uint8_t mHasStreamingSamples = 0;
    void* mDefaultCallback = nullptr;
    uint32_t mDefaultCallbackMask = 0;
    void* mDefaultUserData = nullptr;

private:
    IntrusiveList mShadowInstances;
    int32_t mShadowInstanceCount = 0;
    ZEVO_RESULT loadSamples(PlaybackSystem* playback, ObjectLookup* lookup);
    ZEVO_RESULT releaseSamples(int flag);
    template <typename T>
    ZEVO_RESULT update(uint32_t mode, T* changed, PlaybackSystem* playback, ObjectLookup* lookup);
};

struct UserPropertyFloat
{
    UserPropertyFloat() { mNode.setData(this); }
    ~UserPropertyFloat() { mNode.removeNode(); }
    LinkedListNode mNode;
    RuntimeString name;
    float value = 0.0f;
};

struct UserPropertyString
{
    UserPropertyString() { mNode.setData(this); }
    ~UserPropertyString() { mNode.removeNode(); }
    LinkedListNode mNode;
    RuntimeString name;
    RuntimeString value;
};

class EventModel : public PropertyOwner
{
public:
    EventModel() : EventModel(NULL_GUID, NULL_GUID) { }
    EventModel(const ZEVO_GUID& id, const ZEVO_GUID& snapshot);
    ~EventModel() override;
    ZEVO_GUID id() const override { return mID; }
    /// Index 10 is the Doppler scale; every other index 31.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;

    const ZEVO_GUID& timeline() const { return mTimeline; }
    const ZEVO_GUID& inputBus() const { return mInputBus; }
    const ZEVO_GUID& masterTrack() const { return mMasterTrack; }
    const ZEVO_GUID& snapshot() const { return mSnapshot; }
    const DynamicArray<ZEVO_GUID>& parameterLayouts() const { return mParameterLayouts; }
    /// 2 for scheduling modes 0 and 1 once streaming samples were found; otherwise the mode.
    uint32_t effectiveSchedulingMode() const;
    bool hasUnroutedInputBus(ObjectLookup* lookup) const;

    Observable<EventModelObserver> mEventObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mTimeline = NULL_GUID;
    ZEVO_GUID mInputBus = NULL_GUID;
    ZEVO_GUID mMasterTrack = NULL_GUID;
    ZEVO_GUID mSnapshot;
    DynamicArray<ZEVO_GUID> mParentInstruments;
    DynamicArray<ZEVO_GUID> mParameterLayouts;
    LinkedListNode mUserPropertiesFloat;
    LinkedListNode mUserPropertiesString;
    EventModelAPIData mAPIData;
    int32_t mMaximumPolyphony = 32;
    int32_t mPriority = 128;
    float mDopplerScale = 0.0f;
    uint32_t mSchedulingMode = 0;
    uint32_t mPolyphonyLimitBehavior = 1;
    float mTriggerCooldown = 0.0f;
};

} // namespace Zevo
