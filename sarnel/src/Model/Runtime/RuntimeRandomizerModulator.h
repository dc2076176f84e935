#pragma once

#include "RuntimeModulator.h"

// The twin of a randomiser: a random offset within the amount, as a maximum attenuation on a
// decibel property and as a percentage otherwise. Without an amount and without automation of
// its own amount it does not exist in the runtime.
class RuntimeRandomizerModulator : public RuntimeModulator
{
    Q_OBJECT
public:
    RuntimeRandomizerModulator(const QUuid& id, QObject* parent);

    float amount() const { return mAmount; }
    void setAmount(float amount);
    bool isAutomated() const { return mAutomated; }
    void setAutomated(bool automated);

    // What the runtime modulator is given: the amount as maximum attenuation on a decibel
    // property, else as a percentage; the other is 0.
    float maximumAttenuation() const { return isDecibel() ? mAmount : 0.0f; }
    float percentage() const { return isDecibel() ? 0.0f : mAmount; }

    // "amount": the maximum attenuation or the percentage property.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* runtime) override;

private:
    void pushAmount();

    float mAmount = 0.0f;
    bool mAutomated = false;
};
