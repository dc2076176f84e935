#pragma once

#include "LightWeightMigrationPolicy.h"

// Instruments of 01.08.00 projects under the playback rules of 01.09.00: the time-lock and
// cut-off overrides become the async and cut-off flags, single sounds on the timeline loop, and
// sound volumes are rescaled.
class RemapAsyncCutoffAndLoopingPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE RemapAsyncCutoffAndLoopingPolicy();

    void migrateProperties(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    // Whether the project was written before 01.07.00 (with the volume scale of that time);
    // read once per step from the project file in the project folder.
    bool isOldProject(MigrationContext& context);
    // A modulator on the volume that changes it (a randomizer of amount 0 does not).
    static bool hasVolumeModulation(const ManagedObject* module);

private:
    QVariant cutoffValue(const ManagedObject* module) const;
    QVariant volumeValue(const ManagedProperty& source, MigrationContext& context);

    QVariant mOldProject;
};
