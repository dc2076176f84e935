#pragma once

#include "LightWeightMigrationPolicy.h"

// Eight effects that 01.08.00 stored as plug-in effects of our own plug-in set are built-in
// effects from 01.09.00 on: the effect takes the built-in entity its plug-in identifier names,
// the plug-in parameters' values move into its properties, and automation tracks and snapshot
// properties on those parameters are redirected to the properties. One instance serves each of
// the step's mappings (effects, tracks, snapshot properties); they share the step's tables.
class ConvertZEVOPluginEffectToBuiltInPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE ConvertZEVOPluginEffectToBuiltInPolicy();

    QString destinationEntityName(ManagedObject* source, MigrationContext& context) override;
    void migrateProperties(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;
};
