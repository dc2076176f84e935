#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

class RuntimeAutomatableObjectProperty;
class RuntimeGameParameter;

// The twin that drives a nested event's parameter one to one from the owning event's
// parameter of the same kind: a controller on the property twin's runtime property, read from
// the parent parameter's layout through an identity curve over that parameter's range. Built
// only while enabled (no automation drawn on the position) and both links are set.
class RuntimeParameterAutoMapping : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeParameterAutoMapping(const QUuid& id, QObject* owner);

    // The property twin of the parameter property's "position".
    RuntimeLinkTo<RuntimeAutomatableObjectProperty> mTarget;
    // The parent event's parameter that drives it.
    RuntimeLinkTo<RuntimeGameParameter> mParameter;

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    // Rebuilds the mapping around the parameter, also when it is the one it has.
    void setParameterForAutoMapping(RuntimeGameParameter* parameter);
    // Two points, (minimum, minimum) and (maximum, maximum), at the parameter's present range.
    void updateCurve();
    const Zevo::ControllerHandle& controllerHandle() const { return mControllerHandle; }

protected:
    bool computeValidity() override { return mEnabled && RuntimeObject::computeValidity(); }
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    bool mEnabled = true;
    Zevo::ControllerHandle mControllerHandle;
};
