#pragma once

#include "ManagedObject.h"

#include <memory>

class AutomationPoint;
class Module;
class RuntimeObject;

// The fade-in or fade-out of one instrument: one curve segment between a start and an end
// point on the instrument's axis. A crossfade also names the other instrument of the
// overlapping pair.
class FadeCurve : public ManagedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE FadeCurve();
    ~FadeCurve() override;

    AutomationPoint* startPoint() const;
    AutomationPoint* endPoint() const;
    Module* owner() const;
    Module* relatedModule() const;
    void setRelatedModule(Module* module);
    double length() const;
    // Moves both points by delta, start point first.
    void translate(double delta);
    // Places both points (undoable).
    void setPositions(double startPosition, double endPosition);
    // Sets the levels and the shape of a new fade.
    void setLevels(float startValue, float endValue);
    // The property the fade drives: "fadeLevel" of a sound; empty without a sound owner.
    QString automatedPropertyName() const;
    // Stand-in twin: keeps the links to the owner's parameter; no runtime curve is made.
    RuntimeObject* runtimeObject() const { return mRuntime.get(); }

    void initialized() override;
    void objectCreated() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

private slots:
    void updateRuntimeParameter();

private:
    std::unique_ptr<RuntimeObject> mRuntime;
};
