#pragma once

#include "FadeCurve.h"
#include "Module.h"

class RuntimeTransitionFadeCurve;
class TransitionTimeline;

// The instruments of a transition timeline. A source sound stands for the material playing
// when the transition starts (its length is the lead-in) and carries the fade that takes it
// out; a destination sound stands for the material at the destination (its length is the
// lead-out) and carries the fade that brings it in.
class TransitionSound : public Module
{
    Q_OBJECT
public:
    TransitionTimeline* transitionTimeline() const;
    // Transition sounds keep their place whatever the range.
    void clampToRange(const Range& range) override;

protected:
    // A new fade of the kind, shaped to pass -3 dB at its middle (undoable).
    ManagedObjectPtr createTransitionFade(const char* entity, float startValue, float endValue);
};

class TransitionSourceSound : public TransitionSound
{
    Q_OBJECT
public:
    Q_INVOKABLE TransitionSourceSound() = default;

    // Never beyond the timeline's length minus its lead-out, never below 0.
    void setLength(double length, bool updateCrossfades = true) override;
    QString fallbackName() const override { return tr("Source"); }
    bool isOverlappedAtEndBy(const Module* other) const override;
    bool canCrossfadeOut(const Module* other) const override;
    ManagedObjectPtr createFadeInCurve() override;
    ManagedObjectPtr createFadeOutCurve() override;

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
};

class TransitionDestinationSound : public TransitionSound
{
    Q_OBJECT
public:
    Q_INVOKABLE TransitionDestinationSound() = default;

    // Never longer than the timeline's length minus its lead-in, never shorter than 0.
    void trimStart(double delta, bool updateCrossfades = true) override;
    QString fallbackName() const override { return tr("Destination"); }
    bool isOverlappedAtStartBy(const Module* other) const override;
    bool canCrossfadeIn(const Module* other) const override;
    ManagedObjectPtr createFadeInCurve() override;
    ManagedObjectPtr createFadeOutCurve() override;

protected:
    std::unique_ptr<RuntimeModule> createRuntimeObject() override;
};

// The fades of transition sounds, whose twins give the lead-in and lead-out curves their
// points.
class TransitionFadeCurve : public FadeCurve
{
    Q_OBJECT
public:
    ~TransitionFadeCurve() override;
    RuntimeTransitionFadeCurve* transitionRuntime() const { return mTwin.get(); }

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

protected:
    TransitionFadeCurve();
    std::unique_ptr<RuntimeTransitionFadeCurve> mTwin;
};

class TransitionSourceFadeOutCurve : public TransitionFadeCurve
{
    Q_OBJECT
public:
    Q_INVOKABLE TransitionSourceFadeOutCurve() = default;
    void initialized() override;
};

class TransitionDestinationFadeInCurve : public TransitionFadeCurve
{
    Q_OBJECT
public:
    Q_INVOKABLE TransitionDestinationFadeInCurve() = default;
    void initialized() override;
};
