#pragma once

#include "EditCommand.h"
#include "FileChangeToken.h"
#include "ManagedObjectPtr.h"

class ManagedObjectChangeBatch;
class ManagedRelationship;

// Base of the commands that change a relationship and its inverse together.
class ManagedRelationshipCommand : public EditCommand
{
public:
    ManagedRelationshipCommand(ManagedRelationship* relationship, ManagedObject* destination, int index,
        EditCommandGroup* parent = nullptr);

    void redo() override;
    void undo() override;

    ManagedRelationship* relationship() const { return mRelationship; }
    ManagedRelationship* inverse() const { return mInverse; }
    ManagedObject* owner() const { return mOwner.data(); }
    ManagedObject* destination() const { return mDestination.data(); }
    int index() const { return mIndex; }
    // Set by the group while it runs the command.
    void setBatch(ManagedObjectChangeBatch* batch) { mBatch = batch; }

    bool isApplicable() const;
    // Whether a change between the two can run: not while one of them alone is removed and its entity has no
    // undo (both removed is fine). Loads both first.
    static bool isApplicableBetween(ManagedObject* owner, ManagedObject* destination);

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;

    ManagedRelationship* mRelationship;
    ManagedRelationship* mInverse;
    ManagedObjectPtr mOwner;
    ManagedObjectPtr mDestination;
    ManagedObjectChangeBatch* mBatch = nullptr;
    FileChangeToken mOwnerToken;
    FileChangeToken mDestinationToken;
    int mIndex;
    int mInverseIndex = 0;

private:
    void run(bool forward);
};

// Inserts the destination at `index`, and the owner at the end of the inverse.
class ManagedRelationshipInsertCommand : public ManagedRelationshipCommand
{
public:
    ManagedRelationshipInsertCommand(ManagedRelationship* relationship, int index, ManagedObject* destination,
        EditCommandGroup* parent = nullptr);
    EditCommand* clone() const override;

protected:
    void apply() override;
    void revert() override;
};

// Removes the destination on both sides; undo puts both back at their former positions.
class ManagedRelationshipRemoveCommand : public ManagedRelationshipCommand
{
public:
    ManagedRelationshipRemoveCommand(
        ManagedRelationship* relationship, ManagedObject* destination, EditCommandGroup* parent = nullptr);
    EditCommand* clone() const override;

protected:
    void apply() override;
    void revert() override;
};

// Moves the destination within this side's list; the inverse is not changed.
class ManagedRelationshipMoveCommand : public ManagedRelationshipCommand
{
public:
    ManagedRelationshipMoveCommand(ManagedRelationship* relationship, int index, ManagedObject* destination,
        EditCommandGroup* parent = nullptr);
    EditCommand* clone() const override;

protected:
    void apply() override;
    void revert() override;

private:
    void swapPosition();
};
