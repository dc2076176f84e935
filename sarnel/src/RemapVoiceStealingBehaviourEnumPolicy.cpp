/*
 * Renumbers the stealing behaviour while properties are migrated, unless the destination already
 * holds a value.
 */
#include "RemapVoiceStealingBehaviourEnumPolicy.h"

#include "ManagedProperty.h"
#include "PropertyDescription.h"

RemapVoiceStealingBehaviourEnumPolicy::RemapVoiceStealingBehaviourEnumPolicy() = default;

QVariant RemapVoiceStealingBehaviourEnumPolicy::migratePropertyValue(
    const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context)
{
    // Mapped properties run before same-named copies: a value already given stays.
    if (destination.isSet())
        return destination.storedValue();
    const QByteArray& name = source.description()->name;
    // The old and new numbers overlap, so the mapping must be applied just once: a second pass
    // would turn 0 into 2 and then into 3.
    if (name == "voiceStealing" || name == "soundStealing") {
        switch (source.value().toInt()) {
        case 0:
            return 2;
        case 1:
            return 0;
        case 2:
            return 3;
        default:
            return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
        }
    }
    // Already in the new numbering, so a stored 2 stays 2; an unset source gives an invalid
    // variant rather than a number.
    if (name == "vkr_MaxPlaybacksBehavior")
        return source.isSet() ? QVariant(source.storedValue().toInt()) : QVariant();
    return LightWeightMigrationPolicy::migratePropertyValue(source, destination, context);
}
