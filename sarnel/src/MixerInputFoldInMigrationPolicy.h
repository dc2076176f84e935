#pragma once

#include "EncodingMethodMigrationPolicy.h"

#include <QHash>
#include <QSet>
#include <QUuid>

// Up to 01.05.00 every event's mixer input was a bus of its own file, and a nested event lived
// in its parent's file without a folder. From 01.07.00 on the event embeds its input and nested
// events are items of their parent. An old input that did more than a plain input can becomes a
// group bus the event's new input feeds; otherwise the new input feeds what the old one fed.
// Nested events move under their parent and take the name of the instrument that played them.
class MixerInputFoldInMigrationPolicy : public EncodingMethodMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MixerInputFoldInMigrationPolicy();

    QString destinationEntityName(ManagedObject* source, MigrationContext& context) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    void scanProjectFiles(MigrationContext& context);
    // The name part and the id of an input file's path.
    std::pair<QString, QUuid> parseInputFileName(const QString& path, MigrationContext& context) const;
    // "MixerGroup" for an input that has to stay a bus of its own, else empty.
    QString groupEntityForInput(const ManagedObject* input, MigrationContext& context);

private:
    void migrateEvent(ManagedObject* source, ManagedObject* destination, MigrationContext& context);

    bool mScanned = false;
    // Ids that snapshot and VCA files refer to from outside themselves.
    QSet<QUuid> mReferencedIds;
    QHash<QUuid, QString> mInputFiles;
};
