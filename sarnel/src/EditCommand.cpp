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
