#pragma once

#include "LightWeightMigrationPolicy.h"

// The auto-pitch flag "start at zero" of 01.08.00 goes; a modulator that started at zero gets
// the pitch at the parameter's minimum it stood for.
class InitializeAutoPitchAtMinimumPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE InitializeAutoPitchAtMinimumPolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
};
