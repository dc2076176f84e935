#include "BankBuilderCommandLine.h"

#include "BankBuilder.h"
#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

BankBuilderCommandLine::BankBuilderCommandLine(Workspace* workspace, const QList<Bank*>& banks,
    const QList<Platform*>& platforms, QObject* parent)
    : QObject(parent)
    , mWorkspace(workspace)
    , mBankBuilder(new BankBuilder(workspace, banks, platforms))
{
    connect(mBankBuilder, &BankBuilder::statusChanged, this, &BankBuilderCommandLine::showBuildStatus);
    connect(mBankBuilder, &BankBuilder::error, this, &BankBuilderCommandLine::showBuildError);
    connect(mBankBuilder, &BankBuilder::warning, this, [](const QString& message) { printWarningToCommandLine(message); });
    connect(mBankBuilder, &BankBuilder::finished, this, &BankBuilderCommandLine::updateFinished);
}

BankBuilderCommandLine::~BankBuilderCommandLine()
{
    delete mBankBuilder;
}

bool BankBuilderCommandLine::build()
{
    if (mWorkspace->platforms().isEmpty()) {
        printErrorToCommandLine(tr("The project cannot be built as no platforms have been configured. Please check "
                                   "the project build settings."));
        return false;
    }
    // Names the writer or the file system cannot take stop the build before any file changes.
    const QStringList refusals = mBankBuilder->refusals();
    if (!refusals.isEmpty()) {
        for (const QString& line : refusals)
            printCommandLineErrorMessage(line);
        printCommandLineErrorMessage(tr("One or more errors occurred during the build."));
        return false;
    }
    const QStringList issues = mBankBuilder->prebuildChecks();
    if (!issues.isEmpty()) {
        printWarningToCommandLine(
            (QStringList{ tr("There are issues that should be resolved before building the project:\n") } + issues)
                .join(QLatin1Char('\n')));
        if (!CommandLine::instance().isSet(CommandLine::IgnoreWarnings))
            return false;
    }
    mSucceeded = true;
    mFinished = 0;
    mBankBuilder->start();
    // Serves the builder's queued signals and the calls it posts to this thread.
    while (!mFinished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Where the banks went: a build machine's log tells which files a night's build wrote. A failed build ends
    // with its errors, as before.
    for (const auto& folder : mSucceeded ? mBankBuilder->writtenFiles() : QList<QPair<QString, QStringList>>()) {
        const QString where = QDir::toNativeSeparators(folder.first);
        QStringList lines { folder.second.size() == 1 ? tr("Wrote 1 bank file to \"%1\":").arg(where)
                                                      : tr("Wrote %1 bank files to \"%2\":").arg(folder.second.size()).arg(where) };
        for (const QString& name : folder.second)
            lines.append(QStringLiteral("    ") + name);
        printCommandLineText(lines.join(QLatin1Char('\n')));
    }
    if (mSucceeded)
        printCommandLineText(tr("Build completed successfully."));
    else
        printCommandLineErrorMessage(tr("One or more errors occurred during the build."));
    return mSucceeded;
}

void BankBuilderCommandLine::showBuildStatus(const QString& msg)
{
    printCommandLineText(tr("Build Status: %1").arg(msg));
}

void BankBuilderCommandLine::showBuildError(const QString& msg, const QString& additionalInfo)
{
    printCommandLineError(tr("Build Error"), msg);
    if (!additionalInfo.isEmpty())
        printCommandLineError(tr("Build Error"), additionalInfo);
    mSucceeded = false;
    mBankBuilder->continueBuilding();
}

void BankBuilderCommandLine::updateFinished()
{
    mFinished = 1;
}
