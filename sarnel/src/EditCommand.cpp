#include "EditCommand.h"

#include "EditCommandGroup.h"

EditCommand::EditCommand(EditCommandGroup* parent)
{
    if (parent)
        parent->addCommand(this);
}

int EditCommand::allocateCommandId()
{
    static int sNextId = 0;
    return sNextId++;
}

namespace {
QStringList& undoFailures()
{
    static QStringList reasons;
    return reasons;
}
} // namespace

void EditCommand::reportUndoFailure(const QString& reason)
{
    undoFailures().append(reason);
}

QStringList EditCommand::takeUndoFailures()
{
    QStringList reasons;
    reasons.swap(undoFailures());
    return reasons;
}

int EditCommand::undoFailureCount()
{
    return undoFailures().size();
}
