#pragma once

#include "LightWeightMigrationPolicy.h"

// The voice-stealing behaviours of 01.05.00 are renumbered in 01.07.00 (0 → 2, 1 → 0, 2 → 3);
// a max-playback behaviour that a legacy import stored already in the new numbering wins.
class RemapVoiceStealingBehaviourEnumPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE RemapVoiceStealingBehaviourEnumPolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
};
