#pragma once

#include "CurveStrategy.h"
#include "LightWeightMigrationPolicy.h"

#include <QString>
#include <QUuid>

class Model;
class MigrationContext;

// The effect envelopes of legacy layers become effects on the layer's group track and automation
// curves of the properties they drive: volume, pitch and start offset of instruments, sends,
// channel mixes, the spatialiser's pan blend and the parameters of built-in and engine effects.
// Every legacy segment becomes two segments joined at its middle, with shapes fitted to the
// legacy curve at a quarter and three quarters; curves landing on one property merge.
class MorvikEventEnvelopeToAutomationCurvePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MorvikEventEnvelopeToAutomationCurvePolicy();

    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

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

    // A plug-in effect over the engine's own description of a legacy engine effect, with its
    // parameters; float parameters take linear curves or the effect model's. Null for another name.
    static ManagedObject* createLegacyPluginEffect(const QString& effectName, bool linearCurves, MigrationContext& context);
    // The effect a legacy effect name stands for, appended to the chain's effects: a built-in
    // effect, or a plug-in effect over the engine's unit whose float parameters take linear
    // curves. Null, and nothing appended, for another name.
    static ManagedObject* createLegacyEffect(const QString& effectName, ManagedObject* effectChain, MigrationContext& context);

private:
    void convertEnvelopePoints(ManagedObject* envelope, ManagedObject* curve, MigrationContext& context);
    ManagedObject* ensureEnvelopeEffect(ManagedObject* envelope, ManagedObject* groupTrack, MigrationContext& context);
    ManagedObject* createEnvelopeEffect(const QString& effectName, ManagedObject* effectChain, MigrationContext& context);
    void automateSendProperty(ManagedObject* groupTrack, ManagedObject* curve, const QString& className,
        const QByteArray& propertyName, MigrationContext& context);
    void migrateEffectParameterEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migrateChannelMixEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migrateEngineEffectEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migratePanLevelEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migrateModuleEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migrateOcclusionEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);
    void migrateReverbBalanceEnvelope(ManagedObject* envelope, ManagedObject* curve, ManagedObject* groupTrack,
        MigrationContext& context);

    bool mMappingsAdded = false;
    // The effect made or found for the latest envelope that needed one, and the name of the
    // latest envelope without a parent name; both belong to one group track.
    ManagedObject* currentEffect = nullptr;
    QString currentEffectEnvelopeName;
    QUuid currentGroupTrackId;
};
