#pragma once

#include "SourceControl/SourceControlUnitOfWork.h"

#include <functional>

// The project's unit of work: the work states of every source-control operation, and the
// project save adapted to them (no audition runs while saving; a save into a new folder names
// the project file after it, and names it back when the save fails).
class WorkspaceUnitOfWork : public SourceControlUnitOfWork
{
public:
    WorkspaceUnitOfWork(ManagedObjectDataSet* objects, SourceControlDataSet* dataSet,
        SourceControlUserInputDelegate* delegate, QObject* parent = nullptr);

    QList<WorkState*> createSaveStates(const SaveRequest& request) override;
    // Besides the files with changed per-user data and the files the save writes: the files of
    // the project root, its mixer and master asset folder, and of every loaded event.
    QSet<ManagedObjectFileMapper*> transientFileMappers() const override;
    // Saves into the project file's folder under that file's name.
    bool saveTo(const QString& projectFilePath, bool newLocation);

    // Called with the names of the events whose recording a save ended (it stops every audition).
    void setRecordingsEndedHandler(std::function<void(const QStringList&)> handler) { mRecordingsEnded = std::move(handler); }

    WorkState* createSyncPreviewState() override;
    WorkState* createSyncWorkspaceState() override;
    WorkState* createRevertProjectState() override;
    WorkState* createSyncSelectedItemsState(const QStringList& paths) override;
    WorkState* createGenerateSubmitChangeListState() override;
    WorkState* createSubmitChangesState() override;
    WorkState* createUnlockPendingChangesState() override;

private:
    // The project file a save into a new folder gets; the folder's own name unless the caller named it.
    QString projectFileFor(const SaveRequest& request) const;

    QString mRequestedProjectFile;
    std::function<void(const QStringList&)> mRecordingsEnded;
};
