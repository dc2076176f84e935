/*
 * Turns an owner's input into a value for one automated property. The setters for input,
 * transition value and blend store their part of the state and run update(), which evaluates the
 * curve, sets the active flag and notifies the distributor; the blending itself waits until
 * getValue() is called. A new instance is disabled, so what it is fed is only stored until
 * setEnabled(true) evaluates it. refreshInputRange() supplies the curve ends that let
 * setFloatInput() skip needless updates.
 */
#include "zevo_playback_controller.h"

#include "zevo_autocleanup.h"
#include "zevo_curvemodel.h"
#include "zevo_debug.h"
#include "zevo_timelinemodel.h"

#include <float.h>

namespace Zevo {

float ControllerInput::floatValue() const
{
    // Position and value share one union, so the type must be checked before either is read; a
    // mismatch gives 0, not reinterpreted bits.
    if (mType != Float) {
        ZEVO_ASSERT_FAILED("mType == Float");
        return 0.0f;
    }
    return mValue;
}

uint32_t ControllerInput::position() const
{
    if (mType != Time) {
        ZEVO_ASSERT_FAILED("mType == Time");
        return 0;
    }
    return mPosition;
}

ControllerInstance::ControllerInstance(ControllerModel* model, CurveModel* curve, AutomationDistributor* distributor,
                                       bool inputIsTime)
    : mModel(model), mCurve(curve), mDistributor(distributor), mCurveMinInput(-FLT_MAX), mCurveMaxInput(FLT_MAX),
      mInputIsTime(inputIsTime)
{
    // The node carries an untyped pointer that the list functions below cast back to
    // ControllerInstance. With several base classes, storing a base pointer here would make that
    // cast yield a wrong address.
    mOwnerNode.setData(this);
    mDistributor->addSource(this);
}

ControllerInstance::~ControllerInstance()
{
    // A failed removal only asserts: the owner's list and both observer lists must still be left,
    // or they would keep nodes of a deleted object.
    if (mSourceNode.isLinked() && mDistributor->removeSource(this) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mDistributor->removeSource(this) == ZEVO_OK");
    mOwnerNode.removeNode();
    ControllerModelObserver::observerNode()->removeNode();
    CurveModelObserver::observerNode()->removeNode();
}

void ControllerInstance::destroy() { poolDelete(this, ZEVO_SRC, __LINE__); }

bool ControllerInstance::curveHasPoints() const { return mCurve->mPoints.count() > 0; }

// Enabling evaluates whatever was stored meanwhile. Disabling only sets the flag: the active state
// and last output stay as they were and the distributor is not told.
ZEVO_RESULT ControllerInstance::setEnabled(bool enabled)
{
    mEnabled = enabled;
    return enabled ? ZEVO_TRACE(update(false)) : ZEVO_OK;
}

ZEVO_RESULT ControllerInstance::setTimeInput(uint32_t position)
{
    // The type is compared first, so position 0 after clearInput() still counts as a new input.
    if (mInput.mType == ControllerInput::Time && mInput.mPosition == position)
        return ZEVO_OK;
    mInput.mType = ControllerInput::Time;
    mInput.mPosition = position;
    return ZEVO_TRACE(update(false));
}

ZEVO_RESULT ControllerInstance::setFloatInput(float value, bool force)
{
    bool skip = false;
    if (mInput.mType == ControllerInput::Float) {
        const float previous = mInput.mValue;
        // An equal value ends here even when force is set.
        if (previous == value)
            return ZEVO_OK;
        // Both values beyond the same end of the curve: the output cannot change.
        skip = (previous >= mCurveMaxInput && value >= mCurveMaxInput)
               || (previous <= mCurveMinInput && value <= mCurveMinInput);
    }
    // The value is stored even when the update is skipped, since the next call compares against
    // it. With a curve from 0 to 10, going from 12 to 15 skips, while 15 to 8 evaluates again.
    mInput.mType = ControllerInput::Float;
    mInput.mValue = value;
    return skip ? ZEVO_OK : ZEVO_TRACE(update(force));
}

// Forgets the input without an update: the active flag changes only when update() next runs and
// finds no input.
void ControllerInstance::clearInput()
{
    mInput.mType = ControllerInput::None;
    mInput.mPosition = 0;
}

ZEVO_RESULT ControllerInstance::setTransitionValue(float value)
{
    mTransitionValue = value;
    return ZEVO_TRACE(update(false));
}

ZEVO_RESULT ControllerInstance::setBlend(float weight, int32_t mode)
{
    mBlendWeight = weight;
    mBlendMode = mode;
    return ZEVO_TRACE(update(false));
}

// Evaluates the curve right away and keeps the result for the blend modes that use it. It does not
// notify, so a following setBlend() or other update has to publish the change.
void ControllerInstance::setDestinationTime(uint32_t position) { mDestinationValue = mCurve->evaluate(position); }

ZEVO_RESULT ControllerInstance::refreshInputRange()
{
    if (!mCurve) {
        ZEVO_ASSERT_FAILED("mCurve.get()");
        return ZEVO_ERR_INTERNAL;
    }
    // A time input never uses the range, because only setFloatInput() compares against it.
    if (mInputIsTime)
        return ZEVO_OK;
    // With no points the range is opened to the float limits, so ordinary values never count as
    // beyond an end.
    if (!curveHasPoints()) {
        mCurveMinInput = -FLT_MAX;
        mCurveMaxInput = FLT_MAX;
        return ZEVO_OK;
    }
    // Reading just the first and last point relies on the points being in ascending order of
    // position; the check below catches ends that are reversed.
    mCurveMinInput = mCurve->mPoints[0].mPosition;
    mCurveMaxInput = mCurve->mPoints[mCurve->mPoints.count() - 1].mPosition;
    if (mCurveMaxInput < mCurveMinInput) {
        ZEVO_ASSERT_FAILED("mCurveMinInput <= mCurveMaxInput");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ControllerInstance::update(bool force)
{
    if (!mEnabled)
        return ZEVO_OK;
    if (curveHasPoints()) {
        switch (mInput.mType) {
        // Nothing fed yet: the source goes inactive and returns without notifying the distributor.
        case ControllerInput::None:
            mActive = false;
            return ZEVO_OK;
        case ControllerInput::Time:
            mOutput = mCurve->evaluate(mInput.mPosition);
            break;
        case ControllerInput::Float:
            mOutput = mCurve->evaluate(mInput.mValue);
            break;
        default:
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        mActive = true;
    } else {
        // Without points the controller speaks only through a transition blend.
        mActive = mBlendMode != Blend_None;
        mOutput = 0.0f;
    }
    return ZEVO_TRACE(mDistributor->notify(force));
}

float ControllerInstance::getValue(float* intensity)
{
    // There is no curve output to mix with, so the transition value is offered alone and the blend
    // weight becomes its intensity.
    if (!curveHasPoints()) {
        *intensity = mBlendWeight;
        return mTransitionValue;
    }
    *intensity = 1.0f;
    // Each blend is a linear step from the first named value to the second: with output 2,
    // transition value 10 and weight 0.25, Blend_OutputToTransition gives 2 + 8 * 0.25 = 4.
    const float o = mOutput, a = mTransitionValue, b = mDestinationValue, w = mBlendWeight;
    switch (mBlendMode) {
    case Blend_None:
        return o;
    case Blend_OutputToTransition:
        return o + (a - o) * w;
    case Blend_DestinationToTransition:
        return b + (a - b) * w;
    case Blend_OutputToDestination:
        return o + (b - o) * w;
    default:
        ZEVO_ASSERT_FAILED("false");
        return 0.0f;
    }
}

ZEVO_RESULT ControllerInstance::onSetCurve(ControllerModel*, const ZEVO_GUID&)
{
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT ControllerInstance::curveChanged()
{
    // The range comes first, so later float inputs are compared with the edited curve's ends; if
    // it fails, the curve is not evaluated again.
    ZEVO_CHECK_RESULT(refreshInputRange());
    return ZEVO_TRACE(update(false));
}

void destroyControllerList(LinkedListNode& list)
{
    // The loop ends because each destructor unlinks its own mOwnerNode, which brings the next
    // controller to the front.
    while (!list.isEmpty())
        poolDelete(static_cast<ControllerInstance*>(list.getNext()->getData()), ZEVO_SRC, __LINE__);
}

ControllerInstance* findController(const LinkedListNode& list, const ZEVO_GUID& controllerId)
{
    // The list is circular with the owner's node as its head, so coming back to the head means
    // every controller was compared.
    for (LinkedListNode* n = list.getNext(); n != &list; n = n->getNext()) {
        ControllerInstance* c = static_cast<ControllerInstance*>(n->getData());
        if (c->model()->id() == controllerId)
            return c;
    }
    return nullptr;
}

} // namespace Zevo
