#pragma once

#include "SourceControl/Perforce/PerforceOperation.h"

class SourceControlFileTypeResolver;

// Opens files for edit, and for add those the server does not know when asked; typed files
// are reopened as text or binary.
class PerforceCheckoutFilesOperation : public P4Operation<CheckoutFilesOperation>
{
    Q_OBJECT

public:
    PerforceCheckoutFilesOperation(const QStringList& paths, bool addWhenNotInRepository, const P4ConnectionInfo& info,
                                   const SourceControlFileTypeResolver* resolver)
        : P4Operation(info, paths, addWhenNotInRepository), mResolver(resolver)
    {
    }
    void execute() override;

private:
    const SourceControlFileTypeResolver* mResolver;
};

class PerforceLockFilesOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceLockFilesOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};

class PerforceUnlockFilesOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceUnlockFilesOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};

// Marks files for delete and deletes them locally; the other end of a move reports its state
// under the removed file's path.
class PerforceRemoveFilesOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceRemoveFilesOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};

class PerforceRenameFileOperation : public P4Operation<RenameFileOperation>
{
    Q_OBJECT

public:
    PerforceRenameFileOperation(const QString& fromPath, const QString& toPath, const P4ConnectionInfo& info)
        : P4Operation(info, fromPath, toPath)
    {
    }
    void execute() override;
};

// Reverts the opened files under the paths; a reverted add's new file is deleted.
class PerforceRevertFilesOperation : public P4Operation<RevertFilesOperation>
{
    Q_OBJECT

public:
    PerforceRevertFilesOperation(const QStringList& paths, bool unchangedOnly, const P4ConnectionInfo& info)
        : P4Operation(info, paths, unchangedOnly)
    {
    }
    void execute() override;
};
