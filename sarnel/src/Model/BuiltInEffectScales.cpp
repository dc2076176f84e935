/*
 * Makes a new curve object on each call for the piecewise and linear scales, but takes the volume
 * scale from the mixer strip's own descriptor.
 */
#include "BuiltInEffectScales.h"

#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MixerStrip.h"

CurveStrategyPointer piecewiseScale(std::initializer_list<std::pair<const float, float>> points)
{
    // The map orders the points by position and holds one value per position.
    return std::make_shared<LinearPiecewiseCurveStrategy>(std::map<float, float>(points), 2);
}

CurveStrategyPointer linearScale(float startValue, float endValue)
{
    return std::make_shared<LinearCurveStrategy>(startValue, endValue);
}

CurveStrategyPointer stripVolumeScale()
{
    return MixerStrip::volumeDescriptor()->valueCurve();
}
