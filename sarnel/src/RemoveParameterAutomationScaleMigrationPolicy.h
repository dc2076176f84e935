#pragma once

#include "LightWeightMigrationPolicy.h"

// A game parameter of 01.05.00 reached its range through an automation scale curve; from
// 01.07.00 on it has a minimum and a maximum: the curve's values at its first and last points.
class RemoveParameterAutomationScaleMigrationPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE RemoveParameterAutomationScaleMigrationPolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
};
