/*
 * Asks for confirmation, starts the provider's asynchronous search and then keeps the user in a
 * modal busy dialog until the provider reports the end of that very operation. The operation id
 * ties the three steps together: it comes from the data set, tells whether anything started, and
 * picks the right completion signal.
 */
#include "IdentifyLocalChangesCommand.h"

#include "ExtendedMessageBox.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"

#include <QProgressDialog>

IdentifyLocalChangesCommand::IdentifyLocalChangesCommand(SourceControlDataSet* dataSet, QObject* parent)
    : SourceControlCommand(dataSet, parent)
{
}

QString IdentifyLocalChangesCommand::text() const
{
    return tr("Identify Local Changes...");
}

bool IdentifyLocalChangesCommand::canExecute() const
{
    return SourceControlCommand::canExecute() && !sourceControlDataSet()->projectFilePath().isEmpty();
}

void IdentifyLocalChangesCommand::doExecute()
{
    ExtendedMessageBox question;
    question.setWindowTitle(tr("Identify Local Changes"));
    question.setText(tr("Identifying local changes might take a few minutes, depending on the size of your project. "
                        "Are you sure you want to proceed?"));
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(QMessageBox::No);
    // Anything but an explicit Yes ends the command before the provider is asked.
    if (question.exec() != QMessageBox::Yes)
        return;

    SourceControlDataSet* dataSet = sourceControlDataSet();
    SourceControlProvider* provider = dataSet->currentSourceControlProvider();
    // Without a provider the id is 0, the same as for an operation that did not start.
    const unsigned int operation = provider ? dataSet->identifyLocalChanges() : 0;
    // An operation that did not start never reports its end: nothing to wait for.
    if (operation == 0)
        return;
    QProgressDialog progress;
    progress.setLabelText(tr("Identifying Local Changes to Project..."));
    progress.setCancelButtonText(tr("Cancel"));
    // An equal minimum and maximum make Qt show a busy indicator without a percentage.
    progress.setRange(0, 0);
    // The connection ends with the dialog; closing the dialog does not stop the provider.
    connect(provider, &SourceControlProvider::asyncFileOpCompleted, &progress,
        [&progress, operation](unsigned int id, const QString& error) {
            // The signal is the provider's and may report other operations; those must not close
            // this dialog.
            if (id != operation)
                return;
            if (!error.isEmpty()) {
                ExtendedMessageBox box;
                box.setIcon(QMessageBox::Warning);
                box.setWindowTitle(IdentifyLocalChangesCommand::tr("Error Identifying Local Changes"));
                box.setText(error);
                box.setStandardButtons(QMessageBox::Ok);
                box.exec();
            }
            // Ends the exec() below, after success and failure alike. An error box is modal, so
            // the progress dialog stays until the message is dismissed.
            progress.accept();
        });
    progress.exec();
}
