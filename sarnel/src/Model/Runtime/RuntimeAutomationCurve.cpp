#include "RuntimeAutomationCurve.h"

void RuntimeAutomationCurve::addPoint(
    const QUuid& id, double position, float value, float curveShape, bool isSCurve)
{
    mPoints.insert(id, Point { position, value, curveShape, isSCurve });
}

void RuntimeAutomationCurve::updatePoint(
    const QUuid& id, double position, float value, float curveShape, bool isSCurve)
{
    removePoint(id);
    addPoint(id, position, value, curveShape, isSCurve);
}

void RuntimeAutomationCurve::removePoint(const QUuid& id)
{
    mPoints.remove(id);
}
