/*
 * Hands out one shared linear curve, on which 0.25 gives 25.
 */
#include "IntensityCurve.h"

#include "LinearPiecewiseCurveStrategy.h"

CurveStrategyPointer intensityCurveStrategy()
{
    static CurveStrategyPointer curve;
    // A curve without segments is replaced.
    if (!curve || curve->segmentCount() == 0)
        curve = std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 100.0f } }, 2);
    return curve;
}
