#include "RuntimeModule.h"

#include "Model/Module.h"
#include "RuntimeEventAutomatableProperties.h"

#include <cmath>

QPair<double, double> RuntimeModule::triggerDelay() const
{
    if (mDelayType == Module::Time)
        return qMakePair(mMinimumDelay, mMaximumDelay);
    return qMakePair(0.0, 0.0);
}

QPair<int, int> RuntimeModule::quantization() const
{
    if (mDelayType == Module::Tempo)
        return Module::quantizationUnit(mQuantizationInterval);
    return qMakePair(0, 0);
}

qint64 RuntimeModule::leftTrimSamples() const
{
    if (mAsync)
        return 0;
    return static_cast<qint64>(std::llround(mLeftTrim * kSampleRate));
}

int RuntimeModule::stealingBehaviour() const
{
    return RuntimeEventAutomatableProperties::polyphonyLimitBehaviour(mVoiceStealing);
}

const Zevo::InstrumentHandle& RuntimeModule::instrumentHandle() const
{
    static const Zevo::WaveformInstrumentHandle none;
    return none;
}
