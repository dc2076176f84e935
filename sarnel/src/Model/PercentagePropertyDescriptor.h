/*
 * Derives a percentage descriptor from the float one, adding a percent unit and a text form that
 * disregards both optional arguments.
 */
#pragma once

#include "FloatPropertyDescriptor.h"

// Percentages; shown with no decimals.
class PercentagePropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    PercentagePropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
};
