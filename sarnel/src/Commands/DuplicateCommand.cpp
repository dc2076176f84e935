#include "DuplicateCommand.h"

#include "Commands/CopyCommands.h"
#include "Commands/PasteDestination.h"
#include "Model/Folder.h"
#include "Model/WorkspaceItem.h"
#include "UndoMacroScope.h"

DuplicateCommand::DuplicateCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : MacroCommand(parent)
{
    for (ManagedObject* object : objects) {
        auto* child = new CopyPasteCommand(object, pasteDestinationFor(object), text(), &mReport);
        commands().append(child);
    }
}

QString DuplicateCommand::text() const
{
    return QStringLiteral("Duplicate");
}

PasteDestination* DuplicateCommand::pasteDestinationFor(ManagedObject* object)
{
    auto* item = qobject_cast<WorkspaceItem*>(object);
    if (!item)
        return new NullPasteDestination;
    return new WorkspaceItemPasteDestination(item->folder());
}

void DuplicateCommand::doExecute()
{
    // Each run starts afresh: a cancelled earlier run must not undo this one.
    mReport.clear();
    UndoMacroScope macro(text());
    MacroCommand::doExecute();
    if (mReport.isCancelled())
        macro.cancel();
    setSucceeded(!mReport.isCancelled());
}
