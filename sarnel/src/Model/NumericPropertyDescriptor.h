#pragma once

#include "CurveStrategy.h"
#include "PropertyDescriptor.h"

// How automation curves on a numeric property combine (see AutomationTrack).
enum CombiningBehavior
{
    Additive = 0,
    DecibelAdditive = 1,
    Maximum = 2,
    Minimum = 3,
    Average = 4,
    Multiplicative = 5,
    None = 6,
};

// A numeric descriptor: a value curve that gives the range, a control curve through which
// controls map positions (it starts as the value curve and may get flat steps), the value
// where a control's arc starts, and the combining behaviour of automation.
class NumericPropertyDescriptor : public PropertyDescriptor
{
    Q_OBJECT
public:
    NumericPropertyDescriptor(const QString& displayName, const QVariant& defaultValue,
        CurveStrategyPointer curve, int combiningBehavior, QObject* parent = nullptr);

    const CurveStrategyPointer& valueCurve() const { return mValueCurve; }
    const CurveStrategyPointer& controlCurve() const { return mControlCurve; }
    float originValue() const { return mOriginValue; }
    int combiningBehavior() const { return mCombiningBehavior; }
    // Controls map positions through this curve from now on; the value range stays.
    void setControlCurve(const CurveStrategyPointer& curve) { mControlCurve = curve; }

protected:
    void setOriginValue(float value) { mOriginValue = value; }
    // A flat step of 6 % of the position range at `value` in the control curve.
    void addControlCurvePoint(float value);

private:
    CurveStrategyPointer mValueCurve;
    CurveStrategyPointer mControlCurve;
    float mOriginValue;
    int mCombiningBehavior;
};
