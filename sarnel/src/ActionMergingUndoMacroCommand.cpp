/*
 * Stamps each macro with the action count current at its construction, then reports the edit so
 * that the action stays open for the next one.
 */
#include "ActionMergingUndoMacroCommand.h"

#include "ActionCounter.h"

ActionMergingUndoMacroCommand::ActionMergingUndoMacroCommand(EditCommandGroup* parent)
    : UndoMacroCommand(parent)
    , mRecordedCount(ActionCounter::instance()->count())
{
    ActionCounter::instance()->editRecorded();
}

int ActionMergingUndoMacroCommand::classId()
{
    static const int sId = EditCommand::allocateCommandId();
    return sId;
}

int ActionMergingUndoMacroCommand::id() const
{
    return classId();
}

bool ActionMergingUndoMacroCommand::mergeWith(const QUndoCommand* other)
{
    // The id check must come first, as it makes the static_cast below valid.
    if (other->id() != classId())
        return false;
    const auto* macro = static_cast<const ActionMergingUndoMacroCommand*>(other);
    if (macro->mRecordedCount != mRecordedCount)
        return false;
    mergeChildrenOf(macro);
    return true;
}
