/*
 * Reads and writes a point's attributes as named managed properties. The setters only store; the
 * typed signals go out from propertyChanged, which compares the changed property's name with the
 * same strings, so a renamed property must change in both places and in the header's getters.
 */
#include "AutomationPoint.h"

#include "AutomationCurve.h"
#include "CurveShape.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

AutomationCurve* AutomationPoint::automationCurve() const
{
    const QList<AutomationCurve*> curves = relationshipDestinations<AutomationCurve>("automationCurve");
    // Null for a point that belongs to no curve.
    return curves.isEmpty() ? nullptr : curves.first();
}

CurveShape AutomationPoint::effectiveCurveShape() const
{
    return CurveShape(curveShape(), isSCurve());
}

void AutomationPoint::setPosition(double position)
{
    setPropertyValue("position", position);
}

void AutomationPoint::setValue(float value)
{
    setPropertyValue("value", value);
}

void AutomationPoint::setCurveShape(float shape)
{
    setPropertyValue("curveShape", shape);
}

void AutomationPoint::setIsSCurve(bool sCurve)
{
    setPropertyValue("isSCurve", sCurve);
}

void AutomationPoint::movePosition(double delta)
{
    // Relative and not clamped here: 2.0 moved by -0.5 is stored as 1.5.
    setPosition(position() + delta);
}

void AutomationPoint::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "position")
        emit positionChanged(event->value().toDouble());
    else if (name == "value")
        emit valueChanged(event->value().toFloat());
    else if (name == "curveShape")
        emit curveShapeChanged(event->value().toFloat());
    else if (name == "isSCurve")
        emit sCurveChanged(event->value().toBool());
}
