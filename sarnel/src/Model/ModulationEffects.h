/*
 * Declares four built-in effects whose values live in the base class's property store, not in
 * members. Chorus and flanger add typed accessors, slots and change signals over that store; pitch
 * shifter and tremolo leave editing to the generic access. A property's name ties the parts
 * together: the string in an accessor must match the key in the class's descriptor table.
 */
#pragma once

#include "CurveStrategy.h"
#include "Model/BuiltInEffect.h"

// Effects that modulate delay, pitch or level: chorus, flanger, pitch shifter and tremolo.
class ChorusEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(float depth READ depth WRITE setDepth NOTIFY depthChanged)
    Q_PROPERTY(float mix READ mix WRITE setMix NOTIFY mixChanged)
public:
    // Q_INVOKABLE lets Qt's meta-object system construct the effect from its class.
    Q_INVOKABLE ChorusEffect();

    // Read from the property store on each call; the class keeps no copy that could go stale.
    float rate() const { return floatPropertyValue("rate"); }
    float depth() const { return floatPropertyValue("depth"); }
    float mix() const { return floatPropertyValue("mix"); }
    QString uiName() const override { return QStringLiteral("Chorus"); }

public slots:
    // Writes to the property store and emits nothing itself. The value is not clamped here.
    void setRate(float rate) { setPropertyValue("rate", rate); }
    void setDepth(float depth) { setPropertyValue("depth", depth); }
    void setMix(float mix) { setPropertyValue("mix", mix); }

signals:
    void rateChanged(float rate);
    void depthChanged(float depth);
    void mixChanged(float mix);

protected:
    // The table is shared by all chorus instances, so it must not hold anything that belongs to
    // one of them.
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Unlike the chorus, it makes its rate and delay scales available as static functions, so they can
// be had without an instance.
class FlangerEffect : public BuiltInEffect
{
    Q_OBJECT
    Q_PROPERTY(float rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(float delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(float mix READ mix WRITE setMix NOTIFY mixChanged)
public:
    Q_INVOKABLE FlangerEffect();

    float rate() const { return floatPropertyValue("rate"); }
    // The flanger's depth.
    float delay() const { return floatPropertyValue("delay"); }
    // A percentage whose descriptor carries the labels "Dry" and "Vibrato"; the default is 50.
    float mix() const { return floatPropertyValue("mix"); }
    QString uiName() const override { return QStringLiteral("Flanger"); }

    static CurveStrategyPointer rateCurveStrategy();
    static CurveStrategyPointer delayCurveStrategy();

public slots:
    void setRate(float rate) { setPropertyValue("rate", rate); }
    // Sets what the user sees as "Depth", in milliseconds; the scale runs from 0.01 to 1.
    void setDelay(float delay) { setPropertyValue("delay", delay); }
    void setMix(float mix) { setPropertyValue("mix", mix); }

signals:
    void rateChanged(float rate);
    void delayChanged(float delay);
    void mixChanged(float mix);

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Edited through the generic property access only; it announces no changes of its own.
class PitchShifterEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE PitchShifterEffect();
    QString uiName() const override { return QStringLiteral("Pitch Shifter"); }

    // The pitch factor, from 0.5 to 2.
    static CurveStrategyPointer pitchCurveStrategy();
    // From 256 to 4096.
    static CurveStrategyPointer fftSizeCurveStrategy();
    // From 1 to 32.
    static CurveStrategyPointer overlapCurveStrategy();
    // From 0 to 16.
    static CurveStrategyPointer maxChannelsCurveStrategy();

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};

// Edited through the generic property access only; it announces no changes of its own.
class TremoloEffect : public BuiltInEffect
{
    Q_OBJECT
public:
    Q_INVOKABLE TremoloEffect();
    QString uiName() const override { return QStringLiteral("Tremolo"); }

    // 0.01 to 20 Hz over positions -6 to 4, 1 Hz at position 0.
    static CurveStrategyPointer frequencyCurveStrategy();
    // From 0 to 1, for depth, shape, duty, square and phase.
    static CurveStrategyPointer unitCurveStrategy();
    // From -1 to 1, for skew and spread, which can lean either way.
    static CurveStrategyPointer bipolarCurveStrategy();

protected:
    const PropertyDescriptorSet::DescriptorTable& descriptorTable() const override;
};
