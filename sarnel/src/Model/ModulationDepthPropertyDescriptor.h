#pragma once

#include "FloatPropertyDescriptor.h"

class Modulator;

// The depth of a modulator: a percentage of the modulated property's range, or semitones
// when the modulated property is a pitch. The modulated property's descriptor is looked up
// through the modulator each time, so it follows the modulator's binding.
class ModulationDepthPropertyDescriptor : public FloatPropertyDescriptor
{
public:
    ModulationDepthPropertyDescriptor(const QString& displayName, CurveStrategyPointer curve, Modulator* modulator);

    Modulator* modulator() const { return mModulator; }

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;

private:
    // The modulated property's descriptor when it is in semitones, else null.
    FloatPropertyDescriptor* semitoneTarget() const;
    // The span of the semitone target's value curve.
    float targetSpan(const FloatPropertyDescriptor* target) const;

    Modulator* mModulator;
};
