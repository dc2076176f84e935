/*
 * Splits one source curve into two destination values: the policy is asked once for the minimum
 * and once for the maximum, and parses the curve text each time.
 */
#include "RemoveParameterAutomationScaleMigrationPolicy.h"

#include "CurveStrategy.h"
#include "ManagedProperty.h"
#include "PropertyDescription.h"

RemoveParameterAutomationScaleMigrationPolicy::RemoveParameterAutomationScaleMigrationPolicy() = default;

QVariant RemoveParameterAutomationScaleMigrationPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    const QByteArray& to = destination.description()->name;
    if (source.description()->name != "curve" || (to != "minimum" && to != "maximum"))
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
    // A curve text that does not parse gives a range of 0 to 0.
    const CurveStrategyPointer curve = CurveStrategy::fromString(source.value());
    if (!curve)
        return 0.0f;
    // These are the end points, not the extremes: a curve running 0, 8, 5 gives 0 and 5.
    return to == "minimum" ? curve->startY() : curve->endY();
}
