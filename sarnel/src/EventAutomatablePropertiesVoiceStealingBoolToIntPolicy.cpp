/*
 * Converts the value of one property during a migration and hands the others to the base class.
 */
#include "EventAutomatablePropertiesVoiceStealingBoolToIntPolicy.h"

#include "ManagedProperty.h"
#include "PropertyDescription.h"

EventAutomatablePropertiesVoiceStealingBoolToIntPolicy::EventAutomatablePropertiesVoiceStealingBoolToIntPolicy() = default;

QVariant EventAutomatablePropertiesVoiceStealingBoolToIntPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    if (source.description()->name != "voiceStealing")
        return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
    // An invalid QVariant reads as false, so a property without a value becomes 2.
    return source.value().toBool() ? 0 : 2;
}
