#pragma once

#include "RuntimeObject.h"

// The twin that drives a nested event's parameter one to one from the owning event's
// parameter of the same name. Stand-in until the runtime bridge builds controllers: it keeps
// its links and its enabled flag, which takes part in its validity, and creates nothing.
class RuntimeParameterAutoMapping : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeParameterAutoMapping(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
        registerLink("target", mTarget);
        registerLink("parameterForAutoMapping", mParameter);
    }

    RuntimeLinkTo<RuntimeObject> mTarget;
    RuntimeLinkTo<RuntimeObject> mParameter;

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled)
    {
        mEnabled = enabled;
        updateValidity();
    }

protected:
    bool computeValidity() override { return mEnabled && RuntimeObject::computeValidity(); }

private:
    bool mEnabled = true;
};
