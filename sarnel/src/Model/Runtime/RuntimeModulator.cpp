/*
 * Attaches a modulator to its property's list, and keeps the twin invalid until that property's
 * kind is known.
 */
#include "RuntimeModulator.h"

#include "ZevoErrors.h"

RuntimeModulator::RuntimeModulator(const QUuid& id, QObject* parent)
    : RuntimeAutomatableObject(id, parent)
{
    registerLink("automatableObjectProperty", mAutomatableObjectProperty);
}

void RuntimeModulator::setModulatesDecibelProperty(const QVariant& decibel)
{
    mModulatesDecibel = decibel;
    // Must follow the store, since computeValidity() reads the member; a variant holding false
    // still counts as known.
    updateValidity();
}

bool RuntimeModulator::computeValidity()
{
    return mModulatesDecibel.isValid() && RuntimeAutomatableObject::computeValidity();
}

void RuntimeModulator::addToProperty()
{
    Zevo::PropertyHandle property = mAutomatableObjectProperty->propertyHandle();
    LOG_ZEVO_ERROR(property.modulators().add(modulatorHandle()));
}

void RuntimeModulator::destroyRuntime()
{
    LOG_ZEVO_ERROR(mModulatorHandle.destroy());
}
