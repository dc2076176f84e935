#pragma once

#include "RuntimeAutomationTrack.h"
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
        registerLink("parameter", mParameter);
        registerLink("automationTrack", mAutomationTrack);
    }

    const QMap<QUuid, Point>& points() const { return mPoints; }
    void addPoint(const QUuid& id, double position, float value, float curveShape, bool isSCurve);
    // Removes the point by id and inserts it again.
    void updatePoint(const QUuid& id, double position, float value, float curveShape, bool isSCurve);
    void removePoint(const QUuid& id);

    RuntimeLinkTo<RuntimeObject> mParameter;
    RuntimeLinkTo<RuntimeObject> mAutomationTrack;

private:
    QMap<QUuid, Point> mPoints;
};

// A curve with a private automation track of its own: the fade curves of instruments and
// transitions. It stays invalid until the track has an id and a valid property twin.
class RuntimeFadeCurve : public RuntimeAutomationCurve
{
public:
    RuntimeFadeCurve(const QUuid& id, QObject* owner)
        : RuntimeAutomationCurve(id, owner)
        , mTrack(new RuntimeAutomationTrack(QUuid(), this))
    {
        mAutomationTrack.setTarget(mTrack);
    }
    ~RuntimeFadeCurve() override { mAutomationTrack.setTarget(nullptr); }

    void setAutomatableObjectProperty(RuntimeObject* property) { mTrack->mAutomatableObjectProperty.setTarget(property); }
    void setTrackId(const QUuid& id) { mTrack->setTrackId(id); }

private:
    RuntimeAutomationTrack* mTrack;
};
