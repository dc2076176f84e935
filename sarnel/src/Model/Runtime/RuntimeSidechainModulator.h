#pragma once

#include "RuntimeModulator.h"

#include <QPair>

// The twin of a side-chain modulator: an envelope follower whose input the side-chain twins
// connect. Attack and release reach the runtime in milliseconds, as the model keeps them; the
// threshold window is never pushed with its maximum below its minimum.
class RuntimeSidechainModulator : public RuntimeModulator
{
    Q_OBJECT
public:
    RuntimeSidechainModulator(const QUuid& id, QObject* parent);

    void setAmount(float amount);
    void setAttackTime(float ms);
    void setReleaseTime(float ms);
    void setMinimumThreshold(float dB);
    void setMaximumThreshold(float dB);

    float amount() const { return mAmount; }
    float attackTime() const { return mAttack; }
    float releaseTime() const { return mRelease; }
    // The amount as the envelope takes it: maximum attenuation on a decibel property, else the
    // modulation amount; the other is 0.
    float maximumAttenuation() const { return isDecibel() ? mAmount : 0.0f; }
    float modulationAmount() const { return isDecibel() ? 0.0f : mAmount; }
    // (minimum, the larger of minimum and maximum).
    QPair<float, float> thresholdRange() const;
    // The envelope modulator the side-chain effects feed.
    const Zevo::ModulatorHandle& envelopeModulatorHandle() const { return mModulatorHandle; }

    // "amount": the envelope's maximum attenuation or modulation amount property.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

protected:
    void createRuntime(Zevo::Manager* runtime) override;

private:
    void pushAmount();
    void pushThresholdRange();

    float mAmount = 0.0f;
    float mAttack = 0.0f;
    float mRelease = 0.0f;
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
};
