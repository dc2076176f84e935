#pragma once

#include "SourceControl/Tfs/TfsOperations.h"

#include <QHash>

class SourceControlConflictResolver;
class TfsSession;

// Brings files to the server's latest version, or lists what that would do (preview). Files
// whose local change collided with an incoming one are repaired into ordinary pending changes;
// base and incoming revisions of files that need a merge are copied into the merge folder as
// "%1#%2", and the resolver's answers go back to the server.
class TfsSyncFilesOperation : public TfsOperation<SyncFilesOperation>
{
public:
    TfsSyncFilesOperation(const QStringList& paths, const QString& mergeFolder, bool preview,
        const TfsConnectionSettings& settings, SourceControlConflictResolver* resolver)
        : TfsOperation(settings, paths, mergeFolder, preview ? 1 : 0)
        , mResolver(preview ? nullptr : resolver)
    {
    }
    void execute() override;

private:
    // The statuses after the repair; false when a call failed (reported).
    bool repairConflicts(TfsSession& session, QList<SourceControlFileStat>& stats,
        const QHash<QString, int>& revisionsBefore);
    // "%1#%2" in the merge folder.
    QString copyPath(const SourceControlFileStat& stat, int revision) const;
    bool download(TfsSession& session, const QString& spec, const SourceControlFileStat& stat, int revision,
        int line, QString& error);

    SourceControlConflictResolver* mResolver;
};
