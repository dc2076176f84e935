#pragma once

#include "PiecewiseCurveStrategy.h"

// A piecewise-linear curve through points (position -> value) in position order, one
// segment per neighbouring pair, each with the given flat rule. Fewer than two points
// give a curve without segments, which stays invalid. Prints as
// LinearPiecewiseCurveStrategy{(x0,y0)(x1,y1)...}.
class LinearPiecewiseCurveStrategy : public PiecewiseCurveStrategy
{
public:
    LinearPiecewiseCurveStrategy(const std::map<float, float>& points, int mode);

    QString toString() const override;
};
