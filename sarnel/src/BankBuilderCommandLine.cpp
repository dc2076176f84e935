/*
 * Runs a bank build from the command line and reports it as text. build() passes two gates,
 * refusals that nothing overrides and then warnings that an option lets through, before it starts
 * the builder and serves events until the builder reports that it has finished. Meanwhile the
 * slots print what arrives and leave their findings in mSucceeded and mFinished, which build()
 * reads. At the end it lists the files written and, after a failure, those that were not.
 */
#include "BankBuilderCommandLine.h"

#include "BankBuilder.h"
#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSet>

BankBuilderCommandLine::BankBuilderCommandLine(Workspace* workspace, const QList<Bank*>& banks,
    const QList<Platform*>& platforms, QObject* parent)
    : QObject(parent)
    , mWorkspace(workspace)
    , mBankBuilder(new BankBuilder(workspace, banks, platforms))
{
    connect(mBankBuilder, &BankBuilder::statusChanged, this, &BankBuilderCommandLine::showBuildStatus);
    connect(mBankBuilder, &BankBuilder::error, this, &BankBuilderCommandLine::showBuildError);
    // A warning is printed but leaves mSucceeded alone, so a build with nothing worse still counts
    // as successful.
    connect(mBankBuilder, &BankBuilder::warning, this, [](const QString& message) { printWarningToCommandLine(message); });
    connect(mBankBuilder, &BankBuilder::finished, this, &BankBuilderCommandLine::updateFinished);
}

BankBuilderCommandLine::~BankBuilderCommandLine()
{
    // The builder was given no parent, so it is freed here.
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
    // Asked only once nothing is refused, so a project with both kinds of problem shows just its
    // refusals.
    const QStringList issues = mBankBuilder->prebuildChecks();
    if (!issues.isEmpty()) {
        printWarningToCommandLine(
            (QStringList{ tr("There are issues that should be resolved before building the project:\n") } + issues)
                .join(QLatin1Char('\n')));
        // The issues are printed either way; the option decides only whether the build goes on.
        if (!CommandLine::instance().isSet(CommandLine::IgnoreWarnings))
            return false;
    }
    // Both are reset before start(), as the slots may change them from then on. An mFinished left
    // at 1 by an earlier run would skip the loop below.
    mSucceeded = true;
    mFinished = 0;
    mBankBuilder->start();
    // Serves the builder's queued signals and the calls it posts to this thread.
    while (!mFinished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Where the banks went: a build machine's log tells which files a night's build wrote. A failed build
    // tells it too, and which of its files it did not write: the folder then holds banks of this build beside
    // older ones.
    QSet<QString> written;
    for (const auto& folder : mBankBuilder->writtenFiles()) {
        const QString where = QDir::toNativeSeparators(folder.first);
        QStringList lines { folder.second.size() == 1 ? tr("Wrote 1 bank file to \"%1\":").arg(where)
                                                      : tr("Wrote %1 bank files to \"%2\":").arg(folder.second.size()).arg(where) };
        for (const QString& name : folder.second) {
            lines.append(QStringLiteral("    ") + name);
            written.insert(QDir(folder.first).absoluteFilePath(name));
        }
        printCommandLineText(lines.join(QLatin1Char('\n')));
    }
    if (!mSucceeded) {
        QStringList unwritten;
        // Both sides are compared as path text, so they must be spelled alike. With three paths to
        // build and two of them in written, the third is listed; a failed build that still wrote
        // every file lists none.
        for (const QString& path : mBankBuilder->builtBankFilePaths()) {
            if (!written.contains(path))
                unwritten.append(QStringLiteral("    ") + QDir::toNativeSeparators(path));
        }
        if (!unwritten.isEmpty())
            printCommandLineText((QStringList { unwritten.size() == 1
                        ? tr("Did not write 1 bank file; a file of this name there is from an earlier build:")
                        : tr("Did not write %1 bank files; a file of one of these names there is from an earlier "
                             "build:").arg(unwritten.size()) }
                + unwritten)
                    .join(QLatin1Char('\n')));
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

// The builder waits after an error until it is told to go on. Nobody can be asked here, so it is
// released at once; otherwise finished would not come and the loop in build() would not end. The
// failure stays noted in mSucceeded, whatever succeeds later.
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
