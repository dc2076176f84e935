#include "LoudnessMeter.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "PropertyDescription.h"
#include "zevo_dsp.h"

#include <iterator>

LoudnessMeter::LoudnessMeter()
    : BuiltInEffect(14)
{
}

void LoudnessMeter::initialized()
{
    // The histogram travels to panels and queued receivers.
    static const int histogramType = qRegisterMetaType<QMap<float, float>>();
    Q_UNUSED(histogramType);
    mAnalysisPaused = false;
    BuiltInEffect::initialized();
}

const PropertyDescriptorSet::DescriptorTable& LoudnessMeter::descriptorTable() const
{
    static const PropertyDescriptorSet::SharedTable table([] {
        PropertyDescriptorSet::DescriptorTable built;
        built["meterRange"] = new EnumPropertyDescriptor(
            QStringLiteral("Meter Range"), 0, { QStringLiteral("+9"), QStringLiteral("+18") }, false);
        built["meterMode"] = new EnumPropertyDescriptor(
            QStringLiteral("Meter Mode"), 0, { QStringLiteral("Momentary"), QStringLiteral("Short-term") }, false);
        auto* target = new IntPropertyDescriptor(QStringLiteral("Target"), 0, -24, -12, false, QStringLiteral(" LUFS"));
        target->setDefaultValue(QVariant(-23));
        built["loudnessTarget"] = target;
        built["loudnessScale"] = new EnumPropertyDescriptor(
            QStringLiteral("Scale"), 0, { QStringLiteral("Absolute"), QStringLiteral("Relative") }, false);
        return built;
    }());
    return table.table();
}

void LoudnessMeter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (descriptorTable().count(name) > 0)
        emitChangedSignal(name, QVariant(event->value().toInt()));
    MixerEffect::propertyChanged(event);
}

void LoudnessMeter::setAnalysisPaused(bool paused)
{
    sendToTwin(QStringLiteral("meterState"), QVariant(int(paused ? Pause : Analyse)));
    mAnalysisPaused = paused;
    emit analysisPausedChanged(paused);
}

void LoudnessMeter::resetAnalysis()
{
    sendToTwin(QStringLiteral("meterState"), QVariant(int(ResetIntegrated)));
}

void LoudnessMeter::resetPeak()
{
    sendToTwin(QStringLiteral("meterState"), QVariant(int(ResetPeak)));
}

void LoudnessMeter::updateLevels(const Zevo::ZEVO_DSP_LOUDNESS_INFO& record)
{
    QMap<float, float> histogram;
    for (int i = 0; i < int(std::size(record.histogram)); ++i)
        histogram.insert(float(i) + 0.5f - 60.0f, record.histogram[i]);
    emit levelsChanged(record.momentary, record.shortTerm, record.integrated, record.range10thPercentile,
        record.range95thPercentile, histogram, record.maxPeak, record.maxMomentary);
}
