/*
 * Runs a bank build for a workspace, through a dialog or, in command-line mode, through a console
 * builder. Requested platform and bank names are first resolved to model objects, and the first
 * name that fails ends the command before a builder exists. The builder's result becomes the
 * command's success state.
 */
#include "BuildCommand.h"

#include "BankBuilderCommandLine.h"
#include "BankBuilderDialog.h"
#include "CommandLine.h"
#include "ExtendedMessageBox.h"
#include "Framework/CommandLineOutput.h"
#include "Model/MasterBankFolder.h"
#include "Model/Platform.h"
#include "Model/ProjectSettings.h"
#include "Workspace.h"
#include "WorkspaceWindowEvent.h"

// Leaves both name lists empty, so doExecute resolves no names and can only add the active
// platform.
BuildCommand::BuildCommand(Workspace* workspace, bool activePlatformOnly, QObject* parent)
    : WorkspaceCommand(workspace, parent)
    , mActivePlatformOnly(activePlatformOnly)
{
}

BuildCommand::BuildCommand(Workspace* workspace, const QStringList& banks, const QStringList& platforms,
    QObject* parent)
    : WorkspaceCommand(workspace, parent)
    , mBanks(banks)
    , mPlatforms(platforms)
{
}

QString BuildCommand::text() const
{
    return mActivePlatformOnly ? tr("Build...") : tr("Build All Platforms...");
}

bool BuildCommand::canExecute() const
{
    // The workspace is not looked at in this mode; doExecute checks it again itself.
    if (isCommandLineMode())
        return CommandLine::instance().isSet(CommandLine::Build);
    return workspace() != nullptr;
}

void BuildCommand::reportUnresolved(const QString& message) const
{
    if (isCommandLineMode())
        printCommandLineError(tr("Build Banks Error"), message);
    else
        ExtendedMessageBox::warning(nullptr, tr("Error Building Bank"), message);
}

void BuildCommand::doExecute()
{
    // Failure is set first so that every early return below counts as a failed command.
    setSucceeded(false);
    if (!workspace())
        return;
    if (isCommandLineMode())
        printCommandLineText(tr("Building project \"%1\"...").arg(CommandLine::instance().projectPath()));

    QList<Platform*> platforms;
    for (const QString& name : qAsConst(mPlatforms)) {
        // The cast also yields null for an object of another type, which is then reported as
        // unknown.
        auto* platform = qobject_cast<Platform*>(workspace()->findPlatform(name, name, QVariant()));
        if (!platform) {
            reportUnresolved(tr("Unknown platform name \"%1\".").arg(name));
            return;
        }
        platforms.append(platform);
    }
    QList<Bank*> banks;
    const auto* bankFolder = qobject_cast<MasterBankFolder*>(workspace()->masterBankFolder());
    for (const QString& name : qAsConst(mBanks)) {
        // Without a master bank folder, the first requested bank is reported as not located; an
        // empty request skips the loop.
        Bank* bank = bankFolder ? bankFolder->findBank(name) : nullptr;
        if (!bank) {
            reportUnresolved(tr("Could not locate bank \"%1\".").arg(name));
            return;
        }
        banks.append(bank);
    }
    if (mActivePlatformOnly) {
        auto* settings = qobject_cast<ProjectSettings*>(workspace()->projectSettings());
        // Read at execution time, so a platform switch made after the command was created counts.
        if (Platform* active = settings ? settings->activePlatform() : nullptr)
            platforms.append(active);
    }

    if (isCommandLineMode()) {
        BankBuilderCommandLine builder(workspace(), banks, platforms);
        setSucceeded(builder.build());
    } else {
        // This constructor takes platforms before banks, the reverse of the command-line builder.
        BankBuilderDialog builder(workspace(), platforms, banks);
        setSucceeded(builder.build());
        // The build window closes by itself: the windows say how it ended and where the banks went.
        if (!builder.outcome().isEmpty())
            sendWorkspaceWindowEvent(WorkspaceWindowEventScope(workspace()), WorkspaceWindowEventRequest::ShowStatusMessage, 0,
                { { QStringLiteral("message"), builder.outcome() } });
    }
}
