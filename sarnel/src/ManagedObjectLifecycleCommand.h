#pragma once

#include "EditCommand.h"
#include "FileChangeToken.h"
#include "ManagedObjectPtr.h"

#include <QList>

// Sets the lifecycle state of objects: creation (Removed -> Inserted) and deletion.
class ManagedObjectLifecycleCommand : public EditCommand
{
public:
    ManagedObjectLifecycleCommand(const QList<ManagedObjectPtr>& objects, int redoState, int undoState,
        bool undoable, EditCommandGroup* parent = nullptr);

    void redo() override;
    void undo() override;
    EditCommand* clone() const override;
    bool isUndoable() const override { return mUndoable; }

    const QList<ManagedObjectPtr>& objects() const { return mObjects; }

    // What pushing an object's creation command does when nothing records it (every object
    // read by a load, for one), without building the command.
    static void insertUnrecorded(ManagedObject* object);

private:
    QList<ManagedObjectPtr> mObjects;
    int mRedoState;
    int mUndoState;
    bool mUndoable;
    QList<FileChangeToken> mTokens;
};
