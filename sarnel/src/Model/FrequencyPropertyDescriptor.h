#pragma once

#include "FloatPropertyDescriptor.h"

// Frequencies in hertz, shown in kilohertz from 1000 Hz on; "1.2k" reads as 1200.
class FrequencyPropertyDescriptor : public FloatPropertyDescriptor
{

public:
    FrequencyPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);

    QVariant valueFromString(const QString& text, bool* ok = nullptr) const override;
};
