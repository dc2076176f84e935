/*
 * Computes the destination's "pitchAtMinimum" from the source modulator's root and the minimum of
 * the parameter it modulates. Other properties, and cases without a usable ratio, take the
 * inherited migration.
 */
#include "InitializeAutoPitchAtMinimumPolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"

InitializeAutoPitchAtMinimumPolicy::InitializeAutoPitchAtMinimumPolicy() = default;

QVariant InitializeAutoPitchAtMinimumPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    if (destination.description()->name != "pitchAtMinimum")
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
    const ManagedObject* modulator = source.owner();
    const ManagedProperty* root = modulator->property("root");
    const ManagedProperty* atZero = modulator->property("vkr_startAutoPitchAtZero");
    const double rootValue = root ? root->value().toDouble() : 0.0;
    // A missing flag counts as set. The root must be positive, as it is the divisor below.
    if ((!atZero || atZero->value().toBool()) && rootValue > 0.0) {
        const ManagedObject* parameter = firstDestination(firstDestination(modulator, "objectBeingModulated"), "parameter");
        const ManagedProperty* minimum = parameter ? parameter->property("minimum") : nullptr;
        // A minimum of 220 with a root of 440 gives 0.5. A minimum of zero or less falls through
        // to the inherited migration.
        if (minimum && minimum->value().toDouble() > 0.0)
            return float(minimum->value().toDouble() / rootValue);
    }
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}
