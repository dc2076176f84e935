/*
 * Keeps a parameter range applied in the runtime, either as an instrument's placement on the
 * parameter's layout or as a condition on a marker's transition region. The owner's type picks the
 * form each time a range is added, removed or changed. Setters store the new bound and call
 * update, which replaces the range last pushed and then records the new one as pushed.
 */
#include "RuntimeParameterCondition.h"

#include "RuntimeMarker.h"
#include "RuntimeModule.h"
#include "RuntimeParameter.h"
#include "ZevoErrors.h"

RuntimeParameterCondition::RuntimeParameterCondition(QObject* parent)
    : RuntimeObject(parent)
{
    registerLink("owner", mOwner);
    registerLink("parameter", mParameter);
}

void RuntimeParameterCondition::setMinimum(double minimum)
{
    mMinimum = minimum;
    update();
}

void RuntimeParameterCondition::setMaximum(double maximum)
{
    mMaximum = maximum;
    update();
}

RuntimeModule* RuntimeParameterCondition::module() const
{
    return twinCast<RuntimeModule>(mOwner.target());
}

Zevo::TransitionRegionHandle RuntimeParameterCondition::region() const
{
    // An owner that is no marker gives an empty handle, so adding and removing then do nothing.
    auto* marker = qobject_cast<RuntimeMarker*>(mOwner.target());
    Zevo::TransitionRegionHandle handle = marker ? marker->transitionRegionHandle() : Zevo::TransitionRegionHandle();
    return handle.isValid() ? handle : Zevo::TransitionRegionHandle();
}

void RuntimeParameterCondition::addCondition(double minimum, double maximum)
{
    if (!mParameter.get())
        return;
    if (RuntimeModule* instrument = module()) {
        // Instruments take a start and a length, regions take both ends: the range 2 to 5 is
        // passed here as (2, 3), but to a region as (2, 5).
        LOG_ZEVO_ERROR(mParameter->parameterLayoutHandle().instruments().add(
            instrument->instrumentHandle(), float(minimum), float(maximum - minimum)));
    } else if (Zevo::TransitionRegionHandle owner = region(); owner.isValid()) {
        LOG_ZEVO_ERROR(owner.addParameterCondition(mParameter->parameterHandle(), float(minimum), float(maximum)));
    }
}

void RuntimeParameterCondition::removeCondition(double minimum, double maximum)
{
    if (!mParameter.get())
        return;
    if (RuntimeModule* instrument = module()) {
        LOG_ZEVO_ERROR(mParameter->parameterLayoutHandle().instruments().remove(
            instrument->instrumentHandle(), float(minimum), float(maximum - minimum)));
    } else if (Zevo::TransitionRegionHandle owner = region(); owner.isValid()) {
        LOG_ZEVO_ERROR(owner.removeParameterCondition(mParameter->parameterHandle(), float(minimum), float(maximum)));
    }
}

void RuntimeParameterCondition::createRuntime(Zevo::Manager*)
{
    addCondition(mMinimum, mMaximum);
    // Later changes and the removal refer to this pushed range, whatever the current bounds have
    // become by then.
    mOldMinimum = mMinimum;
    mOldMaximum = mMaximum;
}

void RuntimeParameterCondition::destroyRuntime()
{
    removeCondition(mOldMinimum, mOldMaximum);
}

void RuntimeParameterCondition::update()
{
    // While the twin is not valid the new bounds are just stored; createRuntime pushes them when
    // it runs.
    if (!isValid() || !mParameter.get())
        return;
    if (RuntimeModule* instrument = module()) {
        // An instrument is moved in one call that names both the old and the new placement; a
        // region's condition is removed and added again.
        LOG_ZEVO_ERROR(mParameter->parameterLayoutHandle().instruments().reposition(instrument->instrumentHandle(),
            float(mOldMinimum), float(mOldMaximum - mOldMinimum), float(mMinimum), float(mMaximum - mMinimum)));
    } else {
        removeCondition(mOldMinimum, mOldMaximum);
        addCondition(mMinimum, mMaximum);
    }
    mOldMinimum = mMinimum;
    mOldMaximum = mMaximum;
}
