#include "LoudnessMeter.h"

#include "zevo_dsp.h"

#include <iterator>

void LoudnessMeter::initialized()
{
    // The histogram travels to panels and queued receivers.
    static const int histogramType = qRegisterMetaType<QMap<float, float>>();
    Q_UNUSED(histogramType);
    MixerEffect::initialized();
}

void LoudnessMeter::updateLevels(const Zevo::ZEVO_DSP_LOUDNESS_INFO& record)
{
    QMap<float, float> histogram;
    for (int i = 0; i < int(std::size(record.histogram)); ++i)
        histogram.insert(float(i) + 0.5f - 60.0f, record.histogram[i]);
    emit levelsChanged(record.momentary, record.shortTerm, record.integrated, record.range10thPercentile,
        record.range95thPercentile, histogram, record.maxPeak, record.maxMomentary);
}
