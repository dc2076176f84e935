// The game-thread shadow of a public event instance and of its parameters: what the caller has set (so that
// reads on the calling thread answer at once), the link to the playback instance once the update thread has
// made it, and the callback interface through which every event callback reaches the caller.
#pragma once

#include "zevo_array.h"
#include "zevo_linkedlist.h"
#include "zevo_playback_event.h"
#include "zevo_weakhandle_system.h"

namespace Zevo {

class EventModel;
class Manager;
class ParameterModel;
struct DeferredCallback;

typedef Sarnel::EventCallback SarnelEventCallback;

/// Callback types the shadow handles itself.
enum ShadowCallbackType : uint32_t {
    ShadowCallback_CreateProgrammerSound = 0x80,
    ShadowCallback_DestroyProgrammerSound = 0x100,
    ShadowCallback_PluginCreated = 0x200,
    ShadowCallback_PluginDestroyed = 0x400,
    ShadowCallback_TimelineMarker = 0x800,
    ShadowCallback_TimelineBeat = 0x1000
};

class ShadowEventInstance;
class ParameterInstance;

/// A parameter of a public event instance. Its playback parameter instance is found through the owner's
/// playback instance whenever it is needed, so a parameter sheet that live editing removes leaves nothing
/// dangling here.
struct ShadowParameter : WeakHandleTarget
{
    static constexpr HandleKind HANDLE_KIND = HandleKind::ParameterInstance;
    ShadowParameter() : WeakHandleTarget(HANDLE_KIND) { }

    ShadowEventInstance* mOwner = nullptr;
    ParameterModel* mModel = nullptr;
    int32_t mIndex = 0;
    float mValue = 0.0f;
    /// The event's own parameter instance while linked (see `linkParameters`): commands reach it without a
    /// search of the parameter sheets. Cleared when the instance goes or leaves its sheet.
    ParameterInstance* mInstance = nullptr;
};

/// The 3D attributes of the public interface: position, velocity, forward, up.
struct Shadow3DAttributes
{
    ZEVO_VECTOR position, velocity, forward, up;
};

class ShadowEventInstance : public EventInstance::CallbackInterface
{
public:
    static const int PROPERTY_COUNT = 5;

    /// A shadow with its defaults and no handle.
    static ZEVO_RESULT create(ShadowEventInstance** out);
    /// Fills the shadow from the event model (callback, user data, a parameter entry per layout) and gives
    /// it and its entries their handles.
    ZEVO_RESULT init(Manager* manager, EventModel* model);
    /// Gives back every handle, unlinks from description, playback instance and manager, and frees itself.
    ZEVO_RESULT release();
    /// An instance whose playback instance could not be made (its mix went after its creation): a start asked
    /// for reports its failure, and the instance its destruction, before it is released.
    ZEVO_RESULT reportFailedCreation();
    /// The description is going: the shadow keeps its handles but loses its models.
    void detachModel();
    /// Links the playback instance (update thread).
    ZEVO_RESULT attach(EventInstance* instance);
    ZEVO_RESULT endQueuedPlaybackState();
    /// The playback parameter instance of `entry`: the one of the playback instance's parameter sheet of
    /// the entry's parameter model; 28 ("realInstance") while there is no playback instance or no such sheet.
    ZEVO_RESULT parameterInstance(const ShadowParameter& entry, ParameterInstance** out) const;
    /// Points the playback instance's own parameter instances at their entries, or clears them.
    void linkParameters(bool link);
    ZEVO_RESULT dispatchDeferredCallback(const DeferredCallback& entry);
    ZEVO_RESULT invokeCallback(uint32_t type, void* parameters);

    // The playback instance's callback interface.
    ZEVO_RESULT eventCallback(EventInstance* instance, uint32_t type, void* parameter) override;
    ZEVO_RESULT createProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name,
                                      Sound** sound, int* subsound) override;
    ZEVO_RESULT destroyProgrammerSound(EventInstance* instance, const ZEVO_GUID& instrument, const char* name,
                                       Sound* sound, int subsound) override;
    ZEVO_RESULT pluginCreated(EventInstance* instance, const char* name, DSP* dsp) override;
    ZEVO_RESULT pluginDestroyed(EventInstance* instance, const char* name, DSP* dsp) override;
    void statePublished(EventInstance* instance, int32_t state) override;
    void instanceDestroyed(EventInstance* instance) override;
    uint32_t callbackMask() const override { return mCallback ? mCallbackMask : 0; }

    /// The shadow named by an instance handle: 30 when stale or a handle of another kind.
    static ZEVO_RESULT resolve(uint32_t handle, ShadowEventInstance** out);
    uint32_t handle() const { return mTarget.mHandleBits; }
    EventModel* eventModel() const { return mEventModel; }
    EventInstance* instance() const { return mEventInstance; }
    int parameterCount() const { return mParameters.count(); }
    ShadowParameter* parameter(int i) { return &mParameters[i]; }

    // The handle must sit right behind the interface pointer: lookups step back one pointer.
    WeakHandleTarget mTarget { HandleKind::EventInstance };
    Manager* mManager = nullptr;
    LinkedListNode mNode;
    /// Its place in its description's list of public instances.
    LinkedListNode mDescriptionNode;
    EventInstance* mEventInstance = nullptr;
    EventModel* mEventModel = nullptr;
    SarnelEventCallback mCallback = nullptr;
    uint32_t mCallbackMask = 0;
    void* mUserData = nullptr;
    Shadow3DAttributes mAttributes;
    /// Written by the update thread (public states 0 to 4), read by the calling threads.
    int32_t mPlaybackState = PublicState_Stopped;
    int32_t mPlaybackStateShadowQueued = 0;
    uint32_t mListenerMask = 0xFFFFFFFFu;
    float mVolume = 1.0f;
    float mPitch = 1.0f;
    float mReverbLevels[4] = {};
    float mProperties[PROPERTY_COUNT] = { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    uint8_t mPaused = 0;
    uint8_t mLastRequested = 0;
    /// Last, with its first entry: read when parameters are set or linked, not by each update's states.
    InlineArray<ShadowParameter, 1> mParameters;

private:
    ShadowEventInstance();
    ZEVO_RESULT enqueueCallback(uint32_t type, void* parameters, int size);
};

} // namespace Zevo
