#include "MergingUndoMacroCommand.h"

#include "ObjectModelServices.h"

MergingUndoMacroCommand::MergingUndoMacroCommand(EditCommandGroup* parent)
    : MergingUndoMacroCommand(ObjectModelServices::mousePressCount(), parent)
{
}

MergingUndoMacroCommand::MergingUndoMacroCommand(int mergeKey, EditCommandGroup* parent)
    : UndoMacroCommand(parent)
    , mMergeKey(mergeKey)
{
}

void MergingUndoMacroCommand::addCommand(EditCommand* command)
{
    for (EditCommand* child : qAsConst(mCommands)) {
        if (child->mergeWith(command)) {
            command->redo();
            delete command;
            return;
        }
    }
    command->redo();
    mCommands.append(command);
}

int MergingUndoMacroCommand::classId()
{
    static const int sId = EditCommand::allocateCommandId();
    return sId;
}

int MergingUndoMacroCommand::id() const
{
    return classId();
}

bool MergingUndoMacroCommand::mergeWith(const QUndoCommand* other)
{
    if (other->id() != classId())
        return false;
    const auto* macro = static_cast<const MergingUndoMacroCommand*>(other);
    if (macro->mMergeKey != mMergeKey)
        return false;
    mergeChildrenOf(macro);
    return true;
}
