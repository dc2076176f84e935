/*
 * Keeps a transition's short timeline in step with its sounds, its owner and the timeline it
 * belongs to. When a sound is added, removed or resized, the longest source and destination
 * lengths are worked out again and stored in the runtime twin, which is also where leadInLength()
 * and leadOutLength() read them back. Their sum is the least that setLength() accepts. Entering
 * the graph ties ruler scale, tempo markers and runtime links to the parent timeline, and leaving
 * it undoes this on the same remembered parent.
 */
#include "TransitionTimeline.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/Marker.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/TimelineRuler.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionSounds.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeMarker.h"
#include "Runtime/RuntimeTransitionTimeline.h"

#include <algorithm>

std::unique_ptr<RuntimeParameter> TransitionTimeline::createRuntimeObject()
{
    return std::make_unique<RuntimeTransitionTimeline>(id(), this);
}

RuntimeTransitionTimeline* TransitionTimeline::runtimeTransitionTimeline() const
{
    // The unchecked cast relies on createRuntimeObject() above making exactly this type.
    return static_cast<RuntimeTransitionTimeline*>(runtimeParameter());
}

Marker* TransitionTimeline::transitionOwner() const
{
    // value(0) yields null for an empty list, so a timeline without an owner is a normal case for
    // the methods below.
    return relationshipDestinations<Marker>("event").value(0);
}

Event* TransitionTimeline::event() const
{
    const Marker* marker = transitionOwner();
    return marker ? marker->event() : nullptr;
}

Timeline* TransitionTimeline::parentTimeline() const
{
    const Marker* marker = transitionOwner();
    return marker ? marker->timeline() : nullptr;
}

Parameter* TransitionTimeline::hostTimeline()
{
    Timeline* parent = parentTimeline();
    // Without a parent the timeline hosts itself, so the result is never null.
    return parent ? static_cast<Parameter*>(parent) : this;
}

double TransitionTimeline::ownerPosition() const
{
    const Marker* marker = transitionOwner();
    // Adding the length covers both kinds of owner: a region at 10 with length 4 gives 14, while
    // an owner of length 0 gives its own position.
    return marker ? marker->position() + marker->length() : 0.0;
}

double TransitionTimeline::resumePosition() const
{
    Marker* marker = transitionOwner();
    // A cast across to an unrelated base: Marker knows nothing of TransitionOwner, and
    // qobject_cast cannot be used because TransitionOwner is not a QObject.
    auto* transition = dynamic_cast<TransitionOwner*>(marker);
    if (!transition)
        return 0.0;
    const NamedMarker* destination = transition->destination(marker);
    // With a destination at 20 and a lead-out of 1 the parent resumes at 21. Without a
    // destination, an owner ending at 10 and a transition length of 4 give 14, and so 15.
    const double position
        = destination ? destination->position() : ownerPosition() + transition->transitionLength(marker);
    return position + leadOutLength();
}

void TransitionTimeline::setOwner(Marker* marker)
{
    // Has to come first, since event() finds the event through this relationship. An owner without
    // an event still becomes the owner, but no sounds are made.
    addRelationshipDestination("event", marker);
    Event* holder = event();
    if (!holder)
        return;
    for (GroupTrack* track : holder->groupTracks())
        createTransitionSounds(track);
    if (AudioTrack* master = holder->masterTrack())
        createTransitionSounds(master);
}

void TransitionTimeline::createTransitionSounds(AudioTrack* track)
{
    const auto place = [this, track](const char* entity, double start) {
        const ManagedObjectPtr made = createNewObject(this, QString::fromLatin1(entity), [&](ManagedObject* object) {
            auto* sound = static_cast<Module*>(object);
            // The timeline goes in before any length is set, because a source sound's setLength()
            // looks it up through its parameter.
            sound->setParameter(this, false);
            sound->setAudioTrack(track, false);
        });
        if (auto* sound = qobject_cast<Module*>(made.data())) {
            sound->setStart(start, true);
            sound->setLength(0.0, true);
        }
    };
    place("TransitionSourceSound", 0.0);
    // Starts at the very end with length 0, so it fills no part of the timeline until its start is
    // trimmed back.
    place("TransitionDestinationSound", timelineLength());
}

double TransitionTimeline::longestOf(const QMetaObject& kind, const ManagedObject* without) const
{
    double longest = 0.0;
    for (Module* module : modules()) {
        // A sound being removed may still be listed, so the caller can name it to be left out. The
        // cast gives null for modules of other classes.
        if (module != without && kind.cast(module))
            longest = std::max(longest, module->length());
    }
    return longest;
}

double TransitionTimeline::leadInLength() const
{
    // Reads the twin without a null check, so the runtime object must exist before anyone asks for
    // a length.
    return runtimeTransitionTimeline()->leadInLength();
}

double TransitionTimeline::leadOutLength() const
{
    return runtimeTransitionTimeline()->leadOutLength();
}

void TransitionTimeline::sendLeadIn(const ManagedObject* without)
{
    runtimeTransitionTimeline()->setLeadInLength(longestOf(TransitionSourceSound::staticMetaObject, without));
}

void TransitionTimeline::sendLeadOut(const ManagedObject* without)
{
    runtimeTransitionTimeline()->setLeadOutLength(longestOf(TransitionDestinationSound::staticMetaObject, without));
    // The lead-out is part of resumePosition(), so the end on the parent moves even though the
    // length property has not changed. The lead-in plays no part there, and sendLeadIn() emits
    // nothing.
    emit lengthChanged();
}

void TransitionTimeline::updateRuntimeLeadInLength()
{
    sendLeadIn(nullptr);
}

void TransitionTimeline::updateRuntimeLeadOutLength()
{
    sendLeadOut(nullptr);
}

void TransitionTimeline::setLength(double requested)
{
    // With a lead-in of 1 and a lead-out of 2, a request for 2.5 becomes 3, so the fades never
    // have to overlap.
    const double length = std::max(requested, leadInLength() + leadOutLength());
    // Must be taken before the property is written, because timelineLength() reads that same
    // property and the change would come out as 0.
    const double change = length - timelineLength();
    setPropertyValue("length", length);
    // Destination sounds stay attached to the end.
    for (Module* module : modules()) {
        // Going from 4 to 6 moves a destination sound from 3 to 5; source sounds stay where they
        // are.
        if (qobject_cast<TransitionDestinationSound*>(module))
            module->setStart(module->start() + change, true);
    }
}

void TransitionTimeline::adjustLengthToFitContents()
{
    if (Ruler* axis = ruler())
        axis->setRange(0.0, timelineLength());
    emit contentsChanged();
}

void TransitionTimeline::showTempoMarkersOf(const Timeline* parent)
{
    QList<TempoMarker*> markers;
    if (parent) {
        const QSet<TempoMarker*> set = parent->tempoMarkers();
        // A QSet has no defined order, so the list's order means nothing.
        markers = QList<TempoMarker*>(set.begin(), set.end());
    }
    // A null parent leaves the list empty, which takes the markers off the ruler; leftGraph()
    // relies on this.
    timelineRuler()->setTempoMarkers(markers);
}

void TransitionTimeline::setTempoMarkersOnRulerFromSender()
{
    // sender() is only set while a signal is being delivered. Called directly, this would pass
    // null and clear the markers, so enteredGraph() calls showTempoMarkersOf() itself.
    showTempoMarkersOf(qobject_cast<Timeline*>(sender()));
}

void TransitionTimeline::enteredGraph()
{
    Timeline::enteredGraph();
    // The parent's ruler scale and tempo map.
    mFollowed = parentTimeline();
    if (Timeline* parent = mFollowed.data()) {
        if (Ruler* parentRuler = parent->ruler()) {
            ruler()->setScaleRatio(parentRuler->scaleRatio());
            // Later scale changes go straight from ruler to ruler. The unique connection keeps a
            // second entry into the graph from doubling them.
            connect(parentRuler, &Ruler::scaleChanged, ruler(), &Ruler::setScaleRatio, Qt::UniqueConnection);
        }
        connect(parent, &Timeline::tempoChanged, this, &TransitionTimeline::setTempoMarkersOnRulerFromSender,
            Qt::UniqueConnection);
        showTempoMarkersOf(parent);
        // Its cursor and playhead count for the parent's active ones.
        parent->followParameter(this);
    }
    RuntimeTransitionTimeline* twin = runtimeTransitionTimeline();
    const Marker* marker = transitionOwner();
    const Event* holder = event();
    // The twin links to runtime objects only, and gets null where the owner or event is missing.
    twin->findLink("transitionMarker")->setTarget(marker ? marker->markerRuntimeObject() : nullptr);
    twin->findLink("ownerOfTransitionTimeline")->setTarget(holder ? holder->runtimeObject() : nullptr);
}

void TransitionTimeline::leftGraph()
{
    // Uses the parent remembered on entry rather than parentTimeline(), as the owner may no longer
    // lead to it by now. The QPointer is null if that parent has been destroyed.
    if (Timeline* parent = mFollowed.data()) {
        if (Ruler* parentRuler = parent->ruler())
            disconnect(parentRuler, &Ruler::scaleChanged, ruler(), &Ruler::setScaleRatio);
        disconnect(parent, &Timeline::tempoChanged, this, &TransitionTimeline::setTempoMarkersOnRulerFromSender);
        parent->unfollowParameter(this);
    }
    mFollowed = nullptr;
    showTempoMarkersOf(nullptr);
    RuntimeTransitionTimeline* twin = runtimeTransitionTimeline();
    twin->findLink("transitionMarker")->setTarget(nullptr);
    twin->findLink("ownerOfTransitionTimeline")->setTarget(nullptr);
    // The base class comes last here and first in enteredGraph(), so the steps are undone in
    // reverse.
    Timeline::leftGraph();
}

void TransitionTimeline::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // Handled here rather than in setLength(), so that any write to the property updates the ruler
    // and the twin.
    if (event->property()->description()->name == "length") {
        adjustLengthToFitContents();
        runtimeTransitionTimeline()->setLength(timelineLength());
        emit lengthChanged();
    }
    Timeline::propertyChanged(event);
}

void TransitionTimeline::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "modules") {
        if (auto* source = qobject_cast<TransitionSourceSound*>(event->destination())) {
            // Sent at once, since a sound can arrive with a length of its own; the connection then
            // covers later changes.
            updateRuntimeLeadInLength();
            connect(source, &Module::lengthChanged, this, &TransitionTimeline::updateRuntimeLeadInLength,
                Qt::UniqueConnection);
        } else if (auto* destination = qobject_cast<TransitionDestinationSound*>(event->destination())) {
            updateRuntimeLeadOutLength();
            connect(destination, &Module::lengthChanged, this, &TransitionTimeline::updateRuntimeLeadOutLength,
                Qt::UniqueConnection);
        }
    }
    Timeline::destinationAdded(event);
}

void TransitionTimeline::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "modules") {
        // The leaving sound is passed along to be ignored, otherwise its length could still count
        // as the longest.
        ManagedObject* module = event->destination();
        if (qobject_cast<TransitionSourceSound*>(module))
            sendLeadIn(module);
        else if (qobject_cast<TransitionDestinationSound*>(module))
            sendLeadOut(module);
    }
    Timeline::destinationRemoved(event);
}
