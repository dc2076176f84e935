/*
 * Runs each child as it is added and keeps it, so that the macro can be undone and redone as one;
 * a clone starts with mSkipRedo set, like any new macro.
 */
#include "UndoMacroCommand.h"

UndoMacroCommand::UndoMacroCommand(EditCommandGroup* parent)
    : EditCommandGroup(parent)
{
}

void UndoMacroCommand::redo()
{
    if (mSkipRedo) {
        mSkipRedo = false;
        return;
    }
    EditCommandGroup::redo();
}

EditCommand* UndoMacroCommand::clone() const
{
    auto* macro = new UndoMacroCommand;
    macro->setText(text());
    cloneChildrenInto(macro);
    return macro;
}

void UndoMacroCommand::addCommand(EditCommand* command)
{
    command->redo();
    mCommands.append(command);
}

void UndoMacroCommand::mergeChildrenOf(const EditCommandGroup* other)
{
    // The first child that accepts wins; a clone appended here is itself offered the incoming
    // children that follow.
    for (EditCommand* incoming : other->commands()) {
        bool merged = false;
        for (EditCommand* child : qAsConst(mCommands)) {
            if (child->mergeWith(incoming)) {
                merged = true;
                break;
            }
        }
        if (!merged)
            mCommands.append(incoming->clone());
    }
}
