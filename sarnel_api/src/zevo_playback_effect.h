// Effect instances: the playing form of one effect model for one instance index. Each owns the engine DSP
// unit that does the effect's work, keeps it in step with the model's edits, delivers automated property
// values, and answers the 3D, gain and metering questions of its bus and event. The bus that owns an
// instance inserts and removes the unit; the instance never touches a channel group.
#pragma once

#include "zevo_array.h"
#include "zevo_dsp_description.h"
#include "zevo_instance_repository.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_playback_property.h"

namespace Zevo {

class BusInstance;
class DSP;
class DSPConnection;
class EffectInstance;
class EffectModel;
class EventInstance;
class ObjectLookup;
class PlaybackSystem;
class System;
struct DspMeteringInfo;

/// Told when an effect instance goes.
class EffectInstanceObserver : public ObserverBase
{
public:
    virtual ~EffectInstanceObserver() = default;
    virtual ZEVO_RESULT onDestroy(EffectInstance* instance) = 0;
};

class EffectInstance : public PropertyOwnerInstance,
                       public EffectModelObserver,
                       public ParameterizedEffectObserver,
                       public SendEffectModelObserver,
                       public SideChainEffectModelObserver,
                       public BusInstanceObserver
{
public:
    EffectInstance(PlaybackSystem* playback, EffectModel* model, int index, EventInstance* parentEvent);
    /// Unlinks from the event, tells its observers, releases the DSP and leaves the model's lists; it logs a
    /// failing step and goes on unlinking.
    ~EffectInstance() override;

    // Property owner.
    PropertyOwner* model() const override;
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    InstanceFactory* instanceFactory() const override;
    /// The modulators of the event whose track holds the effect; a mixer bus's effect has none.
    void* modulatorContext() const override;
    ZEVO_RESULT onRemoveProperty(PropertyOwner* owner, ModelProperty* property) override;
    ZEVO_RESULT onRemoveGenericProperty(PropertyOwner* owner, ModelProperty* property) override;

    // The effect model's edits.
    ZEVO_RESULT onSetBypass(EffectModel* effect, bool bypass) override;
    ZEVO_RESULT onSetInputChannelLayout(EffectModel* effect, int layout) override;
    ZEVO_RESULT onSetValueFloat(ParameterizedEffect* effect, int index, float value) override;
    ZEVO_RESULT onSetValueInt(ParameterizedEffect* effect, int index, int value) override;
    ZEVO_RESULT onSetValueBool(ParameterizedEffect* effect, int index, bool value) override;
    ZEVO_RESULT onSetValueData(ParameterizedEffect* effect, int index, const void* data) override;
    ZEVO_RESULT onSetSolo(SendEffectModel* send, bool solo) override;
    ZEVO_RESULT onSetSendLevel(SendEffectModel* send, float level) override;
    ZEVO_RESULT onConnect(SendEffectModel* send, const ZEVO_GUID& returnBus) override;
    ZEVO_RESULT onDisconnect(SendEffectModel* send, const ZEVO_GUID& returnBus) override;
    ZEVO_RESULT onSetSolo(SideChainEffectModel* sideChain, bool solo) override;
    ZEVO_RESULT onSetEnabled(SideChainEffectModel* sideChain, bool enabled) override;
    ZEVO_RESULT onConnectTo(SideChainEffectModel* sideChain, const ZEVO_GUID& target) override;
    ZEVO_RESULT onDisconnectFrom(SideChainEffectModel* sideChain, const ZEVO_GUID& target) override;

    /// The speaker mode of the unit's output (0: the engine's software speaker mode).
    ZEVO_RESULT outputFormatChanged(int speakerMode);
    /// Moves the position-dependent registration from the old event to `event`.
    ZEVO_RESULT setParentEvent(EventInstance* event);
    /// Tells the parent event's callback interface of a plug-in unit created or about to go.
    ZEVO_RESULT fireCreatedCallback();
    ZEVO_RESULT fireDestroyedCallback();
    bool isPositionDependent() const { return m3DIndex != -1 || mMultiIndex != -1; }
    /// The multi-listener record to a unit that takes it, else the single one to a unit that takes that.
    ZEVO_RESULT set3DAttributes(const ZEVO_DSP_PARAMETER_3DATTRIBUTES& single,
                                const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI& multi);
    /// A pan unit runs one block callback without buffers, so that it does not glide from stale attributes.
    ZEVO_RESULT resetSmoothing();
    /// The linear distance gain the unit reports (1 without a gain parameter).
    ZEVO_RESULT getOverallGain(float* gain);
    ZEVO_RESULT setMeteringEnabled(bool input, bool output);
    ZEVO_RESULT setMonitoringMetering(bool on);
    ZEVO_RESULT setModulatorMetering(bool on);
    /// The object panner meters its input scaled by its gain; every other unit meters its output.
    ZEVO_RESULT getMeteringInfo(DspMeteringInfo* info);
    ZEVO_RESULT setOwnerMuted(bool muted);
    ZEVO_RESULT addObserver(EffectInstanceObserver* observer);
    ZEVO_RESULT removeObserver(EffectInstanceObserver* observer);

    // Sends and side-chains (zevo_playback_effect_routing.cpp).
    ZEVO_RESULT updateSendLevel();
    ZEVO_RESULT setLevelOverride(float decibels);
    ZEVO_RESULT clearLevelOverride();
    ZEVO_RESULT connectReturnOutput(const ZEVO_GUID& returnBusId);
    ZEVO_RESULT disconnectReturnOutput();
    /// The return bus goes: the send forgets it and keeps the return id it had.
    using PropertyOwnerInstance::onDestroy;
    using EffectModelObserver::onDestroy;
    void onDestroy(BusInstance* bus) override;
    ZEVO_RESULT updateSideChainConnections();
    ZEVO_RESULT connectToTarget(const ZEVO_GUID& targetId);
    ZEVO_RESULT disconnectFromTarget(const ZEVO_GUID& targetId);
    /// Connects the side-chain's unit to this unit's side-chain input, keeping that one connection.
    ZEVO_RESULT addSideChainInput(EffectInstance* sideChain);
    /// Removes the kept connection only: the side-chain may also feed this unit through the chain.
    ZEVO_RESULT removeSideChainInput(EffectInstance* sideChain);
    /// The side-chain goes and its unit with it (and every connection of that unit): its link is dropped.
    void forgetSideChainInput(EffectInstance* sideChain);
    ZEVO_RESULT connectSideChainInputs();

    /// Makes the property instances in the instance's factory, once (an event track's effect waits for the event's).
    ZEVO_RESULT initProperties();
    /// The unit of a built-in or plug-in effect takes its present values as its starting state at the next block,
    /// as it takes those set before it joins a group, instead of gliding to them from the ones it was made with.
    ZEVO_RESULT settle();
    bool propertiesReady() const { return mPropertiesReady; }

    /// Finds the three data parameters of the unit and joins the parent event when position-dependent.
    ZEVO_RESULT findDataParameters();
    ZEVO_RESULT updateMetering();

    EffectModel* effectModel() const { return mModel; }
    EventInstance* parentEvent() const { return mParentEvent; }
    int index() const { return mInstanceIndex; }
    DSP* dsp() const { return mDSP; }
    bool inputMetering() const { return mInputMetering; }
    bool outputMetering() const { return mOutputMetering; }

    DSP* mDSP = nullptr;
    PlaybackSystem* mPlayback;
    EffectModel* mModel;
    EventInstance* mParentEvent = nullptr;
    BusInstance* mReturnBus = nullptr;
    int32_t m3DIndex = -1;
    int32_t mMultiIndex = -1;
    int32_t mGainIndex = -1;
    int32_t mInstanceIndex;
    float mLevelOverride = 0.0f;
    bool mLevelOverrideSet = false;
    bool mOwnerMuted = false;
    bool mReturnIsGlobal = false;
    bool mSideChainConnected = false;
    bool mObjectPanner = false;
    bool mInputRequested = false;
    bool mOutputRequested = false;
    bool mMonitoringRequested = false;
    bool mModulatorRequested = false;
    bool mPropertiesReady = false;
    /// What was last asked of the unit.
    bool mInputMetering = false;
    bool mOutputMetering = false;
    ObserverList mObservers;
    /// The model's id, kept for the repository after the model itself is gone.
    ZEVO_GUID mModelId;
    /// The model's kind, kept for the instance's teardown after the model itself is gone.
    ModelType mKind;
    /// The model went and the repository let go of the instance; only its owner still holds it, and nothing
    /// of the model is read any more.
    bool mForgotten = false;
    /// Called while the model still exists, just before it goes: a side-chain lets go of its targets.
    void forgetModel();
    /// The side-chains feeding this unit and the connection each of them feeds it through.
    struct SideChainLink
    {
        EffectInstance* sideChain;
        DSPConnection* connection;
    };
    DynamicArray<SideChainLink> mSideChainLinks;

private:
    ZEVO_RESULT removedProperty(ModelProperty* property);
    ZEVO_RESULT changeRequest(bool* request, bool on);
    ZEVO_RESULT notifyPlugin(bool created);
};

} // namespace Zevo
