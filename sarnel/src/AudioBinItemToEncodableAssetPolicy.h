#pragma once

#include "BuildEncoding.h"
#include "LightWeightMigrationPolicy.h"

#include <QHash>
#include <QSet>
#include <QUuid>

// Until 01.07.00 audio files were items of an audio bin with a stored file path, encoded as
// their banks' build settings said; from 01.08.00 on they are assets with a path below the
// assets folder and encoding settings of their own where they differ from what their folder
// passes down. A scan of the whole project before the first file works out which assets stream
// and which assets and folders need settings of their own.
class AudioBinItemToEncodableAssetPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE AudioBinItemToEncodableAssetPolicy();

    QString destinationEntityName(ManagedObject* source, MigrationContext& context) override;
    void prepare(MigrationContext& context, const MigrationMapping& mapping) override;
    void migrateProperties(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    // What the scan of a step finds.
    struct ScanState
    {
        QSet<QUuid> streamingAssets;
        // Every audio-bin folder but the master: the names from the top down, each with "/".
        QHash<QUuid, QString> folderPaths;
        QUuid masterFolderId;
        QUuid masterBankId;
        QHash<QUuid, BuildEncodingTable> bankEncodings;
        QHash<QUuid, BuildEncodingTable> assetEncodings;
        QSet<QString> usedAssetPaths;
        QString audioBaseDirectory;
    };
    const ScanState& scanState() const { return mState; }

    static void scanAudioProject(ScanState& state, MigrationContext& context);

private:
    QString assetPathFromFilePath(const ManagedObject* item, const QString& stored, MigrationContext& context);
    void addAssetEncodingSettings(ManagedObject* asset, MigrationContext& context);

    ScanState mState;
};
