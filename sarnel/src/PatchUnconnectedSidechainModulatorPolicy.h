#pragma once

#include "LightWeightMigrationPolicy.h"

#include <QHash>
#include <QUuid>

// A side-chain modulator of 01.08.00 connected to no side-chain listened to the event's master
// output; it is connected to a side-chain effect at the end of the event's master track, one
// shared by every such modulator of the event.
class PatchUnconnectedSidechainModulatorPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE PatchUnconnectedSidechainModulatorPolicy();

    void completeMigration(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

private:
    // Master track id to the side-chain effect its unconnected modulators are attached to.
    QHash<QUuid, QUuid> mSidechainByMaster;
};
