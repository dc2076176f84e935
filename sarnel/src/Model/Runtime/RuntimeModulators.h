#pragma once

#include "RuntimeAutomatableObject.h"

#include <QVariant>

// The twins of envelope and autopitch modulators. Stand-ins until the runtime bridge
// exists: each keeps what its modulator tells it (times in seconds, as the runtime takes
// them).
class RuntimeADSRModulator : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeADSRModulator(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("property", mProperty);
    }

    RuntimeLinkTo<RuntimeObject> mProperty;
    // Whether the modulated property is a decibel property; invalid while the modulator has
    // no float property to modulate.
    const QVariant& modulatesDecibels() const { return mModulatesDecibels; }
    void setModulatesDecibels(const QVariant& decibels) { mModulatesDecibels = decibels; }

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
    float value(Value which) const { return mValues[which]; }
    void setInitialValue(float level) { mValues[Initial] = level; }
    void setAttackTime(float ms) { mValues[Attack] = ms / 1000.0f; }
    void setAttackShape(float shape) { mValues[AttackShape] = shape; }
    void setPeakValue(float level) { mValues[Peak] = level; }
    void setHoldTime(float ms) { mValues[Hold] = ms / 1000.0f; }
    void setDecayTime(float ms) { mValues[Decay] = ms / 1000.0f; }
    void setDecayShape(float shape) { mValues[DecayShape] = shape; }
    void setSustainValue(float level) { mValues[Sustain] = level; }
    void setReleaseTime(float ms) { mValues[Release] = ms / 1000.0f; }
    void setReleaseShape(float shape) { mValues[ReleaseShape] = shape; }

private:
    float mValues[ValueCount] = {};
    QVariant mModulatesDecibels;
};

class RuntimeAutopitchModulator : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeAutopitchModulator(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("sound", mSound);
    }

    RuntimeLinkTo<RuntimeObject> mSound;

    float root() const { return mRoot; }
    void setRoot(float root) { mRoot = root; }
    float pitchAtMinimum() const { return mPitchAtMinimum; }
    void setPitchAtMinimum(float fraction) { mPitchAtMinimum = fraction; }

private:
    float mRoot = 0.0f;
    float mPitchAtMinimum = 0.0f;
};
