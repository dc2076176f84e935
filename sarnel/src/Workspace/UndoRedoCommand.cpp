/*
 * Serves both directions with one class: a flag fixed at construction picks the undo or redo side
 * of the stack for the label, the availability and the action. The stack is held weakly, so once
 * it is deleted the command becomes unavailable and its label loses the step's name.
 */
#include "Workspace/UndoRedoCommand.h"

#include "ExtendedMessageBox.h"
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
    if (!mUndo) {
        mStack->redo();
        return;
    }
    // The name is taken before the undo, because a successful one moves the stack on and
    // undoText() would then name a different step.
    const QString action = mStack->undoText();
    mStack->undo();
    if (mStack->lastUndoFailures().isEmpty())
        return;
    // The step stayed on the undo side; the user learns why.
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Undo"));
    box.setText(tr("\"%1\" could not be undone and is still in effect.").arg(action));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDetailedText(mStack->lastUndoFailures().join(QLatin1Char('\n')));
    box.exec();
}
