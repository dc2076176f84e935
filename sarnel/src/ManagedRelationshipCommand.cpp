/*
 * Runs and reverts single link edits on a relationship. The base class loads both objects, holds a
 * file token for each encoded side, and wraps every run in the same steps: test whether it
 * applies, make sure there is a batch, count the tokens, then call the subclass's apply or revert.
 * Insert and remove mirror each other through insertBothSides and removeBothSides, and a move is
 * its own reverse.
 */
#include "ManagedRelationshipCommand.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectChangeBatch.h"
#include "ManagedRelationship.h"
#include "RelationshipDescription.h"
#include "UndoManager.h"

namespace {
// An object without an entity does not count as unsupported.
bool undoUnsupported(const ManagedObject* object)
{
    return object->entity() && !object->entity()->isUndoSupported();
}
} // namespace

ManagedRelationshipCommand::ManagedRelationshipCommand(
    ManagedRelationship* relationship, ManagedObject* destination, int index, EditCommandGroup* parent)
    : EditCommand(parent)
    , mRelationship(relationship)
    , mInverse(relationship->inverseRelationship(destination))
    , mOwner(relationship->owner())
    , mDestination(destination)
    , mIndex(index)
{
    // The tokens count only for files whose objects are read: objects read lazily are read in full first,
    // else the edit would never be written.
    mOwner->ensureLoaded();
    if (destination)
        destination->ensureLoaded();
    // Also outside a macro: an edit applied at once still has to reach the file on save.
    if (relationship->description()->encodingMethod != EncodingMethod::None)
        mOwnerToken = FileChangeToken(mOwner->fileMapper());
    // A null destination has no inverse, so the pointer is followed only when there is one.
    if (mInverse && mInverse->description()->encodingMethod != EncodingMethod::None)
        mDestinationToken = FileChangeToken(destination->fileMapper());
}

bool ManagedRelationshipCommand::isApplicable() const
{
    return isApplicableBetween(mOwner.data(), mDestination.data());
}

bool ManagedRelationshipCommand::isApplicableBetween(ManagedObject* owner, ManagedObject* destination)
{
    owner->ensureLoaded();
    destination->ensureLoaded();
    // The states are read after loading, since an object not yet read could not show that it was
    // removed. Two removed ends may still be linked or unlinked; with just one removed, the edit
    // is dropped if that one's entity has no undo support.
    const bool ownerRemoved = owner->state() == ManagedObject::Removed;
    const bool destinationRemoved = destination->state() == ManagedObject::Removed;
    if (ownerRemoved && destinationRemoved)
        return true;
    if (ownerRemoved && undoUnsupported(owner))
        return false;
    if (destinationRemoved && undoUnsupported(destination))
        return false;
    return true;
}

void ManagedRelationshipCommand::redo()
{
    run(true);
}

void ManagedRelationshipCommand::undo()
{
    run(false);
}

void ManagedRelationshipCommand::run(bool forward)
{
    // Leaves before the tokens are touched, so a skipped run does not count as a file change.
    if (!isApplicable())
        return;
    // Run alone (not by a group), the command delivers its own events.
    std::unique_ptr<ManagedObjectChangeBatch> ownBatch;
    if (!mBatch) {
        ownBatch.reset(new ManagedObjectChangeBatch);
        mBatch = ownBatch.get();
    }
    if (forward) {
        mOwnerToken.countUp();
        mDestinationToken.countUp();
        apply();
    } else {
        mOwnerToken.countDown();
        mDestinationToken.countDown();
        revert();
    }
    if (ownBatch) {
        // Cleared before the commit, as the batch ends with this call; a pointer left behind would
        // make the next run write into a destroyed batch.
        mBatch = nullptr;
        ownBatch->commit();
    }
}

ManagedRelationshipInsertCommand::ManagedRelationshipInsertCommand(
    ManagedRelationship* relationship, int index, ManagedObject* destination, EditCommandGroup* parent)
    : ManagedRelationshipCommand(relationship, destination, index, parent)
{
}

EditCommand* ManagedRelationshipInsertCommand::clone() const
{
    return new ManagedRelationshipInsertCommand(mRelationship, mIndex, mDestination.data());
}

void ManagedRelationshipInsertCommand::apply()
{
    // The -1 appends the owner to the inverse list, since a new link has no earlier place there to
    // return to.
    mRelationship->insertBothSides(mBatch, mIndex, mDestination.data(), -1);
}

void ManagedRelationshipInsertCommand::revert()
{
    mRelationship->removeBothSides(mBatch, mDestination.data());
}

ManagedRelationshipRemoveCommand::ManagedRelationshipRemoveCommand(
    ManagedRelationship* relationship, ManagedObject* destination, EditCommandGroup* parent)
    : ManagedRelationshipCommand(relationship, destination, -1, parent)
{
}

EditCommand* ManagedRelationshipRemoveCommand::clone() const
{
    // The positions are not copied, because apply() finds them again.
    return new ManagedRelationshipRemoveCommand(mRelationship, mDestination.data());
}

void ManagedRelationshipRemoveCommand::apply()
{
    // Both positions are read when the command runs, not when it is built, because commands run in
    // between may have shifted the lists. They must be read before the removal: taking B out of
    // [A, B, C] notes 1, and the undo puts it back there.
    mIndex = mRelationship->indexOf(mDestination.data());
    mInverseIndex = mInverse ? mInverse->indexOf(mOwner.data()) : 0;
    mRelationship->removeBothSides(mBatch, mDestination.data());
}

void ManagedRelationshipRemoveCommand::revert()
{
    mRelationship->insertBothSides(mBatch, mIndex, mDestination.data(), mInverseIndex);
}

ManagedRelationshipMoveCommand::ManagedRelationshipMoveCommand(
    ManagedRelationship* relationship, int index, ManagedObject* destination, EditCommandGroup* parent)
    : ManagedRelationshipCommand(relationship, destination, index, parent)
{
}

EditCommand* ManagedRelationshipMoveCommand::clone() const
{
    return new ManagedRelationshipMoveCommand(mRelationship, mIndex, mDestination.data());
}

void ManagedRelationshipMoveCommand::swapPosition()
{
    // Read before the move, then kept as the next target, so the same code goes both ways. Moving
    // C to 0 in [A, B, C] gives [C, A, B] and leaves mIndex at 2; the undo moves C back to 2 and
    // leaves 0 for the redo.
    const int current = mRelationship->indexOf(mDestination.data());
    mRelationship->moveDestination(mBatch, mIndex, mDestination.data());
    mIndex = current;
}

void ManagedRelationshipMoveCommand::apply()
{
    swapPosition();
}

void ManagedRelationshipMoveCommand::revert()
{
    swapPosition();
}
