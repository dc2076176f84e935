#include "BuildCommand.h"

#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"
#include "Model/MasterBankFolder.h"
#include "Workspace.h"

BuildCommand::BuildCommand(Workspace* workspace, const QStringList& banks, const QStringList& platforms,
    bool buildSelected, QObject* parent)
    : Command(workspace, parent)
    , mBanks(banks)
    , mPlatforms(platforms)
    , mBuildSelected(buildSelected)
{
}

QString BuildCommand::text() const
{
    return mBuildSelected ? tr("Build...") : tr("Build All Platforms...");
}

bool BuildCommand::canExecute() const
{
    if (isCommandLineMode())
        return CommandLine::instance().isSet(CommandLine::Build);
    return workspace() != nullptr;
}

bool BuildCommand::checkNames() const
{
    const auto* banks = qobject_cast<MasterBankFolder*>(workspace()->masterBankFolder());
    for (const QString& name : mBanks) {
        if (!banks || !banks->findBank(name)) {
            printErrorToCommandLine(tr("Could not locate bank \"%1\".").arg(name));
            return false;
        }
    }
    for (const QString& name : mPlatforms) {
        if (!workspace()->findPlatform(name, QString(), QVariant())) {
            printErrorToCommandLine(tr("Unknown platform name \"%1\".").arg(name));
            return false;
        }
    }
    return true;
}

void BuildCommand::doExecute()
{
    setSucceeded(false);
    if (!workspace())
        return;
    if (isCommandLineMode())
        printCommandLineText(tr("Building project \"%1\"...").arg(workspace()->projectPath()));
    if (!checkNames())
        return;
    printErrorToCommandLine(tr("Building banks is not available in this build."));
}
