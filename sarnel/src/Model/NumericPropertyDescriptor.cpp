/*
 * Sets up a numeric descriptor from one curve, used at first for both values and controls; its
 * start Y becomes the origin, or 0 without a curve.
 */
#include "NumericPropertyDescriptor.h"

NumericPropertyDescriptor::NumericPropertyDescriptor(const QString& displayName, const QVariant& defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : PropertyDescriptor(displayName, defaultValue, parent)
    , mValueCurve(curve)
    , mControlCurve(curve)
    , mOriginValue(curve ? curve->startY() : 0.0f)
    , mCombiningBehavior(combiningBehavior)
{
}

void NumericPropertyDescriptor::addControlCurvePoint(float value)
{
    insertCurvePoint(mControlCurve, value, 6.0f);
}
