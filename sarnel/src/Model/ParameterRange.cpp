/*
 * Compares parameter ranges with a relative tolerance, treating empty ones as alike.
 */
#include "ParameterRange.h"

#include <algorithm>
#include <cmath>

namespace {

bool isEmpty(const QPair<double, double>& range)
{
    return !(range.second >= range.first);
}

bool fuzzyEqual(double a, double b)
{
    // The tolerance scales with the smaller magnitude, so zero equals only zero.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

bool rangeFuzzyEqual(const QPair<double, double>& a, const QPair<double, double>& b)
{
    if (isEmpty(a) && isEmpty(b))
        return true;
    return fuzzyEqual(a.first, b.first) && fuzzyEqual(a.second, b.second);
}
