/*
 * Holds the ten envelope values and passes them to the runtime modulator. A setter stores its
 * value and pushes it at once only while the twin is valid; createRuntime pushes the whole set to
 * a new modulator. Values are therefore kept as the model gave them, and push converts them on the
 * way out.
 */
#include "RuntimeADSRModulator.h"

#include "RuntimeGuid.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeADSRModulator::RuntimeADSRModulator(const QUuid& id, QObject* parent)
    : RuntimeModulator(id, parent)
{
}

void RuntimeADSRModulator::set(Value which, float value)
{
    // Stored before the validity test, so a value set without a runtime object is there for
    // createRuntime to push.
    mValues[which] = value;
    if (isValid())
        push(which);
}

void RuntimeADSRModulator::push(Value which)
{
    // Times are divided by 1000, so an attack of 250 ms is sent as 0.25 s. Initial, peak and
    // sustain go to a level or a percentage according to isDecibel() at the time of the push; the
    // stored number carries no unit.
    const float value = mValues[which];
    switch (which) {
    case Initial:
        if (isDecibel())
            LOG_ZEVO_ERROR(mModulatorHandle.setInitialLevel(value));
        else
            LOG_ZEVO_ERROR(mModulatorHandle.setInitialPercentage(value));
        break;
    case Attack: LOG_ZEVO_ERROR(mModulatorHandle.setAttackTime(value / 1000.0f)); break;
    case AttackShape: LOG_ZEVO_ERROR(mModulatorHandle.setAttackShape(value)); break;
    case Peak:
        if (isDecibel())
            LOG_ZEVO_ERROR(mModulatorHandle.setPeakLevel(value));
        else
            LOG_ZEVO_ERROR(mModulatorHandle.setPeakPercentage(value));
        break;
    case Hold: LOG_ZEVO_ERROR(mModulatorHandle.setHoldTime(value / 1000.0f)); break;
    case Decay: LOG_ZEVO_ERROR(mModulatorHandle.setDecayTime(value / 1000.0f)); break;
    case DecayShape: LOG_ZEVO_ERROR(mModulatorHandle.setDecayShape(value)); break;
    case Sustain:
        if (isDecibel())
            LOG_ZEVO_ERROR(mModulatorHandle.setSustainLevel(value));
        else
            LOG_ZEVO_ERROR(mModulatorHandle.setSustainPercentage(value));
        break;
    case Release: LOG_ZEVO_ERROR(mModulatorHandle.setReleaseTime(value / 1000.0f)); break;
    case ReleaseShape: LOG_ZEVO_ERROR(mModulatorHandle.setReleaseShape(value)); break;
    // Not a value but the size of mValues and the end of the loop in createRuntime, so new
    // enumerators go before it.
    case ValueCount: break;
    }
}

Zevo::PropertyHandle RuntimeADSRModulator::propertyHandle(const QString& propertyName)
{
    // These choices must match those in push, or the handle would refer to a property that push
    // does not write. Other names get a default handle.
    if (propertyName == QLatin1String("initialValue"))
        return isDecibel() ? mModulatorHandle.initialLevel() : mModulatorHandle.initialPercentage();
    if (propertyName == QLatin1String("peakValue"))
        return isDecibel() ? mModulatorHandle.peakLevel() : mModulatorHandle.peakPercentage();
    if (propertyName == QLatin1String("sustainValue"))
        return isDecibel() ? mModulatorHandle.sustainLevel() : mModulatorHandle.sustainPercentage();
    return Zevo::PropertyHandle();
}

void RuntimeADSRModulator::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createADSRModulator(QUuid_toZevoGuid(id()), &mModulatorHandle));
    addToProperty();
    // Runs after the handle is created, since push writes through it. Values never set are sent as
    // 0.
    for (int which = Initial; which < ValueCount; ++which)
        push(Value(which));
}
