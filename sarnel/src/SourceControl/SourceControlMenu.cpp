/*
 * Builds the menu once, in the constructor, from the selection and the project's state at that
 * moment. Item actions come first, then the project commands, of which sync, revert and local
 * changes need the project file to be in the depot. The lock slots pass the stored selection back
 * to the data set.
 */
#include "SourceControlMenu.h"

#include "CommitChangesCommand.h"
#include "Entity.h"
#include "IdentifyLocalChangesCommand.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlFileState.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControlCommand.h"
#include "Workspace.h"

#include <algorithm>

namespace {

// A null object, or one without an entity, is not lockable.
bool isLockable(const ManagedObject* object)
{
    const Entity* entity = object ? object->entity() : nullptr;
    return entity
        && (entity->isOfType(QStringLiteral("MixerBus"), true) || entity->isOfType(QStringLiteral("MixerVCA"), true)
            || entity->isOfType(QStringLiteral("Event"), true));
}

// Null when a link of the chain from data set to mixer is absent; value(0) gives null for an empty
// list.
ManagedObject* masterBusOf(SourceControlDataSet* dataSet)
{
    ManagedObjectDataSet* objects = dataSet ? dataSet->objectDataSet() : nullptr;
    const auto* root = objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
    ManagedObject* mixer = root ? root->mixer() : nullptr;
    return mixer ? mixer->relationshipDestinations("masterBus").value(0) : nullptr;
}

} // namespace

SourceControlMenu::SourceControlMenu(
    SourceControlDataSet* dataSet, const QList<ManagedObject*>& objects, bool withItemActions, QWidget* parent)
    : QMenu(parent)
    , mObjects(objects)
    , mDataSet(dataSet)
{
    SourceControlProvider* provider = dataSet ? dataSet->currentSourceControlProvider() : nullptr;
    setTitle(provider ? provider->name() : QString());
    if (!objects.isEmpty() && withItemActions) {
        addCommandAction(this, new SyncSelectedItemsCommand(dataSet, objects));
        // A single object that cannot be locked hides both lock actions. The emptiness test above
        // matters, as all_of is true for an empty list.
        if (std::all_of(objects.cbegin(), objects.cend(), isLockable))
            addLockActions();
        addSeparator();
    }
    const bool inDepot = dataSet && dataSet->isProjectFileInDepot();
    if (inDepot)
        addCommandAction(this, new SyncDataSetCommand(dataSet));
    addCommandAction(this, new CommitChangesCommand(dataSet));
    if (inDepot) {
        addSeparator();
        addCommandAction(this, new RevertChangesCommand(dataSet));
        addCommandAction(this, new IdentifyLocalChangesCommand(dataSet));
    }
}

void SourceControlMenu::addLockActions()
{
    // A mixed selection offers both actions: with one object locked and one not, Lock and Unlock
    // both appear.
    bool anyUnlocked = false;
    bool anyLocked = false;
    for (ManagedObject* object : qAsConst(mObjects)) {
        const bool locked = mDataSet->fileState(object) == FileLockedByUser;
        anyLocked = anyLocked || locked;
        anyUnlocked = anyUnlocked || !locked;
    }
    // The special wording applies only when the master bus is the sole object selected.
    const bool masterBusAlone = mObjects.size() == 1 && mObjects.first() == masterBusOf(mDataSet);
    if (anyUnlocked)
        addAction(masterBusAlone ? tr("Lock Master Bus") : tr("Lock"), this, &SourceControlMenu::lockItems);
    if (anyLocked)
        addAction(masterBusAlone ? tr("Unlock Master Bus") : tr("Unlock"), this, &SourceControlMenu::unlockItems);
}

void SourceControlMenu::lockItems()
{
    // The whole selection is passed, including objects that are already locked.
    mDataSet->lockObjects(mObjects);
}

void SourceControlMenu::unlockItems()
{
    mDataSet->unlockObjects(mObjects);
}
