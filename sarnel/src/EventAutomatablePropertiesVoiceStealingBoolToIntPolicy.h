#pragma once

#include "LightWeightMigrationPolicy.h"

// An event's voice stealing was on or off up to 01.03.01 and is a choice of behaviours from
// 01.05.00 on: on becomes 0 (oldest), off becomes 2.
class EventAutomatablePropertiesVoiceStealingBoolToIntPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE EventAutomatablePropertiesVoiceStealingBoolToIntPolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
};
