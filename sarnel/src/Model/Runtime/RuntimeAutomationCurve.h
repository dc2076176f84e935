#pragma once

#include "RuntimeObject.h"

#include <QMap>

// The twin of an automation curve, with links "parameter" and "automationTrack" and a
// copy of the curve's points by id.
class RuntimeAutomationCurve : public RuntimeObject
{
    Q_OBJECT
public:
    struct Point
    {
        double position = 0.0;
        float value = 0.0f;
        float curveShape = 0.0f;
        bool isSCurve = false;
    };

    RuntimeAutomationCurve(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
    }

    const QMap<QUuid, Point>& points() const { return mPoints; }
    void addPoint(const QUuid& id, double position, float value, float curveShape, bool isSCurve);
    // Removes the point by id and inserts it again.
    void updatePoint(const QUuid& id, double position, float value, float curveShape, bool isSCurve);
    void removePoint(const QUuid& id);

private:
    QMap<QUuid, Point> mPoints;
};
