#pragma once

#include "LightWeightMigrationPolicy.h"

#include <QMultiHash>
#include <QUuid>

// Points of a sound's volume automation in 01.08.00 were relative to the sound's own volume;
// from 01.09.00 they are absolute, so they get the sound's volume added (limited to -80..10 dB).
// The first point met of a sound decides which curves change: every timeline curve of its track
// when it lies on one, else that parameter curve alone.
class AdjustAutomationPointForSoundVolumePolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE AdjustAutomationPointForSoundVolumePolicy();

    QVariant migratePropertyValue(
        const ManagedProperty& source, const ManagedProperty& destination, MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

private:
    // Sound id to the ids of the curves whose points are adjusted.
    QMultiHash<QUuid, QUuid> mCurvesBySound;
};
