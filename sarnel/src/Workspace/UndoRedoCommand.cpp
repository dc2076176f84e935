#include "Workspace/UndoRedoCommand.h"

#include "UndoStack.h"

UndoRedoCommand::UndoRedoCommand(UndoStack* stack, bool undo, QObject* parent)
    : Command(nullptr, parent)
    , mStack(stack)
    , mUndo(undo)
{
}

QString UndoRedoCommand::text() const
{
    const QString action = mStack ? (mUndo ? mStack->undoText() : mStack->redoText()) : QString();
    return (mUndo ? tr("Undo %1") : tr("Redo %1")).arg(action);
}

bool UndoRedoCommand::canExecute() const
{
    return mStack && (mUndo ? mStack->canUndo() : mStack->canRedo());
}

void UndoRedoCommand::doExecute()
{
    if (!mStack)
        return;
    if (mUndo)
        mStack->undo();
    else
        mStack->redo();
}
