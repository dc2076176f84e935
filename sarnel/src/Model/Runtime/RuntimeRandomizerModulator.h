#pragma once

#include "RuntimeAutomatableObject.h"

#include <QVariant>

// The twin of a randomiser. Stand-in until the runtime bridge builds random modulators: it
// keeps the mode, the amount, the target and the automated flag, and creates nothing.
class RuntimeRandomizerModulator : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeRandomizerModulator(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("target", mTarget);
    }

    RuntimeLinkTo<RuntimeObject> mTarget;

    // Unset while the modulated property is not a float one.
    const QVariant& decibelMode() const { return mDecibelMode; }
    void setDecibelMode(const QVariant& decibels)
    {
        mDecibelMode = decibels;
        updateValidity();
    }
    bool isAutomated() const { return mAutomated; }
    void setIsAutomated(bool automated)
    {
        mAutomated = automated;
        updateValidity();
    }
    float amount() const { return mAmount; }
    void setAmount(float amount) { mAmount = amount; }

    // What the runtime modulator is given: the amount as maximum attenuation in decibel
    // mode, else as a percentage; the other is 0.
    float maximumAttenuation() const { return isDecibels() ? mAmount : 0.0f; }
    float percentage() const { return isDecibels() ? 0.0f : mAmount; }

protected:
    bool computeValidity() override { return mDecibelMode.isValid() && RuntimeAutomatableObject::computeValidity(); }

private:
    bool isDecibels() const { return mDecibelMode.toBool(); }

    QVariant mDecibelMode;
    bool mAutomated = false;
    float mAmount = 0.0f;
};
