#pragma once

#include "RuntimeTimeline.h"

// The twin of a transition timeline: a short timeline played while a transition happens,
// addressed in the runtime through the transition region of its transition marker or region.
// It mirrors the lengths, places its instruments, overrides automation of the main timeline
// while the transition plays and drives the fades of its transition modules.
class RuntimeTransitionTimeline : public RuntimeTimeline
{
    Q_OBJECT
public:
    RuntimeTransitionTimeline(const QUuid& id, QObject* owner);

    // The transition region of the "transitionMarker" target; empty for any other target.
    Zevo::TransitionTimelineHandle transitionTimelineHandle() const;
    // The main timeline's view: markers made through a transition timeline live there.
    Zevo::TimelineHandle timelineHandle() const override;
    bool isTransitionTimeline() const override { return true; }

    double length() const { return mLength; }
    void setLength(double seconds);
    double leadInLength() const { return mLeadInLength; }
    void setLeadInLength(double seconds);
    double leadOutLength() const { return mLeadOutLength; }
    void setLeadOutLength(double seconds);

    void addModule(RuntimeModule* module) override;
    void removeModule(RuntimeModule* module) override;
    void repositionModule(RuntimeModule* module) override;
    void moduleChanged(RuntimeModule* module) override;
    void addCurve(RuntimeAutomationCurve* curve) override;
    void removeCurve(RuntimeAutomationCurve* curve) override;
    void applyValue(double seconds) override;
    double instanceValue() override;

    RuntimeLinkTo<RuntimeObject> mTransitionMarker;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    QSet<RuntimeModule*> mTimeLocked;
    double mLength = 0.0;
    double mLeadInLength = 0.0;
    double mLeadOutLength = 0.0;
};
