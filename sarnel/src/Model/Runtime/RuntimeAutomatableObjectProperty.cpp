/*
 * Ties one named property of an owner to its runtime slot. Building the twin fetches the property
 * handle from the owner, then pushes the combining behaviour and assigns the scale's mapping, so
 * both calls depend on that handle. Later behaviour changes go out through the same handle, and
 * live values are read back by its property index.
 */
#include "RuntimeAutomatableObjectProperty.h"

#include "RuntimeAutomatableObject.h"
#include "RuntimeAutomationScale.h"
#include "ZevoErrors.h"

RuntimeAutomatableObjectProperty::RuntimeAutomatableObjectProperty(const QString& propertyName, QObject* object)
    : RuntimeObject(object)
    , mPropertyName(propertyName)
{
    registerLink("owner", mOwner);
    registerLink("scale", mScale);
}

RuntimeAutomatableObjectProperty::~RuntimeAutomatableObjectProperty()
{
    mOwner.setTarget(nullptr);
    mScale.setTarget(nullptr);
}

int RuntimeAutomatableObjectProperty::runtimeResolutionForCombiningBehaviour(int behaviour)
{
    // Behaviours 0 and 1 share method 2 and differ only in the property type. Any value outside 0
    // to 5, such as 6, gets the same method as behaviour 4.
    switch (behaviour) {
    case 0:
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 0;
    case 4:
        return 3;
    case 5:
        return 4;
    default:
        return 3;
    }
}

int RuntimeAutomatableObjectProperty::runtimePropertyTypeForCombiningBehaviour(int behaviour)
{
    return behaviour == 1 ? 1 : 0;
}

void RuntimeAutomatableObjectProperty::setCombiningBehaviour(int behaviour)
{
    const int previous = mCombiningBehavior;
    mCombiningBehavior = behaviour;
    // Taken before the re-evaluation, to tell a new twin from a changed one. From 6 to 2 this is
    // false and the push is left to createRuntime; from 2 to 3 it is true, and method 0 with type
    // 0 is pushed below.
    const bool wasValid = isValid();
    updateValidity();
    // Between two behaviours the twin stays valid and builds nothing again: push both values.
    if (wasValid && isValid() && previous != behaviour)
        pushCombiningBehaviour();
}

bool RuntimeAutomatableObjectProperty::computeValidity()
{
    return mCombiningBehavior != NoCombiningBehaviour && RuntimeObject::computeValidity();
}

void RuntimeAutomatableObjectProperty::createRuntime(Zevo::Manager*)
{
    RuntimeAutomatableObject* owner = mOwner.get();
    mPropertyHandle = owner ? owner->propertyHandle(mPropertyName) : Zevo::PropertyHandle();
    pushCombiningBehaviour();
    if (mScale.get())
        LOG_ZEVO_ERROR(mPropertyHandle.assignMapping(mScale->mappingHandle()));
}

void RuntimeAutomatableObjectProperty::pushCombiningBehaviour()
{
    LOG_ZEVO_ERROR(mPropertyHandle.setAutomationMethod(runtimeResolutionForCombiningBehaviour(mCombiningBehavior)));
    LOG_ZEVO_ERROR(mPropertyHandle.setType(runtimePropertyTypeForCombiningBehaviour(mCombiningBehavior)));
}

QVariant RuntimeAutomatableObjectProperty::currentValue()
{
    // An invalid QVariant keeps "no live value" apart from a real value of 0.
    if (!isValid())
        return QVariant();
    RuntimeAutomatableObject* owner = mOwner.get();
    float value = 0.0f;
    if (!owner || !owner->livePropertyValue(mPropertyHandle.propertyIndex(), &value))
        return QVariant();
    return QVariant(double(value));
}
