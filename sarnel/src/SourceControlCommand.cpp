/*
 * Asks the user for confirmation and then hands the source-control work to the project's data set.
 * The base class supplies the data set, the test for a provider and the question; each doExecute
 * returns without effect unless the answer is Yes. The sync-and-merge command additionally listens
 * to the data set's conflict signals while its sync call runs.
 */
#include "SourceControlCommand.h"

#include "ExtendedMessageBox.h"
#include "SourceControl/SourceControlDataSet.h"

SourceControlCommand::SourceControlCommand(SourceControlDataSet* dataSet, QObject* parent)
    : Command(nullptr, parent)
    , mSourceControlDataSet(dataSet)
{
}

bool SourceControlCommand::canExecute() const
{
    // The pointer is tested first, so a command without a data set is simply not executable.
    return mSourceControlDataSet && mSourceControlDataSet->currentSourceControlProvider();
}

bool SourceControlCommand::confirm(const QString& title, const QString& text, const QString& informativeText)
{
    ExtendedMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    // Closing the box without choosing Yes counts as No.
    return box.exec() == QMessageBox::Yes;
}

QObject* SourceControlCommand::dataSetObject() const
{
    // The cast is resolved at run time from the object's actual class, and gives null if that
    // class is not a QObject.
    return dynamic_cast<QObject*>(mSourceControlDataSet);
}

SyncSelectedItemsCommand::SyncSelectedItemsCommand(
    SourceControlDataSet* dataSet, const QList<ManagedObject*>& objects, QObject* parent)
    : SourceControlCommand(dataSet, parent)
    , mObjects(objects)
{
}

QString SyncSelectedItemsCommand::text() const
{
    return tr("Sync Selection");
}

void SyncSelectedItemsCommand::doExecute()
{
    if (!confirm(tr("Synchronize Selection"), tr("Are you sure you want to proceed?"),
            tr("Synchronizing selection is not undoable and will cause the undo history to be cleared.")))
        return;
    // Objects not stored in an object file have nothing to sync.
    SourceControlDataSet* dataSet = sourceControlDataSet();
    // The file paths are looked up now, not when the command was created. The command holds plain
    // pointers, so the objects must still exist when it runs.
    dataSet->syncSelection(dataSet->objectFilePaths(mObjects));
}

SyncDataSetCommand::SyncDataSetCommand(SourceControlDataSet* dataSet, QObject* parent)
    : SourceControlCommand(dataSet, parent)
{
}

QString SyncDataSetCommand::text() const
{
    // The doubled ampersand shows as a single one; one alone would mark a keyboard shortcut.
    return tr("Sync Latest && Merge Project...");
}

void SyncDataSetCommand::doExecute()
{
    if (!confirm(tr("Synchronize and Merge Project"), tr("Are you sure you want to proceed?"),
            tr("Synchronizing and merging the project is not undoable and will cause the undo history to be "
               "cleared.")))
        return;
    // The conflict choice arrives inside the sync; a later one is not this command's.
    QObject* source = dataSetObject();
    // The sender is known here only as a QObject, so the signals are connected by name. A
    // misspelled or renamed signal is noticed only at run time, when the connection fails. Both
    // connections must exist before the sync starts, or a choice made during it would be missed.
    const QMetaObject::Connection selected
        = connect(source, SIGNAL(conflictResolutionMethodSelected()), this, SLOT(syncDataSet()));
    const QMetaObject::Connection cancelled
        = connect(source, SIGNAL(conflictResolutionCancelled()), this, SLOT(unlockPendingChanges()));
    sourceControlDataSet()->syncLatestAndMerge(sourceControlDataSet()->sourceDirectoryPath());
    // Without this, a second run of the same command would have two connections, and one choice
    // would sync the project twice. Disconnecting by handle leaves other receivers of these
    // signals alone.
    disconnect(selected);
    disconnect(cancelled);
}

void SyncDataSetCommand::syncDataSet()
{
    // The unlock follows the project sync. When the choice is cancelled, the other slot does the
    // unlock alone, so both outcomes end with it.
    sourceControlDataSet()->syncProject();
    sourceControlDataSet()->unlockPendingChanges();
}

void SyncDataSetCommand::unlockPendingChanges()
{
    sourceControlDataSet()->unlockPendingChanges();
}

RevertChangesCommand::RevertChangesCommand(SourceControlDataSet* dataSet, QObject* parent)
    : SourceControlCommand(dataSet, parent)
{
}

QString RevertChangesCommand::text() const
{
    return tr("Revert Project...");
}

void RevertChangesCommand::doExecute()
{
    if (!confirm(tr("Revert Project"),
            tr("Are you sure you want to revert the project to the state it was in last time you synchronized it?"),
            tr("Reverting is not undoable and the undo history will be cleared.")))
        return;
    // Takes no paths: unlike the selection command, this acts on the project as a whole.
    sourceControlDataSet()->revertProject();
}
