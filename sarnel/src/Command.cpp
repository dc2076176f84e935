#include "Command.h"

#include "Analytics.h"

Command::Command(Workspace* workspace, QObject* parent)
    : QObject(parent)
    , mWorkspace(workspace)
{
}

Command::~Command() = default;

void Command::execute()
{
    Analytics::sendEvent(QStringLiteral("command"), QStringLiteral("execute"),
        QString::fromLatin1(metaObject()->className()));
    doExecute();
}

bool Command::attemptToExecute()
{
    if (!canExecute())
        return false;
    execute();
    return true;
}
