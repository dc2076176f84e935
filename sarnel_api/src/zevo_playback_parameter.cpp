/*
 * Tracks the running value of each parameter and starts or stops the instruments placed on a sheet
 * as that value moves. A value set from outside becomes the target, then the current value, and a
 * refresh of the value property passes the result to the observers. While a parameter is active,
 * changes wait for `update`; while inactive they are applied at once. A layout instance is such an
 * observer: it feeds its controllers and compares the old and new value with each instrument's
 * range. It must be connected to a parameter and started before it reacts to values.
 */
#include "zevo_playback_parameter.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_attributes.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_controller.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_event.h"
#include "zevo_property.h"
#include "zevo_timelinemodel.h"

#include <float.h>
#include <math.h>

namespace Zevo {

namespace {

/// Ticks after the value change at which an instrument whose range the value left stops.
const unsigned long long kUntriggerDelay = 64;

float defaultOf(const ParameterModel* model)
{
    // FLT_MAX marks a model without a default, which then starts at its minimum: a range of 0 to
    // 10 starts at 0.
    return model->mDefaultValue == FLT_MAX ? model->mMinimum : model->mDefaultValue;
}

bool inRange(const LayoutEntry& entry, float value)
{
    // Both ends belong to the range: start 2 with length 3 holds 2 and 5. Two ranges that meet at
    // 5 both hold it, and one of length 0 holds its start alone.
    return entry.start <= value && value <= entry.start + entry.length;
}

} // namespace

// Target, property value and read value all begin equal to the current value, so there is nothing
// to seek. The instance begins inactive.
ParameterInstance::ParameterInstance(ParameterModel* model, int index, InstanceFactory* factory,
                                     void* modulatorManager)
    : mModel(model), mCurrentValue(defaultOf(model)), mTargetValue(mCurrentValue), mPropertyValue(mCurrentValue),
      mValue(mCurrentValue), mInstanceIndex(index), mIsFixed(model->mFixed != 0), mFactory(factory),
      mModulatorManager(modulatorManager)
{
    mOwnerLink.setData(this);
}

ParameterInstance::~ParameterInstance()
{
    unlinkShadow();
    ParameterModelObserver::observerNode()->removeNode();
    mOwnerLink.removeNode();
    destroyProperties();
    // The observers are not owned: each pass only takes one link off the list, until the list is
    // empty.
    while (!mObservers.isEmpty())
        mObservers.getNext()->removeNode();
}

PropertyOwner* ParameterInstance::model() const { return mModel; }

void ParameterInstance::unlinkShadow()
{
    if (mShadow)
        static_cast<ShadowParameter*>(mShadow)->mInstance = nullptr;
}

// A speed of 0 means the value jumps. The separate down speed counts only for an asymmetric model
// and a target strictly below the current value.
float ParameterInstance::seekSpeedFor(float target) const
{
    if (target - mCurrentValue < 0.0f && mModel->mSeekSpeedAsymmetric)
        return mModel->mSeekSpeedDown;
    return mModel->mSeekSpeed;
}

ZEVO_RESULT ParameterInstance::refreshValue() { return ZEVO_TRACE(refreshProperty(PropertyIndex::Value)); }

ZEVO_RESULT ParameterInstance::setUserValue(float value)
{
    // Fixed binds only an active instance, so a start value can still be set before activation.
    // Values refused here and below are dropped without an error.
    if (mIsActive && mIsFixed)
        return ZEVO_OK;
    // Types other than 0 get their value from `updateAutomatic`, which would overwrite the
    // caller's.
    if (mModel->mType != 0)
        return ZEVO_OK;
    ModelProperty* property = mModel->findProperty(PropertyIndex::Value);
    if (property && property->controllers().count() > 0)
        return ZEVO_OK;
    // NaN compares false with both limits and would pass through, so it is tested by name and
    // becomes the minimum. In a range of 0 to 10, 12 becomes 10 and NaN becomes 0.
    if (value < mModel->mMinimum || isnan(value))
        value = mModel->mMinimum;
    else if (value > mModel->mMaximum)
        value = mModel->mMaximum;
    // What a game does every frame, in place: an active parameter that does not seek stores the value for
    // its next update (as `setTargetValue` and `setCurrentValue` would).
    if (mIsActive && seekSpeedFor(value) == 0.0f) {
        if (value != mTargetValue) {
            mTargetValue = value;
            if (value != mCurrentValue) {
                mCurrentValue = value;
                mValueChangePending = true;
            }
        }
        return ZEVO_OK;
    }
    return ZEVO_TRACE(setTargetValue(value));
}

ZEVO_RESULT ParameterInstance::setTargetValue(float value)
{
    // The value is not clamped here; `setUserValue` and `update` do that before they call.
    if ((mIsActive && mIsFixed) || value == mTargetValue)
        return ZEVO_OK;
    mTargetValue = value;
    // An active, seeking parameter only notes the target and `update` walks towards it. An
    // inactive one gets no updates, so it jumps there.
    if (seekSpeedFor(value) != 0.0f && mIsActive)
        return ZEVO_OK;
    return ZEVO_TRACE(setCurrentValue(value));
}

ZEVO_RESULT ParameterInstance::setCurrentValue(float value)
{
    if ((mIsActive && mIsFixed) || value == mCurrentValue)
        return ZEVO_OK;
    mCurrentValue = value;
    // Several sets between two updates are merged into one refresh by the pending flag. Inactive,
    // the refresh cannot wait for an update and runs now.
    if (mIsActive) {
        mValueChangePending = true;
        return ZEVO_OK;
    }
    return ZEVO_TRACE(refreshValue());
}

ZEVO_RESULT ParameterInstance::update(float elapsedSeconds)
{
    if (!mIsActive) {
        ZEVO_ASSERT_FAILED("mIsActive");
        return ZEVO_ERR_INTERNAL;
    }
    // Velocity moves the target, not the current value, so the seek speed still limits what is
    // heard. With target 9.5, velocity 2 and 0.5 s the target would be 10.5, and a maximum of 10
    // holds it at 10.
    if (mModel->mVelocity != 0.0f) {
        float t = mModel->mVelocity * elapsedSeconds + mTargetValue;
        t = t < mModel->mMinimum ? mModel->mMinimum : (t > mModel->mMaximum ? mModel->mMaximum : t);
        ZEVO_CHECK_RESULT(setTargetValue(t));
    }
    if (mTargetValue != mCurrentValue) {
        const float d = mTargetValue - mCurrentValue;
        const float speed = seekSpeedFor(mTargetValue);
        float next = mTargetValue;
        if (speed != 0.0f) {
            // The largest step for this update. From 2 towards 5 at speed 4 over 0.25 s, the step
            // is 1 and the value becomes 3. From 4.5 the distance 0.5 is less than the step, so it
            // lands exactly on 5 without overshooting.
            const float s = speed * elapsedSeconds;
            if (fabsf(d) >= s)
                next = d > 0.0f ? mCurrentValue + s : mCurrentValue - s;
        }
        // The target may lie outside the range, as `updateAutomatic` keeps its unclamped sum
        // there. The current value then rests at the limit, and further updates change nothing.
        next = next < mModel->mMinimum ? mModel->mMinimum : (next > mModel->mMaximum ? mModel->mMaximum : next);
        ZEVO_CHECK_RESULT(setCurrentValue(next));
    }
    if (mValueChangePending) {
        // Cleared before the refresh, so that a value an observer sets during it stays pending for
        // the next update.
        mValueChangePending = false;
        ZEVO_CHECK_RESULT(refreshValue());
    }
    return ZEVO_OK;
}

ZEVO_RESULT ParameterInstance::setActive(bool active)
{
    mIsActive = active;
    // Activation applies the value at once, so observers need not wait for a change to learn it.
    return active ? ZEVO_TRACE(refreshValue()) : ZEVO_OK;
}

bool ParameterInstance::isAutomatic() const { return mModel->mType != 0; }

ZEVO_RESULT ParameterInstance::updateAutomatic(const PlaybackSystem* playback, const ZEVO_3D_ATTRIBUTES& eventWorld,
                                               uint32_t listenerMask)
{
    if (mModel->mType == 0)
        return ZEVO_OK;
    float weights[PlaybackSystem::MAX_LISTENERS];
    playback->calculateListenerWeights(eventWorld.position, listenerMask, weights);
    const bool rightHanded = playback->isRightHanded();
    float sum = 0.0f;
    for (int i = 0; i < playback->numListeners(); i++) {
        // Written as a negation so that a NaN weight is skipped as well.
        if (!(weights[i] > 0.0f))
            continue;
        float measure = 0.0f;
        if (!Attributes3D::builtInParameterMeasure(mModel->mType, eventWorld, playback->listenerAttributes(i),
                                                   rightHanded, &measure)) {
            ZEVO_ASSERT_FAILED("0");
            continue;
        }
        // Weights 0.75 and 0.25 with measures 10 and 30 give 15. The sum is not divided by the
        // total weight, so it is an average only when the weights add up to 1.
        sum += weights[i] * measure;
    }
    // With no listener counted the sum is 0, which a range of 5 to 100 turns into 5. The clamped
    // value is stored directly, without seeking.
    const float clamped = sum < mModel->mMinimum ? mModel->mMinimum : (sum > mModel->mMaximum ? mModel->mMaximum : sum);
    if (!(mIsActive && mIsFixed) && clamped != mCurrentValue) {
        mCurrentValue = clamped;
        if (mIsActive)
            mValueChangePending = true;
        else
            ZEVO_CHECK_RESULT(refreshValue());
    }
    // The unclamped sum is kept as the target even while fixed.
    mTargetValue = sum;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterInstance::addObserver(ParameterInstanceObserver* observer)
{
    // An observer has a single link, so it can follow one parameter at a time.
    return mObservers.insert(&observer->mParameterObserverNode);
}

float ParameterInstance::getBaseValue(const ModelProperty* property)
{
    if (property->index() != PropertyIndex::Value) {
        ZEVO_ASSERT_FAILED("property->index() == PropertyIndex::Value");
        return 0.0f;
    }
    // The base is the value before the property acts on it, not the last result, so repeated
    // refreshes do not build on each other.
    return mCurrentValue;
}

ZEVO_RESULT ParameterInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    if (index != PropertyIndex::Value) {
        ZEVO_ASSERT_FAILED("index == PropertyIndex::Value");
        return ZEVO_ERR_INTERNAL;
    }
    mPropertyValue = value;
    const float old = mValue;
    // Without an instance of the value property the current value is read directly. It is stored
    // before the observers are called, so `value()` already gives them the new one.
    mValue = findProperty(PropertyIndex::Value) ? mPropertyValue : mCurrentValue;
    // The public side reads a built-in parameter's value from its shadow without a lock.
    if (mShadow && mModel->mType != 0)
        __atomic_store(&static_cast<ShadowParameter*>(mShadow)->mValue, &mValue, __ATOMIC_RELAXED);
    // Observers hear of every apply, changed or not; one that leaves during the call takes its own link.
    for (LinkedListNode* node = mObservers.getNext(); node != &mObservers;) {
        LinkedListNode* next = node->getNext();
        ZEVO_CHECK_RESULT(static_cast<ParameterInstanceObserver*>(node->getData())->valueChanged(this, old, mValue));
        node = next;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ParameterInstance::onSetRange(ParameterModel*, float minimum, float maximum)
{
    // A current value of 8 under a new range of 0 to 5 is pulled to 5. The target is left as it
    // is.
    if (minimum > mCurrentValue)
        ZEVO_CHECK_RESULT(setCurrentValue(minimum));
    if (maximum < mCurrentValue)
        ZEVO_CHECK_RESULT(setCurrentValue(maximum));
    // The property's result can lie outside the new range even when the current value is inside,
    // so it is tested separately.
    if (mPropertyValue < minimum || mPropertyValue > maximum)
        ZEVO_CHECK_RESULT(refreshValue());
    return ZEVO_OK;
}

ZEVO_RESULT ParameterInstance::onSetDefaultValue(ParameterModel*, float value)
{
    // A new default does not move a running value; the constructor alone starts from it.
    return value == FLT_MAX ? ZEVO_OK : ZEVO_TRACE(refreshValue());
}

ZEVO_RESULT ParameterInstance::onSetFixed(ParameterModel*, bool fixed)
{
    // Observers are told of real changes only, which `ParameterLayoutInstance::fixedChanged`
    // insists on.
    if (fixed == mIsFixed)
        return ZEVO_OK;
    const bool was = mIsFixed;
    mIsFixed = fixed;
    for (LinkedListNode* node = mObservers.getNext(); node != &mObservers;) {
        // Read before the call, because the observer may unlink itself during it.
        LinkedListNode* next = node->getNext();
        ZEVO_CHECK_RESULT(static_cast<ParameterInstanceObserver*>(node->getData())->fixedChanged(was, fixed));
        node = next;
    }
    return ZEVO_OK;
}

// ---- Layouts ----

ParameterLayoutInstance::ParameterLayoutInstance(ParameterLayoutModel* model, int index, EventInstance* parent)
    : mInstanceIndex(index), mLastSetPropertyValue(FLT_MAX), mModel(model), mParent(parent)
{
    if (mModel->mParameterLayoutObservers.registerObserver(this) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mModel->registerObserver(this) == ZEVO_OK");
    if (mModel->mControllerOwnerObservers.registerObserver(this) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mModel->mControllerOwnerObservers.registerObserver(this) == ZEVO_OK");
}

ParameterLayoutInstance::~ParameterLayoutInstance()
{
    // Walks the controller list, so it has to run before the list is destroyed.
    deactivateControllers();
    destroyControllerList(mControllers);
    ParameterLayoutModelObserver::observerNode()->removeNode();
    ControllerOwnerObserver::observerNode()->removeNode();
    mParameterObserverNode.removeNode();
}

// Relies on the order of the enum: every state from `PlaybackState_Playing` upwards counts as
// playing.
bool ParameterLayoutInstance::isPlaying() const { return mParent->playbackState() >= PlaybackState_Playing; }

unsigned long long ParameterLayoutInstance::eventClock() const
{
    return mParent->clock() + mParent->timeline().scheduleDelayTicks();
}

ZEVO_RESULT ParameterLayoutInstance::connect(ParameterInstance* parameter)
{
    mParameter = parameter;
    // A null parameter is accepted: the sheet then observes nothing and starts no instruments.
    return parameter ? ZEVO_TRACE(parameter->addObserver(this)) : ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::startInstruments()
{
    if (!mParameter)
        return ZEVO_OK;
    // FLT_MAX means that no value has been evaluated since the last stop or disconnect; starting
    // twice without one of these trips the assertion.
    if (mLastSetPropertyValue != FLT_MAX)
        ZEVO_ASSERT_FAILED("mLastSetPropertyValue == FLT_MAX");
    const float value = mParameter->value();
    // `valueChanged` triggers on entering a range only, so instruments whose range already holds
    // the value must be triggered here.
    for (int i = 0; i < mModel->mInstruments.count(); i++)
        if (inRange(mModel->mInstruments[i], value))
            ZEVO_CHECK_RESULT(mParent->triggerInstrument(mModel->mInstruments[i].instrument));
    mLastSetPropertyValue = value;
    // From here on `valueChanged` reacts; before this it returns at once.
    mStarted = true;
    return ZEVO_OK;
}

void ParameterLayoutInstance::addController(ControllerInstance* controller)
{
    mControllers.addTail(&controller->mOwnerNode);
}

ZEVO_RESULT ParameterLayoutInstance::activateControllers()
{
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext()) {
        ControllerInstance* controller = static_cast<ControllerInstance*>(n->getData());
        // The input is set before enabling, so that a controller begins from the current value.
        if (mParameter)
            ZEVO_CHECK_RESULT(controller->setFloatInput(mParameter->value(), false));
        ZEVO_CHECK_RESULT(controller->setEnabled(true));
    }
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::deactivateControllers()
{
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext())
        static_cast<ControllerInstance*>(n->getData())->clearInput();
    // Back to the unset mark, so that the next `startInstruments` finds the state it expects.
    mLastSetPropertyValue = FLT_MAX;
    mStarted = false;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::valueChanged(ParameterInstance*, float oldValue, float newValue)
{
    if (!mStarted)
        return ZEVO_OK;
    // The clock an untrigger is placed at, read only for a sheet that places instruments (one that only
    // automates, as most swept parameters do, needs none).
    const unsigned long long clock = mModel->mInstruments.count() > 0 ? eventClock() : 0;
    // Controllers follow the value once the sheet has started, even when the event is not playing;
    // the instruments below need both.
    for (LinkedListNode* n = mControllers.getNext(); n != &mControllers; n = n->getNext())
        ZEVO_CHECK_RESULT(static_cast<ControllerInstance*>(n->getData())->setFloatInput(newValue, false));
    if (!isPlaying())
        return ZEVO_OK;
    if (mLastSetPropertyValue != oldValue)
        ZEVO_ASSERT_FAILED("mLastSetPropertyValue == oldValue");
    for (int i = 0; i < mModel->mInstruments.count(); i++) {
        const LayoutEntry& entry = mModel->mInstruments[i];
        // Only crossing a range's edge acts. For start 2 and length 3, going from 1 to 4 triggers,
        // 4 to 5 does nothing, and 5 to 6 untriggers; at clock 1000 that is placed at 1064. A jump
        // from 1 to 6 passes over the range and triggers nothing.
        const bool inOld = inRange(entry, oldValue);
        const bool inNew = inRange(entry, newValue);
        if (inOld && !inNew)
            ZEVO_CHECK_RESULT(mParent->untriggerInstrument(entry.instrument, clock + kUntriggerDelay));
        else if (!inOld && inNew)
            ZEVO_CHECK_RESULT(mParent->triggerInstrument(entry.instrument));
    }
    mLastSetPropertyValue = newValue;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::fixedChanged(bool wasFixed, bool isFixed)
{
    if (wasFixed == isFixed) {
        ZEVO_ASSERT_FAILED("wasFixed != isFixed");
        return ZEVO_ERR_INTERNAL;
    }
    for (int i = 0; i < mModel->mInstruments.count(); i++)
        ZEVO_CHECK_RESULT(mParent->setConditionFixed(mModel->mInstruments[i].instrument, isFixed));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::onConnectParameter(ParameterLayoutModel*, const ZEVO_GUID& parameterId)
{
    if (mParameter) {
        ZEVO_ASSERT_FAILED("mParameter == 0");
        return ZEVO_ERR_INTERNAL;
    }
    ParameterInstance* parameter = nullptr;
    ZEVO_CHECK_RESULT(
        mParent->playback()->getOrCreateParameterInstance(parameterId, mInstanceIndex, mParent, &parameter));
    ZEVO_CHECK_RESULT(connect(parameter));
    // The conditions are added as not met, whatever the value. If the event plays,
    // `startInstruments` then triggers those in range, so it has to come after this loop.
    for (int i = 0; i < mModel->mInstruments.count(); i++)
        ZEVO_CHECK_RESULT(mParent->addParameterCondition(mModel->mInstruments[i].instrument, false, parameter->isFixed()));
    return isPlaying() ? ZEVO_TRACE(startInstruments()) : ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::onDisconnectParameter(ParameterLayoutModel*)
{
    if (!mParameter)
        return ZEVO_OK;
    for (int i = 0; i < mModel->mInstruments.count(); i++) {
        const LayoutEntry& entry = mModel->mInstruments[i];
        // Needs the parameter's value, so it is worked out before the parameter is let go below.
        const bool wasMet = isPlaying() && inRange(entry, mParameter->value());
        ZEVO_CHECK_RESULT(mParent->removeParameterCondition(entry.instrument, wasMet, mParameter->isFixed()));
    }
    mParameterObserverNode.removeNode();
    // Commands find it through the sheets again, as it no longer belongs to this one.
    mParameter->unlinkShadow();
    mParameter = nullptr;
    // Returns the sheet to its unstarted state, so that another parameter can be connected and
    // started.
    mLastSetPropertyValue = FLT_MAX;
    mStarted = false;
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::onAddInstrument(ParameterLayoutModel* model, const ZEVO_GUID& instrument,
                                                     float start, float length)
{
    if (model != mModel) {
        ZEVO_ASSERT_FAILED("mModel == model");
        return ZEVO_ERR_INTERNAL;
    }
    // Without a parameter there is no condition to add; `onConnectParameter` adds one for each
    // instrument when a parameter arrives.
    if (!mParameter)
        return ZEVO_OK;
    const float value = mParameter->value();
    // The same inclusive test as `inRange`, on the values passed in. While the event is not
    // playing the condition counts as not met.
    const bool met = isPlaying() && start <= value && value <= start + length;
    return ZEVO_TRACE(mParent->addParameterCondition(instrument, met, mParameter->isFixed()));
}

ZEVO_RESULT ParameterLayoutInstance::onRemoveInstrument(ParameterLayoutModel*, const ZEVO_GUID& instrument,
                                                        float start, float length)
{
    if (!mParameter)
        return ZEVO_OK;
    const float value = mParameter->value();
    return ZEVO_TRACE(
        mParent->removeParameterCondition(instrument, start <= value && value <= start + length, mParameter->isFixed()));
}

ZEVO_RESULT ParameterLayoutInstance::onRepositionInstrument(ParameterLayoutModel* model, const ZEVO_GUID& instrument,
                                                            float oldStart, float oldLength, float start, float length)
{
    if (model != mModel) {
        ZEVO_ASSERT_FAILED("mModel == model");
        return ZEVO_ERR_INTERNAL;
    }
    // Nothing to compare yet: `startInstruments` reads the ranges from the model when it runs.
    if (!isPlaying() || !mParameter)
        return ZEVO_OK;
    const float value = mParameter->value();
    // Here the value stands still and the range moves. At value 5, moving 0 to 6 up to 6 to 10
    // leaves the range, and the reverse enters it.
    const bool inOld = oldStart <= value && value <= oldStart + oldLength;
    const bool inNew = start <= value && value <= start + length;
    if (inOld && !inNew) {
        const unsigned long long clock = eventClock();
        ZEVO_CHECK_RESULT(mParent->untriggerInstrument(instrument, clock + kUntriggerDelay));
        // Unlike a value change, a moved range also stops the instrument at the clock itself,
        // without the added delay.
        return ZEVO_TRACE(mParent->triggered().stopInstrument(instrument, clock, false, false));
    }
    if (!inOld && inNew)
        return ZEVO_TRACE(mParent->triggerInstrument(instrument));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstance::onAddController(ControllerOwner*, const ZEVO_GUID& controllerId)
{
    ControllerInstance* controller = nullptr;
    ZEVO_CHECK_RESULT(mParent->playback()->createControllerInstance(controllerId, mParent, &controller));
    if (!controller)
        return ZEVO_OK;
    addController(controller);
    if (mParameter)
        ZEVO_CHECK_RESULT(controller->setFloatInput(mParameter->value(), false));
    // A controller added while the event is not playing stays disabled until `activateControllers`
    // enables it.
    return ZEVO_TRACE(controller->setEnabled(isPlaying()));
}

ZEVO_RESULT ParameterLayoutInstance::onRemoveController(ControllerOwner*, const ZEVO_GUID& controllerId)
{
    poolDelete(findController(mControllers, controllerId), ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

} // namespace Zevo
