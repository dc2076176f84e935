#include "SyncStates.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectXmlWriter.h"
#include "Model.h"
#include "ObjectFileOperations.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SubmitChangeListGenerator.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SourceControlUserInputDelegate.h"
#include "SourceControl/SyncConflictHandler.h"

#include <QFileInfo>
#include <QHash>

namespace {

using Stat = SourceControlFileStat;

// Lends the handler to the provider for one sync call.
class InstalledConflictHandler
{
public:
    InstalledConflictHandler(SourceControlProvider* provider, SyncConflictHandler* handler)
        : mProvider(provider)
    {
        mProvider->setConflictResolver(handler);
    }
    ~InstalledConflictHandler() { mProvider->setConflictResolver(nullptr); }
    InstalledConflictHandler(const InstalledConflictHandler&) = delete;
    InstalledConflictHandler& operator=(const InstalledConflictHandler&) = delete;

private:
    SourceControlProvider* mProvider;
};

} // namespace

SyncPreviewState::SyncPreviewState(SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate)
    : SourceControlState(unit)
    , mDelegate(delegate)
{
}

void SyncPreviewState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    emit statusChanged(tr("Locking Files:"));
    if (!scm->lockPendingChanges(
            dataSet()->sourceControlPaths(), dataSet()->explicitlyLockedFiles(), projectFilePath(), false, error))
        return;
    advanceProgress(1);
    emit statusChanged(tr("Checking for change conflict:"));
    SubmitChangeListGenerator generator(dataSet());
    generator.generate();
    QList<SubmitItem*> conflicts;
    for (SubmitItem* item : generator.items()) {
        if (!item->fileStat().needsMerge())
            continue;
        conflicts.append(item);
        if (item->fileStat().headAction == Stat::Delete)
            item->setConflictResolutionMethod(SubmitItem::AcceptTheirs);
    }
    if (mDelegate) {
        mDelegate->setConflictItems(conflicts);
        mDelegate->setItemsToSubmit(generator.items());
    } else {
        qDeleteAll(generator.items());
    }
    advanceProgress(1);
}

SyncWorkspaceState::SyncWorkspaceState(
    SourceControlUnitOfWork* unit, const QDir& cacheFolder, SourceControlUserInputDelegate* delegate)
    : SourceControlState(unit)
    , mCacheFolder(cacheFolder)
    , mDelegate(delegate)
{
}

bool SyncWorkspaceState::canSync(QString& error)
{
    SourceControlProvider* scm = provider();
    QStringList added, updated, deleted;
    if (!scm->syncPreview({ projectFolderPath() }, mCacheFolder.absolutePath(), added, updated, deleted, error))
        return false;
    const bool serverChanged = !added.isEmpty() || !updated.isEmpty() || !deleted.isEmpty();
    if (isProjectFileMigratedAgainstOlderServer(error) && serverChanged)
        error = tr("Sarnel is unable to sync the migrated project with the server. There are changes in the server "
                   "that were committed using a previous version of the tool. Please revert any changes to the "
                   "project and sync to latest before retrying the migration.");
    if (!error.isEmpty())
        return false;
    QStringList pendingAdded, pendingEdited, pendingDeleted;
    if (!scm->pendingChanges({ projectFolderPath() }, pendingAdded, pendingEdited, pendingDeleted, error))
        return false;
    ManagedObjectDataSetRegistry* registry = dataSet()->objectDataSet()->registry();
    for (const QString& path : updated + deleted + pendingAdded + pendingEdited) {
        const ManagedObjectFileMapper* file = registry ? registry->mapperForFile(path) : nullptr;
        if (file && file->rootObject())
            file->rootObject()->ensureLoaded();
    }
    return true;
}

bool SyncWorkspaceState::projectVersionChanged(QString& error)
{
    SourceControlProvider* scm = provider();
    const Stat stat = scm->cachedFileStat(projectFilePath());
    if (stat.headRevision < 1 || stat.headRevision == stat.haveRevision)
        return false;
    QString headCopy, haveCopy;
    const QString folder = mCacheFolder.absolutePath();
    if (!scm->printRevision(stat.clientFile, stat.headRevision, folder, headCopy, error)
        || !scm->printRevision(stat.clientFile, stat.haveRevision, folder, haveCopy, error))
        return true;
    const QString head = readObjectFileHeader(headCopy);
    const QString have = readObjectFileHeader(haveCopy);
    if (head == have)
        return false;
    error = tr("Project version has changed in server from %1 to %2. Please exit Sarnel, revert any local changes "
               "and sync to latest in your revision control tool, then re-open the project to continue.")
                .arg(have, head);
    return true;
}

void SyncWorkspaceState::doWork(QString& error)
{
    if (projectFilePath().isEmpty()) {
        advanceProgress(steps());
        return;
    }
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    if (isCancelRequested() || !canSync(error) || projectVersionChanged(error))
        return;
    QStringList added, edited, deleted;
    QString ignored;
    scm->pendingChanges(dataSet()->sourceControlPaths(), added, edited, deleted, ignored);
    SyncConflictHandler handler;
    if (mDelegate) {
        for (const SubmitItem* item : mDelegate->items()) {
            if (item->conflictResolutionMethod() == SubmitItem::AcceptTheirs)
                handler.setChoice(item->key(), SyncConflictHandler::ChooseTheirs);
            else if (item->conflictResolutionMethod() == SubmitItem::AcceptYours)
                handler.setChoice(item->key(), SyncConflictHandler::ChooseYours);
        }
    }
    emit statusChanged(tr("Syncing Data: syncing to latest"));
    bool synced = false;
    {
        const InstalledConflictHandler installed(scm, &handler);
        synced = scm->sync({ projectFolderPath() }, mCacheFolder.absolutePath(), error);
    }
    if (synced)
        advanceProgress(1);
}

SyncSelectedItemsState::SyncSelectedItemsState(SourceControlUnitOfWork* unit, const QStringList& paths)
    : SourceControlState(unit)
    , mPaths(paths)
{
}

bool SyncSelectedItemsState::findConflicts(const QStringList& paths, QStringList& conflicts) const
{
    SourceControlProvider* scm = provider();
    for (const QString& path : paths) {
        if (scm->cachedFileStat(path).needsMerge())
            conflicts.append(path);
    }
    return !conflicts.isEmpty();
}

void SyncSelectedItemsState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    QStringList added, updated, deleted;
    if (!scm->syncPreview({ projectFolderPath() }, QString(), added, updated, deleted, error))
        return;
    const QStringList changed = added + updated;
    QStringList copies;
    if (!changed.isEmpty() && !scm->printHeadRevision(changed, cacheDirectory().absolutePath(), copies, error))
        return;
    advanceProgress(1);

    QHash<QString, QString> headCopies;
    QHash<QUuid, QString> fileOfId;
    for (int i = 0; i < changed.size() && i < copies.size(); ++i) {
        headCopies.insert(changed.at(i), copies.at(i));
        for (const QUuid& id : objectIdsInFile(copies.at(i)))
            fileOfId.insert(id, changed.at(i));
    }
    QHash<QString, QStringList> companions;
    QStringList selection = mPaths;
    for (const QString& file : qAsConst(deleted)) {
        const QString holder = fileOfId.value(idFromObjectFileName(file));
        if (holder.isEmpty())
            continue;
        companions[holder].append(file);
        if (selection.contains(file))
            selection.append(holder);
    }

    ManagedObjectDataSetRegistry* registry = dataSet()->objectDataSet()->registry();
    QStringList toSync;
    QSet<QString> seen;
    while (!selection.isEmpty()) {
        const QString path = selection.takeFirst();
        if (seen.contains(path))
            continue;
        const QString source = headCopies.value(path, path);
        for (const QUuid& id : externalReferencesOfFile(source)) {
            const QString holder = fileOfId.value(id);
            if (!holder.isEmpty() && !(registry && registry->fileMapperForId(id)))
                selection.append(holder);
        }
        seen.insert(path);
        toSync.append(path);
        selection.append(companions.value(path));
    }

    QStringList conflicts;
    if (findConflicts(toSync, conflicts)) {
        error = tr("Syncing the selection with an unresolved conflict is not supported. The following items have "
                   "conflicting changes:")
            + QLatin1Char('\n') + conflicts.join(QLatin1Char('\n')) + QLatin1Char('\n')
            + tr("Please use the \"Sync Latest & Merge Project\" option to sync and resolve the conflict.");
        return;
    }

    Model* model = dataSet()->objectDataSet()->model();
    Entity* audioFile = model ? model->entity(QStringLiteral("AudioFile")) : nullptr;
    const QString audioFolder = audioFile ? QFileInfo(audioFile->filePath().toString()).path() : QString();
    const QStringList objectFiles = toSync;
    for (const QString& path : objectFiles) {
        if (audioFolder.isEmpty() || !QFileInfo(path).path().endsWith(audioFolder))
            continue;
        const QString source = headCopies.value(path, path);
        const QString asset = readPropertyFromObjectFile(source, objectIdOfFile(source), QStringLiteral("assetPath")).toString();
        if (asset.isEmpty())
            continue;
        const QString absolute = QDir::cleanPath(dataSet()->assetsDirectory().absoluteFilePath(asset));
        if (!toSync.contains(absolute))
            toSync.append(absolute);
    }

    // Nothing selected is stored in a file: nothing to sync. An empty path list must not reach
    // the provider, which may take it for the whole workspace.
    if (toSync.isEmpty()) {
        advanceProgress(1);
        return;
    }
    SyncConflictHandler handler;
    bool synced = false;
    {
        const InstalledConflictHandler installed(scm, &handler);
        synced = scm->sync(toSync, cacheDirectory().absolutePath(), error);
    }
    if (synced)
        advanceProgress(1);
}
