#pragma once

#include "FloatPropertyDescriptor.h"

// The descriptor of a game parameter's value (its cursor) and of its initial value: a float
// descriptor over the parameter's automation scale whose relative edits set the new value
// as it is instead of moving each value by the same distance.
class ParameterValuePropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    ParameterValuePropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QVariant offsetValue(
        const QVariant& otherValue, const QVariant& newValue, const QVariant& delta) const override;
    // A control's arc starts at the value and the control has a flat step there.
    void centreOn(float value);
};

// A seek speed in parameter units per second over 0, R, 2R and 5R (R the parameter's span);
// 0 shows as "Instant".
class SeekSpeedPropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    SeekSpeedPropertyDescriptor(const QString& displayName, double span, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
