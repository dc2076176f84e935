#pragma once

#include <QPair>

// Two parameter ranges (minimum, maximum) are equal when both are empty (maximum not at or
// above minimum, NaN included), or when their minima and their maxima are each equal to one
// part in 10^12.
bool rangeFuzzyEqual(const QPair<double, double>& a, const QPair<double, double>& b);
