#pragma once

#include "RuntimeAutomatableObject.h"

#include "zevo_modelhandle.h"

class RuntimeGameParameter;

// The twin of one parameter value an event sound gives its nested event: a parameter stub of
// the event instrument, whose initial value is the position and whose property automation and
// the auto-mapping drive.
class RuntimeParameterProperty : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeParameterProperty(const QUuid& id, QObject* owner);

    // The event sound twin, and the nested event's game parameter twin.
    RuntimeLinkTo<RuntimeObject> mEventSound;
    RuntimeLinkTo<RuntimeGameParameter> mParameter;

    // The stub's initial value.
    double position() const { return mPosition; }
    void setPosition(double position);
    // "position": the stub's own property; the empty handle for any other name.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;
    const Zevo::ParameterStubHandle& parameterStubHandle() const { return mParameterStubHandle; }

protected:
    void createRuntime(Zevo::Manager* manager) override;
    // The stub belongs to the event instrument: nothing to destroy.
    void destroyRuntime() override { }

private:
    double mPosition = 0.0;
    Zevo::ParameterStubHandle mParameterStubHandle;
};
