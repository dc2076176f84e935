#pragma once

#include "SourceControl/Perforce/PerforceOperation.h"

class PerforceDepotsOperation : public P4Operation<SourceControlDepotsOperation>
{
    Q_OBJECT

public:
    explicit PerforceDepotsOperation(const P4ConnectionInfo& info) : P4Operation(info) {}
    void execute() override;
};

class PerforceSubdirectoriesOperation : public P4Operation<SourceControlSubdirectoriesOperation>
{
    Q_OBJECT

public:
    PerforceSubdirectoriesOperation(const QString& repositoryPath, const P4ConnectionInfo& info)
        : P4Operation(info, repositoryPath)
    {
    }
    void execute() override;
};

// Searches a file name in every depot, or in the workspace's view when there is a workspace.
class PerforceFindFilesOperation : public P4Operation<SourceControlFindFilesOperation>
{
    Q_OBJECT

public:
    PerforceFindFilesOperation(const QString& pattern, const P4ConnectionInfo& info) : P4Operation(info, pattern) {}
    void execute() override;
};

class PerforceDetermineFileMappingOperation : public P4Operation<DetermineFileMappingOperation>
{
    Q_OBJECT

public:
    PerforceDetermineFileMappingOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, paths)
    {
    }
    void execute() override;
};

// Prints each queued revision into its target file; revision 0 is the head.
class PerforcePrintRevisionToFileOperation : public P4Operation<PrintRevisionToFileOperation>
{
    Q_OBJECT

public:
    PerforcePrintRevisionToFileOperation(const QList<Entry>& entries, const P4ConnectionInfo& info)
        : P4Operation(info, entries)
    {
    }
    void execute() override;
};

// The files found offline: new ones opened for add, changed ones for edit, vanished ones for delete.
class PerforceIdentifyLocalChangesOperation : public P4Operation<SourceControlFilesOperation>
{
    Q_OBJECT

public:
    PerforceIdentifyLocalChangesOperation(const QStringList& paths, const P4ConnectionInfo& info)
        : P4Operation(info, qint16(0), paths)
    {
    }
    void execute() override;
};
