#pragma once

#include "CurveStrategy.h"

// Steps through a curve-shaped range: 200 steps coarse, 1000 fine (Ctrl). Without a curve a
// position p gives p / 200 (or p / 1000), so the value stays within 0 to 1.
class CurveDragStepper
{
public:
    explicit CurveDragStepper(CurveStrategyPointer curve = nullptr);

    void setCurve(CurveStrategyPointer curve) { mCurve = std::move(curve); }
    // Takes both positions from the value.
    void setValue(float value);
    // Moves by `delta` steps, fine with Ctrl (the application's keyboard modifiers).
    float step(int delta);
    float step(int delta, bool fine);

    int coarsePosition() const { return mCoarsePosition; }
    int finePosition() const { return mFinePosition; }

    static constexpr int CoarseSteps = 200;
    static constexpr int FineSteps = 1000;

private:
    CurveStrategyPointer mCurve;
    int mCoarseSteps = CoarseSteps;
    int mFineSteps = FineSteps;
    int mCoarsePosition = 0;
    int mFinePosition = 0;
};
