/*
 * Exposes the reverb's parameters as Qt properties while holding no data of its own. Getters and
 * setters pass a property name to the storage in the base class, and the same name keys the
 * descriptor table, which supplies label, default and scale. The name is thus repeated in the
 * property declaration, the accessors and the table, and all of them must agree in spelling. The
 * static scale functions can be used without an effect.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// The algorithmic reverb: thirteen values in the units shown, each driving one engine
// parameter of the same order.
class SFXReverbEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float decayTime READ decayTime WRITE setDecayTime NOTIFY decayTimeChanged)
    Q_PROPERTY(float earlyDelay READ earlyDelay WRITE setEarlyDelay NOTIFY earlyDelayChanged)
    Q_PROPERTY(float lateDelay READ lateDelay WRITE setLateDelay NOTIFY lateDelayChanged)
    Q_PROPERTY(float HFReference READ HFReference WRITE setHFReference NOTIFY HFReferenceChanged)
    Q_PROPERTY(float HFDecayRatio READ HFDecayRatio WRITE setHFDecayRatio NOTIFY HFDecayRatioChanged)
    Q_PROPERTY(float diffusion READ diffusion WRITE setDiffusion NOTIFY diffusionChanged)
    Q_PROPERTY(float density READ density WRITE setDensity NOTIFY densityChanged)
    Q_PROPERTY(float lowShelfFrequency READ lowShelfFrequency WRITE setLowShelfFrequency NOTIFY lowShelfFrequencyChanged)
    Q_PROPERTY(float lowShelfGain READ lowShelfGain WRITE setLowShelfGain NOTIFY lowShelfGainChanged)
    Q_PROPERTY(float highCut READ highCut WRITE setHighCut NOTIFY highCutChanged)
    Q_PROPERTY(float earlyLateMix READ earlyLateMix WRITE setEarlyLateMix NOTIFY earlyLateMixChanged)
    Q_PROPERTY(float wetLevel READ wetLevel WRITE setWetLevel NOTIFY wetLevelChanged)
    Q_PROPERTY(float dryLevel READ dryLevel WRITE setDryLevel NOTIFY dryLevelChanged)
public:
    // Being invokable lets Qt's meta-object system construct the effect from its class alone, so
    // it has to stay callable without arguments.
    Q_INVOKABLE SFXReverbEffect();

    // Values are in display units, not control positions: a reverb time of one and a half seconds
    // reads as 1500, although its control then stands between 1 and 2.
    float decayTime() const { return floatPropertyValue("decayTime"); }
    float earlyDelay() const { return floatPropertyValue("earlyDelay"); }
    float lateDelay() const { return floatPropertyValue("lateDelay"); }
    // The key keeps its capitals. The matching scale function is spelled hfReference, but that
    // spelling is not a property name.
    float HFReference() const { return floatPropertyValue("HFReference"); }
    float HFDecayRatio() const { return floatPropertyValue("HFDecayRatio"); }
    float diffusion() const { return floatPropertyValue("diffusion"); }
    float density() const { return floatPropertyValue("density"); }
    float lowShelfFrequency() const { return floatPropertyValue("lowShelfFrequency"); }
    float lowShelfGain() const { return floatPropertyValue("lowShelfGain"); }
    float highCut() const { return floatPropertyValue("highCut"); }
    float earlyLateMix() const { return floatPropertyValue("earlyLateMix"); }
    float wetLevel() const { return floatPropertyValue("wetLevel"); }
    float dryLevel() const { return floatPropertyValue("dryLevel"); }
    QString uiName() const override { return QStringLiteral("Reverb"); }

    // Each function returns a shared pointer to one curve that lives on between calls. Callers
    // receive the same object, so altering it would alter the scale for everyone who holds it.
    static CurveStrategyPointer decayTimeCurveStrategy();
    static CurveStrategyPointer earlyDelayCurveStrategy();
    static CurveStrategyPointer lateDelayCurveStrategy();
    static CurveStrategyPointer hfReferenceCurveStrategy();
    static CurveStrategyPointer highCutCurveStrategy();
    static CurveStrategyPointer hfDecayRatioCurveStrategy();
    static CurveStrategyPointer diffusionCurveStrategy();
    static CurveStrategyPointer densityCurveStrategy();
    static CurveStrategyPointer lowShelfFrequencyCurveStrategy();
    static CurveStrategyPointer lowShelfGainCurveStrategy();
    static CurveStrategyPointer earlyLateMixCurveStrategy();

public slots:
    // The setters neither clamp nor compare the value here; they hand it on as given. The key is a
    // plain string, so a misspelt one still compiles and shows up only when the program runs.
    void setDecayTime(float value) { setPropertyValue("decayTime", value); }
    void setEarlyDelay(float value) { setPropertyValue("earlyDelay", value); }
    void setLateDelay(float value) { setPropertyValue("lateDelay", value); }
    void setHFReference(float value) { setPropertyValue("HFReference", value); }
    void setHFDecayRatio(float value) { setPropertyValue("HFDecayRatio", value); }
    void setDiffusion(float value) { setPropertyValue("diffusion", value); }
    void setDensity(float value) { setPropertyValue("density", value); }
    void setLowShelfFrequency(float value) { setPropertyValue("lowShelfFrequency", value); }
    void setLowShelfGain(float value) { setPropertyValue("lowShelfGain", value); }
    void setHighCut(float value) { setPropertyValue("highCut", value); }
    void setEarlyLateMix(float value) { setPropertyValue("earlyLateMix", value); }
    void setWetLevel(float value) { setPropertyValue("wetLevel", value); }
    void setDryLevel(float value) { setPropertyValue("dryLevel", value); }

signals:
    // The property declarations name these as their NOTIFY signals, so renaming one means changing
    // its declaration too. Each carries the value in the same unit as the getter.
    void decayTimeChanged(float value);
    void earlyDelayChanged(float value);
    void lateDelayChanged(float value);
    void HFReferenceChanged(float value);
    void HFDecayRatioChanged(float value);
    void diffusionChanged(float value);
    void densityChanged(float value);
    void lowShelfFrequencyChanged(float value);
    void lowShelfGainChanged(float value);
    void highCutChanged(float value);
    void earlyLateMixChanged(float value);
    void wetLevelChanged(float value);
    void dryLevelChanged(float value);

protected:
    // The reference is to a table with static lifetime shared by all reverbs, so it outlives the
    // effect it was asked from.
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};
