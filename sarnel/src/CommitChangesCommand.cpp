#include "CommitChangesCommand.h"

#include "ProjectSaveLocation.h"
#include "SourceControl/SourceControlDataSet.h"
#include "Workspace.h"

#include <QFileInfo>

CommitChangesCommand::CommitChangesCommand(SourceControlDataSet* dataSet, QObject* parent)
    : SourceControlCommand(dataSet, parent)
{
}

QString CommitChangesCommand::text() const
{
    return tr("Sync Latest, Merge && Commit...");
}

bool CommitChangesCommand::promptCommitChanges()
{
    return sourceControlDataSet()->submit(mLocation);
}

void CommitChangesCommand::doExecute()
{
    if (!confirm(tr("Synchonize to Latest, Merge & Commit Project"),
            tr("Synchronizing and merging the project is not undoable and will cause the undo history to be cleared. "
               "Are you sure you want to proceed?"),
            tr("Selecting 'Yes' will automatically save the project.")))
        return;
    SourceControlDataSet* dataSet = sourceControlDataSet();
    if (dataSet->isUnsavedProject()) {
        const QString projectFile = promptProjectSaveLocation(dataSet->workspace());
        if (projectFile.isEmpty())
            return;
        mLocation = QFileInfo(projectFile).absolutePath();
    } else {
        mLocation = dataSet->sourceDirectoryPath();
    }
    // The submission follows only a conflict choice made during this sync.
    const QMetaObject::Connection selected
        = connect(dataSetObject(), SIGNAL(conflictResolutionMethodSelected()), this, SLOT(promptCommitChanges()));
    dataSet->syncLatestAndMerge(mLocation);
    disconnect(selected);
}
