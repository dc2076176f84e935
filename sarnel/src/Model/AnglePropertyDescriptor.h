/*
 * Declares a float descriptor for angles that replaces the text form and the offset rule of its
 * base.
 */
#pragma once

#include "FloatPropertyDescriptor.h"

// Angles in degrees around an origin of 0.
class AnglePropertyDescriptor : public FloatPropertyDescriptor
{

public:
    AnglePropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    // Returns newValue unchanged; otherValue and delta play no part.
    QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const override;
};
