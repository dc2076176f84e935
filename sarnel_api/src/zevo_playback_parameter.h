// Parameter instances and parameter layout instances. A parameter instance turns the values callers set into
// the value the runtime reads: clamped to the model's range, sought at the model's speeds, moved by its
// velocity, passed through its value property. A layout instance (one parameter sheet of a playing event)
// triggers the instruments whose range holds the value and stops those it leaves.
#pragma once

#include "zevo_array.h"
#include "zevo_playback_property.h"

struct ZEVO_3D_ATTRIBUTES;

namespace Zevo {

class ControllerInstance;

class EventInstance;
class ParameterInstance;
class ParameterLayoutModel;
class ParameterModel;
class PlaybackSystem;

/// Told of every value a parameter instance applies, and of changes of its fixed flag.
class ParameterInstanceObserver
{
public:
    ParameterInstanceObserver() { mParameterObserverNode.setData(this); }
    virtual ~ParameterInstanceObserver() { mParameterObserverNode.removeNode(); }
    virtual ZEVO_RESULT valueChanged(ParameterInstance* parameter, float oldValue, float newValue) = 0;
    virtual ZEVO_RESULT fixedChanged(bool wasFixed, bool isFixed) = 0;
    LinkedListNode mParameterObserverNode;
};

class ParameterInstance : public PropertyOwnerInstance, public ParameterModelObserver
{
public:
    ParameterInstance(ParameterModel* model, int index, InstanceFactory* factory, void* modulatorManager);
    /// Leaves the model's observers and its owner's list, destroys its property instances, unlinks observers.
    ~ParameterInstance() override;

    /// The caller's value (ignored while fixed and active, for automatic types and automated values).
    ZEVO_RESULT setUserValue(float value);
    ZEVO_RESULT setTargetValue(float value);
    ZEVO_RESULT setCurrentValue(float value);
    /// Velocity and seeking over `elapsedSeconds`, then a pending value is applied.
    ZEVO_RESULT update(float elapsedSeconds);
    /// A value set while active and not yet applied is applied now (what `update` does last).
    ZEVO_RESULT applyPendingValue()
    {
        if (!mValueChangePending)
            return ZEVO_OK;
        mValueChangePending = false;
        return ZEVO_TRACE(refreshValue());
    }
    ZEVO_RESULT setActive(bool active);
    /// Built-in types: the value measured for the event at `eventWorld` (world space) from the listeners that
    /// `listenerMask` lets hear it, weighted; the game type is left alone.
    ZEVO_RESULT updateAutomatic(const PlaybackSystem* playback, const ZEVO_3D_ATTRIBUTES& eventWorld,
                                uint32_t listenerMask);
    bool isAutomatic() const;
    bool isActive() const { return mIsActive; }
    bool isFixed() const { return mIsFixed; }
    float value() const { return mValue; }
    float currentValue() const { return mCurrentValue; }
    float targetValue() const { return mTargetValue; }
    bool hasReachedTarget() const { return mCurrentValue == mTargetValue; }
    ZEVO_RESULT addObserver(ParameterInstanceObserver* observer);
    void removeObserver(ParameterInstanceObserver* observer) { observer->mParameterObserverNode.removeNode(); }
    ParameterModel* parameterModel() const { return mModel; }
    int index() const { return mInstanceIndex; }

    // Property owner and sink.
    PropertyOwner* model() const override;
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    float getBaseValue(const ModelProperty* property) override;
    InstanceFactory* instanceFactory() const override { return mFactory; }
    void* modulatorContext() const override { return mModulatorManager; }

    // Model changes.
    ZEVO_RESULT onSetRange(ParameterModel* model, float minimum, float maximum) override;
    ZEVO_RESULT onSetDefaultValue(ParameterModel* model, float value) override;
    ZEVO_RESULT onSetFixed(ParameterModel* model, bool fixed) override;

    /// Link in the owning event's parameter list or the playback system's global list.
    LinkedListNode mOwnerLink;
    /// The public entry of an event's own parameter (a `ShadowParameter`), linked by the event's shadow.
    void* mShadow = nullptr;
    /// The entry no longer leads commands here (the instance goes or leaves its sheet).
    void unlinkShadow();

private:
    ZEVO_RESULT refreshValue();
    float seekSpeedFor(float target) const;

    IntrusiveList mObservers;
    ParameterModel* mModel;
    float mCurrentValue;
    float mTargetValue;
    float mPropertyValue;
    float mValue;
    int mInstanceIndex;
    bool mIsActive = false;
    bool mValueChangePending = false;
    bool mIsFixed;
    InstanceFactory* mFactory;
    void* mModulatorManager;
};

/// One parameter sheet of a playing event.
class ParameterLayoutInstance : public ParameterInstanceObserver, public ParameterLayoutModelObserver,
                                public ControllerOwnerObserver
{
public:
    ParameterLayoutInstance(ParameterLayoutModel* model, int index, EventInstance* parent);
    /// Deactivates, leaves the parameter's observers and the model's.
    ~ParameterLayoutInstance() override;

    ZEVO_RESULT connect(ParameterInstance* parameter);
    ZEVO_RESULT startInstruments();
    /// Feeds the parameter's value to the controllers and enables them (event start).
    ZEVO_RESULT activateControllers();
    /// Clears the controllers' input (event stop).
    ZEVO_RESULT deactivateControllers();
    /// Takes ownership of a controller the layout drives.
    void addController(ControllerInstance* controller);
    const LinkedListNode& controllers() const { return mControllers; }
    // Controllers added to and removed from the layout model.
    ZEVO_RESULT onAddController(ControllerOwner* owner, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onRemoveController(ControllerOwner* owner, const ZEVO_GUID& controller) override;

    ZEVO_RESULT valueChanged(ParameterInstance* parameter, float oldValue, float newValue) override;
    ZEVO_RESULT fixedChanged(bool wasFixed, bool isFixed) override;

    ZEVO_RESULT onConnectParameter(ParameterLayoutModel* model, const ZEVO_GUID& parameter) override;
    ZEVO_RESULT onDisconnectParameter(ParameterLayoutModel* model) override;
    ZEVO_RESULT onAddInstrument(ParameterLayoutModel* model, const ZEVO_GUID& instrument, float start,
                                float length) override;
    ZEVO_RESULT onRemoveInstrument(ParameterLayoutModel* model, const ZEVO_GUID& instrument, float start,
                                   float length) override;
    ZEVO_RESULT onRepositionInstrument(ParameterLayoutModel* model, const ZEVO_GUID& instrument, float oldStart,
                                       float oldLength, float start, float length) override;

    ParameterLayoutModel* model() const { return mModel; }
    ParameterInstance* parameter() const { return mParameter; }
    bool isStarted() const { return mStarted; }

private:
    /// The event's master track clock plus its scheduling delay.
    unsigned long long eventClock() const;
    bool isPlaying() const;

    int mInstanceIndex;
    float mLastSetPropertyValue;
    bool mStarted = false;
    ParameterLayoutModel* mModel;
    ParameterInstance* mParameter = nullptr;
    EventInstance* mParent;
    LinkedListNode mControllers;
};

} // namespace Zevo
