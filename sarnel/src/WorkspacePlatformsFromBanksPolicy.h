#pragma once

#include "BuildEncoding.h"
#include "LightWeightMigrationPolicy.h"

// Projects before 01.08.00 encoded per target through the master bank's build settings; from
// 01.08.00 on the workspace has platforms. When the workspace file is migrated, one platform per
// build setting of the master bank is made, with an encoding setting of the bank's encoding, and
// published for the step's audio-table and asset policies.
class WorkspacePlatformsFromBanksPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE WorkspacePlatformsFromBanksPolicy();

    void prepare(MigrationContext& context, const MigrationMapping& mapping) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    // A platform of the hardware type with one encoding setting, recorded for the step.
    static ManagedObject* createPlatformWithEncoding(
        MigrationContext& context, int hardwareType, int format, int value, int speakerFormat);

private:
    BuildEncodingTable mMasterBankEncodings;
};
