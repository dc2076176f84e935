#pragma once

#include <QStringList>
#include <QUndoCommand>

class EditCommandGroup;

// Base of every model edit. Children are kept by the group classes, never through
// QUndoCommand's own child mechanism.
class EditCommand : public QUndoCommand
{
public:
    // With a parent group, the new command is added to it (EditCommandGroup::addCommand).
    explicit EditCommand(EditCommandGroup* parent = nullptr);

    // A new command that does the same.
    virtual EditCommand* clone() const = 0;
    // Whether the command is recorded for undo; commands that answer false are run and dropped.
    virtual bool isUndoable() const { return true; }

    // Hands out the process-wide command class ids: 0, 1, 2... one per call.
    static int allocateCommandId();

    // Called from an undo that could not restore what its command changed and left things as
    // they were before it: the group and the undo stack then keep the step on the undo side.
    static void reportUndoFailure(const QString& reason);
    // The reasons reported since the last take (GUI thread only), emptied.
    static QStringList takeUndoFailures();
    static int undoFailureCount();
};
