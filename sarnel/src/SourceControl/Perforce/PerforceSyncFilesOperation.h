#pragma once

#include "SourceControl/Perforce/PerforceOperation.h"

#include <QHash>

#include <memory>

class QTemporaryDir;
class SourceControlConflictResolver;

// Brings files to the head revision, or with preview only tells what that would do. A real
// sync carries local changes over to files the sync relocated, prints merge copies into the
// merge folder and settles conflicts by the resolver's answers.
class PerforceSyncFilesOperation : public P4Operation<SyncFilesOperation>
{
    Q_OBJECT

public:
    PerforceSyncFilesOperation(const QStringList& paths, const QString& mergeFolder, bool preview,
                               const P4ConnectionInfo& info, SourceControlConflictResolver* resolver);
    ~PerforceSyncFilesOperation() override;

    void execute() override;

    // Moves each local change that the resolver pairs with another item onto that item's file;
    // returns the statuses with the pairs' new statuses in place of theirs.
    QList<SourceControlFileStat> carryOverLocalChanges(const QList<SourceControlFileStat>& stats,
                                                       const QHash<QString, int>& haveRevisions,
                                                       const QString& mergeFolder);

private:
    // Where a file's safe copy goes: the merge folder, else a folder of this operation.
    QString keepPath(const QString& mergeFolder, const QString& file);
    void printMergeCopies(const QList<SourceControlFileStat>& stats);
    void resolveConflicts(const QList<SourceControlFileStat>& stats, const QStringList& arguments);

    SourceControlConflictResolver* mResolver;
    std::unique_ptr<QTemporaryDir> mKeepFolder;
};
