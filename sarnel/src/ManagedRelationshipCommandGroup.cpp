#include "ManagedRelationshipCommandGroup.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipCommand.h"
#include "RelationshipDescription.h"

ManagedRelationshipCommandGroup::ManagedRelationshipCommandGroup(EditCommandGroup* parent)
    : EditCommandGroup(parent)
{
}

void ManagedRelationshipCommandGroup::redo()
{
    run(true);
}

void ManagedRelationshipCommandGroup::undo()
{
    run(false);
}

void ManagedRelationshipCommandGroup::run(bool forward)
{
    ManagedObjectChangeBatch batch;
    for (EditCommand* command : qAsConst(mCommands))
        static_cast<ManagedRelationshipCommand*>(command)->setBatch(&batch);
    if (forward)
        EditCommandGroup::redo();
    else
        EditCommandGroup::undo();
    batch.commit();
    for (EditCommand* command : qAsConst(mCommands))
        static_cast<ManagedRelationshipCommand*>(command)->setBatch(nullptr);
}

EditCommand* ManagedRelationshipCommandGroup::clone() const
{
    auto* group = new ManagedRelationshipCommandGroup;
    cloneChildrenInto(group);
    return group;
}

bool ManagedRelationshipCommandGroup::isUndoable() const
{
    auto undoSupported = [](const ManagedObject* object) {
        return !object->entity() || object->entity()->isUndoSupported();
    };
    for (const EditCommand* command : mCommands) {
        const auto* child = static_cast<const ManagedRelationshipCommand*>(command);
        if (!undoSupported(child->owner()) && !undoSupported(child->destination()))
            continue;
        if (child->relationship()->description()->storageType == StorageType::Persistent)
            return true;
        if (child->inverse() && child->inverse()->description()->storageType == StorageType::Persistent)
            return true;
    }
    return false;
}
