// Controller owners (timelines and parameter layouts), timelines with markers and transition regions,
// parameter layouts and controllers.
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"
#include "zevo_observerinterfaces.h"
#include "zevo_runtimestring.h"

namespace Zevo {

static const uint32_t ZEVO_CONTROLLERINPUT_FLOAT = 0;
static const uint32_t ZEVO_CONTROLLERINPUT_UINT = 1;

class ControllerOwner
{
public:
    virtual ~ControllerOwner();
    /// Input type of the owner's controllers: positions in samples (timeline) or parameter values (layout).
    virtual uint32_t controllerInputType() const = 0;
    virtual ZEVO_GUID ownerId() const = 0;
    const DynamicArray<ZEVO_GUID>& controllers() const { return mControllers; }

    Observable<ControllerOwnerObserver> mControllerOwnerObservers;
    DynamicArray<ZEVO_GUID> mControllers;
};

/// An instrument placed on a timeline: start and length in samples.
struct TimelineEntry
{
    ZEVO_GUID instrument;
    uint32_t start;
    uint32_t length;
};

struct NamedMarker
{
    ZEVO_GUID mID = NULL_GUID;
    RuntimeString mName;
    uint32_t mPosition = 0;
};

struct TimeSignature
{
    uint32_t upper;
    uint32_t lower;
};

struct TempoMarker
{
    ZEVO_GUID mID = NULL_GUID;
    TimeSignature mTimeSignature = { 4, 4 };
    uint32_t mPosition = 0;
    float mTempo = 0.0f;
    float tempo() const { return mTempo; }
    const TimeSignature& timeSignature() const { return mTimeSignature; }
};

/// Quantisation of a start or transition: multiplier steps of a unit (1 = bars).
struct Quantization
{
    uint32_t unit;
    uint32_t multiplier;
};

struct ParameterCondition
{
    ZEVO_GUID parameter;
    float minimum;
    float maximum;
};

/// A curve of a transition timeline: {controller or bus id, curve id}.
struct TransitionCurve
{
    LinkedListNode mNode;
    ZEVO_GUID mTarget;
    ZEVO_GUID mCurve;
};

struct TransitionRegion
{
    explicit TransitionRegion(const ZEVO_GUID& id);
    ~TransitionRegion();

    LinkedListNode mNode;
    ZEVO_GUID mID;
    ZEVO_GUID mDestination = NULL_GUID;
    uint32_t mStart = 0;
    uint32_t mEnd = 0;
    DynamicArray<ParameterCondition> mConditions;
    LinkedListNode mControllerOverrides;
    DynamicArray<TimelineEntry> mTimeLockedInstruments;
    DynamicArray<TimelineEntry> mTriggeredInstruments;
    uint32_t mLength = 0;
    uint32_t mLeadInLength = 0;
    uint32_t mLeadOutLength = 0;
    LinkedListNode mLeadInCurves;
    LinkedListNode mLeadOutCurves;
    ZEVO_GUID mCurveMapping = NULL_GUID;
    Quantization mQuantization = { 0, 0 };
    float mTransitionChance = 100.0f;
    int32_t mPriorityIndex = 0;
    uint8_t mAllowImmediateTransitions = 0;
};

class TimelineModel : public ModelBase, public ControllerOwner
{
public:
    TimelineModel() : TimelineModel(NULL_GUID) { }
    explicit TimelineModel(const ZEVO_GUID& id) : ModelBase(ModelType_Timeline), mID(id), mOwner(NULL_GUID) { }
    ~TimelineModel() override;
    uint32_t controllerInputType() const override { return ZEVO_CONTROLLERINPUT_UINT; }
    ZEVO_GUID ownerId() const override { return mID; }
    ZEVO_GUID id() const { return mID; }
    bool isInUse() const { return guidIsValid(mOwner); }

    NamedMarker* findMarker(const ZEVO_GUID& id);
    TempoMarker* findTempoMarker(const ZEVO_GUID& id);
    /// The furthest point anything on the timeline reaches (additions saturate at 0xFFFFFFFF).
    ZEVO_RESULT length(uint32_t* out);
    /// Places `position` on the grid of the tempo marker in force.
    ZEVO_RESULT quantize(uint32_t position, const Quantization& q, uint32_t* quantizedPosition);
    /// Links a region at the end of the region list (the region belongs to the timeline from then on).
    void appendTransitionRegion(TransitionRegion* region) { mTransitionRegions.addTail(&region->mNode); }

    Observable<TimelineModelObserver> mTimelineObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mOwner;
    DynamicArray<TimelineEntry> mTriggeredInstruments;
    DynamicArray<TimelineEntry> mTimeLockedInstruments;
    DynamicArray<uint32_t> mSustainPoints;
    LinkedListNode mTransitionRegions;
    DynamicArray<NamedMarker*> mNamedMarkers;
    DynamicArray<TempoMarker> mTempoMarkers;
};

/// An instrument placed on a parameter layout: start and length in parameter units.
struct LayoutEntry
{
    ZEVO_GUID instrument;
    float start;
    float length;
};

class ParameterLayoutModel : public ModelBase, public ControllerOwner
{
public:
    ParameterLayoutModel() : ParameterLayoutModel(NULL_GUID) { }
    explicit ParameterLayoutModel(const ZEVO_GUID& id)
        : ModelBase(ModelType_ParameterLayout), mID(id), mParent(NULL_GUID), mParameter(NULL_GUID)
    {
    }
    ~ParameterLayoutModel() override;
    uint32_t controllerInputType() const override { return ZEVO_CONTROLLERINPUT_FLOAT; }
    ZEVO_GUID ownerId() const override { return mID; }
    ZEVO_GUID id() const { return mID; }
    const ZEVO_GUID& parent() const { return mParent; }

    Observable<ParameterLayoutModelObserver> mParameterLayoutObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mParent;
    ZEVO_GUID mParameter;
    DynamicArray<LayoutEntry> mInstruments;
};

class ControllerModel : public ModelBase
{
public:
    ControllerModel() : ControllerModel(NULL_GUID) { }
    explicit ControllerModel(const ZEVO_GUID& id)
        : ModelBase(ModelType_Controller), mID(id), mInput(NULL_GUID), mOutput(NULL_GUID), mCurve(NULL_GUID),
          mPropertyIndex(-1)
    {
    }
    ~ControllerModel() override { mControllerObservers.detachAll(); }
    ZEVO_GUID id() const { return mID; }

    Observable<ControllerModelObserver> mControllerObservers;
    ZEVO_GUID mID;
    ZEVO_GUID mInput;
    ZEVO_GUID mOutput;
    ZEVO_GUID mCurve;
    int32_t mPropertyIndex;
};

} // namespace Zevo
