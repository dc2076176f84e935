#pragma once

#include "RuntimeModulator.h"

// The twin of an envelope modulator: times in milliseconds reach the runtime in seconds, levels
// as decibel levels on a decibel property and as percentages otherwise.
class RuntimeADSRModulator : public RuntimeModulator
{
    Q_OBJECT
public:
    RuntimeADSRModulator(const QUuid& id, QObject* parent);

    enum Value
    {
        Initial,
        Attack,
        AttackShape,
        Peak,
        Hold,
        Decay,
        DecayShape,
        Sustain,
        Release,
        ReleaseShape,
        ValueCount
    };
    // As the model gave it: times in milliseconds.
    float value(Value which) const { return mValues[which]; }
    void setInitialValue(float value) { set(Initial, value); }
    void setAttackTime(float ms) { set(Attack, ms); }
    void setAttackShape(float shape) { set(AttackShape, shape); }
    void setPeakValue(float value) { set(Peak, value); }
    void setHoldTime(float ms) { set(Hold, ms); }
    void setDecayTime(float ms) { set(Decay, ms); }
    void setDecayShape(float shape) { set(DecayShape, shape); }
    void setSustainValue(float value) { set(Sustain, value); }
    void setReleaseTime(float ms) { set(Release, ms); }
    void setReleaseShape(float shape) { set(ReleaseShape, shape); }

    // "initialValue", "peakValue" and "sustainValue": the level or percentage property.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

protected:
    void createRuntime(Zevo::Manager* runtime) override;

private:
    void set(Value which, float value);
    void push(Value which);

    float mValues[ValueCount] = {};
};
