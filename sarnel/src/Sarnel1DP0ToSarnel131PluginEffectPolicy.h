#pragma once

#include "LightWeightMigrationPolicy.h"

// A plug-in effect of the developer preview carried its plug-in's identifier, name and
// parameters itself; from 01.03.01 on they belong to a `Plugin` object the effect owns.
class Sarnel1DP0ToSarnel131PluginEffectPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE Sarnel1DP0ToSarnel131PluginEffectPolicy();

    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
};
