#pragma once

#include "RuntimeObject.h"

#include "zevo_modelhandle.h"

class RuntimeAutomatableObjectProperty;
class RuntimeTimeline;

// The twin of an automation track; its link "automatableObjectProperty" points at the
// automated property's twin. Valid while it has an id and that property twin is valid.
class RuntimeAutomationTrack : public RuntimeObject
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeAutomationTrack, RuntimeObject, AutomationTrackKind)
public:
    RuntimeAutomationTrack(const QUuid& id, QObject* owner)
        : RuntimeObject(id, owner)
    {
        registerLink("automatableObjectProperty", mAutomatableObjectProperty);
    }

    // A null id keeps the track invalid.
    void setTrackId(const QUuid& id)
    {
        setId(id);
        updateValidity();
    }

    RuntimeAutomatableObjectProperty* automatableObjectProperty() const;

    // The controller that drives the property from the event's timeline, shared by the
    // track's curves drawn on it: created and attached on the first use, destroyed when the
    // last one goes.
    void acquireMasterTimelineController(RuntimeTimeline* timeline);
    void releaseMasterTimelineController();
    const Zevo::ControllerHandle& masterTimelineController() const { return mMasterTimelineController; }
    int masterTimelineControllerUses() const { return mMasterTimelineControllerUses; }

    RuntimeLinkTo<RuntimeAutomatableObjectProperty> mAutomatableObjectProperty;

protected:
    bool computeValidity() override { return !id().isNull() && RuntimeObject::computeValidity(); }

private:
    Zevo::ControllerHandle mMasterTimelineController;
    int mMasterTimelineControllerUses = 0;
};
