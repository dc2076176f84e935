#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QString>
#include <QVariant>

class AutomatableObject;
class RuntimeAutomatableObject;
class RuntimeAutomationScale;

// The twin of one automatable property's slot in the runtime: controllers, modulators and
// snapshots attach to the property through it, and it sets how the runtime combines them.
// Valid while its owner's and its scale's twins are valid and the property has a combining
// behaviour (6 means none).
class RuntimeAutomatableObjectProperty : public RuntimeObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeAutomatableObjectProperty, RuntimeObject, AutomatableObjectPropertyKind)
public:
    static constexpr int NoCombiningBehaviour = 6;

    RuntimeAutomatableObjectProperty(const QString& propertyName, QObject* object);
    ~RuntimeAutomatableObjectProperty() override;

    const QString& propertyName() const { return mPropertyName; }
    int combiningBehaviour() const { return mCombiningBehavior; }
    // Stores the behaviour; a change between two behaviours while valid reaches the runtime
    // at once.
    void setCombiningBehaviour(int behaviour);
    const Zevo::PropertyHandle& propertyHandle() const { return mPropertyHandle; }
    // The live value of the property while valid and the owner has a playback instance that
    // reports it; an invalid QVariant otherwise.
    QVariant currentValue();
    QVariant liveValue() { return currentValue(); }

    // Automation method and property type of a combining behaviour.
    static int runtimeResolutionForCombiningBehaviour(int behaviour);
    static int runtimePropertyTypeForCombiningBehaviour(int behaviour);

    RuntimeLinkTo<RuntimeAutomatableObject> mOwner;
    RuntimeLinkTo<RuntimeAutomationScale> mScale;

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* manager) override;

private:
    void pushCombiningBehaviour();

    QString mPropertyName;
    int mCombiningBehavior = NoCombiningBehaviour;
    Zevo::PropertyHandle mPropertyHandle;
};
