/*
 * Finds out whether the project file maps to a depot location by starting a status query and
 * blocking until the provider reports its completion. The progress dialog doubles as the wait
 * state: the completion slot accepts it, and verify reads its result in both windowed and
 * command-line mode. Completion alone does not mean mapped; the location held by the data set
 * decides that.
 */
#include "WorkspaceMappingVerifier.h"

#include "ExtendedMessageBox.h"
#include "Framework/CommandLineOutput.h"
#include "ManagedObjectDataSet.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/WorkspaceBasedProviders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <atomic>

namespace {

// In milliseconds, so 10 seconds by default. The value is shared by all verifiers in the process.
std::atomic<int> gCommandLineTimeoutMs { 10000 };

} // namespace

int WorkspaceMappingVerifier::commandLineTimeoutMs()
{
    return gCommandLineTimeoutMs.load();
}

void WorkspaceMappingVerifier::setCommandLineTimeoutMs(int ms)
{
    gCommandLineTimeoutMs.store(ms);
}

// The range 0 to 0 makes the dialog a busy indicator, since the length of the query is unknown.
WorkspaceMappingVerifier::WorkspaceMappingVerifier(SourceControlDataSet* dataSet, const QString& path, QObject* parent)
    : QObject(parent)
    , mDataSet(dataSet)
    , mProgress(new QProgressDialog(tr("Checking if file is mapped..."), QStringLiteral("Cancel"), 0, 0))
    , mPath(path)
{
    mProgress->setWindowTitle(tr("Determining Source Control Status"));
    mProgress->setWindowModality(Qt::WindowModal);
    mProgress->setMinimumDuration(0);
    // Shown only when verify runs it.
    mProgress->reset();
    mProgress->hide();
    if (SourceControlProvider* provider = mDataSet->currentSourceControlProvider())
        connect(provider, &SourceControlProvider::asyncFileOpCompleted, this, &WorkspaceMappingVerifier::closeProgressDialog);
}

WorkspaceMappingVerifier::~WorkspaceMappingVerifier()
{
    // The dialog was created without a parent, so no other object deletes it.
    delete mProgress;
}

void WorkspaceMappingVerifier::closeProgressDialog(unsigned int operationId)
{
    // Completions of other operations are ignored, so they cannot end the wait early. Zero is
    // excluded because mOperationId holds it until a query has been started.
    if (operationId != 0 && operationId == mOperationId)
        mProgress->accept();
}

int WorkspaceMappingVerifier::verify()
{
    // A known location settles the question without asking the provider.
    if (!mDataSet->locationInDepot().isEmpty())
        return 0;
    SourceControlProvider* provider = mDataSet->currentSourceControlProvider();
    if (!provider)
        return 2;
    // The script-defined provider lives with the script environments; it is reached by name.
    if (provider->inherits("ScriptBasedProvider"))
        QMetaObject::invokeMethod(provider, "setProjectRoot", Qt::DirectConnection, Q_ARG(QString, mPath));
    // The value -1 is neither Accepted nor Rejected, so a result from an earlier run cannot pass
    // for an answer. It is set before the query starts, so it cannot overwrite that query's
    // acceptance.
    mProgress->setResult(-1);
    mOperationId = provider->fstat({ mDataSet->projectFilePath() });
    if (isCommandLineMode()) {
        QElapsedTimer timer;
        timer.start();
        // Events are processed by hand so that the completion signal can arrive while this method
        // waits. The limit is read again on each round, so a change takes effect during the wait.
        while (mProgress->result() != QDialog::Accepted && timer.elapsed() < commandLineTimeoutMs())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 200);
        if (mProgress->result() != QDialog::Accepted) {
            mProgress->cancel();
            printErrorToCommandLine(tr("Timed out waiting for verification of source control setting. Please make "
                                       "sure the project has a valid source control setting."));
            return 2;
        }
    } else {
        mProgress->exec();
        if (mProgress->result() != QDialog::Accepted)
            return 2;
    }
    // The query has finished; the location is read again because the answer may have filled it in.
    if (!mDataSet->locationInDepot().isEmpty())
        return 0;
    const auto answer = ExtendedMessageBox::warning(nullptr, tr("Save Project with Revision Control"),
        tr("This project's path, \"%1\", could not be mapped to any location in the depot/repository. Are you sure "
           "you want to save? Select 'Yes' to disable source control for this project and proceed with the save "
           "and 'Cancel' to abort the save.")
            .arg(mPath),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    // Everything except an explicit Yes abandons the save, and the provider stays in place.
    if (answer != QMessageBox::Yes)
        return 2;
    mDataSet->setSourceControlProvider(nullptr);
    return 1;
}
