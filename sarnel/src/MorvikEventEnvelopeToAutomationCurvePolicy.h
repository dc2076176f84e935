#pragma once

#include "CurveStrategy.h"
#include "LightWeightMigrationPolicy.h"

#include <QString>

class Model;

// The effect envelopes of legacy layers. Turning them into effects and automation curves is not
// done yet: an envelope's curve is left unplaced, so it is not written, and each is logged. The
// value conversions the placing builds on are here: which property a legacy effect parameter
// becomes, its value in that property's unit, the range automation of a property keeps to, and
// the curve shapes that approximate legacy segments.
class MorvikEventEnvelopeToAutomationCurvePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MorvikEventEnvelopeToAutomationCurvePolicy();

    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;

    // The property a legacy effect's parameter becomes; empty when there is none.
    static QString legacyEffectParameterName(const QString& effectName, int index);
    // The class owning that property (a schema entity or a legacy engine-effect name); empty when none.
    static QString legacyEffectTargetClass(const QString& effectName, int index);
    // A normalised legacy value (0..1) in the unit of the property it becomes.
    static float convertLegacyEffectValue(const QString& effectName, int index, float x);
    // The range automation of a class's property keeps to: the class's own entry, else the first
    // valid one of its super entities in `model`, breadth first; null when none.
    static CurveStrategyPointer automationValueRange(const QString& className, const QString& propertyName,
        const Model* model);
    // The legacy segment from f to h at fraction t for the segment flags (1 smooth, 4 exponential,
    // 8 cubic, else linear).
    static float legacySegmentValue(int flags, float f, float h, float t);
    // The curve shape of a segment from a to b that passes c at its middle, on the range's
    // position scale; 0 when the three values are not in order.
    static float fitCurveShape(float a, float b, float c, const CurveStrategyPointer& range);
};
