#pragma once

#include "PiecewiseCurveStrategy.h"

#include <map>

// A piecewise-linear curve through points (position -> value) in position order, one
// segment per neighbouring pair, each with the given flat rule. Fewer than two points
// give a curve without segments, which stays invalid.
class LinearPiecewiseCurveStrategy : public PiecewiseCurveStrategy
{
public:
    LinearPiecewiseCurveStrategy(const std::map<float, float>& points, int mode);
};
