/*
 * Declares a float property whose text form is a ratio; only the two text conversions are
 * overridden.
 */
#pragma once

#include "FloatPropertyDescriptor.h"

// Ratios shown as "1:n"; "a:b" reads as b / a.
class RatioPropertyDescriptor : public FloatPropertyDescriptor
{

public:
    RatioPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    // A number without a colon is taken as n itself, so "4" and "1:4" give the same value.
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
