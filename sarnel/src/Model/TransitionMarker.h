/*
 * Declares the two timeline objects that can send playback elsewhere, one a marker and one a
 * region, plus a plain mixin with what both share. The mixin is neither a QObject nor a Marker, so
 * its methods are handed the marker as `owner`, and the no-argument versions in the two classes
 * pass `this`. Trigger settings and quantization are kept as named managed properties; the only
 * data members declared here are the mixin's two lengths. Changes reach the classes through the
 * overridden event handlers, and each class declares its own signals for them.
 */
#pragma once

#include "Marker.h"

class NamedMarker;
class ParameterCondition;
class RuntimeTransitionMarker;
class TransitionTimeline;

// What transition markers and regions share: the destination, the optional transition
// timeline with the lengths it last reported, and the rule that a timeline shows at most one
// transition timeline.
class TransitionOwner
{
public:
    // `owner` must be the same object as this mixin, seen through its Marker base. TransitionOwner
    // has no base class of its own through which it could reach the managed relationships.
    TransitionTimeline* transitionTimeline(const Marker* owner) const;
    // Callers must expect null: TransitionTimeline::resumePosition() tests for it and then counts
    // from the owner's end instead.
    NamedMarker* destination(const Marker* owner) const;
    // The transition timeline's length and lead-out, kept for when it is gone.
    double transitionLength(const Marker* owner);
    // Like transitionLength() this is not const, so callers need a mutable TransitionOwner even
    // when they hold a const timeline.
    double leadOutLength(const Marker* owner);
    // The stored flag, false without a transition timeline.
    bool isTransitionTimelineVisible(const Marker* owner) const;
    // Showing hides the transition timelines of every other transition object on the timeline.
    static void setTransitionTimelineVisible(Marker* owner, bool visible);

private:
    // Both lengths start at 0, which stands until a transition timeline has reported one.
    double mTransitionLength = 0.0;
    double mLeadOutLength = 0.0;
};

// Sends the playing timeline to its destination marker when the cursor reaches it, through
// its transition timeline when it has one.
class TransitionMarker : public Marker, public TransitionOwner
{
    Q_OBJECT
    Q_PROPERTY(bool triggerProbabilityEnabled READ triggerProbabilityEnabled WRITE setTriggerProbabilityEnabled
            NOTIFY triggerProbabilityEnabledChanged)
    Q_PROPERTY(float triggerProbability READ triggerProbability WRITE setTriggerProbability NOTIFY
            triggerProbabilityChanged)
public:
    // Invokable so that the class can be constructed through its QMetaObject;
    // QMetaObject::newInstance() finds no constructor without the macro.
    Q_INVOKABLE TransitionMarker() = default;

    // The value lives in the managed object under this string and is not cached in a member.
    // Getter, setter and the stored property must agree on the spelling, as a mismatch would still
    // compile.
    bool triggerProbabilityEnabled() const { return boolPropertyValue("triggerProbabilityEnabled"); }
    void setTriggerProbabilityEnabled(bool enabled) { setPropertyValue("triggerProbabilityEnabled", enabled); }
    float triggerProbability() const { return floatPropertyValue("triggerProbability"); }
    // Passes the number on as given, with no limit applied here.
    void setTriggerProbability(float probability) { setPropertyValue("triggerProbability", probability); }
    // The qualified call is needed: this method hides the mixin's method of the same name, so an
    // unqualified call with an argument would not compile.
    NamedMarker* destination() const { return TransitionOwner::destination(this); }
    void setDestination(NamedMarker* marker);
    TransitionTimeline* transitionTimeline() const { return TransitionOwner::transitionTimeline(this); }
    bool isTransitionTimelineVisible() const { return TransitionOwner::isTransitionTimelineVisible(this); }
    // Goes to a static function because showing one transition also touches others on the
    // timeline, which may be markers or regions; a Marker pointer covers both.
    void setTransitionTimelineVisible(bool visible) { TransitionOwner::setTransitionTimelineVisible(this, visible); }
    RuntimeTransitionMarker* runtimeTransition() const;

    QString uiName() const override { return QStringLiteral("Transition Marker"); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    // "Destination" here means the far end of a managed relationship, not the marker that playback
    // jumps to. The event names its relationship, so a handler has to check that before acting.
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void destinationChanged(NamedMarker* destination);
    void triggerConditionAdded(ParameterCondition* condition);
    void triggerConditionRemoved(ParameterCondition* condition);
    void triggerProbabilityEnabledChanged(bool enabled);
    void triggerProbabilityChanged(float probability);
    void transitionTimelineChanged(TransitionTimeline* timeline);
    void uiTransitionTimelineVisibleChanged(bool visible);

protected:
    // The unique_ptr passes ownership of the new twin to the caller; initializeRuntime() below
    // gets a plain pointer and only borrows it.
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
    void initializeRuntime(RuntimeMarker* twin) override;
};

// Sends the playing timeline to its destination while the cursor is inside it, optionally on
// a musical interval.
class TransitionRegion : public Region, public TransitionOwner
{
    Q_OBJECT
    Q_PROPERTY(bool triggerProbabilityEnabled READ triggerProbabilityEnabled WRITE setTriggerProbabilityEnabled
            NOTIFY triggerProbabilityEnabledChanged)
    Q_PROPERTY(float triggerProbability READ triggerProbability WRITE setTriggerProbability NOTIFY
            triggerProbabilityChanged)
    Q_PROPERTY(int quantizationInterval READ quantizationInterval WRITE setQuantizationInterval NOTIFY
            quantizationIntervalChanged)
public:
    Q_INVOKABLE TransitionRegion() = default;

    bool triggerProbabilityEnabled() const { return boolPropertyValue("triggerProbabilityEnabled"); }
    void setTriggerProbabilityEnabled(bool enabled) { setPropertyValue("triggerProbabilityEnabled", enabled); }
    float triggerProbability() const { return floatPropertyValue("triggerProbability"); }
    void setTriggerProbability(float probability) { setPropertyValue("triggerProbability", probability); }
    // Only the region has this setting; it is a plain int in the property store, read and written
    // under one name like the trigger settings.
    int quantizationInterval() const { return intPropertyValue("quantizationInterval"); }
    void setQuantizationInterval(int interval) { setPropertyValue("quantizationInterval", interval); }
    NamedMarker* destination() const { return TransitionOwner::destination(this); }
    void setDestination(NamedMarker* marker);
    TransitionTimeline* transitionTimeline() const { return TransitionOwner::transitionTimeline(this); }
    bool isTransitionTimelineVisible() const { return TransitionOwner::isTransitionTimelineVisible(this); }
    void setTransitionTimelineVisible(bool visible) { TransitionOwner::setTransitionTimelineVisible(this, visible); }
    // The `class` keyword declares the runtime type right here, in the enclosing namespace, which
    // is why it has no forward declaration at the top as the marker's twin does.
    class RuntimeTransitionRegion* runtimeTransition() const;

    QString uiName() const override { return QStringLiteral("Transition Region"); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

signals:
    // The signals are repeated in both classes because TransitionOwner is not a QObject and cannot
    // declare any. Making it one would give each class two QObject bases, which Qt does not
    // support.
    void destinationChanged(NamedMarker* destination);
    void triggerConditionAdded(ParameterCondition* condition);
    void triggerConditionRemoved(ParameterCondition* condition);
    void triggerProbabilityEnabledChanged(bool enabled);
    void triggerProbabilityChanged(float probability);
    void quantizationIntervalChanged(int interval);
    void transitionTimelineChanged(TransitionTimeline* timeline);
    void uiTransitionTimelineVisibleChanged(bool visible);

protected:
    std::unique_ptr<RuntimeMarker> createRuntimeObject() override;
    void initializeRuntime(RuntimeMarker* twin) override;
};
