#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

class RuntimeGameParameter;
class RuntimeModule;

// The twin of a trigger condition: satisfied while its parameter lies in [minimum, maximum].
// An instrument's condition places the instrument on the parameter over the range; a loop
// region's, transition marker's or region's condition is added to its runtime region. The
// range last pushed is kept, so that exactly that is moved or removed.
class RuntimeParameterCondition : public RuntimeObject
{
    Q_OBJECT
public:
    explicit RuntimeParameterCondition(QObject* parent);

    // The instrument or marker twin the condition belongs to.
    RuntimeLinkTo<RuntimeObject> mOwner;
    RuntimeLinkTo<RuntimeGameParameter> mParameter;

    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    void setMinimum(double minimum);
    void setMaximum(double maximum);

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    void update();
    RuntimeModule* module() const;
    // The owner's region while it exists in the runtime timeline; else the empty handle.
    Zevo::TransitionRegionHandle region() const;
    void addCondition(double minimum, double maximum);
    void removeCondition(double minimum, double maximum);

    double mMinimum = 0.0;
    double mMaximum = 0.0;
    double mOldMinimum = 0.0;
    double mOldMaximum = 0.0;
};
