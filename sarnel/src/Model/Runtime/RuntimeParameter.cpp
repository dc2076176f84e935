#include "RuntimeParameter.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeAutomationCurve.h"
#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

Zevo::PropertyHandle RuntimeGameParameter::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("cursorPosition"))
        return mParameterHandle.value();
    return Zevo::PropertyHandle();
}

double RuntimeGameParameter::bound(double value) const
{
    if (mMinimum <= mMaximum)
        return qBound(mMinimum, value, mMaximum);
    return value;
}

void RuntimeGameParameter::setName(const QString& name)
{
    mName = name;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setName(name.toUtf8().constData()));
}

void RuntimeGameParameter::setIsHeld(bool held)
{
    mHeld = held;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setFixed(held));
}

void RuntimeGameParameter::setRange(double minimum, double maximum)
{
    mMinimum = minimum;
    mMaximum = maximum;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setRange(float(minimum), float(maximum)));
}

void RuntimeGameParameter::setInitialValue(double value)
{
    mInitialValue = value;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setDefaultValue(float(bound(value))));
}

void RuntimeGameParameter::setVelocity(double velocity)
{
    mVelocity = velocity;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setVelocity(float(velocity)));
}

void RuntimeGameParameter::setSeekSpeed(double speed)
{
    mSeekSpeed = speed;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeed(float(speed)));
}

void RuntimeGameParameter::setSeekSpeedDescending(double speed)
{
    mSeekSpeedDescending = speed;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeedDown(float(speed)));
}

void RuntimeGameParameter::setSeekSpeedAsymmetric(bool asymmetric)
{
    mAsymmetric = asymmetric;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterHandle.setSeekSpeedAsymmetric(asymmetric));
}

void RuntimeGameParameter::createRuntime(Zevo::Manager* runtime)
{
    if (runtime) {
        LOG_ZEVO_ERROR(
            runtime->createParameter(QUuid_toZevoGuid(id()), false, toRuntimeParameterType(mKind), &mParameterHandle));
        LOG_ZEVO_ERROR(runtime->createParameterLayout(QUuid_toZevoGuid(id()), &mParameterLayoutHandle));
    }
    LOG_ZEVO_ERROR(mParameterLayoutHandle.connectParameter(mParameterHandle));
    setName(mName);
    setIsHeld(mHeld);
    setRange(mMinimum, mMaximum);
    setInitialValue(mInitialValue);
    setVelocity(mVelocity);
    setSeekSpeed(mSeekSpeed);
    setSeekSpeedDescending(mSeekSpeedDescending);
    setSeekSpeedAsymmetric(mAsymmetric);
}

void RuntimeGameParameter::destroyRuntime()
{
    LOG_ZEVO_ERROR(mParameterHandle.destroy());
    LOG_ZEVO_ERROR(mParameterLayoutHandle.destroy());
}

void RuntimeGameParameter::addCurve(RuntimeAutomationCurve* curve)
{
    Zevo::Manager* runtime = runtimeManager();
    if (!runtime)
        return;
    Zevo::ControllerHandle handle;
    LOG_ZEVO_ERROR(runtime->createController(QUuid_toZevoGuid(curve->id()), QUuid_toZevoGuid(curve->id()), &handle));
    RuntimeAutomationTrack* track = curve->automationTrack();
    if (RuntimeAutomatableObjectProperty* property = track ? track->automatableObjectProperty() : nullptr) {
        Zevo::PropertyHandle target = property->propertyHandle();
        LOG_ZEVO_ERROR(target.controllers().add(handle));
    }
    LOG_ZEVO_ERROR(mParameterLayoutHandle.controllers().add(handle));
    curve->setControllerHandles(handle, Zevo::CurveHandle(handle.id(), handle.lookup()));
}

void RuntimeGameParameter::removeCurve(RuntimeAutomationCurve* curve)
{
    Zevo::ControllerHandle handle = curve->controllerHandle();
    LOG_ZEVO_ERROR(mParameterLayoutHandle.controllers().remove(handle));
    LOG_ZEVO_ERROR(handle.destroy());
    curve->setControllerHandles(Zevo::ControllerHandle(), Zevo::CurveHandle());
}
