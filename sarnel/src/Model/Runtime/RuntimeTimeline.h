#pragma once

#include "RuntimeParameter.h"

#include <vector>

namespace Zevo {
class TimelineInstance;
}

// The twin of an event's timeline. The event twin has it create the runtime timeline and
// assign it to the runtime event; it places the event's instruments on the timeline's
// time-locked or triggered list in samples, gives automation curves drawn on the timeline the
// master timeline controllers of their tracks, seeks the audition instance when the cursor
// moves and reads the audition position back as the playhead.
class RuntimeTimeline : public RuntimeParameter
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeTimeline, RuntimeParameter, TimelineKind)
public:
    RuntimeTimeline(const QUuid& id, QObject* owner);

    // Creates the runtime timeline and makes it the event's.
    void assignToEvent(Zevo::EventHandle& eventHandle);
    // A view of the runtime timeline (id and lookup): markers, regions, sustain points and
    // controllers are created on it.
    virtual Zevo::TimelineHandle timelineHandle() const;
    // The timeline of the event twin's audition instance, or none.
    Zevo::TimelineInstance* timelineInstance() const;
    bool isTimeline() const override { return true; }
    // Whether the module sits on the time-locked list.
    bool isTimeLocked(RuntimeModule* module) const;

    void addModule(RuntimeModule* module) override;
    void removeModule(RuntimeModule* module) override;
    void repositionModule(RuntimeModule* module) override;
    void moduleChanged(RuntimeModule* module) override;
    void addCurve(RuntimeAutomationCurve* curve) override;
    void removeCurve(RuntimeAutomationCurve* curve) override;
    void applyValue(double seconds) override;
    double instanceValue() override;

protected:
    // The sound system's output rate; 48000 without one.
    int sampleRate() const;
    // The audition timeline (none without an audition) and, from it, the transition region
    // heard and the cursor inside its transition timeline.
    Zevo::TimelineInstance* transitionCursor(ZEVO_GUID* region, quint32* position) const;

signals:
    // After every placement change; the event twin re-derives its loop playback.
    void lengthChanged();

private:
    Zevo::TimelineHandle mTimelineHandle;
    // Few per timeline: a vector reads faster than a hash and allocates once.
    std::vector<RuntimeModule*> mTimeLocked;
};
