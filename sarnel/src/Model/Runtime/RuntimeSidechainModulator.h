#pragma once

#include "RuntimeAutomatableObject.h"

#include <QPair>
#include <QVariant>

#include <algorithm>

// The twin of a sidechain modulator (an envelope follower). Stand-in until the runtime
// bridge builds envelope modulators: it keeps what the modulator sends, derives the values
// the envelope would be given, and creates nothing.
class RuntimeSidechainModulator : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeSidechainModulator(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("target", mTarget);
    }

    RuntimeLinkTo<RuntimeObject> mTarget;

    const QVariant& decibelMode() const { return mDecibelMode; }
    void setDecibelMode(const QVariant& decibels)
    {
        mDecibelMode = decibels;
        updateValidity();
    }
    void setAmount(float amount) { mAmount = amount; }
    void setAttackTime(float ms) { mAttack = ms; }
    void setReleaseTime(float ms) { mRelease = ms; }
    void setMinimumThreshold(float dB) { mMinimum = dB; }
    void setMaximumThreshold(float dB) { mMaximum = dB; }

    float amount() const { return mAmount; }
    float attackTime() const { return mAttack; }
    float releaseTime() const { return mRelease; }
    // The amount as the envelope takes it: maximum attenuation in decibel mode, else the
    // modulation amount; the other is 0.
    float maximumAttenuation() const { return mDecibelMode.toBool() ? mAmount : 0.0f; }
    float modulationAmount() const { return mDecibelMode.toBool() ? 0.0f : mAmount; }
    // (minimum, the larger of minimum and maximum): a minimum above the maximum gives an
    // empty window at the minimum.
    QPair<float, float> thresholdRange() const { return { mMinimum, std::max(mMinimum, mMaximum) }; }

protected:
    bool computeValidity() override { return mDecibelMode.isValid() && RuntimeAutomatableObject::computeValidity(); }

private:
    QVariant mDecibelMode;
    float mAmount = 0.0f;
    float mAttack = 100.0f;
    float mRelease = 200.0f;
    float mMinimum = -24.0f;
    float mMaximum = -6.0f;
};
