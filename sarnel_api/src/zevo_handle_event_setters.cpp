// Setters of events and parameters through handles: each resolves its model, checks, writes and tells the
// model's observers.
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_parametermodel.h"

namespace Zevo {

namespace {

/// Writes `value` into the event field and notifies with it.
template <typename F, typename V, typename P>
ZEVO_RESULT setEventField(EventHandle* handle, F EventModel::*field, V value, ZEVO_RESULT (EventModelObserver::*op)(EventModel*, P))
{
    EventModel* m = handle->model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->*field = (F)value;
    ZEVO_CHECK_RESULT(m->mEventObservers.notify(Functor::call(op)(m, value)));
    return ZEVO_OK;
}

/// Writes `value` into the parameter field and notifies with it.
template <typename F, typename V, typename P>
ZEVO_RESULT setParameterField(ParameterHandle* handle, F ParameterModel::*field, V value,
                              ZEVO_RESULT (ParameterModelObserver::*op)(ParameterModel*, P))
{
    ParameterModel* param = handle->model();
    ZEVO_HANDLE_CHECK(param != 0, "param != 0", ZEVO_ERR_INVALID_HANDLE);
    param->*field = (F)value;
    ZEVO_CHECK_RESULT(param->mParameterObservers.notify(Functor::call(op)(param, value)));
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT EventHandle::setMaximumPolyphony(int count)
{
    return setEventField(this, &EventModel::mMaximumPolyphony, count, &EventModelObserver::onSetMaximumPolyphony);
}

ZEVO_RESULT EventHandle::setPolyphonyLimitBehavior(int behavior)
{
    return setEventField(this, &EventModel::mPolyphonyLimitBehavior, behavior,
                         &EventModelObserver::onSetPolyphonyLimitBehavior);
}

ZEVO_RESULT EventHandle::setPriority(int priority)
{
    return setEventField(this, &EventModel::mPriority, priority, &EventModelObserver::onSetPriority);
}

ZEVO_RESULT EventHandle::setDopplerScale(float scale)
{
    return setEventField(this, &EventModel::mDopplerScale, scale, &EventModelObserver::onSetDopplerScale);
}

ZEVO_RESULT EventHandle::setTriggerCooldown(float seconds)
{
    return setEventField(this, &EventModel::mTriggerCooldown, seconds, &EventModelObserver::onSetTriggerCooldown);
}

ZEVO_RESULT EventHandle::setSchedulingMode(int mode)
{
    return setEventField(this, &EventModel::mSchedulingMode, mode, &EventModelObserver::onSetSchedulingMode);
}

ZEVO_RESULT ParameterHandle::setRange(float minimum, float maximum)
{
    ParameterModel* param = model();
    ZEVO_HANDLE_CHECK(param != 0, "param != 0", ZEVO_ERR_INVALID_HANDLE);
    if (param->mType == 2)
        ZEVO_HANDLE_CHECK(minimum >= 0.0f && maximum <= 180.0f, "min >= 0.0f && max <= 180.0f", ZEVO_ERR_INVALID_PARAM);
    param->mMinimum = minimum;
    param->mMaximum = maximum;
    ZEVO_CHECK_RESULT(
        param->mParameterObservers.notify(Functor::call(&ParameterModelObserver::onSetRange)(param, minimum, maximum)));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterHandle::setDefaultValue(float value)
{
    return setParameterField(this, &ParameterModel::mDefaultValue, value, &ParameterModelObserver::onSetDefaultValue);
}

ZEVO_RESULT ParameterHandle::setVelocity(float velocity)
{
    return setParameterField(this, &ParameterModel::mVelocity, velocity, &ParameterModelObserver::onSetVelocity);
}

ZEVO_RESULT ParameterHandle::setSeekSpeed(float speed)
{
    if (!(speed >= 0.0f))
        return ZEVO_ERR_INVALID_PARAM;
    return setParameterField(this, &ParameterModel::mSeekSpeed, speed, &ParameterModelObserver::onSetSeekSpeed);
}

ZEVO_RESULT ParameterHandle::setSeekSpeedDown(float speed)
{
    if (!(speed >= 0.0f))
        return ZEVO_ERR_INVALID_PARAM;
    return setParameterField(this, &ParameterModel::mSeekSpeedDown, speed, &ParameterModelObserver::onSetSeekSpeedDown);
}

ZEVO_RESULT ParameterHandle::setSeekSpeedAsymmetric(bool asymmetric)
{
    return setParameterField(this, &ParameterModel::mSeekSpeedAsymmetric, asymmetric,
                             &ParameterModelObserver::onSetSeekSpeedAsymmetric);
}

ZEVO_RESULT ParameterHandle::setFixed(bool fixed)
{
    return setParameterField(this, &ParameterModel::mFixed, fixed, &ParameterModelObserver::onSetFixed);
}

ZEVO_RESULT ParameterHandle::setName(const char* name)
{
    ParameterModel* param = model();
    ZEVO_HANDLE_CHECK(param != 0, "param != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(param->mName.assign(name));
    // The observers get their own copy of the name, released after the notification.
    RuntimeString copy;
    ZEVO_CHECK_RESULT(copy.assign(name));
    ZEVO_CHECK_RESULT(param->mParameterObservers.notify(
        Functor::call(&ParameterModelObserver::onSetName)(param, (const RuntimeString*)&copy)));
    return ZEVO_OK;
}

} // namespace Zevo
