#pragma once

#include "FloatPropertyDescriptor.h"

// Plain numbers: whole values without decimals, others with two.
class PlainNumberPropertyDescriptor : public FloatPropertyDescriptor
{

public:
    PlainNumberPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QString valueToString(
        const QVariant& value, int maximumLength = 0, bool keepSpace = false) const override;
};
