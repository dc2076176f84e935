/*
 * Copies the bank's build encodings onto an audio table as one encoding setting per platform,
 * after the base policy has migrated the ordinary relationships.
 */
#include "AddEncodingSettingToAudioTablePolicy.h"

#include "BuildEncoding.h"
#include "MigrationContext.h"

AddEncodingSettingToAudioTablePolicy::AddEncodingSettingToAudioTablePolicy() = default;

void AddEncodingSettingToAudioTablePolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    // The context holds the objects of the bank file being migrated, its build settings among them.
    const BuildEncodingTable bank = readBuildSettingEncodings(context.sourceObjects());
    const QMap<int, QUuid>& platforms = platformIdsByHardwareType(&context);
    for (auto it = platforms.cbegin(); it != platforms.cend(); ++it) {
        // A platform whose hardware type has no entry in the bank's table gets no setting, so no
        // encoding is made up for it.
        if (bank.contains(it.key()))
            addEncodingSettingForPlatform(destination, it.value(), it.key(), { bank.value(it.key()) }, context);
    }
}
