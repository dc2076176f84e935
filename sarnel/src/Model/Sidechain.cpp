/*
 * Passes a sidechain's solo state and its "targets" relationship on to its runtime twin. The twin
 * is created in initialized(); without one, solo and target changes are not forwarded.
 * Relationship changes of any name still reach the base class afterwards.
 */
#include "Sidechain.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/AutomatableObject.h"
#include "Model/Runtime/RuntimeSidechain.h"
#include "RelationshipDescription.h"

namespace {

// The twin a sidechain connects to: an effect's, or a sidechain modulator's.
RuntimeObject* targetTwin(ManagedObject* target)
{
    // A target of another class, or a null one, gives null, which then goes to the twin as the
    // target.
    auto* object = qobject_cast<AutomatableObject*>(target);
    return object ? object->runtimeObject() : nullptr;
}

bool isTargets(const ManagedRelationshipChangeEvent* event)
{
    return event->relationship()->description()->name == "targets";
}

} // namespace

RuntimeSidechain* Sidechain::runtimeSidechain() const
{
    return qobject_cast<RuntimeSidechain*>(runtimeEffect());
}

void Sidechain::setSolo(bool solo)
{
    if (RuntimeSidechain* twin = runtimeSidechain())
        twin->setSolo(solo);
}

void Sidechain::initialized()
{
    MixerEffect::initialized();
    setRuntimeEffect(new RuntimeSidechain(id(), this));
}

void Sidechain::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (isTargets(event)) {
        if (RuntimeSidechain* twin = runtimeSidechain())
            twin->addTarget(targetTwin(event->destination()));
    }
    MixerEffect::destinationAdded(event);
}

void Sidechain::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    // The target is asked for its twin again here, so it must still have the one that was added
    // for the removal to match.
    if (isTargets(event)) {
        if (RuntimeSidechain* twin = runtimeSidechain())
            twin->removeTarget(targetTwin(event->destination()));
    }
    MixerEffect::destinationRemoved(event);
}
