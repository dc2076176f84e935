#pragma once

#include "SourceControl/Perforce/PerforceOperation.h"

class SourceControlFileTypeResolver;

// The opened files under the paths, sorted by what is pending on them; reports no states.
class PerforcePendingChangesQueryOperation : public P4Operation<PendingChangesQueryOperation>
{
    Q_OBJECT

public:
    PerforcePendingChangesQueryOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, paths)
    {
    }
    void execute() override;
};

// Locks the pending files together with the submit key file (projectFile), so that one user
// submits at a time; another user's lock on the key releases everything again.
class PerforcePendingChangesLockOperation : public P4Operation<PendingChangesLockOperation>
{
    Q_OBJECT

public:
    PerforcePendingChangesLockOperation(const QStringList& paths, const QStringList& explicitlyLocked,
                                        const QString& keyFile, bool reportNothingPending, const P4ConnectionInfo& info)
        : P4Operation(info, PendingChangesLockOperation::LockType, paths, keyFile, explicitlyLocked,
                      reportNothingPending)
    {
    }
    void execute() override;
};

class PerforcePendingChangesUnlockOperation : public P4Operation<PendingChangesLockOperation>
{
    Q_OBJECT

public:
    PerforcePendingChangesUnlockOperation(const QStringList& paths, const QStringList& explicitlyLocked,
                                          const QString& keyFile, const P4ConnectionInfo& info)
        : P4Operation(info, PendingChangesLockOperation::UnlockType, paths, keyFile, explicitlyLocked, false)
    {
    }
    void execute() override;
};

// Creates a change with the description, reopens the files into it by type and submits it;
// the keep list is opened for edit again afterwards.
class PerforceSubmitChangesOperation : public P4Operation<SubmitChangesOperation>
{
    Q_OBJECT

public:
    PerforceSubmitChangesOperation(const QString& description, const QStringList& paths, const QStringList& keptOpen,
                                   const QString& keyFile, const P4ConnectionInfo& info,
                                   const SourceControlFileTypeResolver* resolver)
        : P4Operation(info, paths, description, keptOpen, keyFile), mResolver(resolver)
    {
    }
    void execute() override;

private:
    const SourceControlFileTypeResolver* mResolver;
};
