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
#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

Workspace* workspaceOf(SourceControlDataSet* dataSet)
{
    ManagedObjectDataSet* objects = dataSet ? dataSet->objectDataSet() : nullptr;
    return objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
}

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

SourceControlProvider* SourceControlState::providerOrError(QString& error) const
{
    SourceControlProvider* scm = provider();
    if (!scm)
        error = noProviderText();
    return scm;
}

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
    if (!scm->printRevision(stat.clientFile, stat.headRevision, cacheDirectory().absolutePath(), printed, error))
        return false;
    return readObjectFileHeader(printed) != ModelManager::instance()->currentModelName();
}

void RevertProjectState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    if (scm->revert(projectFolderPath(), false, error))
        advanceProgress(1);
}

RevertingUnchangedFilesState::RevertingUnchangedFilesState(SourceControlUnitOfWork* unit, const QString& folder)
    : SourceControlState(unit)
    , mFolder(folder)
{
}

void RevertingUnchangedFilesState::doWork(QString& error)
{
    if (isCancelRequested())
        return;
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    emit statusChanged(QCoreApplication::translate("RevertingUnchangedFilesState", "Reverting unchanged files:"));
    if (scm->revert(mFolder.endsWith(QLatin1Char('/')) ? mFolder : mFolder + QLatin1Char('/'), true, error))
        advanceProgress(1);
}

SetupWorkspaceSourceControlState::SetupWorkspaceSourceControlState(SourceControlUnitOfWork* unit, const QString& folder)
    : SourceControlState(unit)
    , mFolder(folder)
{
}

void SetupWorkspaceSourceControlState::doWork(QString& error)
{
    SourceControlDataSet* set = dataSet();
    if (set && !set->locationInDepot().isEmpty()) {
        advanceProgress(1);
        return;
    }
    error = QCoreApplication::translate("SetupWorkspaceSourceControlState",
        "The folder \"%1\" is not in a source-control workspace, and setting one up is not available.")
                .arg(mFolder);
}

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
