#pragma once

#include "Modulator.h"

// Varies its property at random by up to "amount" each time the sound starts. Only what the
// accessors need of it so far.
class RandomizerModulator : public Modulator
{
    Q_OBJECT
public:
    Q_INVOKABLE RandomizerModulator() = default;

    float amount() const { return floatPropertyValue("amount"); }
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void amountChanged(float amount);
};
