#pragma once

#include "LightWeightMigrationPolicy.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QIODevice;

// Turns the objects of a decoded legacy project or workspace into a workspace of the first
// release schema: the workspace with its master folders, master bank and shared reverb return,
// events with their routing, tracks, instruments with their audio files, parameters, banks and
// envelope points. Each pair of source and destination entity has its own conversion.
class MorvikToWorkspaceMigrationPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MorvikToWorkspaceMigrationPolicy();

    void migrateProperties(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;

    // Writes a decoded legacy graph as the one object file the conversion step reads: every
    // object the root reaches, whatever the encoding of the relationship that reaches it.
    static void writeDecodedFile(QIODevice* device, const QString& modelName, ManagedObject* root);
    // The same as the whole new content of the file at `path`: false with the file and the system's reason
    // in `error` when a write fails, the earlier file then kept.
    static bool writeDecodedFile(const QString& path, const QString& modelName, ManagedObject* root, QString& error);

    // Legacy priorities (0..255, higher first) as the five priority steps of an event.
    static int priorityFromLegacy(int priority);
    static int maxVoicesFromLegacy(int maxPlaybacks);
    static int voiceStealingFromLegacy(const QString& behaviour);
    // The audio base directory widened to hold a file in `folder`: their common leading
    // folders, compared whole, so "C:/A/B2" does not count as inside "C:/A/B".
    static QString widenedBaseDirectory(const QString& base, const QString& folder);

    // The reverb effect settings of a legacy reverb definition, in the order they are written.
    static QList<QPair<QByteArray, float>> convertReverbProperties(const ManagedObject* reverbDefinition);

private:
    // Appends a relationship mapping once per instance (the instance serves every run).
    void ensureRelationshipMapping(const QByteArray& from, const QByteArray& to);
    // Fills every relationship of a created object that names an entity to generate.
    void generateRequired(ManagedObject* object, MigrationContext& context);
    void migrateWorkspace(ManagedObject* source, ManagedObject* workspace, const MigrationMapping* mapping,
        MigrationContext& context);
    void migrateBankEvents(ManagedObject* source, ManagedObject* bank, MigrationContext& context);
    void migrateEvent(ManagedObject* source, ManagedObject* event, const MigrationMapping* mapping,
        MigrationContext& context);
    // The layer's instruments, with crossfades where one overlaps the next.
    void migrateLayer(ManagedObject* source, ManagedObject* track, const MigrationMapping* mapping,
        MigrationContext& context);
    void migrateSound(ManagedObject* source, ManagedObject* instrument, const MigrationMapping* mapping,
        MigrationContext& context, bool single);
    void migrateTimeline(ManagedObject* source, ManagedObject* timeline, const MigrationMapping* mapping,
        MigrationContext& context);
    // An event with a cone gets an angle parameter that turns its master track's volume down
    // from the inside to the outside angle.
    void migrateCone(ManagedObject* source, ManagedObject* event, ManagedObject* masterTrack, MigrationContext& context);
    // A game parameter's scale over its legacy range; the distance parameter's widened to it.
    void migrateParameter(ManagedObject* source, ManagedObject* parameter, const MigrationMapping* mapping,
        MigrationContext& context);
    void migrateReverbDefinition(ManagedObject* source, ManagedObject* snapshot, const MigrationMapping* mapping,
        MigrationContext& context);
    ManagedObject* audioFileFor(const QString& path, MigrationContext& context);
};
