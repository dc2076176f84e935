#include "RuntimeRandomizerModulator.h"

#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeRandomizerModulator::RuntimeRandomizerModulator(const QUuid& id, QObject* parent)
    : RuntimeModulator(id, parent)
{
}

void RuntimeRandomizerModulator::setAmount(float amount)
{
    mAmount = amount;
    updateValidity();
    if (isValid())
        pushAmount();
}

void RuntimeRandomizerModulator::setAutomated(bool automated)
{
    mAutomated = automated;
    updateValidity();
}

void RuntimeRandomizerModulator::pushAmount()
{
    if (isDecibel())
        LOG_ZEVO_ERROR(mModulatorHandle.setMaximumAttenuation(mAmount));
    else
        LOG_ZEVO_ERROR(mModulatorHandle.setPercentage(mAmount));
}

Zevo::PropertyHandle RuntimeRandomizerModulator::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("amount"))
        return isDecibel() ? mModulatorHandle.maximumAttenuation() : mModulatorHandle.percentage();
    return Zevo::PropertyHandle();
}

bool RuntimeRandomizerModulator::computeValidity()
{
    // A NaN amount counts as an amount.
    return (!(mAmount == 0.0f) || mAutomated) && RuntimeModulator::computeValidity();
}

void RuntimeRandomizerModulator::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createRandomModulator(QUuid_toZevoGuid(id()), &mModulatorHandle));
    addToProperty();
    pushAmount();
}
