/*
 * Carries property and relationship changes of transition markers and regions to their runtime
 * twins and announces them as signals. Both classes pass their events first to the shared
 * templates below and then to their base class. The templates fetch the twin through
 * runtimeTransition(), which must be non-null when a probability or the destination changes.
 * initializeRuntime copies the current values into a twin, since events report only later changes.
 * TransitionOwner adds the lookups both classes need, remembers lengths and keeps one transition
 * timeline open at a time.
 */
#include "TransitionMarker.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/Module.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/ParameterCondition.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/SwitchedPropertyAccessors.h"
#include "Model/Timeline.h"
#include "Model/TransitionTimeline.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeTransitionMarker.h"

namespace {

PropertyDescriptor* probabilityEnabledDescriptor()
{
    // The switch resets to on although a new transition stores it off.
    return new BoolPropertyDescriptor(QStringLiteral("Probability Enabled"), true);
}

PropertyDescriptor* probabilityDescriptor()
{
    return new PercentagePropertyDescriptor(QStringLiteral("Probability"), 100.0f,
        std::make_shared<LinearCurveStrategy>(0.0f, 100.0f), Multiplicative);
}

const OrderedDescriptorTable& markerDescriptors()
{
    // Built on the first call and then shared by every transition marker, so the descriptors are
    // created once.
    static const OrderedDescriptorTable table({
        { "triggerProbabilityEnabled", probabilityEnabledDescriptor() },
        { "triggerProbability", probabilityDescriptor() },
    });
    return table;
}

const OrderedDescriptorTable& regionDescriptors()
{
    static const OrderedDescriptorTable table({
        { "triggerProbabilityEnabled", probabilityEnabledDescriptor() },
        { "triggerProbability", probabilityDescriptor() },
        { "quantizationInterval",
            new EnumPropertyDescriptor(
                QStringLiteral("Quantization Interval"), 0, Module::quantizationIntervalNames(), false) },
    });
    return table;
}

// The handlers both kinds share; a region also sends its quantisation.
template <typename T> void transitionPropertyChanged(T* owner, const QByteArray& name)
{
    // For a region this is a RuntimeTransitionRegion, held here through its base type.
    RuntimeTransitionMarker* twin = owner->runtimeTransition();
    if (name == "triggerProbabilityEnabled") {
        // The twin is updated before the signal goes out, so a slot that reads the twin finds the
        // new value.
        twin->setTriggerProbabilityEnabled(owner->triggerProbabilityEnabled());
        emit owner->triggerProbabilityEnabledChanged(owner->triggerProbabilityEnabled());
    } else if (name == "triggerProbability") {
        twin->setTriggerProbability(owner->triggerProbability());
        emit owner->triggerProbabilityChanged(owner->triggerProbability());
    } else if (name == "uiTransitionTimelineVisible") {
        // Sends the effective visibility, not the raw property: setting the flag on a transition
        // without a timeline emits false.
        emit owner->uiTransitionTimelineVisibleChanged(owner->isTransitionTimelineVisible());
    }
}

template <typename T> void transitionDestinationAdded(T* owner, ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (name == "destination") {
        // An object that is not a NamedMarker casts to null, which clears the runtime link and
        // emits a null destination.
        auto* marker = qobject_cast<NamedMarker*>(destination);
        owner->runtimeTransition()->findLink("destination")->setTarget(
            marker ? marker->markerRuntimeObject() : nullptr);
        emit owner->destinationChanged(marker);
    } else if (name == "triggerConditions") {
        emit owner->triggerConditionAdded(qobject_cast<ParameterCondition*>(destination));
    } else if (name == "transitionTimeline") {
        emit owner->transitionTimelineChanged(qobject_cast<TransitionTimeline*>(destination));
        // Visibility depends on the timeline as well as the flag, so with the flag already set, a
        // new timeline changes the result without any property change to announce it.
        emit owner->uiTransitionTimelineVisibleChanged(owner->isTransitionTimelineVisible());
    }
}

template <typename T> void transitionDestinationRemoved(T* owner, ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "destination") {
        owner->runtimeTransition()->findLink("destination")->setTarget(nullptr);
        emit owner->destinationChanged(owner->destination());
    } else if (name == "triggerConditions") {
        emit owner->triggerConditionRemoved(qobject_cast<ParameterCondition*>(event->destination()));
    } else if (name == "transitionTimeline") {
        emit owner->transitionTimelineChanged(nullptr);
        // Tests the raw flag because isTransitionTimelineVisible() also needs a timeline and could
        // already be false here. A flag left set would make the next timeline added show at once.
        if (owner->boolPropertyValue("uiTransitionTimelineVisible"))
            owner->setTransitionTimelineVisible(false);
    }
}

} // namespace

TransitionTimeline* TransitionOwner::transitionTimeline(const Marker* owner) const
{
    // value(0) gives null when the relationship is empty.
    return owner->relationshipDestinations<TransitionTimeline>("transitionTimeline").value(0);
}

NamedMarker* TransitionOwner::destination(const Marker* owner) const
{
    return owner->relationshipDestinations<NamedMarker>("destination").value(0);
}

// Refreshes the remembered length while a timeline exists and returns the last one read
// afterwards. If 4 seconds was read and the timeline is then removed, this still returns 4; a
// change nobody read before the removal is not remembered.
double TransitionOwner::transitionLength(const Marker* owner)
{
    if (const TransitionTimeline* timeline = transitionTimeline(owner))
        mTransitionLength = timeline->timelineLength();
    return mTransitionLength;
}

// Works like transitionLength() but with its own stored value, so calling one does not refresh the
// other.
double TransitionOwner::leadOutLength(const Marker* owner)
{
    if (const TransitionTimeline* timeline = transitionTimeline(owner))
        mLeadOutLength = timeline->leadOutLength();
    return mLeadOutLength;
}

bool TransitionOwner::isTransitionTimelineVisible(const Marker* owner) const
{
    return transitionTimeline(owner) && owner->boolPropertyValue("uiTransitionTimelineVisible");
}

// Showing one transition timeline hides those of the other transitions on the same timeline;
// hiding touches only the owner.
void TransitionOwner::setTransitionTimelineVisible(Marker* owner, bool visible)
{
    if (visible) {
        const Timeline* timeline = owner->timeline();
        // The conditional yields a set held for the whole loop, so handlers run by the property
        // writes cannot disturb the iteration. Without a timeline the set is empty.
        for (Marker* other : timeline ? timeline->markers() : QSet<Marker*>()) {
            // The cast skips markers that are not transitions, and the flag test avoids writing to
            // those already hidden.
            if (other != owner && dynamic_cast<TransitionOwner*>(other)
                && other->boolPropertyValue("uiTransitionTimelineVisible"))
                other->setPropertyValue("uiTransitionTimelineVisible", false);
        }
    }
    // Written last, so the others are already hidden when the owner's change is announced.
    owner->setPropertyValue("uiTransitionTimelineVisible", visible);
}

// Transition marker.

std::unique_ptr<RuntimeMarker> TransitionMarker::createRuntimeObject()
{
    return std::make_unique<RuntimeTransitionMarker>(id(), this);
}

RuntimeTransitionMarker* TransitionMarker::runtimeTransition() const
{
    // The unchecked cast relies on createRuntimeObject() making this type.
    return static_cast<RuntimeTransitionMarker*>(markerRuntimeObject());
}

void TransitionMarker::setDestination(NamedMarker* marker)
{
    // Changes only the relationship; the twin's link and the signal are handled in
    // destinationAdded().
    addRelationshipDestination("destination", marker);
}

void TransitionMarker::initialized()
{
    Marker::initialized();
    markerDescriptors().registerWith(this);
}

PropertyAccessor* TransitionMarker::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    // Only the probability gets its own accessor; other names fall through to the base class.
    if (name == "triggerProbability")
        return new TriggerProbabilityPropertyAccessor(this, parent);
    return Marker::createPropertyAccessor(name, parent);
}

void TransitionMarker::propertyChanged(ManagedPropertyChangeEvent* event)
{
    transitionPropertyChanged(this, event->property()->description()->name);
    Marker::propertyChanged(event);
}

void TransitionMarker::initializeRuntime(RuntimeMarker* twin)
{
    Marker::initializeRuntime(twin);
    twin->setTriggerProbabilityEnabled(triggerProbabilityEnabled());
    twin->setTriggerProbability(triggerProbability());
}

void TransitionMarker::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    transitionDestinationAdded(this, event);
    Marker::destinationAdded(event);
}

void TransitionMarker::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    transitionDestinationRemoved(this, event);
    Marker::destinationRemoved(event);
}

// Transition region.

std::unique_ptr<RuntimeMarker> TransitionRegion::createRuntimeObject()
{
    return std::make_unique<RuntimeTransitionRegion>(id(), this);
}

RuntimeTransitionRegion* TransitionRegion::runtimeTransition() const
{
    return static_cast<RuntimeTransitionRegion*>(markerRuntimeObject());
}

void TransitionRegion::initializeRuntime(RuntimeMarker* twin)
{
    Region::initializeRuntime(twin);
    twin->setTriggerProbabilityEnabled(triggerProbabilityEnabled());
    twin->setTriggerProbability(triggerProbability());
    // Goes through runtimeTransition() rather than the parameter, so markerRuntimeObject() must
    // already return this twin.
    runtimeTransition()->setQuantization(quantizationInterval());
}

void TransitionRegion::setDestination(NamedMarker* marker)
{
    addRelationshipDestination("destination", marker);
}

void TransitionRegion::initialized()
{
    Region::initialized();
    regionDescriptors().registerWith(this);
}

PropertyAccessor* TransitionRegion::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    if (name == "triggerProbability")
        return new TriggerProbabilityPropertyAccessor(this, parent);
    return Region::createPropertyAccessor(name, parent);
}

void TransitionRegion::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray name = event->property()->description()->name;
    if (name == "quantizationInterval") {
        runtimeTransition()->setQuantization(quantizationInterval());
        emit quantizationIntervalChanged(quantizationInterval());
    }
    // The shared handler has no branch for quantizationInterval, so that change is not announced
    // twice.
    transitionPropertyChanged(this, name);
    Region::propertyChanged(event);
}

void TransitionRegion::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    transitionDestinationAdded(this, event);
    Region::destinationAdded(event);
}

void TransitionRegion::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    transitionDestinationRemoved(this, event);
    Region::destinationRemoved(event);
}
