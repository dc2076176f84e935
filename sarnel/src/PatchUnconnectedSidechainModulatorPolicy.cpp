/*
 * Gives modulators that had no side-chain source in the old file one at the end of the master's
 * effect chain. The first such modulator finds or creates the Sidechain effect and records its id
 * under the master's id; later ones reuse it, so two unconnected modulators share one effect.
 * finalize() drops the record.
 */
#include "PatchUnconnectedSidechainModulatorPolicy.h"

#include "ManagedObject.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"

PatchUnconnectedSidechainModulatorPolicy::PatchUnconnectedSidechainModulatorPolicy() = default;

// Runs once every relationship of the file is migrated, so that the master track's chain holds
// all its effects and the new side-chain effect goes at its end.
void PatchUnconnectedSidechainModulatorPolicy::completeMigration(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::completeMigration(source, destination, mapping, context);
    // A modulator already connected in the source keeps its own connection.
    if (firstDestination(source, "sidechains"))
        return;
    ManagedObject* master = context.firstDestinationObjectOfType(QStringLiteral("EventMixerMaster"));
    ManagedRelationship* targets = destination->relationship("sidechains");
    if (!master || !targets)
        return;
    auto recorded = mSidechainByMaster.constFind(master->id());
    if (recorded == mSidechainByMaster.cend()) {
        ManagedObject* chain = firstDestination(master, "effectChain");
        ManagedRelationship* effects = chain ? chain->relationship("effects") : nullptr;
        if (!effects)
            return;
        const QList<ManagedObjectPtr>& held = effects->storedDestinations();
        ManagedObject* last = held.isEmpty() ? nullptr : held.last().data();
        // A chain that already ends in a Sidechain needs no second one; an empty chain gets its
        // first.
        if (!isOfType(last, QStringLiteral("Sidechain"))) {
            last = context.createDestinationObject(QStringLiteral("Sidechain"), QUuid::createUuid());
            if (!last)
                return;
            effects->addDestinationWithoutUndo(last);
        }
        // Recorded only once the effect exists, so a failed creation is tried again for the next
        // modulator.
        recorded = mSidechainByMaster.insert(master->id(), last->id());
    }
    if (ManagedObject* sidechain = context.destinationObject(recorded.value()))
        targets->addDestinationWithoutUndo(sidechain);
}

void PatchUnconnectedSidechainModulatorPolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // The ids belong to one migration and must not be found by the next.
    mSidechainByMaster.clear();
}
