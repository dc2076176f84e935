/*
 * Tracks one value as a position on a coarse and on a fine grid. Each step moves along one grid
 * and then recomputes the position on the other, so switching precision during a drag continues
 * from the current value.
 */
#include "Controls/CurveDragStepper.h"

#include <QGuiApplication>

CurveDragStepper::CurveDragStepper(CurveStrategyPointer curve)
    : mCurve(std::move(curve))
{
}

void CurveDragStepper::setValue(float value)
{
    mCoarsePosition = curveStepOfValue(mCurve, value, mCoarseSteps);
    mFinePosition = curveStepOfValue(mCurve, value, mFineSteps);
}

float CurveDragStepper::step(int delta)
{
    return step(delta, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

float CurveDragStepper::step(int delta, bool fine)
{
    if (fine) {
        const float value = curveStepValue(mCurve, delta, mFinePosition, mFineSteps);
        // Without a valid curve the position is the value's share of the steps: 0.25 on a 200-step
        // grid gives 50.
        mCoarsePosition = mCurve && mCurve->isValid() ? curveStepOfValue(mCurve, value, mCoarseSteps)
                                                      : qRound(value * mCoarseSteps);
        return value;
    }
    const float value = curveStepValue(mCurve, delta, mCoarsePosition, mCoarseSteps);
    mFinePosition = mCurve && mCurve->isValid() ? curveStepOfValue(mCurve, value, mFineSteps)
                                                : qRound(value * mFineSteps);
    return value;
}
