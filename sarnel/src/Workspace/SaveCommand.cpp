/*
 * Writes the project through its data set and reports the outcome with setSucceeded() on each way
 * out of doExecute(). A run passes three stages: it needs a WorkspaceDataSet, it may refuse an
 * incomplete project, and it then writes to a chosen location or to the workspace's current path.
 * Failures after the first stage also raise a process-wide counter.
 */
#include "Workspace/SaveCommand.h"

#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ProjectSaveLocation.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"

#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<int> sFailedSaves { 0 };

} // namespace

int SaveCommand::failedSaves()
{
    return sFailedSaves;
}

SaveCommand::SaveCommand(Workspace* workspace, bool saveAs, const QString& targetPath, QObject* parent)
    : WorkspaceCommand(workspace, parent)
    , mTargetPath(targetPath)
    , mSaveAs(saveAs)
{
}

QString SaveCommand::text() const
{
    return mSaveAs ? tr("Save As...") : tr("Save");
}

bool SaveCommand::canExecute() const
{
    return workspace() && workspace()->dataSet();
}

void SaveCommand::doExecute()
{
    auto* dataSet = qobject_cast<WorkspaceDataSet*>(workspace() ? workspace()->dataSet() : nullptr);
    if (!dataSet) {
        setSucceeded(false);
        return;
    }
    const QStringList unloaded = dataSet->registry() ? dataSet->registry()->unloadedFiles() : QStringList();
    // Unloaded files stop the save only if refuseIncompleteProject() was called before execution;
    // otherwise they are ignored here.
    if (mRefuseIncomplete && !unloaded.isEmpty()) {
        mRefusal = tr("The project is incomplete: these object files could not be loaded:\n%1\n"
                      "The save is refused: a script sees only what was loaded.")
                       .arg(unloaded.join(QLatin1Char('\n')));
        ++sFailedSaves;
        setSucceeded(false);
        return;
    }
    // A plain "Save" of a never saved project joins the "Save As..." route, as it has no location
    // to write back to.
    if (mSaveAs || dataSet->fileSystem()->isUnsavedProject()) {
        const bool saved = saveAs();
        if (!saved)
            ++sFailedSaves;
        setSucceeded(saved);
        return;
    }
    const bool saved = dataSet->saveAs(workspace()->projectPath());
    if (!saved)
        ++sFailedSaves;
    setSucceeded(saved);
}

bool SaveCommand::saveAs()
{
    const QString target = mTargetPath.isEmpty() ? promptProjectSaveLocation(workspace()) : checkProjectSaveTarget(mTargetPath);
    // An empty target, from the prompt or from the check of a given path, ends as a failed save
    // and is counted as one.
    if (target.isEmpty())
        return false;
    auto* dataSet = qobject_cast<WorkspaceDataSet*>(workspace()->dataSet());
    return dataSet->saveAs(QFileInfo(target).absoluteFilePath());
}
