/*
 * Declares filter effects whose values are reached through the generic property access of
 * BuiltInEffect and not through members declared here. Typed getters and setters pass a property
 * name to that access, and each concrete class supplies the descriptor table that defines the
 * names. The static curve strategies provide the scales for those tables.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// The filter family: resonant high- and low-pass filters, their cutoff-only forms and the
// one-band parametric equaliser.
// A filter with a cutoff and a resonance; the high-pass and low-pass forms differ only in their
// unit, scales and descriptors.
class ResonantFilterEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float cutoff READ cutoff WRITE setCutoff NOTIFY cutoffChanged)
    Q_PROPERTY(float resonance READ resonance WRITE setResonance NOTIFY resonanceChanged)
public:
    // The key must match an entry in the descriptorTable of the concrete class; this base supplies
    // no table itself.
    float cutoff() const { return floatPropertyValue("cutoff"); }
    float resonance() const { return floatPropertyValue("resonance"); }

public slots:
    // Only forwards; it compares, clamps and emits nothing itself.
    void setCutoff(float value) { setPropertyValue("cutoff", value); }
    void setResonance(float value) { setPropertyValue("resonance", value); }

signals:
    void cutoffChanged(float value);
    void resonanceChanged(float value);

protected:
    using BuiltInEffect::BuiltInEffect;
};

// Combines competing cutoffs by taking the maximum, and lends its cutoff scale to both simple
// filters.
class HighpassEffect : public ResonantFilterEffect
{
    Q_OBJECT
public:
    // Q_INVOKABLE exposes the constructor to QMetaObject::newInstance; without it that call cannot
    // create the class and returns null.
    Q_INVOKABLE HighpassEffect();
    QString uiName() const override { return QStringLiteral("Highpass"); }

    // 10 Hz to 22 kHz; the automation scales of every cutoff-only filter use it too.
    static CurveStrategyPointer cutoffCurveStrategy();
    // From 1 to 10, starting at the default.
    static CurveStrategyPointer resonanceCurveStrategy();

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Keeps its own scales, with the same points as the high-pass, but combines cutoffs by taking the
// minimum.
class LowpassEffect : public ResonantFilterEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE LowpassEffect();
    QString uiName() const override { return QStringLiteral("Lowpass"); }

    static CurveStrategyPointer cutoffCurveStrategy();
    static CurveStrategyPointer resonanceCurveStrategy();

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Cutoff only, edited through the generic property access; no changes announced.
class HighpassSimpleEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE HighpassSimpleEffect();
    QString uiName() const override { return QStringLiteral("Highpass Simple"); }

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Like the simple high-pass it has no typed accessors, so callers reach the value by the key
// "cutoff".
class LowpassSimpleEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE LowpassSimpleEffect();
    QString uiName() const override { return QStringLiteral("Lowpass Simple"); }

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// One band set by three properties with their own combining rules: frequency and bandwidth
// average, gain adds.
class ParamEqEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float centreFrequency READ centreFrequency WRITE setCentreFrequency NOTIFY centreFrequencyChanged)
    Q_PROPERTY(float gain READ gain WRITE setGain NOTIFY gainChanged)
    Q_PROPERTY(float bandwidth READ bandwidth WRITE setBandwidth NOTIFY bandwidthChanged)
public:
    Q_INVOKABLE ParamEqEffect();

    float centreFrequency() const { return floatPropertyValue("centreFrequency"); }
    float gain() const { return floatPropertyValue("gain"); }
    float bandwidth() const { return floatPropertyValue("bandwidth"); }
    QString uiName() const override { return QStringLiteral("Parametric EQ"); }

    // 20 Hz to 22 kHz.
    static CurveStrategyPointer centreFrequencyCurveStrategy();
    // From -30 to 30 dB, with 0 in the middle.
    static CurveStrategyPointer gainCurveStrategy();
    // From 0.2 to 5, with 1 in the middle.
    static CurveStrategyPointer bandwidthCurveStrategy();

public slots:
    void setCentreFrequency(float value) { setPropertyValue("centreFrequency", value); }
    void setGain(float value) { setPropertyValue("gain", value); }
    void setBandwidth(float value) { setPropertyValue("bandwidth", value); }

signals:
    void centreFrequencyChanged(float value);
    void gainChanged(float value);
    void bandwidthChanged(float value);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};
