#pragma once

#include "RuntimeAutomatableObject.h"

// The twin of one parameter value an event instrument gives its nested event. Stand-in until
// the runtime bridge builds parameter stubs on event instruments: it keeps the position and
// its two links, and creates nothing.
class RuntimeParameterProperty : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeParameterProperty(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("eventSound", mEventSound);
        registerLink("parameter", mParameter);
    }

    RuntimeLinkTo<RuntimeObject> mEventSound;
    RuntimeLinkTo<RuntimeObject> mParameter;

    // The stub's initial value.
    double position() const { return mPosition; }
    void setPosition(double position) { mPosition = position; }

private:
    double mPosition = 0.0;
};
