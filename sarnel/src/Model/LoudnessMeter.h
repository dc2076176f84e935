#pragma once

#include "Model/BuiltInEffect.h"

#include <QMap>

namespace Zevo {
struct ZEVO_DSP_LOUDNESS_INFO;
}

// The loudness meter effect. Its four properties are display settings of the meter panels and
// never reach the engine; the engine receives only meter-state commands (pause, resume and
// the two resets), and the levels of each metering pass come back through `updateLevels`.
class LoudnessMeter : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(EBUMeterRange meterRange READ meterRange WRITE setMeterRange NOTIFY meterRangeChanged)
    Q_PROPERTY(RealTimeMeterMode meterMode READ meterMode WRITE setMeterMode NOTIFY meterModeChanged)
    Q_PROPERTY(int loudnessTarget READ loudnessTarget WRITE setLoudnessTarget NOTIFY loudnessTargetChanged)
    Q_PROPERTY(IntegratedLoudnessScale loudnessScale READ loudnessScale WRITE setLoudnessScale NOTIFY
            loudnessScaleChanged)
public:
    enum EBUMeterRange
    {
        EBUPlus9 = 0,
        EBUPlus18 = 1
    };
    Q_ENUM(EBUMeterRange)
    enum RealTimeMeterMode
    {
        Momentary = 0,
        ShortTerm = 1
    };
    Q_ENUM(RealTimeMeterMode)
    enum IntegratedLoudnessScale
    {
        Absolute = 0,
        Relative = 1
    };
    Q_ENUM(IntegratedLoudnessScale)

    // Meter-state commands, the engine parameter "meterState".
    enum MeterState
    {
        Pause = 0,
        Analyse = 1,
        ResetPeak = -2,
        ResetIntegrated = -3
    };

    Q_INVOKABLE LoudnessMeter();

    EBUMeterRange meterRange() const { return EBUMeterRange(intPropertyValue("meterRange")); }
    RealTimeMeterMode meterMode() const { return RealTimeMeterMode(intPropertyValue("meterMode")); }
    int loudnessTarget() const { return intPropertyValue("loudnessTarget"); }
    IntegratedLoudnessScale loudnessScale() const { return IntegratedLoudnessScale(intPropertyValue("loudnessScale")); }
    // Not stored; false whenever a project is opened.
    bool isAnalysisPaused() const { return mAnalysisPaused; }
    QString uiName() const override { return QStringLiteral("Loudness Meter (EBU R-128)"); }

    // Announces one loudness record unchanged, its histogram keyed by the middle of each
    // 1 LU bin (-59.5 to 5.5).
    void updateLevels(const Zevo::ZEVO_DSP_LOUDNESS_INFO& record);

    void initialized() override;

public slots:
    void setAnalysisPaused(bool paused);
    void resetAnalysis();
    void resetPeak();
    void setMeterRange(LoudnessMeter::EBUMeterRange range) { setPropertyValue("meterRange", int(range)); }
    void setMeterMode(LoudnessMeter::RealTimeMeterMode mode) { setPropertyValue("meterMode", int(mode)); }
    void setLoudnessTarget(int target) { setPropertyValue("loudnessTarget", target); }
    void setLoudnessScale(LoudnessMeter::IntegratedLoudnessScale scale) { setPropertyValue("loudnessScale", int(scale)); }

signals:
    void levelsChanged(float momentary, float shortTerm, float integrated, float range10thPercentile,
        float range95thPercentile, const QMap<float, float>& histogram, float maxPeak, float maxMomentary);
    void analysisPausedChanged(bool paused);
    void meterRangeChanged(LoudnessMeter::EBUMeterRange range);
    void meterModeChanged(LoudnessMeter::RealTimeMeterMode mode);
    void loudnessTargetChanged(int target);
    void loudnessScaleChanged(LoudnessMeter::IntegratedLoudnessScale scale);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
    // The display settings stay in the model.
    bool forwardsProperty(const QByteArray&) const override { return false; }
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

private:
    bool mAnalysisPaused = false;
};
