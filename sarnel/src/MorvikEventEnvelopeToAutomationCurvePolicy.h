#pragma once

#include "LightWeightMigrationPolicy.h"

// The effect envelopes of legacy layers. Turning them into effects and automation curves is not
// done yet: an envelope's curve is left unplaced, so it is not written, and each is logged.
class MorvikEventEnvelopeToAutomationCurvePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MorvikEventEnvelopeToAutomationCurvePolicy();

    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
};
