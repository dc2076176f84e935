/*
 * Implements commands that carry objects, run other commands or appear as checkable actions. A
 * macro answers canExecute() from its children, and doExecute() runs them in list order without
 * asking again.
 */
#include "SelectionCommand.h"

#include <QAction>

SelectionCommand::SelectionCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : Command(nullptr, parent)
    , mObjects(objects)
{
}

SelectionCommand::SelectionCommand(ManagedObject* object, QObject* parent)
    : SelectionCommand(object ? QList<ManagedObject*>{ object } : QList<ManagedObject*>(), parent)
{
}

MacroCommand::MacroCommand(QObject* parent)
    : Command(nullptr, parent)
{
}

MacroCommand::~MacroCommand()
{
    // Commands put into the list must come from new and have no other owner that deletes them.
    for (Command* command : qAsConst(mCommands))
        delete command;
}

bool MacroCommand::canExecute() const
{
    if (mCommands.isEmpty())
        return false;
    for (const Command* command : mCommands) {
        if (!command->canExecute())
            return false;
    }
    return true;
}

void MacroCommand::doExecute()
{
    for (Command* command : qAsConst(mCommands))
        command->execute();
}

QAction* CheckableCommand::createAction(QObject* parent)
{
    const bool enabled = isCheckEnabled();
    const bool checked = isChecked();
    QAction* action = Command::createAction(parent);
    action->setCheckable(true);
    action->setChecked(checked);
    // Set last, this state replaces whatever enabled state the base action came with.
    action->setEnabled(enabled);
    return action;
}
