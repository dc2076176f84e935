#pragma once

#include "RuntimeObject.h"

// The twin of an automation track; its link "automatableObjectProperty" points at the
// automated property's twin. Valid while it has an id and that property twin is valid.
class RuntimeAutomationTrack : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeAutomationTrack(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
        registerLink("automatableObjectProperty", mAutomatableObjectProperty);
    }

    // A null id keeps the track invalid.
    void setTrackId(const QUuid& id)
    {
        setId(id);
        updateValidity();
    }

    RuntimeLinkTo<RuntimeObject> mAutomatableObjectProperty;

protected:
    bool computeValidity() override { return !id().isNull() && RuntimeObject::computeValidity(); }
};
