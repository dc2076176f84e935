/*
 * Switches a fixed list of objects between two lifecycle states and counts each switch on a token
 * for the object's file, up on redo and down on undo, so that an undone change cancels out.
 */
#include "ManagedObjectLifecycleCommand.h"

#include "ManagedObject.h"
#include "UndoManager.h"

ManagedObjectLifecycleCommand::ManagedObjectLifecycleCommand(const QList<ManagedObjectPtr>& objects,
    int redoState, int undoState, bool undoable, EditCommandGroup* parent)
    : EditCommand(parent)
    , mObjects(objects)
    , mRedoState(redoState)
    , mUndoState(undoState)
    , mUndoable(undoable)
{
    // Also outside a macro: an edit applied at once still has to reach the file on save.
    mTokens.reserve(mObjects.size());
    // One token per object in the same order, because redo and undo pair the two lists by index.
    for (const ManagedObjectPtr& object : qAsConst(mObjects))
        mTokens.append(FileChangeToken(object->fileMapper()));
}

void ManagedObjectLifecycleCommand::redo()
{
    for (int i = 0; i < mObjects.size(); ++i) {
        mObjects.at(i)->setState(static_cast<ManagedObject::State>(mRedoState));
        mTokens[i].countUp();
    }
}

void ManagedObjectLifecycleCommand::undo()
{
    for (int i = 0; i < mObjects.size(); ++i) {
        mObjects.at(i)->setState(static_cast<ManagedObject::State>(mUndoState));
        mTokens[i].countDown();
    }
}

void ManagedObjectLifecycleCommand::insertUnrecorded(ManagedObject* object)
{
    FileChangeToken token(object->fileMapper());
    object->setState(ManagedObject::Inserted);
    token.countUp();
}

// The copy takes new tokens from the objects' present file mappers and belongs to no group.
EditCommand* ManagedObjectLifecycleCommand::clone() const
{
    return new ManagedObjectLifecycleCommand(mObjects, mRedoState, mUndoState, mUndoable);
}
