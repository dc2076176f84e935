#pragma once

#include "FloatPropertyDescriptor.h"

// Times in milliseconds, shown in seconds from 1000 ms on.
class MillisecondPropertyDescriptor : public FloatPropertyDescriptor
{
    Q_OBJECT
public:
    MillisecondPropertyDescriptor(const QString& displayName, float defaultValue, CurveStrategyPointer curve,
        int combiningBehavior, QObject* parent = nullptr);
};
