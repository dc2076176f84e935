#include "DuplicateCommand.h"

#include "Commands/CopyCommands.h"
#include "Commands/PasteDestination.h"
#include "DeferredLoadWork.h"
#include "Model/Folder.h"
#include "Model/WorkspaceItem.h"
#include "UndoMacroScope.h"

DuplicateCommand::DuplicateCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : MacroCommand(parent)
    , mFolderNaming(WorkspaceItemPasteDestination::newFolderNaming())
{
    for (ManagedObject* object : objects) {
        PasteDestination* destination = pasteDestinationFor(object);
        if (auto* folder = dynamic_cast<WorkspaceItemPasteDestination*>(destination)) {
            folder->shareFolderNaming(mFolderNaming);
            folder->insertInNameOrder();
        }
        auto* child = new CopyPasteCommand(object, destination, text(), &mReport);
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
    WorkspaceItemPasteDestination::clearFolderNaming(mFolderNaming.get());
    UndoMacroScope macro(text());
    {
        // What the buses derive from all their inputs is worked out once, after the last copy,
        // not once per copy from every input the folder's events gave them.
        DeferredLoadWork::Scope attaching;
        MacroCommand::doExecute();
    }
    WorkspaceItemPasteDestination::clearFolderNaming(mFolderNaming.get());
    if (mReport.isCancelled())
        macro.cancel();
    setSucceeded(!mReport.isCancelled());
}
