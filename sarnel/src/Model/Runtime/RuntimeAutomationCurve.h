#pragma once

#include "RuntimeAutomationTrack.h"
#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

#include <QMap>
#include <QVector>

#include <vector>

class RuntimeParameter;

// The twin of an automation curve, with links "parameter" and "automationTrack" and a copy of
// the curve's points by id. While valid, its parameter twin gives it a controller on the
// automated property, and its points stand in that controller's curve.
class RuntimeAutomationCurve : public RuntimeObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeAutomationCurve, RuntimeObject, AutomationCurveKind)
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

    RuntimeAutomationTrack* automationTrack() const { return mAutomationTrack.get(); }
    const Zevo::ControllerHandle& controllerHandle() const { return mControllerHandle; }
    // Set by the parameter twin when it creates the controller, emptied when it destroys it.
    void setControllerHandles(const Zevo::ControllerHandle& controller, const Zevo::CurveHandle& curve);
    // The point ids in the order of the runtime curve's points.
    const std::vector<QUuid>& pointOrder() const { return mPointOrder; }

    RuntimeLinkTo<RuntimeParameter> mParameter;
    RuntimeLinkTo<RuntimeAutomationTrack> mAutomationTrack;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    void insertRuntimePoint(const QUuid& id, const Point& point);
    void removeRuntimePoint(const QUuid& id);

    QMap<QUuid, Point> mPoints;
    Zevo::ControllerHandle mControllerHandle;
    Zevo::CurveHandle mCurveHandle;
    std::vector<QUuid> mPointOrder;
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
