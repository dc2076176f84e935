#pragma once

#include "LightWeightMigrationPolicy.h"

#include <QHash>
#include <QUuid>

// An instrument's start offset was a time in milliseconds up to 01.07.00 and is a percentage of
// its source's length from 01.08.00 on: the offset itself, automation points on it and the
// depths of modulators on it are converted with the length of the instrument's source, which
// for a nested event is read from that event's own file.
class ModuleStartOffsetSecondsToPercentagePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE ModuleStartOffsetSecondsToPercentagePolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    // The length in seconds of what the instrument plays; 10 when it cannot be told.
    double moduleSourceLength(const ManagedObject* module, MigrationContext& context);

private:
    double audioFileLength(const ManagedObject* audioFile, MigrationContext& context);
    double eventLength(const ManagedObject* event, MigrationContext& context);
    QString fileCarrying(const QUuid& id, MigrationContext& context);

    QHash<QUuid, double> mAudioFileLengths;
    QHash<QUuid, double> mEventLengths;
    QHash<QUuid, QString> mFileOfId;
    bool mFilesIndexed = false;
};
