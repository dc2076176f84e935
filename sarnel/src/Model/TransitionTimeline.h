#pragma once

#include "Timeline.h"

#include <QPointer>

class AudioTrack;
class Marker;
class RuntimeTransitionTimeline;

// The short timeline a transition marker or region plays while it transitions. Its source
// sounds fade the playing material out (their longest length is the lead-in), its
// destination sounds fade the destination in (the lead-out), and its length never drops
// below lead-in plus lead-out.
class TransitionTimeline : public Timeline
{
    Q_OBJECT
public:
    Q_INVOKABLE TransitionTimeline() = default;

    // The transition marker or region that holds it.
    Marker* transitionOwner() const;
    // Sets the owner, then makes the default transition sounds on every group track and the
    // master track of the owner's event.
    void setOwner(Marker* owner);
    // A source sound at 0 and a destination sound at the end, both of length 0, on the track.
    void createTransitionSounds(AudioTrack* track);
    Event* event() const override;
    // The owner's timeline.
    Timeline* parentTimeline() const;
    // Where the transition starts on the parent: a marker's position, a region's end.
    double ownerPosition() const;
    // Where the parent resumes: the destination's position plus the lead-out.
    double resumePosition() const;
    // How far the parent's axis moves on at the destination: where it resumes, less the
    // transition's start and length.
    double destinationOffset() const { return resumePosition() - timelineLength() - ownerPosition(); }

    // The owner's timeline hosts it, from where the transition starts to where it resumes.
    Parameter* hostTimeline() override;
    double hostStartPosition() const override { return ownerPosition(); }
    double hostEndPosition() const override { return resumePosition(); }

    double timelineLength() const { return doublePropertyValue("length"); }
    double transitionLength() const override { return timelineLength(); }
    // At least lead-in plus lead-out; destination sounds move with the end (undoable).
    void setLength(double length);
    // As last sent to the runtime twin.
    double leadInLength() const;
    double leadOutLength() const;
    RuntimeTransitionTimeline* runtimeTransitionTimeline() const;

    void enteredGraph() override;
    void leftGraph() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

public slots:
    // The ruler shows 0 to the length.
    void adjustLengthToFitContents() override;
    void updateRuntimeLeadInLength();
    void updateRuntimeLeadOutLength();
    // The parent timeline's tempo map on this timeline's ruler.
    void setTempoMarkersOnRulerFromSender();

protected:
    std::unique_ptr<RuntimeParameter> createRuntimeObject() override;

private:
    // The longest length among the timeline's sounds of the class, leaving one out; 0 for none.
    double longestOf(const QMetaObject& kind, const ManagedObject* without = nullptr) const;
    void sendLeadIn(const ManagedObject* without);
    void sendLeadOut(const ManagedObject* without);
    void showTempoMarkersOf(const Timeline* parent);
    // The parent this timeline follows while in the graph.
    QPointer<Timeline> mFollowed;
};
