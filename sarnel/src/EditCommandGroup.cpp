#include "EditCommandGroup.h"

EditCommandGroup::EditCommandGroup(EditCommandGroup* parent)
    : EditCommand(parent)
{
}

EditCommandGroup::~EditCommandGroup()
{
    qDeleteAll(mCommands);
}

void EditCommandGroup::undo()
{
    const int failures = undoFailureCount();
    for (int i = mCommands.size() - 1; i >= 0; --i) {
        mCommands.at(i)->undo();
        if (undoFailureCount() == failures)
            continue;
        // A child could not go back: the ones undone already are done again, so that the
        // group stays whole on the undo side.
        for (int j = i + 1; j < mCommands.size(); ++j)
            mCommands.at(j)->redo();
        return;
    }
}

void EditCommandGroup::redo()
{
    for (EditCommand* command : qAsConst(mCommands))
        command->redo();
}

EditCommand* EditCommandGroup::clone() const
{
    auto* group = new EditCommandGroup;
    cloneChildrenInto(group);
    return group;
}

void EditCommandGroup::addCommand(EditCommand* command)
{
    mCommands.append(command);
}

void EditCommandGroup::cloneChildrenInto(EditCommandGroup* group) const
{
    group->mCommands.reserve(mCommands.size());
    for (const EditCommand* command : mCommands)
        group->mCommands.append(command->clone());
}
