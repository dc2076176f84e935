/*
 * Turns pixel drags into values along a curve, with one position for coarse and one for fine
 * steps. Call setValue before a drag, so that both start from the current value.
 */
#include "Controls/ValueDragMapper.h"

#include <QGuiApplication>

void ValueDragMapper::setValue(float value)
{
    mCoarsePosition = curveStepOfValue(mCurve, value, mCoarseRange, 0);
    mFinePosition = curveStepOfValue(mCurve, value, mFineRange, 0);
}

float ValueDragMapper::dragBy(int pixels)
{
    return dragBy(pixels, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

float ValueDragMapper::dragBy(int pixels, bool fine)
{
    float value = 0.0f;
    if (fine) {
        value = curveStepValue(mCurve, pixels, mFinePosition, mFineRange);
        // The other position is derived from the new value, so pressing or releasing Control
        // during a drag continues from there without a jump.
        mCoarsePosition = curveStepOfValue(mCurve, value, mCoarseRange, 0);
    } else {
        value = curveStepValue(mCurve, pixels, mCoarsePosition, mCoarseRange);
        mFinePosition = curveStepOfValue(mCurve, value, mFineRange, 0);
    }
    return value;
}
