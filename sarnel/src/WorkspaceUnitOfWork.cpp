/*
 * Fits the general source-control unit of work to a project: it chooses the project file, adds to
 * the files treated as transient and builds the states for saving, syncing, reverting and
 * submitting. saveTo holds the requested file name in a member while the save runs, and
 * projectFileFor reads it from there. Playing events are stopped before the save states are built.
 */
#include "WorkspaceUnitOfWork.h"

#include "Entity.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model.h"
#include "Model/Event.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlState.h"
#include "SourceControl/SubmitStates.h"
#include "SourceControl/SyncStates.h"
#include "Workspace.h"

#include <QFileInfo>

namespace {

// The press and release of the stop button on every event that plays; the names of the events
// whose recording that ended.
QStringList stopPlayingEvents(ManagedObjectDataSet* dataSet)
{
    Entity* events = dataSet && dataSet->model() ? dataSet->model()->entity(QStringLiteral("Event")) : nullptr;
    if (!events)
        return {};
    QStringList ended;
    for (ManagedObject* object : events->instances(true)) {
        auto* event = qobject_cast<Event*>(object);
        RuntimeEvent* twin = event ? event->runtimeEvent() : nullptr;
        if (twin && twin->isPlaying()) {
            // Read before the stop, as afterwards it could no longer be told whether this stop
            // ended the recording. An event that is still recording after it is not listed.
            const bool recording = twin->isRecording();
            twin->beginStopAction();
            twin->endStopAction();
            if (recording && !twin->isRecording())
                ended.append(event->stringPropertyValue("name"));
        }
    }
    return ended;
}

} // namespace

WorkspaceUnitOfWork::WorkspaceUnitOfWork(ManagedObjectDataSet* objects, SourceControlDataSet* dataSet,
    SourceControlUserInputDelegate* delegate, QObject* parent)
    : SourceControlUnitOfWork(objects, dataSet, delegate, parent)
{
    setRefusingIncompleteObjects(true);
}

// The requested name counts only if it lies in the target folder; otherwise the file is named
// after the folder. With "/p/Game/Main.kavro" requested, target "/p/Game" gives that file, while
// target "/p/Copy" gives "/p/Copy/Copy.kavro".
QString WorkspaceUnitOfWork::projectFileFor(const SaveRequest& request) const
{
    const QDir folder(request.targetFolder);
    if (!mRequestedProjectFile.isEmpty() && QFileInfo(mRequestedProjectFile).absoluteDir() == folder)
        return QFileInfo(mRequestedProjectFile).absoluteFilePath();
    return folder.absoluteFilePath(QStringLiteral("%1.kavro").arg(folder.dirName()));
}

// Adds the files of the workspace, its mixer, its master asset folder and the loaded events to
// those of the base class. Being a set, it holds a shared file once.
QSet<ManagedObjectFileMapper*> WorkspaceUnitOfWork::transientFileMappers() const
{
    QSet<ManagedObjectFileMapper*> files = SourceControlUnitOfWork::transientFileMappers();
    ManagedObjectDataSet* objects = dataSet();
    ManagedObjectDataSetRegistry* registry = objects ? objects->registry() : nullptr;
    const auto* root = objects ? qobject_cast<Workspace*>(objects->rootObject()) : nullptr;
    if (!registry || !root)
        return files;
    // A deleted object's file goes with the save: no per-user file is written for it.
    auto addFileOf = [&](const ManagedObject* object) {
        ManagedObjectFileMapper* file = object ? registry->fileMapperForObject(object) : nullptr;
        if (file && file->isLive() && !file->isRemovedRoot())
            files.insert(file);
    };
    addFileOf(root);
    addFileOf(root->mixer());
    addFileOf(root->masterAssetFolder());
    if (Entity* events = objects->model() ? objects->model()->entity(QStringLiteral("Event")) : nullptr) {
        for (ManagedObject* event : events->instances(true)) {
            // Events not loaded are passed over, so their files are not added here.
            if (event->state() != ManagedObject::NotLoaded)
                addFileOf(event);
        }
    }
    return files;
}

QList<WorkState*> WorkspaceUnitOfWork::createSaveStates(const SaveRequest& request)
{
    // Playback stops before any state is made, so it stays stopped, and an ended recording is
    // reported, even if the save is then abandoned.
    const QStringList endedRecordings = stopPlayingEvents(dataSet());
    // The user asked only for a save: a recording it ended is reported.
    if (!endedRecordings.isEmpty() && mRecordingsEnded)
        mRecordingsEnded(endedRecordings);
    QList<WorkState*> states;
    // Put in front of the saving states in the returned list, and made only when the project moves
    // to a new location.
    if (request.newLocation)
        states.append(new ProjectFilePathState(this, projectFileFor(request)));
    const QList<WorkState*> saving = SourceControlUnitOfWork::createSaveStates(request);
    if (saving.isEmpty()) {
        // The save was abandoned: nothing runs, and the path state takes its mark back.
        for (WorkState* state : qAsConst(states))
            state->undo();
        // Until they are returned the states belong to this method, so it deletes them after
        // undoing them. The empty list tells the caller that there is nothing to run.
        qDeleteAll(states);
        return {};
    }
    return states + saving;
}

// The requested name is cleared after the save, so that a later save not started here falls back
// to the name of its folder.
bool WorkspaceUnitOfWork::saveTo(const QString& projectFilePath, bool newLocation)
{
    mRequestedProjectFile = projectFilePath;
    SaveRequest request;
    request.targetFolder = QFileInfo(projectFilePath).absolutePath();
    request.newLocation = newLocation;
    const bool saved = save(request);
    mRequestedProjectFile.clear();
    return saved;
}

// This and the methods below each make a new state on every call, and the unit keeps no pointer to
// it.
WorkState* WorkspaceUnitOfWork::createSyncPreviewState()
{
    return new SyncPreviewState(this, delegate());
}

WorkState* WorkspaceUnitOfWork::createSyncWorkspaceState()
{
    // The test lets the state be made without a source-control data set too; it then gets a
    // default QDir.
    return new SyncWorkspaceState(this, sourceControlDataSet() ? sourceControlDataSet()->cacheDirectory() : QDir(),
        delegate());
}

WorkState* WorkspaceUnitOfWork::createRevertProjectState()
{
    return new RevertProjectState(this);
}

WorkState* WorkspaceUnitOfWork::createSyncSelectedItemsState(const QStringList& paths)
{
    return new SyncSelectedItemsState(this, paths);
}

WorkState* WorkspaceUnitOfWork::createGenerateSubmitChangeListState()
{
    return new GenerateSubmitChangeListState(this, delegate());
}

WorkState* WorkspaceUnitOfWork::createSubmitChangesState()
{
    return new SubmitChangesState(this, delegate());
}

// Like the states for reverting and for syncing a selection, this one is made without the
// user-input delegate; the others get it.
WorkState* WorkspaceUnitOfWork::createUnlockPendingChangesState()
{
    return new UnlockPendingChangesState(this);
}
