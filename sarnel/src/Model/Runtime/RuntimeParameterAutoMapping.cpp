/*
 * Builds a controller that passes a parent parameter's value on to a target property through a
 * two-point curve. The enabled flag feeds the validity check, while createRuntime makes the
 * controller, attaches it to both sides and ends by filling the curve. The controller handle is
 * the shared state: updateCurve and destroyRuntime act only while it holds an id.
 */
#include "RuntimeParameterAutoMapping.h"

#include "RuntimeAutomatableObjectProperty.h"
#include "RuntimeGuid.h"
#include "RuntimeParameter.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeParameterAutoMapping::RuntimeParameterAutoMapping(const QUuid& id, QObject* owner)
    : RuntimeObject(id, owner)
{
    registerLink("target", mTarget);
    registerLink("parameterForAutoMapping", mParameter);
}

void RuntimeParameterAutoMapping::setEnabled(bool enabled)
{
    mEnabled = enabled;
    updateValidity();
}

void RuntimeParameterAutoMapping::setParameterForAutoMapping(RuntimeGameParameter* parameter)
{
    // Going through null makes setting the same parameter a change of target too.
    mParameter.setTarget(nullptr);
    mParameter.setTarget(parameter);
}

void RuntimeParameterAutoMapping::createRuntime(Zevo::Manager* runtime)
{
    // Only a property twin driven by a game parameter has a controller to make.
    RuntimeAutomatableObjectProperty* property = mTarget.get();
    RuntimeGameParameter* parameter = mParameter.get();
    if (!property || !parameter)
        return;
    const ZEVO_GUID id = QUuid_toZevoGuid(this->id());
    // The twin's id is passed for both ids, which is why updateCurve can find the curve from the
    // controller's id.
    LOG_ZEVO_ERROR(runtime->createController(id, id, &mControllerHandle));
    Zevo::PropertyHandle target = property->propertyHandle();
    LOG_ZEVO_ERROR(target.controllers().add(mControllerHandle));
    LOG_ZEVO_ERROR(parameter->parameterLayoutHandle().controllers().add(mControllerHandle));
    updateCurve();
}

void RuntimeParameterAutoMapping::destroyRuntime()
{
    // Destroying the controller takes it off the property and the layout.
    if (Zevo::guidIsValid(mControllerHandle.id()))
        LOG_ZEVO_ERROR(mControllerHandle.destroy());
    // An empty handle means no controller, so a later updateCurve returns early instead of using a
    // destroyed one.
    mControllerHandle = Zevo::ControllerHandle();
}

void RuntimeParameterAutoMapping::updateCurve()
{
    RuntimeGameParameter* parameter = mParameter.get();
    if (!isValid() || !parameter || !Zevo::guidIsValid(mControllerHandle.id()))
        return;
    // The controller's curve carries the controller's id.
    Zevo::CurvePointListHandle points
        = Zevo::CurveHandle(mControllerHandle.id(), mControllerHandle.lookup()).points();
    // Without clearing, a range going from 0..10 to 0..20 would keep (10, 10) beside the new end
    // points.
    LOG_ZEVO_ERROR(points.clear());
    const float minimum = float(parameter->minimum());
    const float maximum = float(parameter->maximum());
    int index = 0;
    LOG_ZEVO_ERROR(points.insert(minimum, minimum, 0.0f, 0, &index));
    LOG_ZEVO_ERROR(points.insert(maximum, maximum, 0.0f, 0, &index));
}
