#include "MorvikEventEnvelopeToAutomationCurvePolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"

#include <QtGlobal>

MorvikEventEnvelopeToAutomationCurvePolicy::MorvikEventEnvelopeToAutomationCurvePolicy() = default;

void MorvikEventEnvelopeToAutomationCurvePolicy::migrateRelationships(
    ManagedObject* source, ManagedObject*, const MigrationMapping*, MigrationContext&)
{
    const ManagedProperty* name = source ? source->property("name") : nullptr;
    qWarning("Legacy envelope \"%s\" is not converted.", qPrintable(name ? name->value().toString() : QString()));
}
