#pragma once

#include "CurveStrategy.h"

#include <initializer_list>
#include <utility>

// Scales of built-in effect descriptors: a piecewise-linear scale over (position, value)
// points, and a straight scale from one value to another over positions 0 to 1.
CurveStrategyPointer piecewiseScale(std::initializer_list<std::pair<const float, float>> points);
CurveStrategyPointer linearScale(float startValue, float endValue);
// The shared scale of level and gain descriptors: the strip "Volume" scale, -80 to 10 dB.
CurveStrategyPointer stripVolumeScale();
