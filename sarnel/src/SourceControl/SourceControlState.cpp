/*
 * Carries out single steps of source control work, such as reverting files, setting up a workspace
 * or changing the project's path, as states attached to a unit of work. The base state looks up
 * the data set and the provider through the unit on each call, and a missing link gives null or an
 * empty value. Most steps report failure by filling the error text and success by advancing
 * progress by one. ProjectFilePathState also acts outside doWork: it marks the workspace file as
 * modified when constructed and takes that back in undo.
 */
#include "SourceControlState.h"

#include "FileSystem.h"
#include "Framework/PathUtilities.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectXmlWriter.h"
#include "ModelManager.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlUnitOfWork.h"
#include "SourceControl/WorkspaceBasedProviders.h"
#include "ObjectModelServices.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

Workspace* workspaceOf(SourceControlDataSet* dataSet)
{
    ManagedObjectDataSet* objects = dataSet ? dataSet->objectDataSet() : nullptr;
    return objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
}

// A non-null root proves that the data set and its object data set exist, which is why they are
// used without another check.
ManagedObjectFileMapper* workspaceFileOf(SourceControlDataSet* dataSet)
{
    Workspace* root = workspaceOf(dataSet);
    ManagedObjectDataSetRegistry* registry = root ? dataSet->objectDataSet()->registry() : nullptr;
    return registry ? registry->mapperForObject(root) : nullptr;
}

} // namespace

QString SourceControlState::noProviderText()
{
    return QCoreApplication::translate("SourceControlState", "The project has no source control.");
}

SourceControlState::SourceControlState(SourceControlUnitOfWork* unit)
    : WorkState(unit)
    , mUnit(unit)
{
}

SourceControlDataSet* SourceControlState::dataSet() const
{
    return mUnit ? mUnit->sourceControlDataSet() : nullptr;
}

SourceControlProvider* SourceControlState::provider() const
{
    SourceControlDataSet* set = dataSet();
    return set ? set->currentSourceControlProvider() : nullptr;
}

// Writes the error only when there is no provider; otherwise the caller's text is left alone.
SourceControlProvider* SourceControlState::providerOrError(QString& error) const
{
    SourceControlProvider* scm = provider();
    if (!scm)
        error = noProviderText();
    return scm;
}

// The trailing slash marks the path as a folder: "D:/work/demo" becomes "D:/work/demo/". Without a
// data set the result is empty, not "/".
QString SourceControlState::projectFolderPath() const
{
    SourceControlDataSet* set = dataSet();
    ManagedObjectDataSet* objects = set ? set->objectDataSet() : nullptr;
    return objects ? QStringLiteral("%1/").arg(objects->fileSystem()->sourceDirectory().absolutePath()) : QString();
}

QString SourceControlState::projectFilePath() const
{
    SourceControlDataSet* set = dataSet();
    return set ? set->projectFilePath() : QString();
}

QDir SourceControlState::cacheDirectory() const
{
    SourceControlDataSet* set = dataSet();
    return set ? set->cacheDirectory() : QDir();
}

// False can mean that there is no provider, that the file is not open for one of the actions
// below, that printing failed, or that the models agree. Only the failed print can set the error,
// so callers have to look at it as well.
bool SourceControlState::isProjectFileMigratedAgainstOlderServer(QString& error) const
{
    SourceControlProvider* scm = provider();
    if (!scm)
        return false;
    const SourceControlFileStat stat = scm->cachedFileStat(projectFilePath());
    switch (stat.action) {
    case SourceControlFileStat::Delete:
    case SourceControlFileStat::Edit:
    case SourceControlFileStat::MovedTo:
    case SourceControlFileStat::MovedFrom:
    case SourceControlFileStat::MoveEdit:
        break;
    default:
        return false;
    }
    QString printed;
    // The head revision is printed into the cache directory, so the project's own file is not
    // overwritten by the comparison.
    if (!scm->printRevision(stat.clientFile, stat.headRevision, cacheDirectory().absolutePath(), printed, error))
        return false;
    // If the printed header names model A while the program runs model B, the result is true.
    return readObjectFileHeader(printed) != ModelManager::instance()->currentModelName();
}

void RevertProjectState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    // False for unchangedOnly means that files with edits are reverted too.
    if (scm->revert(projectFolderPath(), false, error))
        advanceProgress(1);
}

RevertingUnchangedFilesState::RevertingUnchangedFilesState(SourceControlUnitOfWork* unit, const QStringList& paths)
    : SourceControlState(unit)
    , mPaths(paths)
{
}

// Failures stay in local strings, so one bad path neither stops the loop nor fails the step. With
// three paths of which the second cannot be reverted, progress advances by two. Cancelling is
// noticed between paths, and those already reverted stay so.
void RevertingUnchangedFilesState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    const auto tr = [](const char* text) { return QCoreApplication::translate("RevertingUnchangedFilesState", text); };
    emit statusChanged(tr("Reverting Unchanged Files:"));
    for (const QString& path : qAsConst(mPaths)) {
        if (isCancelRequested())
            return;
        emit statusChanged(tr("Reverting Unchanged Files: checking %1 for changes").arg(path));
        QString revertError;
        if (!scm->revert(path, true, revertError))
            continue;
        QString statError;
        // Refreshes the cached stat, which would otherwise still show the action from before the
        // revert. An action of None then tells that the file is no longer open, while a file with
        // real changes keeps its action and is not announced.
        scm->fstatNow({ path }, statError);
        if (scm->cachedFileStat(path).action == SourceControlFileStat::None)
            emit statusChanged(tr("reverted %1").arg(path));
        advanceProgress(1);
    }
}

SetupWorkspaceSourceControlState::SetupWorkspaceSourceControlState(SourceControlUnitOfWork* unit, const QString& folder)
    : SourceControlState(unit)
    , mFolder(folder)
{
}

// Folder "My  Game" on host "PC 7" gives "My_Game-PC_7-zevosarnel": simplified first reduces each
// run of whitespace to one space, then the spaces become underscores. Passing both values in one
// arg call keeps a "%2" in the folder name from being taken as a placeholder.
QString SetupWorkspaceSourceControlState::workspaceName(const QString& projectFolderName, const QString& hostName)
{
    return QStringLiteral("%1-%2-zevosarnel")
        .arg(projectFolderName, hostName)
        .simplified()
        .replace(QLatin1Char(' '), QLatin1Char('_'));
}

void SetupWorkspaceSourceControlState::doWork(QString& error)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("SetupWorkspaceSourceControlState", text); };
    emit statusChanged(tr("Setting up workspace:"));
    SourceControlDataSet* set = dataSet();
    auto* based = qobject_cast<WorkspaceBasedSourceControlProvider*>(provider());
    // When a workspace already exists, the provider is not workspace based or no depot location is
    // set, there is nothing to do and the step counts as done.
    if (set && based && !based->hasWorkspace() && !set->locationInDepot().isEmpty()) {
        ObjectModelServices::sendUsageEvent(QStringLiteral("sourceControl"), QStringLiteral("workspaceSetup"), QString(), -1);
        const QDir project(mFolder);
        QDir parent = project;
        // The workspace is rooted one level above the project: for "D:/work/demo" the root is
        // "D:/work", while the name is built from "demo".
        parent.cdUp();
        if (qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(based)) {
            const QString name = workspaceName(project.dirName(), based->hostName());
            emit statusChanged(tr("Setting up workspace: Creating named workspace %1").arg(name));
            based->createNamedWorkspace(name, parent.absolutePath(), set->locationInDepot(), error);
        } else {
            emit statusChanged(tr("Setting up workspace:: Creating workspace"));
            based->setUpWorkspace(parent.absolutePath(), set->locationInDepot());
        }
    }
    if (!error.isEmpty()) {
        // The next save asks for the location again.
        if (set)
            set->setLocationInDepot(QString());
        return;
    }
    advanceProgress(1);
}

// The old path and the modification mark are taken here, before the step runs. mMarked records
// whether a file was found to mark, so that undo takes back only what was counted.
ProjectFilePathState::ProjectFilePathState(SourceControlUnitOfWork* unit, const QString& newPath)
    : SourceControlState(unit)
    , mNewPath(newPath)
{
    const Workspace* root = workspaceOf(dataSet());
    mOldPath = root ? root->projectPath() : QString();
    if (ManagedObjectFileMapper* file = workspaceFileOf(dataSet())) {
        file->countModification(1);
        mMarked = true;
    }
}

// An empty path is stored as it is, without case correction. The name signal is sent by hand so
// that listeners refresh the display name after the path has changed.
void ProjectFilePathState::setPath(const QString& path)
{
    Workspace* root = workspaceOf(dataSet());
    if (!root)
        return;
    root->setProjectPath(path.isEmpty() ? QString() : correctPathCase(path));
    emit root->nameChanged(root->displayName());
}

void ProjectFilePathState::doWork(QString& error)
{
    Q_UNUSED(error);
    setPath(mNewPath);
    mRan = true;
    advanceProgress(1);
}

// Both flags are cleared along the way, so a second undo neither resets the path nor lowers the
// count again.
void ProjectFilePathState::undo()
{
    // A state dropped before it ran only takes its mark back.
    if (mRan)
        setPath(mOldPath);
    mRan = false;
    if (mMarked) {
        if (ManagedObjectFileMapper* file = workspaceFileOf(dataSet()))
            file->countModification(-1);
        mMarked = false;
    }
}
