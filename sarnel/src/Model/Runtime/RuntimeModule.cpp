/*
 * Mirrors the settings shared by every instrument into the runtime instrument and keeps the module
 * placed on its parameter's twin. Setters store their value first, whether or not the twin is
 * valid, and push it only while it is valid; createRuntime() then pushes the stored values
 * together. Pushes read derived values such as triggerDelay() or leftTrimSamples() instead of raw
 * members, so a setting that depends on another one comes out right from either setter. Changes of
 * timing or placement go to the parameter twin as well.
 */
#include "RuntimeModule.h"

#include "Model/Module.h"
#include "Model/VoiceStealingBehavior.h"
#include "RuntimeParameter.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include <cmath>
#include <limits>

namespace {

enum DelayType
{
    TimeDelay = 0,
    TempoDelay = 1,
};

// The tool's output rate, the rate the sound system runs at unless told otherwise.
constexpr double kDefaultOutputRate = 48000.0;

} // namespace

RuntimeModule::RuntimeModule(const QUuid& id, QObject* parent)
    : RuntimeAutomatableObject(id, parent)
{
    registerLink("parameter", mParameter);
    registerLink("audioTrack", mAudioTrack);
}

const Zevo::InstrumentHandle& RuntimeModule::instrumentHandle() const
{
    // Static because the function returns a reference, which must outlive the call.
    static const Zevo::WaveformInstrumentHandle none;
    return none;
}

Zevo::PropertyHandle RuntimeModule::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("triggerProbability"))
        return instrumentHandle().triggerChance();
    if (propertyName == QLatin1String("startOffset"))
        return instrumentHandle().initialSeekPercent();
    return Zevo::PropertyHandle();
}

Zevo::InstrumentHandle& RuntimeModule::instrument()
{
    // The concrete twin owns the handle as a mutable member; its setters change the runtime
    // instrument, not the handle.
    return const_cast<Zevo::InstrumentHandle&>(instrumentHandle());
}

RuntimeParameter* RuntimeModule::parameterTwin() const
{
    return mParameter.get();
}

RuntimeParameter* RuntimeModule::validParameter()
{
    // Both checks are needed: this twin may be invalid while its link is valid, or the reverse.
    // Callers treat null as nobody to notify.
    if (!isValid() || !mParameter.isValid())
        return nullptr;
    return mParameter.get();
}

QPair<double, double> RuntimeModule::triggerDelay() const
{
    if (mDelayType == TimeDelay)
        return qMakePair(mMinimumDelayTime, mMaximumDelayTime);
    // A stored delay range is kept but not applied here, so switching back to a time delay
    // restores it.
    return qMakePair(0.0, 0.0);
}

QPair<int, int> RuntimeModule::quantization() const
{
    if (mDelayType == TempoDelay)
        return quantizationForInterval(mQuantizationInterval);
    return qMakePair(0, 0);
}

QPair<int, int> RuntimeModule::quantizationForInterval(int interval)
{
    return Module::quantizationUnit(interval);
}

qint64 RuntimeModule::leftTrimSamples() const
{
    // An asynchronous module is never trimmed, whatever mLeftTrim holds.
    if (mAsync)
        return 0;
    if (SoundSystem* system = soundSystem())
        return system->secondsToSamples(mLeftTrim);
    // Used without a sound system. Adding 0.5 before the floor rounds to the nearest sample:
    // 0.00002 s gives 0.96, then 1.46, so 1 sample.
    return qint64(std::floor(mLeftTrim * kDefaultOutputRate + 0.5));
}

int RuntimeModule::maximumPolyphonyFor(int voices)
{
    // With the limit at 65, 64 voices stay 64, while 65 becomes 2147483647.
    return voices >= VoiceStealingBehavior::VOICES_INF ? std::numeric_limits<qint32>::max() : voices;
}

int RuntimeModule::polyphonyLimitBehavior() const
{
    return VoiceStealingBehavior::fromInt(mVoiceStealing).toZevoPolyphonyLimitBehavior();
}

bool RuntimeModule::computeValidity()
{
    return mParameter.isValid() && mAudioTrack.isValid();
}

void RuntimeModule::createRuntime(Zevo::Manager*)
{
    // The concrete twin's instrument has to exist by now, because the pushes below go through
    // instrumentHandle().
    if (RuntimeParameter* parameter = mParameter.get())
        parameter->addModule(this);
    pushModuleProperties();
}

void RuntimeModule::destroyRuntime()
{
    if (RuntimeParameter* parameter = mParameter.get())
        parameter->removeModule(this);
}

void RuntimeModule::pushModuleProperties()
{
    if (!isValid())
        return;
    pushTriggerChance();
    pushTriggerDelayAndQuantization();
    LOG_ZEVO_ERROR(instrument().setInitialSeekPercent(mStartOffset));
    pushLeftTrim();
    LOG_ZEVO_ERROR(instrument().setMaximumPolyphony(maximumPolyphony()));
    LOG_ZEVO_ERROR(instrument().setCutoff(mCutoff || isSnapshotModule()));
    LOG_ZEVO_ERROR(instrument().setPolyphonyLimitBehavior(polyphonyLimitBehavior()));
}

void RuntimeModule::pushTriggerChance()
{
    LOG_ZEVO_ERROR(instrument().setTriggerChance(triggerChance()));
}

void RuntimeModule::pushTriggerDelayAndQuantization()
{
    // An unknown delay type leaves the runtime's delay and quantization as they were.
    if (mDelayType != TimeDelay && mDelayType != TempoDelay)
        return;
    const QPair<double, double> delay = triggerDelay();
    // Both settings are pushed each time, so the one not in use is reset: with a tempo delay and a
    // stored range of 0.2 to 0.5, the delay becomes 0 to 0.
    LOG_ZEVO_ERROR(instrument().setTriggerDelay(float(delay.first), float(delay.second)));
    const QPair<int, int> unitAndMultiplier = quantization();
    // The pair holds the unit first, but the call takes the multiplier first.
    LOG_ZEVO_ERROR(instrument().setQuantization(unitAndMultiplier.second, unitAndMultiplier.first));
}

void RuntimeModule::pushLeftTrim()
{
    LOG_ZEVO_ERROR(instrument().setLeftTrimOffset(int(leftTrimSamples())));
}

void RuntimeModule::setAsync(bool async)
{
    mAsync = async;
    // The trim depends on the asynchronous flag, so it is pushed again: turning the flag on sends
    // 0, turning it off sends the stored trim.
    if (isValid())
        pushLeftTrim();
    if (RuntimeParameter* parameter = validParameter())
        parameter->moduleChanged(this);
}

void RuntimeModule::setCutoff(bool cutoff)
{
    mCutoff = cutoff;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setCutoff(mCutoff || isSnapshotModule()));
}

void RuntimeModule::setStart(double start)
{
    // Saved before the overwrite so that repositionModule() can still read the former start: a
    // move from 2 to 5 leaves 2 in mOldStart.
    mOldStart = mStart;
    mStart = start;
    if (RuntimeParameter* parameter = validParameter())
        parameter->repositionModule(this);
}

void RuntimeModule::setLength(double length)
{
    mOldLength = mLength;
    mLength = length;
    if (RuntimeParameter* parameter = validParameter())
        parameter->repositionModule(this);
}

void RuntimeModule::setTriggerProbabilityEnabled(bool enabled)
{
    // Disabling pushes a chance of 100 but keeps the stored probability: 40 becomes 100, and
    // enabling again pushes 40.
    mTriggerProbabilityEnabled = enabled;
    if (isValid())
        pushTriggerChance();
}

void RuntimeModule::setTriggerProbability(float probability)
{
    mTriggerProbability = probability;
    if (isValid())
        pushTriggerChance();
}

void RuntimeModule::setDelayType(int type)
{
    mDelayType = type;
    if (isValid())
        pushTriggerDelayAndQuantization();
}

void RuntimeModule::setMinimumTimeDelay(double delay)
{
    mMinimumDelayTime = delay;
    if (isValid())
        pushTriggerDelayAndQuantization();
}

void RuntimeModule::setMaximumTimeDelay(double delay)
{
    mMaximumDelayTime = delay;
    if (isValid())
        pushTriggerDelayAndQuantization();
}

void RuntimeModule::setQuantizationInterval(int interval)
{
    mQuantizationInterval = interval;
    if (isValid())
        pushTriggerDelayAndQuantization();
}

void RuntimeModule::setStartOffsetPercent(float percent)
{
    mStartOffset = percent;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setInitialSeekPercent(percent));
}

void RuntimeModule::setLeftTrim(double seconds)
{
    mLeftTrim = seconds;
    if (isValid())
        pushLeftTrim();
}

void RuntimeModule::setVoiceStealing(int behavior)
{
    mVoiceStealing = behavior;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setPolyphonyLimitBehavior(polyphonyLimitBehavior()));
}

void RuntimeModule::setMaxVoices(int voices)
{
    mMaxVoices = voices;
    if (isValid())
        LOG_ZEVO_ERROR(instrument().setMaximumPolyphony(maximumPolyphony()));
}
