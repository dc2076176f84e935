// The playing side of a controller: it maps its owner's input (a timeline position or a parameter value)
// through its curve and offers the result to the automated property's distributor. During timeline
// transitions its owner blends the output with a destination value and a transition value.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_property.h"

namespace Zevo {

class AutomationDistributor;
class ControllerModel;
class CurveModel;

/// What the owner fed last: nothing yet, a timeline position (samples at 48 kHz) or a parameter value.
struct ControllerInput
{
    enum Type : int32_t { None = 0, Time = 1, Float = 2 };
    int32_t mType = None;
    union {
        uint32_t mPosition;
        float mValue;
    };
    ControllerInput() : mPosition(0) { }
    float floatValue() const;
    uint32_t position() const;
};

class ControllerInstance : public ControllerModelObserver, public CurveModelObserver, public AutomationSource
{
public:
    enum BlendMode : int32_t { Blend_None = 0, Blend_OutputToTransition = 1, Blend_DestinationToTransition = 2,
                               Blend_OutputToDestination = 3 };

    /// Joins the distributor as one of its sources; the creator links it into the model's and curve's observers.
    ControllerInstance(ControllerModel* model, CurveModel* curve, AutomationDistributor* distributor, bool inputIsTime);
    /// Leaves the distributor (which re-resolves its property) and every list.
    ~ControllerInstance() override;

    ZEVO_RESULT setEnabled(bool enabled);
    ZEVO_RESULT setTimeInput(uint32_t position);
    /// Skips the update when the old and new values lie beyond the same end of the curve's input range.
    ZEVO_RESULT setFloatInput(float value, bool force);
    void clearInput();
    ZEVO_RESULT setTransitionValue(float value);
    ZEVO_RESULT setBlend(float weight, int32_t mode);
    void setDestinationTime(uint32_t position);
    ZEVO_RESULT refreshInputRange();
    /// Evaluates the curve at the input and tells the distributor (nothing while disabled).
    ZEVO_RESULT update(bool force);

    // AutomationSource.
    bool isActive() const override { return mActive; }
    float getValue(float* intensity) override;
    void destroy() override;

    // Controller model: its one notification cannot be followed by a playing instance.
    ZEVO_RESULT onSetCurve(ControllerModel* c, const ZEVO_GUID& curve) override;
    // Curve edits re-read the range and re-evaluate.
    ZEVO_RESULT onInsertPoint(CurveModel*, float, float, float, int) override { return curveChanged(); }
    ZEVO_RESULT onInsertPointAtSamplePosition(CurveModel*, int, float, float, int) override { return curveChanged(); }
    ZEVO_RESULT onRemovePoint(CurveModel*, int) override { return curveChanged(); }
    ZEVO_RESULT onClearPoints(CurveModel*) override { return curveChanged(); }

    ControllerModel* model() const { return mModel; }
    /// The automation of the property it drives.
    AutomationDistributor* distributor() const { return mDistributor; }
    bool isEnabled() const { return mEnabled; }
    float output() const { return mOutput; }
    const ControllerInput& input() const { return mInput; }

    /// Membership in the owner's list of controllers.
    LinkedListNode mOwnerNode;

private:
    ZEVO_RESULT curveChanged();
    bool curveHasPoints() const;

    ControllerModel* mModel;
    CurveModel* mCurve;
    AutomationDistributor* mDistributor;
    float mOutput = 0.0f;
    float mCurveMinInput;
    float mCurveMaxInput;
    bool mActive = false;
    bool mEnabled = false;
    bool mInputIsTime;
    ControllerInput mInput;
    float mDestinationValue = 0.0f;
    float mTransitionValue = 0.0f;
    float mBlendWeight = 0.0f;
    int32_t mBlendMode = Blend_None;
};

/// Destroys every controller of an owner's list.
void destroyControllerList(LinkedListNode& list);
/// The controller of `controllerId` in an owner's list, or null.
ControllerInstance* findController(const LinkedListNode& list, const ZEVO_GUID& controllerId);

} // namespace Zevo
