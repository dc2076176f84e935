/*
 * Gives a nested event's parameter its value through a stub on the event instrument. The position
 * is kept in the twin, pushed when the stub is obtained and again on each change while valid, and
 * the stub's value property is handed out for automation.
 */
#include "RuntimeParameterProperty.h"

#include "RuntimeEventSound.h"
#include "RuntimeParameter.h"
#include "ZevoErrors.h"

RuntimeParameterProperty::RuntimeParameterProperty(const QUuid& id, QObject* owner)
    : RuntimeAutomatableObject(id, owner)
{
    registerLink("eventSound", mEventSound);
    registerLink("parameter", mParameter);
}

void RuntimeParameterProperty::setPosition(double position)
{
    // Stored even when not valid, since createRuntime pushes the kept position.
    mPosition = position;
    if (isValid())
        LOG_ZEVO_ERROR(mParameterStubHandle.setInitialValue(float(mPosition)));
}

Zevo::PropertyHandle RuntimeParameterProperty::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("position"))
        return mParameterStubHandle.value();
    return Zevo::PropertyHandle();
}

void RuntimeParameterProperty::createRuntime(Zevo::Manager*)
{
    auto* eventSound = twinCast<RuntimeEventSound>(mEventSound.target());
    RuntimeGameParameter* parameter = mParameter.get();
    if (!eventSound || !parameter)
        return;
    Zevo::EventInstrumentHandle instrument = eventSound->eventInstrumentHandle();
    // The stub is looked up by the parameter's id, and one the instrument already has is reused.
    LOG_ZEVO_ERROR(instrument.getOrCreateParameterStub(parameter->parameterHandle().id(), &mParameterStubHandle));
    LOG_ZEVO_ERROR(mParameterStubHandle.setInitialValue(float(mPosition)));
}
