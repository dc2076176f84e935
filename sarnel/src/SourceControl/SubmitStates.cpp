#include "SubmitStates.h"
#include "Framework/DurableFile.h"
#include "Framework/Log.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model/WorkspaceChangelist.h"
#include "ObjectFileOperations.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SubmitChangeListGenerator.h"
#include "SourceControl/SubmitItem.h"
#include "SourceControl/SourceControlUserInputDelegate.h"
#include "Workspace.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Stat = SourceControlFileStat;

} // namespace

GenerateSubmitChangeListState::GenerateSubmitChangeListState(
    SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate)
    : SourceControlState(unit)
    , mDelegate(delegate)
{
}

void GenerateSubmitChangeListState::revertEmptyAddedFiles()
{
    SourceControlProvider* scm = provider();
    QStringList added, edited, deleted;
    QString ignored;
    if (!scm->pendingChanges({ projectFolderPath() }, added, edited, deleted, ignored))
        return;
    for (const QString& path : qAsConst(added)) {
        const QFileInfo info(path);
        if (info.exists() && info.size() > 0)
            continue;
        QString revertError;
        if (scm->revert(path, false, revertError)) {
            QFile::remove(path);
            scm->removeFilesFromFileStateCache({ path });
        }
    }
}

void GenerateSubmitChangeListState::doWork(QString& error)
{
    if (isCancelRequested())
        return;
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    revertEmptyAddedFiles();
    emit statusChanged(tr("Locking Files:"));
    if (!scm->lockPendingChanges(
            dataSet()->sourceControlPaths(), dataSet()->explicitlyLockedFiles(), projectFilePath(), true, error))
        return;
    advanceProgress(1);
    emit statusChanged(tr("Generating Submit Changes:"));
    SubmitChangeListGenerator generator(dataSet());
    generator.generate();
    if (mDelegate)
        mDelegate->setItemsToSubmit(generator.items());
    else
        qDeleteAll(generator.items());
    advanceProgress(1);
}

SubmitChangesState::SubmitChangesState(SourceControlUnitOfWork* unit, SourceControlUserInputDelegate* delegate)
    : SourceControlState(unit)
    , mDelegate(delegate)
{
    ManagedObjectDataSet* objects = dataSet() ? dataSet()->objectDataSet() : nullptr;
    const auto* root = objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
    if (auto* changelist = root ? qobject_cast<WorkspaceChangelist*>(root->changelist()) : nullptr)
        connect(this, &WorkState::workCompleted, changelist, &WorkspaceChangelist::clearExplicitlyLockedFiles);
}

bool SubmitChangesState::restorePartialFiles(QString& error)
{
    bool restored = true;
    for (auto it = mPartialFiles.cbegin(); it != mPartialFiles.cend(); ++it) {
        QString reason;
        if (!DurableFile::copyWhole(it.value(), it.key(), reason)) {
            if (restored)
                error = tr("Error restoring file \"%1\"").arg(it.key()) + QLatin1Char(' ') + reason;
            restored = false;
        }
    }
    mPartialFiles.clear();
    return restored;
}

void SubmitChangesState::doWork(QString& error)
{
    if (isCancelRequested())
        return;
    SourceControlProvider* scm = provider();
    if (!scm || !mDelegate) {
        error = noProviderText();
        return;
    }
    emit statusChanged(tr("Submit Changes: submitting changes..."));
    mPartialFiles.clear();
    QSet<QString> paths;
    const QDir cache = cacheDirectory();
    for (SubmitItem* item : mDelegate->items()) {
        if (item->submitState() == SubmitItem::OnHold)
            continue;
        paths.insert(item->key());
        QSet<QUuid> heldAdded;
        QList<QUuid> heldDeleted;
        for (SubmitItem* member : item->followed()) {
            ManagedObject* object = managedObjectOf(member);
            if (member->submitState() != SubmitItem::OnHold || !object)
                continue;
            if (member->fileStat().action == Stat::Add)
                heldAdded.insert(object->id());
            else if (member->fileStat().action == Stat::Delete)
                heldDeleted.append(object->id());
        }
        if (heldAdded.isEmpty() && heldDeleted.isEmpty())
            continue;
        cache.mkpath(QStringLiteral("."));
        const QString backup = cache.absoluteFilePath(QFileInfo(item->key()).fileName());
        QString reason;
        if (!DurableFile::copyWhole(item->key(), backup, reason)) {
            writeLog(LogCategorySourceControl, LogLevelWarning, reason);
            continue;
        }
        if (!heldAdded.isEmpty())
            removeObjectsFromFiles({ item->key() }, heldAdded, dataSet()->objectDataSet()->model());
        ManagedObject* object = managedObjectOf(item);
        if (!heldDeleted.isEmpty() && object && object->entity())
            addRelationshipDestinations(item->key(), *object->entity(), QStringLiteral("items"), heldDeleted);
        mPartialFiles.insert(item->key(), backup);
    }
    const QStringList partial = mPartialFiles.keys();
    // Whatever happens next, the local files end as the full local versions.
    if (!scm->checkin(mDelegate->description(), paths.values(), partial, projectFilePath(), error)
        || !scm->unlockPendingChanges(dataSet()->sourceControlPaths(), {}, projectFilePath(), error)) {
        QString restoreError;
        if (!restorePartialFiles(restoreError))
            error += QLatin1Char('\n') + restoreError;
        return;
    }
    emit statusChanged(tr("Submit Changes: succesfully submitted changes"));
    const bool hadPartial = !mPartialFiles.isEmpty();
    if (hadPartial)
        emit statusChanged(tr("Submit Changes: restoring partial files..."));
    if (!restorePartialFiles(error))
        return;
    if (hadPartial)
        emit statusChanged(tr("Submit Changes: successfully restored partial files"));
    advanceProgress(1);
}

void UnlockPendingChangesState::doWork(QString& error)
{
    SourceControlProvider* scm = providerOrError(error);
    if (!scm)
        return;
    emit statusChanged(tr("Unlocking Pending Changes:"));
    if (scm->unlockPendingChanges(
            dataSet()->sourceControlPaths(), dataSet()->explicitlyLockedFiles(), projectFilePath(), error))
        advanceProgress(1);
}
