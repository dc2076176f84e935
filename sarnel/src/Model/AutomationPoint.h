#pragma once

#include "ManagedObject.h"

class AutomationCurve;
class CurveShape;

// A point of an automation curve (or the start or end of a fade): a position on the
// parameter axis, a value in the property's unit and the shape of the segment after it.
class AutomationPoint : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE AutomationPoint() = default;

    double position() const { return doublePropertyValue("position"); }
    float value() const { return floatPropertyValue("value"); }
    float curveShape() const { return floatPropertyValue("curveShape"); }
    bool isSCurve() const { return boolPropertyValue("isSCurve"); }
    AutomationCurve* automationCurve() const;
    CurveShape effectiveCurveShape() const;

    void setPosition(double position);
    void setValue(float value);
    void setCurveShape(float shape);
    void setIsSCurve(bool sCurve);
    void movePosition(double delta);

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void positionChanged(double position);
    void valueChanged(float value);
    void curveShapeChanged(float shape);
    void sCurveChanged(bool sCurve);
};
