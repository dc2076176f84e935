#pragma once

#include "LightWeightMigrationPolicy.h"

// An audio table encoded as its bank's build settings said until 01.07.00; from 01.08.00 on it
// carries an encoding setting per platform, copied from the build settings of its bank's file.
class AddEncodingSettingToAudioTablePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE AddEncodingSettingToAudioTablePolicy();

    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
};
