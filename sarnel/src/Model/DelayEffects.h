#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// Echoes: the delay (the engine's echo unit) and the stereo IT echo.
class DelayEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(float feedback READ feedback WRITE setFeedback NOTIFY feedbackChanged)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(float dryLevel READ dryLevel WRITE setDryLevel NOTIFY dryLevelChanged)
public:
    Q_INVOKABLE DelayEffect();

    float delay() const { return floatPropertyValue("delay"); }
    float feedback() const { return floatPropertyValue("feedback"); }
    // The wet level in dB.
    float level() const { return floatPropertyValue("level"); }
    float dryLevel() const { return floatPropertyValue("dryLevel"); }
    QString uiName() const override { return QStringLiteral("Delay"); }

public slots:
    void setDelay(float value) { setPropertyValue("delay", value); }
    void setFeedback(float value) { setPropertyValue("feedback", value); }
    void setLevel(float value) { setPropertyValue("level", value); }
    void setDryLevel(float value) { setPropertyValue("dryLevel", value); }

signals:
    void delayChanged(float value);
    void feedbackChanged(float value);
    void levelChanged(float value);
    void dryLevelChanged(float value);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Edited through the generic property access only; it announces no changes of its own.
class ITEchoEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE ITEchoEffect();
    QString uiName() const override { return QStringLiteral("IT Echo"); }

    // Each call makes a new scale, so no two descriptors share one.
    static CurveStrategyPointer wetDryMixCurveStrategy();
    static CurveStrategyPointer feedbackCurveStrategy();
    static CurveStrategyPointer leftDelayCurveStrategy();
    static CurveStrategyPointer rightDelayCurveStrategy();
    static CurveStrategyPointer panDelayCurveStrategy();

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};
