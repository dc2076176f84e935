#include "RuntimeSidechainModulator.h"

#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeSidechainModulator::RuntimeSidechainModulator(const QUuid& id, QObject* parent)
    : RuntimeModulator(id, parent)
{
}

QPair<float, float> RuntimeSidechainModulator::thresholdRange() const
{
    return { mMinimum, mMaximum > mMinimum ? mMaximum : mMinimum };
}

void RuntimeSidechainModulator::setAmount(float amount)
{
    mAmount = amount;
    if (isValid())
        pushAmount();
}

void RuntimeSidechainModulator::setAttackTime(float ms)
{
    mAttack = ms;
    if (isValid())
        LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeAttackTime(mAttack));
}

void RuntimeSidechainModulator::setReleaseTime(float ms)
{
    mRelease = ms;
    if (isValid())
        LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeReleaseTime(mRelease));
}

void RuntimeSidechainModulator::setMinimumThreshold(float dB)
{
    mMinimum = dB;
    if (isValid())
        pushThresholdRange();
}

void RuntimeSidechainModulator::setMaximumThreshold(float dB)
{
    mMaximum = dB;
    if (isValid())
        pushThresholdRange();
}

void RuntimeSidechainModulator::pushAmount()
{
    if (isDecibel())
        LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeMaximumAttenuation(mAmount));
    else
        LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeModulationAmount(mAmount));
}

void RuntimeSidechainModulator::pushThresholdRange()
{
    const QPair<float, float> range = thresholdRange();
    LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeThresholdRange(range.first, range.second));
}

Zevo::PropertyHandle RuntimeSidechainModulator::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("amount"))
        return isDecibel() ? mModulatorHandle.envelopeMaximumAttenuation() : mModulatorHandle.envelopeModulationAmount();
    return Zevo::PropertyHandle();
}

void RuntimeSidechainModulator::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createEnvelopeModulator(QUuid_toZevoGuid(id()), &mModulatorHandle));
    addToProperty();
    pushAmount();
    LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeAttackTime(mAttack));
    LOG_ZEVO_ERROR(mModulatorHandle.setEnvelopeReleaseTime(mRelease));
    pushThresholdRange();
}
