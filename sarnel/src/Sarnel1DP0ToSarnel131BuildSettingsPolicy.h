#pragma once

#include "LightWeightMigrationPolicy.h"

// The developer preview offered MP3 and XWMA compression, which later versions do not: such
// settings leave a build setting, and an active one gives way to the last Vorbis setting.
class Sarnel1DP0ToSarnel131BuildSettingsPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE Sarnel1DP0ToSarnel131BuildSettingsPolicy();

    // Runs once the build setting's relationships are migrated, before the path properties.
    void completeMigration(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
};
